// A misbehaving tray host: floods a status notifier item with calls from a process of its own,
// keeping a window of calls in flight, and counts how each call was answered.
//
//   tray_flood_client ADDRESS SERVICE KIND CALLS IN_FLIGHT [ENTRIES]
//
// KIND is GetAll (the item's properties, icon pixels and all) or EventGroup (ENTRIES "hovered"
// events on menu entry 100 in each call). Prints one line, "answered A refused R failed F
// unanswered U", where refused counts LimitsExceeded errors and failed any other D-Bus error;
// exits 0 when every call got an answer of either kind, 1 when a call timed out or the
// connection broke, 2 on a usage error.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr const char* kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
constexpr int kCallTimeoutMs = 120000;
constexpr gint32 kMenuEntry = 100;

struct Flood {
  GDBusConnection* connection = nullptr;
  GMainLoop* loop = nullptr;
  std::string service;
  std::string kind;
  GVariant* arguments = nullptr;  // one body, sent with every call
  long total = 0;
  long sent = 0;
  long finished = 0;
  long answered = 0;
  long refused = 0;
  long failed = 0;
  long unanswered = 0;
  std::map<std::string, long> failures;
};

void SendOne(Flood* flood);

void Finished(GObject* source, GAsyncResult* result, gpointer data) {
  auto* flood = static_cast<Flood*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    ++flood->answered;
    g_variant_unref(reply);
  } else if (g_dbus_error_is_remote_error(error)) {
    gchar* name = g_dbus_error_get_remote_error(error);
    if (g_strcmp0(name, kLimitsExceeded) == 0) {
      ++flood->refused;
    } else {
      ++flood->failed;
      ++flood->failures[name];
    }
    g_free(name);
  } else {
    ++flood->unanswered;
    ++flood->failures[error->message];
  }
  if (error) g_error_free(error);
  ++flood->finished;
  if (flood->sent < flood->total) {
    SendOne(flood);
  } else if (flood->finished == flood->total) {
    g_main_loop_quit(flood->loop);
  }
}

void SendOne(Flood* flood) {
  ++flood->sent;
  if (flood->kind == "GetAll") {
    g_dbus_connection_call(flood->connection, flood->service.c_str(), "/StatusNotifierItem",
                           "org.freedesktop.DBus.Properties", "GetAll", g_variant_ref(flood->arguments), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &Finished, flood);
  } else {
    g_dbus_connection_call(flood->connection, flood->service.c_str(), "/MenuBar", "com.canonical.dbusmenu",
                           "EventGroup", g_variant_ref(flood->arguments), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           kCallTimeoutMs, nullptr, &Finished, flood);
  }
}

GVariant* EventGroupArguments(long entries) {
  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  for (long i = 0; i < entries; ++i) {
    g_variant_builder_add(&events, "(isvu)", kMenuEntry, "hovered", g_variant_new_int32(0), 0u);
  }
  return g_variant_new("(a(isvu))", &events);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s ADDRESS SERVICE GetAll|EventGroup CALLS IN_FLIGHT [ENTRIES]\n", argv[0]);
    return 2;
  }
  Flood flood;
  flood.service = argv[2];
  flood.kind = argv[3];
  flood.total = std::atol(argv[4]);
  const long inFlight = std::atol(argv[5]);
  if (flood.kind == "GetAll") {
    flood.arguments = g_variant_ref_sink(g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  } else if (flood.kind == "EventGroup" && argc > 6) {
    flood.arguments = g_variant_ref_sink(EventGroupArguments(std::atol(argv[6])));
  } else {
    std::fprintf(stderr, "unknown kind %s (EventGroup needs ENTRIES)\n", argv[3]);
    return 2;
  }
  GError* error = nullptr;
  flood.connection = g_dbus_connection_new_for_address_sync(
      argv[1],
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!flood.connection) {
    std::fprintf(stderr, "cannot connect: %s\n", error->message);
    return 1;
  }
  flood.loop = g_main_loop_new(nullptr, FALSE);
  for (long i = 0; i < inFlight && flood.sent < flood.total; ++i) SendOne(&flood);
  if (flood.total > 0) g_main_loop_run(flood.loop);
  std::printf("answered %ld refused %ld failed %ld unanswered %ld\n", flood.answered, flood.refused, flood.failed,
              flood.unanswered);
  for (const auto& [what, count] : flood.failures) std::fprintf(stderr, "%ld x %s\n", count, what.c_str());
  std::fflush(stdout);
  g_variant_unref(flood.arguments);
  g_main_loop_unref(flood.loop);
  g_object_unref(flood.connection);
  return flood.unanswered == 0 ? 0 : 1;
}
