// The log-on start entry: its content for awkward program paths, replacement of an older entry,
// and a folder that cannot be written.
#include "app/startup_task.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/system/module.h"
#include "tests/app/test_support.h"

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// rfind with position 0 is a prefix test, so this returns the value of the first line that starts
// with "key=". The "<missing>" result makes an absent key fail the comparisons visibly.
std::string ValueOf(const std::string& entry, const std::string& key) {
  std::istringstream lines(entry);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<missing>";
}

// Reads an Exec value back the way a desktop does: string escapes first, then the quoting of
// arguments, then "%%" as '%'.
std::vector<std::string> DecodeExec(const std::string& value) {
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    // First pass: string escapes, with \s giving a space and any other escaped character kept, so
    // a doubled backslash becomes one.
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      unescaped += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
    } else {
      unescaped += value[i];
    }
  }
  std::vector<std::string> args;
  std::string current;
  bool inArg = false, quoted = false;
  // Second pass: split on spaces, where a double quote opens an argument in which a backslash
  // takes the next character literally. For example, exec \\"\\$0\\" becomes exec \"\$0\" after
  // the first pass, then exec "$0" here.
  for (size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted) {
      if (c == '\\' && i + 1 < unescaped.size()) {
        current += unescaped[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ') {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else if (c == '"') {
      // Setting inArg on the opening quote means "" still yields an empty argument.
      quoted = inArg = true;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(current);
  // Third pass: "%%" collapses to "%", so "100%%" becomes "100%".
  for (std::string& a : args) {
    std::string out;
    for (size_t i = 0; i < a.size(); ++i) {
      out += a[i];
      if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
    }
    a = out;
  }
  return args;
}

struct EntryCase {
  const char* name;
  std::string programPath;
  std::string exec;  // the Exec value as it must stand in the file
  std::string icon;
};

TEST(StartupTaskTest, EntryContentForAwkwardPaths) {
  const std::vector<EntryCase> cases = {
      {"plain", "/opt/vq/lib/velmora-quillon/velmora-quillon",
       R"(sh -c "sleep 30; exec \\"\\$0\\" -hide" /opt/vq/lib/velmora-quillon/velmora-quillon)",
       "/opt/vq/lib/velmora-quillon/skins/theme1/Frostel.ico"},
      {"spaces", "/home/ann/My Apps/Velmora Quillon/velmora-quillon",
       R"(sh -c "sleep 30; exec \\"\\$0\\" -hide" "/home/ann/My Apps/Velmora Quillon/velmora-quillon")",
       "/home/ann/My Apps/Velmora Quillon/skins/theme1/Frostel.ico"},
      {"quotes, dollar, backslash, percent", R"(/tmp/it's "x"$HOME\100%/velmora-quillon)",
       R"(sh -c "sleep 30; exec \\"\\$0\\" -hide" "/tmp/it's \\"x\\"\\$HOME\\\\100%%/velmora-quillon")",
       R"(/tmp/it's "x"$HOME\\100%/skins/theme1/Frostel.ico)"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = app::AutostartEntryText(c.programPath);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_EQ(ValueOf(entry, "Type"), "Application");
    EXPECT_EQ(ValueOf(entry, "Name"), "Velmora Quillon");
    EXPECT_EQ(ValueOf(entry, "Exec"), c.exec);
    EXPECT_EQ(ValueOf(entry, "Icon"), c.icon);
    EXPECT_EQ(ValueOf(entry, "X-GNOME-Autostart-enabled"), "true");
    EXPECT_EQ(ValueOf(entry, "Hidden"), "false");
    EXPECT_EQ(ValueOf(entry, "Terminal"), "false");
    // The command a desktop runs: a shell that waits 30 s, then the program with "-hide".
    const std::vector<std::string> argv = DecodeExec(ValueOf(entry, "Exec"));
    // The path arrives as $0, an argument after the script, so the shell never parses the path as
    // code.
    const std::vector<std::string> want = {"sh", "-c", "sleep 30; exec \"$0\" -hide", c.programPath};
    EXPECT_EQ(argv, want);
  }
}

// The entry lands in the autostart folder under XDG_CONFIG_HOME, which is created when missing.
// The program path is the running module's folder plus the program name.
TEST(StartupTaskTest, RegistersUnderTheConfigFolderWithTheProgramFileOfTheRunningFolder) {
  test_support::TempFolder home("autostart");
  test_support::ScopedEnv config("XDG_CONFIG_HOME", home.path() + "/config");
  ASSERT_EQ(app::RegisterStartupTask(), 0);
  const std::string entry = ReadFile(home.path() + "/config/autostart/velmora-quillon.desktop");
  const std::string program = platform::ToUtf8(std::wstring(platform::GetModuleFolder().GetString())) + "velmora-quillon";
  EXPECT_EQ(app::StartupProgramPath(), program);
  EXPECT_EQ(DecodeExec(ValueOf(entry, "Exec")).back(), program);
  EXPECT_EQ(entry, app::AutostartEntryText(program));
}

// An older entry is replaced whole, so the extra key is dropped, and a second write replaces the
// entry again.
TEST(StartupTaskTest, ReplacesAnOlderEntryAndLeavesNoTemporaryFile) {
  test_support::TempFolder folder("autostart");
  const std::string autostart = folder.path() + "/autostart";
  ASSERT_TRUE(std::filesystem::create_directory(autostart));
  const std::string file = autostart + "/velmora-quillon.desktop";
  {
    std::ofstream old(file);
    old << "[Desktop Entry]\nType=Application\nExec=/old/place/velmora-quillon -hide\nX-Extra=kept?\n";
  }
  ASSERT_EQ(app::WriteAutostartEntry(autostart, "/new/place/velmora-quillon"), 0);
  EXPECT_EQ(ReadFile(file), app::AutostartEntryText("/new/place/velmora-quillon"));
  ASSERT_EQ(app::WriteAutostartEntry(autostart, "/newer/place/velmora-quillon"), 0);
  EXPECT_EQ(ReadFile(file), app::AutostartEntryText("/newer/place/velmora-quillon"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(autostart)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"velmora-quillon.desktop"});
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // Only the permission bits are compared: the entry ends readable by all and writable by its
  // owner.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(StartupTaskTest, UnwritableFolderReportsOneLineAndFails) {
  test_support::TempFolder folder("autostart");
  // A plain file where a folder must be: no permission bits involved, so root fails too.
  const std::string blocker = folder.path() + "/config";
  { std::ofstream(blocker) << "not a folder"; }
  // The autostart folder cannot be made under a regular file. Registration returns 1 without
  // throwing, prints one line with the error code and leaves the blocker unchanged.
  test_support::ScopedEnv config("XDG_CONFIG_HOME", blocker);
  int result = -1;
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(result = app::RegisterStartupTask());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(err, "Failed to create the autostart folder with error: 0x14\n");  // ENOTDIR
  EXPECT_EQ(ReadFile(blocker), "not a folder");
}

}  // namespace
