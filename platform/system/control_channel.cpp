/*
 * Carries commands over a Unix datagram socket. Listen binds the listening socket, Receive takes
 * one datagram at a time without blocking, and Deliver sends from a fresh connected socket,
 * polling for room until a deadline. MakeAddress is shared by both sides.
 */
#include "platform/system/control_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

bool MakeAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // The path and its terminating zero must fit; with a 108-byte sun_path that allows at most 107
  // characters.
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool ControlChannel::Listen(const std::string& path) {
  // A second Listen first unbinds and unlinks the previous socket.
  Close();
  sockaddr_un address;
  if (!MakeAddress(path, &address)) return false;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Removes a leftover socket file, which bind would otherwise reject.
  unlink(path.c_str());
  // The socket file takes the socket's own mode when it is bound, so it never exists with
  // access for others, whatever the umask.
  fchmod(fd, 0600);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(path.c_str(), 0600) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void ControlChannel::Close() {
  if (fd_ >= 0) {
    close(fd_);
    // Unlinks only a file this object bound.
    unlink(path_.c_str());
  }
  fd_ = -1;
  path_.clear();
}

bool ControlChannel::Receive(std::string* command) {
  if (fd_ < 0 || !command) return false;
  char buffer[kMaxCommand];
  for (;;) {
    // A longer datagram is cut to kMaxCommand bytes; with nothing pending the nonblocking recv
    // fails with EAGAIN and Receive returns false.
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    command->assign(buffer, static_cast<size_t>(n));
    return true;
  }
}

ControlChannel::Delivery ControlChannel::Deliver(const std::string& path, const std::string& command, int waitMs) {
  sockaddr_un address;
  if (!MakeAddress(path, &address) || command.size() > kMaxCommand) return Delivery::kNobodyListens;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Delivery::kNobodyListens;
  // Connected, so that poll() tells when the listener's queue has room again.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return Delivery::kNobodyListens;
  }
  // With waitMs 1000, a full queue is retried after each poll until about one second has passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  Delivery result = Delivery::kNotTaken;
  for (;;) {
    const ssize_t n = send(fd, command.data(), command.size(), MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(command.size())) {
      result = Delivery::kDelivered;
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    // The listener went away between connect and send.
    if (n < 0 && (errno == ECONNREFUSED || errno == ENOENT)) {
      result = Delivery::kNobodyListens;
      break;
    }
    // A short send or any error other than EAGAIN (queue full) gives up with kNotTaken.
    if (n >= 0 || errno != EAGAIN) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd ready{fd, POLLOUT, 0};
    // A poll timeout loops back to one more send, after which the passed deadline ends the loop.
    if (poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  close(fd);
  return result;
}

bool ControlChannel::Send(const std::string& path, const std::string& command) {
  return Deliver(path, command) == Delivery::kDelivered;
}

}  // namespace platform
