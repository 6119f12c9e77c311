// Shell_NotifyIconW over status notifier items, one per (window, icon id).
#include "platform/shell/shell_notify.h"

#include <cwchar>

#include "platform/base/cstring.h"
#include "platform/core/window_api.h"
#include "platform/shell/shell_state.h"
#include "platform/shell/status_notifier_item.h"

namespace platform {

namespace {

// The calling thread's icon (hwnd, id), or null. Items are only made and destroyed on their
// own thread, so the pointer stays good on it after the lock is left.
StatusNotifierItem* FindOwnIcon(HWND hwnd, UINT id) {
  ShellState& shell = ShellProcessState();
  std::lock_guard<std::mutex> guard(shell.lock);
  auto it = shell.icons.find({hwnd, id});
  // An icon added by another thread counts as absent for the caller.
  if (it == shell.icons.end() || it->second->ownerThread() != GetCurrentThreadId()) return nullptr;
  return it->second.get();
}

std::wstring TipOf(const NOTIFYICONDATAW& data) {
  const size_t capacity = sizeof data.szTip / sizeof data.szTip[0];
  // szTip need not be terminated; wcsnlen stops at its 128 characters.
  return std::wstring(data.szTip, wcsnlen(data.szTip, capacity));
}

void Apply(StatusNotifierItem& item, const NOTIFYICONDATAW& data) {
  // Only fields named in uFlags change, so NIM_ADD without NIF_ICON leaves the item without a
  // picture.
  if (data.uFlags & NIF_MESSAGE) item.SetCallbackMessage(data.uCallbackMessage);
  if (data.uFlags & NIF_TIP) item.SetTip(TipOf(data));
  if (data.uFlags & NIF_ICON) item.SetPixmaps(IconHandlePixmaps(data.hIcon));
}

}  // namespace

BOOL SetNotifyIconMenu(HWND hwnd, UINT id, const NotifyMenuEntry* entries, std::size_t count) {
  StatusNotifierItem* item = FindOwnIcon(hwnd, id);
  // A count of 0 with null entries is accepted and clears the menu.
  if (!item || (count > 0 && !entries)) return FALSE;
  std::vector<NotifyMenuItem> menu;
  // A null text becomes an empty label.
  for (std::size_t i = 0; i < count; ++i) menu.push_back({entries[i].command, entries[i].text ? entries[i].text : L""});
  item->SetMenu(std::move(menu));
  return TRUE;
}

BOOL SetNotifyIconImageFile(HWND hwnd, UINT id, const wchar_t* path) {
  StatusNotifierItem* item = FindOwnIcon(hwnd, id);
  if (!item || !path) return FALSE;
  std::vector<IconPixmap> pixmaps = LoadIconFilePixmaps(ToUtf8(path));
  // An unreadable file leaves the current picture in place.
  if (pixmaps.empty()) return FALSE;
  item->SetPixmaps(pixmaps);
  return TRUE;
}

}  // namespace platform

using namespace platform;

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  if (!data) return FALSE;
  ShellState& shell = ShellProcessState();
  const auto key = std::make_pair(data->hWnd, data->uID);
  switch (message) {
    case NIM_ADD: {
      if (!IsWindow(data->hWnd)) return FALSE;
      {
        std::lock_guard<std::mutex> guard(shell.lock);
        // The lock covers only this lookup and the insertion below, not Create, which connects to
        // the bus synchronously.
        if (shell.icons.count(key)) return FALSE;
      }
      std::unique_ptr<StatusNotifierItem> item = StatusNotifierItem::Create(data->hWnd, data->uID);
      if (!item) return FALSE;
      // Applied before the item is published in the map, while only this thread holds it.
      Apply(*item, *data);
      std::lock_guard<std::mutex> guard(shell.lock);
      shell.icons[key] = std::move(item);
      return TRUE;
    }
    case NIM_MODIFY: {
      StatusNotifierItem* item = FindOwnIcon(data->hWnd, data->uID);
      if (!item) return FALSE;
      Apply(*item, *data);
      return TRUE;
    }
    case NIM_DELETE: {
      std::unique_ptr<StatusNotifierItem> item;
      {
        std::lock_guard<std::mutex> guard(shell.lock);
        auto it = shell.icons.find(key);
        // Only the thread that added the icon may delete it.
        if (it == shell.icons.end() || it->second->ownerThread() != GetCurrentThreadId()) return FALSE;
        // The item leaves the map under the lock, and its destructor runs once the lock is
        // released, at the end of this block.
        item = std::move(it->second);
        shell.icons.erase(it);
      }
      return TRUE;  // the item leaves the bus as it is destroyed here
    }
    default:
      return FALSE;
  }
}
