#include "platform/image_headers.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace pl3 {
namespace {

// Bytes read only within the file; a read past its end is the header cut short.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;

  bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  std::uint32_t Le16(std::size_t at) const { return data[at] | (data[at + 1] << 8); }
  std::uint32_t Le32(std::size_t at) const {
    return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (std::uint32_t{data[at + 3]} << 24);
  }
  std::uint32_t Be16(std::size_t at) const { return (data[at] << 8) | data[at + 1]; }
  std::uint32_t Be32(std::size_t at) const {
    return (std::uint32_t{data[at]} << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) | data[at + 3];
  }
  bool Is(std::size_t at, const char* text) const {
    const std::size_t n = std::strlen(text);
    return Has(at, n) && std::memcmp(data + at, text, n) == 0;
  }
};

constexpr ImageHeaderSize kDamaged{HeaderSizeKind::kDamaged, 0, 0};
constexpr ImageHeaderSize kDamagedData{HeaderSizeKind::kDamagedData, 0, 0};

ImageHeaderSize Found(std::uint64_t width, std::uint64_t height) { return {HeaderSizeKind::kFound, width, height}; }

std::uint64_t Magnitude(std::uint32_t value) {
  const auto signedValue = static_cast<std::int32_t>(value);
  return signedValue < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(signedValue)) : value;
}

// Whether `available` bytes hold `height` rows of `width` pixels of `bits`
// stored as a device-independent bitmap stores them (each row padded to
// four bytes; the last row's padding may be left out).
bool DibRowsFit(std::uint64_t width, std::uint64_t height, std::uint32_t bits, std::uint64_t available) {
  if (width == 0 || height == 0) return true;
  if (width > (std::uint64_t{1} << 40) / bits) return false;
  const std::uint64_t stride = (width * bits + 31) / 32 * 4, last = (width * bits + 7) / 8;
  return last <= available && height - 1 <= (available - last) / stride;
}

// The size, unless the rows stored as they are (compression 0, or 3 and 6,
// bit fields) pass the bytes that hold them.
ImageHeaderSize DibSize(std::uint64_t width, std::uint64_t height, std::uint32_t bits, std::uint32_t compression,
                        std::uint64_t available) {
  const bool plain = compression == 0 || compression == 3 || compression == 6;
  const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (plain && known && !DibRowsFit(width, height, bits, available))
    return {HeaderSizeKind::kPastItsData, width, height};
  return Found(width, height);
}

// A file header, then an info header of 12 bytes (16-bit sizes) or more
// (signed 32-bit sizes, a negative height for rows top down); the rows at
// the file header's offset.
ImageHeaderSize Bmp(const Bytes& b) {
  if (!b.Has(0, 18)) return kDamaged;
  const std::uint32_t infoSize = b.Le32(14), offset = b.Le32(10);
  const std::uint64_t available = offset < b.size ? b.size - offset : 0;
  if (infoSize == 12) return b.Has(14, 12) ? DibSize(b.Le16(18), b.Le16(20), b.Le16(24), 0, available) : kDamaged;
  if (infoSize < 16 || !b.Has(14, infoSize < 40 ? infoSize : 40)) return kDamaged;
  const std::uint32_t compression = infoSize >= 20 ? b.Le32(30) : 0;
  return DibSize(Magnitude(b.Le32(18)), Magnitude(b.Le32(22)), b.Le16(28), compression, available);
}

// A PNG's IHDR at `at`, the signature first.
ImageHeaderSize PngAt(const Bytes& b, std::size_t at) {
  if (!b.Has(at, 24) || !b.Is(at + 12, "IHDR")) return kDamaged;
  return Found(b.Be32(at + 16), b.Be32(at + 20));
}

bool IsPngAt(const Bytes& b, std::size_t at) { return b.Is(at, "\x89PNG\r\n\x1a\n"); }

// The directory, each entry's image within the file, and the first image's
// own header (a PNG or an info header whose height counts the mask too, with
// a bit count the format has: the library reads rows of any count it finds
// into a buffer sized otherwise).
ImageHeaderSize Ico(const Bytes& b) {
  if (!b.Has(0, 6) || b.Le16(0) != 0 || (b.Le16(2) != 1 && b.Le16(2) != 2)) return kDamaged;
  const std::uint32_t count = b.Le16(4);
  if (count == 0 || !b.Has(6, std::size_t{16} * count)) return kDamaged;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + std::size_t{16} * i;
    if (!b.Has(b.Le32(entry + 12), b.Le32(entry + 8))) return kDamaged;
  }
  const std::size_t image = b.Le32(6 + 12);
  const std::size_t imageBytes = b.Le32(6 + 8);
  const Bytes first{b.data + image, imageBytes};
  if (IsPngAt(first, 0)) return PngAt(first, 0);
  if (!first.Has(0, 40) || first.Le32(0) < 40) return kDamaged;
  const std::uint32_t bits = first.Le16(14);
  switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return kDamaged;
  }
  // The colour table (and the three masks of bit fields) before the rows.
  const std::uint32_t compression = first.Le32(16), used = first.Le32(32);
  const std::uint64_t colours = used != 0 ? used : bits <= 8 ? std::uint64_t{1} << bits : 0;
  const std::uint64_t before = first.Le32(0) + 4 * colours + (compression == 3 && first.Le32(0) == 40 ? 12 : 0);
  if (before > imageBytes) return kDamaged;
  return DibSize(Magnitude(first.Le32(4)), Magnitude(first.Le32(8)) / 2, bits, compression, imageBytes - before);
}

// Where the first image descriptor starts, past the colour table and the
// extensions; 0 when the file has none whole.
std::size_t GifFirstFrame(const Bytes& b) {
  if (!b.Has(0, 13) || !b.Is(0, "GIF")) return 0;
  std::size_t at = 13;
  if (b.data[10] & 0x80) at += std::size_t{3} << ((b.data[10] & 7) + 1);
  while (b.Has(at, 1)) {
    const std::uint8_t kind = b.data[at];
    if (kind == 0x2C) return b.Has(at, 10) ? at : 0;
    if (kind != 0x21 || !b.Has(at, 2)) return 0;
    at += 2;
    while (b.Has(at, 1) && b.data[at] != 0) at += 1 + std::size_t{b.data[at]};
    ++at;
  }
  return 0;
}

// The larger of the screen and the first frame: either may be allocated.
ImageHeaderSize Gif(const Bytes& b) {
  const std::size_t at = GifFirstFrame(b);
  if (at == 0) return kDamaged;
  const std::uint64_t screen = std::uint64_t{b.Le16(6)} * b.Le16(8);
  const std::uint64_t frame = std::uint64_t{b.Le16(at + 5)} * b.Le16(at + 7);
  return screen > frame ? Found(b.Le16(6), b.Le16(8)) : Found(b.Le16(at + 5), b.Le16(at + 7));
}

// The library reads the whole 512-byte header.
ImageHeaderSize Sgi(const Bytes& b) {
  if (!b.Has(0, 512) || b.Be16(0) != 474) return kDamaged;
  return Found(b.Be16(6), b.Be16(4) == 1 ? 1 : b.Be16(8));
}

ImageHeaderSize Dds(const Bytes& b) {
  if (!b.Has(0, 128) || !b.Is(0, "DDS ")) return kDamaged;
  return Found(b.Le32(16), b.Le32(12));
}

