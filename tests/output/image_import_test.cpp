// Images into the store and the vectorised bitmap import: the stored record
// of each format, the dialog's sizes and checks, and the rectangles made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "output/bitmap_import.h"
#include "output/image_store.h"
#include "output/output_commands.h"
#include "platform/dialog_hooks.h"
#include "platform/image_decoder_process.h"
#include "platform/image_files.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/bad_files.h"
#include "tests/support/child_process.h"
#include "tests/support/image_bytes.h"
#include "tests/support/psd_bytes.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_paths.h"

namespace {

// Runs small generated images through the image store and the bitmap import and compares what
// comes out with numbers worked out by hand. The helpers write PNG files with a chosen palette and
// resolution; the fixture supplies a fresh symbol design and makes it the active window's, and
// reads the polygons made back as sorted rectangles. Dialog tests install a hook and queue a path
// answer, then call the import, which runs the hook inside the dialog; their checks follow once it
// has returned. Some tests put a fake decoder program in place of the real one to count requests,
// give a wrong size or hang.
constexpr double kInch = 36576000.0;

// A pHYs chunk of the dots per metre in both directions.
pl3test::PngChunks Resolution(std::uint32_t dotsPerMetre) {
  // The chunk holds two four-byte numbers, high byte first, and a unit byte: 3937 is written as 00
  // 00 0F 61, once for each direction.
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 2; ++i)
    for (int s = 24; s >= 0; s -= 8) data.push_back(static_cast<std::uint8_t>(dotsPerMetre >> s));
  // Unit 1 means the metre; with unit 0 the two numbers would give only the shape of a pixel and
  // no resolution.
  data.push_back(1);
  return {{"pHYs", data}};
}

