// What the program and its image decoder say to each other. Images are
// decoded by a program of their own, "pl3-image-decoder" (beside pl3 in
// bin/), a helper program (platform/helper_process.h), so that a decoder
// that crashes, loops or reads past the end of a damaged file costs the
// program nothing (platform/image_decoder_process.h). One decoder serves the
// session: over one socket the program sends requests, each a header and
// one or more images (the tiles of a 3D view go in one), each image a
// header of its own, the file's name and its bytes; the decoder answers each
// image in turn with a header, the reason of a refusal and the pixels, and
// ends when the program closes the socket. The program believes no answer
// it has not checked: `CheckDecodeAnswer` holds it to the request (sizes
// within its limits, pixels exactly as many as the size gives),
// `AnswerAgainstImage` to the image's own bytes (the format its signature
// shows, the size and bits a pixel its header gives).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/helper_process.h"
#include "platform/image_files.h"

namespace pl3 {

// What a request asks for.
enum class DecodeOp : std::uint32_t {
  kFormat = 1,  // the format only
  kInfo = 2,    // the image decoded whole; its size, depth and resolution
  kPixels = 3,  // its pixels: blue, green, red, alpha bytes, bottom row first
  kOneBit = 4,  // one bit per pixel (thresholded at 128), bottom row first
};

inline constexpr std::uint32_t kDecodeRequestMagic = 0x51444C50;  // "PLDQ"
inline constexpr std::uint32_t kDecodeAnswerMagic = 0x41444C50;   // "PLDA"
inline constexpr std::uint32_t kMaxDecodeNameBytes = 4096;
inline constexpr std::uint32_t kMaxDecodeReasonBytes = 1024;
// The images of one request, and their bytes together.
inline constexpr std::uint32_t kMaxDecodeImages = 4096;
inline constexpr std::uint64_t kMaxDecodeRequestBytes = kMaxImageFileBytes;

#pragma pack(push, 1)
struct DecodeRequestHeader {
  std::uint32_t magic = kDecodeRequestMagic;
  std::uint32_t op = 0;            // DecodeOp
  std::int32_t format = -1;        // the format to read it as; -1: the one the bytes (else the name) show
  std::uint32_t images = 1;        // the images that follow, each a DecodeImageHeader, its name and its bytes
  std::uint64_t formats = kAnyImageFormat;  // the formats they may be read as
  std::uint64_t maxPixels = 0;     // width x height at most, from the header before any pixel is read
  std::uint32_t maxSide = 0;       // width and height at most; 0: no bound but maxPixels
  std::uint32_t cpuSeconds = 0;    // the decoder's processor time for each image (0: no bound)
  std::uint64_t memoryBytes = 0;   // its address space for each image, as a fresh decoder has it (0: no bound)
};
static_assert(sizeof(DecodeRequestHeader) == 48);
static_assert(offsetof(DecodeRequestHeader, formats) == 16);
static_assert(offsetof(DecodeRequestHeader, memoryBytes) == 40);

struct DecodeImageHeader {
  std::uint32_t nameBytes = 0;   // the file's name follows (its extension may tell the format)
  std::uint32_t reserved = 0;
  std::uint64_t imageBytes = 0;  // the image's bytes follow the name
};
static_assert(sizeof(DecodeImageHeader) == 16);
static_assert(offsetof(DecodeImageHeader, imageBytes) == 8);

inline constexpr std::uint32_t kDecodeHasAlpha = 1;            // the pixels' alpha bytes are the image's own
inline constexpr std::uint32_t kDecodePaletteZeroIsBlack = 2;  // a one-bit image's palette entry 0 is black
inline constexpr std::uint32_t kDecodeLibraryMissing = 4;      // refused: the image library cannot be loaded
inline constexpr std::uint32_t kDecodeDecoderEnds = 8;         // refused, and the decoder ends after this answer

struct DecodeAnswerHeader {
  std::uint32_t magic = kDecodeAnswerMagic;
  std::uint32_t refused = 0;       // 1: refused, for the reason that follows
  std::int32_t format = -1;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t dotsPerMetreX = 0;
  std::uint32_t flags = 0;
  std::uint32_t reasonBytes = 0;   // the reason follows the header
  std::uint32_t reserved = 0;
  std::uint64_t pixelBytes = 0;    // the pixels follow the reason
};
#pragma pack(pop)
static_assert(sizeof(DecodeAnswerHeader) == 48);
static_assert(offsetof(DecodeAnswerHeader, reasonBytes) == 32);
static_assert(offsetof(DecodeAnswerHeader, pixelBytes) == 40);

// ---- The decoder's side -------------------------------------------------------------------

struct DecodeImage {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
struct DecodeRequest {
  DecodeRequestHeader header;
  std::vector<DecodeImage> images;
};
// Reads the next request whole. kDone, or how the channel failed; a request
// that breaks the protocol's bounds is kFailed. *nothing tells whether the
// channel ended before its first byte (the program closed it between
// requests).
Transfer ReceiveDecodeRequest(int channel, DecodeRequest& out, bool* nothing);
// Sends one image's answer: the header, the reason, the pixels.
bool SendDecodeAnswer(int channel, const DecodeAnswerHeader& header, const std::string& reason,
                      const std::vector<std::uint8_t>& pixels);

// ---- The program's side -------------------------------------------------------------------

// The pixel bytes an answer to `op` must carry for a width x height image
// (0 for the requests that carry none); false when they would pass `limit`.
bool DecodedPixelBytes(DecodeOp op, std::uint64_t width, std::uint64_t height, std::uint64_t limit,
                       std::uint64_t& bytes);

// Whether the answer's header holds together for the request: a known
// refusal with a reason and no pixels, or a size within the request's
// limits, a format it allows and exactly the pixel bytes that size gives.
bool CheckDecodeAnswer(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer);
// The same, as the reason an answer is not believed: empty when it holds
// together, else "the image decoder gave an answer that does not hold
// together", with the size answered where that is what is wrong ("...: 65535
// x 65535 pixels, more than the 268435456 pixels an image may have").
std::string DecodeAnswerProblem(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer);

// Whether an image's answer agrees with what the image's own bytes say:
// a format the image library has; the one asked for, or the one its
// signature shows, or, for bytes of no signature, the one the image's name
// gives (`name`, its file's name) unless the bytes hold a header of the
// answer's own format and none of the name's; a header of that format read
// from the bytes (a camera's raw file, a JPEG XR file and a Koala picture
// have none: they are taken by the name); the size its header gives and
// bits a pixel the library gives such an image. Empty when it does, else
// why not ("the image decoder answered 268435456 x 1 pixels where its
// header says 128 x 128", "the image decoder read it as a Koala image where
// its name gives a Targa image").
std::string AnswerAgainstImage(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer,
                               const std::uint8_t* bytes, std::size_t size, std::string_view name);

}  // namespace pl3