// The first IHDR (a PNG image) or JHDR (a JNG image) among the chunks.
ImageHeaderSize Mng(const Bytes& b) {
  std::size_t at = 8;
  while (b.Has(at, 8)) {
    const std::size_t length = b.Be32(at);
    if (b.Is(at + 4, "IHDR") || b.Is(at + 4, "JHDR"))
      return b.Has(at + 8, 8) ? Found(b.Be32(at + 8), b.Be32(at + 12)) : kDamaged;
    if (b.Is(at + 4, "MEND") || !b.Has(at + 8, length)) break;
    at += 12 + length;
  }
  return kDamaged;
}

// A JPEG 2000 code stream: SIZ right after SOC.
ImageHeaderSize J2kAt(const Bytes& b, std::size_t at) {
  if (!b.Has(at, 24) || b.Be16(at) != 0xFF4F || b.Be16(at + 2) != 0xFF51) return kDamaged;
  const std::uint32_t x = b.Be32(at + 8), y = b.Be32(at + 12), x0 = b.Be32(at + 16), y0 = b.Be32(at + 20);
  if (x0 > x || y0 > y) return kDamaged;
  return Found(x - x0, y - y0);
}

// A box at `at` of the file: its type and where its contents start and end.
struct Box {
  bool ok = false;
  std::size_t contents = 0;
  std::size_t end = 0;
  const char* type = nullptr;
};

Box BoxAt(const Bytes& b, std::size_t at, std::size_t limit) {
  Box box;
  if (!b.Has(at, 8) || at + 8 > limit) return box;
  std::uint64_t length = b.Be32(at);
  box.contents = at + 8;
  if (length == 1) {
    if (!b.Has(at, 16)) return box;
    length = (std::uint64_t{b.Be32(at + 8)} << 32) | b.Be32(at + 12);
    box.contents = at + 16;
  } else if (length == 0) {
    length = limit - at;
  }
  if (length < box.contents - at || length > limit - at) return box;
  box.end = at + static_cast<std::size_t>(length);
  box.type = reinterpret_cast<const char*>(b.data + at + 4);
  box.ok = true;
  return box;
}

// The image header box inside the JP2 header box, or a bare code stream.
ImageHeaderSize Jp2(const Bytes& b) {
  if (b.Has(0, 2) && b.Be16(0) == 0xFF4F) return J2kAt(b, 0);
  for (Box top = BoxAt(b, 0, b.size); top.ok; top = BoxAt(b, top.end, b.size)) {
    if (std::memcmp(top.type, "jp2h", 4) != 0) continue;
    for (Box inner = BoxAt(b, top.contents, top.end); inner.ok; inner = BoxAt(b, inner.end, top.end))
      if (std::memcmp(inner.type, "ihdr", 4) == 0)
        return inner.end - inner.contents >= 8 ? Found(b.Be32(inner.contents + 4), b.Be32(inner.contents))
                                                : kDamaged;
    return kDamaged;
  }
  return kDamaged;
}

// Multi-byte integers of seven bits a byte, the top bit saying more follow.
bool WbmpNumber(const Bytes& b, std::size_t& at, std::uint64_t& value) {
  value = 0;
  for (int n = 0; n < 5; ++n) {
    if (!b.Has(at, 1)) return false;
    const std::uint8_t byte = b.data[at++];
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) return true;
  }
  return false;
}

ImageHeaderSize Wbmp(const Bytes& b) {
  std::size_t at = 0;
  std::uint64_t type = 0, width = 0, height = 0;
  if (!WbmpNumber(b, at, type) || type != 0 || !b.Has(at, 1)) return kDamaged;
  // The fixed header field, and the extension bytes it announces.
  for (bool more = (b.data[at++] & 0x80) != 0; more; more = (b.data[at++] & 0x80) != 0)
    if (!b.Has(at, 1)) return kDamaged;
  if (!WbmpNumber(b, at, width) || !WbmpNumber(b, at, height)) return kDamaged;
  return Found(width, height);
}

// The picture frame after the 512-byte header and the size word.
ImageHeaderSize Pict(const Bytes& b) {
  if (!b.Has(0, 522)) return kDamaged;
  const auto top = static_cast<std::int16_t>(b.Be16(514)), left = static_cast<std::int16_t>(b.Be16(516));
  const auto bottom = static_cast<std::int16_t>(b.Be16(518)), right = static_cast<std::int16_t>(b.Be16(520));
  if (bottom < top || right < left) return kDamaged;
  return Found(static_cast<std::uint64_t>(right - left), static_cast<std::uint64_t>(bottom - top));
}

// The bitmap header chunk of an interleaved or planar bitmap form.
ImageHeaderSize Iff(const Bytes& b) {
  if (!b.Is(0, "FORM") || !b.Has(0, 12)) return kDamaged;
  std::size_t at = 12;
  while (b.Has(at, 8)) {
    const std::size_t length = b.Be32(at + 4);
    if (b.Is(at, "BMHD")) return b.Has(at + 8, 4) ? Found(b.Be16(at + 8), b.Be16(at + 10)) : kDamaged;
    if (!b.Has(at + 8, length)) break;
    at += 8 + length + (length & 1);
  }
  return kDamaged;
}

// ---- The X11 text formats -----------------------------------------------------------------------
// C source text, which the library's readers follow without looking where
// the file ends: a cut bitmap makes one read for ever, a cut pixmap read past
// the end. Both are walked here to their last row first.

// Text of the file as C source: comments are passed over.
struct CText {
  std::string_view text;
  std::size_t at = 0;

  // Passes over white space and comments; false at the end (or inside a
  // comment the file cuts).
  bool SkipBlanks() {
    while (at < text.size()) {
      const char c = text[at];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++at;
      } else if (text.compare(at, 2, "/*") == 0) {
        const std::size_t end = text.find("*/", at + 2);
        if (end == std::string_view::npos) return false;
        at = end + 2;
      } else if (text.compare(at, 2, "//") == 0) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
      } else {
        return true;
      }
    }
    return false;
  }
};

std::uint64_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint64_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint64_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint64_t>(c - 'A' + 10);
  return 99;
}

// A decimal, octal or hexadecimal C number at the text's place.
bool CNumber(CText& c, std::uint64_t& value) {
  std::uint64_t base = 10;
  if (c.text.compare(c.at, 2, "0x") == 0 || c.text.compare(c.at, 2, "0X") == 0) {
    base = 16;
    c.at += 2;
  } else if (c.at < c.text.size() && c.text[c.at] == '0') {
    base = 8;
  }
  const std::size_t start = c.at;
  value = 0;
  while (c.at < c.text.size() && DigitValue(c.text[c.at]) < base) {
    value = value < (std::uint64_t{1} << 56) ? value * base + DigitValue(c.text[c.at]) : value;
    ++c.at;
  }
  return c.at > start;
}

