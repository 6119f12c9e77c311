/*
 * Binds one object to one native window. Create registers the class, either a plain class or a
 * superclass of an existing class whose procedure is kept in m_OldWndProc, and passes the object
 * as the creation parameter. At WM_NCCREATE, Dispatch stores the object pointer in the window's
 * user data or in a "Control" property, sends every later message to OnWindowMessage, and unbinds
 * the object at WM_NCDESTROY before calling OnDestroyMessage. The wrappers check the handle first
 * and return FALSE, null, 0 or -1 when there is no window. ShowModal runs a nested loop and
 * records the window in a locked shared map, so a loop nested inside it can hand close requests
 * outward.
 */
#include "toolkit/window/mwindow.h"

#include <vector>

#include "platform/core/window_api.h"
#include "platform/gdi/load_image.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/toolkit_state.h"

namespace Zelvo {

namespace {

// The property name that binds superclassed windows to their object; Dispatch and the destructor
// must use the same name.
constexpr wchar_t kControlProperty[] = L"Control";
constexpr DWORD kDefaultStyle = 0x0000080B;
constexpr UINT kQuietFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;  // 0x17

}  // namespace

// Plain classes forward unhandled messages to the default procedure, and RegisterSuperClass
// replaces this with the base class's procedure.
MWindow::MWindow() : m_OldWndProc(&DefWindowProcW) {}

MWindow::~MWindow() {
  // A window that outlives its object must not dispatch to freed memory: unbind it, so later
  // messages reach the default procedure.
  if (m_hWnd == nullptr || m_hWnd == reinterpret_cast<HWND>(-1) || !::IsWindow(m_hWnd)) return;
  // The pointer is cleared only when it still names this object, so another object bound to the
  // same handle keeps its binding.
  if (::GetWindowLongPtrW(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
  }
  if (::GetPropW(m_hWnd, kControlProperty) == this) ::SetPropW(m_hWnd, kControlProperty, nullptr);
}

// Used both to register the class and to create the window; a derived window overrides it to get a
// class of its own.
const wchar_t* MWindow::GetWindowClassName() const { return L"TarnWindow"; }
const wchar_t* MWindow::GetSuperClassName() const { return nullptr; }

BOOL MWindow::ShowWindow(int nCmdShow) { return IsHandleSet() ? ::ShowWindow(m_hWnd, nCmdShow) : FALSE; }

LRESULT MWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(m_OldWndProc, m_hWnd, msg, wParam, lParam);
}

BOOL MWindow::PreTranslateMessage(MSG*) { return FALSE; }
BOOL MWindow::OnInitDialog() { return TRUE; }
void MWindow::OnDestroyMessage(HWND) {}

bool MWindow::IsLive() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }
bool MWindow::IsHandleSet() const { return m_hWnd != nullptr && m_hWnd != reinterpret_cast<HWND>(-1); }

LRESULT MWindow::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool byProperty) {
  MWindow* self = nullptr;
  // Create passes `this` as lpCreateParams, so the pointer arrives here. Messages sent before
  // WM_NCCREATE find no stored pointer and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = cs ? static_cast<MWindow*>(cs->lpCreateParams) : nullptr;
    if (self) {
      // Set now so that handlers running during creation, such as WM_CREATE, see the handle before
      // CreateWindowExW returns.
      self->m_hWnd = hwnd;
      if (byProperty) {
        ::SetPropW(hwnd, kControlProperty, self);
      } else {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      }
    }
  } else {
    self = byProperty ? static_cast<MWindow*>(::GetPropW(hwnd, kControlProperty))
                      : reinterpret_cast<MWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) {
      if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
      // The class procedure sees its final message first. The object is then unbound and m_hWnd is
      // cleared, and self is not used after OnDestroyMessage.
      const LRESULT result = CallWindowProcW(self->m_OldWndProc, hwnd, msg, wParam, lParam);
      if (byProperty) {
        ::SetPropW(hwnd, kControlProperty, nullptr);
      } else {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      }
      self->m_hWnd = nullptr;
      self->OnDestroyMessage(hwnd);
      return result;
    }
  }
  if (self) return self->OnWindowMessage(msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT MWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Dispatch(hwnd, msg, wParam, lParam, false);
}

LRESULT MWindow::ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Dispatch(hwnd, msg, wParam, lParam, true);
}

BOOL MWindow::RegisterWindowClass() {
  WNDCLASSW wc{};
  // CS_DBLCLKS is what makes the system send double-click messages. With a null background brush
  // the system does not erase the background.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = &MWindow::WndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = Manager::GetInstance();
  wc.hIcon = nullptr;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = GetWindowClassName();
  if (RegisterClassW(&wc)) return TRUE;
  // An already registered class counts as success, so every Create can call this.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? TRUE : FALSE;
}