// A one-bit palette PNG: rows of '#' (index 1) and '.' (index 0), top row first.
std::string OneBitPng(const std::string& name, const std::vector<std::string>& rows, bool entryZeroBlack,
                      std::uint32_t dotsPerMetre = 3937) {
  // The first row sets the width, so there must be at least one row and none may be shorter than
  // the first.
  const int width = static_cast<int>(rows[0].size());
  std::vector<std::uint8_t> bytes;
  for (const std::string& row : rows) {
    // Each row starts on a new byte, as PNG requires: 100 pixels take 13 bytes and the last four
    // bits stay zero.
    std::vector<std::uint8_t> packed((width + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
      if (row[x] == '#') packed[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    bytes.insert(bytes.end(), packed.begin(), packed.end());
  }
  // The palette decides only what colour an index shows; the packed indexes are the same for both
  // choices, which lets a test swap the colours without touching its rows.
  std::vector<std::uint8_t> palette = entryZeroBlack ? std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255}
                                                     : std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0};
  pl3test::PngChunks chunks = Resolution(dotsPerMetre);
  // Colour type 3 needs its palette ahead of the image data, so it goes to the front of the extra
  // chunks.
  chunks.insert(chunks.begin(), {"PLTE", palette});
  const std::vector<std::uint8_t> png =
      pl3test::MakePngBytes(width, static_cast<int>(rows.size()), 1, 3, bytes, chunks);
  const std::string path = pl3test::MakeTempDir(name) + "/" + name + ".png";
  pl3test::WriteFileBytes(path, std::string(png.begin(), png.end()));
  return path;
}

// An RGB PNG of the size, every pixel the colour.
std::string ColourPng(const std::string& name, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint32_t dotsPerMetre) {
  std::vector<std::uint8_t> rows;
  // Three bytes a pixel with no padding, to match bit depth 8 and colour type 2 in the call below.
  for (int i = 0; i < width * height; ++i) rows.insert(rows.end(), {r, g, b});
  const std::vector<std::uint8_t> png = pl3test::MakePngBytes(width, height, 8, 2, rows, Resolution(dotsPerMetre));
  const std::string path = pl3test::MakeTempDir(name) + "/" + name + ".png";
  pl3test::WriteFileBytes(path, std::string(png.begin(), png.end()));
  return path;
}

// A rectangle by two opposite corners, in store units; equality compares all four numbers.
struct Rect {
  std::int32_t x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
  // Orders by the top edge first and then the left, so a sorted list reads row by row and back()
  // is a rectangle of the lowest row.
  bool operator<(const Rect& o) const { return std::tie(y1, x1, y2, x2) < std::tie(o.y1, o.x1, o.y2, o.x2); }
};

// Gives each test its own design and editor window data. The window data belongs to the
// unique_ptr, while ActiveWindowData is a bare global pointer to it that must be reset before the
// fixture goes.
class ImageTest : public testing::Test {
 protected:
  // The store has to be running before the design can be made, and the design has to exist before
  // the window data can refer to it.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    window = std::make_unique<CurrentWindowData>(kEditorPcbSymbol);
    // An origin that is not zero, and differs in x and y, so that an import which ignored it or
    // swapped the two would give wrong rectangles.
    window->CoordinateOrigin = {1000, 2000};
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    window->design = design;
    ActiveWindowData = window.get();
  }
  // The hooks and ActiveWindowData outlive a test, so both are cleared here; the window data
  // itself is destroyed only afterwards, with the fixture.
  void TearDown() override {
    pl3::ClearDialogHooks();
    ActiveWindowData = nullptr;
    ReleaseTower(&design);
  }
  // Walks the polygon children of the design and reduces each to two corners, checking on the way
  // that it has four points on layer 0. A design without polygons gives an empty list.
  std::vector<Rect> Rectangles() {
    std::vector<Rect> out;
    Tower* t = GetChildTower(design, Type_Polygon);
    while (t && FindNextEntity(t)) {
      const auto* p = reinterpret_cast<const pl3::PolygonLayout*>(TowerPayload(t));
      EXPECT_EQ(p->count, 4);
      EXPECT_EQ(p->head.layer, 0);
      // Point 0 to 1 must be a horizontal edge and 1 to 2 a vertical one, which makes points 0 and
      // 2 opposite corners and enough to describe the rectangle.
      const pl3::Point* q = pl3::PolygonPoints(p);
      EXPECT_EQ(q[1].x, q[2].x);
      EXPECT_EQ(q[0].y, q[1].y);
      out.push_back({q[0].x, q[0].y, q[2].x, q[2].y});
    }
    ReleaseTower(&t);
    // Sorted so that comparisons do not depend on the order in which the store hands the polygons
    // out.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::unique_ptr<CurrentWindowData> window;
  Tower* design = nullptr;
};

// ---- Images in the store -------------------------------------------------------------

TEST_F(ImageTest, AThumbnailStoredAsPngDecodesToItsPixels) {
  // The rows are 210 pixels apart but only 200 wide, so a writer that took the width for the row
  // distance would go wrong from the second row on. The top byte 0xAB is no part of the colour and
  // must not disturb it.
  std::vector<std::uint32_t> pixels(210 * 200);
  for (std::uint32_t y = 0; y < 200; ++y)
    for (std::uint32_t x = 0; x < 200; ++x) pixels[y * 210 + x] = (x << 16) | (y << 8) | ((x ^ y) & 0xFF) | 0xAB000000u;
  Tower* stored = SaveBitmapToStore(design, {200, 200, pixels.data(), 210}, pl3::kImageFormatPng);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(TowerEntity(stored)->typeCode, 30053);
  const std::uint8_t* bytes = TowerPayload(stored);
  const std::uint32_t size = TowerEntity(stored)->payloadSize;
  // The eight bytes every PNG file starts with; the size is asserted first so that the comparison
  // stays inside the payload.
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ASSERT_GT(size, 8u);
  EXPECT_EQ(std::memcmp(bytes, signature, 8), 0);
  pl3::DecodedPng decoded;
  ASSERT_TRUE(pl3::DecodePngBytes(bytes, size, decoded));
  ASSERT_EQ(decoded.width, 200);
  ASSERT_EQ(decoded.height, 200);
  // Mismatches are counted and checked once, since an expectation on each pixel could print 40000
  // failures.
  int wrong = 0;
  for (std::uint32_t y = 0; y < 200; ++y)
    for (std::uint32_t x = 0; x < 200; ++x) {
      // The decoded rows are packed at 200 pixels, unlike the source. For x = 3 and y = 5 the
      // source holds 0xAB030506 at index 1053, and the decoded bytes from 4012 on must be 06, 05,
      // 03: blue, green, red.
      const std::uint8_t* p = &decoded.bgra[4 * (y * 200 + x)];
      const std::uint32_t expected = pixels[y * 210 + x];
      wrong += p[0] != (expected & 0xFF) || p[1] != ((expected >> 8) & 0xFF) || p[2] != ((expected >> 16) & 0xFF);
    }
  EXPECT_EQ(wrong, 0);
  ReleaseTower(&stored);
}

TEST_F(ImageTest, EachFormatHasItsTypeCode) {
  EXPECT_EQ(StoredImageTypeCode(pl3::kImageFormatJpeg), 30050);
  EXPECT_EQ(StoredImageTypeCode(pl3::kImageFormatPng), 30053);
  // BMP has no stored type and gives 0, while the number 18 comes back unchanged.
  EXPECT_EQ(StoredImageTypeCode(pl3::kImageFormatBmp), 0);
  EXPECT_EQ(StoredImageTypeCode(18), 18);

  std::vector<std::uint32_t> pixels(16 * 16, 0x00336699);
  Tower* jpeg = SaveBitmapToStore(design, {16, 16, pixels.data(), 16}, pl3::kImageFormatJpeg);
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(TowerEntity(jpeg)->typeCode, 30050);
  // FF D8 is the marker that opens a JPEG stream, so the payload really is JPEG and not just
  // labelled with its type code.
  EXPECT_EQ(TowerPayload(jpeg)[0], 0xFF);
  EXPECT_EQ(TowerPayload(jpeg)[1], 0xD8);
  ReleaseTower(&jpeg);
}

// A record that exists is therefore no proof of a picture: with no rows the store still returns an
// entity with the PNG type code, but its payload does not decode.
TEST_F(ImageTest, AnImageOfHeightZeroIsStillStored) {
  std::vector<std::uint32_t> pixels(1, 0);
  Tower* stored = SaveBitmapToStore(design, {200, 0, pixels.data(), 200}, pl3::kImageFormatPng);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(TowerEntity(stored)->typeCode, 30053);
  pl3::DecodedPng decoded;
  EXPECT_FALSE(pl3::DecodePngBytes(TowerPayload(stored), TowerEntity(stored)->payloadSize, decoded));
  ReleaseTower(&stored);
}

// ---- The vectorised bitmap: sizes --------------------------------------------------

TEST_F(ImageTest, OneHundredPixelsAtOneHundredDpiAreOneInch) {
  // The helper's default of 3937 dots per metre comes to 100 dpi, so 100 x 50 pixels measure 1 by
  // 0.5 inch, or 36576000 by 18288000 units.
  const std::string path = OneBitPng("inch", std::vector<std::string>(50, std::string(100, '.')), true);
  BitmapImportBlock block;
  ASSERT_TRUE(LoadBitmapImportFile(block, path.c_str()));
  EXPECT_EQ(block.width, 100);
  EXPECT_EQ(block.height, 50);
  EXPECT_EQ(block.dpi, 100);
  EXPECT_EQ(block.bitsPerPixel, 1);
  EXPECT_EQ(block.scale, 1.0);
  EXPECT_EQ(block.vectorisedWidth, 36576000);
  EXPECT_EQ(block.vectorisedHeight, 18288000);
  EXPECT_EQ(block.valid, 1u);
  EXPECT_STREQ(block.fileName, path.c_str());
}

TEST_F(ImageTest, ResolutionsBelowOneDotPerInchAreTakenAs72) {
  // The conversion rounds to the nearest whole number and 72 replaces a result of zero: 19 dots
  // per metre are 0.48 dpi and become 72, while 20 are 0.51 and become 1.
  struct Case { unsigned dotsPerMetre; std::int32_t dpi; } cases[] = {
      {0, 72}, {1, 72}, {10, 72}, {19, 72}, {20, 1}, {3937, 100}, {11811, 300}};
  for (const Case& c : cases) EXPECT_EQ(BitmapDpi(c.dotsPerMetre), c.dpi) << c.dotsPerMetre;
  const std::string path = OneBitPng("ten", {"#."}, true, 10);
  BitmapImportBlock block;
  ASSERT_TRUE(LoadBitmapImportFile(block, path.c_str()));
  EXPECT_EQ(block.dpi, 72);
  // Two pixels at 72 dpi are 2 x 508000 = 1016000 units.
  EXPECT_EQ(block.vectorisedWidth, static_cast<std::int32_t>(2 * kInch / 72));
}

TEST_F(ImageTest, TypedSizesAndScalesSetTheBlockOrInvalidateIt) {
  const std::string path = OneBitPng("typed", std::vector<std::string>(50, std::string(100, '.')), true);
  BitmapImportBlock block;
  ASSERT_TRUE(LoadBitmapImportFile(block, path.c_str()));
  // Set to the other value first, so that the typed "mm" can be seen to switch the block to
  // metric.
  block.imperial = 1;
  // 25.4 mm is the one inch the image measures anyway, so the scale stays 1 and the height follows
  // the width at half an inch.
  EXPECT_TRUE(SetBitmapVectorisedSize(block, "25.4 mm", false));
  EXPECT_EQ(block.imperial, 0u);
  EXPECT_DOUBLE_EQ(block.scale, 1.0);
  EXPECT_EQ(block.vectorisedHeight, 18288000);
  // The image is half an inch high at scale 1, so a height of 2 inches means scale 4, and the
  // width grows with it to 4 inches.
  EXPECT_TRUE(SetBitmapVectorisedSize(block, "2 inch", true));  // the height
  EXPECT_EQ(block.imperial, 1u);
  EXPECT_DOUBLE_EQ(block.scale, 4.0);
  EXPECT_EQ(block.vectorisedWidth, 4 * 36576000);
  EXPECT_DOUBLE_EQ(block.unitsPerPixel, 4 * kInch / 100);

  // The number must use up the whole text, be finite and be above zero. "1e9" reads as a number
  // but gives a width far beyond 32 bits. The good "0.5" among the bad ones shows that an invalid
  // block recovers with the next valid entry.
  struct Case { const char* scale; bool ok; } scales[] = {{"2x", false}, {"0", false}, {"", false}, {"-1", false},
                                                         {"nan", false}, {"0.5", true}, {"1e9", false}};
  for (const Case& c : scales) {
    EXPECT_EQ(SetBitmapScaleText(block, c.scale), c.ok) << c.scale;
    EXPECT_EQ(block.valid, c.ok ? 1u : 0u) << c.scale;
  }
  EXPECT_FALSE(SetBitmapVectorisedSize(block, "wide", false));
  EXPECT_EQ(block.valid, 0u);
  // 100 inches are 3657600000 units, more than the 2147483647 a signed 32-bit coordinate holds.
  EXPECT_FALSE(SetBitmapVectorisedSize(block, "100 inch", false));  // past the coordinate range
  // Resetting works from an invalid block too: it restores the size at scale 1 and makes the block
  // valid again.
  ResetBitmapImportScale(block);
  EXPECT_EQ(block.valid, 1u);
  EXPECT_EQ(block.vectorisedWidth, 36576000);
}

TEST_F(ImageTest, AFileThatIsNoImageClearsTheBlock) {
  const std::string path = pl3test::MakeTempDir("noimage") + "/x.png";
  pl3test::WriteFileBytes(path, "not an image at all");
  BitmapImportBlock block;
  // A good image is loaded first so that the failing load has a name, an image and a valid mark to
  // clear.
  ASSERT_TRUE(LoadBitmapImportFile(block, OneBitPng("first", {"#"}, true).c_str()));
  std::string why;
  EXPECT_FALSE(LoadBitmapImportFile(block, path.c_str(), &why));
  EXPECT_EQ(why, "it is not an image this program can read");
  EXPECT_EQ(block.hasImage, 0u);
  EXPECT_EQ(block.valid, 0u);
  EXPECT_EQ(block.fileName[0], '\0');
}

TEST_F(ImageTest, TheFilterListsEveryReadableFormat) {
  std::string filter;
  BuildImageFilter(filter);
  ASSERT_GE(filter.size(), 2u);
  // The list ends with two NULs. The length is given because a string made from the literal alone
  // would stop at the first one.
  EXPECT_EQ(filter.substr(filter.size() - 2), std::string("\0\0", 2));
  std::vector<std::string> parts;
  // Leaving out the last NUL ends the loop after the last real part: "A", NUL, "B", NUL, NUL has
  // size 5, and after two parts the position is 4, which is not below 4.
  for (std::size_t at = 0; at < filter.size() - 1;) {
    const std::size_t end = filter.find('\0', at);
    parts.push_back(filter.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(parts.size(), 4u);
  EXPECT_EQ(parts[0], "All image files");
  EXPECT_NE(parts[1].find("*.png;"), std::string::npos);
  // A semicolon stands between patterns and not after the last, which would add an empty pattern.
  EXPECT_NE(parts[1].back(), ';');
  EXPECT_EQ(parts[2], "All Files (*.*)");
  EXPECT_EQ(parts[3], "*.*");
  // Descriptions and patterns alternate, so an odd count would shift each later description onto a
  // pattern.
  EXPECT_EQ(parts.size() % 2, 0u);
  EXPECT_NE(std::find(parts.begin(), parts.end(), "*.png"), parts.end());
}

// ---- The vectorised bitmap: rectangles -----------------------------------------------

TEST_F(ImageTest, RunsOfForegroundBecomeRectanglesByPaletteEntryZero) {
  const std::vector<std::string> rows = {"##..#", "....#", "#####"};  // top row first
  struct Case { bool entryZeroBlack; std::vector<Rect> expected; };
  const double s = kInch / 100;  // one pixel at 100 dpi
  // Expected corners use the fixture's origin: R(4, 5, 1) runs from x 1464040 to 1829800 and from
  // y 367760 to 733520. Both edges are computed from pixel numbers, so neighbouring rectangles
  // share an edge exactly.
  auto R = [&](int x0, int x1, int row) {  // row counted from the top
    return Rect{1000 + static_cast<std::int32_t>(x0 * s), 2000 + static_cast<std::int32_t>(row * s),
                1000 + static_cast<std::int32_t>(x1 * s), 2000 + static_cast<std::int32_t>((row + 1) * s)};
  };
  // Runs are joined along a row but not down a column: the last pixel of the first two rows gives
  // two rectangles. With the colours swapped, the full bottom row has no foreground and gives
  // none.
  const Case cases[] = {
      // Entry 0 white: the index-1 pixels ('#', black) are the foreground.
      {false, {R(0, 2, 0), R(4, 5, 0), R(4, 5, 1), R(0, 5, 2)}},
      // Entry 0 black: index 0 ('.') is the foreground.
      {true, {R(2, 4, 0), R(0, 4, 1)}},
  };
  for (const Case& c : cases) {
    // Each case needs an empty design, or Rectangles() would also return the polygons of the case
    // before; TearDown releases the last one.
    ReleaseTower(&design);
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    pl3::OneBitImage image;
    ASSERT_TRUE(pl3::LoadOneBitImage(OneBitPng("runs", rows, c.entryZeroBlack).c_str(), pl3::kImageFormatPng, image));
    EXPECT_EQ(image.paletteZeroIsBlack, c.entryZeroBlack);
    EXPECT_EQ(VectoriseOneBitImage(design, {1000, 2000}, image, s), c.expected.size());
    std::vector<Rect> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Rectangles(), expected) << c.entryZeroBlack;
  }
}

TEST_F(ImageTest, AColourImageIsThresholded) {
  pl3::OneBitImage dark, light;
  // All three channels of each colour lie on the same side of 128, so the expected index does not
  // depend on how the channels are weighted.
  ASSERT_TRUE(pl3::LoadOneBitImage(ColourPng("dark", 3, 2, 100, 60, 30, 3937).c_str(), pl3::kImageFormatPng, dark));
  ASSERT_TRUE(pl3::LoadOneBitImage(ColourPng("light", 3, 2, 250, 200, 180, 3937).c_str(), pl3::kImageFormatPng, light));
  EXPECT_EQ(dark.width, 3);
  EXPECT_EQ(dark.height, 2);
  EXPECT_TRUE(dark.paletteZeroIsBlack);
  EXPECT_EQ(dark.Index(0, 0), 0);   // below 128: black
  EXPECT_EQ(light.Index(2, 1), 1);  // above: white
  // The two rows stay separate although both are full. At 1000 units a pixel and origin zero, the
  // second covers x 0 to 3000 and y 1000 to 2000.
  EXPECT_EQ(VectoriseOneBitImage(design, {0, 0}, dark, 1000.0), 2u);  // a full run per row
  EXPECT_EQ(Rectangles().back(), (Rect{0, 1000, 3000, 2000}));
}

TEST_F(ImageTest, RectanglesPastTheCoordinateRangeAreNotMade) {
  pl3::OneBitImage image;
  ASSERT_TRUE(pl3::LoadOneBitImage(OneBitPng("far", {"##"}, false).c_str(), pl3::kImageFormatPng, image));
  // The left edge still fits in 32 bits, but the right one would be at 2147000000 + 2 x 1000000 =
  // 2149000000. The rectangle is left out whole, neither cut off nor wrapped round, and is not
  // counted.
  EXPECT_EQ(VectoriseOneBitImage(design, {2147000000, 0}, image, 1e6), 0u);
  EXPECT_TRUE(Rectangles().empty());
}

// ---- The dialog ----------------------------------------------------------------------

std::string Field(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

TEST_F(ImageTest, TheDialogLoadsSizesAndImportsAtTheOrigin) {
  const std::string path = OneBitPng("dialog", std::vector<std::string>(50, std::string(100, '#')), false);
  // The hooks are lambdas that capture nothing, so statics carry values in and out of them. The
  // texts have to be copied while the dialog is open, as its controls are gone once the import
  // returns.
  static std::string widthText, heightText, otherHeight, scaleText, fileText;
  static bool okWhileInvalid = true;
  pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) {
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, 474));  // Browse...: the scripted path
    fileText = Field(dialog, 349);
    EXPECT_EQ(Field(dialog, 3620), "100");
    EXPECT_EQ(Field(dialog, 3174), "100");
    EXPECT_EQ(Field(dialog, 309), "1");
    // The dialog's own writes must not come back as typing: 33.33 mm gives a
    // height of 16.665 mm, shown as "16.7 mm"; read back it would change the width.
    EXPECT_TRUE(pl3::TypeDialogText(dialog, 3622, "33.33 mm"));
    // Had the rounded height been read back, 16.7 mm would have made this width 33.4 mm.
    widthText = Field(dialog, 3622);
    heightText = Field(dialog, 3623);
    otherHeight = Field(dialog, 3625);
    scaleText = Field(dialog, 309);
    // A scale that does not parse must disable OK. The "1" typed next makes the block valid again,
    // so OK can be clicked, and brings back the size the rectangles are checked against.
    EXPECT_TRUE(pl3::TypeDialogText(dialog, 309, "2x"));
    okWhileInvalid = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    EXPECT_TRUE(pl3::TypeDialogText(dialog, 309, "1"));
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDOK));
  });
  // The answer has to be queued before the import starts, because the click on Browse... inside
  // the hook uses it.
  pl3::PushPathAnswer(pl3::ProgramPath(path));
  EXPECT_EQ(ImportVectorizedBitmap(design), 1);
  EXPECT_EQ(fileText, path) << "the file as a person writes its path";
  EXPECT_EQ(widthText, "33.33 mm");
  EXPECT_EQ(heightText, "16.7 mm");
  EXPECT_EQ(otherHeight, "0.6561 inch");
  // 33.33 / 25.4 = 1.3122047, since the image is 25.4 mm wide at scale 1.
  EXPECT_EQ(scaleText, "1.3122047");
  EXPECT_FALSE(okWhileInvalid);
  const std::vector<Rect> rects = Rectangles();
  ASSERT_EQ(rects.size(), 50u);  // one run per row
  EXPECT_EQ(rects.front(), (Rect{1000, 2000, 1000 + 36576000, 2000 + 365760}));
}

