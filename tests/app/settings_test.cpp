/*
 * Tests the per-user settings store, where a key is a folder under the XDG config folder holding
 * one "name=value" text file, and CoolerFeed loads its three values from that file. The fixture
 * points XDG_CONFIG_HOME at a fresh temporary folder, so each test starts with no key. The checks
 * cover integer parsing, first-run defaults, rewrites that keep foreign lines, and the refusal of
 * special files such as FIFOs, folders, oversized files, looping links and dangling links. They
 * also cover reporting a refusal once per cause, writing through symbolic links, sweeping stale
 * temporaries and a lock held by another process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cooler_feed.h"
#include "app/settings_store.h"
#include "platform/system/settings_store.h"
#include "test_support.h"

namespace {

using test_support::ReadText;
using test_support::ScopedEnv;
using test_support::TempFolder;
using test_support::WriteText;

class SettingsTest : public ::testing::Test {
 protected:
  // Member order matters: folder_ is declared before env_, so the folder exists before ScopedEnv
  // points XDG_CONFIG_HOME at it. Destruction runs the other way, so the variable is restored
  // before the folder goes.
  SettingsTest() : folder_("settings"), env_("XDG_CONFIG_HOME", folder_.path()) {}
  // The key's folder is the config folder joined with the key name that the code under test opens.
  std::string KeyFolder() const { return folder_.path() + "/Velmora Quillon"; }
  std::string File() const { return KeyFolder() + "/settings"; }

  TempFolder folder_;
  ScopedEnv env_;
};

// The cases pin the parse to base-10 wide-conversion rules. Leading blanks and one sign are
// accepted, and reading stops at the first non-digit ("12abc" gives 12, "2 3" gives 2). There is
// no hex prefix ("0x10" stops after the 0), text without digits gives 0, and out-of-range text
// clamps to the int32 limits.
TEST(SettingParse, LikeTheWideIntegerConversion) {
  const struct {
    const wchar_t* text;
    int32_t value;
  } cases[] = {
      {L"1", 1},          {L"  7", 7},   {L"\t-3", -3},     {L"+2", 2},   {L"12abc", 12},
      {L"abc", 0},        {L"", 0},      {L"-", 0},         {L"0x10", 0}, {L"99999999999", 2147483647},
      {L"-99999999999", -2147483647 - 1}, {L"\x01", 0},     {L"2 3", 2},
  };
  // The UTF-8 form of the input is streamed into the failure message so a failure names its case.
  for (const auto& c : cases) EXPECT_EQ(app::ParseSettingInteger(c.text), c.value) << platform::ToUtf8(c.text);
}

// With no key folder, loading creates the folder and writes only led_switch=1; the device and
// temperature types are not written and read back as 0.
TEST_F(SettingsTest, FirstRunCreatesKeyAndStoresLedSwitchOnly) {
  app::CoolerFeed feed;
  feed.LoadSettings();
  EXPECT_TRUE(std::filesystem::is_directory(KeyFolder()));
  EXPECT_EQ(ReadText(File()), "led_switch=1\n");
  EXPECT_EQ(feed.ledSwitch.load(), 1);
  EXPECT_EQ(feed.deviceType.load(), 0);
  EXPECT_EQ(feed.tempeType.load(), 0);
}

// Values such as 7 are kept without clamping, and because led_switch is nonzero nothing is written
// back.
TEST_F(SettingsTest, StoredValuesAreTakenAsTheyAre) {
  std::filesystem::create_directories(KeyFolder());
  WriteText(File(), "led_switch=3\ndevice_type=7\ntempe_type=2\n");
  app::CoolerFeed feed;
  feed.LoadSettings();
  EXPECT_EQ(feed.ledSwitch.load(), 3);
  EXPECT_EQ(feed.deviceType.load(), 7);
  EXPECT_EQ(feed.tempeType.load(), 2);
  EXPECT_EQ(ReadText(File()), "led_switch=3\ndevice_type=7\ntempe_type=2\n");
}

// An explicit 0 and an empty value both parse to 0, and loading treats a led_switch of 0 as unset:
// it forces 1 and writes that back.
TEST_F(SettingsTest, LedSwitchZeroOrEmptyIsRewrittenAsOne) {
  // Each pass overwrites the same file, so the passes do not depend on each other.
  for (const char* stored : {"led_switch=0\n", "led_switch=\n"}) {
    std::filesystem::create_directories(KeyFolder());
    WriteText(File(), stored);
    app::CoolerFeed feed;
    feed.LoadSettings();
    EXPECT_EQ(feed.ledSwitch.load(), 1) << stored;
    EXPECT_EQ(ReadText(File()), "led_switch=1\n") << stored;
  }
}

// Trace: tempe_type already has a line, so that line is edited in place to 1, while led_switch has
// none, so it is appended at the end. The note, the line without '=' and other=x=y (name "other",
// value "x=y") pass through unchanged.
TEST_F(SettingsTest, WriteKeepsOtherValuesAndForeignLinesAndLeavesNoTemporary) {
  std::filesystem::create_directories(KeyFolder());
  WriteText(File(), "# a note\ngarbage without equals\ndevice_type=1\ntempe_type=0\nother=x=y\n");
  app::WriteSetting(L"tempe_type", L"1");
  app::WriteSetting(L"led_switch", L"2");
  EXPECT_EQ(ReadText(File()), "# a note\ngarbage without equals\ndevice_type=1\ntempe_type=1\nother=x=y\nled_switch=2\n");
  EXPECT_EQ(app::ReadSetting(L"tempe_type"), 1);
  EXPECT_EQ(app::ReadSetting(L"device_type"), 1);
  // A name with no line reads as 0, the same as a stored zero.
  EXPECT_EQ(app::ReadSetting(L"missing"), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KeyFolder())) {
    (void)entry;
    ++files;
  }
  // Counting the entries shows that the write's temporary file did not stay beside the settings
  // file.
  EXPECT_EQ(files, 1) << "only the settings file stays in the key's folder";
}

// Reading takes the first of two matching lines (0, not 1), and a write then leaves a single line
// for the name.
TEST_F(SettingsTest, DuplicateLinesCollapseToTheFirst) {
  std::filesystem::create_directories(KeyFolder());
  WriteText(File(), "tempe_type=0\ntempe_type=1\n");
  EXPECT_EQ(app::ReadSetting(L"tempe_type"), 0);
  app::WriteSetting(L"tempe_type", L"1");
  EXPECT_EQ(ReadText(File()), "tempe_type=1\n");
}

// Writing only opens an existing key; it does not create the key's folder.
TEST_F(SettingsTest, WriteWithoutKeyDoesNothing) {
  app::WriteSetting(L"tempe_type", L"1");
  EXPECT_FALSE(std::filesystem::exists(KeyFolder()));
}

// A newline in a value would add a second line, an '=' in a name would split at the wrong place,
// and an empty name has nothing to match. Each is refused with ERROR_INVALID_PARAMETER before the
// file is created.
TEST_F(SettingsTest, LinesThatCannotBeReadBackAreRefused) {
  platform::SettingsKey key;
  ASSERT_EQ(key.Create(L"Velmora Quillon"), ERROR_SUCCESS);
  EXPECT_EQ(key.SetValue(L"tempe_type", L"1\nled_switch=2"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(key.SetValue(L"a=b", L"1"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(key.SetValue(L"", L"1"), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

// Names with ".." are refused by both Create and Open, and nothing appears one level above the
// temporary config folder.
TEST_F(SettingsTest, KeyNamesCannotLeaveTheConfigFolder) {
  platform::SettingsKey key;
  EXPECT_NE(key.Create(L"../escape"), ERROR_SUCCESS);
  EXPECT_NE(key.Open(L".."), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/../escape"));
}

// Only a value's first 127 characters are parsed. With 126 spaces the '5' is character 127, so
// leading blanks are skipped and the result is 5. With 127 spaces the '5' falls outside the first
// 127 characters, leaving only blanks, which parse to 0.
TEST_F(SettingsTest, OnlyTheFirst127CharactersOfAValueCount) {
  std::filesystem::create_directories(KeyFolder());
  WriteText(File(), "device_type=" + std::string(126, ' ') + "5\ntempe_type=" + std::string(127, ' ') + "5\n");
  EXPECT_EQ(app::ReadSetting(L"device_type"), 5);
  EXPECT_EQ(app::ReadSetting(L"tempe_type"), 0);
}

TEST_F(SettingsTest, OnlyARegularFileIsReadAndAnythingElseIsNeverReplaced) {
  std::filesystem::create_directories(KeyFolder());
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);  // nobody ever writes into it: opening it to read would wait
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::ReadSetting(L"tempe_type"), 0);
  EXPECT_EQ(app::ReadSetting(L"device_type"), 0);
  app::WriteSetting(L"tempe_type", L"1");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::is_fifo(File())) << "left as it is";
  EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
  // Two reads and a write all meet the FIFO, yet exactly one line is printed.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "reported once: " << errors;
}

// The ways a settings file can be there and yet not be read, each with the cause it is said with.
struct RefusedFileKind {
  // what labels the case in failure messages, make builds the refused thing at the settings path,
  // and cause is the text expected inside the parentheses of the report.
  const char* what;
  void (*make)(const std::string& file);
  const char* cause;
};

// Each entry builds something at the settings path that must be refused. The loop link points
// "settings" at itself, and the dangling link points to a path relative to the key's folder whose
// folder does not exist.
const RefusedFileKind kRefusedFileKinds[] = {
    {"FIFO", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "a FIFO, not a regular file"},
    {"folder", [](const std::string& file) { std::filesystem::create_directory(file); }, "a folder, not a regular file"},
    {"100 MB file",
     [](const std::string& file) {
       WriteText(file, "tempe_type=0\n");
       std::filesystem::resize_file(file, 100u << 20);  // sparse: the size is what counts
     },
     "larger than 64 KB"},
    {"link loop", [](const std::string& file) { std::filesystem::create_symlink("settings", file); },
     "its symbolic links loop"},
    {"dangling link", [](const std::string& file) { std::filesystem::create_symlink("gone/settings", file); },
     "a symbolic link to a missing file"},
};

// Splits captured stderr into lines without their newlines, so the count of lines is the count of
// reports.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// For each kind, a good file is loaded first so the feed holds 2, 1 and 1. The file is then
// replaced, and three reloads must keep those values, print one line with the cause and a summary,
// leave the thing as it was made and create no link target.
TEST_F(SettingsTest, AFileThatCannotBeReadKeepsTheValuesInUseAndIsSaidOncePerCause) {
  std::filesystem::create_directories(KeyFolder());
  for (const RefusedFileKind& kind : kRefusedFileKinds) {
    // remove_all is used because the previous kind may have left a folder at this path.
    std::filesystem::remove_all(File());
    WriteText(File(), "led_switch=2\ndevice_type=1\ntempe_type=1\n");
    app::CoolerFeed feed;
    feed.LoadSettings();
    ASSERT_EQ(feed.tempeType.load(), 1) << kind.what;

    // The file is removed first because mkfifo, create_directory and create_symlink fail when the
    // path already exists.
    std::filesystem::remove(File());
    kind.make(File());
    // symlink_status records a link as a link rather than as its target, so comparing it after the
    // reloads shows the link was not replaced by a regular file.
    const std::filesystem::file_type made = std::filesystem::symlink_status(File()).type();
    testing::internal::CaptureStderr();
    for (int reload = 0; reload < 3; ++reload) feed.LoadSettings();  // as three SIGHUPs
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());

    EXPECT_EQ(feed.ledSwitch.load(), 2) << kind.what;
    EXPECT_EQ(feed.deviceType.load(), 1) << kind.what;
    EXPECT_EQ(feed.tempeType.load(), 1) << kind.what << ": the unit went back to Celsius";
    ASSERT_EQ(lines.size(), 1u) << kind.what << ": " << ::testing::PrintToString(lines);
    // The summary spells out the values in use: device 1 as sensor GPU, tempe 1 as Fahrenheit and
    // led 2 as display dark.
    EXPECT_NE(lines[0].find(std::string("settings file refused (") + kind.cause + "): " + File() +
                            "; keeping sensor GPU, Fahrenheit, display dark"),
              std::string::npos)
        << kind.what << ": " << lines[0];
    EXPECT_EQ(std::filesystem::symlink_status(File()).type(), made) << kind.what << ": replaced";
    // For the dangling link, writing through it would have had to create the missing gone folder.
    EXPECT_FALSE(std::filesystem::exists(KeyFolder() + "/gone")) << kind.what << ": a link's target was made";
  }
  std::filesystem::remove_all(File());
}

// Trace: the FIFO is loaded twice and gives one line, a readable file is then loaded, the link
// loop gives a second line, and the FIFO loaded twice more gives a third. That makes three lines,
// with FIFO reported twice overall.
TEST_F(SettingsTest, ARefusalIsSaidAgainOnceTheFileWasReadBetween) {
  std::filesystem::create_directories(KeyFolder());
  app::CoolerFeed feed;
  testing::internal::CaptureStderr();
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  feed.LoadSettings();
  feed.LoadSettings();
  std::filesystem::remove(File());
  WriteText(File(), "led_switch=1\ntempe_type=1\n");
  feed.LoadSettings();
  // Before this load the FIFO gave first-run values, so tempeType was 0.
  EXPECT_EQ(feed.tempeType.load(), 1) << "a readable file is taken again";
  std::filesystem::remove(File());
  std::filesystem::create_symlink("settings", File());
  feed.LoadSettings();
  std::filesystem::remove(File());
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  feed.LoadSettings();
  feed.LoadSettings();
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("a FIFO"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("links loop"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("a FIFO"), std::string::npos) << lines[2];
  EXPECT_EQ(feed.tempeType.load(), 1);
}

// When the FIFO is there at the first load, no values are in use yet. The first-run values 1, 0
// and 0 apply and are named in the message, and led_switch=1 is not written over the FIFO.
TEST_F(SettingsTest, ARefusedFileAtTheStartGivesTheFirstRunChoicesAndIsNotWritten) {
  std::filesystem::create_directories(KeyFolder());
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  app::CoolerFeed feed;
  testing::internal::CaptureStderr();
  feed.LoadSettings();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(feed.ledSwitch.load(), 1);
  EXPECT_EQ(feed.deviceType.load(), 0);
  EXPECT_EQ(feed.tempeType.load(), 0);
  EXPECT_NE(errors.find("keeping sensor CPU, Celsius, display lit"), std::string::npos) << errors;
  EXPECT_TRUE(std::filesystem::is_fifo(File()));
}

// Missing values and a missing file are normal: they read as 0, led_switch is forced to 1 and
// written back, and nothing goes to stderr.
TEST_F(SettingsTest, AbsentValuesAreNotARefusal) {
  std::filesystem::create_directories(KeyFolder());
  WriteText(File(), "led_switch=2\ndevice_type=1\ntempe_type=1\n");
  app::CoolerFeed feed;
  feed.LoadSettings();
  testing::internal::CaptureStderr();
  // A readable file without two of the values: those read as 0, as on a first run.
  WriteText(File(), "tempe_type=1\n");
  feed.LoadSettings();
  EXPECT_EQ(feed.ledSwitch.load(), 1);
  EXPECT_EQ(feed.deviceType.load(), 0);
  EXPECT_EQ(feed.tempeType.load(), 1);
  // led_switch is appended after the line that was already there.
  EXPECT_EQ(ReadText(File()), "tempe_type=1\nled_switch=1\n");
  // No file at all (removed by its user): no values, the first-run choices.
  std::filesystem::remove(File());
  feed.LoadSettings();
  EXPECT_EQ(feed.tempeType.load(), 0);
  // The settings file is created anew with only led_switch.
  EXPECT_EQ(ReadText(File()), "led_switch=1\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing was refused";
}

TEST_F(SettingsTest, FileOverTheLimitIsRefusedAndKeptAsItIs) {
  std::filesystem::create_directories(KeyFolder());
  // The file is 13 + 2 + limit + 1 bytes, which is 16 bytes over the limit.
  const std::string big = "tempe_type=1\n# " + std::string(platform::kMaxSettingsFileBytes, 'x') + "\n";
  WriteText(File(), big);
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::ReadSetting(L"tempe_type"), 0);
  app::WriteSetting(L"led_switch", L"2");
  const std::string errors = testing::internal::GetCapturedStderr();
  // The write refuses as well, instead of building a new file from an empty reading.
  EXPECT_EQ(ReadText(File()), big) << "a file that could not be read is never rewritten";
  EXPECT_NE(errors.find("larger than 64 KB"), std::string::npos) << errors;

  // At the limit it is still read.
  const std::string fits = "tempe_type=1\n" + std::string(platform::kMaxSettingsFileBytes - 13, '#');
  WriteText(File(), fits);
  ASSERT_EQ(std::filesystem::file_size(File()), static_cast<uintmax_t>(platform::kMaxSettingsFileBytes));
  EXPECT_EQ(app::ReadSetting(L"tempe_type"), 1);
}

// A write resolves the link, replaces the file it leads to and keeps the link text unchanged. A
// relative link resolves against the link's own folder, so "../dotfiles" from the key's folder
// reaches config/dotfiles.
TEST_F(SettingsTest, WritingThroughALinkReplacesItsTargetAndKeepsTheLink) {
  std::filesystem::create_directories(KeyFolder());
  const std::string dotfiles = folder_.path() + "/dotfiles";
  std::filesystem::create_directories(dotfiles);
  const struct {
    const char* what;
    std::string link;    // what the settings link holds
    std::string target;  // the file it leads to
    bool exists;
  } cases[] = {
      {"relative link", "../dotfiles/vq", dotfiles + "/vq", true},
      {"absolute link", dotfiles + "/vq-abs", dotfiles + "/vq-abs", true},
      {"link to a file not there yet", "../dotfiles/vq-new", dotfiles + "/vq-new", false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(File());
    // For the link to a file that is not there yet, the write creates the target with only the new
    // line.
    if (c.exists) WriteText(c.target, "device_type=1\n");
    std::filesystem::create_symlink(c.link, File());
    app::WriteSetting(L"tempe_type", L"1");
    EXPECT_TRUE(std::filesystem::is_symlink(File())) << c.what;
    EXPECT_EQ(std::filesystem::read_symlink(File()).string(), c.link) << c.what;
    EXPECT_EQ(ReadText(c.target), std::string(c.exists ? "device_type=1\n" : "") + "tempe_type=1\n") << c.what;
    EXPECT_EQ(app::ReadSetting(L"tempe_type"), 1) << c.what;
  }
  // Both folders are scanned, because a temporary could sit beside the link or beside its target.
  for (const std::string& folder : {KeyFolder(), dotfiles})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".vq"), std::string::npos) << "temporary left: " << entry.path();

  // A link that leads back to itself is not written.
  std::filesystem::remove(File());
  // A link named "settings" that points to itself loops. stderr is captured only to keep the
  // report out of the test output.
  std::filesystem::create_symlink("settings", File());
  testing::internal::CaptureStderr();
  app::WriteSetting(L"tempe_type", L"0");
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
}

// Only a name shaped like the writer's temporaries is removed; ".settings.notes" survives, and the
// real write still completes.
TEST_F(SettingsTest, TemporariesOfAKilledWriterAreSweptByTheNextWrite) {
  std::filesystem::create_directories(KeyFolder());
  WriteText(File(), "device_type=1\n");
  WriteText(KeyFolder() + "/.settings.Ab12Cd", "led_switch=2\n");  // a writer died before its rename
  WriteText(KeyFolder() + "/.settings.notes", "kept");               // not a temporary of ours
  app::WriteSetting(L"tempe_type", L"1");
  EXPECT_FALSE(std::filesystem::exists(KeyFolder() + "/.settings.Ab12Cd"));
  EXPECT_TRUE(std::filesystem::exists(KeyFolder() + "/.settings.notes"));
  EXPECT_EQ(ReadText(File()), "device_type=1\ntempe_type=1\n");
}

// The writer does not wait on a lock held elsewhere. It returns ERROR_ACCESS_DENIED and writes
// nothing, then succeeds once the lock is released.
TEST_F(SettingsTest, AWriterThatHoldsTheLockForGoodDoesNotHoldUpTheNextOne) {
  std::filesystem::create_directories(KeyFolder());
  WriteText(File(), "device_type=1\n");
  // As a writer stopped while it held the folder's lock.
  const int held = open(KeyFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // An exclusive flock is taken on the key folder's own descriptor.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  platform::SettingsKey key;
  ASSERT_EQ(key.Open(L"Velmora Quillon"), ERROR_SUCCESS);
  testing::internal::CaptureStderr();
  EXPECT_EQ(key.SetValue(L"tempe_type", L"1"), ERROR_ACCESS_DENIED);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("held by another process"), std::string::npos);
  EXPECT_EQ(ReadText(File()), "device_type=1\n");
  // Closing the descriptor releases the flock.
  close(held);
  EXPECT_EQ(key.SetValue(L"tempe_type", L"1"), ERROR_SUCCESS);
  EXPECT_EQ(ReadText(File()), "device_type=1\ntempe_type=1\n");
}

// An absolute XDG_CONFIG_HOME is used as it stands; a relative one is ignored and HOME/.config is
// used instead.
TEST(SettingsFolder, FollowsXdgConfigHomeElseHome) {
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(platform::UserConfigFolder(), "/somewhere/config");
  }
  ScopedEnv relative("XDG_CONFIG_HOME", "relative/path");  // not absolute: ignored
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(platform::UserConfigFolder(), "/home/someone/.config");
}

}  // namespace
