// The Zelvo gallery: one layered dialog with every text, picture and button
// control of the toolkit, drawn from the skin images next to this program
// (skins/theme1/). The status line at the bottom says what was clicked last.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "gallery_layout.h"
#include "gallery_parts.h"
#include "widgets_page.h"
#include "platform/core/window_api.h"
#include "toolkit/controls/ccheck_button.h"
#include "toolkit/controls/ccolor_button.h"
#include "toolkit/controls/cimage_button.h"
#include "toolkit/controls/cswitch_button.h"
#include "toolkit/controls/ctext_button.h"
#include "toolkit/controls/mbutton.h"
#include "toolkit/controls/mpicture.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/manager.h"
#include "toolkit/window/mdialog.h"

namespace {

using namespace gallery;

// ARGB colours with full alpha: kInk for text and kDim for captions and labels.
const Gdiplus::Color kInk(0xFFE8EEF5);
const Gdiplus::Color kDim(0xFF9FB3CC);

// rgb holds 0xRRGGBB without alpha. InitUI ORs in 0xFF000000 to make the swatch opaque.
struct Swatch {
  unsigned rgb;
  const wchar_t *name;
};
// The array order sets the ids: swatch n gets kColourFirst + n. OnMessage uses the same index to
// find the name, so the order and the names must stay together.
const Swatch kSwatches[] = {
    {0x4a8ee0, L"ice blue"}, {0x2fa36b, L"mint"}, {0xffd34d, L"amber"}, {0xe0564a, L"red"}, {0xffffff, L"white"}};

// Converts a Box from the shared layout header into a CRect. This keeps these controls where the
// clicking test expects them.
CRect RectOf(const Box &box) { return CRect(box.left, box.top, box.right, box.bottom); }

class GalleryDialog : public Zelvo::MDialog {
 public:
  void InitUI(CRect client) override {
    SetLayeredWindow(TRUE);
    SetBackMode(Zelvo::BACKMODE_FRAME, 20);
    LoadBKImage(L"background.png");
    EnableWndDrag(TRUE);

    auto *heading = Text(kHeading, CRect(24, 10, 300, 34), L"Zelvo gallery");
    heading->SetFont(Zelvo::Manager::GetFontName(), 17, Gdiplus::FontStyleBold);

    auto *help = CreateControl(L"CHelpButton", kHelp, CRect(478, 11, 498, 31), L"Skins of its own", TRUE, TRUE);
    static_cast<Zelvo::MButton *>(help)->SetImage(L"help.png", 4);

    auto *note = Text(kNote, CRect(24, 56, 280, 126),
                      L"A text of several lines: it wraps at the edge of its "
                      L"box and the block stays centred "
                      L"from top to bottom.");
    note->EnableMultiLine(TRUE);
    note->EnableVCenter(TRUE);
    note->EnableTextBack(TRUE, Gdiplus::Color(0xFF1C2838));

    // The same picture in four layouts.
    struct Shown {
      UINT id;
      CRect rect;
      Zelvo::enumShowMode mode;
      const wchar_t *label;
    };
    const Shown pictures[] = {
        {kPictureNormal, CRect(24, 138, 72, 182), Zelvo::SHOWMODE_NORMAL, L"normal"},
        {kPictureStretch, CRect(80, 138, 144, 182), Zelvo::SHOWMODE_STRETCH, L"stretch"},
        {kPictureTile, CRect(152, 138, 216, 182), Zelvo::SHOWMODE_TILE, L"tile"},
        {kPictureFrame, CRect(224, 138, 280, 182), Zelvo::SHOWMODE_FRAME, L"frame"},
    };
    // The labels under the pictures take ids 100 to 103. These stay clear of the layout enum, the
    // later ids 111, 112 and 200, and the swatch range.
    UINT labelId = 100;
    for (const Shown &p : pictures) {
      auto *picture = static_cast<Zelvo::MPicture *>(CreateArea(L"MPicture", p.id, p.rect, nullptr, TRUE, TRUE));
      picture->SetImage(L"picture.png", 1);
      picture->SetShowMode(p.mode, 6);
      // Each label spans its picture's width and sits in one strip from y 186 to 202.
      auto *label = Text(labelId++, CRect(p.rect.left, 186, p.rect.right, 202), p.label);
      label->SetTextColor(kDim);
      label->SetFontWidth(11);
    }

    auto *apply =
        static_cast<Zelvo::MButton *>(CreateControl(L"MButton", kApply, RectOf(kApplyBox), L"Apply", TRUE, TRUE));
    apply->SetImage(L"button.png", 4);
    apply->SetTextColor(kInk);

    auto *disabled = static_cast<Zelvo::MButton *>(
        CreateControl(L"MButton", 200, CRect(24, 276, 120, 308), L"Disabled", TRUE, FALSE));
    disabled->SetImage(L"button.png", 4);

    auto *snow = static_cast<Zelvo::CImageButton *>(
        CreateControl(L"CImageButton", kSnow, CRect(140, 228, 180, 268), L"Cool down", TRUE, TRUE));
    snow->SetImage(L"imgbutton.png", 4);
    snow->SetIconImage(L"icon.png", 4);
    snow->SetAlrBladderMode(1);

    auto *link = static_cast<Zelvo::CTextButton *>(
        CreateControl(L"CTextButton", kLink, RectOf(kCloseBox), L"Close the gallery", TRUE, TRUE));
    link->SetTextButtonColor(Gdiplus::Color(0xFF7AB4FF), Gdiplus::Color(0xFFFFFFFF), Gdiplus::Color(0xFFFFD34D),
                             Gdiplus::Color(0xFF808080));

    auto *check = static_cast<Zelvo::CCheckButton *>(
        CreateControl(L"CCheckButton", kCheck, RectOf(kCheckBox), L"Show the fan speed", TRUE, TRUE));
    check->SetImage(L"check.png", 8);
    check->SetTextColor(kInk);
    check->EnableSpaceKey(TRUE);

    const struct {
      UINT id;
      CRect rect;
      const wchar_t *title;
    } radios[] = {{kCelsius, CRect(300, 92, 392, 114), L"Celsius"},
                  {kFahrenheit, CRect(392, 92, 496, 114), L"Fahrenheit"}};
    for (const auto &r : radios) {
      auto *radio =
          static_cast<Zelvo::CRadioButton *>(CreateControl(L"CRadioButton", r.id, r.rect, r.title, TRUE, TRUE));
      radio->SetImage(L"radio.png", 8);
      radio->SetTextColor(kInk);
      radio->SetGroupName(L"unit");
      // Both radios share the group "unit", and only Celsius starts checked.
      if (r.id == kCelsius) radio->SetCheck(TRUE);
    }

    auto *toggle = static_cast<Zelvo::CSwitchButton *>(
        CreateControl(L"CSwitchButton", kSwitch, CRect(300, 124, 344, 146), nullptr, TRUE, TRUE));
    toggle->SetImage(L"switch.png", 2);
    toggle->SetCheck(TRUE);
    Text(111, CRect(352, 124, 496, 146), L"Display lit");

    Text(112, CRect(300, 208, 496, 226), L"Display colour")->SetTextColor(kDim);
    UINT id = kColourFirst;
    int x = 300;
    // The swatches sit 38 pixels apart: x = 300, 338, 376, 414 and 452. The last one ends at 482,
    // inside the 496 edge. Only the first one starts checked.
    for (const Swatch &s : kSwatches) {
      auto *swatch = static_cast<Zelvo::CColorButton *>(
          CreateControl(L"CColorButton", id++, CRect(x, 230, x + 30, 260), nullptr, TRUE, TRUE));
      swatch->SetColor(Gdiplus::Color(0xFF000000u | s.rgb));
      swatch->SetGroupName(L"colour");
      if (x == 300) swatch->SetCheck(TRUE);
      x += 38;
    }

    status_ = Text(kStatus, RectOf(kStatusBox), L"Nothing clicked yet");
    status_->EnableTextBack(TRUE, Gdiplus::Color(0xFF0E151F));
    status_->SetAlignment(0, 4);  // vertically centred

    AddShadowTipDemo(*this, CRect(140, 284, 370, 306));
    AddDragDropDemo(*this, CRect(300, 150, 496, 204));
  }