// "#define name_width 16" and "#define name_height 16" in the text's start,
// then `static char name_bits[] = { 0x.., ... };`: as many numbers as the
// rows need (bytes, or 16-bit words in the older form of "short" arrays),
// and the closing brace.
ImageHeaderSize Xbm(const Bytes& b) {
  const std::string_view text(reinterpret_cast<const char*>(b.data), b.size);
  auto number = [&text](const char* key, std::uint64_t& value) {
    const std::size_t at = text.substr(0, 4096).find(key);
    if (at == std::string_view::npos) return false;
    CText c{text, at + std::strlen(key)};
    return c.SkipBlanks() && CNumber(c, value);
  };
  std::uint64_t width = 0, height = 0;
  if (!number("_width", width) || !number("_height", height)) return kDamaged;
  const std::size_t open = text.find('{');
  if (open == std::string_view::npos) return kDamagedData;
  const bool words = text.substr(0, open).find("short") != std::string_view::npos;
  const std::uint64_t perRow = words ? (width + 15) / 16 : (width + 7) / 8;
  if (height != 0 && perRow > b.size / height) return kDamagedData;  // more numbers than the file has bytes
  std::uint64_t found = 0;
  CText c{text, open + 1};
  for (;;) {
    if (!c.SkipBlanks()) return kDamagedData;
    if (text[c.at] == '}') break;
    if (text[c.at] == ',') {
      ++c.at;
      continue;
    }
    std::uint64_t value = 0;
    if (!CNumber(c, value)) return kDamagedData;
    ++found;
  }
  return found >= perRow * height ? Found(width, height) : kDamagedData;
}

// A C string at the text's place (its opening quote), without the quotes;
// false when the text ends inside it.
bool CString(CText& c, std::string_view& value) {
  const std::size_t start = ++c.at;
  while (c.at < c.text.size() && c.text[c.at] != '"') {
    if (c.text[c.at] == '\n') return false;
    c.at += c.text[c.at] == '\\' ? 2 : 1;
  }
  if (c.at >= c.text.size()) return false;
  value = c.text.substr(start, c.at - start);
  ++c.at;
  return true;
}

// The next C string of the text, past what is not one (the declaration,
// commas); false when none is left whole.
bool NextCString(CText& c, std::string_view& value) {
  while (c.SkipBlanks()) {
    if (c.text[c.at] == '"') return CString(c, value);
    ++c.at;
  }
  return false;
}

// The strings of a pixmap: "width height colours characters-per-pixel",
// then a string per colour and a string per row of width x characters.
ImageHeaderSize Xpm(const Bytes& b) {
  CText c{std::string_view(reinterpret_cast<const char*>(b.data), b.size)};
  std::string_view values;
  if (!NextCString(c, values)) return kDamaged;
  CText v{values};
  std::uint64_t width = 0, height = 0, colours = 0, perPixel = 0;
  if (!v.SkipBlanks() || !CNumber(v, width) || !v.SkipBlanks() || !CNumber(v, height) || !v.SkipBlanks() ||
      !CNumber(v, colours) || !v.SkipBlanks() || !CNumber(v, perPixel) || colours == 0 || perPixel == 0)
    return kDamaged;
  if (colours > b.size || height > b.size || (width != 0 && perPixel > b.size / width)) return kDamagedData;
  std::string_view line;
  for (std::uint64_t i = 0; i < colours; ++i)
    if (!NextCString(c, line) || line.size() < perPixel) return kDamagedData;
  for (std::uint64_t y = 0; y < height; ++y)
    if (!NextCString(c, line) || line.size() < width * perPixel) return kDamagedData;
  return Found(width, height);
}

// ---- Photoshop documents ------------------------------------------------------------------------
// The library trusts every length and run of the file (a damaged one makes
// it copy a negative number of bytes), so the whole file is walked here as
// it would read it: header, colour data, resources, layers and each row of
// the merged image, which must decode to exactly its width.

constexpr std::uint64_t kPsdMaxSide = 30000;
constexpr std::uint64_t kPsbMaxSide = 300000;

bool PsdModeFits(std::uint32_t mode, std::uint32_t depth, std::uint32_t channels) {
  switch (mode) {
    case 0: return depth == 1 && channels == 1;  // bitmap
    case 2: return depth == 8;                   // indexed
    case 1: case 3: case 4: case 7: case 8: case 9: return depth != 1;
    default: return false;
  }
}

// A section whose length leads it, 4 bytes (or 8 for a large document's
// layers): its contents' start and end, or false when it passes the file.
bool PsdSection(const Bytes& b, std::size_t& at, std::size_t lengthBytes, std::size_t& start, std::size_t& end) {
  if (!b.Has(at, lengthBytes)) return false;
  std::uint64_t length = b.Be32(at);
  if (lengthBytes == 8) length = (length << 32) | b.Be32(at + 4);
  start = at + lengthBytes;
  if (length > b.size - start) return false;
  end = start + static_cast<std::size_t>(length);
  at = end;
  return true;
}

// The resource blocks fill their section exactly: a signature, an id, an
// even-padded name, a size and even-padded data. Those the library reads
// for itself must hold what it reads.
bool PsdResources(const Bytes& b, std::size_t at, std::size_t end) {
  const Bytes section{b.data, end};
  while (at < end) {
    if (!section.Has(at, 7)) return false;
    if (!section.Is(at, "8BIM") && !section.Is(at, "MeSa") && !section.Is(at, "AgHg") && !section.Is(at, "PHUT") &&
        !section.Is(at, "DCSR"))
      return false;
    const std::uint32_t id = section.Be16(at + 4);
    const std::size_t name = (1 + std::size_t{section.data[at + 6]} + 1) & ~std::size_t{1};
    at += 6 + name;
    if (!section.Has(at, 4)) return false;
    const std::size_t size = section.Be32(at);
    at += 4;
    if (!section.Has(at, size)) return false;
    if (id == 1005 && size < 16) return false;  // resolution
    if ((id == 1033 || id == 1036) && (size < 28 || section.Be32(at + 20) > size - 28)) return false;  // thumbnail
    at += (size + 1) & ~std::size_t{1};
  }
  return at == end;
}

// One row of PackBits runs: its bytes decode to exactly rowBytes bytes.
bool PsdRunRow(const std::uint8_t* row, std::size_t size, std::uint64_t rowBytes) {
  std::uint64_t out = 0;
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t code = row[at++];
    if (code == 128) continue;  // the format's no-op: nothing follows it, nothing is made
    const std::size_t take = code < 128 ? code + 1u : 1u;
    const std::uint64_t makes = code < 128 ? code + 1u : 257u - code;
    if (take > size - at || makes > rowBytes - out) return false;
    at += take;
    out += makes;
  }
  return out == rowBytes;
}

// The merged image: raw rows, or a table of row lengths and their runs.
// Data packed with zip (compression 2 or 3) is left to the decoder.
bool PsdImageData(const Bytes& b, std::size_t at, std::uint64_t rows, std::uint64_t rowBytes, bool large) {
  if (!b.Has(at, 2)) return false;
  const std::uint32_t compression = b.Be16(at);
  at += 2;
  if (compression == 0) return rowBytes == 0 || rows <= (b.size - at) / rowBytes;
  if (compression == 2 || compression == 3) return true;
  if (compression != 1) return false;
  const std::size_t countBytes = large ? 4 : 2;
  if (rows > (b.size - at) / countBytes) return false;
  std::size_t data = at + static_cast<std::size_t>(rows) * countBytes;
  for (std::uint64_t row = 0; row < rows; ++row, at += countBytes) {
    const std::size_t size = large ? b.Be32(at) : b.Be16(at);
    if (!b.Has(data, size) || !PsdRunRow(b.data + data, size, rowBytes)) return false;
    data += size;
  }
  return true;
}

