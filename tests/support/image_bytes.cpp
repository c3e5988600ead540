/*
 * Builds small pictures with known pixels and writes them out as whole files in many image
 * formats, so that what a reader decodes can be compared with the source. A pixel is 0xRRGGBB and
 * the top row comes first in memory; the writers reverse rows, reorder colours, pad and pack as
 * their formats demand. An Out gathers binary bytes in either byte order, and sizes or offsets
 * that a header needs are computed, or the body built, before the header is written. Palette
 * formats take their colours from PictureColours and their pixels from Indexes, and both must be
 * given the same picture. PNG, MNG and JNG files start from bytes made by a PNG helper or by the
 * image library's encoder.
 */
#include "tests/support/image_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/image_files.h"
#include "tests/support/png_bytes.h"

namespace pl3test {
namespace {

// Bytes appended in either order.
struct Out {
  std::string s;
  // Keeps the low byte only, so the wider writers can pass a value without masking it first.
  void U8(std::uint32_t v) { s += static_cast<char>(v & 0xFF); }
  void Le16(std::uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void Le32(std::uint32_t v) {
    Le16(v & 0xFFFF);
    Le16(v >> 16);
  }
  void Le64(std::uint64_t v) {
    Le32(static_cast<std::uint32_t>(v));
    Le32(static_cast<std::uint32_t>(v >> 32));
  }
  void Be16(std::uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  void Be32(std::uint32_t v) {
    Be16(v >> 16);
    Be16(v & 0xFFFF);
  }
  // Takes the bits of the float as an integer, so the bytes come out little-endian whatever the
  // host's own order.
  void LeFloat(float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    Le32(v);
  }
  void Zeros(std::size_t n) { s.append(n, '\0'); }
  void Text(const std::string& t) { s += t; }
  std::size_t Size() const { return s.size(); }
};

std::uint32_t Red(std::uint32_t c) { return (c >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t c) { return c & 0xFF; }
// Splits at half of the largest sum, 765: 0x808080 adds up to 384 and so counts as white.
bool IsBlack(std::uint32_t c) { return Red(c) + Green(c) + Blue(c) < 384; }

void Rgb(Out& o, std::uint32_t c) {
  o.U8(Red(c));
  o.U8(Green(c));
  o.U8(Blue(c));
}
void Bgr(Out& o, std::uint32_t c) {
  o.U8(Blue(c));
  o.U8(Green(c));
  o.U8(Red(c));
}

// The index of each pixel in the picture's colours, top row first.
std::vector<std::uint8_t> Indexes(const Picture& p, const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint8_t> out;
  // A colour missing from the list would get the index one past its end, so the list has to come
  // from PictureColours of the same picture.
  for (std::uint32_t c : p.pixels)
    out.push_back(static_cast<std::uint8_t>(std::find(colours.begin(), colours.end(), c) - colours.begin()));
  return out;
}

// PackBits of one row: runs of three or more alike, literals between.
std::string PackBits(const std::uint8_t* row, std::size_t size) {
  // A run of n is written as 257 - n and the byte, a literal of n as n - 1 and its bytes. So 5 5 5
  // 7 8 becomes FE 05 01 07 08. Both lengths stop at 128, the most that the count byte can
  // express.
  std::string out;
  std::size_t at = 0;
  while (at < size) {
    std::size_t same = 1;
    while (at + same < size && same < 128 && row[at + same] == row[at]) ++same;
    if (same >= 3) {
      out += static_cast<char>(257 - same);
      out += static_cast<char>(row[at]);
      at += same;
      continue;
    }
    std::size_t literal = 0;
    while (at + literal < size && literal < 128) {
      // Looks up to three bytes ahead, and ends the literal where a run worth packing starts. The
      // first byte always passes, since a run of three there was taken above, so the literal is
      // never empty and its count never falls below zero.
      std::size_t ahead = 1;
      while (at + literal + ahead < size && ahead < 3 && row[at + literal + ahead] == row[at + literal]) ++ahead;
      if (ahead >= 3) break;
      ++literal;
    }
    out += static_cast<char>(literal - 1);
    out.append(reinterpret_cast<const char*>(row + at), literal);
    at += literal;
  }
  return out;
}

std::string Hex2(std::uint32_t v) {
  static const char* kDigits = "0123456789ABCDEF";
  return std::string{kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

std::string PnmHeader(const char* magic, const Picture& p, bool maximum) {
  // The comment line makes a reader show that it skips comments. Bitmaps (P1 and P4) have no
  // maximum sample value, so their header ends after the size.
  return std::string(magic) + "\n# made by the tests\n" + std::to_string(p.width) + " " + std::to_string(p.height) +
         "\n" + (maximum ? "255\n" : "");
}

// A PNG-style chunk: length, type, data and the CRC of type and data.
void Chunk(Out& o, const char* type, const std::string& data) {
  o.Be32(static_cast<std::uint32_t>(data.size()));
  // The type must have four characters, as exactly that many are taken. The length before it
  // leaves the type out, while the checksum covers it.
  const std::string body = std::string(type, 4) + data;
  o.Text(body);
  o.Be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The chunks of a PNG (without its signature), as type and data.
std::vector<std::pair<std::string, std::string>> PngChunksOf(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> chunks;
  // Starts behind the 8 signature bytes. A chunk takes 12 bytes besides its data: length, type and
  // checksum. With an IHDR of 13 data bytes the next chunk starts at 8 + 12 + 13 = 33. The
  // checksum is dropped, because Chunk computes it anew.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(png.data() + at);
    const std::size_t length = (std::size_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    chunks.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
    at += 12 + length;
  }
  return chunks;
}

}  // namespace

// Uses all eight colours, and no more, which lets it fit the 8-entry table of MakeGif. The odd
// width of 7 makes rows of 21 bytes, so formats that align their rows have to pad. Pixel (1, 0)
// has index 3, which is 0x00FF00.
Picture ColourPicture() {
  static const std::uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                           0x0000FF, 0xFFFF00, 0x808080, 0x800080};
  Picture p{7, 5, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(kColours[(x * 3 + y * 5 + (x * y) % 3) % 8]);
  return p;
}

// Red, green and blue are equal, so the grey writers can read the level from the blue byte alone.
// At (6, 4) the sum is 222 + 212 + 11 = 445, which wraps to 189.
Picture GreyPicture() {
  Picture p{7, 5, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t g = static_cast<std::uint32_t>(x * 37 + y * 53 + 11) % 256;
      p.pixels.push_back((g << 16) | (g << 8) | g);
    }
  return p;
}

// Pure black and white, for the formats of one bit a pixel. In the top row x * x % 5 gives 0 1 4 4
// 1 0 1, so the pixels are black, black, white, white, black, black, black.
Picture MonoPicture() {
  Picture p{7, 5, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back((x * x + 3 * y) % 5 < 2 ? 0x000000 : 0xFFFFFF);
  return p;
}

// Four plain areas of 32 by 16 pixels. Their edges fall on multiples of 16, so an 8 by 8 block of
// a lossy coder holds a single colour.
Picture FlatPicture() {
  Picture p{64, 32, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.pixels.push_back(y < 16 ? (x < 32 ? 0xC03020 : 0x2050C0) : (x < 32 ? 0x30B040 : 0xE0E0E0));
  return p;
}

// Colours come in the order they are first met, which fixes the palette indexes. The list stops at
// 256, the most that a one-byte index can tell apart.
std::vector<std::uint32_t> PictureColours(const Picture& picture) {
  std::vector<std::uint32_t> colours;
  for (std::uint32_t c : picture.pixels)
    if (std::find(colours.begin(), colours.end(), c) == colours.end() && colours.size() < 256) colours.push_back(c);
  return colours;
}

namespace {

// A file header and an information header of 40 bytes, the palette's
// entries counted there; the caller writes the palette and the rows.
void BmpHeaders(Out& o, const Picture& p, std::uint32_t bits, std::uint32_t compression, std::uint32_t colours,
                std::uint32_t dataBytes) {
  // 54 is the 14 bytes of the file header plus the 40 of the information header, and a palette
  // entry takes 4. With 8 colours the rows start at 54 + 32 = 86.
  const std::uint32_t offset = 54 + 4 * colours;
  o.Text("BM");
  o.Le32(offset + dataBytes);
  o.Le32(0);
  o.Le32(offset);
  o.Le32(40);
  o.Le32(p.width);
  o.Le32(p.height);  // rows bottom up
  o.Le16(1);
  o.Le16(bits);
  o.Le32(compression);
  o.Le32(dataBytes);
  // Pixels per metre across and down, about 72 to the inch.
  o.Le32(2835);
  o.Le32(2835);
  o.Le32(colours);
  o.Le32(0);
}

}  // namespace

std::string MakeBmp(const Picture& p) {
  // Rows are padded to a multiple of 4 bytes: 7 pixels take 21 bytes and are stored as 24.
  const std::uint32_t row = (static_cast<std::uint32_t>(p.width) * 3 + 3) / 4 * 4;
  Out o;
  BmpHeaders(o, p, 24, 0, 0, row * p.height);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) Bgr(o, p.At(x, y));
    o.Zeros(row - static_cast<std::uint32_t>(p.width) * 3);
  }
  return o.s;
}

// Writes runs only: a lone pixel is a run of 1, so no literal mode is needed. The runs are built
// first because the headers hold their total size.
std::string MakeRle8Bmp(const Picture& p) {
  const std::vector<std::uint32_t> colours = PictureColours(p);
  const std::vector<std::uint8_t> index = Indexes(p, colours);
  Out data;
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width;) {
      // A run ends with its row at the latest, and its length has to fit in one byte.
      int run = 1;
      while (x + run < p.width && run < 255 && index[y * p.width + x + run] == index[y * p.width + x]) ++run;
      data.U8(static_cast<std::uint32_t>(run));
      data.U8(index[y * p.width + x]);
      x += run;
    }
    // A count of zero introduces a marker instead of a run.
    data.U8(0);
    data.U8(y == 0 ? 1 : 0);  // end of line; end of the bitmap after the top row
  }
  Out o;
  BmpHeaders(o, p, 8, 1, static_cast<std::uint32_t>(colours.size()), static_cast<std::uint32_t>(data.Size()));
  for (std::uint32_t c : colours) {
    Bgr(o, c);
    o.U8(0);
  }
  o.Text(data.s);
  return o.s;
}

std::string MakeIco(const Picture& p) {
  // The mask has one bit a pixel, in rows padded to 32 bits: a width of 7 gives 4 bytes.
  const std::uint32_t maskRow = (static_cast<std::uint32_t>(p.width) + 31) / 32 * 4;
  // The image's size covers its 40-byte header, the 4-byte pixels and the mask. For 7 by 5 that is
  // 40 + 140 + 20 = 200.
  const std::uint32_t image = 40 + 4 * p.width * p.height + maskRow * p.height;
  Out o;
  o.Le16(0);
  o.Le16(1);
  o.Le16(1);
  o.U8(p.width);
  o.U8(p.height);
  o.U8(0);
  o.U8(0);
  o.Le16(1);
  o.Le16(32);
  o.Le32(image);
  // The image begins right after the 6-byte directory header and its one 16-byte entry.
  o.Le32(22);
  o.Le32(40);
  o.Le32(p.width);
  o.Le32(2 * p.height);  // the colour rows and the mask's
  o.Le16(1);
  o.Le16(32);
  o.Zeros(24);
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      Bgr(o, p.At(x, y));
      // Full alpha, so that the pixel is opaque.
      o.U8(255);
    }
  o.Zeros(maskRow * p.height);  // every pixel shown
  return o.s;
}

namespace {

// Type 2 is plain true colour and type 10 the same in runs. The row order announced by `topDown`
// must match the order in which the caller then writes its rows.
void TgaHeader(Out& o, const Picture& p, int type, bool topDown) {
  o.U8(0);
  o.U8(0);
  o.U8(type);
  o.Zeros(5);
  o.Le16(0);
  o.Le16(0);
  o.Le16(p.width);
  o.Le16(p.height);
  o.U8(24);
  o.U8(topDown ? 0x20 : 0);
}

}  // namespace

std::string MakeTga(const Picture& p) {
  Out o;
  TgaHeader(o, p, 2, false);
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) Bgr(o, p.At(x, y));
  return o.s;
}

// Rows are written top first, unlike in MakeTga, so the two files cover both orders. Packets stop
// at the end of a row.
std::string MakeRleTga(const Picture& p) {
  Out o;
  TgaHeader(o, p, 10, true);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width;) {
      int same = 1;
      while (x + same < p.width && same < 128 && p.At(x + same, y) == p.At(x, y)) ++same;
      if (same >= 2) {
        // The high bit marks a run and the other seven hold the length less one, hence at most 128
        // pixels: three alike give 0x82 and one pixel.
        o.U8(0x80 | (same - 1));
        Bgr(o, p.At(x, y));
        x += same;
        continue;
      }
      // Literal pixels up to the first that starts a run.
      int literal = 1;
      // Stops before a pixel that equals its right neighbour, so A B B becomes a literal of one
      // and a run of two. The last pixel of a row has no neighbour and joins the literal.
      while (x + literal < p.width && literal < 128 &&
             !(x + literal + 1 < p.width && p.At(x + literal, y) == p.At(x + literal + 1, y)))
        ++literal;
      o.U8(literal - 1);
      for (int k = 0; k < literal; ++k) Bgr(o, p.At(x + k, y));
      x += literal;
    }
  }
  return o.s;
}

std::string MakeTiff(const Picture& p) {
  // Everything has a fixed place: the directory at 8, the three sample sizes at 8 + 2 + 120 + 4 =
  // 134, and the pixels at 140. `entries` must equal the number of entry calls below, or these
  // offsets no longer hold.
  const std::uint32_t entries = 10, ifd = 8, bits = ifd + 2 + 12 * entries + 4, strip = bits + 6;
  const std::uint32_t stripBytes = static_cast<std::uint32_t>(p.width * p.height * 3);
  Out o;
  o.Text("II");
  o.Le16(42);
  o.Le32(ifd);
  o.Le16(entries);
  auto entry = [&o](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
    o.Le16(tag);
    o.Le16(type);
    o.Le32(count);
    // A single 16-bit value sits in the first two bytes of the 4-byte field. Three of them do not
    // fit there, so the field holds their offset instead, as for tag 258.
    if (type == 3 && count == 1) {
      o.Le16(value);
      o.Le16(0);
    } else {
      o.Le32(value);
    }
  };
  // Tags must stand in ascending order.
  entry(256, 3, 1, static_cast<std::uint32_t>(p.width));
  entry(257, 3, 1, static_cast<std::uint32_t>(p.height));
  entry(258, 3, 3, bits);  // 8, 8, 8 at `bits`
  entry(259, 3, 1, 1);     // no compression
  entry(262, 3, 1, 2);     // RGB
  entry(273, 4, 1, strip);
  entry(277, 3, 1, 3);
  entry(278, 3, 1, static_cast<std::uint32_t>(p.height));
  entry(279, 4, 1, stripBytes);
  entry(284, 3, 1, 1);  // chunky
  // A next-directory offset of zero: the file holds one picture.
  o.Le32(0);
  o.Le16(8);
  o.Le16(8);
  o.Le16(8);
  for (std::uint32_t c : p.pixels) Rgb(o, c);
  return o.s;
}

std::string MakePlainPpm(const Picture& p) {
  // Samples are decimal text, separated by blanks. Their varying widths and the doubled blanks
  // make a reader split on any amount of white space.
  std::string s = PnmHeader("P3", p, true);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.At(x, y);
      s += std::to_string(Red(c)) + " " + std::to_string(Green(c)) + " " + std::to_string(Blue(c)) + "  ";
    }
    s += "\n";
  }
  return s;
}

