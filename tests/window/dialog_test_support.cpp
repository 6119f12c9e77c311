#include "tests/window/dialog_test_support.h"

#include <sstream>

#include "platform/core/window_api.h"

namespace dialog_test {

// A function-local static, so there is one list for the whole process; CreateShown and the
// fixtures' TearDown clear it.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

namespace {
// For example a control named "c" pressed at (5,7) records "c:ldown@5,7".
void Record(const std::string& who, const std::string& hook, CPoint point) {
  std::ostringstream line;
  line << who << ':' << hook << '@' << point.x << ',' << point.y;
  Events().push_back(line.str());
}
}  // namespace

RecordingControl::RecordingControl(Zelvo::MObject* owner, std::string controlName, UINT id, CRect rect,
                                   COLORREF fill)
    : MControl(owner, id, rect, TRUE, TRUE, TRUE), name(std::move(controlName)), colour(fill) {}

// Fills the whole control rectangle rect_, whatever paint rectangle is passed; the brush is made
// and deleted on each draw.
void RecordingControl::DrawControl(HDC& dc, CRect) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  RECT r = rect_;
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// Moves are recorded but answered 0, while the press, release and double-click hooks answer 1.
BOOL RecordingControl::OnControlMouseMove(UINT, CPoint point) {
  Record(name, "move", point);
  return 0;
}
BOOL RecordingControl::OnControlLButtonDown(UINT, CPoint point) {
  Record(name, "ldown", point);
  // Runs after the line is recorded, so any lines onPress adds come after the "ldown" line.
  if (onPress) onPress();
  return 1;
}
BOOL RecordingControl::OnControlLButtonUp(UINT, CPoint point) {
  Record(name, "lup", point);
  return 1;
}
BOOL RecordingControl::OnControlLButtonDblClk(UINT, CPoint point) {
  Record(name, "ldbl", point);
  return 1;
}
BOOL RecordingControl::OnControlRButtonDown(UINT, CPoint point) {
  Record(name, "rdown", point);
  return 1;
}
BOOL RecordingControl::OnControlRButtonUp(UINT, CPoint point) {
  Record(name, "rup", point);
  return 1;
}
// Declined with 0 and not recorded unless acceptsScroll is set; the line carries no point, e.g.
// "c:scroll1".
BOOL RecordingControl::OnControlScroll(int, UINT direction, CPoint) {
  if (!acceptsScroll) return 0;
  Events().push_back(name + ":scroll" + std::to_string(direction));
  return 1;
}
// Same pattern for keys: repeat is ignored and key 13 with flags 0 records "c:key13/0".
BOOL RecordingControl::OnControlKeyDown(UINT key, UINT, UINT flags) {
  if (!acceptsKey) return 0;
  Events().push_back(name + ":key" + std::to_string(key) + "/" + std::to_string(flags));
  return 1;
}
BOOL RecordingControl::OnControlTimer() {
  // Counted before onTick runs, so onTick already sees the new count.
  ++ticks;
  if (onTick) onTick();
  return 1;
}
BOOL RecordingControl::SetControlFocus(BOOL focus) {
  focused_ = focus;
  Events().push_back(name + (focus ? ":focus" : ":blur"));
  return 1;
}

TestDialog::~TestDialog() {
  // A test that never closed its dialog still leaves no window behind.
  if (IsLive()) ::DestroyWindow(m_hWnd);
}

void TestDialog::InitUI(CRect client) {
  if (build) build(*this, client);
}

// Control 33, event 1, zero parameters records "dialog:notify33/1/0/0"; the answer is always 0.
LRESULT TestDialog::OnMessage(UINT controlId, UINT event, WPARAM wParam, LPARAM lParam) {
  Events().push_back("dialog:notify" + std::to_string(controlId) + "/" + std::to_string(event) + "/" +
                     std::to_string(wParam) + "/" + std::to_string(lParam));
  if (onMessage) onMessage(*this, controlId, event);
  return 0;
}

LRESULT TestDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
    // Counted even when the press is swallowed below.
    ++captionPresses;
    // The desktop's move loop would wait for a release this single-threaded test cannot send.
    if (!letCaptionPressThrough) return 0;
  }
  // Only when a callback is set; otherwise WM_APP + 1 goes on to MDialog.
  if (msg == WM_APP + 1 && onAppMessage) {
    onAppMessage(*this);
    return 0;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

RecordingControl* TestDialog::Add(UINT mode, const std::string& controlName, UINT id, CRect rect, COLORREF colour) {
  // Made with new and handed to the paint manager; nothing here deletes it, and the returned
  // pointer is for tests to configure and inspect it.
  auto* control = new RecordingControl(static_cast<Zelvo::MObject*>(this), controlName, id, rect, colour);
  paintManager_.AdoptControl(mode, control);
  return control;
}

HWND CreateShown(TestDialog& dialog, DWORD exStyle) {
  HWND hwnd = dialog.Create(nullptr, L"Dialog", WS_POPUP | WS_VISIBLE, exStyle, CRect(100, 100, 400, 300));
  ::SetActiveWindow(hwnd);
  ::SetFocus(hwnd);
  PumpModal(dialog);
  // Lines recorded while the window was shown, activated and focused are dropped, so tests see
  // only their own input.
  Events().clear();
  return hwnd;
}

// Returns once the queue is empty instead of waiting; WM_QUIT ends the pump undispatched, and
// messages the dialog's filter takes are neither translated nor dispatched.
void PumpModal(Zelvo::MDialog& dialog) {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    if (!dialog.PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

// With the client area at (100,100) on the screen, client (70,40) becomes (170,140).
POINT Screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(hwnd, &p);
  return p;
}

// Each step is handled before the next one arrives, as a user's events are.
void MoveTo(HWND hwnd, int x, int y) {
  platform::InputMouseMove(Screen(hwnd, x, y));
  window_test::Pump();
}

void Press(HWND hwnd, int x, int y, platform::MouseButton button) {
  platform::InputMouseButton(button, true, Screen(hwnd, x, y));
  window_test::Pump();
}

void Release(HWND hwnd, int x, int y, platform::MouseButton button) {
  platform::InputMouseButton(button, false, Screen(hwnd, x, y));
  window_test::Pump();
}

}  // namespace dialog_test
