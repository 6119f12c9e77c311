#include "app/message_box.h"

#include <memory>

#include "platform/base/messages.h"
#include "platform/core/window_api.h"
#include "toolkit/controls/mbutton.h"
#include "toolkit/controls/mtext.h"

namespace app {

namespace {

const Gdiplus::Color kInk(0xFF141414);

Zelvo::MButton* MakeButton(CUIMessageBox& box, UINT id, CRect rect, const wchar_t* text) {
  auto* button = static_cast<Zelvo::MButton*>(box.CreateControl(L"MButton", id, rect, text, TRUE, TRUE));
  if (button == nullptr) return nullptr;
  button->SetImage(L"img_button.png", 4);
  button->SetTextColor(kInk);
  return button;
}

}  // namespace

BOOL CUIMessageBox::OnInitDialog() {
  MDialog::OnInitDialog();
  SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return 1;
}

void CUIMessageBox::InitUI(CRect client) {
  const int l = client.left, t = client.top, r = client.right, b = client.bottom;

  auto* title = static_cast<Zelvo::MText*>(
      CreateArea(L"MText", kMessageBoxTitleId, CRect(20, 15, r - 20, 40), title_.GetString(), TRUE, 0));
  if (title != nullptr) {
    title->SetAlignment(1);
    title->SetTextColor(kInk);
  }

  const int m = (b - t) / 2;
  auto* text = static_cast<Zelvo::MText*>(
      CreateArea(L"MText", kMessageBoxTextId, CRect(20, m - 30, r - 20, m + 30), message_.GetString(), TRUE, 0));
  if (text != nullptr) {
    text->SetAlignment(1);
    text->SetVAlignment(4);
    // Long answers wrap, and the lines as a block stay centred on the box's middle.
    text->EnableMultiLine(TRUE);
    text->EnableVCenter(TRUE);
    text->SetTextColor(kInk);
  }

  const int c = (r - l) / 2;
  if (kind_ == MB_KIND_OK) {
    MakeButton(*this, kMessageBoxOkId, CRect(60, b - 40, r - 60, b - 10), L"OK");
  } else if (kind_ == MB_KIND_YESNO) {
    MakeButton(*this, kMessageBoxOkId, CRect(c - 120, b - 60, c - 20, b - 30), L"YES");
    MakeButton(*this, kMessageBoxNoId, CRect(c + 20, b - 60, c + 120, b - 30), L"NO");
  }
}

LRESULT CUIMessageBox::OnMessage(UINT controlId, UINT event, WPARAM, LPARAM) {
  if (event != Zelvo::kNotifyClicked) return 0;  // only a button released over itself answers
  if (controlId == kMessageBoxOkId) {
    DoOK();
    return 1;
  }
  if (controlId == kMessageBoxNoId) {
    DoCancel();
    return 1;
  }
  return 0;
}

uint32_t ShowMessageBox(const CString& message, const CString& title, int32_t kind) {
  auto box = std::make_unique<CUIMessageBox>();
  box->SetTitleText(title);
  box->SetMessageText(message);
  box->SetKind(kind);
  box->SetBackMode(Zelvo::BACKMODE_FRAME, 30);
  box->LoadBKImage(L"img_msgbox_bkg.png");
  // Created hidden and shown by the modal loop once centred: a box made visible at once would
  // first appear in the screen's corner and then jump.
  box->Create(nullptr, L"MessageBox", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
              CRect(0, 0, kMessageBoxWidth, kMessageBoxHeight));
  box->CenterWindow();
  const uint32_t result = box->ShowModal(SW_SHOWNORMAL);
  // A quit message ends the loop with the window still there.
  box->DestroyWindow();
  return result;
}

}  // namespace app
