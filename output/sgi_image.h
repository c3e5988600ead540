// SGI image files (512-byte header, planar channels, verbatim or run-length
// rows) decoded into the program-wide texture table that AC3D models fill.
// This half has no OpenGL in it: the decoder works on the file's bytes, so it
// runs headless and under the fuzzer. ac_bind_texture (output/ac3d_model.h)
// makes the OpenGL texture of an entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int MAX_TEXTURES = 100;

// Alpha flags of a texture entry.
constexpr unsigned kAlphaSomeBelowFull = 1;   // some alpha below 255
constexpr unsigned kAlphaSomeZero = 2;        // some alpha equal to 0
constexpr unsigned kAlphaSomeBetween = 16;    // some alpha strictly between 0 and 255

// An open image: the header, the file's bytes and, for a run-length file,
// its row tables (host order).
struct SgiImage {
  std::uint16_t imagic = 0;
  std::uint16_t type = 0;
  std::uint16_t dim = 0;
  std::uint16_t xsize = 0;
  std::uint16_t ysize = 0;
  std::uint16_t zsize = 0;
  std::vector<std::uint8_t> file;
  std::vector<std::uint8_t> rows[5];  // a row buffer per channel, the fifth for alpha
  std::uint32_t runTablesEnd = 0;     // 512 + 2 * ysize * zsize * 4
  std::vector<std::uint32_t> rowStart;
  std::vector<std::uint32_t> rowSize;
};

// One texture: pixels with 8-bit channels interleaved, rows bottom first.
struct TextureEntry {
  bool used = false;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t components = 0;
  std::vector<std::uint8_t> pixels;
  unsigned alphaFlags = 0;
  unsigned textureObject = 0;  // the OpenGL texture name, 0 before binding
};

// Opens an image file; null (with a message) when it cannot be read or its
// header is unsound: magic 474, one byte per channel, 1 to 4 channels, run
// tables inside the file.
SgiImage* rgb_open_image(const char* fileName);
// The same over bytes in memory (copied).
SgiImage* rgb_open_image_bytes(const std::uint8_t* bytes, std::size_t size);
// Row y of channel z into buffer (xsize bytes). false when the row lies
// outside the file or its runs overrun the row or the row's bytes.
bool rgb_read_row(SgiImage* image, std::uint8_t* buffer, int y, int z);
// All rows into the entry's pixels, with its alpha flags; false when a row
// cannot be read.
bool rgb_read_image(SgiImage* image, TextureEntry* entry);
void rgb_close_image(SgiImage* image);
// Loads a file into the next free table entry: its index, or -1 (file
// unsound, table full).
int rgb_load_texture(const char* fileName);
// The entry at index, null when out of range or unused.
TextureEntry* TextureTableEntry(int index);
// Frees an entry's pixels and marks it free (its texture object must be
// deleted first: ac_release_texture does both).
void rgb_free_texture(int index);
