// The SGI image decoder and the texture table: verbatim and run-length rows,
// channel interleaving and alpha flags, refusal of unsound files, the table's
// limit, and every image of the shared test data.
#include "output/sgi_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/image_files.h"
#include "tests/support/test_paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the value high byte first, as the header fields need: 474 is 0x01DA, so it becomes 0x01,
// 0xDA. It overwrites in place and never grows the vector, so at + 1 must already be a valid
// index.
void Put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
// The shift falls 24, 16, 8, 0, which puts the most significant byte first. As with Put16, the
// four bytes must already exist.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The high byte of type picks the storage (0 verbatim, 1 run-length) and its low byte gives the
// bytes per channel. Everything not set here stays 0 up to byte 512, where the pixel data or the
// row tables begin.
Bytes Header(unsigned type, unsigned x, unsigned y, unsigned z) {
  Bytes b(512, 0);
  Put16(b, 0, 474);
  Put16(b, 2, type);
  // The dimension count follows from the channels: 2 for a single plane, 3 when there are several.
  Put16(b, 4, z == 1 ? 2 : 3);
  Put16(b, 6, x);
  Put16(b, 8, y);
  Put16(b, 10, z);
  return b;
}

// A verbatim image whose channel planes are given (plane z, row y, column x).
Bytes Verbatim(unsigned x, unsigned y, const std::vector<Bytes>& planes) {
  // The channel count is the number of planes. Nothing checks a plane's length, so each must hold
  // x * y bytes for the file to be sound.
  Bytes b = Header(0x0001, x, y, static_cast<unsigned>(planes.size()));
  for (const Bytes& plane : planes) b.insert(b.end(), plane.begin(), plane.end());
  return b;
}

// A run-length image whose rows (channel-major: z * ysize + y) are given
// already encoded.
Bytes RunLength(unsigned x, unsigned y, unsigned z, const std::vector<Bytes>& rows) {
  Bytes b = Header(0x0101, x, y, z);
  // Each row has two 4-byte entries, its start and its length. All the starts come first, then all
  // the lengths, so rows should hold y * z elements.
  const std::size_t tables = rows.size() * 8;
  b.resize(512 + tables);
  std::size_t at = b.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Starts count from the beginning of the file, not from the end of the tables. With one row
    // the start is at 512, the length at 516, and the row's own bytes begin at 520.
    Put32(b, 512 + 4 * i, static_cast<std::uint32_t>(at));
    Put32(b, 512 + 4 * rows.size() + 4 * i, static_cast<std::uint32_t>(rows[i].size()));
    b.insert(b.end(), rows[i].begin(), rows[i].end());
    at = b.size();
  }
  return b;
}

// unique_ptr calls its deleter only for a non-null pointer, so a refused open never reaches
// rgb_close_image.
struct ImageCloser {
  void operator()(SgiImage* image) const { rgb_close_image(image); }
};
using ImagePtr = std::unique_ptr<SgiImage, ImageCloser>;

// Tests pass temporaries here and read rows after those are destroyed, so they rely on the opened
// image not needing the caller's bytes any more.
ImagePtr Open(const Bytes& b) { return ImagePtr(rgb_open_image_bytes(b.data(), b.size())); }

std::string WriteImage(const std::string& name, const Bytes& b) {
  // The folder is made on the first call and shared by all later ones in the process, so a
  // repeated name gives the same path again.
  static const std::string dir = pl3test::MakeTempDir("sgi");
  const std::string path = dir + "/" + name;
  pl3test::WriteFileBytes(path, std::string(b.begin(), b.end()));
  return path;
}

TEST(SgiImageTest, ARunLengthRowCopiesAndRepeats) {
  // A count byte with the high bit set copies that many literal bytes, here 3. Without it the next
  // byte is repeated, here 'x' twice, and 0 ends the row: 3 + 2 fills the width of 5.
  const Bytes row = {0x83, 'a', 'b', 'c', 0x02, 'x', 0x00};
  ImagePtr image = Open(RunLength(5, 1, 1, {row}));
  ASSERT_TRUE(image);
  Bytes out(5, 0);
  ASSERT_TRUE(rgb_read_row(image.get(), out.data(), 0, 0));
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcxx");
}

