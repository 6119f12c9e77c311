// Resume from suspend: logind's PrepareForSleep on a private bus of the test's own (its address
// given as DBUS_SYSTEM_BUS_ADDRESS), sent by the test under logind's name; and what the feed
// does with it.
#include "platform/shell/logind_sleep.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/cooler_feed.h"
#include "platform/core/backend.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/tray/private_bus.h"
#include "test_support.h"

extern char** environ;

namespace {

// Plays logind: owns its name on the bus and sends PrepareForSleep. Blocking calls only, so it
// needs no loop of its own.
class FakeLogind {
 public:
  explicit FakeLogind(const std::string& address) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  ~FakeLogind() {
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
  }
  bool OwnName(const char* name) {
    if (!connection_) return false;
    GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 4u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
  }
  void Send(bool sleeping, const char* path = "/org/freedesktop/login1") {
    g_dbus_connection_emit_signal(connection_, nullptr, path, "org.freedesktop.login1.Manager", "PrepareForSleep",
                                  g_variant_new("(b)", sleeping ? TRUE : FALSE), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  GDBusConnection* connection_ = nullptr;
};

class SleepWatchTest : public ::testing::Test {
 protected:
  SleepWatchTest() : env_("DBUS_SYSTEM_BUS_ADDRESS", bus_.address()) {}
  void SetUp() override {
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
    platform::InstallBackend(platform::CreateOffscreenBackend());
  }

  // Runs this thread's message loop until `done` holds. The time-out only keeps a broken build
  // from hanging: every signal waited for wakes the loop through the watch's descriptors.
  bool WaitFor(const std::function<bool()>& done) {
    const UINT_PTR safety = SetTimer(nullptr, 0, 20000, nullptr);
    bool timedOut = false;
    while (!done() && !timedOut) {
      WaitMessage();
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == safety)
          timedOut = true;
        else
          DispatchMessageW(&msg);
      }
    }
    KillTimer(nullptr, safety);
    return done();
  }

  PrivateBus bus_;
  test_support::ScopedEnv env_;
};

TEST_F(SleepWatchTest, SignalsFromLogindArriveInOrderOnTheLoopAndOthersAreIgnored) {
  FakeLogind logind(bus_.address());
  ASSERT_TRUE(logind.OwnName("org.freedesktop.login1"));
  FakeLogind stranger(bus_.address());  // the same signal from a sender without logind's name

  std::vector<bool> seen;
  platform::SleepWatch watch;
  ASSERT_TRUE(watch.Start([&](bool sleeping) { seen.push_back(sleeping); }));
  stranger.Send(false);
  logind.Send(false, "/org/freedesktop/other");  // another object
  logind.Send(true);
  logind.Send(false);
  logind.Send(true);
  logind.Send(false);
  ASSERT_TRUE(WaitFor([&] { return seen.size() >= 4; })) << seen.size();
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
  watch.Stop();
  EXPECT_FALSE(watch.started());
}

TEST(SleepWatch, WithoutABusItSaysSoAndReportsFalse) {
  test_support::ScopedEnv env("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vq-no-system-bus");
  platform::SleepWatch watch;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(watch.Start([](bool) {}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("system bus cannot be reached"), std::string::npos);
  EXPECT_FALSE(watch.started());
}

TEST(SleepWatch, FeedRefreshesTheCoolersAfterAResumeOnly) {
  app::CoolerFeed feed;
  testing::internal::CaptureStderr();
  feed.OnSystemSleep(true);
  EXPECT_TRUE(feed.taskQueue.empty()) << "nothing to do before the sleep";
  feed.OnSystemSleep(false);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<int32_t>(feed.taskQueue.begin(), feed.taskQueue.end()),
            std::vector<int32_t>{app::TASK_REFRESH_DEVICES});
  EXPECT_NE(said.find("resumed from suspend"), std::string::npos) << said;
}

}  // namespace
