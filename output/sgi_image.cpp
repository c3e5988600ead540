// The SGI image decoder and the texture table. Everything here works on the
// file's bytes: every offset, length and run is checked against the file and
// the row before it is used, so a damaged or hostile file is refused, never
// read past.
#include "output/sgi_image.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>

#include "platform/file_checks.h"
#include "platform/reset_hooks.h"

namespace {

constexpr std::uint16_t kSgiMagic = 474;
constexpr std::size_t kSgiHeaderBytes = 512;
// A texture larger than this is not one the 3D view can use; refusing it
// keeps a header's sizes from asking for gigabytes.
constexpr std::size_t kSgiMaxPixelBytes = std::size_t{64} << 20;
// A file is read whole: the header, the run tables (2 MB at most) and the
// rows, which run-length coding makes at most a little longer than stored
// verbatim. A larger file is refused unread.
constexpr std::uint64_t kSgiMaxFileBytes = 2 * kSgiMaxPixelBytes;

std::array<TextureEntry, MAX_TEXTURES>& TextureTable() {
  static std::array<TextureEntry, MAX_TEXTURES> table;
  return table;
}

void ClearTable() { TextureTable().fill(TextureEntry{}); }
const bool gTextureTableReset = pl3::RegisterGlobalReset(&ClearTable);

std::uint16_t Big16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Big32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool IsRunLength(const SgiImage& image) { return (image.type >> 8) == 1; }

// The run tables: ysize * zsize row starts, then as many row lengths,
// big-endian from offset 512, turned to host order. Every row must lie
// inside the file.
bool ReadRunTables(SgiImage* image) {
  const std::size_t rows = std::size_t{image->ysize} * image->zsize;
  const std::size_t end = kSgiHeaderBytes + 2 * rows * 4;
  if (end > image->file.size()) return false;
  image->runTablesEnd = static_cast<std::uint32_t>(end);
  image->rowStart.resize(rows);
  image->rowSize.resize(rows);
  const std::uint8_t* starts = image->file.data() + kSgiHeaderBytes;
  const std::uint8_t* sizes = starts + rows * 4;
  for (std::size_t i = 0; i < rows; ++i) {
    image->rowStart[i] = Big32(starts + 4 * i);
    image->rowSize[i] = Big32(sizes + 4 * i);
    if (std::size_t{image->rowStart[i]} + image->rowSize[i] > image->file.size()) return false;
  }
  return true;
}

// The header is sound: the magic, one byte per channel, verbatim or
// run-length storage, 1 to 4 channels, sizes whose pixels fit the limit, and
// a verbatim file holding all its rows.
bool HeaderIsSound(const SgiImage& image) {
  if (image.imagic != kSgiMagic) return false;
  if ((image.type & 0xFF) != 1 || (image.type >> 8) > 1) return false;
  if (image.zsize < 1 || image.zsize > 4 || image.xsize < 1 || image.ysize < 1) return false;
  const std::size_t bytes = std::size_t{image.xsize} * image.ysize * image.zsize;
  if (bytes > kSgiMaxPixelBytes) return false;
  return IsRunLength(image) || kSgiHeaderBytes + bytes <= image.file.size();
}

void NoteAlpha(std::uint8_t alpha, unsigned* flags) {
  if (alpha < 255) *flags |= kAlphaSomeBelowFull;
  if (alpha == 0) *flags |= kAlphaSomeZero;
  if (alpha > 0 && alpha < 255) *flags |= kAlphaSomeBetween;
}

}  // namespace

SgiImage* rgb_open_image_bytes(const std::uint8_t* bytes, std::size_t size) {
  if (size < kSgiHeaderBytes) return nullptr;
  auto* image = new (std::nothrow) SgiImage;
  if (!image) {
    std::fputs("Out of memory!\n", stderr);
    return nullptr;
  }
  image->imagic = Big16(bytes);
  image->type = Big16(bytes + 2);
  image->dim = Big16(bytes + 4);
  image->xsize = Big16(bytes + 6);
  image->ysize = Big16(bytes + 8);
  image->zsize = Big16(bytes + 10);
  image->file.assign(bytes, bytes + size);
  if (!HeaderIsSound(*image) || (IsRunLength(*image) && !ReadRunTables(image))) {
    delete image;
    return nullptr;
  }
  for (auto& row : image->rows) row.assign(image->xsize, 0);
  return image;
}

