// Text on the desktop's clipboard. On x11 these are the CLIPBOARD selection
// (copy and paste) and the PRIMARY selection (what is selected, pasted with the
// middle button), shared with every other program of the display; on a backend
// without a clipboard (offscreen) the process keeps both itself.
#pragma once

#include <string>

namespace platform {

enum class ClipboardSelection { Clipboard, Primary };

// Offers `text` on the selection; this process answers requests for it until
// another program takes the selection over. False when the desktop refused.
bool SetClipboardText(ClipboardSelection selection, const std::wstring &text);
// The selection's text as its owner gives it (false and empty when nobody holds
// it or the owner offers no text, or did not answer in time).
bool GetClipboardText(ClipboardSelection selection, std::wstring *text);

}  // namespace platform