  // Only clicks update the status line. The check button's state is read back from the control,
  // while the switch's new state arrives in lParam. The link closes the dialog through DoCancel
  // and returns before the status update. An id matching no case leaves said empty, so the status
  // line keeps its text.
  LRESULT OnMessage(UINT controlId, UINT event, WPARAM wParam, LPARAM lParam) override {
    if (event != Zelvo::kNotifyClicked) return 0;  // clicks only; presses (kNotifyPressed) say nothing new
    std::wstring said;
    switch (controlId) {
      case kApply:
        said = L"Clicked: Apply";
        break;
      case kSnow:
        said = L"Clicked: the snowflake";
        break;
      case kCheck:
        said = std::wstring(L"Show the fan speed: ") + (CheckOf(kCheck) ? L"on" : L"off");
        break;
      case kCelsius:
        said = L"Unit: Celsius";
        break;
      case kFahrenheit:
        said = L"Unit: Fahrenheit";
        break;
      case kSwitch:
        said = std::wstring(L"Display lit: ") + (lParam != 0 ? L"yes" : L"no");
        break;
      case kLink:
        DoCancel();
        return 0;
      default:
        // Example: controlId kColourFirst + 2 passes the range test and picks "amber".
        if (controlId >= kColourFirst && controlId < kColourFirst + std::size(kSwatches)) {
          said = std::wstring(L"Display colour: ") + kSwatches[controlId - kColourFirst].name;
        }
        break;
    }
    // status_ stays null until InitUI has created the status text.
    if (!said.empty() && status_ != nullptr) status_->SetTitle(said.c_str());
    return 0;
  }

