// The channel between the program and a helper program, both sides
// (platform/helper_process.h). Kept apart from the start of a helper so that
// a helper links it without the rest of the platform.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "platform/helper_process.h"

namespace pl3 {

namespace {

std::int64_t DeadlineIn(int limitMs) { return limitMs < 0 ? -1 : MonotonicMilliseconds() + limitMs; }

// Waits until the socket is ready for `events` or the deadline passes; a
// wait with a keepWaiting looks up from the socket every kChannelWaitLookMs,
// and after each readiness too, so that a long transfer does not keep it
// from its looks (it sees to their pace itself).
Transfer WaitFor(int socket, short events, std::int64_t deadline, ChannelWait wait) {
  for (;;) {
    int slice = -1;
    if (deadline >= 0) {
      const std::int64_t left = deadline - MonotonicMilliseconds();
      if (left <= 0) return Transfer::kTimedOut;
      slice = left > 60000 ? 60000 : static_cast<int>(left);
    }
    if (wait.keepWaiting && (slice < 0 || slice > kChannelWaitLookMs)) slice = kChannelWaitLookMs;
    pollfd entry{socket, events, 0};
    const int ready = poll(&entry, 1, slice);
    if (ready < 0 && errno != EINTR) return Transfer::kFailed;
    if (wait.keepWaiting && !wait.keepWaiting(wait.context)) return Transfer::kCancelled;
    if (ready > 0) return Transfer::kDone;  // ready, or an end or error the next call reports
  }
}

}  // namespace

std::int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Transfer SendAll(int socket, const void* data, std::size_t size, std::int64_t deadline, ChannelWait wait) {
  const auto* from = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    if (const Transfer ready = WaitFor(socket, POLLOUT, deadline, wait); ready != Transfer::kDone) return ready;
    const ssize_t sent = send(socket, from, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return errno == EPIPE || errno == ECONNRESET ? Transfer::kClosed : Transfer::kFailed;
    }
    from += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return Transfer::kDone;
}

Transfer ReceiveAll(int socket, void* data, std::size_t size, std::int64_t deadline, bool* nothing,
                    ChannelWait wait) {
  auto* to = static_cast<std::uint8_t*>(data);
  const std::size_t wanted = size;
  if (nothing) *nothing = false;
  while (size > 0) {
    if (const Transfer ready = WaitFor(socket, POLLIN, deadline, wait); ready != Transfer::kDone) return ready;
    const ssize_t got = recv(socket, to, size, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      if (errno != ECONNRESET) return Transfer::kFailed;
    }
    if (got <= 0) {
      if (nothing) *nothing = size == wanted;
      return Transfer::kClosed;
    }
    to += got;
    size -= static_cast<std::size_t>(got);
  }
  return Transfer::kDone;
}

bool SendOnChannel(int channel, const void* data, std::size_t size, int limitMs) {
  return SendAll(channel, data, size, DeadlineIn(limitMs)) == Transfer::kDone;
}

bool ReceiveOnChannel(int channel, void* data, std::size_t size) {
  return ReceiveAll(channel, data, size, -1) == Transfer::kDone;
}

void ShutDownChannel(int channel) {
  if (channel >= 0) shutdown(channel, SHUT_RDWR);
}

void CloseChannel(int channel) {
  if (channel >= 0) close(channel);
}

int HelperChannel() {
  // The helper goes with the program even while it is held in a call and
  // reads nothing (the signal comes when the thread that started it ends:
  // the program starts helpers on its user-interface thread).
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  fcntl(kHelperChannelFd, F_SETFD, FD_CLOEXEC);
  return kHelperChannelFd;
}

}  // namespace pl3
