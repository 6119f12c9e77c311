// The gallery's edit boxes: one line with a placeholder, a password and several
// lines. The line under them follows what is typed.
#include <string>

#include "gallery_parts.h"
#include "toolkit/controls/medit.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/manager.h"
#include "toolkit/window/mdialog.h"

namespace {

// The ids run on from 300: kName 300, kPassword 301, kNotes 302, kEcho 303, kCaption 304.
enum : UINT { kName = 300, kPassword, kNotes, kEcho, kCaption };

const Gdiplus::Color kInk(0xFFE8EEF5);

// Receives the edit boxes' notifications in place of the dialog and passes
// their repaint requests on to it.
class EditDemo : public Zelvo::MObject {
 public:
  // Nothing is echoed until echo_ is set, and AddEditDemo sets echo_ last. A text change or a
  // closed editor rewrites the echo line. The name box shows its text, while the password and
  // notes boxes show only their lengths.
  LONG OnBaseMessage(UINT id, UINT code, UINT, LONG) override {
    if (echo_ == nullptr) return 0;
    if (code == Zelvo::kNotifyTextChanged || code == Zelvo::kNotifyEditorClosed) {
      std::wstring line;
      if (id == kName) {
        line = L"Name: " + std::wstring(name_->GetEditText().GetString());
      } else if (id == kPassword) {
        line = L"Password: " + std::to_wstring(password_->GetEditText().GetLength()) + L" characters";
      } else if (id == kNotes) {
        line = L"Notes: " + std::to_wstring(notes_->GetEditText().GetLength()) + L" characters";
      }
      if (!line.empty()) echo_->SetTitle(line.c_str());
    }
    return 0;
  }
  // The edit boxes' parent is this object, not the dialog. Their repaint requests must therefore
  // be passed on, or the boxes would not redraw.
  LONG OnControlUpdate(CRect rect, BOOL refresh, Zelvo::MControl *control) override {
    return dialog_ != nullptr ? dialog_->OnControlUpdate(rect, refresh, control) : 0;
  }

  Zelvo::MDialog *dialog_ = nullptr;
  Zelvo::MEdit *name_ = nullptr;
  Zelvo::MEdit *password_ = nullptr;
  Zelvo::MEdit *notes_ = nullptr;
  Zelvo::MText *echo_ = nullptr;
};

// One per process: the gallery shows one widgets window.
EditDemo &Demo() {
  // There is a single shared instance. A second AddEditDemo would point its fields at the newer
  // dialog's controls.
  static EditDemo demo;
  return demo;
}

Zelvo::MEdit *MakeEdit(Zelvo::MDialog &dialog, UINT id, CRect rect, const wchar_t *tip) {
  auto *edit = static_cast<Zelvo::MEdit *>(dialog.CreateControl(L"MEdit", id, rect, L"", TRUE, TRUE));
  edit->SetImage(L"edit.png", 4);
  edit->SetTextColor(kInk);
  edit->SetEditBKColor(0x38281C);  // the skin's fill, #1c2838
  edit->SetFont(Zelvo::Manager::GetFontName(), 13, Gdiplus::FontStyleRegular);
  edit->SetEditFont();
  edit->SetTipInfo(tip);
  // Setting the parent sends the box's notifications to EditDemo instead of to the dialog's
  // OnMessage.
  edit->SetParent(&Demo());
  return edit;
}

}  // namespace

void AddEditDemo(Zelvo::MDialog &dialog, CRect area) {
  EditDemo &demo = Demo();
  demo.dialog_ = &dialog;
  const int x = area.left, y = area.top;
  auto *caption = static_cast<Zelvo::MText *>(
      dialog.CreateControl(L"MText", kCaption, CRect(x, y, x + 300, y + 20), L"Edit boxes", TRUE, FALSE));
  caption->SetTextColor(Gdiplus::Color(0xFF9FB3CC));
  demo.name_ = MakeEdit(dialog, kName, CRect(x, y + 24, x + 250, y + 54), L"Your name");
  demo.password_ = MakeEdit(dialog, kPassword, CRect(x + 270, y + 24, area.right, y + 54), L"Password");
  demo.password_->EnablePassWord(TRUE);
  demo.password_->SetPassWordChar(0x25CF);
  demo.notes_ = MakeEdit(dialog, kNotes, CRect(x, y + 62, area.right, y + 142), L"Notes on several lines");
  demo.notes_->EnableMultLine(TRUE);
  // The notes box accepts at most 500 characters.
  demo.notes_->SetLimitText(500);
  demo.echo_ = static_cast<Zelvo::MText *>(
      dialog.CreateControl(L"MText", kEcho, CRect(x, y + 150, area.right, y + 172), L"Type into a box", TRUE, FALSE));
  demo.echo_->SetTextColor(kInk);
}