// Browsing to a path that is no image file to read: a box names it and the
// reason, at once, and the dialog stays empty; the image chosen before is
// forgotten as for any file that cannot be read.
TEST_F(ImageTest, BrowsingToAPathThatIsNoFileShowsWhyAndKeepsTheDialogEmpty) {
  const pl3test::HangGuard guard;
  // The size given is one byte over the limit, the smallest file that must be refused for its
  // length.
  std::vector<pl3test::BadFile> bad = pl3test::MakeBadFiles("browse-bad", pl3::kMaxImageFileBytes + 1);
  // A BMP whose header promises 1 x 2147483647 pixels.
  std::string tall(62, '\0');
  // The height bytes FF FF FF 7F are 2147483647, low byte first. The file itself has only 62
  // bytes, so the refusal must come from the pixel count in the header and not from the file's
  // length.
  const unsigned char header[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                  1,   0,   0,  0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 24, 0};
  std::copy(std::begin(header), std::end(header), tall.begin());
  const std::string tallPath = pl3test::MakeTempDir("browse-tall") + "/tall.bmp";
  pl3test::WriteFileBytes(tallPath, tall);
  // kNone marks a file that opens and reads normally and is refused for its contents; the reason
  // expected below is chosen by this.
  bad.push_back({"a BMP of 1 x 2147483647 pixels", tallPath, pl3::FileProblem::kNone});
  // A Photoshop document whose first run passes its row: the image library
  // would copy a negative number of bytes.
  pl3test::PsdBytes psd = pl3test::MakePsd({});
  // In the PackBits coding of PSD rows, a count byte of 0x7F announces 128 literal bytes.
  psd.bytes[psd.firstRow] = 0x7F;
  const std::string psdPath = pl3test::MakeTempDir("browse-psd") + "/damaged.psd";
  pl3test::WriteFileBytes(psdPath, psd.bytes);
  bad.push_back({"a damaged PSD", psdPath, pl3::FileProblem::kNone});
  static const pl3test::BadFile* current = nullptr;
  static bool emptyAfter = false;
  for (const pl3test::BadFile& b : bad) {
    current = &b;
    // Cleared for each file, so that a box shown for an earlier one cannot count for this one.
    pl3::ClearResponderRecords();
    pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) {
      pl3::PushPathAnswer(pl3::ProgramPath(current->path));
      EXPECT_TRUE(pl3::ClickDialogButton(dialog, 474));
      // Read before Cancel, while the controls still exist: no file name, no size, and OK
      // disabled.
      emptyAfter = Field(dialog, 349).empty() && Field(dialog, 3620).empty() && !IsWindowEnabled(GetDlgItem(dialog, IDOK));
      EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDCANCEL));
    });
    EXPECT_EQ(ImportVectorizedBitmap(design), 0) << b.what;
    EXPECT_TRUE(emptyAfter) << b.what;
    // The path is tested first because the PSD and the tall BMP both carry kNone and only the path
    // tells them apart.
    const std::string reason =
        b.path == psdPath ? "its image data is damaged or cut short"
        : b.problem == pl3::FileProblem::kNone
            ? "it is 1 x 2147483647 pixels, more than the 268435456 pixels an image may have"
            : pl3::FileProblemText({b.problem, pl3::kMaxImageFileBytes + 1, pl3::kMaxImageFileBytes});
    bool told = false;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      told = told || (r.kind == pl3::ResponderKind::MessageBox && r.caption == "Import Vectorized Bitmap" &&
                      r.text == b.path + " cannot be read: " + reason + ".");
    EXPECT_TRUE(told) << b.what;
  }
  EXPECT_TRUE(Rectangles().empty());
}