std::string MakeRawPpm(const Picture& p) {
  Out o;
  // The samples start straight after the newline that ends the header.
  o.Text(PnmHeader("P6", p, true));
  for (std::uint32_t c : p.pixels) Rgb(o, c);
  return o.s;
}

std::string MakePlainPgm(const Picture& p) {
  std::string s = PnmHeader("P2", p, true);
  for (int y = 0; y < p.height; ++y) {
    // Takes the blue byte as the grey level, which is right only when the three channels are
    // equal, as in GreyPicture.
    for (int x = 0; x < p.width; ++x) s += std::to_string(Blue(p.At(x, y))) + " ";
    s += "\n";
  }
  return s;
}

std::string MakeRawPgm(const Picture& p) {
  Out o;
  o.Text(PnmHeader("P5", p, true));
  // Blue stands for grey here too, in one byte a pixel.
  for (std::uint32_t c : p.pixels) o.U8(Blue(c));
  return o.s;
}

std::string MakePlainPbm(const Picture& p) {
  std::string s = PnmHeader("P1", p, false);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) s += IsBlack(p.At(x, y)) ? "1 " : "0 ";  // 1 is black
    s += "\n";
  }
  return s;
}

std::string MakeRawPbm(const Picture& p) {
  Out o;
  o.Text(PnmHeader("P4", p, false));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; x += 8) {
      std::uint32_t byte = 0;
      for (int k = 0; k < 8 && x + k < p.width; ++k)
        if (IsBlack(p.At(x + k, y))) byte |= 0x80u >> k;
      o.U8(byte);
    }
  return o.s;
}

