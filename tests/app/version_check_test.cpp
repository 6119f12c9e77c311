/*
 * Tests the update checks against a local test server: splitting and comparing dotted versions,
 * reading software and firmware version documents, and which answers each check posts for the
 * always and silent task codes. Also covered are how RunUpdateTask dispatches codes under the
 * silent-checks setting, and how the update host and check setting are read from the settings
 * store or checked on the command line. Each fixture test builds an UpdateState from the server's
 * host in SetUp, puts or removes a document on the server, runs a check, then compares the posted
 * (w, l) pairs and the version kept in the state.
 */
#include "app/version_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_identity.h"
#include "app/command_line.h"
#include "app/settings_store.h"
#include "app/update_tasks.h"
#include "platform/system/settings_store.h"
#include "test_support.h"
#include "update_server.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;
using test_support::UpdateServer;

using Posted = std::vector<std::pair<int32_t, int32_t>>;

TEST(VersionCompare, SplitAndCompare) {
  const struct {
    const wchar_t* s;
    std::vector<std::wstring> pieces;
  } splits[] = {
      {L"1.0.0.21", {L"1", L"0", L"0", L"21"}},
      {L"1..2", {L"1", L"", L"2"}},
      {L"1.0.", {L"1", L"0", L""}},
      {L"", {L""}},
      {L".", {L"", L""}},
  };
  for (const auto& c : splits) {
    std::vector<std::wstring> got;
    for (const CString& piece : app::SplitString(c.s, L".")) got.push_back(piece.str());
    EXPECT_EQ(got, c.pieces) << platform::ToUtf8(c.s);
  }
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    int32_t result;
  } compares[] = {
      {L"1.0.0.21", L"1.0.0.21", 0},   {L"1.0.0.21", L"1.0.0.22", 1},  {L"1.0.0.21", L"1.0.1.0", 1},
      {L"1.0.0.21", L"1.0.0.20", -1},  {L"1.0.0.21", L"0.9.9.99", -1}, {L"1.0.0.21", L"1.0.1", 2},
      {L"1.0.0.21", L"01.0.0.021", 0}, {L"1.0.0.21", L"1.0.0.2a", -1}, {L"1.0.0.21", L"1.0.0.22\r\n", 1},
      {L"1.0.0.21", L"1.0.0.21.", 2},
  };
  // The failure message names b, since a is the same in every case.
  for (const auto& c : compares) EXPECT_EQ(app::CompareVersions(c.a, c.b), c.result) << platform::ToUtf8(c.b);
}

// SetUp stops the test if the server did not start, then builds the state from the server's host,
// so every check's URLs lead to this server.
class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ready()) << "the test server did not start";
    state_ = app::UpdateState::ForHost(CString(platform::FromUtf8(server_.host())));
  }

  // The answers; the version each newer answer handed over goes to offered_.
  app::CheckResultSink Sink(Posted& posted) {
    // Cleared on each call, so a check that posts nothing leaves offered_ empty instead of holding
    // the version from the previous case.
    offered_.clear();
    // The sink holds posted by reference, so it is only used within the check call whose local
    // vector it fills.
    return [&posted, this](int32_t w, int32_t l, const CString& version) {
      posted.emplace_back(w, l);
      offered_ = version.str();
    };
  }
  Posted CheckSoftware(int32_t code) {
    Posted posted;
    app::CheckSoftwareVersion(state_, code, Sink(posted));
    return posted;
  }
  Posted CheckFirmware(int32_t code, std::optional<int> cooler) {
    Posted posted;
    app::CheckFirmwareVersion(
        state_, code,
        [&](int& version) {
          // No cooler value means the query reports failure and leaves version unwritten.
          if (cooler) version = *cooler;
          return cooler.has_value();
        },
        Sink(posted));
    return posted;
  }

  UpdateServer server_;
  app::UpdateState state_;
  std::wstring offered_;
};

