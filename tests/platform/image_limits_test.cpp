// Image files and bytes are refused before any pixel is decoded when they
// are no file to read, when their header gives more pixels than the reader
// takes, or when their header is cut short; whole images still load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_files.h"
#include "platform/image_headers.h"
#include "tests/support/bad_files.h"
#include "tests/support/psd_bytes.h"
#include "tests/support/test_paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the low 16 bits of v low byte first over bytes that must already exist, since the vector is
// not grown here. Through Put32, 70000, or 0x00011170, is stored as 70 11 01 00.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A 24-bit BMP whose header gives width x height; its rows are held only
// when they are few.
Bytes Bmp(std::uint32_t width, std::int32_t height) {
  const std::uint32_t row = (width * 3 + 3) / 4 * 4;
  // A negative height, which BMP uses for rows stored top first, counts by its size alone. The
  // lowest 32-bit value must not be passed, as its negation does not fit.
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  // The product is worked out in 64 bits, so a huge height cannot wrap to a small one: 2147483647
  // rows of 4 bytes come to 8589934588, and 8 bytes are held instead. A 2 x 2 image holds its full
  // 16 bytes.
  const std::size_t pixels = rows * row < 4096 ? static_cast<std::size_t>(rows * row) : 8;
  Bytes b(54 + pixels, 0x55);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 6, 0);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, width);
  Put32(b, 22, static_cast<std::uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  // The buffer was filled with 0x55, so the remaining info header fields have to be cleared; left
  // alone, the compression field would not say plain rows.
  for (int i = 30; i < 54; ++i) b[i] = 0;
  return b;
}

// A one-icon ICO of a 32-bit image whose info header gives width x height.
Bytes Ico(std::uint32_t width, std::uint32_t height) {
  // The info header, 16 x 16 pixels of four bytes, and a one-bit mask of 16 rows padded to four
  // bytes make 1128 bytes, whatever width and height are passed.
  const std::uint32_t image = 40 + 16 * 16 * 4 + 16 * 4;
  Bytes b(6 + 16 + image, 0x80);
  Put16(b, 0, 0);
  Put16(b, 2, 1);
  Put16(b, 4, 1);
  // The directory entry keeps saying 16 x 16, so a forged size stands in the info header alone and
  // a reader that went by the directory would miss it.
  b[6] = 16;
  b[7] = 16;
  b[8] = b[9] = 0;
  Put16(b, 10, 1);
  Put16(b, 12, 32);
  Put32(b, 14, image);
  Put32(b, 18, 22);
  Put32(b, 22, 40);
  Put32(b, 26, width);
  Put32(b, 30, 2 * height);  // the colour rows and the mask's
  Put16(b, 34, 1);
  Put16(b, 36, 32);
  for (int i = 38; i < 62; ++i) b[i] = 0;
  return b;
}

// A one-pixel GIF whose screen and first frame are width x height.
Bytes Gif(std::uint32_t width, std::uint32_t height) {
  Bytes b = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,    0,    0xFF, 0xFF,
             0xFF, 0,    0,    0,    0x21, 0xF9, 4,    1,    0,    0,    0,    0,    0x2C, 0,    0,
             0,    0,    1,    0,    1,    0,    0,    2,    2,    0x44, 1,    0,    0x3B};
  // The sizes are overwritten while the packed data still describes a single pixel. Put16 keeps 16
  // bits, so 65535 is the largest size that can be given.
  Put16(b, 6, width);
  Put16(b, 8, height);
  Put16(b, 32, width);
  Put16(b, 34, height);
  return b;
}