// The fake decoder (tests/platform/fake_image_decoder.cpp) in the decoder's
// place, answering as `mode` says and noting each request in `log`.
struct FakeDecoder {
  // The mode and the log name travel in environment variables, which a program started later
  // inherits, so they must be set before the first decode.
  FakeDecoder(const std::string& mode, const std::string& log) {
    setenv("PL3_FAKE_DECODER", mode.c_str(), 1);
    setenv("PL3_FAKE_DECODER_LOG", log.c_str(), 1);
    pl3::SetImageDecoderProgram(PL3_FAKE_IMAGE_DECODER);
  }
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the fake
  // does not stay in place for the tests that follow.
  ~FakeDecoder() {
    pl3::SetImageDecoderProgram("");
    unsetenv("PL3_FAKE_DECODER");
    unsetenv("PL3_FAKE_DECODER_LOG");
  }
};

// A log that was never written gives an empty string, not an error, so a test that expected a
// request fails on the comparison.
std::string Requests(const std::string& log) {
  std::FILE* f = std::fopen(log.c_str(), "r");
  std::string text;
  for (int c; f && (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  if (f) std::fclose(f);
  return text;
}

// The file at `path` replaced by the one at `by`.
void Replace(const std::string& path, const std::string& by) {
  // The name stays the same and only the contents change; without overwrite_existing, copying onto
  // an existing file would be an error.
  std::filesystem::copy_file(by, path, std::filesystem::copy_options::overwrite_existing);
}

// "Browse..." decodes the file chosen once; OK takes the pixels of that
// decode while the file holds the same bytes, and decodes it again (in the
// chosen format) once it changed.
TEST_F(ImageTest, AFileChosenIsDecodedOnceAndOkDecodesItAgainOnlyWhenItChanged) {
  const std::string path = OneBitPng("once", std::vector<std::string>(50, std::string(100, '#')), false);
  const std::string log = pl3test::MakeTempDir("once-log") + "/requests";
  // The fake answers with 100 x 50, the size in the file's own header, because an answer of
  // another size would be refused.
  const FakeDecoder fake("answer 13 100 50 1", log);
  BitmapImportBlock block;
  ASSERT_TRUE(LoadBitmapImportFile(block, pl3::ProgramPath(path).c_str()));
  EXPECT_EQ(block.format, pl3::kImageFormatPng);
  EXPECT_EQ(block.width, 100);
  EXPECT_EQ(Requests(log), "request 1\n") << "Browse... asked the decoder once";
  pl3::OneBitImage image;
  ASSERT_TRUE(LoadChosenBitmap(block, image));
  EXPECT_EQ(image.width, 100);
  EXPECT_EQ(Requests(log), "request 1\n") << "OK asked again for a file that did not change";

  // Browsing again asks the decoder a second time even though the file is unchanged; the pixels
  // are kept only from a load to the OK that follows it.
  ASSERT_TRUE(LoadBitmapImportFile(block, pl3::ProgramPath(path).c_str()));
  // The replacement is also 100 x 50, so the fake's fixed answer still fits and only the bytes of
  // the file differ.
  Replace(path, OneBitPng("other", std::vector<std::string>(50, std::string(100, '.')), false));
  ASSERT_TRUE(LoadChosenBitmap(block, image));
  EXPECT_EQ(Requests(log), "request 1\nrequest 1\nrequest 1\n") << "a changed file is decoded again at OK";
}

// The real decoder: OK vectorises the file as it is at OK, the one chosen
// when it did not change (the same rectangles as a decode at OK), the new
// one when it was replaced.
TEST_F(ImageTest, OkVectorisesTheFileAsItIsAtOk) {
  const std::string path = OneBitPng("at-ok", std::vector<std::string>(50, std::string(100, '#')), false);
  static bool replace = false;
  static std::string chosen, other;
  chosen = path;
  other = OneBitPng("at-ok-other", std::vector<std::string>(3, std::string(100, '#')), false);
  // A separate copy of the 50-row image, since the pass that replaces the file overwrites the one
  // at `path`; each pass starts by restoring it.
  const std::string first = OneBitPng("at-ok-first", std::vector<std::string>(50, std::string(100, '#')), false);
  pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) {
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, 474));
    if (replace) Replace(chosen, other);
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDOK));
  });
  for (bool changed : {false, true}) {
    replace = changed;
    Replace(path, first);
    pl3::PushPathAnswer(pl3::ProgramPath(path));
    EXPECT_EQ(ImportVectorizedBitmap(design), 1);
    // Both passes import into the same design, so the counts add up: 50 rows from the first, then
    // 3 more from the replacement. Using the old pixels in the second pass would give 100.
    EXPECT_EQ(Rectangles().size(), changed ? 53u : 50u) << "one rectangle a row of the file at OK";
  }
}

