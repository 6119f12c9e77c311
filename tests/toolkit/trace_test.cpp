// M_Trace: silent unless ZELVO_TRACE is switched on at the call; then one line on standard error.
#include "toolkit/core/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// What one M_Trace call writes to standard error with ZELVO_TRACE set to `switchValue` (null:
// unset).
template <typename... Args>
std::string TraceWith(const char* switchValue, const wchar_t* format, Args... args) {
  if (switchValue == nullptr) {
    unsetenv("ZELVO_TRACE");
  } else {
    setenv("ZELVO_TRACE", switchValue, 1);
  }
  testing::internal::CaptureStderr();
  Zelvo::M_Trace(format, args...);
  std::string written = testing::internal::GetCapturedStderr();
  unsetenv("ZELVO_TRACE");
  return written;
}

TEST(TraceTest, TheSwitchDecidesAtEachCall) {
  struct Case {
    const char* value;
    bool writes;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    const std::string written = TraceWith(c.value, L"paint %d of %ls", 3, L"dialog");
    EXPECT_EQ(written, c.writes ? "paint 3 of dialog\n" : "") << (c.value ? c.value : "(unset)");
  }
}

TEST(TraceTest, TheTextIsOneUtf8LineHoweverLong) {
  EXPECT_EQ(TraceWith("1", L"done\n"), "done\n") << "its own line end is dropped";
  EXPECT_EQ(TraceWith("1", L"%ls: %.1f \u00b0C", L"temp\u00e9rature", 41.5), "temp\xc3\xa9rature: 41.5 \xc2\xb0" "C\n");
  const std::wstring longText(5000, L'x');
  EXPECT_EQ(TraceWith("1", L"[%ls]", longText.c_str()), "[" + std::string(5000, 'x') + "]\n");
  EXPECT_EQ(TraceWith("1", nullptr), "");
}

}  // namespace
