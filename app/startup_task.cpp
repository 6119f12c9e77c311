#include "app/startup_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "app/app_identity.h"
#include "platform/base/cstring.h"
#include "platform/base/report.h"
#include "platform/system/module.h"
#include "platform/system/settings_store.h"

namespace app {

namespace {

// One argument of an Exec line: quoted when it holds a reserved character, with '"', '`', '$'
// and '\' escaped inside the quotes; '%' doubled everywhere (it introduces field codes).
std::string ExecArgument(std::string_view arg) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

// The escapes of a string value, applied over the Exec quoting: a backslash written inside a
// quoted argument therefore appears doubled in the file.
std::string StringValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Creates `path` and its missing parents (mode 0700 for the ones made here).
bool MakeFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int Fail(const char* message) {
  platform::ReportSystemFailure(message, static_cast<unsigned long>(errno));
  return 1;
}

}  // namespace

std::string StartupProgramPath() {
  return platform::ToUtf8(std::wstring(platform::GetModuleFolder().GetString())) + kProgramFileName;
}

std::string AutostartEntryText(const std::string& programPath) {
  // The delay lives in the command itself: only some desktops read a delay key, and one that
  // reads X-GNOME-Autostart-Delay as well would wait twice as long, so that key is left out.
  const std::string exec = ExecArgument("sh") + " " + ExecArgument("-c") + " " +
                           ExecArgument("sleep 30; exec \"$0\" -hide") + " " + ExecArgument(programPath);
  std::string text;
  text += "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + platform::ToUtf8(kAppTitle) + "\n";
  text += "Comment=Shows the CPU or GPU temperature on the cooler's display\n";
  text += "Exec=" + StringValue(exec) + "\n";
  text += "Icon=" + StringValue(FolderOf(programPath) + "skins/theme1/Frostel.ico") + "\n";
  text += "Terminal=false\n";
  text += "NoDisplay=true\n";
  text += "Hidden=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

int WriteAutostartEntry(const std::string& autostartFolder, const std::string& programPath) {
  if (!MakeFolders(autostartFolder)) return Fail("Failed to create the autostart folder with error: 0x");
  const std::string target = autostartFolder + "/" + kAutostartFileName;
  std::string temp = target + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail("Failed to write the autostart entry with error: 0x");
  const std::string text = AutostartEntryText(programPath);
  bool ok = fchmod(fd, 0644) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    errno = saved;
    return Fail("Failed to write the autostart entry with error: 0x");
  }
  // The rename replaces an older entry in one step: a reader sees the old one or the new one.
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return Fail("Failed to replace the autostart entry with error: 0x");
  }
  return 0;
}

int RegisterStartupTask() {
  const std::string config = platform::UserConfigFolder();
  if (config.empty()) {
    platform::ReportSystemFailure("Failed to find the configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    return 1;
  }
  return WriteAutostartEntry(config + "/autostart", StartupProgramPath());
}

}  // namespace app