// A decoder in the decoder's place that answers an 80 x 80 GIF as 40 x 40
// is not believed: Browse... names the file and both sizes in a box, the
// dialog shows no size, and nothing is vectorised.
TEST_F(ImageTest, BrowsingToAFileTheDecoderLiesAboutShowsWhyAndKeepsTheDialogEmpty) {
  pl3test::Picture square{80, 80, std::vector<std::uint32_t>(80 * 80, 0xFFFFFF)};
  // Index i * 81 is row i, column i in a picture 80 wide, which draws a black diagonal on white.
  for (int i = 0; i < 80; ++i) square.pixels[static_cast<std::size_t>(i) * 81] = 0;
  static std::string chosen;
  chosen = pl3test::MakeTempDir("lie") + "/square.gif";
  pl3test::WriteFileBytes(chosen, pl3test::MakeGif(square));
  const FakeDecoder fake("answer 25 40 40 4", pl3test::MakeTempDir("lie-log") + "/requests");
  static bool emptyAfter = false;
  pl3::ClearResponderRecords();
  pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) {
    pl3::PushPathAnswer(pl3::ProgramPath(chosen));
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, 474));
    emptyAfter = Field(dialog, 349).empty() && Field(dialog, 3620).empty() && !IsWindowEnabled(GetDlgItem(dialog, IDOK));
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDCANCEL));
  });
  EXPECT_EQ(ImportVectorizedBitmap(design), 0);
  EXPECT_TRUE(emptyAfter);
  std::vector<std::string> boxes;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) boxes.push_back(r.caption + ": " + r.text);
  // The whole list is compared, so a second box would fail the test as well as a wrong text.
  EXPECT_EQ(boxes, std::vector<std::string>{"Import Vectorized Bitmap: " + chosen +
                                            " cannot be read: the image decoder answered 40 x 40 pixels where its "
                                            "header says 80 x 80."});
  EXPECT_TRUE(Rectangles().empty());
}

