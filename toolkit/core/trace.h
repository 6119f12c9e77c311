// M_Trace: the toolkit's trace lines. Silent unless the environment variable ZELVO_TRACE is set
// to something other than "" or "0" when the call is made; then the formatted text goes to
// standard error as one line, through the platform's one reporting function.
#pragma once

namespace Zelvo {

// `format` and its arguments as for swprintf; a line end at the end of the text is dropped
// (the line gets one anyway). A text that cannot be formatted is dropped.
void M_Trace(const wchar_t* format, ...);

}  // namespace Zelvo