BOOL MWindow::RegisterSuperClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // System classes are looked up with a null instance first, then classes of this module.
  if (!GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
      !GetClassInfoExW(Manager::GetInstance(), GetSuperClassName(), &wc)) {
    return FALSE;
  }
  // The base class's procedure is stored on every call, so forwarding works even when the new
  // class already exists.
  m_OldWndProc = wc.lpfnWndProc;
  wc.hInstance = Manager::GetInstance();
  wc.lpfnWndProc = &MWindow::ControlProc;
  wc.lpszClassName = GetWindowClassName();
  if (RegisterClassExW(&wc)) return TRUE;
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? TRUE : FALSE;
}

HWND MWindow::Create(HWND parent) { return Create(parent, L"MWindow", kDefaultStyle, 0, CRect(0, 0, 800, 600), nullptr); }

HWND MWindow::Create(HWND parent, CRect rect) { return Create(parent, L"MWindow", kDefaultStyle, 0, rect, nullptr); }

HWND MWindow::Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect) {
  return Create(parent, name, style, exStyle, rect, nullptr);
}

HWND MWindow::Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect, HMENU menu) {
  // A live window already bound to this object is returned as it is, with no second creation.
  if (IsHandleSet() && ::IsWindow(m_hWnd)) return m_hWnd;
  m_hParent = parent;
  const BOOL registered = GetSuperClassName() != nullptr ? RegisterSuperClass() : RegisterWindowClass();
  if (!registered) return nullptr;
  HWND created = CreateWindowExW(exStyle, GetWindowClassName(), name, style, rect.left, rect.top, rect.Width(),
                                 rect.Height(), parent, menu, Manager::GetInstance(), this);
  // The field was set inside WM_NCCREATE; a failed creation leaves it null.
  m_hWnd = created;
  // This runs whether or not creation succeeded, so an override must cope with a null m_hWnd.
  OnInitDialog();
  return m_hWnd;
}

DWORD MWindow::GetStyle() const { return IsHandleSet() ? static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)) : 0; }

DWORD MWindow::GetExStyle() const {
  return IsHandleSet() ? static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)) : 0;
}

namespace {

// Returns FALSE without writing when nothing changes. For example, old 0x10 with remove 0x10 and
// add 0x10 gives next 0x10. Non-zero swpFlags are joined with kQuietFlags, so the refresh never
// moves, resizes, reorders or activates the window.
BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
  const DWORD old = static_cast<DWORD>(::GetWindowLongW(hwnd, index));
  const DWORD next = (old & ~remove) | add;
  if (next == old) return FALSE;
  ::SetWindowLongW(hwnd, index, static_cast<LONG>(next));
  if (swpFlags != 0) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swpFlags | kQuietFlags);
  return TRUE;
}

}  // namespace

BOOL MWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  return IsHandleSet() ? ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags) : FALSE;
}

BOOL MWindow::ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags) {
  return IsHandleSet() ? ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags) : FALSE;
}

// Alpha takes precedence: alpha 200 gives LWA_ALPHA with 200 and ignores the key, while alpha 255
// with a white key leaves the window untouched.
void MWindow::ApplyTranslucency(int alpha, COLORREF colourKey) {
  if (!IsHandleSet()) return;
  if (alpha != 255) {
    ModifyExStyle(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
  } else if (colourKey != kNoColourKey) {
    ModifyExStyle(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, colourKey, 255, LWA_COLORKEY);
  }
}

// Unlike ModifyStyle, this writes the style without a SetWindowPos call.
void MWindow::ApplySkinnedStyle() {
  if (!IsHandleSet()) return;
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~kSkinnedStyleRemoved) | kSkinnedStyleAdded));
}

BOOL MWindow::GetClientRect(RECT* rect) { return IsLive() ? ::GetClientRect(m_hWnd, rect) : FALSE; }
BOOL MWindow::GetWindowRect(RECT* rect) { return IsLive() ? ::GetWindowRect(m_hWnd, rect) : FALSE; }

void MWindow::SetWindowTextW(const wchar_t* text) {
  if (IsLive()) ::SetWindowTextW(m_hWnd, text);
}

