/*
 * Sends event lines to the platform's system-failure report and escapes outside text byte by byte.
 * Printable ASCII passes through, backslash and control bytes become escapes, and bytes from 0x80
 * up pass only as complete, well-formed UTF-8 sequences checked by Utf8SequenceLength. Any other
 * byte becomes \xNN.
 */
#include "app/event_log.h"

#include <cstdio>

#include "platform/base/report.h"

namespace app {

namespace {

// Length of the well-formed UTF-8 sequence at `text[at]`, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned min = 0, code = 0;
  // Leads C0 and C1 are excluded because they can only start overlong two-byte forms. For example,
  // E2 82 AC builds code 0x20AC, which is at least 0x800, so its length is 3.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is rejected, and its lead byte is escaped instead.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not text.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void LogEvent(std::string_view line) { platform::ReportSystemFailure(line); }

std::string EscapeOutsideText(std::string_view text, size_t limit) {
  const bool cut = text.size() > limit;
  // The cut happens before escaping, so a multibyte sequence split at the limit shows as \xNN
  // bytes, and the output can be up to four times `limit` plus "...".
  if (cut) text = text.substr(0, limit);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      // "\x", two hex digits and the terminator fit in 8 bytes.
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const size_t length = Utf8SequenceLength(text, i); length != 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
    ++i;
  }
  if (cut) out += "...";
  return out;
}

}  // namespace app
