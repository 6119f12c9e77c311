// The tray icon on a private session bus: registration with a watcher of the test's own, the
// item's properties, clicks reaching the window, the menu, a watcher that restarts or comes
// late, removal, no bus at all, and hosts that call far more (or far larger) than they should.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/window_api.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shell_notify.h"
#include "private_bus.h"

// posix_spawn below hands the spawned flood client this process's environment.
extern char** environ;

namespace {

// The callback message number the icon's records carry; OwnerProc records every message with this
// number.
constexpr UINT kTrayMessage = 1690;
// The uID of every record the tests add; the click messages carry it as wParam.
constexpr UINT kIconId = 109;
// A thread message with no window. Posting it only makes GetMessageW in WaitFor return, so WaitFor
// checks its condition again.
constexpr UINT kWake = WM_APP + 77;

// ---- The test's panel: a StatusNotifierWatcher and a host that calls the item ---------------

constexpr const char* kWatcherXml = R"XML(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>
)XML";

// What one RegisterStatusNotifierItem call brought: the service argument and the caller's unique
// bus name. The first tray test expects the two to be equal.
struct Registration {
  std::string service;
  std::string sender;
};

// Runs on a thread of its own with its own GLib loop: the test thread must stay free to run its
// message loop, which serves the tray icon's bus traffic.
class Panel {
 public:
  // Starts a GLib loop on a context of its own on a new thread, pushed as that thread's default so
  // sources made there attach to it. Run connects to the private bus and exports the watcher
  // object on that thread. The constructor then blocks until the job sets ready_ under lock_.
  Panel(const std::string& address, DWORD testThread) : testThread_(testThread) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
    Run([this, address] {
      GError* error = nullptr;
      connection_ = g_dbus_connection_new_for_address_sync(
          address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      if (error) g_error_free(error);
      if (!connection_) return;
      info_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
      // The vtable is static because the registration keeps its address while the object stays
      // exported. The Panel itself is the user data passed to both callbacks.
      static const GDBusInterfaceVTable table = {&WatcherMethod, &WatcherProperty, nullptr, {}};
      object_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher", info_->interfaces[0], &table,
                                                  this, nullptr, nullptr);
      std::lock_guard<std::mutex> guard(lock_);
      ready_ = true;
      readyChanged_.notify_all();
    });
    // Nothing of the test runs yet, so blocking here holds up no bus traffic.
    std::unique_lock<std::mutex> lk(lock_);
    readyChanged_.wait(lk, [this] { return ready_; });
  }
  // Releases every GLib object on the panel's thread, where it was made, and quits the loop in the
  // same job, so the join returns after teardown. The context is then iterated until idle, running
  // any jobs still queued and freeing their copies, before the loop and context are released.
  ~Panel() {
    Run([this] {
      if (nameId_) g_bus_unown_name(nameId_);
      if (object_) g_dbus_connection_unregister_object(connection_, object_);
      if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
      }
      if (info_) g_dbus_node_info_unref(info_);
      g_main_loop_quit(loop_);
    });
    thread_.join();
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  // connection_ is written before ready_ is set under the lock, so once the constructor has
  // returned it can be read without the lock.
  bool connected() const { return connection_ != nullptr; }

  // Runs `job` on the panel's thread; returns at once.
  void Run(std::function<void()> job) {
    // Moves the job into a heap copy that GLib passes to the trampoline. Returning G_SOURCE_REMOVE
    // makes it run once; GLib then calls the second lambda, which deletes the copy.
    auto* copy = new std::function<void()>(std::move(job));
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        copy, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // Takes or gives up the watcher's well-known name (a panel starting or quitting).
  void StartWatcher() {
    // nameId_ is written only on the panel's thread. NameAcquired raises the acquisition count and
    // wakes the test thread, which is what StartWatcherAndWait waits for. No handler is given for
    // losing the name.
    Run([this] {
      nameId_ = g_bus_own_name_on_connection(connection_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                             &NameAcquired, nullptr, this, nullptr);
    });
  }
  void StopWatcher() {
    // The release count rises only after the GetId round trip has returned. A test waiting for it
    // may therefore start the watcher again with the name free.
    Run([this] {
      g_bus_unown_name(nameId_);
      nameId_ = 0;
      // The bus has the name released once a round trip on the same connection has returned.
      GVariant* r = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (r) g_variant_unref(r);
      Changed([this] { ++nameReleases_; });
    });
  }

  // A method call that wants no answer, sent from the panel's thread; returns at once.
  void Send(const std::string& destination, const char* path, const char* interface, const char* method,
            GVariant* args) {
    // Sinking makes the caller's floating value owned here, so it survives until the job runs. The
    // job drops that reference once the message has its body. The destination string is captured
    // by value.
    g_variant_ref_sink(args);
    Run([=, this] {
      GDBusMessage* message = g_dbus_message_new_method_call(destination.c_str(), path, interface, method);
      g_dbus_message_set_body(message, args);
      // No reply is expected, so the item never answers and the panel never waits.
      g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
      g_dbus_connection_send_message(connection_, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
      g_object_unref(message);
      g_variant_unref(args);
    });
  }

  // Each accessor copies under the lock, because the panel's thread writes these values through
  // Changed.
  std::vector<Registration> registrations() {
    std::lock_guard<std::mutex> guard(lock_);
    return registrations_;
  }
  int nameAcquisitions() {
    std::lock_guard<std::mutex> guard(lock_);
    return nameAcquisitions_;
  }
  int nameReleases() {
    std::lock_guard<std::mutex> guard(lock_);
    return nameReleases_;
  }

  // value is the whole reply tuple, left for the caller to unref. error holds the GError message
  // and is empty on success.
  struct Reply {
    GVariant* value = nullptr;  // owned by the caller
    std::string error;
  };
  // A method call on another connection, made on the panel's thread; the result arrives with a
  // message to the test thread, which keeps running its loop meanwhile (see WaitFor).
  void Call(const std::string& destination, const char* path, const char* interface, const char* method, GVariant* args,
            Reply* reply, std::atomic<bool>* done) {
    // The call runs synchronously on the panel's thread with a 20-second time-out, leaving the
    // test thread free to run its message loop and serve the icon. reply and done point into the
    // caller's frame and are written under the lock before the wake message. The inner lambda may
    // take locals by reference because Changed runs it before returning.
    if (args) g_variant_ref_sink(args);
    Run([=, this] {
      GError* error = nullptr;
      GVariant* value = g_dbus_connection_call_sync(connection_, destination.c_str(), path, interface, method, args,
                                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &error);
      if (args) g_variant_unref(args);
      Changed([&] {
        reply->value = value;
        reply->error = error ? error->message : "";
        if (error) g_error_free(error);
        *done = true;
      });
    });
  }

 private:
  // Applies a change under the lock and wakes the test thread.
  template <typename F>
  void Changed(F f) {
    {
      // The change is made under the lock, so the test thread, which reads through the locking
      // accessors, never sees it half done. The wake is posted after the lock is released.
      std::lock_guard<std::mutex> guard(lock_);
      f();
    }
    // Posting to the test thread's queue ends its GetMessageW wait, so WaitFor checks its
    // condition again.
    PostThreadMessageW(testThread_, kWake, 0, 0);
  }
  static void NameAcquired(GDBusConnection*, const gchar*, gpointer self) {
    auto* panel = static_cast<Panel*>(self);
    panel->Changed([panel] { ++panel->nameAcquisitions_; });
  }
  // Only RegisterStatusNotifierItem is recorded. "&s" borrows the service name from params, and it
  // is copied into the Registration before the lambda is queued. Every method call,
  // RegisterStatusNotifierHost included, gets an empty reply.
  static void WatcherMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                            GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
    auto* panel = static_cast<Panel*>(self);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
      const gchar* service = nullptr;
      g_variant_get(params, "(&s)", &service);
      Registration r{service, sender};
      panel->Changed([panel, r] { panel->registrations_.push_back(r); });
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  // Answers ProtocolVersion 0 and a host that is always registered. Any other name, here
  // RegisteredStatusNotifierItems, gets an empty string array.
  static GVariant* WatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                   GError**, gpointer) {
    if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    return g_variant_new_strv(nullptr, 0);
  }

  // The thread every wake message is posted to.
  DWORD testThread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  guint object_ = 0;
  // Ownership id of the watcher name, 0 while the name is not owned; used only on the panel's
  // thread.
  guint nameId_ = 0;
  // Guards ready_, registrations_ and both name counters, which the panel's thread writes and the
  // test thread reads.
  std::mutex lock_;
  std::condition_variable readyChanged_;
  bool ready_ = false;
  std::vector<Registration> registrations_;
  int nameAcquisitions_ = 0;
  int nameReleases_ = 0;
};