ImageHeaderSize Psd(const Bytes& b) {
  if (!b.Has(0, 26) || !b.Is(0, "8BPS")) return kDamaged;
  const std::uint32_t version = b.Be16(4);
  const bool large = version == 2;
  const std::uint32_t channels = b.Be16(12), depth = b.Be16(22), mode = b.Be16(24);
  const std::uint64_t height = b.Be32(14), width = b.Be32(18);
  const std::uint64_t maxSide = large ? kPsbMaxSide : kPsdMaxSide;
  if ((version != 1 && !large) || channels < 1 || channels > 56 || width < 1 || height < 1 || width > maxSide ||
      height > maxSide || (depth != 1 && depth != 8 && depth != 16 && depth != 32) || !PsdModeFits(mode, depth, channels))
    return kDamaged;
  for (std::size_t i = 6; i < 12; ++i)
    if (b.data[i] != 0) return kDamaged;
  std::size_t at = 26, start = 0, end = 0;
  if (!PsdSection(b, at, 4, start, end) || (mode == 2 && end - start != 768)) return kDamaged;
  if (!PsdSection(b, at, 4, start, end) || !PsdResources(b, start, end)) return kDamagedData;
  if (!PsdSection(b, at, large ? 8 : 4, start, end)) return kDamagedData;
  const std::uint64_t rowBytes = (width * depth + 7) / 8;
  if (!PsdImageData(b, at, std::uint64_t{channels} * height, rowBytes, large)) return kDamagedData;
  return Found(width, height);
}

}  // namespace

ImageHeaderSize ReadImageHeaderSize(int format, const std::uint8_t* bytes, std::size_t size) {
  if (!bytes) return kDamaged;
  const Bytes b{bytes, size};
  switch (format) {
    case FIF_BMP: return Bmp(b);
    case FIF_ICO: return Ico(b);
    case FIF_GIF: return Gif(b);
    case FIF_SGI: return Sgi(b);
    case FIF_DDS: return Dds(b);
    case FIF_MNG: return Mng(b);
    case FIF_J2K: return J2kAt(b, 0);
    case FIF_JP2: return Jp2(b);
    case FIF_WBMP: return Wbmp(b);
    case FIF_PICT: return Pict(b);
    case FIF_IFF: return Iff(b);
    case FIF_XBM: return Xbm(b);
    case FIF_XPM: return Xpm(b);
    case FIF_KOALA: return Found(320, 200);  // the format has one size
    case FIF_PSD: return Psd(b);
    default: return {};
  }
}

// ---- What an image's own bytes say -------------------------------------------------------------

static_assert(FIF_JXR + 1 == kImageFormatCount);

namespace {

constexpr const char* kFormatNames[kImageFormatCount] = {
    "BMP",  "ICO",   "JPEG", "JNG",  "Koala", "IFF",  "MNG",  "PBM",  "PBM",  "PCD",  "PCX", "PGM", "PGM",
    "PNG",  "PPM",   "PPM",  "Sun raster",   "Targa", "TIFF", "WBMP", "Photoshop",   "CUT", "XBM", "XPM", "DDS",
    "GIF",  "HDR",   "fax",  "SGI",  "EXR",   "J2K",  "JP2",  "PFM",  "PICT", "camera raw", "WebP", "JPEG XR"};

struct Signature {
  int format;
  std::string_view bytes;
};
// Signatures that no format the library tries before their own takes for
// itself (it takes the first of its formats, in their order, that knows
// the bytes).
constexpr Signature kSignatures[] = {
    {FIF_BMP, "BM"},
    {FIF_JPEG, "\xFF\xD8\xFF"},
    {FIF_JNG, {"\x8BJNG\r\n\x1a\n", 8}},
    {FIF_MNG, {"\x8AMNG\r\n\x1a\n", 8}},
    {FIF_PNG, {"\x89PNG\r\n\x1a\n", 8}},
    {FIF_RAS, "\x59\xA6\x6A\x95"},
    {FIF_TIFF, {"II*\0", 4}},
    {FIF_TIFF, {"MM\0*", 4}},
    {FIF_PSD, "8BPS"},
    {FIF_DDS, "DDS "},
    {FIF_GIF, "GIF87a"},
    {FIF_GIF, "GIF89a"},
    {FIF_EXR, "\x76\x2F\x31\x01"},
    {FIF_J2K, "\xFF\x4F\xFF\x51"},
    {FIF_JP2, {"\0\0\0\x0CjP  \r\n\x87\n", 12}},
};

// The bits a pixel the library gives an image: exactly one count, or
// (where the header does not settle it) any count from the least to the
// most; none: not told.
struct Bits {
  std::uint32_t least = 0;
  std::uint32_t most = 0;
};
constexpr Bits kNoBits{};
constexpr Bits Exactly(std::uint32_t bits) { return {bits, bits}; }
constexpr Bits Between(std::uint32_t least, std::uint32_t most) { return {least, most}; }

ImageHeaderFacts Facts(const ImageHeaderSize& size, Bits bits = kNoBits) {
  ImageHeaderFacts facts;
  facts.kind = size.kind;
  facts.width = size.width;
  facts.height = size.height;
  if (size.kind == HeaderSizeKind::kFound && bits.most != 0) {
    facts.leastBits = bits.least;
    facts.mostBits = bits.most;
    facts.bitsPerPixel = bits.least == bits.most ? bits.least : 0;
  }
  return facts;
}

ImageHeaderFacts FactsOf(std::uint64_t width, std::uint64_t height, Bits bits = kNoBits) {
  return Facts(Found(width, height), bits);
}

// The bits of `channels` channels of `depth` bits each as the library keeps
// them: grey, colour and colour with alpha, in bytes or 16-bit words; a
// bound from one channel's to four channels' for the rest.
Bits ChannelBits(std::uint32_t channels, std::uint32_t depth) {
  if (depth == 8 || depth == 16) {
    if (channels == 1 || channels == 3 || channels == 4) return Exactly(channels * depth);
    return Between(depth, 4 * depth);
  }
  return Between(1, 128);
}

// The sizes of the formats the decoder leaves to the library's header-only
// load, read here for the check alone: a header not read here as it should
// be is no fact (the library may read what this does not).

// The start-of-frame marker of a JPEG's stream: its height, width and
// components (one byte of each: 8 bits a component).
ImageHeaderFacts JpegFacts(const Bytes& b) {
  std::size_t at = 2;
  while (b.Has(at, 4)) {
    if (b.data[at] != 0xFF) return {};
    const std::uint8_t marker = b.data[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return {};
    const std::size_t length = b.Be16(at + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8 || !b.Has(at + 4, 6) || b.data[at + 4] != 8 || b.Be16(at + 5) == 0) return {};
      // Grey in 8 bits, colour (and CMYK, turned into colour) in 24.
      const std::uint32_t components = b.data[at + 9];
      const Bits bits = components == 1 ? Exactly(8) : components == 3 || components == 4 ? Exactly(24) : kNoBits;
      return FactsOf(b.Be16(at + 7), b.Be16(at + 5), bits);
    }
    at += 2 + length;
  }
  return {};
}

// The bits of a TIFF of the photometric kind, bits a sample, samples a pixel
// and sample format (3: floating point): CMYK is turned into colour, a grey
// image's extra samples are dropped.
Bits TiffBits(std::uint32_t photometric, std::uint32_t depth, std::uint32_t samples, std::uint32_t format) {
  if (format == 3) {
    if (depth != 32) return Between(1, 128);
    return samples == 1 ? Exactly(32) : samples == 3 ? Exactly(96) : samples == 4 ? Exactly(128) : Between(32, 128);
  }
  switch (photometric) {
    case 0:
    case 1:  // grey
      if (samples == 1 && (depth == 1 || depth == 4 || depth == 8 || depth == 16)) return Exactly(depth);
      return Between(1, 64);
    case 2:  // colour
      return samples == 3 || samples == 4 ? ChannelBits(samples, depth) : Between(8, 128);
    case 3:  // a palette
      return depth == 1 || depth == 4 || depth == 8 ? Exactly(depth) : Between(4, 64);
    case 5:  // separated: CMYK, and a fifth sample of alpha
      return depth == 8 ? Between(24, 32) : depth == 16 ? Between(48, 64) : Between(8, 128);
    default: return Between(1, 128);
  }
}

// The first directory of a TIFF: its width and length, and what its pixels
// hold.
ImageHeaderFacts TiffFacts(const Bytes& b) {
  if (!b.Has(0, 8)) return {};
  const bool little = b.data[0] == 'I';
  auto u16 = [&](std::size_t at) { return little ? b.Le16(at) : b.Be16(at); };
  auto u32 = [&](std::size_t at) { return little ? b.Le32(at) : b.Be32(at); };
  const std::size_t directory = u32(4);
  if (!b.Has(directory, 2)) return {};
  const std::uint32_t entries = u16(directory);
  if (!b.Has(directory + 2, std::size_t{12} * entries)) return {};
  std::uint64_t width = 0, height = 0;
  // Absent tags take the format's defaults.
  std::uint32_t depth = 1, samples = 1, photometric = 0xFFFF, format = 1;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + std::size_t{12} * i;
    const std::uint32_t tag = u16(entry), type = u16(entry + 2), count = u32(entry + 4);
    // A short's or a long's first value: held in the entry when it fits.
    std::uint64_t value = 0;
    if (type == 3) {
      const std::size_t at = count <= 2 ? entry + 8 : u32(entry + 8);
      if (!b.Has(at, 2)) continue;
      value = u16(at);
    } else if (type == 4) {
      const std::size_t at = count <= 1 ? entry + 8 : u32(entry + 8);
      if (!b.Has(at, 4)) continue;
      value = u32(at);
    } else {
      continue;
    }
    switch (tag) {
      case 256: if (count == 1) width = value; break;
      case 257: if (count == 1) height = value; break;
      case 258: depth = static_cast<std::uint32_t>(value); break;
      case 262: photometric = static_cast<std::uint32_t>(value); break;
      case 277: samples = static_cast<std::uint32_t>(value); break;
      case 339: format = static_cast<std::uint32_t>(value); break;
      default: break;
    }
  }
  if (!width || !height) return {};
  return FactsOf(width, height, TiffBits(photometric, depth, samples, format));
}

