#include "toolkit/core/trace.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/base/cstring.h"
#include "platform/base/report.h"

namespace Zelvo {

namespace {

bool TraceSwitchedOn() {
  const char* value = std::getenv("ZELVO_TRACE");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The longest text written, in wide characters; longer texts are dropped, not cut.
constexpr size_t kLongestText = 64 * 1024;

}  // namespace

void M_Trace(const wchar_t* format, ...) {
  if (format == nullptr || !TraceSwitchedOn()) return;
  // vswprintf says only that a text did not fit (or could not be formatted): the buffer grows
  // until it fits or the text is too long to be a trace line.
  std::wstring text(256, L'\0');
  for (;;) {
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vswprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    if (written >= 0) {
      text.resize(static_cast<size_t>(written));
      break;
    }
    if (text.size() >= kLongestText) return;
    text.resize(text.size() * 2);
  }
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  platform::ReportSystemFailure(platform::ToUtf8(text));
}

}  // namespace Zelvo