// Escape while the decoder works on the file chosen ends the wait: no box
// refuses the file (the user ended it), the dialog stays empty, and the
// decoder that hung is not left running.
TEST_F(ImageTest, EscapeEndsTheWaitForTheDecoderWithoutABox) {
  const std::string path = OneBitPng("escape", {"#"}, false);
  const std::string log = pl3test::MakeTempDir("escape-log") + "/requests";
  const FakeDecoder fake("hang", log);
  static std::string chosen;
  static bool emptyAfter = false;
  chosen = path;
  pl3::ClearResponderRecords();
  pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) {
    pl3::PushPathAnswer(pl3::ProgramPath(chosen));
    // The key must be waiting before the click, because the click does not return until the wait
    // for the decoder is over.
    pl3::InjectKeyStroke(VK_ESCAPE);  // pressed while the decoder works
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, 474));
    emptyAfter = Field(dialog, 349).empty() && !IsWindowEnabled(GetDlgItem(dialog, IDOK));
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDCANCEL));
  });
  EXPECT_EQ(ImportVectorizedBitmap(design), 0);
  EXPECT_TRUE(emptyAfter);
  // Other kinds of record may appear here; only a message box would mean that the cancelled wait
  // was reported as a bad file.
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    EXPECT_NE(r.kind, pl3::ResponderKind::MessageBox) << r.text;
  EXPECT_EQ(pl3test::ChildProcessesLeft(), std::vector<pid_t>{}) << "the decoder that hung was left running";
}

