// Internals of the platform's "Edit" class shared by its message handling
// (edit_control.cpp) and its layout and drawing (edit_control_paint.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/core/edit_text.h"
#include "platform/gdi/gdi_types.h"

namespace platform {

struct WindowCore;
// Adds the platform's own classes ("Edit") to the class table unless they are
// there; called with the core lock held by every class look-up.
void AddPlatformClassesLocked(WindowCore &core);

// One control's state, kept in the window's extra bytes from WM_NCCREATE to
// WM_NCDESTROY.
struct EditWindow {
  HWND hwnd = nullptr;
  EditText model;
  HFONT font = nullptr;     // null: the stock GUI font
  HDC measureDC = nullptr;  // a memory DC with the font selected, for measuring
                            // outside paints
  int lineHeight = 16;
  int leftMargin = 1;
  int rightMargin = 1;
  wchar_t passwordChar = 0x25CF;
  bool modified = false;
  bool focused = false;
  bool caretOn = false;       // the blink phase
  bool selecting = false;     // the left button drags a selection
  int scrollX = 0;            // pixels the single line is scrolled left by
  std::size_t firstLine = 0;  // top visible line of a multi-line control
  struct Line {
    std::size_t start;
    std::size_t end;  // the line's text ends here (a line break after it is not
                      // part of it)
  };
  std::vector<Line> lines;
};

EditWindow *EditOf(HWND hwnd);
DWORD EditStyle(HWND hwnd);
bool EditPassword(const EditWindow &e);

// Layout: the lines (word-wrapped for a multi-line control without
// ES_AUTOHSCROLL).
void EditRelayout(EditWindow &e);
// The text as drawn (masked in password mode).
std::wstring EditDisplayText(const EditWindow &e);
int EditTextWidth(const EditWindow &e, std::wstring_view text);
std::size_t EditLineOf(const EditWindow &e, std::size_t position);
// Client coordinates of the caret's top for a position, and the position
// nearest a point.
POINT EditPositionToPoint(const EditWindow &e, std::size_t position);
std::size_t EditPointToPosition(const EditWindow &e, POINT point);
// Scrolls so that the caret is inside the client area.
void EditScrollToCaret(EditWindow &e);
void EditPaint(EditWindow &e);

}  // namespace platform