// ---- The window that owns the icon --------------------------------------------------------

struct Seen {
  // One window message as OwnerProc received it.
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because the window procedure has nowhere else to record into; SetUp clears it for each
// test.
std::vector<Seen> g_seen;

// Records only the tray callback message and WM_COMMAND, then lets the default procedure handle
// every message.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kTrayMessage || msg == WM_COMMAND) g_seen.push_back({msg, wParam, lParam});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The four bytes written for each pixel, in file order: blue, green, red, alpha.
struct IconSize {
  int side;
  std::uint8_t bgra[4];  // every pixel's colour
};

// An .ico file of 32-bit bitmaps, one single-colour picture per size, nothing masked.
std::vector<std::uint8_t> IconFile(const std::vector<IconSize>& sizes) {
  // The six-byte icon header: a reserved zero word, a type word of 1, then the image count. The
  // count is written in a single byte, with its high byte 0.
  std::vector<std::uint8_t> file = {0, 0, 1, 0, static_cast<std::uint8_t>(sizes.size()), 0};
  std::vector<std::vector<std::uint8_t>> images;
  for (const IconSize& s : sizes) {
    // Each image is a 40-byte bitmap header followed by side × side pixels and an AND mask. The
    // header holds size 40, width, doubled height, one plane at offset 12, 32 bits per pixel at
    // offset 14 and zeros elsewhere. Every pixel has the same colour, so row order does not
    // matter.
    std::vector<std::uint8_t> img(40, 0);
    auto put32 = [&img](size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) img[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(s.side));
    put32(8, static_cast<std::uint32_t>(s.side * 2));  // colour and mask rows
    img[12] = 1;
    img[14] = 32;
    for (int p = 0; p < s.side * s.side; ++p) img.insert(img.end(), s.bgra, s.bgra + 4);
    // Mask rows are padded to whole 32-bit words: a side of 16 gives (16 + 31) / 32 × 4 = 4 bytes
    // per row, and a side of 48 gives 8.
    const int maskRow = ((s.side + 31) / 32) * 4;
    img.insert(img.end(), static_cast<size_t>(maskRow * s.side), 0);  // nothing masked
    images.push_back(img);
  }
  // The first image starts after the header and one 16-byte directory entry per size, so with two
  // sizes it starts at 6 + 32 = 38. A 16-pixel image is 40 + 1024 + 64 = 1128 bytes, so the next
  // image starts at 1166.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const std::uint32_t size = static_cast<std::uint32_t>(images[i].size());
    // A side of 256 is written as 0.
    std::uint8_t entry[16] = {
        static_cast<std::uint8_t>(sizes[i].side), static_cast<std::uint8_t>(sizes[i].side), 0, 0, 1, 0, 32, 0};
    // Bytes 8 to 11 hold the image's size and bytes 12 to 15 its offset, both little-endian.
    for (int b = 0; b < 4; ++b) entry[8 + b] = static_cast<std::uint8_t>(size >> (8 * b));
    for (int b = 0; b < 4; ++b) entry[12 + b] = static_cast<std::uint8_t>(offset >> (8 * b));
    file.insert(file.end(), entry, entry + 16);
    offset += size;
  }
  for (const auto& img : images) file.insert(file.end(), img.begin(), img.end());
  return file;
}

