// Small images in the formats the image library reads, written by the tests
// themselves from one picture, byte by byte as each format's published
// description lays it out (and, for the compressed formats the tests have no
// writer of, encoded by the library in this process). The readers' tests
// decode them and compare the pixels with the picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pl3test {

// Pixels 0x00RRGGBB, the top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// 7 x 5 pictures (an odd width, so that rows are padded): eight colours, the
// red, green and blue of each among 0, 128 and 255; grey levels; black and
// white. Each is laid out so that a row or column taken in the wrong order
// shows.
Picture ColourPicture();
Picture GreyPicture();
Picture MonoPicture();
// 64 x 32: four flat quarters, each a whole number of the lossy formats'
// blocks, which keep such a picture within a few steps of each colour (and
// large enough for the wavelet formats' levels).
Picture FlatPicture();

// The colours of a picture (first seen first), at most 256.
std::vector<std::uint32_t> PictureColours(const Picture& picture);

using ImageBytesMaker = std::string (*)(const Picture& picture);

// Uncompressed and run-length forms of the simple formats.
std::string MakeBmp(const Picture& picture);          // 24 bits, rows bottom up
std::string MakeRle8Bmp(const Picture& picture);      // 8 bits in runs, a palette
std::string MakeIco(const Picture& picture);          // one 32-bit icon with its mask
std::string MakeTga(const Picture& picture);          // 24 bits, rows bottom up
std::string MakeRleTga(const Picture& picture);       // 24 bits in runs, rows top down
std::string MakeTiff(const Picture& picture);         // little-endian, one strip of RGB
std::string MakePlainPpm(const Picture& picture);     // P3
std::string MakeRawPpm(const Picture& picture);       // P6
std::string MakePlainPgm(const Picture& picture);     // P2 (a grey picture)
std::string MakeRawPgm(const Picture& picture);       // P5 (a grey picture)
std::string MakePlainPbm(const Picture& picture);     // P1 (a black and white picture)
std::string MakeRawPbm(const Picture& picture);       // P4 (a black and white picture)
std::string MakePcx(const Picture& picture);          // three planes in runs
std::string MakeSunRaster(const Picture& picture);    // 24 bits, rows padded to 16 bits
std::string MakeSgi(const Picture& picture);          // three channels in runs
std::string MakeXbm(const Picture& picture);          // a black and white picture
std::string MakeXpm(const Picture& picture);          // a colour per character
std::string MakePict(const Picture& picture);         // version 2, 8 bits in PackBits rows, a colour table
std::string MakeWbmp(const Picture& picture);         // a black and white picture
std::string MakeGif(const Picture& picture);          // 8 colours in LZW codes
std::string MakeIlbm(const Picture& picture);         // 8 planes, a colour map
std::string MakeCut(const Picture& picture);          // a grey picture in runs
std::string MakeDds(const Picture& picture);          // 32 bits with masks
std::string MakeHdr(const Picture& picture);          // flat RGBE
std::string MakePfm(const Picture& picture);          // floats, rows bottom up
std::string MakeExr(const Picture& picture);          // float channels, no compression
std::string MakePng(const Picture& picture);          // RGB
std::string MakeMng(const Picture& picture);          // one PNG image inside
std::string MakeKoala(const Picture& picture);        // 320 x 200 of the background colour only
// Encoded by the image library in this process (format number, default
// flags); empty when it cannot write the format.
std::string EncodeWithLibrary(const Picture& picture, int format);
std::string MakeJng(const Picture& picture);          // a JPEG image inside

}  // namespace pl3test
