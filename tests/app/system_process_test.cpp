// Starting processes, finding them by name and ending them, with a copy of a harmless program
// under a name of this test's own, so that nothing else on the machine can match.
#include "platform/system/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "test_support.h"

namespace {

using namespace std::chrono_literals;

bool Alive(pid_t pid) {
  // A process that has ended but is not reaped yet (a zombie) counts as gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

bool WaitGone(pid_t pid) {
  for (int i = 0; i < 500 && Alive(pid); ++i) std::this_thread::sleep_for(10ms);
  return !Alive(pid);
}

// A copy of a program that sleeps, and a script that starts it with an argument, since the
// process started by StartProcess gets no arguments.
class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest() : folder_("process") {
    name_ = "vqSweep" + std::to_string(getpid());
    sleeper_ = folder_.path() + "/" + name_;
    std::filesystem::copy_file(VQ_SLEEP_PROGRAM, sleeper_);
    std::filesystem::permissions(sleeper_, std::filesystem::perms::owner_all);
    script_ = folder_.path() + "/start.sh";
    test_support::WriteText(script_, "#!/bin/sh\nexec '" + sleeper_ + "' 30\n");
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }
  ~ProcessTest() override {
    for (pid_t pid : started_) kill(pid, SIGKILL);
  }
  pid_t Start() {
    const pid_t pid = platform::StartProcess(script_);
    if (pid > 0) started_.push_back(pid);
    // Wait for the script to become the sleeper.
    for (int i = 0; i < 500 && platform::ProcessExecutableName(pid) != name_; ++i) std::this_thread::sleep_for(10ms);
    return pid;
  }

  test_support::TempFolder folder_;
  std::string name_;
  std::string sleeper_;
  std::string script_;
  std::vector<pid_t> started_;
};

TEST_F(ProcessTest, StartedProcessRunsDetachedAndIsNoChildOfOurs) {
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(platform::ProcessExecutableName(pid), name_);
  EXPECT_TRUE(Alive(pid));
  // Not our child: nothing here has to reap it.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessTest, StartFailsForMissingOrNotExecutableFiles) {
  EXPECT_EQ(platform::StartProcess(folder_.path() + "/missing"), -1);
  const std::string plain = folder_.path() + "/plain";
  test_support::WriteText(plain, "data");
  EXPECT_EQ(platform::StartProcess(plain), -1);
  EXPECT_EQ(platform::StartProcess(""), -1);
}

TEST_F(ProcessTest, FindListsEveryMatchInProcessOrder) {
  const pid_t first = Start();
  const pid_t second = Start();
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(platform::FindProcessesByName(name_), (std::vector<pid_t>{std::min(first, second), std::max(first, second)}));
}

TEST_F(ProcessTest, FindIgnoresCaseButNotOtherNames) {
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  std::string upper = name_;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(platform::FindProcessesByName(upper), std::vector<pid_t>{pid});
  EXPECT_TRUE(platform::FindProcessesByName(name_ + "x").empty());
  EXPECT_TRUE(platform::FindProcessesByName(name_.substr(0, name_.size() - 1)).empty());
  EXPECT_TRUE(platform::FindProcessesByName("").empty());
}

// A process list of our own making, whose entries stand for real processes: this test process
// and a sleeper. (Listing the test program's real name would find its siblings run in parallel.)
void AddFakeProcess(const std::string& root, pid_t pid, const std::string& exe, char state) {
  const std::string dir = root + "/" + std::to_string(pid);
  std::filesystem::create_directories(dir);
  std::filesystem::create_symlink(exe, dir + "/exe");
  test_support::WriteText(dir + "/stat", std::to_string(pid) + " (" + exe.substr(exe.rfind('/') + 1) + ") " + state + " 1 1 1\n");
  test_support::WriteText(dir + "/comm", exe.substr(exe.rfind('/') + 1) + "\n");
}

TEST_F(ProcessTest, FindSkipsTheCallerAndEndedProcesses) {
  const pid_t endedStandIn = Start();
  const pid_t target = Start();
  ASSERT_GT(endedStandIn, 0);
  ASSERT_GT(target, 0);
  const std::string root = folder_.path() + "/proc";
  const std::string same = "/opt/" + name_;  // the same name for every entry
  AddFakeProcess(root, getpid(), same, 'S');
  AddFakeProcess(root, endedStandIn, same, 'Z');
  AddFakeProcess(root, target, same, 'S');
  EXPECT_EQ(platform::FindProcessesByName(name_, root), std::vector<pid_t>{target});
  EXPECT_TRUE(platform::FindProcessesByName("anything", "/no/such/proc").empty());
}

// The identity tells a process from a later one with the same id.
TEST_F(ProcessTest, IdentityFollowsTheProcessNotItsId) {
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  platform::ProcessIdentity identity;
  ASSERT_TRUE(platform::ReadProcessIdentity(pid, &identity));
  EXPECT_EQ(identity.pid, pid);
  EXPECT_TRUE(platform::ProcessIsRunning(identity));
  platform::ProcessIdentity parsed;
  ASSERT_TRUE(platform::ParseProcessIdentity(platform::FormatProcessIdentity(identity), &parsed));
  EXPECT_EQ(parsed, identity);
  for (const char* bad : {"", "12", "12:", ":5", "x:5", "12:5x", "-3:5"})
    EXPECT_FALSE(platform::ParseProcessIdentity(bad, &parsed)) << bad;

  platform::ProcessIdentity reused = identity;
  reused.startTime += 1;
  EXPECT_FALSE(platform::ProcessIsRunning(reused)) << "same id, another start time";
  kill(pid, SIGKILL);
  EXPECT_TRUE(WaitGone(pid));
  EXPECT_FALSE(platform::ProcessIsRunning(identity));
}

TEST_F(ProcessTest, EndProcessesKillsWhatIgnoresSigtermAfterTheGrace) {
  const std::string stubborn = folder_.path() + "/stubborn.sh";
  test_support::WriteText(stubborn, "#!/bin/sh\ntrap '' TERM\nexec '" + sleeper_ + "' 30\n");
  std::filesystem::permissions(stubborn, std::filesystem::perms::owner_all);
  const pid_t polite = Start();
  const pid_t stuck = platform::StartProcess(stubborn);
  ASSERT_GT(polite, 0);
  ASSERT_GT(stuck, 0);
  started_.push_back(stuck);
  for (int i = 0; i < 500 && platform::ProcessExecutableName(stuck) != name_; ++i) std::this_thread::sleep_for(10ms);
  platform::ProcessIdentity a, b;
  ASSERT_TRUE(platform::ReadProcessIdentity(polite, &a));
  ASSERT_TRUE(platform::ReadProcessIdentity(stuck, &b));
  // `stuck` stands for a hung server: SIGTERM does nothing to it.
  EXPECT_TRUE(platform::EndProcesses({a, b}, 300ms));
  EXPECT_FALSE(platform::ProcessIsRunning(a));
  EXPECT_FALSE(platform::ProcessIsRunning(b));
}

TEST_F(ProcessTest, StartedProcessGetsTheAddedEnvironment) {
  const std::string script = folder_.path() + "/env.sh";
  test_support::WriteText(script, "#!/bin/sh\nexec '" + sleeper_ + "' 30\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  setenv("VQ_PROCESS_TEST_REPLACED", "old", 1);
  const pid_t pid = platform::StartProcess(script, {"VQ_PROCESS_TEST_ADDED=1", "VQ_PROCESS_TEST_REPLACED=new"});
  unsetenv("VQ_PROCESS_TEST_REPLACED");
  ASSERT_GT(pid, 0);
  started_.push_back(pid);
  for (int i = 0; i < 500 && platform::ProcessExecutableName(pid) != name_; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(platform::ProcessEnvironmentValue(pid, "VQ_PROCESS_TEST_ADDED"), "1");
  EXPECT_EQ(platform::ProcessEnvironmentValue(pid, "VQ_PROCESS_TEST_REPLACED"), "new");
  EXPECT_EQ(platform::ProcessEnvironmentValue(pid, "VQ_PROCESS_TEST_ABSENT"), "");
}

}  // namespace
