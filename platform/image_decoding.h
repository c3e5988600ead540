// What the image decoder program does with one request
// (platform/image_decoder_protocol.h): the bytes' format found, their
// header's size checked against the request's limits before any pixel is
// read (platform/image_headers.h walks the formats whose decoders trust what
// they find), then the image library decodes them and the pixels are turned
// into the answer's fixed layout. Runs only in the decoder's process: a
// decoder that crashes or loops there costs the program nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image_decoder_protocol.h"
#include "platform/image_headers.h"

namespace pl3 {

struct DecodeOutcome {
  DecodeAnswerHeader header;
  std::string reason;
  std::vector<std::uint8_t> pixels;
};

// A refusal for the reason ("its header is damaged or cut short").
DecodeOutcome RefusedDecode(std::string reason, std::uint32_t flags = 0);

// Called when the library's decoder asks for bytes past the end of an image
// of a format whose decoder never does so for a whole file, or keeps asking
// for them in any format: the file is cut short. It is given the refusal to
// send; it does not return (the decoder would go on with bytes that are not
// there, some of them reading for ever).
using CutShortHandler = void (*)(const DecodeOutcome& refusal);
void SetCutShortHandler(CutShortHandler handler);

// The answer to the request for these bytes (the image library's calls
// bound first, platform/freeimage_calls.h).
DecodeOutcome DecodeImageRequest(const DecodeRequestHeader& request, std::string_view name,
                                 const std::uint8_t* bytes, std::size_t size);

// Reasons the decoder gives.
inline constexpr const char* kNotAnImageText = "it is not an image this program can read";
inline constexpr const char* kCutShortText = "its image data is damaged or cut short";
inline constexpr const char* kHeaderDamagedText = "its header is damaged or cut short";
// Its header holds, but the library cannot decode what follows (damaged, or
// a kind of the format the library does not read).
inline constexpr const char* kUndecodableText = "its image data could not be decoded";

// Whether the library's decoder of the format reads a whole file without
// ever asking for bytes past its end (so that such a read means the file is
// cut short).
bool FormatIsReadExactly(int format);

// The refusal of a header the decoder reads itself (platform/image_headers.h)
// that does not hold: "its header is damaged or cut short", "its image data
// is damaged or cut short", "its header says 1048576 x 64 pixels, more than
// its image data holds".
std::string HeaderRefusalText(HeaderSizeKind kind, std::uint64_t width, std::uint64_t height);

// ---- The decoder's limits ---------------------------------------------------------------------
// One decoder serves the images of the program's session, each under the
// limits of its request: its processor time counted from its start (the
// soft limit raised each time: past it the kernel ends the decoder with
// SIGXCPU), and its address space as far above what the decoder holds then
// as a fresh decoder's limit is above what it holds at its start (the
// sanitizer build's decoder has no bound on it: its address checker
// reserves terabytes). No core file is left.

// The decoder's address space now, in bytes.
std::uint64_t AddressSpaceBytes();
// At the decoder's start: the limits of loading the library.
void LimitDecoderStart(std::uint32_t cpuSeconds, std::uint64_t memoryBytes);
// Before each image: its request's limits (0: no bound), `startBytes` the
// address space the decoder held when it was ready for its first request.
void LimitDecoderForOneImage(std::uint32_t cpuSeconds, std::uint64_t memoryBytes, std::uint64_t startBytes);

}  // namespace pl3