// 16 × 16 opaque red and 32 × 32 half-transparent blue.
std::vector<std::uint8_t> TwoSizeIco() {
  // On the bus the item sends pixels as A, R, G, B, so these become FF FF 00 00 and 80 00 00 FF,
  // the values the tests look for.
  return IconFile({{16, {0x00, 0x00, 0xFF, 0xFF}}, {32, {0xFF, 0x00, 0x00, 0x80}}});
}

// Each test gets a fresh dbus-daemon, the panel on it, a hidden owner window and an icon file in
// the temp directory named after the process id. DBUS_SESSION_BUS_ADDRESS points at the private
// bus, so the tray code connects there.
class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty address means the daemon did not start, and the test stops here.
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    panel_ = std::make_unique<Panel>(bus_.address(), GetCurrentThreadId());
    WNDCLASSW wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = L"TrayOwner";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"TrayOwner", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    g_seen.clear();
    iconFile_ = std::filesystem::temp_directory_path() / ("vq-tray-" + std::to_string(getpid()) + ".ico");
    const auto bytes = TwoSizeIco();
    std::ofstream(iconFile_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Deletes the icon while the bus and panel still exist. Then the panel closes its connection,
  // and the window and class go. Queued messages, late wake messages among them, are drained so
  // none reaches the next test's WaitFor.
  void TearDown() override {
    if (added_) {
      EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &record_));
    }
    panel_.reset();
    DestroyWindow(window_);
    UnregisterClassW(L"TrayOwner", nullptr);
    std::filesystem::remove(iconFile_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Runs the test thread's message loop until `done` holds. The time-out only keeps a broken
  // build from hanging: everything waited for is announced by a message.
  bool WaitFor(const std::function<bool()>& done, UINT safetyMs = 30000) {
    // A thread timer with no window bounds the wait. GetMessageW blocks until any message arrives,
    // and each one is dispatched, which lets the tray code's own messages run, before done() is
    // checked again. The timer's own message ends the wait with false and is not dispatched, so
    // with the default 30000 ms a missing wake fails after 30 seconds.
    const UINT_PTR safety = SetTimer(nullptr, 0, safetyMs, nullptr);
    bool ok = true;
    while (!done()) {
      MSG msg;
      GetMessageW(&msg, nullptr, 0, 0);
      if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == safety) {
        ok = false;
        break;
      }
      DispatchMessageW(&msg);
    }
    KillTimer(nullptr, safety);
    return ok;
  }

  // The icon as the program adds it: window, id 109, message, icon and tip, callback 1690.
  void AddIcon() {
    // Clears the record before each add. added_ is set right after NIM_ADD succeeds, so TearDown
    // deletes the icon even if a later assert fails. SetNotifyIconImageFile gives the item every
    // size in the file, and SetNotifyIconMenu gives it a single entry, id 100 labelled Exit.
    record_ = NOTIFYICONDATAW{};
    record_.cbSize = sizeof record_;
    record_.hWnd = window_;
    record_.uID = kIconId;
    record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record_.uCallbackMessage = kTrayMessage;
    wcscpy(record_.szTip, L"Velmora Quillon");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &record_));
    added_ = true;
    ASSERT_TRUE(platform::SetNotifyIconImageFile(window_, kIconId, iconFile_.wstring().c_str()));
    const platform::NotifyMenuEntry menu[] = {{100, L"Exit"}};
    ASSERT_TRUE(platform::SetNotifyIconMenu(window_, kIconId, menu, 1));
  }

  void StartWatcherAndWait() {
    // Remembers the count before the start, so a second start, as in the restart test, waits for a
    // new acquisition rather than an earlier one.
    const int before = panel_->nameAcquisitions();
    panel_->StartWatcher();
    ASSERT_TRUE(WaitFor([&] { return panel_->nameAcquisitions() > before; })) << "watcher name not acquired";
  }

  // The service the item registered with, once it has.
  std::string RegisteredService(size_t count = 1) {
    // Waits for at least count registrations and returns the latest one's service, or an empty
    // string when none came in time.
    EXPECT_TRUE(WaitFor([&] { return panel_->registrations().size() >= count; })) << "no registration";
    auto r = panel_->registrations();
    return r.empty() ? std::string() : r.back().service;
  }

  // done lives in this frame, and WaitFor returns only when done holds or the safety time-out ends
  // the wait. The reply's value then belongs to the caller.
  Panel::Reply Call(const std::string& service, const char* path, const char* interface, const char* method,
                    GVariant* args) {
    Panel::Reply reply;
    std::atomic<bool> done{false};
    panel_->Call(service, path, interface, method, args, &reply, &done);
    EXPECT_TRUE(WaitFor([&] { return done.load(); })) << method << " got no answer";
    return reply;
  }

  // Properties.Get answers a tuple holding one variant. The variant inside is returned and the
  // outer tuple released, so the caller owns the result; a failed call gives null.
  GVariant* Property(const std::string& service, const char* name) {
    Panel::Reply r = Call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    EXPECT_EQ(r.error, "") << name;
    if (!r.value) return nullptr;
    GVariant* inner = nullptr;
    g_variant_get(r.value, "(v)", &inner);
    g_variant_unref(r.value);
    return inner;
  }

  std::string StringProperty(const std::string& service, const char* name) {
    GVariant* v = Property(service, name);
    if (!v) return "<none>";
    std::string s =
        g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH)
            ? g_variant_get_string(v, nullptr)
            : "<" + std::string(g_variant_get_type_string(v)) + ">";
    g_variant_unref(v);
    return s;
  }

  // How many of the recorded messages match.
  size_t Count(UINT message, WPARAM wParam, LPARAM lParam) {
    size_t n = 0;
    for (const Seen& s : g_seen) n += s.message == message && s.wParam == wParam && s.lParam == lParam;
    return n;
  }

  // Constructed with the fixture, before SetUp runs; as the first member it is also destroyed
  // last.
  PrivateBus bus_;
  std::unique_ptr<Panel> panel_;
  HWND window_ = nullptr;
  NOTIFYICONDATAW record_{};
  bool added_ = false;
  std::filesystem::path iconFile_;
};

