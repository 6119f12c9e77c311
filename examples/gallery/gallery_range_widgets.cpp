// The gallery's scroll bars, sliders and progress bars: a list that scrolls both ways, a fan
// slider that drives a plain progress bar, a brightness slider that drives a skinned one, and a
// bar that runs by itself. One container holds them and answers their notifications.
#include <string>

#include "gallery_parts.h"
#include "toolkit/controls/mprogress.h"
#include "toolkit/controls/mscroll.h"
#include "toolkit/controls/mslider.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/mpanel.h"
#include "toolkit/window/mdialog.h"

namespace {

const Gdiplus::Color kInk(0xFFE8EEF5);
const Gdiplus::Color kDim(0xFF9FB3CC);

// Ids run from kList 300 to kBusy 309. The list rows take kRowFirst + i, which is 400 to 423.
enum : UINT {
  kList = 300,
  kListCaption,
  kFanCaption,
  kFan,
  kFanBar,
  kBrightCaption,
  kBright,
  kBrightBar,
  kBusyCaption,
  kBusy,
  kRowFirst = 400,
};

constexpr int kRows = 24;
constexpr int kRowHeight = 22;
constexpr int kListContentWidth = 420;

// The container of the demo: it owns every widget of the part and keeps their state in them.
class RangeWidgets : public Zelvo::MPanel {
 public:
  // The container takes id kList - 1, which is 299, just below its children's ids.
  RangeWidgets(Zelvo::MObject* owner, CRect area) : MPanel(owner, kList - 1, area, TRUE) {}

  // Build lays the widgets out in bands down rect_. It hands manager_ to the list and the busy
  // bar's timer, skipping both while manager_ is null.
  void Build() {
    const CRect a = rect_;
    Caption(kListCaption, CRect(a.left, a.top, a.right, a.top + 18), L"A list that scrolls both ways");
    BuildList(CRect(a.left, a.top + 20, a.right, a.top + 160));

    fanCaption_ = Caption(kFanCaption, CRect(a.left, a.top + 170, a.right, a.top + 188), L"");
    fan_ = static_cast<Zelvo::MSlider*>(
        CreateControl(L"MSlider", kFan, CRect(a.left, a.top + 190, a.left + 216, a.top + 210), nullptr, TRUE, TRUE));
    fanBar_ = static_cast<Zelvo::MProgress*>(
        CreateControl(L"MProgress", kFanBar, CRect(a.left, a.top + 212, a.right, a.top + 226), nullptr, TRUE, TRUE));
    // The slider and its bar both start at 40, and ShowFan sets the caption to "Fan speed: 40%".
    fan_->SetProgress(40);
    ShowFan(40);

    Caption(kBrightCaption, CRect(a.left, a.top + 236, a.right, a.top + 254), L"Display brightness");
    bright_ = static_cast<Zelvo::MSlider2*>(
        CreateControl(L"MSlider2", kBright, CRect(a.left, a.top + 256, a.right, a.top + 276), nullptr, TRUE, TRUE));
    bright_->SetTextColor(kInk);
    brightBar_ = static_cast<Zelvo::MProgress*>(
        CreateControl(L"MProgress", kBrightBar, CRect(a.left, a.top + 282, a.right, a.top + 302), nullptr, TRUE, TRUE));
    brightBar_->SetImage(L"progress.png", 2);
    brightBar_->SetTitle(L"Lit ");
    brightBar_->SetTextColor(kInk);
    brightBar_->EnableShowText(TRUE);
    // The brightness slider and its skinned bar both start at 70, so they agree before the first
    // notification.
    bright_->SetProgress(70);
    brightBar_->SetProgress(70);

    Caption(kBusyCaption, CRect(a.left, a.top + 312, a.right, a.top + 330), L"Waiting for the cooler");
    busy_ = static_cast<Zelvo::MProgress*>(
        CreateControl(L"MProgress", kBusy, CRect(a.left, a.top + 332, a.right, a.top + 346), nullptr, TRUE, TRUE));
    // The busy bar runs by itself with a maximum of 50 and one tick per step. The manager's timer
    // 1, set at 40, drives it.
    busy_->SetMaxProgress(50);
    busy_->SetTicksPerStep(1);
    busy_->SetRun(TRUE, 0);
    if (manager_ != nullptr) manager_->SetTimer(busy_, 1, 40);
  }