// The name's ending matters to the tests: the same text bytes are expected to be a damaged header
// as text.bmp and no readable image as notes.txt.
std::string WriteFixture(const std::string& name, const Bytes& bytes) {
  const std::string path = pl3test::MakeTempDir("image-" + name) + "/" + name;
  pl3test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

const Bytes kCutIco = [] {
  Bytes ico = Ico(16, 16);
  // 30 bytes are the 22 of the directory plus the first 8 of the info header, its own size and the
  // width, so the height is missing.
  ico.resize(30);  // the directory whole, the icon's header cut
  return ico;
}();

struct Case {
  const char* name;
  Bytes bytes;
  const char* why;  // nullptr: the image loads
};

// The limit of 268435456 pixels is 16384 x 16384. 65536 x 65536 is 4294967296, which would be 0 in
// 32 bits, and its negative height is reported without the sign. The tall image has the largest
// signed 32-bit height.
std::vector<Case> Cases() {
  return {
      {"whole.bmp", Bmp(2, 2), nullptr},
      {"whole.ico", Ico(16, 16), nullptr},
      {"whole.gif", Gif(1, 1), nullptr},
      {"tall.bmp", Bmp(1, 2147483647), "it is 1 x 2147483647 pixels, more than the 268435456 pixels an image may have"},
      {"top-down.bmp", Bmp(65536, -65536), "it is 65536 x 65536 pixels, more than the 268435456 pixels an image may have"},
      {"cut.ico", kCutIco, "its header is damaged or cut short"},
      {"forged.ico", Ico(100000, 100000), "it is 100000 x 100000 pixels, more than the 268435456 pixels an image may have"},
      {"huge.gif", Gif(65535, 65535), "it is 65535 x 65535 pixels, more than the 268435456 pixels an image may have"},
      {"text.bmp", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
       "its header is damaged or cut short"},
      {"notes.txt", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
       "it is not an image this program can read"},
  };
}

TEST(ImageLimits, HeadersAreCheckedBeforeAnyPixelIsDecoded) {
  // Each image goes to the decoder, a program started for it.
  const pl3test::HangGuard guard(300);
  for (const Case& c : Cases()) {
    const std::string path = WriteFixture(c.name, c.bytes);
    std::string why;
    const int format = pl3::ImageFileFormat(path.c_str(), &why);
    pl3::ImageFileInfo info;
    pl3::OneBitImage oneBit;
    if (!c.why) {
      ASSERT_NE(format, pl3::kImageFormatUnknown) << c.name << ": " << why;
      EXPECT_TRUE(pl3::ReadImageFileInfo(path.c_str(), format, info, &why)) << c.name << ": " << why;
      EXPECT_GT(info.width, 0) << c.name;
      EXPECT_TRUE(pl3::LoadOneBitImage(path.c_str(), format, oneBit, &why)) << c.name << ": " << why;
      std::vector<std::uint32_t> pixels;
      int w = 0, h = 0;
      EXPECT_TRUE(pl3::ReadImageFile(path.c_str(), pixels, w, h)) << c.name;
      pl3::DecodedPng decoded;
      EXPECT_TRUE(pl3::DecodeImageBytes(c.bytes.data(), c.bytes.size(), decoded)) << c.name;
      continue;
    }
    // A file refused at recognition has its reason by now, and the readers that need a format are
    // skipped. Otherwise recognition passed, and both readers must refuse with that same reason.
    if (format == pl3::kImageFormatUnknown) {
      EXPECT_EQ(why, c.why) << c.name;
    } else {
      // Emptied before each call so that a reason left by the call before cannot satisfy the
      // comparison.
      why.clear();
      EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), format, info, &why)) << c.name;
      EXPECT_EQ(why, c.why) << c.name;
      why.clear();
      EXPECT_FALSE(pl3::LoadOneBitImage(path.c_str(), format, oneBit, &why)) << c.name;
      EXPECT_EQ(why, c.why) << c.name;
    }
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(pl3::ReadImageFile(path.c_str(), pixels, w, h)) << c.name;
    pl3::DecodedPng decoded;
    EXPECT_FALSE(pl3::DecodeImageBytes(c.bytes.data(), c.bytes.size(), decoded)) << c.name;
  }
}