// With the watcher running and the icon added, reads each property a host would read. It then
// changes the tip and the picture through NIM_MODIFY and reads both back.
TEST_F(TrayTest, RegistersWithTheWatcherAndServesItsProperties) {
  ASSERT_TRUE(panel_->connected());
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService();
  ASSERT_FALSE(service.empty());
  EXPECT_EQ(panel_->registrations().back().sender, service) << "registered under its own bus name";

  EXPECT_EQ(StringProperty(service, "Category"), "ApplicationStatus");
  EXPECT_EQ(StringProperty(service, "Title"), "Velmora Quillon");
  EXPECT_EQ(StringProperty(service, "Status"), "Active");
  EXPECT_EQ(StringProperty(service, "IconName"), "");
  EXPECT_EQ(StringProperty(service, "Menu"), "/MenuBar");
  EXPECT_EQ(StringProperty(service, "Id"), "tray_tests");
  GVariant* isMenu = Property(service, "ItemIsMenu");
  ASSERT_NE(isMenu, nullptr);
  EXPECT_FALSE(g_variant_get_boolean(isMenu));
  g_variant_unref(isMenu);

  GVariant* tip = Property(service, "ToolTip");
  ASSERT_NE(tip, nullptr);
  const gchar* tipTitle = nullptr;
  // The tool tip is (icon name, pixmaps, title, text), and only the third field, the title, is
  // taken; it must equal the tip given at add time.
  g_variant_get(tip, "(&sa(iiay)&s&s)", nullptr, nullptr, &tipTitle, nullptr);
  EXPECT_STREQ(tipTitle, "Velmora Quillon");
  g_variant_unref(tip);

  // One entry per size of the icon file, in A, R, G, B byte order.
  GVariant* pixmaps = Property(service, "IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  ASSERT_EQ(g_variant_n_children(pixmaps), 2u);
  struct Want {
    int side;
    std::uint8_t argb[4];
  };
  // The file's B, G, R, A bytes in A, R, G, B order: opaque red, 00 00 FF FF in the file, becomes
  // FF FF 00 00.
  const Want wants[] = {{16, {0xFF, 0xFF, 0x00, 0x00}}, {32, {0x80, 0x00, 0x00, 0xFF}}};
  for (size_t i = 0; i < 2; ++i) {
    gint32 w = 0, h = 0;
    GVariant* bytes = nullptr;
    g_variant_get_child(pixmaps, i, "(ii@ay)", &w, &h, &bytes);
    EXPECT_EQ(w, wants[i].side);
    EXPECT_EQ(h, wants[i].side);
    gsize n = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &n, 1));
    ASSERT_EQ(n, static_cast<gsize>(w * h * 4));
    // Reports the first mismatching pixel of a size and stops checking that size, so one bad
    // picture gives one failure line.
    for (gsize p = 0; p < n; p += 4) {
      if (data[p] != wants[i].argb[0] || data[p + 1] != wants[i].argb[1] || data[p + 2] != wants[i].argb[2] ||
          data[p + 3] != wants[i].argb[3]) {
        ADD_FAILURE() << "size " << w << " pixel " << p / 4 << ": " << int(data[p]) << "," << int(data[p + 1]) << ","
                      << int(data[p + 2]) << "," << int(data[p + 3]);
        break;
      }
    }
    g_variant_unref(bytes);
  }
  g_variant_unref(pixmaps);

  // A changed tip is the new title.
  wcscpy(record_.szTip, L"Another tip");
  record_.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &record_));
  EXPECT_EQ(StringProperty(service, "Title"), "Another tip");
  // A changed picture is the new IconPixmap: one size, where the file had two.
  const auto ico = TwoSizeIco();
  // An icon handle carries one picture, so after NIM_MODIFY with NIF_ICON the pixmap list has one
  // entry instead of the file's two. The handle is destroyed right after the modify.
  record_.hIcon = platform::CreateIconFromImageBytes(ico.data(), ico.size());
  ASSERT_NE(record_.hIcon, nullptr);
  record_.uFlags = NIF_ICON;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &record_));
  ::DestroyIcon(record_.hIcon);
  record_.hIcon = nullptr;
  pixmaps = Property(service, "IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  EXPECT_EQ(g_variant_n_children(pixmaps), 1u);
  g_variant_unref(pixmaps);
}

