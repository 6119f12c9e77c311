// The program's own skinned message box: a small borderless, always-on-top dialog with a title
// line, a centred message and either OK or YES and NO. ShowMessageBox runs one modally.
#pragma once

#include <cstdint>

#include "platform/base/cstring.h"
#include "toolkit/window/mdialog.h"

namespace app {

constexpr int32_t MB_KIND_OK = 0;
constexpr int32_t MB_KIND_YESNO = 4;

// Control ids of the box.
constexpr UINT kMessageBoxTitleId = 31;
constexpr UINT kMessageBoxTextId = 32;
constexpr UINT kMessageBoxOkId = 33;  // OK, or YES
constexpr UINT kMessageBoxNoId = 34;

constexpr int kMessageBoxWidth = 380;
constexpr int kMessageBoxHeight = 200;

class CUIMessageBox : public Zelvo::MDialog {
 public:
  CUIMessageBox() = default;
  ~CUIMessageBox() override = default;

  BOOL OnInitDialog() override;
  void InitUI(CRect client) override;
  // The layout is made once for the box's fixed size.
  void UISize(CRect client) override {}
  LRESULT OnMessage(UINT controlId, UINT event, WPARAM wParam, LPARAM lParam) override;
  BOOL OnDestroy() override { return 0; }

  void SetTitleText(const CString& title) { title_ = title; }
  void SetMessageText(const CString& message) { message_ = message; }
  // MB_KIND_OK: one OK button; MB_KIND_YESNO: YES and NO; any other value: no buttons.
  void SetKind(int32_t kind) { kind_ = kind; }
  const CString& GetTitleText() const { return title_; }
  const CString& GetMessageText() const { return message_; }
  int32_t GetKind() const { return kind_; }

 private:
  CString title_;
  CString message_;
  int32_t kind_ = MB_KIND_OK;
};

// Shows the box with no owner, centred on the work area, and returns when it closes: 1 after OK
// or YES, 2 after NO, otherwise what the modal loop gave (a box closed another way). Call it on
// the thread that owns the program's windows: that thread keeps dispatching all its messages
// inside the box's modal loop, so the other windows stay alive meanwhile.
uint32_t ShowMessageBox(const CString& message, const CString& title, int32_t kind);

}  // namespace app