// Colour-mapped images (types 1 and 9) in 8 bits, true colour (2 and 10) in
// the header's depth (15 bits kept in 16), grey (3 and 11) in 8.
ImageHeaderFacts TargaFacts(const Bytes& b) {
  if (!b.Has(0, 18)) return {};
  const std::uint32_t type = b.data[2] & 7, depth = b.data[16];
  Bits bits = Between(8, 32);
  if (type == 1 || type == 3) bits = depth == 8 ? Exactly(8) : Between(8, 32);
  if (type == 2) bits = depth == 15 || depth == 16 ? Exactly(16) : depth == 24 || depth == 32 ? Exactly(depth) : bits;
  return FactsOf(b.Le16(12), b.Le16(14), bits);
}

// Bits a plane and planes: one plane of bytes, three planes of colour; the
// library widens the other kinds.
ImageHeaderFacts PcxFacts(const Bytes& b) {
  if (!b.Has(0, 66) || b.data[0] != 0x0A) return {};
  const std::uint32_t left = b.Le16(4), top = b.Le16(6), right = b.Le16(8), bottom = b.Le16(10);
  if (right < left || bottom < top) return {};
  const std::uint32_t depth = b.data[3], planes = b.data[65];
  Bits bits = Between(1, 32);
  if (depth == 8 && (planes == 1 || planes == 3)) bits = Exactly(depth * planes);
  return FactsOf(right - left + 1, bottom - top + 1, bits);
}

ImageHeaderFacts SunRasterFacts(const Bytes& b) {
  if (!b.Has(0, 16)) return {};
  const std::uint32_t depth = b.Be32(12);
  const Bits bits = depth == 8 || depth == 24 || depth == 32 ? Exactly(depth) : Between(1, 32);
  return FactsOf(b.Be32(4), b.Be32(8), bits);
}

// "P1" to "P6" (or "PF", "Pf" for a float map), then the width, the height
// and (but for a bitmap) the largest value as text, comments passed over: a
// bitmap in 1 bit, grey in 8 or 16, colour in 24 or 48, a float map in
// floats.
ImageHeaderFacts PortableFacts(const Bytes& b) {
  if (!b.Has(0, 2) || b.data[0] != 'P') return {};
  CText c{std::string_view(reinterpret_cast<const char*>(b.data), b.size), 2};
  auto number = [&c](std::uint64_t& value) {
    while (c.at < c.text.size()) {
      if (c.text[c.at] == '#') {
        const std::size_t end = c.text.find('\n', c.at);
        c.at = end == std::string_view::npos ? c.text.size() : end + 1;
      } else if (c.text[c.at] == ' ' || c.text[c.at] == '\t' || c.text[c.at] == '\r' || c.text[c.at] == '\n') {
        ++c.at;
      } else {
        break;
      }
    }
    const std::size_t start = c.at;
    value = 0;
    while (c.at < c.text.size() && c.text[c.at] >= '0' && c.text[c.at] <= '9' && c.at - start < 12)
      value = value * 10 + static_cast<std::uint64_t>(c.text[c.at++] - '0');
    return c.at > start;
  };
  std::uint64_t width = 0, height = 0, largest = 0;
  if (!number(width) || !number(height)) return {};
  const char kind = static_cast<char>(b.data[1]);
  if (kind == 'F') return FactsOf(width, height, Exactly(96));
  if (kind == 'f') return FactsOf(width, height, Exactly(32));
  if (kind == '1' || kind == '4') return FactsOf(width, height, Exactly(1));
  if (!number(largest)) return FactsOf(width, height);
  const std::uint32_t channels = kind == '2' || kind == '5' ? 1 : 3;
  return FactsOf(width, height, Exactly(channels * (largest > 255 ? 16 : 8)));
}

// A radiance picture's lines of settings, then an empty line and "-Y h +X w":
// floating point colour.
ImageHeaderFacts HdrFacts(const Bytes& b) {
  const std::string_view text(reinterpret_cast<const char*>(b.data), b.size < 65536 ? b.size : 65536);
  const std::size_t blank = text.find("\n\n");
  if (blank == std::string_view::npos) return {};
  CText c{text, blank + 2};
  if (text.compare(c.at, 3, "-Y ") != 0) return {};
  c.at += 3;
  std::uint64_t height = 0, width = 0;
  if (!CNumber(c, height) || text.compare(c.at, 4, " +X ") != 0) return {};
  c.at += 4;
  if (!CNumber(c, width)) return {};
  return FactsOf(width, height, Exactly(96));
}