TEST_F(VersionCheckTest, SoftwareDocuments) {
  const Posted kNone;
  const Posted kLatest = {{1, 0}};
  const Posted kNewer = {{1, 1}};
  const struct {
    std::optional<std::string> body;  // none: no document on the server (404)
    Posted always;                    // task code 3
    Posted silent;                    // task code 5
    const wchar_t* latest;
  } cases[] = {
      {"1.0.0.21", kLatest, kNone, L"1.0.0.21"},
      {"1.0.0.22", kNewer, kNewer, L"1.0.0.22"},
      {"1.0.1.0", kNewer, kNewer, L"1.0.1.0"},
      {"1.0.0.20", kLatest, kNone, L"1.0.0.20"},
      {"0.9.9.99", kLatest, kNone, L"0.9.9.99"},
      {"1.0.1", kNewer, kNewer, L"1.0.1"},
      // White space and line breaks around the version are no part of it.
      {"1.0.0.22\r\n", kNewer, kNewer, L"1.0.0.22"},
      {"1.0.0.22\n", kNewer, kNewer, L"1.0.0.22"},  // as echo writes it
      {" 1.0.0.22\t", kNewer, kNewer, L"1.0.0.22"},
      {"1.0.0.21\n", kLatest, kNone, L"1.0.0.21"},
      {"01.0.0.021", kLatest, kNone, L"01.0.0.021"},
      // Only dotted decimal numbers are versions: anything else is no document and ends the
      // check silently, like an error page.
      {"\xEF\xBB\xBF"
       "1.0.0.22",
       kNone, kNone, L"previous"},
      {"abc", kNone, kNone, L"previous"},
      {"x!", kNone, kNone, L"previous"},
      {"1.0.0.2a", kNone, kNone, L"previous"},
      {"1..2", kNone, kNone, L"previous"},
      {"1.0.0.", kNone, kNone, L"previous"},
      {"-1.0.0.0", kNone, kNone, L"previous"},
      {"1.0 0.22", kNone, kNone, L"previous"},
      {"\n", kNone, kNone, L"previous"},
      {std::string("1.0.0.22\0junk", 13), kNewer, kNewer, L"1.0.0.22"},
      {"1.0.0.22\r\n\r\n", kNone, kNone, L"previous"},  // 12 units: not a version document
      {"<html>error</html>", kNone, kNone, L"previous"},
      {"", kNone, kNone, L"previous"},
      {std::nullopt, kNone, kNone, L"previous"},
  };
  for (const auto& c : cases) {
    const std::string what = c.body ? *c.body : "(none)";
    if (c.body)
      server_.Put("/m27x/software/version", *c.body);
    else
      server_.Remove("/m27x/software/version");
    for (int32_t code : {app::TASK_CHECK_SOFTWARE, app::TASK_CHECK_SOFTWARE_SILENT}) {
      // Reset before each code so a refused document shows as "previous" staying in place, and
      // both runs start alike.
      state_.latestSoftwareVersion = L"previous";
      EXPECT_EQ(CheckSoftware(code), code == app::TASK_CHECK_SOFTWARE ? c.always : c.silent)
          << what << " code " << code;
      EXPECT_EQ(state_.latestSoftwareVersion.str(), std::wstring(c.latest)) << what << " code " << code;
      // A newer version is handed over with the answer, as it is offered and later downloaded.
      if (c.always == kNewer) {
        EXPECT_EQ(offered_, std::wstring(c.latest)) << what << " code " << code;
      }
    }
  }
}

// Firmware answers carry w = 2. The cooler's number is read by its hex digits as a decimal number,
// so 0x0105 counts as 105. That is below the offered 106, so both codes post {2,1}. With no
// cooler, code 4 reports latest and code 6 stays quiet.
TEST_F(VersionCheckTest, FirmwareDocumentsAgainstTheCooler) {
  const Posted kNone;
  const Posted kLatest = {{2, 0}};
  const Posted kNewer = {{2, 1}};
  const struct {
    const char* body;
    std::optional<int> cooler;
    Posted always;       // task code 4
    Posted silent;       // task code 6
    const char* latest;  // the version kept (and offered)
  } cases[] = {
      {"106", 0x0105, kNewer, kNewer, "106"},
      {"106", 0x0106, kLatest, kNone, "106"},
      {"106", 0x0107, kLatest, kNone, "106"},
      {"106", std::nullopt, kLatest, kNone, "106"},  // no cooler
      {"1", 0xFD00, kNewer, kNewer, "1"},            // an unreadable answer: "fd00" reads as 0
      {"110", 0x010A, kNewer, kNewer, "110"},        // 0x010A reads as 10
      {"106\r\n", 0x0105, kNewer, kNewer, "106"},
      {"106\n", 0x0105, kNewer, kNewer, "106"},
      {"12345678901", 0x0105, kNone, kNone, ""},  // 11 units
      {"107x", 0x0105, kNone, kNone, ""},        // no number
      {"1.0.7", 0x0105, kNone, kNone, ""},
      {"abc", 0x0105, kNone, kNone, ""},
      {nullptr, 0x0105, kNone, kNone, ""},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.body ? c.body : "(none)") + " cooler " +
                             (c.cooler ? std::to_string(*c.cooler) : std::string("none"));
    if (c.body)
      server_.Put("/m27x/firmware/version", c.body);
    else
      server_.Remove("/m27x/firmware/version");
    for (int32_t code : {app::TASK_CHECK_FIRMWARE, app::TASK_CHECK_FIRMWARE_SILENT}) {
      // Set before each run to show that the check empties it rather than keeping the old value.
      state_.latestFirmwareVersion = L"previous";
      EXPECT_EQ(CheckFirmware(code, c.cooler), code == app::TASK_CHECK_FIRMWARE ? c.always : c.silent)
          << what << " code " << code;
      // Emptied at the start of every firmware check, so a refused document leaves it empty.
      EXPECT_EQ(state_.latestFirmwareVersion.str(), platform::FromUtf8(c.latest)) << what;
      if (c.always == kNewer) {
        EXPECT_EQ(offered_, platform::FromUtf8(c.latest)) << what;
      }
    }
  }
}

