// Image sizes read from a file's own header bytes, before any decoder sees
// the file. The image library sizes its bitmap from the header and, for
// these formats, either cannot stop after the header or reads a header the
// file does not hold whole (leaving the rest of its header record as it
// was), so that a cut or forged file could make it ask for terabytes. The
// other formats are sized by the library's own header-only load
// (platform/image_files.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pl3 {

enum class HeaderSizeKind {
  kFound,     // width and height are the header's
  kNotRead,   // the format's header is not read here
  kDamaged,   // the header is cut short or does not hold together
  kDamagedData,  // the header holds, but what it describes is cut short or does not hold together
  kPastItsData   // the header's width and height need more bytes than the image holds
};

struct ImageHeaderSize {
  HeaderSizeKind kind = HeaderSizeKind::kNotRead;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The size of the image the library would load first (page 0) from bytes of
// the format (the library's format number). An icon's image, and a bitmap's
// rows stored as they are, must fit the bytes that hold them: a width field
// gone huge would have the library read a 1,048,576 x 64 image out of a few
// hundred bytes. A Photoshop document is walked
// whole, its resources and every row of its merged image, since the
// library's reader trusts each length and run it finds; an X11 bitmap or
// pixmap to its last row, since the library's readers do not look where
// the text ends (one reads a cut bitmap for ever). A walk refuses only what
// the format forbids.
ImageHeaderSize ReadImageHeaderSize(int format, const std::uint8_t* bytes, std::size_t size);

// ---- What an image's own bytes say, to hold the decoder's answer to ----------------------
// The program checks each answer of its image decoder against the image's
// bytes before it believes it (platform/image_decoder_protocol.h): the
// format is one the library has and the one the bytes' signature shows, the
// size the one the header gives, the bits a pixel those the library gives
// such a header.

// The image library's formats (its numbers run from 0 to this, less one).
inline constexpr int kImageFormatCount = 37;
// The format's short name ("PNG", "JPEG"); "format 50" for one the library
// does not have.
std::string ImageFormatName(int format);

// The format the bytes' signature shows, for the signatures that only their
// own format takes (the library tries its formats in their order and takes
// the first that knows the bytes); -1 for the rest.
int ImageFormatBySignature(const std::uint8_t* bytes, std::size_t size);

struct ImageHeaderFacts {
  HeaderSizeKind kind = HeaderSizeKind::kNotRead;
  // The size the library gives such an image.
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  // The bits a pixel the library gives it: exactly bitsPerPixel, or where
  // the header settles only a bound (a kind the library widens as it sees
  // fit) bitsPerPixel 0 and any count from leastBits to mostBits; all 0: not
  // told.
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t leastBits = 0;
  std::uint32_t mostBits = 0;
  // The header is one the decoder reads itself before the library
  // (ReadImageHeaderSize): damage found in it is the decoder's refusal too.
  bool walked = false;
};
// What the bytes of an image of the format (the library's number) say of it.
ImageHeaderFacts ReadImageHeaderFacts(int format, const std::uint8_t* bytes, std::size_t size);

// The format a file's name gives by its extension, as the library takes
// one whose bytes show it none (any case; the first format that lists the
// extension); -1 for none.
int ImageFormatByName(std::string_view name);
// Formats the library reads as one: the portable maps (bitmap, grey map and
// pixel map, plain or raw), which its one reader tells apart by the bytes.
bool SameImageFormatFamily(int a, int b);
// Formats with no header of their own that could be read here: the library
// takes a camera's raw file, a JPEG XR file and a Koala picture by the
// name (a Koala picture by its load address 0x6000 too).
bool ImageFormatTakenByName(int format);
// A Koala picture (the format given) whose bytes open with its load address.
bool ShowsKoalaLoadAddress(int format, const std::uint8_t* bytes, std::size_t size);

}  // namespace pl3