// The canvas of a WebP file: its first chunk, lossy, lossless or extended;
// colour in 24 bits, 32 where the chunk says it has alpha.
ImageHeaderFacts WebpFacts(const Bytes& b) {
  if (!b.Is(0, "RIFF") || !b.Is(8, "WEBP") || !b.Has(12, 18)) return {};
  if (b.Is(12, "VP8X")) {
    const std::uint32_t width = b.data[24] | (b.data[25] << 8) | (b.data[26] << 16);
    const std::uint32_t height = b.data[27] | (b.data[28] << 8) | (b.data[29] << 16);
    return FactsOf(width + 1u, height + 1u, Exactly(b.data[20] & 0x10 ? 32 : 24));
  }
  if (b.Is(12, "VP8L")) {
    if (b.data[20] != 0x2F || !b.Has(21, 4)) return {};
    const std::uint32_t bits = b.Le32(21);
    return FactsOf((bits & 0x3FFF) + 1u, ((bits >> 14) & 0x3FFF) + 1u, Exactly(bits & (1u << 28) ? 32 : 24));
  }
  if (b.Is(12, "VP8 ")) {
    if (b.data[23] != 0x9D || b.data[24] != 0x01 || b.data[25] != 0x2A) return {};
    return FactsOf(b.Le16(26) & 0x3FFF, b.Le16(28) & 0x3FFF, Exactly(24));
  }
  return {};
}

// A grey picture in runs.
ImageHeaderFacts CutFacts(const Bytes& b) {
  if (!b.Has(0, 6)) return {};
  return FactsOf(b.Le16(0), b.Le16(2), Exactly(8));
}

// The attributes of an EXR header, each a name, a type, a size and its value,
// up to an empty name: the data window's size, and floating point colour
// (with alpha where there is an A channel) or one channel of grey.
ImageHeaderFacts ExrFacts(const Bytes& b) {
  if (!b.Has(0, 8) || b.Le32(0) != 20000630) return {};
  std::size_t at = 8;
  std::uint64_t width = 0, height = 0;
  std::uint32_t channels = 0;
  bool alpha = false;
  const auto* text = reinterpret_cast<const char*>(b.data);
  while (b.Has(at, 1) && b.data[at] != 0) {
    const std::size_t nameEnd = std::string_view(text, b.size).find('\0', at);
    if (nameEnd == std::string_view::npos) return {};
    const std::size_t typeEnd = std::string_view(text, b.size).find('\0', nameEnd + 1);
    if (typeEnd == std::string_view::npos || !b.Has(typeEnd + 1, 4)) return {};
    const std::string_view name(text + at, nameEnd - at);
    const std::size_t value = typeEnd + 5, length = b.Le32(typeEnd + 1);
    if (!b.Has(value, length)) return {};
    if (name == "dataWindow" && length == 16) {
      const auto xMin = static_cast<std::int32_t>(b.Le32(value)), yMin = static_cast<std::int32_t>(b.Le32(value + 4));
      const auto xMax = static_cast<std::int32_t>(b.Le32(value + 8)), yMax = static_cast<std::int32_t>(b.Le32(value + 12));
      if (xMax < xMin || yMax < yMin) return {};
      width = static_cast<std::uint64_t>(std::int64_t{xMax} - xMin + 1);
      height = static_cast<std::uint64_t>(std::int64_t{yMax} - yMin + 1);
    } else if (name == "channels") {
      // Each channel: its name, then 16 bytes of type, sampling and flags.
      for (std::size_t c = value; c < value + length && b.data[c] != 0; ++channels) {
        const std::size_t end = std::string_view(text, value + length).find('\0', c);
        if (end == std::string_view::npos) return {};
        if (std::string_view(text + c, end - c) == "A") alpha = true;
        c = end + 17;
      }
    }
    at = value + length;
  }
  if (!width || !height) return {};
  const Bits bits = channels == 1 ? Exactly(32) : channels >= 3 ? Exactly(alpha ? 128 : 96) : Between(32, 128);
  return FactsOf(width, height, bits);
}

// The bits a pixel the library gives a PNG of the colour type and depth,
// with or without a transparency chunk: grey of 2 bits is widened to 8, and
// a transparent colour to an alpha channel (a palette's to 8 bits); none for
// what the format does not have.
Bits PngBits(std::uint32_t colourType, std::uint32_t depth, bool transparent) {
  switch (colourType) {
    case 0:  // grey
      if (depth == 16) return Exactly(transparent ? 64 : 16);
      if (depth == 1 || depth == 4) return Exactly(transparent ? 8 : depth);
      return depth == 2 || depth == 8 ? Exactly(8) : kNoBits;
    case 2:  // colour
      return depth == 8 ? Exactly(transparent ? 32 : 24) : depth == 16 ? Exactly(transparent ? 64 : 48) : kNoBits;
    case 3:  // a palette
      if (depth == 1 || depth == 4) return Exactly(transparent ? 8 : depth);
      return depth == 2 || depth == 8 ? Exactly(8) : kNoBits;
    case 4:  // grey and alpha
    case 6:  // colour and alpha
      return depth == 8 ? Exactly(32) : depth == 16 ? Exactly(64) : kNoBits;
    default: return kNoBits;
  }
}

// The bits of the image whose header chunk (IHDR, a PNG's or one inside a
// network graphic) starts at `at`: its colour type and depth, and whether a
// transparency chunk comes before its data.
Bits PngBitsAt(const Bytes& b, std::size_t at) {
  if (!b.Has(at + 8, 10)) return kNoBits;
  const std::uint32_t depth = b.data[at + 16], colourType = b.data[at + 17];
  bool transparent = false;
  while (b.Has(at, 8) && !b.Is(at + 4, "IDAT") && !b.Is(at + 4, "IEND")) {
    if (b.Is(at + 4, "tRNS")) transparent = true;
    const std::size_t length = b.Be32(at);
    if (!b.Has(at + 8, length)) break;
    at += 12 + length;
  }
  return PngBits(colourType, depth, transparent);
}

ImageHeaderFacts PngFacts(const Bytes& b) {
  const ImageHeaderSize size = PngAt(b, 0);
  if (size.kind != HeaderSizeKind::kFound) return {};
  return Facts(size, PngBitsAt(b, 8));
}

// A JPEG network graphic's header chunk at `at`: grey in 8 bits, colour in
// 24, colour and alpha in 32.
Bits JngBitsAt(const Bytes& b, std::size_t at) {
  if (!b.Has(at + 8, 9)) return kNoBits;
  switch (b.data[at + 16]) {
    case 8: return Exactly(8);
    case 10: return Exactly(24);
    case 14: return Exactly(32);
    default: return Between(8, 32);
  }
}

ImageHeaderFacts JngFacts(const Bytes& b) {
  if (!b.Has(8, 24) || !b.Is(12, "JHDR")) return {};
  return FactsOf(b.Be32(16), b.Be32(20), JngBitsAt(b, 8));
}

// The bits a pixel of a bitmap's info header, which the library keeps.
Bits BmpBits(const Bytes& b) {
  const std::uint32_t bits = b.Le32(14) == 12 ? b.Le16(24) : b.Le16(28);
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 ? Exactly(bits) : kNoBits;
}

// The first image of the directory: a PNG's, or its info header's count.
Bits IcoBits(const Bytes& b) {
  const Bytes first{b.data + b.Le32(6 + 12), b.Le32(6 + 8)};
  if (IsPngAt(first, 0)) return PngBitsAt(first, 8);
  const std::uint32_t bits = first.Le16(14);
  return bits == 16 ? Between(16, 32) : Exactly(bits);
}