std::string MakePcx(const Picture& p) {
  // The line length of a plane has to be even: 7 pixels take 8 bytes, the last one zero.
  const int rowBytes = (p.width + 1) / 2 * 2;
  Out o;
  o.U8(10);
  o.U8(5);
  o.U8(1);
  o.U8(8);
  o.Le16(0);
  o.Le16(0);
  // The window holds the last column and row, not the size, so 7 by 5 is stored as 6 and 4.
  o.Le16(p.width - 1);
  o.Le16(p.height - 1);
  o.Le16(72);
  o.Le16(72);
  o.Zeros(48);
  o.U8(0);
  o.U8(3);
  o.Le16(rowBytes);
  o.Le16(1);
  o.Le16(0);
  o.Le16(0);
  // Fills the header up to its fixed 128 bytes.
  o.Zeros(54);
  for (int y = 0; y < p.height; ++y)
    for (int plane = 0; plane < 3; ++plane) {
      std::vector<std::uint8_t> line(static_cast<std::size_t>(rowBytes), 0);
      for (int x = 0; x < p.width; ++x) line[x] = static_cast<std::uint8_t>(p.At(x, y) >> (16 - 8 * plane));
      for (int x = 0; x < rowBytes;) {
        int same = 1;
        while (x + same < rowBytes && same < 63 && line[x + same] == line[x]) ++same;
        // The two top bits mark a count, so a lone byte of 0xC0 or more needs a count of 1 before
        // it, or it would be read as one: 0xFF is written C1 FF. Six bits remain for the count,
        // hence the limit of 63.
        if (same > 1 || line[x] >= 0xC0) o.U8(0xC0 | static_cast<std::uint32_t>(same));
        o.U8(line[x]);
        x += same;
      }
    }
  return o.s;
}