// The rectangles imported make the symbol a changed document (the close
// asks to save them, the backups keep them); a cancelled import changes
// nothing.
TEST_F(ImageTest, AnImportedBitmapIsAChangeOfTheDesign) {
  // Looks for a modified note among the design's children, reading the store afresh on each call
  // so that it can be used before and after the import.
  auto modified = [this] {
    Tower* note = GetChildTower(design, Type_ModifiedNote);
    const bool found = note && FindNextEntity(note);
    ReleaseTower(&note);
    return found;
  };
  // The cancelled import comes first, since a note left by a successful one would hide whether
  // cancelling adds its own.
  pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) { EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDCANCEL)); });
  // The command gets no design as argument; the rectangles counted below are in the fixture's
  // design, which SetUp put into the active window data.
  EXPECT_EQ(InsertVectorisedBitmapCommand(nullptr), 0);
  EXPECT_FALSE(modified());
  static std::string chosen;
  chosen = OneBitPng("changed", {"##..##"}, false);
  pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) {
    pl3::PushPathAnswer(pl3::ProgramPath(chosen));
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, 474));
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDOK));
  });
  EXPECT_EQ(InsertVectorisedBitmapCommand(nullptr), 1);
  // The gap in "##..##" splits the row into two runs and so into two rectangles.
  EXPECT_EQ(Rectangles().size(), 2u);
  EXPECT_TRUE(modified()) << "the import is no change the close or the backups see";
}

TEST_F(ImageTest, CancellingTheDialogImportsNothing) {
  pl3::SetDialogHook(kBitmapImportDialogId, [](HWND dialog) {
    EXPECT_FALSE(pl3::ClickDialogButton(dialog, IDOK));  // disabled without an image
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, IDCANCEL));
  });
  // 0 is the answer for a dialog that was cancelled, against 1 for an import that was carried out.
  EXPECT_EQ(ImportVectorizedBitmap(design), 0);
  EXPECT_TRUE(Rectangles().empty());
}

}  // namespace
