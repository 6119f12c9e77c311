// Bounds the work the peers of one GDBus connection can queue on it. GDBus reads every message
// as it arrives, on its worker thread, and queues each method call for the thread that serves it
// and each answer for the bus; a peer calling faster than we answer (or than the bus takes the
// answers) would grow both queues without end, and the allocators keep such a peak. A filter on
// the worker thread refuses, before anything is queued:
// - a call whose arguments exceed kMaxCallBytes, or a call of a limited group method whose first
//   argument (an array) holds more than its limit of entries: InvalidArgs;
// - a call from a peer with kMaxWaitingPerPeer calls waiting, or from anyone while
//   kMaxWaitingInAll are: LimitsExceeded. A call waits from its arrival until its answer has
//   been taken from the queue to be written (or, for a call that wants no answer, until the
//   serving thread has it).
// Large answers (a picture's pixels) are bounded on their own, as the serving thread makes them
// (Answer): a handful of them waiting is all a host ever needs, and each holds its whole
// serialised copy until it is written.
// Refused calls are answered at once with the error. One line on standard error reports the
// first refusal of a flood; the next is reported only after a minute without any.
// Not bounded from here: GDBus parses a message before any filter sees it, so one oversized call
// costs its parse once (a 20,000-entry EventGroup, some 17 MB on GLib 2.74, which its slice
// allocator keeps for reuse); a flood of them costs no more, as they are parsed one at a time.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/clock.h"

namespace platform {

class GdbusCallAdmission {
 public:
  static constexpr std::size_t kMaxCallBytes = 8 * 1024;
  static constexpr std::size_t kMaxWaitingPerPeer = 16;
  static constexpr std::size_t kMaxWaitingInAll = 64;
  static constexpr std::size_t kLargeAnswerBytes = 64 * 1024;
  static constexpr std::size_t kMaxLargeAnswersPerPeer = 4;
  static constexpr std::size_t kMaxLargeAnswersInAll = 8;

  // `owner` names the connection's user in reports ("the tray icon").
  explicit GdbusCallAdmission(std::string owner);
  GdbusCallAdmission(const GdbusCallAdmission&) = delete;
  GdbusCallAdmission& operator=(const GdbusCallAdmission&) = delete;

  // Refuses calls of `interface`.`member` whose first argument has more than `maxEntries`
  // entries. Call before Install.
  void LimitGroupCall(const char* interface, const char* member, std::size_t maxEntries);
  // Starts filtering `connection`; the filter keeps the admission alive as long as GDBus may
  // still run it. Call once, before anything is exported.
  static void Install(const std::shared_ptr<GdbusCallAdmission>& admission, GDBusConnection* connection);
  // Stops filtering (the connection's end does it too).
  void Uninstall(GDBusConnection* connection);
  // For the serving thread, as each call reaches it: a call that wants no answer stops waiting.
  void Serving(GDBusMethodInvocation* invocation);
  // For the serving thread: answers `invocation` with `value` (a tuple, consumed if floating),
  // or, when the answer is large and the caller already has kMaxLargeAnswersPerPeer large
  // answers waiting (or everyone kMaxLargeAnswersInAll), refuses it with LimitsExceeded.
  void Answer(GDBusMethodInvocation* invocation, GVariant* value);

 private:
  struct GroupLimit {
    std::string interface;
    std::string member;
    std::size_t maxEntries;
  };
  struct Refusal {
    const char* errorName = nullptr;  // null when the call is admitted
    std::string reason;
  };

  static GDBusMessage* Filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer self);
  GDBusMessage* OnIncoming(GDBusConnection* connection, GDBusMessage* message);
  void OnOutgoing(GDBusMessage* message);
  Refusal CheckSize(GDBusMessage* message) const;
  Refusal Admit(const std::string& peer, guint32 serial, clock::TimePoint now);
  Refusal AdmitLargeAnswer(const char* peer, guint32 serial);
  void DropStale(clock::TimePoint now);
  void Release(const char* peer, guint32 serial);
  void Report(const std::string& reason, const char* peer, clock::TimePoint now);

  const std::string owner_;
  std::vector<GroupLimit> groupLimits_;  // fixed before Install
  guint filter_ = 0;

  std::mutex lock_;  // a leaf: guards what follows; nothing is called while it is held
  struct Waiting {
    clock::TimePoint since;
    bool largeAnswer = false;
  };
  // Per peer (its unique name), its waiting calls by serial number.
  std::map<std::string, std::map<guint32, Waiting>> waiting_;
  std::size_t waitingInAll_ = 0;
  std::size_t largeAnswersInAll_ = 0;
  bool refusedBefore_ = false;
  clock::TimePoint lastRefusal_{};
};

}  // namespace platform
