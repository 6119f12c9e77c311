// Losing the X server while windows live on several threads: run in a child process, so that a
// hang shows as this test's time-out instead of stopping the test program.
#include "x11_test_support.h"  // first: GoogleTest before Xlib

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

// A child program with its standard output on a pipe.
class Child {
 public:
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  bool Start(const char* path) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    char* argv[] = {const_cast<char*>(path), nullptr};
    int rc = posix_spawn(&pid_, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  // Reads output until `text` appears or the output ends or `deadline` passes.
  bool ReadUntil(const std::string& text, Clock::time_point deadline) {
    while (output_.find(text) == std::string::npos) {
      if (!ReadSome(deadline)) return false;
    }
    return true;
  }

  // Reads to the end of the output and reaps the child; false when `deadline` passed first (the
  // child is then killed).
  bool Finish(Clock::time_point deadline, int* status) {
    while (ReadSome(deadline)) {
    }
    if (!ended_) return false;
    pid_t pid = pid_;
    pid_ = -1;
    return waitpid(pid, status, 0) == pid;
  }

  const std::string& output() const { return output_; }

 private:
  bool ReadSome(Clock::time_point deadline) {
    if (ended_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[256];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool ended_ = false;
  std::string output_;
};

using X11ServerLoss = XvfbTest;

TEST_F(X11ServerLoss, WindowsOnTwoThreadsEndTheirLoopsAndTheProcessExits) {
  CloseObserver();  // a plain Xlib connection would exit() when the server dies
  Child child;
  ASSERT_TRUE(child.Start(X11_LOSS_CHILD));
  // Generous: the child may run under a sanitizer on a busy machine.
  const auto deadline = Clock::now() + std::chrono::seconds(40);
  ASSERT_TRUE(child.ReadUntil("ready\n", deadline)) << "the child's windows did not come up: " << child.output();
  server().Kill();
  int status = -1;
  ASSERT_TRUE(child.Finish(deadline, &status)) << "the process hung after the server's end; it printed:\n"
                                               << child.output();
  EXPECT_NE(child.output().find("thread 0 ended"), std::string::npos) << child.output();
  EXPECT_NE(child.output().find("thread 1 ended"), std::string::npos) << child.output();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a window outlived its thread's loop";
}

}  // namespace
}  // namespace x11test
