/*
 * Bounds what peers can queue on one GDBus connection. A filter on the connection sees each
 * message on GDBus's worker thread: it refuses oversized or over-limit incoming method calls with
 * an error and frees a call's waiting slot when its answer or error goes out. The serving thread
 * calls Serving as each call reaches it, which frees calls that want no answer, and Answer, which
 * counts large answers against their own limits. The waiting map and counters are shared by both
 * threads under lock_. Stale entries are swept only when a limit is hit, and refusals are reported
 * at most once per quiet minute.
 */
#include "platform/shell/gdbus_call_admission.h"

#include <chrono>
#include <utility>

#include "platform/base/report.h"

namespace platform {

namespace {

constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
// A call that neither got an answer nor reached the serving thread by then never will (GDBus
// answers nothing to a call that wants no answer and reaches none of our handlers).
constexpr std::chrono::seconds kStaleAfter{60};
// A flood is reported once; one that starts after this long without a refusal is a new one.
constexpr std::chrono::seconds kQuietBeforeReport{60};

// Calls with the no-reply flag never produce an outgoing answer, so they are freed in Serving
// rather than OnOutgoing, and a refusal sends them nothing.
bool WantsAnswer(GDBusMessage* message) {
  return (g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) == 0;
}

}  // namespace

GdbusCallAdmission::GdbusCallAdmission(std::string owner) : owner_(std::move(owner)) {}

void GdbusCallAdmission::LimitGroupCall(const char* interface, const char* member, std::size_t maxEntries) {
  groupLimits_.push_back({interface, member, maxEntries});
}

// The heap-held shared_ptr is the filter's user data and is deleted only by GDBus's destroy
// notify, so the admission outlives the last run of the filter even after the caller drops its
// reference.
void GdbusCallAdmission::Install(const std::shared_ptr<GdbusCallAdmission>& admission, GDBusConnection* connection) {
  // GDBus may run the filter on its worker thread even after it was removed: the filter owns a
  // reference of its own, dropped when GDBus is done with it.
  auto* keep = new std::shared_ptr<GdbusCallAdmission>(admission);
  admission->filter_ = g_dbus_connection_add_filter(connection, &Filter, keep, [](gpointer data) {
    delete static_cast<std::shared_ptr<GdbusCallAdmission>*>(data);
  });
}

void GdbusCallAdmission::Uninstall(GDBusConnection* connection) {
  if (filter_ != 0) g_dbus_connection_remove_filter(connection, filter_);
  // Zeroing the id makes a second Uninstall do nothing.
  filter_ = 0;
}

void GdbusCallAdmission::Serving(GDBusMethodInvocation* invocation) {
  GDBusMessage* message = g_dbus_method_invocation_get_message(invocation);
  if (!WantsAnswer(message)) Release(g_dbus_message_get_sender(message), g_dbus_message_get_serial(message));
}

void GdbusCallAdmission::Answer(GDBusMethodInvocation* invocation, GVariant* value) {
  GDBusMessage* message = g_dbus_method_invocation_get_message(invocation);
  const gchar* sender = g_dbus_message_get_sender(message);
  // Only answers of at least kLargeAnswerBytes to a caller that wants them are counted: a
  // 100,000-byte picture goes through AdmitLargeAnswer, while a 1 KiB answer is returned at once.
  if (WantsAnswer(message) && sender && g_variant_get_size(value) >= kLargeAnswerBytes) {
    const Refusal refusal = AdmitLargeAnswer(sender, g_dbus_message_get_serial(message));
    if (refusal.errorName) {
      Report(refusal.reason, sender, clock::Now());
      // Sinking then unreferencing consumes a floating value, as a successful return would have.
      // The error reply still leaves through OnOutgoing, which frees the call's slot.
      g_variant_unref(g_variant_ref_sink(value));
      g_dbus_method_invocation_return_dbus_error(invocation, refusal.errorName, refusal.reason.c_str());
      return;
    }
  }
  g_dbus_method_invocation_return_value(invocation, value);
}

GDBusMessage* GdbusCallAdmission::Filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                         gpointer data) {
  GdbusCallAdmission* self = static_cast<std::shared_ptr<GdbusCallAdmission>*>(data)->get();
  // Incoming messages may be dropped by returning null; outgoing ones always pass unchanged.
  if (incoming) return self->OnIncoming(connection, message);
  self->OnOutgoing(message);
  return message;
}