SgiImage* rgb_open_image(const char* fileName) {
  // A texture line may name a device, a FIFO or a folder: refused unread,
  // with the reason, before the loader's own message.
  std::string bytes;
  const pl3::FileCheck check = pl3::ReadRegularFile(fileName ? fileName : "", kSgiMaxFileBytes, bytes);
  if (!check) {
    if (check.problem != pl3::FileProblem::kMissing)
      std::fprintf(stderr, "%s\n", pl3::FileRefusal(fileName ? fileName : "", check).c_str());
    return nullptr;
  }
  return rgb_open_image_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool rgb_read_row(SgiImage* image, std::uint8_t* buffer, int y, int z) {
  if (y < 0 || y >= image->ysize || z < 0 || z >= image->zsize) return false;
  const std::size_t width = image->xsize;
  const std::size_t index = std::size_t(z) * image->ysize + std::size_t(y);
  if (!IsRunLength(*image)) {
    const std::uint8_t* row = image->file.data() + kSgiHeaderBytes + index * width;
    std::copy(row, row + width, buffer);
    return true;
  }
  // Run-length: a byte b, count = b & 0x7F (0 ends the row); with b & 0x80
  // the next count bytes are copied, else the next byte is repeated count
  // times. A run past the row's width or the row's bytes refuses the row.
  const std::uint8_t* in = image->file.data() + image->rowStart[index];
  const std::uint8_t* inEnd = in + image->rowSize[index];
  std::size_t out = 0;
  std::fill(buffer, buffer + width, std::uint8_t{0});
  while (in < inEnd) {
    const std::uint8_t b = *in++;
    const std::size_t count = b & 0x7F;
    if (count == 0) break;
    if (count > width - out) return false;
    if (b & 0x80) {
      if (count > static_cast<std::size_t>(inEnd - in)) return false;
      std::copy(in, in + count, buffer + out);
      in += count;
    } else {
      if (in >= inEnd) return false;
      std::fill(buffer + out, buffer + out + count, *in++);
    }
    out += count;
  }
  return true;
}

bool rgb_read_image(SgiImage* image, TextureEntry* entry) {
  const std::size_t width = image->xsize;
  const int channels = image->zsize;
  entry->alphaFlags = 0;
  try {
    entry->pixels.assign(width * image->ysize * static_cast<std::size_t>(channels), 0);
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory!\n", stderr);
    return false;
  }
  const bool alphaLast = channels == 2 || channels == 4;
  std::uint8_t* out = entry->pixels.data();
  for (int y = 0; y < image->ysize; ++y) {
    for (int z = 0; z < channels; ++z)
      if (!rgb_read_row(image, image->rows[z].data(), y, z)) return false;
    for (std::size_t x = 0; x < width; ++x) {
      for (int z = 0; z < channels; ++z) *out++ = image->rows[z][x];
      if (alphaLast) NoteAlpha(image->rows[channels - 1][x], &entry->alphaFlags);
    }
  }
  return true;
}

void rgb_close_image(SgiImage* image) { delete image; }

int rgb_load_texture(const char* fileName) {
  std::printf("Loading texture: %s\n", fileName);
  int index = 0;
  while (index < MAX_TEXTURES && TextureTable()[index].used) ++index;
  if (index == MAX_TEXTURES) {
    std::fputs("out of texture space - change MAX_TEXTURES in texture.c\n", stderr);
    return -1;
  }
  SgiImage* image = rgb_open_image(fileName);
  if (!image) {
    std::fputs("error opening rgb file\n", stderr);
    return -1;
  }
  TextureEntry& entry = TextureTable()[index];
  entry.width = image->xsize;
  entry.height = image->ysize;
  entry.components = image->zsize;
  const bool read = rgb_read_image(image, &entry);
  rgb_close_image(image);
  if (!read) {
    std::fputs("error opening rgb file\n", stderr);
    entry = TextureEntry{};
    return -1;
  }
  entry.used = true;
  std::printf("loaded texture %dx%d (%d)\n", entry.width, entry.height, entry.components);
  return index;
}

TextureEntry* TextureTableEntry(int index) {
  if (index < 0 || index >= MAX_TEXTURES || !TextureTable()[index].used) return nullptr;
  return &TextureTable()[index];
}

void rgb_free_texture(int index) {
  if (index >= 0 && index < MAX_TEXTURES) TextureTable()[index] = TextureEntry{};
}
