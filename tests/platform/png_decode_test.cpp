// PNG bytes decoded in memory: every colour type reaches blue, green, red,
// alpha rows bottom row first; transparency counts as alpha; damaged or
// oversized images are refused.
#include <gtest/gtest.h>

#include <vector>

#include "platform/image_files.h"
#include "tests/support/png_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The pixel (x, y), y counted from the top, as {b, g, r, a}.
std::vector<int> Pixel(const pl3::DecodedPng& png, int x, int y) {
  // The buffer holds the bottom row first, so y is flipped before indexing: in a 2 x 2 image pixel
  // (0, 0) starts at byte 4 * (1 * 2 + 0) = 8. Nothing checks x and y, which must lie inside an
  // image already decoded.
  const std::size_t i = 4 * (static_cast<std::size_t>(png.height - 1 - y) * png.width + x);
  return {png.bgra[i], png.bgra[i + 1], png.bgra[i + 2], png.bgra[i + 3]};
}

// The samples go in as R, G, B, A with the top row first, so the top left pixel 1, 2, 3, 4 must
// read back as {3, 2, 1, 4}.
TEST(DecodePngBytes, RgbaRowsComeBottomRowFirst) {
  const Bytes png = pl3test::MakePngBytes(2, 2, 8, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  pl3::DecodedPng out;
  ASSERT_TRUE(pl3::DecodePngBytes(png.data(), png.size(), out));
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.height, 2);
  EXPECT_TRUE(out.hasAlpha);
  EXPECT_EQ(Pixel(out, 0, 0), (std::vector<int>{3, 2, 1, 4}));
  EXPECT_EQ(Pixel(out, 1, 1), (std::vector<int>{15, 14, 13, 16}));
  // Byte 0 is the blue of pixel (0, 1), whose samples were 9, 10, 11, 12.
  EXPECT_EQ(out.bgra[0], 11) << "the first row held is the bottom row";
}

TEST(DecodePngBytes, GreyAndRgbAreOpaque) {
  pl3::DecodedPng out;
  const Bytes grey = pl3test::MakePngBytes(3, 1, 8, 0, {0, 128, 255});
  ASSERT_TRUE(pl3::DecodePngBytes(grey.data(), grey.size(), out));
  EXPECT_FALSE(out.hasAlpha);
  EXPECT_EQ(Pixel(out, 1, 0), (std::vector<int>{128, 128, 128, 255}));
  // A 16-bit sample takes two bytes, so this one RGB pixel needs six. Only its alpha is checked
  // below, which leaves open how the colours are reduced to 8 bits.
  const Bytes rgb16 = pl3test::MakePngBytes(1, 1, 16, 2, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  ASSERT_TRUE(pl3::DecodePngBytes(rgb16.data(), rgb16.size(), out));
  EXPECT_FALSE(out.hasAlpha);
  EXPECT_EQ(Pixel(out, 0, 0)[3], 255);
}

TEST(DecodePngBytes, PaletteTransparencyIsAlpha) {
  // Entry 0 is red with alpha 0, entry 1 green with alpha 255; the two pixels use one entry each.
  const pl3test::PngChunks chunks = {{"PLTE", {255, 0, 0, 0, 255, 0}}, {"tRNS", {0, 255}}};
  const Bytes png = pl3test::MakePngBytes(2, 1, 8, 3, {0, 1}, chunks);
  pl3::DecodedPng out;
  ASSERT_TRUE(pl3::DecodePngBytes(png.data(), png.size(), out));
  EXPECT_TRUE(out.hasAlpha);
  EXPECT_EQ(Pixel(out, 0, 0)[3], 0);
  EXPECT_EQ(Pixel(out, 1, 0), (std::vector<int>{0, 255, 0, 255}));
}

TEST(DecodePngBytes, RefusesWhatIsNotAWholePngOfASaneSize) {
  pl3::DecodedPng out;
  // A stale width, so that the zero expected below shows that a refusal clears the result.
  out.width = 9;
  const Bytes good = pl3test::MakePngBytes(4, 4, 8, 2, Bytes(48, 7));
  // The signature and header chunk take 8 + 25 = 33 bytes, so the cut falls 7 bytes into the next
  // chunk: the size is known but the pixels are not there.
  const Bytes cut(good.begin(), good.begin() + 40);
  EXPECT_FALSE(pl3::DecodePngBytes(cut.data(), cut.size(), out));
  EXPECT_EQ(out.width, 0);
  EXPECT_TRUE(out.bgra.empty());
  const Bytes text = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_FALSE(pl3::DecodePngBytes(text.data(), text.size(), out));
  EXPECT_FALSE(pl3::DecodePngBytes(nullptr, 10, out));
  // One pixel too wide but only one row high, so the side alone is the ground for refusal, not the
  // amount of data.
  const Bytes wide = pl3test::MakePngBytes(pl3::kMaxDecodedPngSide + 1, 1, 8, 0, Bytes(pl3::kMaxDecodedPngSide + 1, 0));
  EXPECT_FALSE(pl3::DecodePngBytes(wide.data(), wide.size(), out));
}

// A 2 x 1 24-bit BMP: blue then red, rows bottom first, padded to 4 bytes.
Bytes MakeBmpBytes() {
  Bytes b = {'B', 'M'};
  // BMP fields are little-endian: 54 goes out as 54, 0, 0, 0.
  auto put32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&b](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  // The file is 14 bytes of file header, 40 of information header and 8 of pixels; the pixels
  // therefore start at 54.
  put32(54 + 8);
  put32(0);
  put32(54);
  put32(40);
  put32(2);
  put32(1);
  put16(1);
  put16(24);
  put32(0);
  put32(8);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // Two pixels of three bytes make 6, and two zeros pad the row to 8.
  for (std::uint8_t v : {255, 0, 0, 0, 0, 255, 0, 0}) b.push_back(v);
  return b;
}

TEST(DecodeImageBytes, TakesOtherFormatsThatDecodePngBytesRefuses) {
  const Bytes bmp = MakeBmpBytes();
  pl3::DecodedPng out;
  // The same bytes are refused here first, so the success that follows cannot come from the PNG
  // decoder alone.
  EXPECT_FALSE(pl3::DecodePngBytes(bmp.data(), bmp.size(), out));
  ASSERT_TRUE(pl3::DecodeImageBytes(bmp.data(), bmp.size(), out));
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.height, 1);
  EXPECT_EQ(Pixel(out, 0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(out, 1, 0), (std::vector<int>{0, 0, 255, 255}));
  const Bytes png = pl3test::MakePngBytes(1, 1, 8, 0, {9});
  EXPECT_TRUE(pl3::DecodeImageBytes(png.data(), png.size(), out));
  const Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_FALSE(pl3::DecodeImageBytes(text.data(), text.size(), out));
}

}  // namespace

