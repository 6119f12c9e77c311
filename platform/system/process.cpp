/*
 * Starts detached processes, and finds, identifies and ends other processes of this user by
 * reading /proc. StartProcess forks twice and learns the grandchild's pid, or its exec failure,
 * through a close-on-exec pipe. A process is identified by its pid plus the start time from its
 * stat file, so ProcessIsRunning and EndProcesses pass over a later process that reused the id.
 * Every /proc reader takes a procRoot, so another tree can be read in its place.
 */
#include "platform/system/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/report.h"

extern char** environ;

namespace platform {

namespace {

// Reads exactly `size` bytes unless the other side closes first; returns the count read.
size_t ReadFully(int fd, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 means the writer closed; StartProcess relies on this to tell a successful exec
    // from a written error number.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void WriteFully(int fd, const void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, static_cast<const char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The state letter of /proc/PID/stat: after the last ')' (the name may hold parentheses).
char ProcessStateLetter(const std::string& statPath) {
  const std::string stat = ReadFirstLine(statPath);
  // The state is two characters past the last ')': "12 (a) b) S 1" gives 'S'; a missing or cut
  // file gives '?'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '?';
  return stat[close + 2];
}

}  // namespace

pid_t StartProcess(const std::string& path, const std::vector<std::string>& environment) {
  if (path.empty()) return -1;
  // Everything the children need is prepared before fork: after it, in a process with threads,
  // only async-signal-safe calls are made.
  std::vector<char> file(path.begin(), path.end());
  file.push_back('\0');
  char* argv[] = {file.data(), nullptr};
  std::vector<std::string> entries;
  for (const std::string& added : environment) entries.push_back(added);
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    // The additions come first; an inherited "PATH=/usr/bin" is dropped when they hold
    // "PATH=/opt/bin", because its name with the '=' prefixes an added entry.
    const std::string name = text.substr(0, text.find('=') + 1);
    // Only the first environment.size() entries, the additions, are searched, not the inherited
    // ones already copied.
    const bool replaced = std::any_of(entries.begin(), entries.begin() + static_cast<long>(environment.size()),
                                      [&name](const std::string& added) { return added.compare(0, name.size(), name) == 0; });
    if (!replaced) entries.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int report[2];
  // Close-on-exec, so a successful execve closes the grandchild's write end without anything being
  // written.
  if (pipe2(report, O_CLOEXEC) != 0) {
    ReportSystemFailure("pipe2 failed: ", static_cast<unsigned long>(errno));
    return -1;
  }

  const pid_t intermediate = fork();
  if (intermediate < 0) {
    ReportSystemFailure("fork failed: ", static_cast<unsigned long>(errno));
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (intermediate == 0) {
    // Intermediate: start the real process and leave at once, so that it is adopted elsewhere.
    close(report[0]);
    const pid_t child = fork();
    if (child == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction defaults {};
      defaults.sa_handler = SIG_DFL;
      // Dispositions set to SIG_IGN survive execve, so these are set back to the default
      // explicitly.
      for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD}) sigaction(sig, &defaults, nullptr);
      execve(file.data(), argv, envp.data());
      const int error = errno;
      WriteFully(report[1], &error, sizeof error);
      _exit(127);
    }
    const pid_t sent = child;
    // The intermediate writes the pid first, or -1 when the second fork failed; the grandchild's
    // copy of the pipe stays open until its exec succeeds or it writes an error.
    WriteFully(report[1], &sent, sizeof sent);
    _exit(child < 0 ? 1 : 0);
  }