std::string MakeSunRaster(const Picture& p) {
  // Rows are padded to an even number of bytes: 21 becomes 22.
  const std::uint32_t row = (static_cast<std::uint32_t>(p.width) * 3 + 1) / 2 * 2;
  Out o;
  o.Be32(0x59A66A95);
  o.Be32(p.width);
  o.Be32(p.height);
  o.Be32(24);
  o.Be32(row * p.height);
  o.Be32(1);  // standard: blue, green, red
  o.Be32(0);
  o.Be32(0);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) Bgr(o, p.At(x, y));
    o.Zeros(row - static_cast<std::uint32_t>(p.width) * 3);
  }
  return o.s;
}

// Rows are grouped by channel, all of red first, then green, then blue. They are packed before
// anything is written, because the tables of offsets and lengths come ahead of the data.
std::string MakeSgi(const Picture& p) {
  const std::uint32_t tables = static_cast<std::uint32_t>(p.height) * 3;
  std::vector<std::string> rows;
  for (int channel = 0; channel < 3; ++channel)
    for (int y = p.height - 1; y >= 0; --y) {  // row 0 is the bottom row
      std::string row;
      // The low seven bits hold the count, so the width must stay below 128. The zero added after
      // the pixels ends the row.
      row += static_cast<char>(0x80 | p.width);  // one literal run of the whole row
      for (int x = 0; x < p.width; ++x) row += static_cast<char>(p.At(x, y) >> (16 - 8 * channel));
      row += '\0';
      rows.push_back(row);
    }
  Out o;
  o.Be16(474);
  o.U8(1);  // runs
  o.U8(1);
  o.Be16(3);
  o.Be16(p.width);
  o.Be16(p.height);
  o.Be16(3);
  o.Be32(0);
  o.Be32(255);
  o.Zeros(4 + 80);
  o.Be32(0);
  o.Zeros(404);
  // The data follow the 512-byte header and two tables of 4-byte entries. With 5 rows there are 15
  // entries in each, so the first row starts at 512 + 120 = 632. Packed rows of 1 + 7 + 1 = 9
  // bytes put the second at 641.
  std::uint32_t at = 512 + 8 * tables;
  for (const std::string& row : rows) {
    o.Be32(at);
    at += static_cast<std::uint32_t>(row.size());
  }
  for (const std::string& row : rows) o.Be32(static_cast<std::uint32_t>(row.size()));
  for (const std::string& row : rows) o.Text(row);
  return o.s;
}