void MWindow::GetWindowTextW(CString& out) {
  if (!IsLive()) return;
  const int length = ::GetWindowTextLengthW(m_hWnd);
  // One extra slot holds the terminator, so empty text gives a one-element buffer and an empty
  // string.
  std::vector<wchar_t> buffer(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  ::GetWindowTextW(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
  out = buffer.data();
}

// -1 tells "no window" apart from empty text, which gives 0.
int MWindow::GetWindowTextLengthW() { return IsLive() ? ::GetWindowTextLengthW(m_hWnd) : -1; }

BOOL MWindow::EnableWindow(BOOL enable) { return IsLive() ? ::EnableWindow(m_hWnd, enable) : FALSE; }
BOOL MWindow::IsWindowEnabled() { return IsLive() ? ::IsWindowEnabled(m_hWnd) : FALSE; }
BOOL MWindow::IsWindowVisible() { return IsLive() ? ::IsWindowVisible(m_hWnd) : FALSE; }
BOOL MWindow::IsIconic() { return IsLive() ? ::IsIconic(m_hWnd) : FALSE; }

void MWindow::InvalidateRect(CRect rect, BOOL erase) {
  if (IsLive()) ::InvalidateRect(m_hWnd, &rect, erase);
}

HWND MWindow::SetCapture() { return IsLive() ? ::SetCapture(m_hWnd) : nullptr; }
HWND MWindow::SetFocus() { return IsLive() ? ::SetFocus(m_hWnd) : nullptr; }
BOOL MWindow::ReleaseCapture() { return IsLive() ? ::ReleaseCapture() : FALSE; }

UINT_PTR MWindow::SetTimer(UINT id, UINT elapseMs, TIMERPROC proc) {
  return IsLive() ? ::SetTimer(m_hWnd, id, elapseMs, proc) : 0;
}

BOOL MWindow::KillTimer(UINT id) { return IsLive() ? ::KillTimer(m_hWnd, id) : FALSE; }

BOOL MWindow::ClientToScreen(POINT* point) { return IsLive() ? ::ClientToScreen(m_hWnd, point) : FALSE; }
BOOL MWindow::ScreenToClient(POINT* point) { return IsLive() ? ::ScreenToClient(m_hWnd, point) : FALSE; }

BOOL MWindow::ClientToScreen(RECT* rect) {
  if (!IsLive() || !rect) return FALSE;
  // A RECT is laid out as two POINTs, (left, top) and (right, bottom), so converting both corners
  // converts the rectangle.
  auto* corners = reinterpret_cast<POINT*>(rect);
  if (!::ClientToScreen(m_hWnd, &corners[0])) return FALSE;
  return ::ClientToScreen(m_hWnd, &corners[1]);
}

BOOL MWindow::ScreenToClient(RECT* rect) {
  if (!IsLive() || !rect) return FALSE;
  auto* corners = reinterpret_cast<POINT*>(rect);
  if (!::ScreenToClient(m_hWnd, &corners[0])) return FALSE;
  return ::ScreenToClient(m_hWnd, &corners[1]);
}

BOOL MWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return IsLive() ? ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags) : FALSE;
}

BOOL MWindow::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  return IsLive() ? ::MoveWindow(m_hWnd, x, y, width, height, repaint) : FALSE;
}

BOOL MWindow::MoveWindow(const RECT* rect, BOOL repaint) {
  if (!IsLive() || !rect) return FALSE;
  return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL MWindow::DestroyWindow() { return IsLive() ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT MWindow::SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return IsHandleSet() ? ::SendMessageW(m_hWnd, msg, wParam, lParam) : 0;
}

BOOL MWindow::PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return IsHandleSet() ? ::PostMessageW(m_hWnd, msg, wParam, lParam) : FALSE;
}