// The bad files are asked for with one byte more than the reader's limit, so an oversized one lies
// just past the edge.
TEST(ImageLimits, PathsThatAreNoFileAreRefusedWithoutWaiting) {
  const pl3test::HangGuard guard;
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("image-bad", pl3::kMaxImageFileBytes + 1)) {
    std::string why;
    EXPECT_EQ(pl3::ImageFileFormat(bad.path.c_str(), &why), pl3::kImageFormatUnknown) << bad.what;
    EXPECT_EQ(why, pl3::FileProblemText({bad.problem, pl3::kMaxImageFileBytes + 1, pl3::kMaxImageFileBytes}))
        << bad.what;
    why.clear();
    pl3::ImageFileInfo info;
    // A format is passed although recognition refused the path, so each reader has to check the
    // file by itself.
    EXPECT_FALSE(pl3::ReadImageFileInfo(bad.path.c_str(), pl3::kImageFormatBmp, info, &why)) << bad.what;
    EXPECT_FALSE(why.empty()) << bad.what;
    pl3::OneBitImage oneBit;
    EXPECT_FALSE(pl3::LoadOneBitImage(bad.path.c_str(), pl3::kImageFormatPng, oneBit)) << bad.what;
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(pl3::ReadImageFile(bad.path.c_str(), pixels, w, h)) << bad.what;
  }
}