std::string MakeXbm(const Picture& p) {
  std::string s = "#define pic_width " + std::to_string(p.width) + "\n#define pic_height " + std::to_string(p.height) +
                  "\nstatic unsigned char pic_bits[] = {\n";
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; x += 8) {
      // The bit order is the reverse of MakeRawPbm's: the top row of MonoPicture is 0x73 here.
      // Unused bits stay zero, and only the very last byte goes without a comma.
      std::uint32_t byte = 0;
      for (int k = 0; k < 8 && x + k < p.width; ++k)
        if (IsBlack(p.At(x + k, y))) byte |= 1u << k;  // the leftmost pixel in the lowest bit
      s += "   0x" + Hex2(byte) + (y + 1 == p.height && x + 8 >= p.width ? "" : ",");
    }
  return s + " };\n";
}

std::string MakeXpm(const Picture& p) {
  const std::vector<std::uint32_t> colours = PictureColours(p);
  const std::vector<std::uint8_t> index = Indexes(p, colours);
  std::string s = "/* XPM */\nstatic char *pic[] = {\n/* columns rows colours characters-per-pixel */\n\"" +
                  std::to_string(p.width) + " " + std::to_string(p.height) + " " + std::to_string(colours.size()) +
                  " 1\",\n";
  // The pixel's character is 'a' plus its index, so the top row of ColourPicture reads abcdefg.
  // This suits at most 30 colours, as 'a' + 29 is '~', the last printable ASCII character.
  for (std::size_t i = 0; i < colours.size(); ++i)
    s += "\"" + std::string(1, static_cast<char>('a' + i)) + " c #" + Hex2(Red(colours[i])) + Hex2(Green(colours[i])) +
         Hex2(Blue(colours[i])) + "\",\n";
  for (int y = 0; y < p.height; ++y) {
    s += "\"";
    for (int x = 0; x < p.width; ++x) s += static_cast<char>('a' + index[y * p.width + x]);
    s += y + 1 < p.height ? "\",\n" : "\"\n";
  }
  return s + "};\n";
}

std::string MakePict(const Picture& p) {
  const std::vector<std::uint32_t> colours = PictureColours(p);
  const std::vector<std::uint8_t> index = Indexes(p, colours);
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(p.width) + 1) / 2 * 2;
  // Top, left, bottom, right. The same frame serves as picture bounds, clip region, source and
  // destination, so the pixels are drawn without scaling.
  auto rect = [&p](Out& o) {
    o.Be16(0);
    o.Be16(0);
    o.Be16(p.height);
    o.Be16(p.width);
  };
  Out o;
  // A file starts with 512 bytes that are not part of the picture itself.
  o.Zeros(512);
  o.Be16(0);  // the size word, which version 2 leaves unused
  rect(o);
  o.Be16(0x0011);  // version 2
  o.Be16(0x02FF);
  o.Be16(0x0C00);  // its header: 72 dpi, the frame
  o.Be16(0xFFFE);
  o.Be16(0);
  o.Be32(0x00480000);
  o.Be32(0x00480000);
  rect(o);
  o.Be32(0);
  o.Be16(0x0001);  // the clip region: the frame
  o.Be16(10);
  rect(o);
  o.Be16(0x0098);  // PackBitsRect
  // The high bit says that a pixel map with a colour table follows, not a one-bit bitmap.
  o.Be16(0x8000 | rowBytes);
  rect(o);
  o.Be16(0);  // pixel map version
  o.Be16(0);  // pack type: PackBits rows
  o.Be32(0);
  o.Be32(0x00480000);
  o.Be32(0x00480000);
  o.Be16(0);  // indexed
  o.Be16(8);
  o.Be16(1);
  o.Be16(8);
  o.Be32(0);
  o.Be32(0);
  o.Be32(0);
  o.Be32(0);  // the colour table: seed, flags, size - 1, entries
  o.Be16(0);
  o.Be16(static_cast<std::uint32_t>(colours.size() - 1));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    o.Be16(static_cast<std::uint32_t>(i));
    // Multiplying by 257 repeats the byte in both halves of the 16-bit value: 0x80 becomes 0x8080
    // and 0xFF becomes 0xFFFF.
    o.Be16(Red(colours[i]) * 257);
    o.Be16(Green(colours[i]) * 257);
    o.Be16(Blue(colours[i]) * 257);
  }
  rect(o);
  rect(o);
  o.Be16(0);  // copy
  for (int y = 0; y < p.height; ++y) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    std::copy(index.begin() + y * p.width, index.begin() + (y + 1) * p.width, row.begin());
    // Rows shorter than 8 bytes are stored unpacked and without a count. A width of 7 is padded to
    // 8 and so does get packed.
    if (rowBytes < 8) {
      o.Text(std::string(row.begin(), row.end()));
      continue;
    }
    const std::string packed = PackBits(row.data(), row.size());
    // The count is one byte, which suits narrow rows only.
    o.U8(static_cast<std::uint32_t>(packed.size()));
    o.Text(packed);
  }
  if (o.Size() % 2) o.U8(0);  // opcodes start on even bytes
  o.Be16(0x00FF);
  return o.s;
}

