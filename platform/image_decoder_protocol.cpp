#include "platform/image_decoder_protocol.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <limits>

namespace pl3 {

bool DecodedPixelBytes(DecodeOp op, std::uint64_t width, std::uint64_t height, std::uint64_t limit,
                       std::uint64_t& bytes) {
  bytes = 0;
  std::uint64_t row = 0;
  switch (op) {
    case DecodeOp::kFormat:
    case DecodeOp::kInfo: return true;
    case DecodeOp::kPixels:
      if (width > limit / 4) return false;
      row = width * 4;
      break;
    case DecodeOp::kOneBit: row = width / 8 + (width % 8 != 0); break;
    default: return false;
  }
  if (row != 0 && height > limit / row) return false;
  bytes = row * height;
  return true;
}

bool CheckDecodeAnswer(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer) {
  constexpr std::uint32_t kRefusalFlags = kDecodeLibraryMissing | kDecodeDecoderEnds;
  constexpr std::uint32_t kImageFlags = kDecodeHasAlpha | kDecodePaletteZeroIsBlack;
  if (answer.magic != kDecodeAnswerMagic || answer.refused > 1) return false;
  if (answer.refused)
    return answer.reasonBytes >= 1 && answer.reasonBytes <= kMaxDecodeReasonBytes && answer.pixelBytes == 0 &&
           (answer.flags & ~kRefusalFlags) == 0;
  if (answer.reasonBytes != 0 || (answer.flags & ~kImageFlags) != 0) return false;
  if (answer.format < 0 || answer.format >= 64 || ((request.formats >> answer.format) & 1) == 0) return false;
  const auto op = static_cast<DecodeOp>(request.op);
  if (op == DecodeOp::kFormat) return answer.width == 0 && answer.height == 0 && answer.pixelBytes == 0;
  const std::uint64_t width = answer.width, height = answer.height;
  if (height != 0 && width > request.maxPixels / height) return false;
  if (request.maxSide != 0 && (width > request.maxSide || height > request.maxSide)) return false;
  if (op != DecodeOp::kInfo && (width == 0 || height == 0)) return false;
  std::uint64_t bytes = 0;
  return DecodedPixelBytes(op, width, height, std::numeric_limits<std::uint64_t>::max(), bytes) &&
         bytes == answer.pixelBytes;
}

std::int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// Waits until the socket is ready for `events` or the deadline passes.
Transfer WaitFor(int socket, short events, std::int64_t deadline) {
  for (;;) {
    int wait = -1;
    if (deadline >= 0) {
      const std::int64_t left = deadline - MonotonicMilliseconds();
      if (left <= 0) return Transfer::kTimedOut;
      wait = left > 60000 ? 60000 : static_cast<int>(left);
    }
    pollfd entry{socket, events, 0};
    const int ready = poll(&entry, 1, wait);
    if (ready > 0) return Transfer::kDone;  // ready, or an end or error the next call reports
    if (ready < 0 && errno != EINTR) return Transfer::kFailed;
  }
}

}  // namespace

Transfer SendAll(int socket, const void* data, std::size_t size, std::int64_t deadline) {
  const auto* from = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    if (const Transfer ready = WaitFor(socket, POLLOUT, deadline); ready != Transfer::kDone) return ready;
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

Transfer ReceiveAll(int socket, void* data, std::size_t size, std::int64_t deadline, bool* nothing) {
  auto* to = static_cast<std::uint8_t*>(data);
  const std::size_t wanted = size;
  if (nothing) *nothing = false;
  while (size > 0) {
    if (const Transfer ready = WaitFor(socket, POLLIN, deadline); ready != Transfer::kDone) return ready;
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

}  // namespace pl3
