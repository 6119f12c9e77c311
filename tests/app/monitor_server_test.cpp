// The launcher, the end of the server by its pid and the sweep, with copies of a harmless
// program under names of this test's own, so that nothing else on the machine can match.
#include "app/monitor_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hardware_map/hardware_map_layout.h"
#include "platform/system/process.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// A sleeping program named `name`, started through a script (StartProcess passes no
// arguments); `ignoreTerm` makes it one that a SIGTERM does not end (a server stuck in a read).
class Sleepers {
 public:
  Sleepers() : folder_("monitor-server") {}
  ~Sleepers() {
    for (pid_t pid : started_) kill(pid, SIGKILL);
  }

  std::string Script(const std::string& name, bool ignoreTerm) {
    const std::string program = folder_.path() + "/" + name;
    if (!std::filesystem::exists(program)) {
      std::filesystem::copy_file(VQ_SLEEP_PROGRAM, program);
      std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    const std::string script = folder_.path() + "/start-" + name + (ignoreTerm ? "-stubborn" : "") + ".sh";
    test_support::WriteText(
        script, std::string("#!/bin/sh\n") + (ignoreTerm ? "trap '' TERM\n" : "") + "exec '" + program + "' 60\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  }

  // Starts a sleeper named `name` whose environment names `owner` (none when empty).
  platform::ProcessIdentity Start(const std::string& name, const std::string& owner) {
    std::vector<std::string> environment;
    if (!owner.empty()) environment.push_back(std::string(hardware_map::kServerOwnerVariable) + "=" + owner);
    const pid_t pid = platform::StartProcess(Script(name, false), environment);
    platform::ProcessIdentity identity;
    if (pid > 0) started_.push_back(pid);
    WaitForName(pid, name);
    platform::ReadProcessIdentity(pid, &identity);
    return identity;
  }

  void Adopt(pid_t pid) { started_.push_back(pid); }

  static bool WaitForName(pid_t pid, const std::string& name) {
    for (int i = 0; i < 500 && platform::ProcessExecutableName(pid) != name; ++i) std::this_thread::sleep_for(10ms);
    return platform::ProcessExecutableName(pid) == name;
  }

  // The processes named `name` once there is one: a server just started runs its script (under the
  // shell's name) for a moment before it becomes the sleeper.
  static std::vector<pid_t> WaitForProcessesNamed(const std::string& name) {
    std::vector<pid_t> found = platform::FindProcessesByName(name);
    for (int i = 0; i < 500 && found.empty(); ++i) {
      std::this_thread::sleep_for(10ms);
      found = platform::FindProcessesByName(name);
    }
    return found;
  }

  static bool WaitGone(const platform::ProcessIdentity& process) {
    for (int i = 0; i < 500 && platform::ProcessIsRunning(process); ++i) std::this_thread::sleep_for(10ms);
    return !platform::ProcessIsRunning(process);
  }

 private:
  test_support::TempFolder folder_;
  std::vector<pid_t> started_;
};

std::string UniqueName(const char* what) { return std::string("vq") + what + std::to_string(getpid()); }

platform::ProcessIdentity Self() {
  platform::ProcessIdentity self;
  platform::ReadProcessIdentity(getpid(), &self);
  return self;
}

// One server per program: a second launch while the first runs starts nothing, and the end
// comes by the pid, with SIGKILL for a server that ignores SIGTERM.
TEST(MonitorServerLauncher, StartsOneServerNamesItsOwnerAndEndsItByPid) {
  Sleepers sleepers;
  const std::string name = UniqueName("Server");
  const std::string script = sleepers.Script(name, true);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(app::LaunchMonitorServerAt(script));
  const std::vector<pid_t> running = Sleepers::WaitForProcessesNamed(name);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(running.size(), 1u);
  sleepers.Adopt(running[0]);
  ASSERT_TRUE(Sleepers::WaitForName(running[0], name));
  EXPECT_NE(said.find("monitor server "), std::string::npos) << said;
  EXPECT_NE(said.find("(pid " + std::to_string(running[0]) + ")"), std::string::npos) << said;
  EXPECT_EQ(platform::ProcessEnvironmentValue(running[0], hardware_map::kServerOwnerVariable),
            platform::FormatProcessIdentity(Self()));

  EXPECT_TRUE(app::LaunchMonitorServerAt(script));
  EXPECT_TRUE(app::LaunchMonitorServer(0));
  EXPECT_EQ(platform::FindProcessesByName(name), running) << "no second server while the first runs";
  EXPECT_TRUE(app::MonitorServerRunning());

  platform::ProcessIdentity server;
  ASSERT_TRUE(platform::ReadProcessIdentity(running[0], &server));
  app::EndMonitorServer();  // SIGTERM is ignored: SIGKILL after the grace
  EXPECT_FALSE(platform::ProcessIsRunning(server));
  EXPECT_FALSE(app::MonitorServerRunning());
}

TEST(MonitorServerLauncher, AFailedStartIsSaidOnceUntilAStartSucceeds) {
  Sleepers sleepers;
  const std::string missing = "/no/such/folder/Thermwatch";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(app::LaunchMonitorServerAt(missing));
  EXPECT_FALSE(app::LaunchMonitorServerAt(missing));
  EXPECT_FALSE(app::LaunchMonitorServerAt(missing));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "monitor server missing: cannot start " + missing + "\n");

  const std::string name = UniqueName("Restart");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(app::LaunchMonitorServerAt(sleepers.Script(name, false)));
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("monitor server ", 0), 0u) << said;
  EXPECT_NE(said.find("started: "), std::string::npos) << said;
  for (pid_t pid : Sleepers::WaitForProcessesNamed(name)) sleepers.Adopt(pid);
  app::EndMonitorServer();
  EXPECT_TRUE(platform::FindProcessesByName(name).empty());
}

// The sweep ends leftovers of earlier runs and this program's own server, never the server
// another running instance uses.
TEST(MonitorServerSweep, EndsLeftoversButNotTheServerOfAnotherRunningInstance) {
  Sleepers sleepers;
  const std::string name = UniqueName("Sweep");
  const platform::ProcessIdentity otherInstance = sleepers.Start(UniqueName("Instance"), "");
  ASSERT_GT(otherInstance.pid, 0);
  platform::ProcessIdentity ended = sleepers.Start(UniqueName("Ended"), "");
  ASSERT_GT(ended.pid, 0);
  kill(ended.pid, SIGKILL);
  ASSERT_TRUE(Sleepers::WaitGone(ended));

  const platform::ProcessIdentity inUse = sleepers.Start(name, platform::FormatProcessIdentity(otherInstance));
  const platform::ProcessIdentity orphan = sleepers.Start(name, platform::FormatProcessIdentity(ended));
  const platform::ProcessIdentity unowned = sleepers.Start(name, "");
  const platform::ProcessIdentity ours = sleepers.Start(name, platform::FormatProcessIdentity(Self()));
  const platform::ProcessIdentity reusedPid = sleepers.Start(name, std::to_string(otherInstance.pid) + ":1");
  for (const auto& process : {inUse, orphan, unowned, ours, reusedPid}) ASSERT_GT(process.pid, 0);

  EXPECT_TRUE(app::SweepServerProcessesIn(name, "/proc"));
  EXPECT_TRUE(platform::ProcessIsRunning(inUse)) << "another running instance's server";
  EXPECT_TRUE(Sleepers::WaitGone(orphan)) << "its program has ended";
  EXPECT_TRUE(Sleepers::WaitGone(unowned)) << "no owner named: a leftover";
  EXPECT_TRUE(Sleepers::WaitGone(ours)) << "this program's own";
  EXPECT_TRUE(Sleepers::WaitGone(reusedPid)) << "the owner's pid now belongs to another process";
  EXPECT_FALSE(app::SweepServerProcessesIn(name, "/no/such/proc"));
}

}  // namespace