std::string MakeWbmp(const Picture& p) {
  Out o;
  o.U8(0);
  o.U8(0);
  // Sizes are stored in groups of seven bits whose high bit announces another group, so one byte
  // is enough only for sides below 128.
  o.U8(static_cast<std::uint32_t>(p.width));
  o.U8(static_cast<std::uint32_t>(p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; x += 8) {
      std::uint32_t byte = 0;
      for (int k = 0; k < 8 && x + k < p.width; ++k)
        if (!IsBlack(p.At(x + k, y))) byte |= 0x80u >> k;  // 1 is white
      o.U8(byte);
    }
  return o.s;
}

// Works for pictures of at most 8 colours, since the table has 8 entries and a pixel's index must
// stay below the clear code.
std::string MakeGif(const Picture& p) {
  const std::vector<std::uint32_t> colours = PictureColours(p);
  const std::vector<std::uint8_t> index = Indexes(p, colours);
  Out o;
  o.Text("GIF89a");
  o.Le16(p.width);
  o.Le16(p.height);
  o.U8(0xF2);  // a global table of 8 colours
  o.U8(0);
  o.U8(0);
  for (std::size_t i = 0; i < 8; ++i) {
    // The table's length is fixed by the flags above, so missing colours are filled with black.
    Rgb(o, i < colours.size() ? colours[i] : 0);
  }
  o.U8(0x2C);
  o.Le16(0);
  o.Le16(0);
  o.Le16(p.width);
  o.Le16(p.height);
  o.U8(0);
  o.U8(3);  // codes of 3 bits: 4 bits on the wire
  // Every pixel as its own code, the table cleared every four so that the
  // codes stay 4 bits wide.
  std::string codes;
  std::uint32_t bits = 0, held = 0;
  auto put = [&](std::uint32_t code) {
    // Codes fill each byte from its lowest bit. The start of ColourPicture, codes 8 0 1 2 3 8 4 5,
    // becomes the bytes 08 21 83 54.
    bits |= code << held;
    held += 4;
    while (held >= 8) {
      codes += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      held -= 8;
    }
  };
  for (std::size_t i = 0; i < index.size(); ++i) {
    // With 3-bit pixels, 8 clears the table and 9 ends the data. New entries start at 10, and four
    // pixels add too few to reach 16, where codes would grow to 5 bits.
    if (i % 4 == 0) put(8);
    put(index[i]);
  }
  put(9);
  // An odd number of codes leaves half a byte waiting. The 35 pixels take 9 clears and an end
  // code, 45 codes in all, so 23 bytes.
  if (held) codes += static_cast<char>(bits & 0xFF);
  // Data travel in blocks led by a one-byte length, hence 255 at most; a block of length zero
  // closes them.
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    o.U8(static_cast<std::uint32_t>(n));
    o.Text(codes.substr(at, n));
  }
  o.U8(0);
  o.U8(0x3B);
  return o.s;
}

std::string MakeIlbm(const Picture& p) {
  const std::vector<std::uint32_t> colours = PictureColours(p);
  const std::vector<std::uint8_t> index = Indexes(p, colours);
  // A row of one plane is padded to 16 bits, so 7 pixels take 2 bytes.
  const int rowBytes = (p.width + 15) / 16 * 2;
  Out header;
  header.Be16(p.width);
  header.Be16(p.height);
  header.Be16(0);
  header.Be16(0);
  header.U8(8);  // planes
  header.U8(0);
  header.U8(0);  // no compression
  header.U8(0);
  header.Be16(0);
  header.U8(1);
  header.U8(1);
  header.Be16(p.width);
  header.Be16(p.height);
  Out map;
  // Eight planes can address 256 colours, so the map is filled up to that number with black.
  for (int i = 0; i < 256; ++i) {
    Rgb(map, i < static_cast<int>(colours.size()) ? colours[i] : 0);
  }
  Out body;
  for (int y = 0; y < p.height; ++y)
    for (int plane = 0; plane < 8; ++plane)
      for (int byte = 0; byte < rowBytes; ++byte) {
        std::uint32_t v = 0;
        for (int k = 0; k < 8; ++k) {
          const int x = byte * 8 + k;
          // Each plane carries one bit of every index in the row, the lowest bit in plane 0, with
          // the leftmost pixel in the highest bit of a byte. Index 5 sets its pixel in planes 0
          // and 2.
          if (x < p.width && ((index[y * p.width + x] >> plane) & 1)) v |= 0x80u >> k;
        }
        body.U8(v);
      }
  Out form;
  form.Text("ILBM");
  form.Text("BMHD");
  form.Be32(static_cast<std::uint32_t>(header.Size()));
  form.Text(header.s);
  form.Text("CMAP");
  form.Be32(static_cast<std::uint32_t>(map.Size()));
  form.Text(map.s);
  form.Text("BODY");
  form.Be32(static_cast<std::uint32_t>(body.Size()));
  form.Text(body.s);
  if (body.Size() % 2) form.U8(0);
  Out o;
  o.Text("FORM");
  // The length counts the form type and the chunks, but not these first 8 bytes.
  o.Be32(static_cast<std::uint32_t>(form.Size()));
  o.Text(form.s);
  return o.s;
}