TEST(SgiImageTest, RunsThatOverrunTheRowOrItsBytesAreRefused) {
  // The width is 4 throughout. The second repeat in {0x02, 7, 0x03, 8, 0} brings the total to 2 +
  // 3 = 5, so the check has to count what is already written, not just the single run.
  struct Case {
    Bytes row;
    bool ok;
    const char* what;
  } cases[] = {
      {{0x84, 1, 2, 3, 4, 0}, true, "exactly the width"},
      {{0x85, 1, 2, 3, 4, 5, 0}, false, "a copy past the width"},
      {{0x02, 7, 0x03, 8, 0}, false, "a repeat past the width"},
      {{0x84, 1, 2}, false, "a copy past the row's bytes"},
      {{0x02}, false, "a repeat without its byte"},
      {{0x82, 1, 2}, true, "a row ending without the 0 (the rest stays 0)"},
  };
  for (const Case& c : cases) {
    ImagePtr image = Open(RunLength(4, 1, 1, {c.row}));
    // A malformed row does not stop the file from opening, because its header and tables are
    // sound; the refusal comes from rgb_read_row.
    ASSERT_TRUE(image) << c.what;
    Bytes out(4, 0xEE);
    EXPECT_EQ(rgb_read_row(image.get(), out.data(), 0, 0), c.ok) << c.what;
  }
  // An over-long run refuses the whole texture.
  EXPECT_EQ(rgb_load_texture(WriteImage("long-run.rgb", RunLength(4, 1, 1, {{0x7F, 9, 0}})).c_str()), -1);
}

TEST(SgiImageTest, ChannelsAreInterleavedRowsBottomFirst) {
  // 2 x 2, RGB; plane z row y column x = 100 z + 10 y + x.
  std::vector<Bytes> planes;
  for (int z = 0; z < 3; ++z) {
    Bytes p;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) p.push_back(static_cast<std::uint8_t>(100 * z + 10 * y + x));
    planes.push_back(p);
  }
  const int index = rgb_load_texture(WriteImage("rgb.rgb", Verbatim(2, 2, planes)).c_str());
  ASSERT_GE(index, 0);
  const TextureEntry* e = TextureTableEntry(index);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->width, 2);
  EXPECT_EQ(e->height, 2);
  EXPECT_EQ(e->components, 3);
  // Each pixel's three channels lie together, and row 0 of the file comes first: pixel (0, 0) is
  // 0, 100, 200, and row 1 starts at byte 6 with 10, 110, 210.
  const Bytes want = {0, 100, 200, 1, 101, 201, 10, 110, 210, 11, 111, 211};
  EXPECT_EQ(e->pixels, want);
  EXPECT_EQ(e->alphaFlags, 0u);
}

TEST(SgiImageTest, AlphaFlagsFollowTheAlphaChannel) {
  // One value can raise several flags: 0 is both below full and zero, while 128 is below full and
  // between. Only 255 raises none, so {0, 255} must not report a value between.
  struct Case {
    Bytes alpha;
    unsigned components;
    unsigned want;
  } cases[] = {
      {{0, 128}, 2, kAlphaSomeBelowFull | kAlphaSomeZero | kAlphaSomeBetween},
      {{255, 255}, 2, 0},
      {{0, 255}, 2, kAlphaSomeBelowFull | kAlphaSomeZero},
      {{254, 255}, 4, kAlphaSomeBelowFull | kAlphaSomeBetween},
      {{0, 0}, 4, kAlphaSomeBelowFull | kAlphaSomeZero},
  };
  for (const Case& c : cases) {
    // The colour planes hold 50 and 60, which would raise flags if mistaken for alpha. The alpha
    // plane goes last, so the final interleaved byte is the second pixel's alpha.
    std::vector<Bytes> planes(c.components - 1, Bytes{50, 60});
    planes.push_back(c.alpha);
    const int index = rgb_load_texture(WriteImage("alpha.rgb", Verbatim(2, 1, planes)).c_str());
    ASSERT_GE(index, 0);
    EXPECT_EQ(TextureTableEntry(index)->alphaFlags, c.want) << int(c.alpha[0]) << "," << int(c.alpha[1]);
    EXPECT_EQ(TextureTableEntry(index)->pixels.back(), c.alpha[1]);
    rgb_free_texture(index);
  }
}

