// The real Thermwatch executables against fake sysfs trees, each test with a block of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_sysfs.h"
#include "hardware_map/hardware_map_layout.h"
#include "platform/system/process.h"
#include "platform/system/shared_memory.h"

// The test process's environment is the base for each spawned server; the test's settings replace
// entries of the same name.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using thermwatch_test::FakeSysfs;

// Generous: the sanitizer build starts slowly on a busy machine.
constexpr auto kPatience = 20s;

// Polls every 20 ms until the deadline, then checks one last time so a condition met right at the
// deadline still counts.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

// A file that cannot be opened yields an empty string.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One running server; killed if a test leaves it behind.
class ServerProcess {
 public:
  // The child's environment is the parent's with every variable named in settings dropped, and the
  // settings appended in their place.
  ServerProcess(const char* executable, const std::map<std::string, std::string>& settings,
                const std::string& errorFile) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      // The name is the text before the first '='; an entry with no '=' is compared as a whole.
      if (!settings.count(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings of environment, which must stay alive until posix_spawn has
    // run.
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(executable), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in order: stderr truncates the file and stdout then appends to it, so
    // both streams share one fresh file per start.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // When the spawn fails, pid_ stays -1, and the destructor, Running and Stop then do nothing.
    if (posix_spawn(&pid_, executable, &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  // Killing and reaping ensures a failed test leaves neither a running server nor a zombie behind.
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  // The process has been reaped by the test itself.
  void Forget() { pid_ = -1; }

  // With WNOHANG, waitpid returns 0 only while the child is still running; a finished child is
  // reaped by this call.
  bool Running() {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
  }

  // Sends `signal` and waits for the end; the wait status, or -1 when it did not end in time.
  int Stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = -1;
    const bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10s);
    // When the child outlives 10 s, pid_ is kept, so the destructor still kills it.
    if (!ended) return -1;
    // Cleared only after the child has been reaped, so the destructor never signals a pid that may
    // already belong to another process.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

class ThermwatchProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name make the block unique per test; the unlink removes any block a
    // previous run left under that name.
    blockName_ = std::string("vq_test_thermwatch_") + std::to_string(getpid()) + "_" + info->name();
    platform::UnlinkSharedMemory(blockName_.c_str());
    errorFile_ = tree_.root() + "/stderr.txt";
  }

  void TearDown() override {
    view_.Close();
    platform::UnlinkSharedMemory(blockName_.c_str());
  }

  std::unique_ptr<ServerProcess> Start(const char* executable,
                                       std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> settings = {
        {"THERMWATCH_SYSFS", tree_.root()},
        {"VQ_HARDWARE_MAP_NAME", blockName_},
        {"THERMWATCH_NVML", tree_.root() + "/no-nvidia-library.so.1"},
    };
    // Extra settings override defaults with the same name.
    for (auto& [name, value] : extra) settings[name] = value;
    auto process = std::make_unique<ServerProcess>(executable, settings, errorFile_);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_GT(process->pid(), 0) << "cannot start " << executable;
    return process;
  }

  // Opens the test's block read-only once the server has made it (or makes it first).
  bool OpenView() {
    // Retries until a full-size block exists and then keeps the view open; if no server has made
    // the block yet, this read-only Open creates it zero-filled.
    return WaitUntil([&] {
      return view_.isOpen() || view_.Open(blockName_.c_str(), hardware_map::kSize, false);
    });
  }

  float FloatAt(std::size_t offset) const {
    float value = 0.0f;
    std::memcpy(&value, static_cast<const unsigned char*>(view_.address()) + offset, sizeof value);
    return value;
  }
  std::string NameAt(std::size_t offset) const {
    const char* text = static_cast<const char*>(view_.address()) + offset;
    return std::string(text, strnlen(text, hardware_map::kGpuNameSize));
  }
  // Requires an exact temperature and a positive delivering field, so a 0-degree reading counts
  // only when the server really delivered it.
  bool CpuIs(float celsius) const {
    return FloatAt(hardware_map::kCpuTemperature) == celsius &&
           FloatAt(hardware_map::kCpuDelivering) > 0.0f;
  }
  std::string Errors() const { return ReadWholeFile(errorFile_); }
  const unsigned char* Map() const { return static_cast<const unsigned char*>(view_.address()); }
  std::uint32_t HeartbeatPid() const { return hardware_map::HeartbeatPid(Map()); }

  FakeSysfs tree_;
  std::string blockName_;
  std::string errorFile_;
  platform::SharedMemory view_;
};

TEST_F(ThermwatchProcess, HwmonBuildPublishesFollowsChangesAndEndsOnSigterm) {
  tree_.Hwmon(0, "coretemp")
      .HwmonTemp(0, 1, "45000", "Package id 0")
      .HwmonTemp(0, 2, "43000", "Core 0");
  tree_.Hwmon(1, "amdgpu").HwmonTemp(1, 1, "55000", "edge").HwmonTemp(1, 2, "60000", "junction");
  // With a device link, the amdgpu is named with its PCI address; nouveau has no link and is named
  // by its hwmon folder.
  tree_.HwmonDevice(1, "0000:03:00.0");
  tree_.Hwmon(2, "nouveau").HwmonTemp(2, 1, "48000");
  auto server = Start(THERMWATCH_HWMON_BUILD);
  ASSERT_TRUE(OpenView());

  ASSERT_TRUE(WaitUntil([&] {
    // Only "Package id 0" is used for the CPU (45, not the core's 43), and the amdgpu's edge
    // sensor gives GPU 1 its 55 rather than junction's 60.
    return CpuIs(45.0f) && FloatAt(hardware_map::kGpu2Temperature) == 48.0f;
  })) << "CPU "
      << FloatAt(hardware_map::kCpuTemperature) << ", GPU2 "
      << FloatAt(hardware_map::kGpu2Temperature);
  EXPECT_EQ(NameAt(hardware_map::kGpu1Name), "amdgpu 0000:03:00.0");
  EXPECT_EQ(FloatAt(hardware_map::kGpu1Temperature), 55.0f);
  EXPECT_EQ(NameAt(hardware_map::kGpu2Name), "nouveau hwmon2");

  tree_.HwmonTemp(0, 1, "52500");
  EXPECT_TRUE(WaitUntil([&] { return CpuIs(52.5f); })) << FloatAt(hardware_map::kCpuTemperature);

  tree_.Remove(FakeSysfs::HwmonFolder(1));  // the amdgpu card goes away
  // Once hwmon1 is gone, nouveau moves up into slot 1 and slot 2 is cleared.
  EXPECT_TRUE(WaitUntil([&] { return NameAt(hardware_map::kGpu2Name).empty(); }));
  EXPECT_EQ(NameAt(hardware_map::kGpu1Name), "nouveau hwmon2");
  EXPECT_EQ(FloatAt(hardware_map::kGpu1Temperature), 48.0f);
  EXPECT_EQ(FloatAt(hardware_map::kGpu2Temperature), 0.0f);

  const int status = server->Stop(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // After SIGTERM the server exited with status 0 and wrote nothing to stderr or stdout.
  EXPECT_EQ(Errors(), "");
  // The block stays for a program that still has its view, but no reading outlives the server.
  platform::SharedMemory again;
  // The block still exists after the server has gone, so Open finds the old block instead of
  // creating a new one.
  EXPECT_TRUE(again.Open(blockName_.c_str(), hardware_map::kSize, false));
  EXPECT_FALSE(again.createdNew());
  // view_ still maps the block, so these reads show what the server left on exit: cleared readings
  // and a zero heartbeat pid.
  EXPECT_EQ(FloatAt(hardware_map::kCpuTemperature), 0.0f);
  EXPECT_EQ(FloatAt(hardware_map::kCpuDelivering), 0.0f);
  EXPECT_EQ(NameAt(hardware_map::kGpu1Name), "");
  EXPECT_EQ(HeartbeatPid(), 0u);
}

TEST_F(ThermwatchProcess, ALiveServerKeepsAFreshHeartbeatWithItsProcessId) {
  tree_.Zone(0, "x86_pkg_temp", "47000");
  auto server = Start(THERMWATCH_THERMAL_ZONE_BUILD);
  ASSERT_TRUE(OpenView());
  // The heartbeat carries the server's own process id.
  ASSERT_TRUE(WaitUntil([&] { return HeartbeatPid() == static_cast<std::uint32_t>(server->pid()); }));
  // The stamp follows the system's monotonic clock, the one the program reads.
  EXPECT_TRUE(hardware_map::HeartbeatIsFresh(Map(), hardware_map::StampMs(std::chrono::steady_clock::now())));
  EXPECT_EQ(server->Stop(SIGTERM), 0);
}

// One server per map: the second finds the first alive and leaves at once, whatever it reads.
TEST_F(ThermwatchProcess, ASecondServerOnTheSameMapExitsAtOnce) {
  tree_.Hwmon(0, "coretemp").HwmonTemp(0, 1, "45000", "Package id 0");
  auto first = Start(THERMWATCH_HWMON_BUILD);
  ASSERT_TRUE(OpenView());
  ASSERT_TRUE(WaitUntil([&] { return HeartbeatPid() == static_cast<std::uint32_t>(first->pid()); }));

  // Each build must exit with status 3 while the first server is alive.
  for (const char* build : {THERMWATCH_HWMON_BUILD, THERMWATCH_THERMAL_ZONE_BUILD}) {
    auto second = Start(build);
    int status = -1;
    ASSERT_TRUE(WaitUntil([&] { return waitpid(second->pid(), &status, WNOHANG) == second->pid(); }))
        << build << " is still running beside the first server";
    // The test has reaped the child itself, so the destructor must not signal that pid.
    second->Forget();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << build << ": status " << status;
  }
  // The first server keeps running, keeps its heartbeat and keeps its reading through both
  // attempts.
  EXPECT_TRUE(first->Running());
  EXPECT_EQ(HeartbeatPid(), static_cast<std::uint32_t>(first->pid()));
  EXPECT_TRUE(CpuIs(45.0f));
  EXPECT_EQ(first->Stop(SIGTERM), 0);
}

// A server killed outright cannot clean up: its heartbeat stops (the program then treats the
// map as holding no reading) and the next server takes the map over.
TEST_F(ThermwatchProcess, AKilledServersMapIsTakenOverByTheNextServer) {
  tree_.Zone(0, "x86_pkg_temp", "47000");
  auto first = Start(THERMWATCH_THERMAL_ZONE_BUILD);
  ASSERT_TRUE(OpenView());
  ASSERT_TRUE(WaitUntil([&] { return HeartbeatPid() == static_cast<std::uint32_t>(first->pid()); }));
  const std::uint32_t firstPid = static_cast<std::uint32_t>(first->pid());
  // SIGKILL leaves the server no chance to clear its heartbeat.
  ASSERT_NE(first->Stop(SIGKILL), -1);
  EXPECT_EQ(HeartbeatPid(), firstPid) << "a killed server leaves its last heartbeat";

  tree_.Zone(0, "x86_pkg_temp", "49000");
  auto second = Start(THERMWATCH_THERMAL_ZONE_BUILD);
  // The second server takes the map over even though the old heartbeat still names the first
  // server's pid.
  EXPECT_TRUE(WaitUntil([&] { return HeartbeatPid() == static_cast<std::uint32_t>(second->pid()); }));
  EXPECT_TRUE(WaitUntil([&] { return CpuIs(49.0f); }));
  EXPECT_EQ(second->Stop(SIGTERM), 0);
}

// A server started by the program leaves when that program has gone, however it ended.
TEST_F(ThermwatchProcess, AServerLeavesWhenItsOwnerHasEnded) {
  tree_.Zone(0, "x86_pkg_temp", "47000");
  // The owner is a forked child that sleeps in pause until it is killed.
  const pid_t owner = fork();
  if (owner == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(owner, 0);
  platform::ProcessIdentity ownerIdentity;
  // The owner's identity is read and formatted into the variable named by kServerOwnerVariable,
  // which tells the server whom to watch.
  ASSERT_TRUE(platform::ReadProcessIdentity(owner, &ownerIdentity));
  auto server = Start(THERMWATCH_THERMAL_ZONE_BUILD,
                      {{hardware_map::kServerOwnerVariable, platform::FormatProcessIdentity(ownerIdentity)}});
  ASSERT_TRUE(OpenView());
  ASSERT_TRUE(WaitUntil([&] { return CpuIs(47.0f); }));
  EXPECT_TRUE(server->Running());

  // Killing and reaping the owner must make the server exit by itself with status 0 and clear its
  // reading and heartbeat.
  kill(owner, SIGKILL);
  waitpid(owner, nullptr, 0);
  int status = -1;
  ASSERT_TRUE(WaitUntil([&] { return waitpid(server->pid(), &status, WNOHANG) == server->pid(); }));
  server->Forget();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(FloatAt(hardware_map::kCpuTemperature), 0.0f);
  EXPECT_EQ(HeartbeatPid(), 0u);
}

TEST_F(ThermwatchProcess, ABlockOthersMayWriteIsRefusedOnceAndTakenWhenMadePrivate) {
  // The test makes the block first, full size but with mode 0666, before any server starts.
  const int fd = shm_open(("/" + blockName_).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(hardware_map::kSize)), 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  tree_.Zone(0, "x86_pkg_temp", "47000");
  auto server = Start(THERMWATCH_THERMAL_ZONE_BUILD);
  // The server reports the refused block and then keeps running and retrying.
  ASSERT_TRUE(WaitUntil([&] { return !Errors().empty(); }));
  const std::string errors = Errors();
  EXPECT_NE(errors.find("other users may write it"), std::string::npos) << errors;
  EXPECT_TRUE(server->Running());

  // With mode 0600 the next attempt takes the block, and no further error is written.
  ASSERT_EQ(fchmod(fd, 0600), 0);
  close(fd);
  ASSERT_TRUE(OpenView());
  EXPECT_TRUE(WaitUntil([&] { return CpuIs(47.0f); }));
  EXPECT_EQ(server->Stop(SIGTERM), 0);
  EXPECT_EQ(Errors(), errors) << "reported once";
}

TEST_F(ThermwatchProcess, InheritedIgnoredSignalsKeepTheirMeaning) {
  tree_.Zone(0, "x86_pkg_temp", "47000");
  // Started the way nohup starts a program, by a parent that also ignores SIGTERM.
  struct sigaction ignore {
  }, oldHangup{}, oldTerminate{};
  // Ignored signal dispositions survive exec, so ignoring SIGHUP and SIGTERM only around the spawn
  // passes them to the server alone.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &oldHangup);
  sigaction(SIGTERM, &ignore, &oldTerminate);
  auto server = Start(THERMWATCH_THERMAL_ZONE_BUILD);
  sigaction(SIGHUP, &oldHangup, nullptr);
  sigaction(SIGTERM, &oldTerminate, nullptr);
  ASSERT_TRUE(OpenView());
  ASSERT_TRUE(WaitUntil([&] { return CpuIs(47.0f); }));

  // The inherited ignore of SIGHUP must hold: the server keeps refreshing, yet SIGTERM below still
  // ends it with status 0.
  kill(server->pid(), SIGHUP);
  tree_.Zone(0, "x86_pkg_temp", "49000");
  EXPECT_TRUE(WaitUntil([&] { return CpuIs(49.0f); })) << "still refreshing after the hang-up";
  EXPECT_TRUE(server->Running());
  EXPECT_EQ(server->Stop(SIGTERM), 0);
}

TEST_F(ThermwatchProcess, ThermalZoneBuildPublishesAndEndsOnSigint) {
  // Of the three zones, x86_pkg_temp is used for the CPU and gpu-thermal for GPU 1; acpitz is used
  // only after the package zone is gone.
  tree_.Zone(0, "acpitz", "40000").Zone(1, "x86_pkg_temp", "47000").Zone(2, "gpu-thermal", "51000");
  auto server = Start(THERMWATCH_THERMAL_ZONE_BUILD);
  ASSERT_TRUE(OpenView());
  ASSERT_TRUE(WaitUntil([&] { return CpuIs(47.0f); })) << FloatAt(hardware_map::kCpuTemperature);
  EXPECT_EQ(NameAt(hardware_map::kGpu1Name), "gpu-thermal");
  EXPECT_EQ(FloatAt(hardware_map::kGpu1Temperature), 51.0f);
  EXPECT_EQ(NameAt(hardware_map::kGpu2Name), "");

  tree_.Remove(FakeSysfs::ZoneFolder(1));  // the package zone disappears mid-run
  EXPECT_TRUE(WaitUntil([&] { return CpuIs(40.0f); })) << FloatAt(hardware_map::kCpuTemperature);

  // SIGINT ends the server the same way SIGTERM does, with status 0 and no output.
  const int status = server->Stop(SIGINT);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(ThermwatchProcess, AZeroDegreeReadingStillCountsAsDelivering) {
  tree_.Zone(0, "cpu-thermal", "0");
  ASSERT_TRUE(OpenView());  // the program came first: a zero-filled block
  auto server = Start(THERMWATCH_THERMAL_ZONE_BUILD);
  // The delivering field turns positive even though the reading is 0 degrees.
  EXPECT_TRUE(WaitUntil([&] { return FloatAt(hardware_map::kCpuDelivering) > 0.0f; }));
  EXPECT_EQ(FloatAt(hardware_map::kCpuTemperature), 0.0f);
  EXPECT_EQ(server->Stop(SIGTERM), 0);
}

TEST_F(ThermwatchProcess, StaleValuesGoAndNothingIsClaimedWithoutSensors) {
  // The test opens its view first and so creates the block; a writable view in the inner scope
  // then plants old values, and that view closes before the server starts.
  ASSERT_TRUE(view_.Open(blockName_.c_str(), hardware_map::kSize, false));
  {
    platform::SharedMemory writer;  // what an earlier server left behind
    ASSERT_TRUE(writer.Open(blockName_.c_str(), hardware_map::kSize, true));
    auto* bytes = static_cast<unsigned char*>(writer.address());
    const float old = 77.0f;
    std::memcpy(bytes + hardware_map::kCpuTemperature, &old, 4);
    std::memcpy(bytes + hardware_map::kCpuDelivering, &old, 4);
    std::memcpy(bytes + hardware_map::kGpu1Name, "old card", 9);
    std::memcpy(bytes + hardware_map::kGpu1Temperature, &old, 4);
  }
  tree_.Hwmon(0, "nvme").HwmonTemp(0, 1, "35000", "Composite");  // nothing the server wants
  auto server = Start(THERMWATCH_HWMON_BUILD);
  // Once the server has cleared the planted name, every planted value must be zero as well.
  EXPECT_TRUE(WaitUntil([&] { return NameAt(hardware_map::kGpu1Name).empty(); }));
  EXPECT_EQ(FloatAt(hardware_map::kCpuTemperature), 0.0f);
  EXPECT_EQ(FloatAt(hardware_map::kCpuDelivering), 0.0f);
  EXPECT_EQ(FloatAt(hardware_map::kGpu1Temperature), 0.0f);
  EXPECT_TRUE(server->Running());
  EXPECT_EQ(server->Stop(SIGTERM), 0);
  EXPECT_EQ(Errors(), "") << "having no sensors is no failure";
}

TEST_F(ThermwatchProcess, AShortBlockIsReportedOnceAndRetriedUntilItFits) {
  const std::string shmName = "/" + blockName_;
  const int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // 100 bytes is shorter than the map, so the server's Open keeps failing.
  ASSERT_EQ(ftruncate(fd, 100), 0);
  tree_.Hwmon(0, "k10temp").HwmonTemp(0, 1, "61000", "Tctl");
  auto server = Start(THERMWATCH_HWMON_BUILD);

  ASSERT_TRUE(WaitUntil([&] { return !Errors().empty(); }));
  std::this_thread::sleep_for(2500ms);  // a few more attempts fail
  EXPECT_TRUE(server->Running());
  const std::string errors = Errors();
  // Repeated failed attempts produce exactly one error line, and that line names the block.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find(blockName_), std::string::npos) << errors;

  // Growing the block to full size lets the server's next retry succeed.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(hardware_map::kSize)), 0);
  close(fd);
  ASSERT_TRUE(OpenView());
  EXPECT_TRUE(WaitUntil([&] { return CpuIs(61.0f); })) << FloatAt(hardware_map::kCpuTemperature);
  EXPECT_EQ(server->Stop(SIGTERM), 0);
  EXPECT_EQ(Errors(), errors) << "nothing more once it worked";
}

TEST_F(ThermwatchProcess, NvidiaGpusAreFoundThroughTheDriverLibrary) {
  const std::string state = tree_.root() + "/nvml-state";
  // The state file gives the fake NVML library a temperature followed by a GPU name.
  tree_.Write("nvml-state", "66 NVIDIA Fake GPU\n");
  tree_.Hwmon(0, "coretemp").HwmonTemp(0, 1, "45000", "Package id 0");
  tree_.Hwmon(1, "amdgpu").HwmonTemp(1, 1, "55000", "edge");
  auto server = Start(THERMWATCH_HWMON_BUILD,
                      {{"THERMWATCH_NVML", FAKE_NVML_LIBRARY}, {"FAKE_NVML_STATE", state}});
  ASSERT_TRUE(OpenView());
  ASSERT_TRUE(WaitUntil([&] { return NameAt(hardware_map::kGpu1Name) == "NVIDIA Fake GPU"; }))
      << NameAt(hardware_map::kGpu1Name);
  EXPECT_TRUE(WaitUntil([&] { return FloatAt(hardware_map::kGpu1Temperature) == 66.0f; }));
  // The NVIDIA GPU takes slot 1 and the amdgpu slot 2; with no device link, the amdgpu is named by
  // its hwmon folder.
  EXPECT_EQ(NameAt(hardware_map::kGpu2Name), "amdgpu hwmon1");

  // Rewriting the state file changes the temperature the server publishes.
  tree_.Write("nvml-state", "70 NVIDIA Fake GPU\n");
  EXPECT_TRUE(WaitUntil([&] { return FloatAt(hardware_map::kGpu1Temperature) == 70.0f; }));
  EXPECT_EQ(server->Stop(SIGTERM), 0);
  EXPECT_EQ(Errors(), "");
}

}  // namespace