  close(report[1]);
  // Reaping the intermediate here keeps it from remaining a zombie; the loop retries on EINTR.
  while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_t child = -1;
  int execError = 0;
  // The pid comes first; then either end of file (the exec closed the pipe) or an error number.
  if (ReadFully(report[0], &child, sizeof child) != sizeof child) child = -1;
  // This read blocks until the grandchild execs or exits, because only then is the last write end
  // closed.
  if (child > 0 && ReadFully(report[0], &execError, sizeof execError) == sizeof execError) {
    child = -1;  // the exec failed; the child has ended with 127 and its new parent reaps it
  }
  close(report[0]);
  return child;
}

std::string ProcessExecutableName(pid_t pid, const std::string& procRoot) {
  const std::string base = procRoot + "/" + std::to_string(pid);
  char target[4096];
  const ssize_t n = readlink((base + "/exe").c_str(), target, sizeof target - 1);
  if (n > 0) {
    std::string path(target, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";  // the file was replaced or removed while running
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  // Where the exe link cannot be read, the comm file is used instead; a process that is gone gives
  // an empty string.
  return ReadFirstLine(base + "/comm");
}

std::vector<pid_t> FindProcessesByName(const std::string& name, const std::string& procRoot) {
  std::vector<pid_t> found;
  DIR* dir = opendir(procRoot.c_str());
  if (!dir) return found;
  std::vector<pid_t> pids;
  // Only all-digit entries are process folders; "self" or "12ab" are skipped because strtol must
  // consume the whole name.
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end && *end == '\0' && pid > 0) pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(dir);
  // readdir gives no set order, so sorting provides the ascending order the result promises.
  std::sort(pids.begin(), pids.end());

  constexpr size_t kCommLength = 15;  // the kernel's short name is cut to this
  const pid_t self = getpid();
  const uid_t user = getuid();
  for (pid_t pid : pids) {
    if (pid == self) continue;
    const std::string base = procRoot + "/" + std::to_string(pid);
    struct stat info {};
    // Processes whose /proc folder is owned by another user are skipped.
    if (stat(base.c_str(), &info) != 0 || info.st_uid != user) continue;
    const char state = ProcessStateLetter(base + "/stat");
    if (state == 'Z' || state == 'X' || state == '?') continue;  // ended already, or gone

    char target[8];
    // This is only a probe: 8 bytes are enough to learn whether the exe link is readable, and that
    // decides whether the name may be a cut comm.
    const bool exeReadable = readlink((base + "/exe").c_str(), target, sizeof target) > 0;
    const std::string executable = ProcessExecutableName(pid, procRoot);
    bool match = executable.size() == name.size() && strcasecmp(executable.c_str(), name.c_str()) == 0;
    // A 21-character name "abcdefghijklmnopqrstu" matches the comm "abcdefghijklmno", its first 15
    // characters, only when the exe link is unreadable; otherwise the lengths must be equal and
    // the names equal without regard to case.
    if (!match && !exeReadable && name.size() > kCommLength && executable.size() == kCommLength)
      match = strncasecmp(executable.c_str(), name.c_str(), kCommLength) == 0;
    if (match) found.push_back(pid);
  }
  return found;
}

bool ReadProcessIdentity(pid_t pid, ProcessIdentity* identity, const std::string& procRoot) {
  if (pid <= 0) return false;
  const std::string stat = ReadFirstLine(procRoot + "/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  if (state == 'Z' || state == 'X') return false;
  // Fields after the name: state is field 3, the start time field 22.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Reading starts at the state, field 3, and each token read raises index, so the loop ends with
  // field holding field 22, the start time; a cut line leaves index short.
  int index = 2;
  while (index < 22 && fields >> field) ++index;
  if (index != 22) return false;
  const unsigned long long startTime = std::strtoull(field.c_str(), nullptr, 10);
  identity->pid = pid;
  identity->startTime = startTime;
  return true;
}

bool ProcessIsRunning(const ProcessIdentity& identity, const std::string& procRoot) {
  ProcessIdentity now;
  // Both pid and start time must be equal, so a new process that reused the id gives false.
  return ReadProcessIdentity(identity.pid, &now, procRoot) && now == identity;
}

std::string FormatProcessIdentity(const ProcessIdentity& identity) {
  return std::to_string(identity.pid) + ":" + std::to_string(identity.startTime);
}

bool ParseProcessIdentity(const std::string& text, ProcessIdentity* identity) {
  const size_t colon = text.find(':');
  // "1234:5678" passes; ":5" and "12:" fail here, and "12x:5" fails below because strtol must stop
  // exactly at the colon.
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  char* end = nullptr;
  const long pid = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + colon || pid <= 0) return false;
  const unsigned long long start = std::strtoull(text.c_str() + colon + 1, &end, 10);
  if (*end != '\0') return false;
  identity->pid = static_cast<pid_t>(pid);
  identity->startTime = start;
  return true;
}

bool EndProcesses(const std::vector<ProcessIdentity>& processes, std::chrono::milliseconds grace) {
  using Clock = std::chrono::steady_clock;
  // Re-reads each identity, so processes that ended or whose id was reused drop out before any
  // signal is sent.
  const auto running = [&processes] {
    std::vector<ProcessIdentity> left;
    for (const ProcessIdentity& process : processes)
      if (ProcessIsRunning(process)) left.push_back(process);
    return left;
  };
  // These processes are no children of ours: their end is seen in /proc, polled briefly.
  const auto waitUntilEnded = [&running](Clock::time_point deadline) {
    for (;;) {
      std::vector<ProcessIdentity> left = running();
      if (left.empty() || Clock::now() >= deadline) return left;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  for (const ProcessIdentity& process : running()) kill(process.pid, SIGTERM);
  std::vector<ProcessIdentity> left = waitUntilEnded(Clock::now() + grace);
  if (left.empty()) return true;
  // A kill that fails, as for another user's process, is ignored; such a process stays running and
  // makes the result false.
  for (const ProcessIdentity& process : left) kill(process.pid, SIGKILL);
  return waitUntilEnded(Clock::now() + std::chrono::seconds(1)).empty();
}

std::string ProcessEnvironmentValue(pid_t pid, const std::string& variable, const std::string& procRoot) {
  std::ifstream in(procRoot + "/" + std::to_string(pid) + "/environ", std::ios::binary);
  const std::string prefix = variable + "=";
  // The environ file is a run of NUL-terminated NAME=value entries; the first entry with the name
  // wins.
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  return std::string();
}

}  // namespace platform