GDBusMessage* GdbusCallAdmission::OnIncoming(GDBusConnection* connection, GDBusMessage* message) {
  // Only method calls are bounded; signals, replies and errors from peers pass untouched.
  if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
  const gchar* sender = g_dbus_message_get_sender(message);
  // Messages without a sender are all counted under the empty name and so share one per-peer
  // limit.
  const std::string peer = sender ? sender : "";
  const clock::TimePoint now = clock::Now();
  Refusal refusal = CheckSize(message);
  // Size is checked first, so an oversized call is refused without taking a waiting slot.
  if (!refusal.errorName) refusal = Admit(peer, g_dbus_message_get_serial(message), now);
  if (!refusal.errorName) return message;
  Report(refusal.reason, peer.c_str(), now);
  if (WantsAnswer(message)) {
    GDBusMessage* answer = g_dbus_message_new_method_error_literal(message, refusal.errorName, refusal.reason.c_str());
    g_dbus_connection_send_message(connection, answer, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(answer);
  }
  // The filter owns the incoming message, so one it does not pass on must be unreferenced here.
  g_object_unref(message);
  return nullptr;
}

void GdbusCallAdmission::OnOutgoing(GDBusMessage* message) {
  const GDBusMessageType type = g_dbus_message_get_message_type(message);
  if (type != G_DBUS_MESSAGE_TYPE_METHOD_RETURN && type != G_DBUS_MESSAGE_TYPE_ERROR) return;
  // The answer is leaving the queue for the bus: its call no longer holds memory of ours.
  Release(g_dbus_message_get_destination(message), g_dbus_message_get_reply_serial(message));
}

GdbusCallAdmission::Refusal GdbusCallAdmission::CheckSize(GDBusMessage* message) const {
  GVariant* body = g_dbus_message_get_body(message);
  if (!body) return {};
  const gsize bytes = g_variant_get_size(body);
  if (bytes > kMaxCallBytes) {
    return {kInvalidArgs, "a call of " + std::to_string(bytes) + " bytes (at most " + std::to_string(kMaxCallBytes) +
                              ")"};
  }
  const gchar* interface = g_dbus_message_get_interface(message);
  const gchar* member = g_dbus_message_get_member(message);
  for (const GroupLimit& limit : groupLimits_) {
    // Only the first matching limit applies. A body that is not a non-empty tuple passes, and a
    // first argument that is not an array counts as 0 entries. With a limit of 100, an array of
    // 150 entries is refused with "member with 150 entries (at most 100)".
    if (limit.interface != (interface ? interface : "") || limit.member != (member ? member : "")) continue;
    if (!g_variant_is_of_type(body, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(body) == 0) break;
    GVariant* first = g_variant_get_child_value(body, 0);
    const gsize entries = g_variant_is_of_type(first, G_VARIANT_TYPE_ARRAY) ? g_variant_n_children(first) : 0;
    g_variant_unref(first);
    if (entries > limit.maxEntries) {
      return {kInvalidArgs, limit.member + " with " + std::to_string(entries) + " entries (at most " +
                                std::to_string(limit.maxEntries) + ")"};
    }
    break;
  }
  return {};
}

GdbusCallAdmission::Refusal GdbusCallAdmission::Admit(const std::string& peer, guint32 serial,
                                                      clock::TimePoint now) {
  std::lock_guard<std::mutex> guard(lock_);
  auto mine = [&] {
    auto it = waiting_.find(peer);
    return it == waiting_.end() ? std::size_t{0} : it->second.size();
  };
  // Stale calls are swept only when a limit would refuse, and both limits are checked again
  // afterwards. A peer with 16 waiting calls, 3 of them over 60 seconds old, drops to 13 and is
  // admitted.
  if (mine() >= kMaxWaitingPerPeer || waitingInAll_ >= kMaxWaitingInAll) DropStale(now);
  if (mine() >= kMaxWaitingPerPeer) {
    return {kLimitsExceeded, std::to_string(mine()) + " calls of the caller are waiting"};
  }
  if (waitingInAll_ >= kMaxWaitingInAll) {
    return {kLimitsExceeded, std::to_string(waitingInAll_) + " calls are waiting"};
  }
  // A repeated serial from the same peer keeps one entry and leaves the total unchanged, so
  // waitingInAll_ always equals the number of entries.
  if (waiting_[peer].emplace(serial, Waiting{now}).second) ++waitingInAll_;
  return {};
}

GdbusCallAdmission::Refusal GdbusCallAdmission::AdmitLargeAnswer(const char* peer, guint32 serial) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = waiting_.find(peer);
  if (it == waiting_.end()) return {};
  auto call = it->second.find(serial);
  if (call == it->second.end()) return {};  // no longer counted: nothing to bound
  std::size_t mine = 0;
  // The peer's large answers are counted by a scan because there is no per-peer counter. This call
  // is not counted yet, since its flag is set only below.
  for (const auto& [otherSerial, waiting] : it->second) mine += waiting.largeAnswer ? 1 : 0;
  if (mine >= kMaxLargeAnswersPerPeer) {
    return {kLimitsExceeded, std::to_string(mine) + " large answers to the caller are waiting"};
  }
  if (largeAnswersInAll_ >= kMaxLargeAnswersInAll) {
    return {kLimitsExceeded, std::to_string(largeAnswersInAll_) + " large answers are waiting"};
  }
  call->second.largeAnswer = true;
  ++largeAnswersInAll_;
  return {};
}

void GdbusCallAdmission::DropStale(clock::TimePoint now) {
  for (auto peer = waiting_.begin(); peer != waiting_.end();) {
    for (auto call = peer->second.begin(); call != peer->second.end();) {
      // A call waiting 60 seconds or more is forgotten along with its large-answer count. If its
      // answer is sent later, Release finds no entry and does nothing.
      if (now - call->second.since >= kStaleAfter) {
        if (call->second.largeAnswer) --largeAnswersInAll_;
        call = peer->second.erase(call);
        --waitingInAll_;
      } else {
        ++call;
      }
    }
    // Peers left without calls are erased, so waiting_ holds only peers that have something
    // waiting.
    peer = peer->second.empty() ? waiting_.erase(peer) : std::next(peer);
  }
}

void GdbusCallAdmission::Release(const char* peer, guint32 serial) {
  if (!peer) return;
  std::lock_guard<std::mutex> guard(lock_);
  auto it = waiting_.find(peer);
  if (it == waiting_.end()) return;
  auto call = it->second.find(serial);
  if (call == it->second.end()) return;
  if (call->second.largeAnswer) --largeAnswersInAll_;
  it->second.erase(call);
  --waitingInAll_;
  if (it->second.empty()) waiting_.erase(it);
}

void GdbusCallAdmission::Report(const std::string& reason, const char* peer, clock::TimePoint now) {
  bool report;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // lastRefusal_ moves on every refusal, so a flood whose refusals are less than a minute apart
    // yields a single report. The report is written after the lock is released, keeping lock_ a
    // leaf.
    report = !refusedBefore_ || now - lastRefusal_ >= kQuietBeforeReport;
    refusedBefore_ = true;
    lastRefusal_ = now;
  }
  if (report) {
    ReportSystemFailure("Calls to " + owner_ + " are refused, the first from " + peer + ": " + reason +
                        "; further refusals go unreported until a minute passes without one");
  }
}

}  // namespace platform
