/*
 * Sends clipboard text to the backend first and falls back to the process-wide ClipboardState when
 * the backend has none. A set falls back whenever the backend's setter answers false. A get falls
 * back only on -1.
 */
#include "platform/core/clipboard.h"

#include "platform/core/core_state.h"
#include "platform/core/window_core.h"

namespace platform {

bool SetClipboardText(ClipboardSelection selection, const std::wstring &text) {
  const bool primary = selection == ClipboardSelection::Primary;
  int handled = WithBackend([&](Backend &b) { return b.SetClipboardText(primary, text) ? 1 : 0; });
  if (handled) return true;
  // The backend has no clipboard: the process keeps it.
  ClipboardState &state = CoreProcessState().clipboard;
  std::lock_guard<std::mutex> guard(state.lock);
  (primary ? state.primary : state.clipboard) = text;
  (primary ? state.hasPrimary : state.hasClipboard) = true;
  return true;
}

bool GetClipboardText(ClipboardSelection selection, std::wstring *text) {
  if (!text) return false;
  // Cleared first, so every false answer leaves the text empty.
  text->clear();
  const bool primary = selection == ClipboardSelection::Primary;
  int answer = WithBackend([&](Backend &b) { return b.GetClipboardText(primary, text); });
  // 0 (nobody offers text) and 1 are final. Only -1 reaches the in-process copy, which answers
  // false until something was set.
  if (answer >= 0) return answer > 0;
  ClipboardState &state = CoreProcessState().clipboard;
  std::lock_guard<std::mutex> guard(state.lock);
  if (!(primary ? state.hasPrimary : state.hasClipboard)) return false;
  *text = primary ? state.primary : state.clipboard;
  return true;
}

}  // namespace platform
