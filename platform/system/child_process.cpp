/*
 * Starts helper programs with their standard output in a pipe and reaps them. StartChildWithOutput
 * builds argv, spawns through InitChildSpawnAttributes so the child gets a fresh signal state, and
 * returns the pid with the pipe's read end. EndChild closes that pipe, optionally kills the child,
 * then waits for it, so every started child must go to EndChild exactly once.
 */
#include "platform/system/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/report.h"

extern char** environ;

namespace platform {

void InitChildSpawnAttributes(posix_spawnattr_t* attributes, short flags) {
  posix_spawnattr_init(attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // With SETSIGMASK and SETSIGDEF set below, no signal stays blocked and none stays ignored in the
  // child, since both would otherwise carry over through exec.
  posix_spawnattr_setsigmask(attributes, &none);
  posix_spawnattr_setsigdefault(attributes, &all);
  posix_spawnattr_setflags(attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

ChildWithOutput StartChildWithOutput(const std::string& path, const std::vector<std::string>& args) {
  ChildWithOutput child;
  // Checked first, so a missing or non-executable program returns pid -1 before any pipe is made.
  if (path.empty() || access(path.c_str(), X_OK) != 0) return child;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int pipeFds[2];
  // O_CLOEXEC keeps both ends out of the child apart from the standard output copy.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    ReportSystemFailure("pipe2 failed: ", static_cast<unsigned long>(errno));
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // dup2 clears close-on-exec on the copy, so only the child's standard output stays open.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  InitChildSpawnAttributes(&attributes);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // Closed in the parent whether or not the spawn worked, so reads see end of file once the child
  // exits.
  close(pipeFds[1]);
  if (rc != 0) {
    ReportSystemFailure("posix_spawn " + path + " failed: ", static_cast<unsigned long>(rc));
    close(pipeFds[0]);
    return child;
  }
  child.pid = pid;
  child.output = pipeFds[0];
  return child;
}

int EndChild(ChildWithOutput& child, bool kill) {
  if (child.output >= 0) close(child.output);
  child.output = -1;
  if (child.pid <= 0) return -1;
  if (kill) ::kill(child.pid, SIGKILL);
  int status = -1;
  // Retries only on EINTR; any other waitpid failure returns -1.
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  return status;
}

}  // namespace platform