TEST(SgiImageTest, UnsoundFilesAreRefused) {
  // The sound file is 512 + 4 bytes and must open first, so that a refused variant can be put down
  // to its one change.
  const Bytes good = Verbatim(2, 2, {Bytes(4, 1)});
  ASSERT_TRUE(Open(good));
  // Sizes are chosen so that only the named defect remains. Five channels get their full 2 * 2 * 5
  // = 20 bytes; two run-length rows need 16 table bytes and get 15; the one-row file ends at 523,
  // so a length of 4 from 520 reaches 524.
  struct Case {
    Bytes bytes;
    const char* what;
  } cases[] = {
      {Bytes(good.begin(), good.begin() + 511), "shorter than the header"},
      {Bytes(good.begin(), good.end() - 1), "verbatim rows cut short"},
      {[&] { Bytes b = good; Put16(b, 0, 475); return b; }(), "wrong magic"},
      {[&] { Bytes b = good; Put16(b, 2, 0x0002); return b; }(), "two bytes per channel"},
      {[&] { Bytes b = good; Put16(b, 2, 0x0201); return b; }(), "unknown storage"},
      {[&] { Bytes b = good; Put16(b, 10, 0); return b; }(), "no channels"},
      {[&] { Bytes b = good; Put16(b, 10, 5); b.resize(512 + 20); return b; }(), "five channels"},
      {[&] { Bytes b = good; Put16(b, 6, 0); return b; }(), "zero width"},
      {[&] { Bytes b = Header(0x0101, 40000, 40000, 4); b.resize(4096); return b; }(), "pixels past the limit"},
      {[&] { Bytes b = Header(0x0101, 2, 2, 1); b.resize(512 + 15); return b; }(), "run tables cut short"},
      {[&] { Bytes b = RunLength(2, 1, 1, {{0x02, 5, 0}}); Put32(b, 512, 0x7FFFFFF0); return b; }(), "row start past the end"},
      {[&] { Bytes b = RunLength(2, 1, 1, {{0x02, 5, 0}}); Put32(b, 516, 4); return b; }(), "row length past the end"},
      {[&] { Bytes b = RunLength(2, 1, 1, {{0x02, 5, 0}}); Put32(b, 512, 0xFFFFFFFF); Put32(b, 516, 0xFFFFFFFF); return b; }(), "start and length wrapping"},
  };
  for (const Case& c : cases) EXPECT_FALSE(Open(c.bytes)) << c.what;
  // The same refusal must come through the file path as -1; cases[2] is the wrong magic, so
  // reordering the table changes what is tried here.
  EXPECT_EQ(rgb_load_texture(WriteImage("bad.rgb", cases[2].bytes).c_str()), -1);
  EXPECT_EQ(rgb_load_texture("/nonexistent/folder/none.rgb"), -1);
}

TEST(SgiImageTest, AFullTableRefusesAndAFreedEntryIsUsedAgain) {
  const std::string path = WriteImage("one.rgb", Verbatim(1, 1, {Bytes{7}}));
  // Load i must return index i, so the table has to be empty when this test starts.
  for (int i = 0; i < MAX_TEXTURES; ++i) ASSERT_EQ(rgb_load_texture(path.c_str()), i);
  EXPECT_EQ(rgb_load_texture(path.c_str()), -1);
  EXPECT_EQ(TextureTableEntry(MAX_TEXTURES), nullptr);
  EXPECT_EQ(TextureTableEntry(-1), nullptr);
  // With every other slot taken, the next load can succeed only by finding this hole in the
  // middle.
  rgb_free_texture(42);
  EXPECT_EQ(TextureTableEntry(42), nullptr);
  EXPECT_EQ(rgb_load_texture(path.c_str()), 42);
}

// Returns an empty string when there is no shared folder, which callers take as the signal to
// skip; appending regardless would give the path "/sgi".
std::string SgiDir() {
  const std::string shared = pl3test::SharedTestDataDir();
  return shared.empty() ? std::string{} : shared + "/sgi";
}

TEST(SgiImageTest, EverySharedImageLoadsWithItsHeadersSizes) {
  const std::string dir = SgiDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata is absent: the shared SGI images are not checked";
  int loaded = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    const std::string path = file.path().string();
    const std::string bytes = pl3test::ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 12u);
    // Reads a big-endian 16-bit header field. The cast to uint8_t comes first because char may be
    // signed, and a byte such as 0xDA would otherwise widen to a negative number.
    auto at = [&](int i) { return (static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i])) << 8) | static_cast<std::uint8_t>(bytes[i + 1]); };
    const int index = rgb_load_texture(path.c_str());
    if ((at(2) & 0xFF) == 2) {
      EXPECT_EQ(index, -1) << path << ": two bytes per channel are refused";
      continue;
    }
    ASSERT_GE(index, 0) << path;
    const TextureEntry* e = TextureTableEntry(index);
    EXPECT_EQ(e->width, at(6)) << path;
    EXPECT_EQ(e->height, at(8)) << path;
    EXPECT_EQ(e->components, at(10)) << path;
    EXPECT_EQ(e->pixels.size(), std::size_t{e->width} * e->height * e->components) << path;
    rgb_free_texture(index);
    ++loaded;
  }
  // An exact count keeps an empty or partly filled folder from passing. Adding or removing a
  // loadable image means changing it; refused images are not counted.
  EXPECT_EQ(loaded, 12);
}