// The first frame's own colour table, else the file's: a table of two
// colours in 1 bit, of up to sixteen in 4, of more in 8.
Bits GifBits(const Bytes& b, std::size_t frame) {
  const std::uint8_t flags = b.data[frame + 9] & 0x80 ? b.data[frame + 9] : b.data[10];
  if (!(flags & 0x80)) return Between(1, 8);
  const std::uint32_t tableBits = (flags & 7u) + 1;
  return Exactly(tableBits == 1 ? 1 : tableBits <= 4 ? 4 : 8);
}

// Bytes of one, two, three or four channels: grey, grey and alpha (kept as
// colour and alpha), colour, colour and alpha, whether the rows are stored
// verbatim (storage 0) or in runs (1). The header's fourth byte is the bytes
// a channel: two a channel, or a storage of no known kind, settle a bound only.
Bits SgiBits(const Bytes& b) {
  const std::uint32_t channels = b.Be16(4) < 3 ? 1 : b.Be16(10);
  const std::uint8_t storage = b.data[2], bytesPerChannel = b.data[3];
  if (storage > 1 || bytesPerChannel != 1) return Between(8, 64);
  return channels == 1 ? Exactly(8) : channels == 2 || channels == 4 ? Exactly(32) : channels == 3 ? Exactly(24)
                                                                                                  : Between(8, 32);
}

// Compressed blocks are expanded to colour and alpha; other pixels keep
// the header's count.
Bits DdsBits(const Bytes& b) {
  if (b.Le32(80) & 4) return Exactly(32);
  const std::uint32_t bits = b.Le32(88);
  return bits == 24 || bits == 32 ? Exactly(bits) : Between(8, 32);
}

// The first image's header inside a network graphic.
Bits MngBits(const Bytes& b) {
  for (std::size_t at = 8; b.Has(at, 8);) {
    if (b.Is(at + 4, "IHDR")) return PngBitsAt(b, at);
    if (b.Is(at + 4, "JHDR")) return JngBitsAt(b, at);
    const std::size_t length = b.Be32(at);
    if (!b.Has(at + 8, length)) break;
    at += 12 + length;
  }
  return kNoBits;
}

// The components of a code stream's size marker at `at`: their count and
// the first one's precision.
Bits J2kBitsAt(const Bytes& b, std::size_t at) {
  if (!b.Has(at + 40, 3)) return kNoBits;
  const std::uint32_t components = b.Be16(at + 40), precision = (b.data[at + 42] & 0x7Fu) + 1;
  return ChannelBits(components, precision <= 8 ? 8 : precision <= 16 ? 16 : 0);
}

// The image header box of a JP2 (or a bare code stream).
Bits Jp2Bits(const Bytes& b) {
  if (b.Has(0, 2) && b.Be16(0) == 0xFF4F) return J2kBitsAt(b, 0);
  for (Box top = BoxAt(b, 0, b.size); top.ok; top = BoxAt(b, top.end, b.size)) {
    if (std::memcmp(top.type, "jp2h", 4) != 0) continue;
    for (Box inner = BoxAt(b, top.contents, top.end); inner.ok; inner = BoxAt(b, inner.end, top.end)) {
      if (std::memcmp(inner.type, "ihdr", 4) != 0 || inner.end - inner.contents < 11) continue;
      const std::uint32_t components = b.Be16(inner.contents + 8), depth = b.data[inner.contents + 10];
      if (depth == 0xFF) return Between(8, 64);  // each component its own
      const std::uint32_t precision = (depth & 0x7Fu) + 1;
      return ChannelBits(components, precision <= 8 ? 8 : precision <= 16 ? 16 : 0);
    }
  }
  return kNoBits;
}

// A bitmap header's planes: up to eight a colour map's index, else colour.
Bits IffBits(const Bytes& b) {
  for (std::size_t at = 12; b.Has(at, 8);) {
    const std::size_t length = b.Be32(at + 4);
    if (b.Is(at, "BMHD") && b.Has(at + 8, 9)) {
      const std::uint32_t planes = b.data[at + 16];
      return planes <= 8 ? Exactly(8) : planes == 24 || planes == 32 ? Exactly(planes) : Between(8, 32);
    }
    if (!b.Has(at + 8, length)) break;
    at += 8 + length + (length & 1);
  }
  return kNoBits;
}

// A pixmap of up to 256 colours in 8 bits, of more in colour.
Bits XpmBits(const Bytes& b) {
  CText c{std::string_view(reinterpret_cast<const char*>(b.data), b.size)};
  std::string_view values;
  std::uint64_t width = 0, height = 0, colours = 0;
  if (!NextCString(c, values)) return kNoBits;
  CText v{values};
  if (!v.SkipBlanks() || !CNumber(v, width) || !v.SkipBlanks() || !CNumber(v, height) || !v.SkipBlanks() ||
      !CNumber(v, colours))
    return kNoBits;
  return colours <= 256 ? Exactly(8) : Between(24, 32);
}

// The document's mode, depth and channels: grey, indexed and bitmap
// documents in 8 bits (or grey in 16 and 32), colour and CMYK (turned into
// colour) with alpha where a channel more is there.
Bits PsdBits(const Bytes& b) {
  const std::uint32_t channels = b.Be16(12), depth = b.Be16(22), mode = b.Be16(24);
  switch (mode) {
    case 1: return depth == 8 || depth == 16 || depth == 32 ? Exactly(depth) : Between(1, 32);
    case 2: return Exactly(8);
    case 3: case 4: {
      const std::uint32_t colour = mode == 3 ? 3 : 4;
      if (depth == 8) return Exactly(channels > colour ? 32 : 24);
      if (depth == 16) return channels > colour ? Exactly(64) : mode == 3 ? Exactly(48) : Between(48, 64);
      return Between(24, 128);
    }
    default: return Between(1, 128);
  }
}

// What the header of a format the decoder walks itself says of the bits
// (its size is the walk's).
Bits WalkedBits(int format, const Bytes& b) {
  switch (format) {
    case FIF_BMP: return BmpBits(b);
    case FIF_ICO: return IcoBits(b);
    case FIF_SGI: return SgiBits(b);
    case FIF_DDS: return DdsBits(b);
    case FIF_MNG: return MngBits(b);
    case FIF_J2K: return J2kBitsAt(b, 0);
    case FIF_JP2: return Jp2Bits(b);
    case FIF_WBMP: case FIF_XBM: return Exactly(1);
    case FIF_PICT: return Between(1, 32);
    case FIF_IFF: return IffBits(b);
    case FIF_XPM: return XpmBits(b);
    case FIF_KOALA: return Exactly(4);  // sixteen colours
    case FIF_PSD: return PsdBits(b);
    default: return kNoBits;
  }
}

}  // namespace

std::string ImageFormatName(int format) {
  if (format >= 0 && format < kImageFormatCount) return kFormatNames[format];
  return "format " + std::to_string(format);
}

int ImageFormatBySignature(const std::uint8_t* bytes, std::size_t size) {
  if (!bytes) return -1;
  const Bytes b{bytes, size};
  for (const Signature& s : kSignatures)
    if (b.Has(0, s.bytes.size()) && std::memcmp(bytes, s.bytes.data(), s.bytes.size()) == 0) return s.format;
  return -1;
}

