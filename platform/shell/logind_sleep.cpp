/*
 * Listens for logind's PrepareForSleep signal on a system-bus connection of its own, whose
 * callbacks run in a GLib context of its own. Start creates that context and makes it
 * thread-default while connecting and subscribing, so that GDBus dispatches in it. It confirms the
 * subscription with a synchronous round trip and then hands the context to a GlibContextPump.
 * OnSignal forwards the signal's boolean to the stored callback. Connection owns the context, bus,
 * subscription and pump, and its destructor takes them down in a fixed order.
 */
#include "platform/shell/logind_sleep.h"

#include <gio/gio.h>

#include <string>

#include "platform/base/report.h"
#include "platform/shell/glib_context_pump.h"

namespace platform {

namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kSignal = "PrepareForSleep";

}  // namespace

struct SleepWatch::Connection {
  GMainContext* context = nullptr;
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  std::unique_ptr<GlibContextPump> pump;
  Callback callback;

  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                       gpointer self) {
    // Anything not carrying exactly one boolean is ignored, whoever sent it.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean sleeping = FALSE;
    g_variant_get(parameters, "(b)", &sleeping);
    Connection* connection = static_cast<Connection*>(self);
    if (connection->callback) connection->callback(sleeping != FALSE);
  }

  ~Connection() {
    if (bus) {
      if (subscription) g_dbus_connection_signal_unsubscribe(bus, subscription);
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
    }
    // Whatever the closing queued in the context runs before the context goes.
    if (pump) pump->Drain();
    // The pump goes before the bus and the context; its destructor releases its ownership of the
    // context.
    pump.reset();
    if (bus) g_object_unref(bus);
    if (context) {
      // Runs what releasing the bus queued in the context, now outside the pump, before the last
      // reference goes.
      while (g_main_context_iteration(context, FALSE)) {
      }
      g_main_context_unref(context);
    }
  }
};

SleepWatch::SleepWatch() = default;
SleepWatch::~SleepWatch() { Stop(); }

bool SleepWatch::started() const { return connection_ != nullptr; }

bool SleepWatch::Start(Callback callback) {
  // Calling Start again replaces the previous connection.
  Stop();
  auto connection = std::make_unique<Connection>();
  connection->callback = std::move(callback);
  connection->context = g_main_context_new();
  // Everything GDBus calls back for this connection is dispatched in our context, which the
  // thread's message loop drives.
  g_main_context_push_thread_default(connection->context);
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (address) {
    connection->bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  if (!connection->bus) {
    // Popped on every way out, or the thread would keep this context as its default.
    g_main_context_pop_thread_default(connection->context);
    ReportSystemFailure(std::string("the system bus cannot be reached, so the coolers are not refreshed after a suspend: ") +
                        (error ? error->message : "no address"));
    if (error) g_error_free(error);
    return false;
  }
  // Otherwise GDBus would end the process when the bus closes the connection.
  g_dbus_connection_set_exit_on_close(connection->bus, FALSE);
  connection->subscription = g_dbus_connection_signal_subscribe(
      connection->bus, kLogindName, kManagerInterface, kSignal, kManagerPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &Connection::OnSignal, connection.get(), nullptr);
  // The bus serves one connection's messages in order: once this answer is back, the match rule
  // the subscription sent is in force.
  GVariant* reply = g_dbus_connection_call_sync(connection->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply) g_variant_unref(reply);
  // A failed GetId is only reported: Start still returns true, as the connection and the
  // subscription exist.
  if (error) {
    ReportSystemFailure(std::string("the system bus does not answer: ") + error->message);
    g_clear_error(&error);
  }
  g_main_context_pop_thread_default(connection->context);
  // Made after the pop; the pump's constructor runs the first iteration and installs the watches.
  connection->pump = std::make_unique<GlibContextPump>(connection->context);
  connection_ = std::move(connection);
  return true;
}

void SleepWatch::Stop() { connection_.reset(); }

}  // namespace platform
