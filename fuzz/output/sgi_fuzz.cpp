// SGI textures come from the user's folder: any bytes must either be refused
// at opening or decode, row by row and whole, within the header's sizes,
// without a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "output/sgi_image.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "sgi fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SgiImage* image = rgb_open_image_bytes(data, size);
  if (!image) return 0;
  if (image->zsize < 1 || image->zsize > 4 || image->xsize < 1 || image->ysize < 1) Fail("unsound header opened");
  std::vector<std::uint8_t> row(image->xsize);
  for (int z = 0; z < image->zsize; ++z)
    for (int y = 0; y < image->ysize && y < 64; ++y) rgb_read_row(image, row.data(), y, z);
  TextureEntry entry;
  if (rgb_read_image(image, &entry) &&
      entry.pixels.size() != std::size_t{image->xsize} * image->ysize * image->zsize)
    Fail("pixels differ from the header's sizes");
  if (image->zsize % 2 == 1 && entry.alphaFlags != 0) Fail("alpha flags without an alpha channel");
  rgb_close_image(image);
  return 0;
}