// The header readers of the rarer formats: each finds its size, and a cut
// header is damaged rather than read past.
TEST(ImageLimits, OwnHeaderReadersFindTheSizeAndRefuseCutHeaders) {
  const pl3::HeaderSizeKind found = pl3::HeaderSizeKind::kFound, damaged = pl3::HeaderSizeKind::kDamaged;
  Bytes sgi(512, 0);
  // SGI keeps its numbers high byte first: bytes 6 and 7 give width 0x1234 = 4660, bytes 8 and 9
  // height 0x100 = 256.
  sgi[0] = 0x01, sgi[1] = 0xDA, sgi[5] = 2, sgi[6] = 0x12, sgi[7] = 0x34, sgi[8] = 0x01, sgi[9] = 0x00;
  Bytes dds(128, 0);
  dds[0] = 'D', dds[1] = 'D', dds[2] = 'S', dds[3] = ' ';
  // DDS stores the height before the width, so 70000 is the height.
  Put32(dds, 12, 70000);
  Put32(dds, 16, 80000);
  // Seven bits a byte, the high bit saying that more follow: 0x81 0x00 is 1 * 128 + 0.
  const Bytes wbmp = {0, 0, 0x81, 0x00, 0x82, 0x00};  // 128 x 256
  // The size is the far corner less the image offset: 256 - 16 = 240 wide and 512 - 32 = 480 high.
  const Bytes j2k = {0xFF, 0x4F, 0xFF, 0x51, 0, 41, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 16, 0, 0, 0, 32};
  // A 512-byte preamble and two more bytes come before the frame, whose sides are 16-bit numbers,
  // high byte first: 220 - 20 = 200 wide, 110 - 10 = 100 high.
  Bytes pict(522, 0);
  pict[515] = 10, pict[517] = 20, pict[519] = 110, pict[521] = 220;  // top 10, left 20, bottom 110, right 220
  const Bytes iff = {'F', 'O', 'R', 'M', 0, 0, 0, 40, 'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0, 20, 1, 64, 0, 200};
  std::string xbm = "#define a_width 17\n#define a_height 9\nstatic char a_bits[] = {";
  // 17 pixels take three bytes a row, so nine rows need 27 values.
  for (int i = 0; i < 27; ++i) xbm += " 0x5a,";
  xbm += " };\n";
  const Bytes xbmBytes(xbm.begin(), xbm.end());
  const Bytes mng = {0x8A, 'M', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1, 0, 0, 0, 0, 0, 3};
  // The ihdr box gives the height, 7, before the width, 9.
  const Bytes jp2 = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10, 0, 0, 0, 30, 'j', 'p', '2', 'h',
                     0, 0, 0, 22, 'i', 'h', 'd', 'r', 0, 0, 0, 7, 0, 0, 0, 9, 0, 3, 8, 7, 0, 0};
  const struct {
    int format;
    Bytes bytes;
    std::uint64_t width, height;
  } cases[] = {
      {28, sgi, 0x1234, 0x100},  {24, dds, 80000, 70000}, {19, wbmp, 128, 256}, {30, j2k, 240, 480},
      {33, pict, 200, 100},      {5, iff, 320, 200},      {22, xbmBytes, 17, 9}, {6, mng, 65536, 3},
      {31, jp2, 9, 7},
  };
  for (const auto& c : cases) {
    const pl3::ImageHeaderSize size = pl3::ReadImageHeaderSize(c.format, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(size.kind, found) << c.format;
    EXPECT_EQ(size.width, c.width) << c.format;
    EXPECT_EQ(size.height, c.height) << c.format;
    // Every cut of the header is damaged (or, for text, has no size).
    for (std::size_t cut = 0; cut + 1 < c.bytes.size() && c.format != 22; cut += 3)
      EXPECT_EQ(pl3::ReadImageHeaderSize(c.format, c.bytes.data(), cut).kind, damaged) << c.format << " cut " << cut;
  }
}

// The X11 bitmap and pixmap texts are walked to their last row: a cut one
// (inside a row, before its closing brace, without its rows) is refused;
// comments, older 16-bit bitmaps and several characters a pixel are read.
TEST(ImageLimits, TheX11TextFormatsAreWalkedToTheirLastRow) {
  constexpr int kXbm = 22, kXpm = 23;
  // In the cases below kDamaged goes with a text that gives no usable size, kDamagedData with one
  // whose size is whole but whose colours or rows are not.
  const pl3::HeaderSizeKind found = pl3::HeaderSizeKind::kFound, damaged = pl3::HeaderSizeKind::kDamaged,
                            cut = pl3::HeaderSizeKind::kDamagedData;
  // Nine pixels take two bytes a row, so two rows need four values. They are spelled in lower and
  // upper case hex and in octal, with a comment between them.
  const std::string bitmap = "/* a 9 x 2 bitmap */\n#define b_width 9\n#define b_height 2\n"
                             "static unsigned char b_bits[] = {\n 0x01, 0xff, /* row 2 */ 0X80, 012 };\n";
  // A short array holds 16 bits a value: 17 pixels take two values a row, four in all, where bytes
  // would need six.
  const std::string words = "#define w_width 17\n#define w_height 2\nstatic short w_bits[] = {\n"
                            "0x0001, 0x8000, 0x0001, 0x8000};\n";
  // The first string gives width 3, height 2, two colours and two characters a pixel, so two
  // colour lines come next and each row is 3 * 2 = 6 characters.
  const std::string pixmap = "/* XPM */\nstatic char *p[] = {\n/* w h colours characters */\n\"3 2 2 2\",\n"
                             "\"aa c #FF0000\",\n\"bb c None\",\n\"aabbaa\",\n\"bbaabb\"\n};\n";
  // The cuts are made at places found by content. Cutting the bitmap at "012" leaves three of its
  // four values; cutting at the brace leaves all four with no end. A refused text reports 0 x 0.
  const struct {
    int format;
    std::string text;
    pl3::HeaderSizeKind kind;
    std::uint64_t width, height;
  } cases[] = {
      {kXbm, bitmap, found, 9, 2},
      {kXbm, words, found, 17, 2},
      {kXbm, bitmap.substr(0, bitmap.find("012")), cut, 0, 0},
      {kXbm, bitmap.substr(0, bitmap.find('}')), cut, 0, 0},
      {kXbm, bitmap.substr(0, bitmap.find('{') + 1), cut, 0, 0},
      {kXbm, bitmap.substr(0, bitmap.find("0x01")) + "0x01, 0xzz, 0x80, 012 };", cut, 0, 0},
      {kXbm, words.substr(0, words.rfind(',')) + "};", cut, 0, 0},
      {kXbm, bitmap.substr(0, bitmap.find("#define b_height")), damaged, 0, 0},
      {kXpm, pixmap, found, 3, 2},
      {kXpm, pixmap.substr(0, pixmap.find("bbaabb") + 3), cut, 0, 0},
      {kXpm, pixmap.substr(0, pixmap.find("\"bbaabb")), cut, 0, 0},
      {kXpm, pixmap.substr(0, pixmap.find("bb c")), cut, 0, 0},
      {kXpm, pixmap.substr(0, pixmap.find("aabbaa")) + "\"aabb\",\n\"bbaabb\"};", cut, 0, 0},
      {kXpm, pixmap.substr(0, pixmap.find("/* w h")), damaged, 0, 0},
      {kXpm, "static char *p[] = {\"3 2\"};", damaged, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const pl3::ImageHeaderSize size =
        pl3::ReadImageHeaderSize(c.format, reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(size.kind, c.kind);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

// A Photoshop document is walked whole before the library sees it: the
// library copies a negative number of bytes for a run past its row or a
// length past the file. Documents of each kind load; each damage is refused
// with its reason (under the address checker a damage that reached the
// library would end the test).
TEST(ImageLimits, APhotoshopDocumentIsWalkedWholeAndADamagedOneNeverReachesTheLibrary) {
  constexpr int kPsd = 20;  // the library's format number
  using pl3test::PsdShape;
  auto shape = [](std::uint32_t width, std::uint32_t height, std::uint32_t channels, std::uint32_t depth,
                  std::uint32_t mode, bool runs, bool noOpRuns = false) {
    PsdShape s;
    s.width = width, s.height = height, s.channels = channels, s.depth = depth, s.mode = mode, s.runs = runs;
    s.noOpRuns = noOpRuns;
    return s;
  };
  // The kinds vary what the row length depends on: 13 pixels of one bit take 2 bytes, 5 of 16 bits
  // take 10. A PackBits run covers at most 128 bytes, so rows of 300 need several.
  const PsdShape kinds[] = {
      shape(6, 4, 3, 8, 3, true),  shape(6, 4, 3, 8, 3, false), shape(300, 2, 4, 8, 3, true),
      shape(5, 3, 1, 16, 1, true), shape(13, 3, 1, 1, 0, true), shape(7, 2, 1, 8, 2, false),
      shape(4, 4, 4, 8, 4, true),  shape(300, 2, 3, 8, 3, true, true),
  };
  for (const PsdShape& kind : kinds) {
    const std::string bytes = pl3test::MakePsd(kind).bytes;
    const std::string name = "whole-" + std::to_string(kind.width) + "-" + std::to_string(kind.mode) + ".psd";
    SCOPED_TRACE(name);
    const pl3::ImageHeaderSize size =
        pl3::ReadImageHeaderSize(kPsd, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(size.kind, pl3::HeaderSizeKind::kFound);
    EXPECT_EQ(size.width, kind.width);
    EXPECT_EQ(size.height, kind.height);
    const std::string path = WriteFixture(name, Bytes(bytes.begin(), bytes.end()));
    pl3::ImageFileInfo info;
    std::string why;
    ASSERT_EQ(pl3::ImageFileFormat(path.c_str(), &why), kPsd) << why;
    ASSERT_TRUE(pl3::ReadImageFileInfo(path.c_str(), kPsd, info, &why)) << why;
    EXPECT_EQ(info.width, static_cast<int>(kind.width));
    EXPECT_EQ(info.height, static_cast<int>(kind.height));
  }

  const PsdShape rgb;  // 6 x 4, three channels, rows of 6 bytes in runs
  const pl3test::PsdBytes psd = pl3test::MakePsd(rgb);
  const PsdShape rawShape = shape(6, 4, 3, 8, 3, false);
  const pl3test::PsdBytes raw = pl3test::MakePsd(rawShape);
  const std::string header = "its header is damaged or cut short";
  const std::string data = "its image data is damaged or cut short";
  // Overwrites bytes in its own copy, so the whole document stays usable for the next case. The
  // copy is not lengthened: the last value must still fall inside it.
  auto with = [](std::string bytes, std::size_t at, std::initializer_list<int> values) {
    for (int v : values) bytes[at++] = static_cast<char>(v);
    return bytes;
  };
  auto cut = [](std::string bytes, std::size_t size) { return bytes.substr(0, size); };
  // Rows packed with zip, which the format allows, are not walked: the
  // decoder has them.
  for (int compression : {2, 3}) {
    // Only the compression number changes. The bytes behind it are not zip data, so a found size
    // shows that they were left alone.
    const std::string zip = with(psd.bytes, psd.imageData, {0, compression});
    EXPECT_EQ(pl3::ReadImageHeaderSize(kPsd, reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size()).kind,
              pl3::HeaderSizeKind::kFound);
  }
  // In PackBits a count byte n up to 127 means n + 1 literal bytes, and one above 128 means 257 -
  // n copies: 0x7F and 0x81 both ask for 128, past a row of 6. Cutting at imageData + 5 keeps the
  // compression number, one row length and half of the next. The fixed header is 26 bytes, so 25
  // is one short.
  const struct {
    const char* what;
    std::string bytes;
    std::string why;
  } damaged[] = {
      {"a literal run past its row", with(psd.bytes, psd.firstRow, {0x7F}), data},
      {"a repeat run past its row", with(psd.bytes, psd.firstRow + 5, {0x81}), data},
      {"a repeat run one byte long", with(psd.bytes, psd.firstRow + 5, {0xFC}), data},
      {"a row one byte short", with(psd.bytes, psd.firstRow, {0x02}), data},
      {"a row length past the file", with(psd.bytes, psd.imageData + 2, {0x7F, 0xFF}), data},
      {"row lengths cut short", cut(psd.bytes, psd.imageData + 5), data},
      {"runs cut short", cut(psd.bytes, psd.bytes.size() - 1), data},
      {"raw rows cut short", cut(raw.bytes, raw.bytes.size() - 1), data},
      {"no image data", cut(psd.bytes, psd.imageData), data},
      {"compression 4", with(psd.bytes, psd.imageData, {0, 4}), data},
      {"resources past the file", with(psd.bytes, psd.resources, {0x7F, 0xFF, 0xFF, 0xFF}), data},
      {"a resource past its section", with(psd.bytes, psd.resources + 14, {0, 0, 0, 40}), data},
      {"a resolution resource of 4 bytes", with(psd.bytes, psd.resources + 14, {0, 0, 0, 4}), data},
      {"a resource without its signature", with(psd.bytes, psd.resources + 4, {'x'}), data},
      {"layers past the file", with(psd.bytes, psd.imageData - 4, {0x7F, 0, 0, 0}), data},
      {"no channel", with(psd.bytes, 12, {0, 0}), header},
      {"57 channels", with(psd.bytes, 12, {0, 57}), header},
      {"no width", with(psd.bytes, 18, {0, 0, 0, 0}), header},
      {"a width of 30001", with(psd.bytes, 18, {0, 0, 0x75, 0x31}), header},
      {"a depth of 7 bits", with(psd.bytes, 22, {0, 7}), header},
      {"a bitmap of 8 bits", with(psd.bytes, 24, {0, 0}), header},
      {"version 3", with(psd.bytes, 4, {0, 3}), header},
      {"a reserved byte set", with(psd.bytes, 9, {1}), header},
      {"an indexed document without its palette", with(psd.bytes, 24, {0, 2}), header},
      {"colour data past the file", with(psd.bytes, 26, {0x7F, 0, 0, 0}), header},
      {"a header cut short", cut(psd.bytes, 25), header},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    const pl3::ImageHeaderSize size =
        pl3::ReadImageHeaderSize(kPsd, reinterpret_cast<const std::uint8_t*>(d.bytes.data()), d.bytes.size());
    // Either damaged kind will do here; the reason given for the file below tells header from
    // data.
    EXPECT_NE(size.kind, pl3::HeaderSizeKind::kFound);
    const std::string path = WriteFixture("damaged.psd", Bytes(d.bytes.begin(), d.bytes.end()));
    pl3::ImageFileInfo info;
    std::string why;
    EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), kPsd, info, &why));
    EXPECT_EQ(why, d.why);
    pl3::OneBitImage oneBit;
    EXPECT_FALSE(pl3::LoadOneBitImage(path.c_str(), pl3::kImageFormatUnknown, oneBit));
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(pl3::ReadImageFile(path.c_str(), pixels, w, h));
    pl3::DecodedPng decoded;
    EXPECT_FALSE(pl3::DecodeImageBytes(d.bytes.data(), d.bytes.size(), decoded));
  }
}

}  // namespace