// Adds the icon from a handle alone, with no cbSize, tip or callback message, so Title reads as
// empty. The decoder must pick the 32-pixel picture. Its first pixel must come out as 80 00 00 FF:
// alpha 0x80 with blue still at 0xFF, not scaled down by the alpha.
TEST_F(TrayTest, AnIconHandleGivesOnePictureWithStraightAlpha) {
  StartWatcherAndWait();
  // A 32 × 32 half-transparent blue picture: premultiplied in the handle, straight on the bus.
  const auto ico = TwoSizeIco();
  HICON icon = platform::CreateIconFromImageBytes(ico.data(), ico.size());
  ASSERT_NE(icon, nullptr);
  const platform::Bitmap* pixels = platform::GetIconBitmap(icon);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(pixels->width(), 32) << "the decoder's choice of picture changed";
  record_ = NOTIFYICONDATAW{};
  record_.hWnd = window_;
  record_.uID = kIconId;
  record_.uFlags = NIF_ICON;
  record_.hIcon = icon;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &record_));
  added_ = true;
  ::DestroyIcon(icon);  // the item keeps a copy of the picture
  const std::string service = RegisteredService();
  GVariant* pixmaps = Property(service, "IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
  gint32 w = 0, h = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &w, &h, &bytes);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  gsize n = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &n, 1));
  ASSERT_EQ(n, 32u * 32u * 4u);
  EXPECT_EQ((std::vector<int>{data[0], data[1], data[2], data[3]}), (std::vector<int>{0x80, 0x00, 0x00, 0xFF}));
  g_variant_unref(bytes);
  g_variant_unref(pixmaps);
  EXPECT_EQ(StringProperty(service, "Title"), "") << "no tip given";
}

// Activate at (40, 50) must reach the window as a left press then a left release, each in lParam
// with wParam 109. ContextMenu gives the same pair for the right button and no left press. g_seen
// is cleared between the two calls, so the counts start from zero.
TEST_F(TrayTest, ClicksReachTheWindowAsTheCallbackMessage) {
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService();
  Panel::Reply r =
      Call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 40, 50));
  EXPECT_EQ(r.error, "");
  if (r.value) g_variant_unref(r.value);
  // The release comes last, so once it is recorded the press is recorded too.
  ASSERT_TRUE(WaitFor([&] { return Count(kTrayMessage, kIconId, WM_LBUTTONUP) == 1; }));
  ASSERT_GE(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].lParam, static_cast<LPARAM>(WM_LBUTTONDOWN)) << "the press comes first";
  EXPECT_EQ(Count(kTrayMessage, kIconId, WM_LBUTTONDOWN), 1u);

  g_seen.clear();
  r = Call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu", g_variant_new("(ii)", 40, 50));
  if (r.value) g_variant_unref(r.value);
  ASSERT_TRUE(WaitFor([&] { return Count(kTrayMessage, kIconId, WM_RBUTTONUP) == 1; }));
  EXPECT_EQ(Count(kTrayMessage, kIconId, WM_RBUTTONDOWN), 1u);
  EXPECT_EQ(Count(kTrayMessage, kIconId, WM_LBUTTONDOWN), 0u);
}

