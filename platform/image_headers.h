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

namespace pl3 {

enum class HeaderSizeKind {
  kFound,     // width and height are the header's
  kNotRead,   // the format's header is not read here
  kDamaged,   // the header is cut short or does not hold together
  kDamagedData  // the header holds, but what it describes is cut short or does not hold together
};

struct ImageHeaderSize {
  HeaderSizeKind kind = HeaderSizeKind::kNotRead;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The size of the image the library would load first (page 0) from bytes of
// the format (the library's format number). A Photoshop document is walked
// whole, its resources and every row of its merged image, since the
// library's reader trusts each length and run it finds; an X11 bitmap or
// pixmap to its last row, since the library's readers do not look where
// the text ends (one reads a cut bitmap for ever). A walk refuses only what
// the format forbids.
ImageHeaderSize ReadImageHeaderSize(int format, const std::uint8_t* bytes, std::size_t size);

}  // namespace pl3