TEST_F(VersionCheckTest, TaskCodesAndTheSilentChecksSetting) {
  server_.Put("/m27x/software/version", "1.0.0.22");
  server_.Put("/m27x/firmware/version", "107");
  const Posted kNone;
  const struct {
    int32_t code;
    bool silentEnabled;
    bool handled;
    Posted posted;
  } cases[] = {
      {app::TASK_CHECK_SOFTWARE, true, true, {{1, 1}}},
      {app::TASK_CHECK_SOFTWARE, false, true, {{1, 1}}},  // asked for by the user: always runs
      {app::TASK_CHECK_SOFTWARE_SILENT, true, true, {{1, 1}}},
      {app::TASK_CHECK_SOFTWARE_SILENT, false, true, kNone},
      {app::TASK_CHECK_FIRMWARE, false, true, {{2, 1}}},
      {app::TASK_CHECK_FIRMWARE_SILENT, true, true, {{2, 1}}},
      {app::TASK_CHECK_FIRMWARE_SILENT, false, true, kNone},
      {1, true, false, kNone},
      {2, true, false, kNone},
      {9, true, false, kNone},
      {-1, true, false, kNone},
  };
  for (const auto& c : cases) {
    Posted posted;
    app::UpdateTaskSinks sinks;
    sinks.postCheckResult = [&](int32_t w, int32_t l, const CString&) { posted.emplace_back(w, l); };
    sinks.queryFirmware = [](int& version) {
      version = 0x0106;
      return true;
    };
    // A new fetcher per case, so no state carries over from one case to the next.
    app::HttpFetcher fetcher;
    // The return value says whether the code names an update task at all, even when the disabled
    // setting means nothing is posted.
    EXPECT_EQ(app::RunUpdateTask(c.code, state_, fetcher, sinks, c.silentEnabled), c.handled) << c.code;
    EXPECT_EQ(posted, c.posted) << c.code << " silent " << c.silentEnabled;
  }
}

// XDG_CONFIG_HOME points the settings store at a fresh temporary folder, so each test starts with
// nothing stored.
class UpdateSettingsTest : public ::testing::Test {
 protected:
  TempFolder folder_{"update-settings"};
  ScopedEnv env_{"XDG_CONFIG_HOME", folder_.path()};
};

// With nothing stored, the built-in host and silent checks are the defaults. Stored values then
// override both, and a stored host that fails validation falls back to the built-in one again.
TEST_F(UpdateSettingsTest, HostAndSilentChecksComeFromTheSettings) {
  EXPECT_EQ(app::UpdateHost(), CString(platform::FromUtf8(VQ_UPDATE_HOST))) << "nothing stored: the built-in host";
  EXPECT_TRUE(app::SilentChecksEnabled());
  platform::SettingsKey key;
  // The application's settings key must exist before WriteSetting can store values under it.
  ASSERT_EQ(key.Create(app::kAppTitle), ERROR_SUCCESS);
  app::WriteSetting(app::kUpdateHostSetting, L"mirror.example.org:8443");
  app::WriteSetting(app::kCheckUpdatesSetting, L"0");
  EXPECT_EQ(app::UpdateHost(), L"mirror.example.org:8443");
  EXPECT_FALSE(app::SilentChecksEnabled());
  const app::UpdateState state = app::UpdateState::ForHost(app::UpdateHost());
  EXPECT_EQ(state.softwareBaseUrl.str(), L"https://mirror.example.org:8443/m27x/software/");
  EXPECT_EQ(state.firmwareBaseUrl.str(), L"https://mirror.example.org:8443/m27x/firmware/");
  EXPECT_EQ(state.currentVersion.str(), L"1.0.0.21");
  // A host edited into the file by hand that is no host falls back to the built-in one.
  app::WriteSetting(app::kUpdateHostSetting, L"evil/../path");
  EXPECT_EQ(app::UpdateHost(), CString(platform::FromUtf8(VQ_UPDATE_HOST)));
  app::WriteSetting(app::kCheckUpdatesSetting, L"1");
  EXPECT_TRUE(app::SilentChecksEnabled());
}

// ValidateSetting fills error exactly when it rejects a value. A host must be a bare name or
// address, with an optional port from 1 to 65535. No scheme, path, user part, empty label or
// surrounding space is allowed. check_updates accepts only 0 or 1.
TEST(UpdateSettings, CommandLineAcceptsOnlyValidValues) {
  const struct {
    const char* name;
    const char* value;
    bool valid;
  } cases[] = {
      {"update_host", "updates.example.com", true},
      {"update_host", "127.0.0.1:8443", true},
      {"update_host", "a-b.c", true},
      {"update_host", "", false},
      {"update_host", "https://x.org", false},
      {"update_host", "x.org/path", false},
      {"update_host", "x.org:0", false},
      {"update_host", "x.org:65536", false},
      {"update_host", "x.org:", false},
      {"update_host", "x..org", false},
      {"update_host", ".x.org", false},
      {"update_host", "user@x.org", false},
      {"update_host", "x.org ", false},
      {"check_updates", "0", true},
      {"check_updates", "1", true},
      {"check_updates", "2", false},
      {"check_updates", "", false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(app::ValidateSetting(c.name, c.value, &error), c.valid) << c.name << "=" << c.value;
    EXPECT_EQ(error.empty(), c.valid) << c.name << "=" << c.value;
  }
}

}  // namespace
