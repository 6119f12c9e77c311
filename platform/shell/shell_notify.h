// The notification area: Shell_NotifyIconW as Windows programs call it, realised as a
// StatusNotifierItem (object /StatusNotifierItem) with a com.canonical.dbusmenu menu (object
// /MenuBar) on a session-bus connection of its own, registered with org.kde.StatusNotifierWatcher
// and registered again whenever a watcher appears (a panel restarting, or starting after us).
// Without a watcher the icon simply is not shown, as with a missing notification area.
//
// An icon belongs to the thread that added it: its bus traffic is served from that thread's
// message loop, and NIM_MODIFY and NIM_DELETE must come from that thread too.
//
// Mouse actions reach the window as the callback message (NIF_MESSAGE), posted with wParam the
// icon id and lParam the mouse message: Activate (a left click) as WM_LBUTTONDOWN then
// WM_LBUTTONUP, ContextMenu (hosts without menu support) as WM_RBUTTONDOWN then WM_RBUTTONUP,
// SecondaryActivate as WM_MBUTTONDOWN then WM_MBUTTONUP. A click on a menu entry is posted as
// WM_COMMAND with the entry's command id, as a tracked pop-up menu would.
//
// Hosts are served within bounds, so that one calling far faster than we answer cannot make the
// program hold its backlog: a call larger than any host needs (arguments over 8 KiB, a menu
// group call of more than 64 entries) is refused with InvalidArgs, and a host with 16 calls
// still waiting for their answers (or 4 answers over 64 KiB, the icon's pixels) gets
// LimitsExceeded for the next; one line on standard error reports such a flood. The item's
// properties are answered from one prepared reply.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  UINT uVersion;
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// NIM_ADD: a new icon for (hWnd, uID), FALSE when it exists already, when hWnd is not a window
// or when the session bus cannot be reached (reported once on standard error). TRUE does not
// mean a panel shows it: registration follows whenever a watcher is there.
// NIM_MODIFY: changes the fields named by uFlags. NIM_DELETE: removes the icon from the bus.
// The tip is the item's Title and its tool tip; the icon's picture is copied, so the caller may
// destroy the handle afterwards.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

namespace platform {

// One entry of an icon's menu: a command id and its text ('&' marks the mnemonic, "&&" is '&').
struct NotifyMenuEntry {
  UINT command;
  const wchar_t* text;
};

// Replaces the menu of the icon (hwnd, id); the menu exists from NIM_ADD on, empty until set.
// FALSE when there is no such icon of the calling thread.
BOOL SetNotifyIconMenu(HWND hwnd, UINT id, const NotifyMenuEntry* entries, std::size_t count);
// Replaces the icon's picture with every size an .ico file holds (one entry per size); FALSE
// when there is no such icon of the calling thread or the file holds no readable picture.
BOOL SetNotifyIconImageFile(HWND hwnd, UINT id, const wchar_t* path);

}  // namespace platform
