// The messages between the SPICE binding (schematic/spice_binding.cpp) and
// the simulator host, the program pl3_spice_host (schematic/spice_host.cpp)
// that loads the simulator library, over the helper's channel
// (platform/helper_process.h).
//
// A frame is its payload's length (4 bytes), its kind (1 byte) and the
// payload: numbers as 4-byte integers or 8-byte doubles in the machine's
// order, texts as a length and their bytes. The program asks, one question
// at a time, and the host answers each with one kReply; the host's kHello,
// kPrint, kBackground and kExit come whenever they happen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pl3 {

enum class SpiceMessage : std::uint8_t {
  // The program's questions.
  kInit = 1,       // text: the library folder (host path) or ""; answer: the library's result
  kCommand = 2,    // int: quiet; text: the command line; answer: the library's result
  kCircuit = 3,    // int: the count; texts: the cards; answer: the library's result
  kVector = 4,     // text: the name; answer: int found, int type, int length, doubles (magnitudes)
  kCurrentPlot = 5,  // answer: int found, text
  kAllVectors = 6,   // text: the plot; answer: int count, texts
  kEndChildren = 7,  // answer: the number of processes the host's commands left that were ended
  // The host's messages.
  kHello = 20,       // int: loaded; text: why not; int: the functions it has (kSpiceHas*); int count, texts: notes
  kPrint = 21,       // text: a line the library printed
  kBackground = 22,  // int: 1 as the library's background thread ends, 0 as it starts
  kExit = 23,        // the library asked to end
  kReply = 24,       // the answer to the last question
};

// The library functions a host has, as bits of kHello.
enum : std::int32_t {
  kSpiceHasInit = 1,
  kSpiceHasCommand = 2,
  kSpiceHasVectorInfo = 4,
  kSpiceHasCircuit = 8,
  kSpiceHasCurrentPlot = 16,
  kSpiceHasAllVectors = 32,
};

// The longest payload taken: a deck of the largest size the checks allow,
// with room for its cards' lengths.
inline constexpr std::uint32_t kMaxSpiceFrameBytes = std::uint32_t{192} << 20;

struct SpiceFrame {
  SpiceMessage kind = SpiceMessage::kReply;
  std::string payload;
};

void PutSpiceInt(std::string* payload, std::int32_t value);
void PutSpiceDouble(std::string* payload, double value);
void PutSpiceText(std::string* payload, std::string_view text);

// Reads a payload from the start; a read past its end gives 0 or "" and
// clears `ok`.
struct SpicePayloadReader {
  std::string_view rest;
  bool ok = true;
  std::int32_t Int();
  double Double();
  std::string Text();
};

// Sends a frame, waiting at most `limitMs` for room (negative: no limit).
bool SendSpiceFrame(int channel, SpiceMessage kind, std::string_view payload, int limitMs = -1);
// Reads the next frame; false at the channel's end or on a frame too long.
bool ReceiveSpiceFrame(int channel, SpiceFrame* frame);

}  // namespace pl3