// Asks GetLayout for parent 0 at depth −1 with no property filter; the reply is (revision, (id,
// properties, children)). The root has id 0 and "children-display" "submenu". Its only child,
// boxed in a variant, is id 100 labelled Exit. Every value taken out is unreffed at the end.
TEST_F(TrayTest, MenuHoldsExitAndItsClickIsCommand100) {
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService();
  const gchar* none[] = {nullptr};
  Panel::Reply r =
      Call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout", g_variant_new("(ii^as)", 0, -1, none));
  ASSERT_EQ(r.error, "");
  ASSERT_NE(r.value, nullptr);
  guint32 revision = 0;
  GVariant* layout = nullptr;
  g_variant_get(r.value, "(u@(ia{sv}av))", &revision, &layout);
  gint32 rootId = -1;
  GVariant* rootProps = nullptr;
  GVariant* children = nullptr;
  g_variant_get(layout, "(i@a{sv}@av)", &rootId, &rootProps, &children);
  EXPECT_EQ(rootId, 0);
  const gchar* display = nullptr;
  EXPECT_TRUE(g_variant_lookup(rootProps, "children-display", "&s", &display));
  EXPECT_STREQ(display, "submenu");
  ASSERT_EQ(g_variant_n_children(children), 1u);
  GVariant* boxed = g_variant_get_child_value(children, 0);
  GVariant* child = g_variant_get_variant(boxed);
  gint32 childId = 0;
  GVariant* childProps = nullptr;
  g_variant_get(child, "(i@a{sv}av)", &childId, &childProps, nullptr);
  EXPECT_EQ(childId, 100);
  const gchar* label = nullptr;
  EXPECT_TRUE(g_variant_lookup(childProps, "label", "&s", &label));
  EXPECT_STREQ(label, "Exit");
  for (GVariant* v : {childProps, child, boxed, children, rootProps, layout, r.value}) g_variant_unref(v);

  // A hover is no command; the click that follows is the only WM_COMMAND.
  for (const char* event : {"hovered", "clicked"}) {
    r = Call(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
             g_variant_new("(isvu)", 100, event, g_variant_new_int32(0), 0u));
    EXPECT_EQ(r.error, "") << event;
    if (r.value) g_variant_unref(r.value);
  }
  ASSERT_TRUE(WaitFor([&] { return Count(WM_COMMAND, 100, 0) == 1; }));
  // Id 7 is not in the menu, so the event is refused with an error and posts nothing; g_seen still
  // holds only the one command.
  r = Call(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
           g_variant_new("(isvu)", 7, "clicked", g_variant_new_int32(0), 0u));
  EXPECT_NE(r.error, "") << "an unknown item is refused";
  if (r.value) g_variant_unref(r.value);
  EXPECT_EQ(g_seen.size(), 1u);
}

// An EventGroup call's arguments: a click on each of `ids`.
GVariant* ClickGroup(const std::vector<gint32>& ids) {
  // Each event is (id, "clicked", an int32 0 boxed in a variant, timestamp 0).
  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  for (gint32 id : ids) g_variant_builder_add(&events, "(isvu)", id, "clicked", g_variant_new_int32(0), 0u);
  return g_variant_new("(a(isvu))", &events);
}

// An EventGroup with 100 and 7 is answered with the ids that failed, here only 7, and the click on
// 100 still posts its command. A group of 200 clicks is refused whole with InvalidArgs, plus one
// line on standard error.
TEST_F(TrayTest, EventGroupClicksItsKnownEntriesAndAGroupBeyondAnyMenuIsRefusedWhole) {
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService();
  Panel::Reply r = Call(service, "/MenuBar", "com.canonical.dbusmenu", "EventGroup", ClickGroup({100, 7}));
  ASSERT_EQ(r.error, "");
  ASSERT_NE(r.value, nullptr);
  GVariant* idErrors = g_variant_get_child_value(r.value, 0);
  ASSERT_EQ(g_variant_n_children(idErrors), 1u);
  gint32 unknown = 0;
  g_variant_get_child(idErrors, 0, "i", &unknown);
  EXPECT_EQ(unknown, 7);
  g_variant_unref(idErrors);
  g_variant_unref(r.value);
  ASSERT_TRUE(WaitFor([&] { return Count(WM_COMMAND, 100, 0) == 1; }));

  // Two hundred clicks on Exit in one call (a few kB): not one of them is posted.
  g_seen.clear();
  testing::internal::CaptureStderr();
  r = Call(service, "/MenuBar", "com.canonical.dbusmenu", "EventGroup", ClickGroup(std::vector<gint32>(200, 100)));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(r.error.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << r.error;
  if (r.value) g_variant_unref(r.value);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Clicks would have been posted before the answer: a message posted now comes after them.
  PostMessageW(window_, WM_COMMAND, 55, 0);
  ASSERT_TRUE(WaitFor([&] { return Count(WM_COMMAND, 55, 0) == 1; }));
  EXPECT_EQ(Count(WM_COMMAND, 100, 0), 0u);
}

// Sends forty Event calls without waiting for answers. While they are pending, a Get may be
// refused with LimitsExceeded; the loop accepts that and retries until Title arrives or 20 seconds
// pass. Refusals print lines, so standard error is captured and thrown away.
TEST_F(TrayTest, CallsThatWantNoAnswerDoNotLockTheirHostOut) {
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService();
  testing::internal::CaptureStderr();  // those beyond what may wait are refused, with a line
  for (int i = 0; i < 40; ++i) {
    panel_->Send(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
                 g_variant_new("(isvu)", 100, "hovered", g_variant_new_int32(0), 0u));
  }
  // Once the icon's thread has had them they no longer count: a call soon gets its answer (a
  // call that never reached it would stop counting only after a minute).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string title;
  do {
    Panel::Reply r = Call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Title"));
    if (r.value) {
      GVariant* inner = nullptr;
      g_variant_get(r.value, "(v)", &inner);
      title = g_variant_get_string(inner, nullptr);
      g_variant_unref(inner);
      g_variant_unref(r.value);
    } else {
      EXPECT_NE(r.error.find("org.freedesktop.DBus.Error.LimitsExceeded"), std::string::npos) << r.error;
    }
  } while (title.empty() && std::chrono::steady_clock::now() < deadline);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(title, "Velmora Quillon");
}

// After the watcher name is released and taken again, the item registers a second time under the
// same service.
TEST_F(TrayTest, RegistersAgainWhenTheWatcherComesBack) {
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService(1);
  panel_->StopWatcher();
  ASSERT_TRUE(WaitFor([&] { return panel_->nameReleases() == 1; }));
  StartWatcherAndWait();
  EXPECT_EQ(RegisteredService(2), service);
  EXPECT_EQ(panel_->registrations().size(), 2u);
}

// Adding the icon while nobody owns the watcher name still succeeds. A posted WM_COMMAND 55 coming
// back shows the window's loop still runs. The item registers only once the watcher starts, and
// then serves its Title.
TEST_F(TrayTest, WithoutWatcherRunsOnAndRegistersWhenOneAppears) {
  AddIcon();  // the panel of the session is not there yet
  // The loop goes on serving the window meanwhile.
  PostMessageW(window_, WM_COMMAND, 55, 0);
  ASSERT_TRUE(WaitFor([&] { return Count(WM_COMMAND, 55, 0) == 1; }));
  EXPECT_TRUE(panel_->registrations().empty());
  StartWatcherAndWait();
  const std::string service = RegisteredService();
  EXPECT_EQ(StringProperty(service, "Title"), "Velmora Quillon");
}

// A second NIM_ADD with the same window and id fails. After NIM_DELETE a second delete also fails,
// and a Get on the old service returns an error. added_ is cleared so TearDown does not delete
// again.
TEST_F(TrayTest, DeleteTakesTheItemOffTheBus) {
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService();
  NOTIFYICONDATAW again = record_;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &again)) << "one icon per window and id";
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &record_));
  added_ = false;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &record_)) << "a second delete finds nothing";
  Panel::Reply r = Call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                        g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Title"));
  EXPECT_NE(r.error, "");
  if (r.value) g_variant_unref(r.value);
}