 private:
  // Creates the MText through CreateArea with the ink colour, and returns it so the caller can
  // style it further.
  Zelvo::MText *Text(UINT id, CRect rect, const wchar_t *text) {
    auto *control = static_cast<Zelvo::MText *>(CreateArea(L"MText", id, rect, text, TRUE, 0));
    control->SetTextColor(kInk);
    return control;
  }

  bool CheckOf(UINT id) {
    // dynamic_cast gives null for a missing id or a control that is not MCheckable, and either
    // case reads as unchecked.
    auto *button = dynamic_cast<Zelvo::MCheckable *>(GetControl(id));
    return button != nullptr && button->GetCheck();
  }

  Zelvo::MText *status_ = nullptr;
};

}  // namespace

// GDI+ is started before the dialog exists. The inner braces end the dialog's lifetime before
// UnInitGdiplus runs.
int main() {
  Zelvo::Manager::InitGdiplus();
  int result = 0;
  {
    GalleryDialog dialog;
    const int x = 200, y = 150;
    // A null handle from Create means no window, so the program reports the failure and exits with
    // 1. Otherwise the window is created at 200,150 and then centred.
    if (dialog.Create(nullptr, kTitle, WS_POPUP, WS_EX_APPWINDOW, CRect(x, y, x + kWidth, y + kHeight)) == nullptr) {
      std::fprintf(stderr, "zelvo-gallery: cannot create the window\n");
      result = 1;
    } else {
      dialog.CenterWindow();
      std::unique_ptr<Zelvo::MDialog> widgets = gallery::OpenWidgetsPage(dialog);
      dialog.ShowModal(SW_SHOW);
      // The widgets page opened before the modal loop is destroyed once ShowModal returns, if one
      // was opened.
      if (widgets != nullptr) widgets->DestroyWindow();
    }
  }
  Zelvo::Manager::UnInitGdiplus();
  return result;
}