void MWindow::SetIcon(UINT resourceId) {
  const LPCWSTR name = MAKEINTRESOURCEW(resourceId);
  // Both icon sizes are loaded from this module's resources at the system metric sizes; a failed
  // load sends a null icon.
  auto load = [&](int cx, int cy) -> HANDLE {
    return LoadImageW(Manager::GetInstance(), name, IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR);
  };
  HANDLE big = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  HANDLE small = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

namespace {

// A posted close request for a window whose modal loop runs further out: take its result and
// give its owner back, as that loop would have done had it seen the message.
void HandOnCloseRequest(const MSG& msg, HWND self) {
  // Only a close request aimed at some other window is handed on; the loop of the receiving window
  // handles its own.
  if (msg.message != WM_CLOSE || msg.hwnd == self) return;
  MWindow* outer = nullptr;
  {
    ToolkitGlobals& state = ToolkitState();
    std::lock_guard<std::mutex> lock(state.modalLock);
    auto found = state.modalWindows.find(msg.hwnd);
    // The pointer is taken under the lock, but TakeModalResult runs after the lock is released.
    if (found != state.modalWindows.end()) outer = found->second;
  }
  if (outer != nullptr) outer->TakeModalResult(static_cast<UINT>(msg.wParam));
}

}  // namespace

void MWindow::TakeModalResult(UINT result) {
  // Only the result is stored and the owner given back; the modal loop still ends only once the
  // window is no longer live.
  m_modalResult = result;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  ::EnableWindow(owner, TRUE);
  ::SetFocus(owner);
}

UINT MWindow::ShowModal(int nCmdShow) {
  // 0xFFFFFFFF is the answer when there is no window to run modally.
  if (!IsLive()) return 0xFFFFFFFF;
  m_modalResult = 0;
  HWND self = m_hWnd;
  {
    ToolkitGlobals& state = ToolkitState();
    std::lock_guard<std::mutex> lock(state.modalLock);
    // Keyed by handle so that nested modal windows each have their own entry, looked up by
    // HandOnCloseRequest.
    state.modalWindows[self] = this;
  }
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  ::ShowWindow(m_hWnd, nCmdShow);
  ::EnableWindow(owner, FALSE);
  bool quit = false;
  WPARAM quitCode = 0;
  MSG msg{};
  // Posting WM_CLOSE does not end the loop by itself; the loop ends once the window stops being a
  // live window.
  while (IsLive()) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      quit = true;
      // WM_QUIT is consumed here, so its code is kept and posted again after cleanup for the outer
      // loops.
      quitCode = msg.wParam;
      break;
    }
    // The owner is re-enabled before the close is dispatched, while this window still exists.
    if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd) {
      m_modalResult = static_cast<UINT>(msg.wParam);
      ::EnableWindow(owner, TRUE);
      ::SetFocus(owner);
    }
    HandOnCloseRequest(msg, m_hWnd);
    // A TRUE answer from PreTranslateMessage swallows the message.
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  {
    ToolkitGlobals& state = ToolkitState();
    std::lock_guard<std::mutex> lock(state.modalLock);
    // Erased under the saved handle, because Dispatch has already nulled m_hWnd by the time the
    // loop ends.
    state.modalWindows.erase(self);
  }
  ::EnableWindow(owner, TRUE);
  ::SetFocus(owner);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return m_modalResult;
}

void MWindow::CenterWindow(MWindow* reference) {
  const DWORD style = GetStyle();
  HWND center = nullptr;
  // The centring window is the reference when it has a handle, else the parent for child windows,
  // else the owner.
  if (reference && reference->GetSafeHwnd()) {
    center = reference->GetSafeHwnd();
  } else if (style & WS_CHILD) {
    center = ::GetParent(m_hWnd);
  } else {
    center = ::GetWindow(m_hWnd, GW_OWNER);
  }
  RECT own{};
  ::GetWindowRect(m_hWnd, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  RECT area{}, centring{};
  if (style & WS_CHILD) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    ::GetClientRect(center, &centring);
    ::MapWindowPoints(center, parent, reinterpret_cast<POINT*>(&centring), 2);
  } else {
    if (center) {
      const DWORD centerStyle = static_cast<DWORD>(::GetWindowLongW(center, GWL_STYLE));
      // A hidden or minimised centring window is dropped, and the window then centres on the work
      // area of its own nearest monitor.
      if ((centerStyle & (WS_VISIBLE | WS_MINIMIZE)) != WS_VISIBLE) center = nullptr;
    }
    HMONITOR monitor = ::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(monitor, &info);
    area = info.rcWork;
    if (center) {
      ::GetWindowRect(center, &centring);
    } else {
      centring = area;
    }
  }
  // For example, a centring span of 0 to 1920 and a width of 800 give x = 960 − 400 = 560. The
  // left and top clamps run last, so with bounds 0 to 1024 and a width of 1200, x becomes −176 and
  // then 0.
  int x = (centring.left + centring.right) / 2 - width / 2;
  int y = (centring.top + centring.bottom) / 2 - height / 2;
  if (x + width > area.right) x = area.right - width;
  if (x < area.left) x = area.left;
  if (y + height > area.bottom) y = area.bottom - height;
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void MWindow::BringToTop() {
  HWND foreground = ::GetForegroundWindow();
  const DWORD foregroundThread = ::GetWindowThreadProcessId(foreground, nullptr);
  const DWORD ownThread = ::GetWindowThreadProcessId(m_hWnd, nullptr);
  // A window on another thread's input is attached temporarily so that SetForegroundWindow is
  // allowed, then detached.
  if (foregroundThread == ownThread) {
    ::SetForegroundWindow(m_hWnd);
  } else {
    ::AttachThreadInput(foregroundThread, ownThread, TRUE);
    ::AllowSetForegroundWindow(ASFW_ANY);
    ::SetForegroundWindow(m_hWnd);
    ::AttachThreadInput(foregroundThread, ownThread, FALSE);
  }
  ::ShowWindow(m_hWnd, (GetStyle() & WS_MINIMIZE) ? SW_RESTORE : SW_SHOW);
}

}  // namespace Zelvo