namespace {

// The extensions the library reads each format by when its bytes show none,
// lower case, each taken by the first format that lists it (held to the
// library's own look-up by tests/platform/image_answer_test.cpp).
struct Extension {
  std::string_view extension;
  int format;
};
constexpr Extension kExtensions[] = {
    {"bmp", FIF_BMP},    {"ico", FIF_ICO},     {"jpg", FIF_JPEG},   {"jif", FIF_JPEG},    {"jpeg", FIF_JPEG},
    {"jpe", FIF_JPEG},   {"jng", FIF_JNG},     {"koa", FIF_KOALA},  {"iff", FIF_IFF},     {"lbm", FIF_IFF},
    {"mng", FIF_MNG},    {"pbm", FIF_PBM},     {"pcd", FIF_PCD},    {"pcx", FIF_PCX},     {"pgm", FIF_PGM},
    {"png", FIF_PNG},    {"ppm", FIF_PPM},     {"ras", FIF_RAS},    {"tga", FIF_TARGA},   {"targa", FIF_TARGA},
    {"tif", FIF_TIFF},   {"tiff", FIF_TIFF},   {"wap", FIF_WBMP},   {"wbmp", FIF_WBMP},   {"wbm", FIF_WBMP},
    {"psd", FIF_PSD},    {"psb", FIF_PSD},     {"cut", FIF_CUT},    {"xbm", FIF_XBM},     {"xpm", FIF_XPM},
    {"dds", FIF_DDS},    {"gif", FIF_GIF},     {"hdr", FIF_HDR},    {"g3", FIF_FAXG3},    {"sgi", FIF_SGI},
    {"rgb", FIF_SGI},    {"rgba", FIF_SGI},    {"bw", FIF_SGI},     {"exr", FIF_EXR},     {"j2k", FIF_J2K},
    {"j2c", FIF_J2K},    {"jp2", FIF_JP2},     {"pfm", FIF_PFM},    {"pct", FIF_PICT},    {"pict", FIF_PICT},
    {"pic", FIF_PICT},   {"3fr", FIF_RAW},     {"arw", FIF_RAW},    {"bay", FIF_RAW},     {"bmq", FIF_RAW},
    {"cap", FIF_RAW},    {"cine", FIF_RAW},    {"cr2", FIF_RAW},    {"crw", FIF_RAW},     {"cs1", FIF_RAW},
    {"dc2", FIF_RAW},    {"dcr", FIF_RAW},     {"drf", FIF_RAW},    {"dsc", FIF_RAW},     {"dng", FIF_RAW},
    {"erf", FIF_RAW},    {"fff", FIF_RAW},     {"ia", FIF_RAW},     {"iiq", FIF_RAW},     {"k25", FIF_RAW},
    {"kc2", FIF_RAW},    {"kdc", FIF_RAW},     {"mdc", FIF_RAW},    {"mef", FIF_RAW},     {"mos", FIF_RAW},
    {"mrw", FIF_RAW},    {"nef", FIF_RAW},     {"nrw", FIF_RAW},    {"orf", FIF_RAW},     {"pef", FIF_RAW},
    {"ptx", FIF_RAW},    {"pxn", FIF_RAW},     {"qtk", FIF_RAW},    {"raf", FIF_RAW},     {"raw", FIF_RAW},
    {"rdc", FIF_RAW},    {"rw2", FIF_RAW},     {"rwl", FIF_RAW},     {"rwz", FIF_RAW},    {"sr2", FIF_RAW},
    {"srf", FIF_RAW},    {"srw", FIF_RAW},     {"sti", FIF_RAW},    {"x3f", FIF_RAW},     {"webp", FIF_WEBP},
    {"jxr", FIF_JXR},    {"wdp", FIF_JXR},     {"hdp", FIF_JXR},
    // The library takes its formats' own names as extensions too.
    {"koala", FIF_KOALA}, {"pbmraw", FIF_PBMRAW}, {"pgmraw", FIF_PGMRAW}, {"ppmraw", FIF_PPMRAW},
    {"jpeg-xr", FIF_JXR},
};

// A compressed surface (DXT1, DXT3, DXT5) is read in blocks of 4 x 4
// pixels: the library gives the whole blocks only, each side cut down to a
// multiple of 4.
ImageHeaderFacts DdsFacts(const Bytes& b, ImageHeaderFacts facts) {
  if (facts.kind == HeaderSizeKind::kFound && (b.Le32(80) & 4)) {
    facts.width &= ~std::uint64_t{3};
    facts.height &= ~std::uint64_t{3};
  }
  return facts;
}

}  // namespace

int ImageFormatByName(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return -1;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const Extension& e : kExtensions)
    if (e.extension == extension) return e.format;
  return -1;
}

bool SameImageFormatFamily(int a, int b) {
  auto portable = [](int f) {
    return f == FIF_PBM || f == FIF_PBMRAW || f == FIF_PGM || f == FIF_PGMRAW || f == FIF_PPM || f == FIF_PPMRAW;
  };
  return a == b || (portable(a) && portable(b));
}

bool ImageFormatTakenByName(int format) { return format == FIF_RAW || format == FIF_JXR || format == FIF_KOALA; }

bool ShowsKoalaLoadAddress(int format, const std::uint8_t* bytes, std::size_t size) {
  return format == FIF_KOALA && bytes && size >= 2 && bytes[0] == 0x00 && bytes[1] == 0x60;
}

ImageHeaderFacts ReadImageHeaderFacts(int format, const std::uint8_t* bytes, std::size_t size) {
  if (!bytes) return {};
  const Bytes b{bytes, size};
  const ImageHeaderSize walked = ReadImageHeaderSize(format, bytes, size);
  if (walked.kind != HeaderSizeKind::kNotRead) {
    if (format == FIF_GIF && walked.kind == HeaderSizeKind::kFound) {
      // The library gives the first frame, whatever the screen around it.
      const std::size_t at = GifFirstFrame(b);
      ImageHeaderFacts facts = FactsOf(b.Le16(at + 5), b.Le16(at + 7), GifBits(b, at));
      facts.walked = true;
      return facts;
    }
    ImageHeaderFacts facts = Facts(walked, walked.kind == HeaderSizeKind::kFound ? WalkedBits(format, b) : kNoBits);
    facts.walked = true;
    return format == FIF_DDS ? DdsFacts(b, facts) : facts;
  }
  switch (format) {
    case FIF_PNG: return PngFacts(b);
    case FIF_JPEG: return JpegFacts(b);
    case FIF_JNG: return JngFacts(b);
    case FIF_TIFF: return TiffFacts(b);
    case FIF_TARGA: return TargaFacts(b);
    case FIF_PCX: return PcxFacts(b);
    case FIF_RAS: return SunRasterFacts(b);
    case FIF_PBM: case FIF_PBMRAW: case FIF_PGM: case FIF_PGMRAW: case FIF_PPM: case FIF_PPMRAW: case FIF_PFM:
      return PortableFacts(b);
    case FIF_HDR: return HdrFacts(b);
    case FIF_WEBP: return WebpFacts(b);
    case FIF_CUT: return CutFacts(b);
    case FIF_EXR: return ExrFacts(b);
    // The library reads a photo CD's base image, in colour, whatever the
    // file holds besides.
    case FIF_PCD: return FactsOf(768, 512, Exactly(24));
    default: return {};
  }
}

}  // namespace pl3
