/*
 * Checks that EscapeOutsideText makes outside text into one printable line. Control bytes, DEL,
 * NUL and backslash become escapes, and bytes that are not valid UTF-8 become \xNN, while valid
 * multibyte UTF-8 passes through. Input longer than the limit is cut at that byte count and "..."
 * is appended.
 */
#include "app/event_log.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
  const char* name;
  std::string input;
  size_t limit;
  std::string expected;
};

TEST(EventLogTest, OutsideTextIsEscapedToOneSafeLine) {
  const EscapeCase cases[] = {
      {"plain", "cooler 1e71:2007", 200, "cooler 1e71:2007"},
      {"line ends and tabs", "a\nb\r\tc", 200, "a\\nb\\x0d\\tc"},
      {"backslash", "C:\\path", 200, "C:\\\\path"},
      {"escape sequence", "\x1b[31mred", 200, "\\x1b[31mred"},
      {"delete and nul", std::string("x\x7fy\0z", 5), 200, "x\\x7fy\\x00z"},
      {"utf-8 kept", "temp \xc2\xb0" "C \xe2\x84\x83", 200, "temp \xc2\xb0" "C \xe2\x84\x83"},
      {"stray continuation", "a\x80" "b", 200, "a\\x80b"},
      {"overlong slash", "\xc0\xaf", 200, "\\xc0\\xaf"},
      {"surrogate", "\xed\xa0\x80", 200, "\\xed\\xa0\\x80"},
      {"truncated sequence at the end", "ok\xe2\x84", 200, "ok\\xe2\\x84"},
      {"cut at the limit", "abcdefgh", 4, "abcd..."},
      {"cut inside a sequence", "ab\xe2\x84\x83", 3, "ab\\xe2..."},
  };
  // In the last case the cut at 3 bytes leaves a lone lead byte, which is then escaped as invalid.
  for (const auto& c : cases) {
    EXPECT_EQ(app::EscapeOutsideText(c.input, c.limit), c.expected) << c.name;
  }
}

}  // namespace