// A pixel is one byte, taken from the blue channel, so the picture should be grey. The width must
// stay below 128, because the high bit of the count would mean a run.
std::string MakeCut(const Picture& p) {
  Out o;
  o.Le16(p.width);
  o.Le16(p.height);
  o.Le16(0);
  for (int y = 0; y < p.height; ++y) {
    Out line;
    line.U8(static_cast<std::uint32_t>(p.width));  // a literal run of the row
    for (int x = 0; x < p.width; ++x) line.U8(Blue(p.At(x, y)));
    line.U8(0);
    // Each row is led by its packed size: count, pixels and closing zero, 9 bytes for a width of
    // 7.
    o.Le16(static_cast<std::uint32_t>(line.Size()));
    o.Text(line.s);
  }
  return o.s;
}

std::string MakeDds(const Picture& p) {
  Out o;
  o.Text("DDS ");
  o.Le32(124);
  o.Le32(0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  o.Le32(p.height);
  o.Le32(p.width);
  o.Le32(p.width * 4);
  o.Le32(0);
  o.Le32(0);
  o.Zeros(44);
  o.Le32(32);
  o.Le32(0x40 | 0x1);  // RGB with alpha
  o.Le32(0);
  o.Le32(32);
  // Masks for red, green, blue and alpha in a little-endian word. They match the bytes written
  // below: blue, green, red, then 255.
  o.Le32(0x00FF0000);
  o.Le32(0x0000FF00);
  o.Le32(0x000000FF);
  o.Le32(0xFF000000);
  o.Le32(0x1000);  // a texture
  o.Zeros(16);
  for (std::uint32_t c : p.pixels) {
    Bgr(o, c);
    o.U8(255);
  }
  return o.s;
}

std::string MakeHdr(const Picture& p) {
  Out o;
  o.Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(p.height) + " +X " + std::to_string(p.width) +
         "\n");
  for (std::uint32_t c : p.pixels) {  // flat: fewer than 8 pixels a row are never in runs
    const double r = Red(c) / 255.0, g = Green(c) / 255.0, b = Blue(c) / 255.0;
    const double v = std::max(r, std::max(g, b));
    // Black is four zero bytes. Leaving here also keeps the division below from dividing by zero.
    if (v < 1e-32) {
      o.Le32(0);
      continue;
    }
    int e = 0;
    // frexp splits v into a fraction from 0.5 up to 1 and a power of two, so the largest channel
    // lands between 128 and 255. White has the fraction 0.5 and exponent 1, which gives the bytes
    // 128 128 128 129.
    const double scale = std::frexp(v, &e) * 256.0 / v;
    o.U8(static_cast<std::uint32_t>(r * scale));
    o.U8(static_cast<std::uint32_t>(g * scale));
    o.U8(static_cast<std::uint32_t>(b * scale));
    o.U8(static_cast<std::uint32_t>(e + 128));
  }
  return o.s;
}

std::string MakePfm(const Picture& p) {
  Out o;
  // The minus sign of the scale is what announces little-endian floats. Rows run from the bottom
  // up.
  o.Text("PF\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n-1.0\n");  // little-endian
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.At(x, y);
      o.LeFloat(static_cast<float>(Red(c) / 255.0));
      o.LeFloat(static_cast<float>(Green(c) / 255.0));
      o.LeFloat(static_cast<float>(Blue(c) / 255.0));
    }
  return o.s;
}

