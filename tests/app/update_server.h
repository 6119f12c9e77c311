// The update tests' HTTPS server (https_update_server.py) as a running process, trusted through CURL_CA_BUNDLE and
// reached without a proxy.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "test_support.h"

extern char** environ;

namespace test_support {

class UpdateServer {
 public:
  UpdateServer() : folder_("update-server") {
    root_ = folder_.path() + "/root";
    std::filesystem::create_directories(root_);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = VQ_UPDATE_SERVER_SCRIPT;
    const std::string state = folder_.path();
    const char* argv[] = {"python3", script.c_str(), "--root", root_.c_str(), "--state", state.c_str(), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    char cert[4096] = {};
    if (std::sscanf(line.c_str(), "READY %d %4095s", &port_, cert) == 2) {
      bundle_ = std::make_unique<ScopedEnv>("CURL_CA_BUNDLE", cert);
      certificate_ = cert;
    }
  }
  ~UpdateServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
  }

  bool ready() const { return port_ > 0; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return "https://" + host() + path; }
  const std::string& certificate() const { return certificate_; }
  // Places `contents` at `path` (below the served root), making folders as needed.
  void Put(const std::string& path, const std::string& contents) const {
    const std::filesystem::path file = root_ + path;
    std::filesystem::create_directories(file.parent_path());
    WriteText(file.string(), contents);
  }
  void Remove(const std::string& path) const { std::filesystem::remove(root_ + path); }
  // Makes `path` misbehave (https_update_server.py): "drip" (with the bytes a second as
  // `contents`), "hang" or "huge"; Unmark ends it for later requests.
  void Mark(const std::string& path, const std::string& kind, const std::string& contents = "") const {
    Put(path + "." + kind, contents);
  }
  void Unmark(const std::string& path, const std::string& kind) const { Remove(path + "." + kind); }
  // The "begin PATH" and "end PATH" lines of the misbehaving answers so far.
  std::string RequestLog() const { return ReadText(folder_.path() + "/requests.log"); }

 private:
  TempFolder folder_;
  std::string root_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string certificate_;
  ScopedEnv noProxy_{"no_proxy", "127.0.0.1"};
  ScopedEnv noProxyUpper_{"NO_PROXY", "127.0.0.1"};
  std::unique_ptr<ScopedEnv> bundle_;
};

}  // namespace test_support