  // Each scroll or click notification from a slider copies the slider's value to its bar. The fan
  // slider also updates its caption. Every notification returns 0.
  LONG OnMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override {
    if (controlId == kFan && (code == Zelvo::kNotifyScrolled || code == Zelvo::kNotifyClicked)) ShowFan(fan_->GetProgress());
    if (controlId == kBright && (code == Zelvo::kNotifyScrolled || code == Zelvo::kNotifyClicked)) brightBar_->SetProgress(bright_->GetProgress());
    return 0;  // the list's bars and the sliders are answered here
  }

 private:
  Zelvo::MText* Caption(UINT id, CRect rect, const wchar_t* text) {
    auto* caption = static_cast<Zelvo::MText*>(CreateArea(L"MText", id, rect, text, TRUE, 0));
    caption->SetTextColor(kDim);
    caption->SetFontWidth(12);
    return caption;
  }

  // The inner panel is appended to this container and gets the manager when there is one. Its 24
  // rows, 22 pixels each, are 420 pixels wide and may be wider than the box.
  void BuildList(CRect box) {
    auto* list = new Zelvo::MPanel(this, kList, box, TRUE);
    AppendControl(list);
    if (manager_ != nullptr) list->SetManager(manager_);
    for (int i = 0; i < kRows; ++i) {
      const int top = box.top + i * kRowHeight;
      const std::wstring text = L"Sensor " + std::to_wstring(i + 1) + L"    " + std::to_wstring(30 + (i * 7) % 41) +
                                L" \u00b0C    fan " + std::to_wstring(800 + i * 55) + L" rpm    pump on";
      auto* row = static_cast<Zelvo::MText*>(list->CreateArea(
          L"MText", kRowFirst + i, CRect(box.left, top, box.left + kListContentWidth, top + kRowHeight),
          text.c_str(), TRUE, 0));
      row->SetTextColor(kInk);
      row->SetFontWidth(12);
      row->EnableTextBack(TRUE, Gdiplus::Color(i % 2 == 0 ? 0xFF1C2838 : 0xFF243349));
    }
    // Positions in pixels: the range is the overflow, one wheel step one row.
    list->GetScrollVertical()->SetScrollInfo(kRows * kRowHeight - box.Height(), 0, 0, kRowHeight);
    // Example vertically: 24 × 22 = 528 pixels of rows in a 140-pixel box gives a range of 388
    // with a step of 22. The horizontal range is the 420-pixel content width minus the box width,
    // stepped by 20.
    list->GetScrollHorizontal()->SetScrollInfo(kListContentWidth - box.Width(), 0, 0, 20);
    // The virtual size matches the full content, so the scroll ranges above line up with the rows.
    list->SetVirtualHeight(kRows * kRowHeight);
    list->SetVirtualWidth(kListContentWidth);
  }

  // Keeps the fan bar and its caption in step with one value.
  void ShowFan(int value) {
    fanBar_->SetProgress(value);
    fanCaption_->SetTitle((L"Fan speed: " + std::to_wstring(value) + L"%").c_str());
  }

  Zelvo::MText* fanCaption_ = nullptr;
  Zelvo::MSlider* fan_ = nullptr;
  Zelvo::MProgress* fanBar_ = nullptr;
  Zelvo::MSlider2* bright_ = nullptr;
  Zelvo::MProgress* brightBar_ = nullptr;
  Zelvo::MProgress* busy_ = nullptr;
};

}  // namespace

// The panel is adopted before Build, so manager_ can already be available when Build passes it to
// the list and the timer.
void AddRangeWidgetsDemo(Zelvo::MDialog& dialog, CRect area) {
  auto* part = new RangeWidgets(&dialog, area);
  dialog.GetPaintManager().AdoptControl(1, part);  // the window owns it from here
  part->Build();
}
