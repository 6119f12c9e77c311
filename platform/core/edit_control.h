// The platform's "Edit" window class: a text field as desktop users know it.
// Caret (blinking, placed by a click), selection by mouse, double click and
// Shift with the arrows; Home, End, Backspace, Delete; Ctrl+A, Ctrl+C, Ctrl+X,
// Ctrl+V, Ctrl+Z (and Ctrl+Insert, Shift+Insert, Shift+Delete); the desktop's
// clipboard, and the primary selection for the middle button; password masking,
// numbers only, read-only, a limit counted in UTF-16 units, multi-line with
// word wrap. It tells its parent (the owner of a pop-up edit) of changes with
// WM_COMMAND (EN_SETFOCUS, EN_KILLFOCUS, EN_UPDATE, EN_CHANGE, EN_MAXTEXT) and
// asks it for its colours with WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when
// read-only or disabled).
//
// The class is registered with the platform (a null instance), so every module
// can create it or superclass it by name. Its window text lives in the control:
// GetWindowTextW from another thread reads an empty text.
#pragma once

#include "platform/base/messages.h"
#include "platform/base/win_types.h"

// Styles besides those in messages.h.
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// Messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;

constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;

// Notifications besides those in messages.h.
constexpr UINT EN_MAXTEXT = 0x0501;

namespace platform {

// The colours the control draws with when its parent answers no brush, and its
// selection.
constexpr COLORREF kEditWindowColour = 0x00FFFFFF;
constexpr COLORREF kEditTextColour = 0x00000000;
constexpr COLORREF kEditGrayTextColour = 0x006D6D6D;
constexpr COLORREF kEditHighlightColour = 0x00D77800;  // a blue, as COLORREF (0x00BBGGRR)
constexpr COLORREF kEditHighlightTextColour = 0x00FFFFFF;

// The timer the control blinks its caret with (its own window's timer
// identifier).
constexpr UINT_PTR kEditCaretTimer = 0xEDC0;

}  // namespace platform
