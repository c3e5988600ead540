// Small Photoshop documents made in the tests: a header, colour data (a
// palette for an indexed one), a resolution resource (and a thumbnail
// resource when asked), an empty layer section and the merged image, raw or
// in PackBits runs, so that the readers' tables can damage one part at a
// time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pl3test {

struct PsdShape {
  std::uint32_t width = 6;
  std::uint32_t height = 4;
  std::uint32_t channels = 3;
  std::uint32_t depth = 8;
  std::uint32_t mode = 3;  // 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK
  bool runs = true;        // PackBits rows (else raw)
  bool noOpRuns = false;   // each row in runs starts and ends with the no-op code 128, which the format allows
  std::uint32_t thumbnail = 0;  // a thumbnail resource of this id (1033 or 1036), holding...
  std::string thumbnailJpeg;    // ...these JPEG bytes
};

struct PsdBytes {
  std::string bytes;
  std::size_t resources = 0;    // the resource section's length word
  std::size_t imageData = 0;    // the compression word of the merged image
  std::size_t firstRow = 0;     // the first row's data (its first run byte when in runs)
  std::size_t thumbnail = 0;    // the thumbnail resource's data (its format word)
};

inline void PutBe16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}
inline void PutBe32(std::string& s, std::uint32_t v) {
  PutBe16(s, v >> 16);
  PutBe16(s, v & 0xFFFF);
}

// Each row in runs is one literal run and, for rows of more than 2 bytes,
// a repeat run of its last two bytes (between no-op codes when asked).
inline PsdBytes MakePsd(const PsdShape& shape) {
  PsdBytes psd;
  std::string& s = psd.bytes;
  s = "8BPS";
  PutBe16(s, 1);
  s += std::string(6, '\0');
  PutBe16(s, shape.channels);
  PutBe32(s, shape.height);
  PutBe32(s, shape.width);
  PutBe16(s, shape.depth);
  PutBe16(s, shape.mode);
  if (shape.mode == 2) {
    PutBe32(s, 768);
    for (int i = 0; i < 768; ++i) s += static_cast<char>(i < 256 ? i : 255 - i % 256);
  } else {
    PutBe32(s, 0);
  }
  psd.resources = s.size();
  std::string resources = "8BIM";
  PutBe16(resources, 1005);  // 72 dpi across and down
  resources += std::string(2, '\0');
  PutBe32(resources, 16);
  for (int axis = 0; axis < 2; ++axis) {
    PutBe32(resources, 72u << 16);
    PutBe16(resources, 1);
    PutBe16(resources, 1);
  }
  if (shape.thumbnail != 0) {
    // Its format (JPEG), size, row bytes, total and packed sizes, depth and
    // planes, then the JPEG bytes; padded to an even size.
    resources += "8BIM";
    PutBe16(resources, shape.thumbnail);
    resources += std::string(2, '\0');
    const std::size_t jpeg = shape.thumbnailJpeg.size();
    PutBe32(resources, static_cast<std::uint32_t>(28 + jpeg));
    psd.thumbnail = psd.resources + 4 + resources.size();
    PutBe32(resources, 1);
    PutBe32(resources, 16);
    PutBe32(resources, 16);
    PutBe32(resources, 48);
    PutBe32(resources, 48 * 16);
    PutBe32(resources, static_cast<std::uint32_t>(jpeg));
    PutBe16(resources, 24);
    PutBe16(resources, 1);
    resources += shape.thumbnailJpeg;
    if (jpeg % 2) resources += '\0';
  }
  PutBe32(s, static_cast<std::uint32_t>(resources.size()));
  s += resources;
  PutBe32(s, 0);  // no layers
  psd.imageData = s.size();
  PutBe16(s, shape.runs ? 1 : 0);
  const std::uint32_t rowBytes = (shape.width * shape.depth + 7) / 8;
  const std::uint32_t rows = shape.channels * shape.height;
  auto pixel = [](std::uint32_t row, std::uint32_t x) { return static_cast<char>((row * 37 + x * 11) & 0xFF); };
  if (!shape.runs) {
    psd.firstRow = s.size();
    for (std::uint32_t row = 0; row < rows; ++row)
      for (std::uint32_t x = 0; x < rowBytes; ++x) s += pixel(row, x);
    return psd;
  }
  std::string data;
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::string runs;
    if (shape.noOpRuns) runs += static_cast<char>(128);
    const std::uint32_t literal = rowBytes > 2 ? rowBytes - 2 : rowBytes;  // at most 128 per run
    for (std::uint32_t x = 0; x < literal; x += 128) {
      const std::uint32_t n = literal - x < 128 ? literal - x : 128;
      runs += static_cast<char>(n - 1);
      for (std::uint32_t k = 0; k < n; ++k) runs += pixel(row, x + k);
    }
    if (rowBytes > 2) {
      runs += static_cast<char>(257 - 2);
      runs += pixel(row, rowBytes - 1);
    }
    if (shape.noOpRuns) runs += static_cast<char>(128);
    PutBe16(s, static_cast<std::uint32_t>(runs.size()));
    data += runs;
  }
  psd.firstRow = s.size();
  s += data;
  return psd;
}

}  // namespace pl3test
