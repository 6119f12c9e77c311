// A child process whose standard output the caller reads: for short jobs run out of process, so
// that what they load (large libraries, their caches) leaves with them.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Initialises `attributes` for a child that starts with default signal handling and an empty
// signal mask, whatever the calling thread holds (our threads block the signals the loop reads);
// `flags` adds further POSIX_SPAWN_ flags. The caller destroys them with posix_spawnattr_destroy.
void InitChildSpawnAttributes(posix_spawnattr_t* attributes, short flags = 0);

struct ChildWithOutput {
  pid_t pid = -1;
  int output = -1;  // the read end of the child's standard output (close-on-exec)
};

// Starts `path` with `args` (argv[1]...), the caller's environment, standard input from
// /dev/null, standard output into a pipe and standard error shared with the caller. The child
// is the caller's own: it must be reaped with EndChild. Returns pid -1 when it cannot be started
// (missing or not executable program, no pipe, no process).
ChildWithOutput StartChildWithOutput(const std::string& path, const std::vector<std::string>& args);

// Closes the output pipe, ends the child with SIGKILL when `kill` is set, and reaps it. Returns
// the exit status as waitpid gives it, or -1 when there was no child.
int EndChild(ChildWithOutput& child, bool kill);

}  // namespace platform