std::string MakeExr(const Picture& p) {
  Out o;
  o.Le32(20000630);
  o.Le32(2);  // single part scan lines
  auto attribute = [&o](const char* name, const char* type, const std::string& value) {
    // The zero bytes are added as characters, since a terminator within a literal would end the
    // text there.
    o.Text(std::string(name) + '\0' + type + '\0');
    o.Le32(static_cast<std::uint32_t>(value.size()));
    o.Text(value);
  };
  Out channels;
  // Channels are listed in alphabetical order, and the scan lines below must store their samples
  // in that same order.
  for (const char* name : {"B", "G", "R"}) {
    channels.Text(std::string(name) + '\0');
    channels.Le32(2);  // 32-bit float
    channels.Zeros(4);
    channels.Le32(1);
    channels.Le32(1);
  }
  // An empty name ends the channel list, just as the single zero byte after the last attribute
  // ends the header.
  channels.U8(0);
  Out box;
  box.Le32(0);
  box.Le32(0);
  // The box names its last column and row, so both are one less than the size.
  box.Le32(static_cast<std::uint32_t>(p.width - 1));
  box.Le32(static_cast<std::uint32_t>(p.height - 1));
  Out one, centre;
  one.LeFloat(1.0f);
  centre.LeFloat(0.0f);
  centre.LeFloat(0.0f);
  attribute("channels", "chlist", channels.s);
  attribute("compression", "compression", std::string(1, '\0'));
  attribute("dataWindow", "box2i", box.s);
  attribute("displayWindow", "box2i", box.s);
  attribute("lineOrder", "lineOrder", std::string(1, '\0'));
  attribute("pixelAspectRatio", "float", one.s);
  attribute("screenWindowCenter", "v2f", centre.s);
  attribute("screenWindowWidth", "float", one.s);
  o.U8(0);
  const std::uint32_t lineBytes = static_cast<std::uint32_t>(p.width) * 3 * 4;
  // A table with one 8-byte offset a row stands between the header and the lines. Each line has 8
  // bytes of its own, row number and size, before the samples: for a width of 7 the lines start 8
  // + 84 = 92 bytes apart.
  const std::uint64_t first = o.Size() + 8 * static_cast<std::uint64_t>(p.height);
  for (int y = 0; y < p.height; ++y) o.Le64(first + static_cast<std::uint64_t>(y) * (8 + lineBytes));
  for (int y = 0; y < p.height; ++y) {
    o.Le32(static_cast<std::uint32_t>(y));
    o.Le32(lineBytes);
    for (int shift : {0, 8, 16})  // blue, green, red
      for (int x = 0; x < p.width; ++x) o.LeFloat(static_cast<float>(((p.At(x, y) >> shift) & 0xFF) / 255.0));
  }
  return o.s;
}

std::string MakePng(const Picture& p) {
  std::vector<std::uint8_t> rows;
  // Bare rows, top first, with neither padding nor filter bytes.
  for (std::uint32_t c : p.pixels) rows.insert(rows.end(), {static_cast<std::uint8_t>(Red(c)),
                                                             static_cast<std::uint8_t>(Green(c)),
                                                             static_cast<std::uint8_t>(Blue(c))});
  const std::vector<std::uint8_t> png = MakePngBytes(p.width, p.height, 8, 2, rows);
  return std::string(png.begin(), png.end());
}

std::string MakeMng(const Picture& p) {
  Out o;
  o.Text("\x8AMNG\r\n\x1A\n");
  Out header;
  header.Be32(p.width);
  header.Be32(p.height);
  header.Be32(1);  // ticks a second
  header.Be32(1);  // layers
  header.Be32(1);  // frames
  header.Be32(0);  // play time
  header.Be32(0x41);  // a simple profile
  Chunk(o, "MHDR", header.s);
  // Puts the whole chunk sequence of a PNG of the same picture between MHDR and MEND, without the
  // PNG signature.
  for (const auto& [type, data] : PngChunksOf(MakePng(p))) Chunk(o, type.c_str(), data);
  Chunk(o, "MEND", "");
  return o.s;
}

// Ignores the picture given: the result is a plain white image of fixed size, in a file of 2 +
// 10000 + 1 = 10003 bytes.
std::string MakeKoala(const Picture&) {
  Out o;
  o.Le16(0x6000);  // the load address
  o.Zeros(8000 + 1000 + 1000);  // bitmap, screen and colour memory: every pixel the background's
  o.U8(1);  // the background: white
  return o.s;
}

// Returns an empty string when the encoder reports failure. The rows are packed without padding,
// so the stride passed on is exactly three bytes a pixel.
std::string EncodeWithLibrary(const Picture& p, int format) {
  std::vector<std::uint8_t> rows;  // blue, green, red; scan line 0 is the bottom row
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x)
      rows.insert(rows.end(), {static_cast<std::uint8_t>(Blue(p.At(x, y))), static_cast<std::uint8_t>(Green(p.At(x, y))),
                               static_cast<std::uint8_t>(Red(p.At(x, y)))});
  std::vector<std::uint8_t> out;
  if (!pl3::EncodeImageRows(rows.data(), p.width, p.height, static_cast<std::size_t>(p.width) * 3, format, nullptr, out))
    return {};
  return std::string(out.begin(), out.end());
}

std::string MakeJng(const Picture& p) {
  const std::string jpeg = EncodeWithLibrary(p, pl3::kImageFormatJpeg);
  // Passes a failed encoding on as an empty result, not as a file without image data.
  if (jpeg.empty()) return {};
  Out o;
  o.Text("\x8BJNG\r\n\x1A\n");
  Out header;
  header.Be32(p.width);
  header.Be32(p.height);
  header.U8(10);  // colour
  header.U8(8);
  header.U8(8);   // Huffman-coded baseline
  header.U8(0);
  header.U8(0);   // no alpha
  header.U8(0);
  header.U8(0);
  header.U8(0);
  Chunk(o, "JHDR", header.s);
  // The complete JPEG stream goes into one chunk. JPEG is lossy, so decoded pixels may differ a
  // little from the picture's.
  Chunk(o, "JDAT", jpeg);
  Chunk(o, "IEND", "");
  return o.s;
}

}  // namespace pl3test