// Points the session address at a path that does not exist. NIM_ADD must then fail with exactly
// one line on standard error, starting with the given text, and NIM_MODIFY fails since nothing was
// added; added_ stays false.
TEST_F(TrayTest, NoSessionBusFailsWithOneLine) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vq-no-bus", 1);
  NOTIFYICONDATAW record{};
  record.hWnd = window_;
  record.uID = kIconId;
  record.uFlags = NIF_TIP;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &record));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("The session bus cannot be reached for the tray icon: ", 0), 0u) << err;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &record));
}

// ---- Floods: a host calling far faster than the icon answers ----------------------------

// What a flood may leave behind, over the calm level.
constexpr long kFloodAllowanceKb = 6 * 1024;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under AddressSanitizer or ThreadSanitizer, detected through GCC's macros or Clang's
// __has_feature, the memory bound is not checked.
constexpr bool kAllocatorIsReplaced = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kAllocatorIsReplaced = true;
#else
constexpr bool kAllocatorIsReplaced = false;
#endif
#else
constexpr bool kAllocatorIsReplaced = false;
#endif

// The resident memory of this process in kB, 0 when unreadable.
long ResidentKilobytes() {
  // Reads the "VmRSS:" line; atol skips the spaces after the label and stops at " kB", so "VmRSS:
  // 48212 kB" gives 48212. Returns 0 when no such line is read.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// One flood: the client's KIND, the number of calls, how many the client keeps in flight, and the
// events per EventGroup call.
struct FloodCase {
  const char* name;
  const char* kind;  // the flood client's KIND
  int calls;
  int inFlight;
  int entries;  // events in each EventGroup call
};

// Lets googletest print a failing case by its name.
void PrintTo(const FloodCase& flood, std::ostream* out) { *out << flood.name; }

class TrayFloodTest : public TrayTest, public ::testing::WithParamInterface<FloodCase> {
 protected:
  struct FloodRun {
    int status = -1;
    std::string output;  // the client's line and its complaints
  };

  // Every size the program's own icon has: the pixels every GetAll answer carries.
  void UseTheProgramsIconSizes() {
    // Seven sizes from 16 to 256, the 256 stored as 0 in its directory byte, written over the
    // fixture's file before AddIcon reads it. Their pixels add up to 90176 × 4 = 360704 bytes, the
    // pixel data every GetAll answer carries.
    std::vector<IconSize> sizes;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) sizes.push_back({side, {0x20, 0x80, 0xC0, 0xFF}});
    const auto bytes = IconFile(sizes);
    std::ofstream(iconFile_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // Runs the flood client against `service` while this thread goes on serving the icon.
  FloodRun RunFloodClient(const std::string& service, const FloodCase& flood, int calls, int inFlight) {
    // The client's standard output and error share one pipe. A reader thread collects the output
    // until end of file, waits for the child and posts the wake message. Meanwhile this thread
    // runs WaitFor's loop, so the icon keeps answering. After 240 seconds the child is killed,
    // which ends the pipe and lets the join return. status is -1 when the child did not exit
    // normally or could not start.
    FloodRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    const std::string callsText = std::to_string(calls);
    const std::string inFlightText = std::to_string(inFlight);
    const std::string entriesText = std::to_string(flood.entries);
    const char* argv[] = {TRAY_FLOOD_CLIENT,    bus_.address().c_str(), service.c_str(),     flood.kind,
                          callsText.c_str(), inFlightText.c_str(),   entriesText.c_str(), nullptr};
    pid_t pid = -1;
    // TRAY_FLOOD_CLIENT is a path fixed at compile time; posix_spawn does not search PATH for it.
    const int spawned = posix_spawn(&pid, TRAY_FLOOD_CLIENT, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so the reader sees end of file once the child exits.
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      run.output = "cannot start " TRAY_FLOOD_CLIENT;
      return run;
    }
    std::atomic<bool> done{false};
    const DWORD testThread = GetCurrentThreadId();
    std::thread reader([&] {
      char buffer[512];
      ssize_t n;
      while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
      close(out[0]);
      int status = 0;
      waitpid(pid, &status, 0);
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      done = true;
      PostThreadMessageW(testThread, kWake, 0, 0);
    });
    const bool finished = WaitFor([&] { return done.load(); }, 240000);
    if (!finished) kill(pid, SIGKILL);
    reader.join();
    EXPECT_TRUE(finished) << flood.name << ": the flood did not end";
    return run;
  }
};

// Runs three calls one at a time first, so the resident size already includes whatever serving a
// call leaves; the flood may then add at most kFloodAllowanceKb. The icon's own standard error
// must hold exactly one line, beginning with "Calls to the tray icon are refused". Afterwards
// GetAll must still return the title and all seven pixmaps, and a click must still post command
// 100.
TEST_P(TrayFloodTest, LeavesMemoryNearItsCalmLevelAndTheIconAnswering) {
  const FloodCase& flood = GetParam();
  UseTheProgramsIconSizes();
  StartWatcherAndWait();
  AddIcon();
  const std::string service = RegisteredService();
  testing::internal::CaptureStderr();
  // The same calls one at a time first: the calm level includes whatever serving one leaves.
  const FloodRun calm = RunFloodClient(service, flood, 3, 1);
  const long calmKb = ResidentKilobytes();
  const FloodRun run = RunFloodClient(service, flood, flood.calls, flood.inFlight);
  const long floodedKb = ResidentKilobytes();
  const std::string reports = testing::internal::GetCapturedStderr();
  // The sizes are printed on every run, passing or not.
  std::printf("%s: calm %ld kB, after the flood %+ld kB; flood client: %s", flood.name, calmKb, floodedKb - calmKb,
              run.output.c_str());
  ASSERT_EQ(calm.status, 0) << calm.output;
  EXPECT_EQ(run.status, 0) << "every call is answered, if only with an error: " << run.output;
  EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 1) << "one line for the flood: " << reports;
  EXPECT_EQ(reports.rfind("Calls to the tray icon are refused", 0), 0u) << reports;
  if (kAllocatorIsReplaced) {
    std::printf("the sanitizer's allocator keeps freed memory: no bound on it\n");
  } else {
    EXPECT_LE(floodedKb - calmKb, kFloodAllowanceKb) << "calm " << calmKb << " kB, after the flood " << floodedKb
                                                     << " kB; flood client: " << run.output;
  }

  // Afterwards a host gets the properties, the pictures and the menu as before.
  Panel::Reply all = Call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                          g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  ASSERT_EQ(all.error, "");
  ASSERT_NE(all.value, nullptr);
  GVariant* properties = g_variant_get_child_value(all.value, 0);
  const gchar* title = nullptr;
  EXPECT_TRUE(g_variant_lookup(properties, "Title", "&s", &title));
  EXPECT_STREQ(title, "Velmora Quillon");
  GVariant* pixmaps = g_variant_lookup_value(properties, "IconPixmap", G_VARIANT_TYPE("a(iiay)"));
  ASSERT_NE(pixmaps, nullptr);
  EXPECT_EQ(g_variant_n_children(pixmaps), 7u);
  for (GVariant* v : {pixmaps, properties, all.value}) g_variant_unref(v);
  Panel::Reply click = Call(service, "/MenuBar", "com.canonical.dbusmenu", "EventGroup", ClickGroup({100}));
  EXPECT_EQ(click.error, "");
  if (click.value) g_variant_unref(click.value);
  EXPECT_TRUE(WaitFor([&] { return Count(WM_COMMAND, 100, 0) == 1; }));
}

// With 1000 GetAll calls in flight, answers of 360704 pixel bytes each would add up to about 344
// MiB if all were held at once. The second case sends 40 calls of 20000 hovered events each, all
// in flight together.
const FloodCase kFloods[] = {
    {"GetAll", "GetAll", 3000, 1000, 0},
    {"HugeEventGroup", "EventGroup", 40, 40, 20000},
};

// Each test is named from its case's name field.
INSTANTIATE_TEST_SUITE_P(Floods, TrayFloodTest, ::testing::ValuesIn(kFloods),
                         [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

}  // namespace