TEST(SgiImageTest, TheVerbatimAndRunLengthCopiesOfOnePictureAgree) {
  const std::string dir = SgiDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata is absent: the shared SGI images are not checked";
  const int a = rgb_load_texture((dir + "/hopper.rgb").c_str());
  const int b = rgb_load_texture((dir + "/hopper.sgi").c_str());
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(TextureTableEntry(a)->pixels, TextureTableEntry(b)->pixels);
  // The pictures are not blank.
  const Bytes& p = TextureTableEntry(a)->pixels;
  // Two equal but constant buffers would pass the comparison above, so at least one byte must
  // differ from the first.
  EXPECT_NE(std::count(p.begin(), p.end(), p[0]), static_cast<std::ptrdiff_t>(p.size()));
}

TEST(SgiImageTest, TruncatedCopiesOfTheSharedImagesAreRefused) {
  const std::string dir = SgiDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata is absent: the shared SGI images are not checked";
  for (const char* name : {"hopper.rgb", "hopper.sgi", "knob.rgb", "transparent.sgi"}) {
    const std::string bytes = pl3test::ReadFileBytes(dir + "/" + name);
    // 100 cuts inside the 512-byte header, 600 just after it, and the last drops a single byte.
    // Each named file must be longer than 600 bytes, or the range below would run past its end.
    for (std::size_t keep : {std::size_t{100}, std::size_t{600}, bytes.size() / 2, bytes.size() - 1}) {
      const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
      EXPECT_FALSE(Open(cut)) << name << " cut to " << keep;
    }
  }
}

// The same shared images chosen for the bitmap import go to the image
// library in the image decoder: it reads each to the pixels the texture
// loader reads (the one of two bytes a channel, which neither reads, is
// refused), and cut copies are refused or keep their size, the program
// going on.
TEST(SgiImageTest, TheImageDecoderReadsTheSharedImagesAsTheTextureLoaderDoes) {
  const std::string dir = SgiDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata is absent: the shared SGI images are not checked";
  int compared = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    const std::string path = file.path().string();
    SCOPED_TRACE(path);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    const bool read = pl3::ReadImageFile(path.c_str(), pixels, width, height);
    const int index = rgb_load_texture(path.c_str());
    // Both readers must accept or both refuse; a refused image holds no table entry, so the loop
    // moves on without freeing.
    ASSERT_EQ(read, index >= 0);
    if (index < 0) continue;
    const TextureEntry* e = TextureTableEntry(index);
    ASSERT_EQ(width, e->width);
    ASSERT_EQ(height, e->height);
    const unsigned n = e->components;
    std::size_t differ = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The decoder's rows run top first, so y is flipped: with height 4, its row 0 is compared
        // with texture row 3.
        const std::uint8_t* c = &e->pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * n];  // rows bottom first
        // Grey is spread over the three colour bytes, so 0x32 becomes 0x323232. Alpha is left out,
        // and the top byte must be 0.
        const std::uint32_t want = n < 3 ? (c[0] * 0x010101u) : (std::uint32_t{c[0]} << 16) | (c[1] << 8) | c[2];
        // Differences are counted so that a bad image gives one failure rather than one per pixel.
        differ += pixels[static_cast<std::size_t>(y) * width + x] != want;
      }
    EXPECT_EQ(differ, 0u) << "pixels the two readers read otherwise";
    rgb_free_texture(index);
    ++compared;
  }
  EXPECT_EQ(compared, 12);

  std::vector<std::string> cuts;
  for (const char* name : {"hopper.rgb", "hopper.sgi", "knob.rgb", "transparent.sgi", "asi.rgb"}) {
    const std::string bytes = pl3test::ReadFileBytes(dir + "/" + name);
    for (std::size_t keep : {std::size_t{100}, std::size_t{600}, bytes.size() / 2, bytes.size() - 1})
      cuts.push_back(bytes.substr(0, keep));
  }
  std::vector<pl3::ImageBytes> images;
  // These entries are built from pointers into cuts, so cuts is filled completely beforehand and
  // must stay unchanged until decoding is done.
  for (const std::string& c : cuts) images.push_back({c.data(), c.size(), "cut.rgb"});
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  pl3::DecodeImageBytesEach(images, pl3::kAnyImageFormat, decoded, &why);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(cuts[i].data());
    // A width of 0 marks a refused image, which must come with a reason at the same index.
    // Otherwise the size must match the cut's own header, whose bytes 6 to 9 survive even the
    // 100-byte cut.
    if (decoded[i].width == 0) {
      EXPECT_FALSE(why[i].empty()) << "cut " << i;
      continue;
    }
    EXPECT_EQ(decoded[i].width, (b[6] << 8) | b[7]) << "cut " << i;
    EXPECT_EQ(decoded[i].height, (b[8] << 8) | b[9]) << "cut " << i;
  }
}

}  // namespace