namespace {

// Encoded pixels come back from the decoder unchanged, top row at the top;
// nothing to encode gives no bytes.
TEST(EncodePngBytes, RoundTripsThroughTheDecoder) {
  // Each word is 0xRRGGBB with a zero top byte, yet alpha must come back as 255. The words
  // 0x000000 and 0xFFFFFF are the skipped ones and must not turn up in the image.
  const std::uint32_t pixels[] = {0x102030, 0x405060, 0x000000, 0x708090, 0xA0B0C0, 0xFFFFFF};
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(pl3::EncodePngBytes(pixels, 2, 2, 3, png));  // stride 3: the third word of each row is skipped
  pl3::DecodedPng out;
  ASSERT_TRUE(pl3::DecodePngBytes(png.data(), png.size(), out));
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(Pixel(out, 0, 0), (std::vector<int>{0x30, 0x20, 0x10, 255}));
  EXPECT_EQ(Pixel(out, 1, 0), (std::vector<int>{0x60, 0x50, 0x40, 255}));
  EXPECT_EQ(Pixel(out, 0, 1), (std::vector<int>{0x90, 0x80, 0x70, 255}));
  EXPECT_EQ(Pixel(out, 1, 1), (std::vector<int>{0xC0, 0xB0, 0xA0, 255}));
  // The buffer still holds the earlier encoding, so finding it empty shows that a failed call
  // clears it.
  EXPECT_FALSE(pl3::EncodePngBytes(pixels, 0, 2, 3, png));
  EXPECT_TRUE(png.empty());
  EXPECT_FALSE(pl3::EncodePngBytes(nullptr, 2, 2, 2, png));
}

}  // namespace

namespace {

// Both compressions give back the pixels they were given; the fastest one
// really is another encoding (the zlib level reaches the library), not the
// default's bytes again.
TEST(EncodePngBytes, FastestCompressionKeepsThePixels) {
  constexpr int kSide = 96;
  std::vector<std::uint32_t> pixels(kSide * kSide);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // A fixed seed and wrapping unsigned arithmetic give the same noise on every run.
    state = state * 1664525u + 1013904223u;
    // Seven pixels of one colour alternate with fourteen of noise: i = 0 to 6 are plain, 7 to 20
    // noise, 21 to 27 plain again. The shift drops the generator's low bits, which repeat soonest.
    pixels[i] = (i / 7) % 3 == 0 ? 0x196106u : (state >> 8) & 0xFFFFFFu;
  }
  Bytes fast, usual;
  ASSERT_TRUE(pl3::EncodePngBytes(pixels.data(), kSide, kSide, kSide, fast, pl3::PngCompression::Fastest));
  ASSERT_TRUE(pl3::EncodePngBytes(pixels.data(), kSide, kSide, kSide, usual));
  EXPECT_NE(fast, usual);
  for (const Bytes* png : {&fast, &usual}) {
    pl3::DecodedPng out;
    ASSERT_TRUE(pl3::DecodePngBytes(png->data(), png->size(), out));
    ASSERT_EQ(out.width, kSide);
    ASSERT_EQ(out.height, kSide);
    // ASSERT stops at the first wrong pixel, so a broken encoding does not report all 9216.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kSide + x];
        ASSERT_EQ(Pixel(out, x, y), (std::vector<int>{static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                                      static_cast<int>(p >> 16), 255}))
            << x << ", " << y;
      }
  }
}

}  // namespace
