/*
 * Packs values into payload strings, takes them back out, and moves whole frames over a channel.
 * The bytes carry no type marks, so a reader must make its calls in the order the writer made its
 * own. Sending and receiving both refuse a payload above kMaxSpiceFrameBytes.
 */
#include "schematic/spice_host_protocol.h"

#include <cstring>

#include "platform/helper_process.h"

namespace pl3 {
namespace {

template <typename T>
void Put(std::string* payload, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  payload->append(bytes, sizeof value);
}

template <typename T>
T Take(SpicePayloadReader* reader) {
  T value{};
  if (reader->rest.size() < sizeof value) {
    reader->ok = false;
    // Emptying the rest makes later reads fail too, so a caller can read a whole message and test
    // `ok` once at the end.
    reader->rest = {};
    return value;
  }
  std::memcpy(&value, reader->rest.data(), sizeof value);
  reader->rest.remove_prefix(sizeof value);
  return value;
}

constexpr std::size_t kHeaderBytes = 5;

}  // namespace

void PutSpiceInt(std::string* payload, std::int32_t value) { Put(payload, value); }
void PutSpiceDouble(std::string* payload, double value) { Put(payload, value); }
void PutSpiceText(std::string* payload, std::string_view text) {
  Put(payload, static_cast<std::uint32_t>(text.size()));
  payload->append(text);
}

std::int32_t SpicePayloadReader::Int() { return Take<std::int32_t>(this); }
double SpicePayloadReader::Double() { return Take<double>(this); }
std::string SpicePayloadReader::Text() {
  const std::uint32_t length = Take<std::uint32_t>(this);
  // Tested before the cut because remove_prefix past the end is undefined. "abc" takes 7 bytes: 4
  // for the length, 3 for the text.
  if (length > rest.size()) {
    ok = false;
    rest = {};
    return {};
  }
  std::string text(rest.substr(0, length));
  rest.remove_prefix(length);
  return text;
}

bool SendSpiceFrame(int channel, SpiceMessage kind, std::string_view payload, int limitMs) {
  if (payload.size() > kMaxSpiceFrameBytes) return false;
  std::string frame;
  frame.reserve(kHeaderBytes + payload.size());
  Put(&frame, static_cast<std::uint32_t>(payload.size()));
  frame += static_cast<char>(kind);
  frame.append(payload);
  return SendOnChannel(channel, frame.data(), frame.size(), limitMs);
}

bool ReceiveSpiceFrame(int channel, SpiceFrame* frame) {
  char header[kHeaderBytes];
  if (!ReceiveOnChannel(channel, header, sizeof header)) return false;
  std::uint32_t length = 0;
  std::memcpy(&length, header, sizeof length);
  // Refused before the resize, so a garbled length cannot ask for gigabytes.
  if (length > kMaxSpiceFrameBytes) return false;
  frame->kind = static_cast<SpiceMessage>(header[4]);
  frame->payload.resize(length);
  return length == 0 || ReceiveOnChannel(channel, frame->payload.data(), length);
}

}  // namespace pl3
