// Bitmaps, DIBs, block transfers, regions, scrolling and the object rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "tests/platform/gdi_canvas.h"
#include "tests/support/test_paths.h"

namespace {

using pl3test::Canvas;

// Drives the GDI calls of platform/gdi.h and compares the outcome pixel by pixel or handle by
// handle. A typical test fills canvases with seeded noise or a flat colour, snapshots them, makes
// one call, and works out the expected pixels from the snapshot. Expected colours are 24-bit words
// with red in the high byte, whereas RGB() keeps red in the low one. The DIB tests build their
// headers through one helper and check row order, colour tables and who owns the bits. Selected
// objects refuse deletion, so tests put the old object back before deleting their own.
TEST(GdiBlit, RasterOperationsCombineSourceAndDestination) {
  struct Case {
    DWORD rop;
    std::uint32_t (*expect)(std::uint32_t s, std::uint32_t d);
  };
  const Case cases[] = {
      {SRCCOPY, [](std::uint32_t s, std::uint32_t) { return s; }},
      {SRCINVERT, [](std::uint32_t s, std::uint32_t d) { return s ^ d; }},
      {SRCAND, [](std::uint32_t s, std::uint32_t d) { return s & d; }},
      {SRCPAINT, [](std::uint32_t s, std::uint32_t d) { return s | d; }},
      {SRCERASE, [](std::uint32_t s, std::uint32_t d) { return s & ~d & 0xFFFFFFu; }},
      {NOTSRCCOPY, [](std::uint32_t s, std::uint32_t) { return ~s & 0xFFFFFFu; }},
      {DSTINVERT, [](std::uint32_t, std::uint32_t d) { return ~d & 0xFFFFFFu; }},
      {BLACKNESS, [](std::uint32_t, std::uint32_t) { return 0u; }},
      {WHITENESS, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }},
      {MERGEPAINT, [](std::uint32_t s, std::uint32_t d) { return (~s | d) & 0xFFFFFFu; }},
      {NOTSRCERASE, [](std::uint32_t s, std::uint32_t d) { return ~(s | d) & 0xFFFFFFu; }},
  };
  // The inverting entries above mask with 0xFFFFFF because ~ also sets the top byte, which canvas
  // noise keeps at zero. XOR, AND and OR of two such words cannot set it, so they need no mask.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.rop);
    Canvas src(16, 16), dst(16, 16);
    src.FillNoise(1);
    // A different seed from the source's, so that the two pictures differ and a mix-up of source
    // and destination shows.
    dst.FillNoise(2);
    // Both pictures are taken before the blit, as the expected value needs the destination pixel
    // that the blit overwrites.
    const auto s = src.Pixels(), d = dst.Pixels();
    EXPECT_TRUE(BitBlt(dst.dc(), 4, 3, 8, 9, src.dc(), 2, 5, k.rop));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Rectangles exclude their right and bottom edges: 8 x 9 pixels at (4, 3) cover columns 4
        // to 11 and rows 3 to 11.
        const bool in = x >= 4 && x < 12 && y >= 3 && y < 12;
        // Destination (4, 3) pairs with source (2, 5), which is index (3 - 3 + 5) * 16 + 4 - 4 + 2
        // = 82. Outside the rectangle the old pixel must survive, so a blit that runs over its
        // edge fails too.
        const std::uint32_t want = in ? k.expect(s[(y - 3 + 5) * 16 + x - 4 + 2], d[y * 16 + x]) : d[y * 16 + x];
        ASSERT_EQ(dst.At(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST(GdiBlit, PatternOperationsUseTheSelectedBrush) {
  Canvas dst(8, 8);
  dst.FillSolid(0x00FF00);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH old = SelectObject(dst.dc(), brush);
  // PATCOPY takes its colour from the brush alone, which is why a null source context is accepted
  // here.
  EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 8, nullptr, 0, 0, PATCOPY));
  EXPECT_TRUE(PatBlt(dst.dc(), 4, 0, 4, 8, PATINVERT));
  EXPECT_EQ(dst.At(1, 1), 0xFF0000u);
  // PATINVERT XORs the brush into what is there: 0x00FF00 ^ 0xFF0000 = 0xFFFF00.
  EXPECT_EQ(dst.At(5, 1), 0xFFFF00u);
  EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 8, 8, SRCCOPY)) << "a pattern blit cannot read a source";
  // The brush has to leave the context first, since a selected object cannot be deleted.
  SelectObject(dst.dc(), old);
  DeleteObject(brush);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
  Canvas c(32, 32);
  c.FillNoise(5);
  const auto before = c.Pixels();
  // The picture moves up and to the left: (3, 2) takes the old pixel of (5, 6). Rows copied from
  // the top down would survive this direction, so the next case moves the other way.
  BitBlt(c.dc(), 3, 2, 20, 20, c.dc(), 5, 6, SRCCOPY);
  for (int y = 2; y < 22; ++y) {
    for (int x = 3; x < 23; ++x) ASSERT_EQ(c.At(x, y), before[(y + 4) * 32 + x + 2]) << x << "," << y;
  }
  // Down and to the right, and a stretch over its own source.
  c.FillNoise(5);
  // Row 9 is written from row 3, and row 15 then needs the old row 9. A plain top-down copy would
  // read its own output there. Refilling with the same seed gives the same noise, so `before`
  // still describes the canvas.
  BitBlt(c.dc(), 7, 9, 20, 20, c.dc(), 4, 3, SRCCOPY);
  for (int y = 9; y < 29; ++y) {
    for (int x = 7; x < 27; ++x) ASSERT_EQ(c.At(x, y), before[(y - 6) * 32 + x - 3]) << x << "," << y;
  }
  c.FillNoise(5);
  // The 16 x 16 source lies inside the destination, so neither row order is enough by itself and
  // the old pixels must be kept somewhere. Pixel (31, 31), for example, reads the old (23, 23).
  StretchBlt(c.dc(), 0, 0, 32, 32, c.dc(), 8, 8, 16, 16, SRCCOPY);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(c.At(x, y), before[(8 + y / 2) * 32 + 8 + x / 2]) << x << "," << y;
  }
}

TEST(GdiBlit, StretchDoublesEachPixel) {
  Canvas src(4, 4), dst(8, 8);
  src.FillNoise(9);
  EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 4, 4, SRCCOPY));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.At(x, y), src.At(x / 2, y / 2));
  }
  // Halving picks one pixel of each pair; mirroring flips.
  Canvas half(2, 2);
  // Of each pair of columns and rows the second one is kept, so (0, 0) shows source (1, 1) and not
  // (0, 0).
  StretchBlt(half.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(half.At(0, 0), src.At(1, 1));
  // A negative source width runs leftwards from x = 3, which itself is excluded: the columns read
  // are 2 and then 1. The two rows map one to one, so row 0 stays row 0.
  StretchBlt(half.dc(), 0, 0, 2, 2, src.dc(), 3, 0, -2, 2, SRCCOPY);
  EXPECT_EQ(half.At(0, 0), src.At(2, 0));
  EXPECT_EQ(half.At(1, 0), src.At(1, 0));
}

TEST(GdiBlit, BlitIsClipped) {
  Canvas src(16, 16), dst(16, 16);
  src.FillSolid(0xFFFFFF);
  dst.FillSolid(0);
  // The clip is half-open as well. Columns 4 to 7 can change, and ChangedBox reports the right
  // edge as one past the last changed column, hence 8.
  IntersectClipRect(dst.dc(), 4, 4, 8, 8);
  BitBlt(dst.dc(), 0, 0, 16, 16, src.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(dst.ChangedBox(std::vector<std::uint32_t>(256, 0)).left, 4);
  EXPECT_EQ(dst.ChangedBox(std::vector<std::uint32_t>(256, 0)).right, 8);
  EXPECT_EQ(dst.ChangedBox(std::vector<std::uint32_t>(256, 0)).bottom, 8);
}

// A BITMAPINFO with room for a colour table.
struct DibInfo {
  // The header must stay first with the colour table directly behind it, because info() presents
  // this memory as a BITMAPINFO.
  BITMAPINFOHEADER header{};
  RGBQUAD colours[256]{};
  // The pointer refers to this object, so it may be used just as long as the DibInfo lives.
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// A positive height describes rows stored from the bottom up, a negative one rows stored from the
// top down. The colour table starts out black; tests fill in the entries they use.
DibInfo MakeInfo(int width, int height, int bits) {
  DibInfo d;
  d.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0,
                              0, 0};
  return d;
}

TEST(GdiBlit, ExtremeSizesCopyWhatLiesOnBothBitmaps) {
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  Canvas src(16, 16), dst(16, 16);
  src.FillNoise(12);
  dst.FillSolid(0);
  // Destination (x, y) reads source (x + 5, y + 5). So (10, 10) gets the last source pixel (15,
  // 15), and (11, 11) would need column 16, which does not exist.
  EXPECT_TRUE(BitBlt(dst.dc(), -5, -5, hi, hi, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), src.At(5, 5));
  EXPECT_EQ(dst.At(10, 10), src.At(15, 15));
  EXPECT_EQ(dst.At(11, 11), 0u) << "past the source's edge nothing is copied";
  // The destination runs from lo to lo + hi = -1 and so misses the canvas, yet the call must
  // succeed. On the source side hi and lo are mixed so that careless edge sums leave the range of
  // int.
  EXPECT_TRUE(StretchBlt(dst.dc(), lo, lo, hi, hi, src.dc(), lo, hi, hi, lo, SRCINVERT));
  DibInfo d = MakeInfo(16, 16, 32);
  // Both rectangles now mix huge and negative extents. The check asks for a scan count that is not
  // negative; which pixels result is left open.
  EXPECT_GE(StretchDIBits(dst.dc(), 0, 0, hi, lo, hi, lo, lo, hi, src.surface().pixels, d.info(), DIB_RGB_COLORS,
                          SRCCOPY),
            0);
}

TEST(GdiDib, StretchDIBitsReadsEachFormatAndRowOrder) {
  // A 4 x 3 image whose top row is red, middle green, bottom blue, in every
  // format, stored bottom-up (positive height) and top-down.
  const std::uint32_t rowColours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int bits : {1, 8, 32}) {
    for (bool bottomUp : {true, false}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << (bottomUp ? "bottom-up" : "top-down"));
      DibInfo d = MakeInfo(4, bottomUp ? 3 : -3, bits);
      // Sized for the largest format: three rows of 16 bytes at 32 bits.
      std::vector<std::uint8_t> data(16 * 3, 0);
      // DIB rows are padded to a multiple of four bytes. Four pixels take 16 bytes at 32 bits,
      // exactly 4 at 8 bits, and a single byte padded to 4 at 1 bit.
      const int stride = bits == 32 ? 16 : 4;
      for (int row = 0; row < 3; ++row) {
        // Bottom-up storage reverses the rows: picture row 0 becomes stored row 2, which starts at
        // byte 8 when the stride is 4.
        const int stored = bottomUp ? 2 - row : row;
        std::uint8_t* line = data.data() + stored * stride;
        for (int x = 0; x < 4; ++x) {
          if (bits == 32) {
            std::memcpy(line + 4 * x, &rowColours[row], 4);
          } else if (bits == 8) {
            // Indexes 10 to 12 rather than 0 to 2, so that reading the index as a colour or
            // ignoring the table cannot pass by chance.
            line[x] = static_cast<std::uint8_t>(10 + row);
          } else {
            // One-bit pixels run from the high bit down, so 0xF0 sets the four pixels of the row
            // and leaves the padding bits clear.
            line[0] = row == 0 ? 0xF0 : 0x00;  // index 1 on the top row, 0 elsewhere
          }
        }
      }
      for (int row = 0; row < 3; ++row) {
        // RGBQUAD lists blue, green, red, so the low byte of the colour word goes first.
        d.colours[10 + row] = RGBQUAD{static_cast<BYTE>(rowColours[row]), static_cast<BYTE>(rowColours[row] >> 8),
                                      static_cast<BYTE>(rowColours[row] >> 16), 0};
      }
      // A one-bit image has two table entries, 0 and 1. Entries 10 to 12 filled above lie beyond
      // its reach.
      if (bits == 1) {
        d.colours[0] = RGBQUAD{0, 0, 0, 0};
        d.colours[1] = RGBQUAD{255, 255, 255, 0};
      }
      Canvas c(8, 6);
      // A grey that occurs in none of the images, so an untouched pixel such as (4, 0) can be told
      // from a drawn one.
      c.FillSolid(0x777777);
      EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 4, 3, 0, 0, 4, 3, data.data(), d.info(), DIB_RGB_COLORS, SRCCOPY), 3);
      for (int row = 0; row < 3; ++row) {
        const std::uint32_t want = bits == 1 ? (row == 0 ? 0xFFFFFFu : 0u) : rowColours[row];
        EXPECT_EQ(c.At(1, row), want) << "row " << row;
      }
      EXPECT_EQ(c.At(4, 0), 0x777777u);
      // Scaled twice as large.
      StretchDIBits(c.dc(), 0, 0, 8, 6, 0, 0, 4, 3, data.data(), d.info(), DIB_RGB_COLORS, SRCCOPY);
      // Doubled, (7, 5) comes from source (3, 2) in the bottom row and (6, 1) from (3, 0) in the
      // top row. Swapped rows would show in either check.
      EXPECT_EQ(c.At(7, 5), bits == 1 ? 0u : rowColours[2]);
      EXPECT_EQ(c.At(6, 1), bits == 1 ? 0xFFFFFFu : rowColours[0]);
    }
  }
}

TEST(GdiDib, BottomUpSourceRectangleCountsFromTheBottomRow) {
  DibInfo d = MakeInfo(1, 4, 32);
  const std::uint32_t stored[4] = {0x000001, 0x000002, 0x000003, 0x000004};  // bottom row first
  Canvas c(1, 1);
  // Source y = 1 is the second row from the bottom, stored[1]. Counting from the top would pick
  // stored[2] and give 3.
  StretchDIBits(c.dc(), 0, 0, 1, 1, 0, 1, 1, 1, stored, d.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), 0x000002u);
}

TEST(GdiDib, PaletteColoursComeFromTheSelectedPalette) {
  // LOGPALETTE already contains one entry, so adding room for three more is ample for the three
  // written here.
  std::vector<std::uint8_t> buffer(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
  lp->palPalEntry[1] = PALETTEENTRY{4, 5, 6, 0};
  lp->palPalEntry[2] = PALETTEENTRY{7, 8, 9, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  Canvas c(2, 1);
  HPALETTE old = SelectPalette(c.dc(), pal, FALSE);
  // Zero means that no system palette entries were remapped.
  EXPECT_EQ(RealizePalette(c.dc()), 0u);
  struct {
    BITMAPINFOHEADER header;
    WORD indexes[256];
  } info{};
  // The height of -1 makes the single row top-down, and the 3 near the end is the number of table
  // entries in use.
  info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -1, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
  // With DIB_PAL_COLORS the table holds palette indexes instead of colours, so a pixel is looked
  // up twice. Byte 0 leads to indexes[0] = 2 and on to palette entry 2, 0x070809; byte 1 leads to
  // indexes[1] = 0 and entry 0, 0x010203.
  info.indexes[0] = 2;
  info.indexes[1] = 0;
  // Two pixels and two bytes of row padding.
  const std::uint8_t row[4] = {0, 1, 0, 0};
  StretchDIBits(c.dc(), 0, 0, 2, 1, 0, 0, 2, 1, row, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), 0x070809u);
  EXPECT_EQ(c.At(1, 0), 0x010203u);
  PALETTEENTRY e{};
  EXPECT_EQ(GetPaletteEntries(pal, 1, 1, &e), 1u);
  EXPECT_EQ(e.peGreen, 5);
  // The squared distance from (6, 7, 8) is 3 to entry 2 and 12 to entry 1.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(6, 7, 8)), 2u);
  // PALETTEINDEX names an entry of the palette selected in the context, so this must run before
  // the old palette goes back.
  SetPixel(c.dc(), 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(c.At(0, 0), 0x040506u);
  EXPECT_FALSE(DeleteObject(pal)) << "still selected";
  SelectPalette(c.dc(), old, FALSE);
  EXPECT_TRUE(DeleteObject(pal));
}

TEST(GdiDib, BottomUpDibSectionDrawsWithRowZeroAtTheTop) {
  DibInfo d = MakeInfo(4, 3, 32);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(dc, dib);
  SetPixel(dc, 1, 0, RGB(0xAB, 0xCD, 0xEF));
  // The section's memory is read directly, to see where a pixel drawn through the context ends up.
  const auto* words = static_cast<const std::uint32_t*>(bits);
  EXPECT_EQ(words[2 * 4 + 1], 0xABCDEFu) << "the top row is the last row in memory";
  DIBSECTION ds{};
  EXPECT_EQ(GetObject(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  // The full DIBSECTION gives back the address handed out at creation and the positive height, so
  // a caller can tell the row order from it.
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, 3);
  // Blitting it out gives the picture the right way up.
  Canvas out(4, 3);
  BitBlt(out.dc(), 0, 0, 4, 3, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At(1, 0), 0xABCDEFu);
  // So does the raw blit of its bits.
  Canvas raw(4, 3);
  // The same bits are passed with the same header. Its positive height is what tells the call to
  // turn the rows over.
  StretchDIBits(raw.dc(), 0, 0, 4, 3, 0, 0, 4, 3, bits, d.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(raw.At(1, 0), 0xABCDEFu);
  EXPECT_FALSE(DeleteObject(dib)) << "selected into a context";
  // After this the bitmap is free to be deleted. Its bits go with it, so `bits` must not be read
  // below.
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(dib));
  DeleteDC(dc);
}

// A screen-sized DIB section (a view's colour buffer) comes zeroed every
// time, also when it takes the pages a deleted one of its size left, and
// draws like a small one; two alive at once do not share their words.
TEST(GdiDib, ScreenSizedDibSectionsComeZeroedWhenTheirPagesAreReused) {
  constexpr int kW = 1920, kH = 1080;
  const DibInfo d = MakeInfo(kW, kH, 32);
  const auto allZero = [](const void* bits) {
    const auto* words = static_cast<const std::uint32_t*>(bits);
    // The product is formed in size_t: 1920 * 1080 is 2,073,600 words.
    for (std::size_t i = 0; i < std::size_t{kW} * kH; ++i)
      if (words[i] != 0) return false;
    return true;
  };
  void* first = nullptr;
  HBITMAP a = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &first, nullptr, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(allZero(first));
  // Every byte is dirtied before deletion; without that, reused pages could look zeroed by luck.
  std::memset(first, 0x7F, std::size_t{kW} * kH * 4);
  EXPECT_TRUE(DeleteObject(a));
  // Each round leaves dirty memory behind for the next one, so reuse is tried repeatedly and not
  // just after the first deletion.
  for (int round = 0; round < 3; ++round) {
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(allZero(bits)) << "round " << round;
    void* otherBits = nullptr;
    // Created while the round's first section is alive, so it has to get memory of its own.
    HBITMAP other = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &otherBits, nullptr, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(allZero(otherBits));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(dc, b);
    SetPixel(dc, kW - 1, 0, RGB(0x12, 0x34, 0x56));
    // The top right pixel of a bottom-up section is the very last word, index 1079 * 1920 + 1919.
    // Writing it also proves that the buffer reaches its full length. The same word of the other
    // section must stay zero.
    EXPECT_EQ(static_cast<const std::uint32_t*>(bits)[std::size_t{kH - 1} * kW + kW - 1], 0x123456u);
    EXPECT_EQ(static_cast<const std::uint32_t*>(otherBits)[std::size_t{kH - 1} * kW + kW - 1], 0u);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The fill is 0x11, 0x22 or 0x33 depending on the round, so a leftover word seen in a debugger
    // shows which round wrote it.
    std::memset(bits, 0x11 * (round + 1), std::size_t{kW} * kH * 4);
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_TRUE(DeleteObject(b));
  }
}

TEST(GdiDib, EightBitDibSectionIsASourceThroughItsColourTable) {
  DibInfo d = MakeInfo(2, -1, 8);
  // In blue, green, red order, which makes the pixel 0x102030.
  d.colours[5] = RGBQUAD{0x30, 0x20, 0x10, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // Pixel 1 of the single row gets index 5. Pixel 0 keeps index 0 from the zeroed memory.
  static_cast<std::uint8_t*>(bits)[1] = 5;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(dc, dib);
  Canvas out(2, 1);
  BitBlt(out.dc(), 0, 0, 2, 1, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At(1, 0), 0x102030u);
  RGBQUAD q{0x33, 0x22, 0x11, 0};
  // Changes the table of the bitmap selected in `dc`, so it works while the section is selected.
  // The stored index stays 5; the next blit must pick up the new colour.
  EXPECT_EQ(SetDIBColorTable(dc, 5, 1, &q), 1u);
  BitBlt(out.dc(), 0, 0, 2, 1, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At(1, 0), 0x112233u);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
}

TEST(GdiDib, SetDIBitsToDevicePlacesPartialScans) {
  // A bottom-up 1 x 4 image of which only scans 1 and 2 are passed.
  DibInfo d = MakeInfo(1, 4, 32);
  const std::uint32_t scans[2] = {0x000011, 0x000022};  // scan 1, scan 2 (counted from the bottom)
  Canvas c(1, 4);
  c.FillSolid(0);
  // The 1 and 2 before the bits are the first scan and the number of scans. Counted from the
  // bottom of a four-row image, scan 1 lands in row 4 - 1 - 1 = 2 and scan 2 in row 1. Rows 0 and
  // 3 were not supplied and keep their black.
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 1, 4, 0, 0, 1, 2, scans, d.info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(c.At(0, 0), 0u);
  EXPECT_EQ(c.At(0, 1), 0x000022u);
  EXPECT_EQ(c.At(0, 2), 0x000011u);
  EXPECT_EQ(c.At(0, 3), 0u);
}

TEST(GdiDib, CreateDIBitmapCopiesTheImageTheRightWayUp) {
  DibInfo d = MakeInfo(2, 2, 32);
  const std::uint32_t bits[4] = {0x000001, 0x000002, 0x000003, 0x000004};  // bottom row first
  HBITMAP bitmap = CreateDIBitmap(nullptr, &d.header, CBM_INIT, bits, d.info(), DIB_RGB_COLORS);
  ASSERT_NE(bitmap, nullptr);
  const pl3::PixelSurface* s = pl3::GetBitmapSurface(bitmap);
  ASSERT_NE(s, nullptr);
  // The surface of this bitmap is read top row first, so the second stored pair, 3 and 4, comes
  // out as row 0 and the first pair as row 1.
  EXPECT_EQ(s->pixels[0], 0x000003u);
  EXPECT_EQ(s->pixels[s->stride + 1], 0x000002u);
  HBITMAP blank = CreateDIBitmap(nullptr, &d.header, 0, bits, d.info(), DIB_RGB_COLORS);
  EXPECT_EQ(pl3::GetBitmapSurface(blank)->pixels[0], 0u) << "without CBM_INIT the bits are not read";
  // The surface pointer was borrowed from the bitmap and must not be used from here on.
  DeleteObject(bitmap);
  DeleteObject(blank);
}

TEST(GdiDib, GetDIBitsReadsBack) {
  Canvas c(3, 2);
  c.FillNoise(4);
  BITMAPINFO info{};
  // A null buffer asks for the header alone. The second call passes that filled header back to say
  // in which format the pixels are wanted.
  ASSERT_NE(GetDIBits(c.dc(), c.bitmap(), 0, 2, nullptr, &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  std::uint32_t out[6];
  EXPECT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, out, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0], c.At(0, 1)) << "bottom-up: the first scan is the bottom row";
  // The last of the six words is the end of the second scan, which is the top row.
  EXPECT_EQ(out[5], c.At(2, 0));
}

TEST(GdiDib, BadHeadersAreRefused) {
  DibInfo d = MakeInfo(0, 4, 32);
  // Starts as a non-null dummy, so that the check below proves a failed creation sets it to null
  // instead of leaving it alone.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  // Seven bits per pixel is not a DIB format.
  d = MakeInfo(4, 4, 7);
  EXPECT_EQ(CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // At four bytes a pixel this is 40,000,000,000 bytes, more than a 32-bit size can hold. A
  // wrapped product could pass for a small buffer.
  d = MakeInfo(100000, 100000, 32);
  EXPECT_EQ(CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  Canvas c(2, 2);
  const std::uint32_t px[4] = {};
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, px, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(CreateCompatibleBitmap(c.dc(), -1, 5), nullptr);
}

TEST(GdiDib, PngRoundTrip) {
  Canvas c(5, 3);
  c.FillNoise(8);
  const std::string path = pl3test::MakeTempDir("gdi_png") + "/c.png";
  ASSERT_TRUE(pl3::SaveSurfacePng(c.surface(), path.c_str()));
  HBITMAP loaded = pl3::LoadImageAsBitmap(path.c_str());
  ASSERT_NE(loaded, nullptr);
  const pl3::PixelSurface* s = pl3::GetBitmapSurface(loaded);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->width, 5);
  ASSERT_EQ(s->height, 3);
  for (int y = 0; y < 3; ++y) {
    // Rows of the loaded surface are found through its stride, which need not equal the width.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s->pixels[y * s->stride + x], c.At(x, y));
  }
  DeleteObject(loaded);
  EXPECT_EQ(pl3::LoadImageAsBitmap((path + ".missing").c_str()), nullptr);
  EXPECT_FALSE(pl3::SaveSurfacePng(c.surface(), "/nonexistent-folder/x.png"));
}

// ---------------------------------------------------------------------------
// Regions

TEST(GdiRegion, CombineOperations) {
  struct Case {
    int mode;
    int kind;
    // One probe point for each part of the plane: in A alone, in both, in B alone, and in neither.
    bool inA, inBoth, inB, outside;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, false, true, false, false},
      {RGN_OR, COMPLEXREGION, true, true, true, false},
      {RGN_XOR, COMPLEXREGION, true, false, true, false},
      {RGN_DIFF, COMPLEXREGION, true, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    HRGN a = CreateRectRgn(0, 0, 20, 20);
    HRGN b = CreateRectRgn(10, 10, 30, 30);
    // CombineRgn writes into an existing region, so an empty one is made to receive the result.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(r, a, b, k.mode), k.kind);
    EXPECT_EQ(PtInRegion(r, 5, 5), k.inA);
    EXPECT_EQ(PtInRegion(r, 15, 15), k.inBoth);
    EXPECT_EQ(PtInRegion(r, 25, 25), k.inB);
    // (25, 5) lies in the bounding box of the union but in neither square, so a region reduced to
    // its box is caught.
    EXPECT_EQ(PtInRegion(r, 25, 5), k.outside);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(r);
  }
}

TEST(GdiRegion, CanonicalFormMakesEqualRegionsEqual) {
  // The same L shape built two ways.
  HRGN a = CreateRectRgn(0, 0, 10, 5);
  HRGN a2 = CreateRectRgn(0, 5, 5, 10);
  // The destination is also an operand, which the call has to allow.
  CombineRgn(a, a, a2, RGN_OR);
  HRGN b = CreateRectRgn(0, 0, 5, 10);
  HRGN b2 = CreateRectRgn(5, 0, 10, 5);
  CombineRgn(b, b, b2, RGN_OR);
  // The first L is a wide bar with a foot below it, the second a tall column with a block at its
  // right. Equality must hold for the area covered, whichever rectangles built it.
  EXPECT_TRUE(EqualRgn(a, b));
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);
  const DWORD size = GetRegionData(a, 0, nullptr);
  // Two rectangles describe the L: (0, 0, 10, 5) and (0, 5, 5, 10).
  ASSERT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  // One byte too few is refused with 0 rather than answered in part.
  EXPECT_EQ(GetRegionData(a, size - 1, data), 0u);
  EXPECT_EQ(GetRegionData(a, size, data), size);
  EXPECT_EQ(data->rdh.nCount, 2u);
  RECT rects[2];
  std::memcpy(rects, data->Buffer, sizeof rects);
  EXPECT_EQ(rects[0].bottom, 5);
  EXPECT_EQ(rects[1].right, 5);
  EXPECT_EQ(OffsetRgn(a, 100, 0), COMPLEXREGION);
  // (101, 9) is the point (1, 9) of the foot after the move by 100.
  EXPECT_TRUE(PtInRegion(a, 101, 9));
  EXPECT_FALSE(PtInRegion(a, 1, 9));
  // The probe touches the moved bounding box, which ends at (110, 10), but the foot covers just
  // columns 100 to 104. Testing the box alone would wrongly report a hit.
  RECT probe{108, 8, 200, 200};
  EXPECT_FALSE(RectInRegion(a, &probe));
  for (HRGN r : {a, a2, b, b2}) DeleteObject(r);
}

TEST(GdiRegion, ScrollMovesPixelsAndReportsTheUncoveredStrip) {
  Canvas c(20, 10);
  c.FillNoise(6);
  const auto before = c.Pixels();
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  RECT all{0, 0, 20, 10};
  // Moving by -3 makes column x show the old column x + 3. That works up to column 16; columns 17
  // to 19 have no source and form the update region.
  EXPECT_TRUE(ScrollDC(c.dc(), -3, 0, &all, &all, update, &box));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 17; ++x) ASSERT_EQ(c.At(x, y), before[y * 20 + x + 3]);
  }
  EXPECT_EQ(box.left, 17);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_TRUE(PtInRegion(update, 18, 5));
  EXPECT_FALSE(PtInRegion(update, 16, 5));
  DeleteObject(update);
}

// A hole in the clip: pixels whose source lies in it are not copied, and
// they are exactly what the update region adds to the vacated strip.
TEST(GdiRegion, ScrollPutsEverythingNotCopiedIntoTheUpdateRegion) {
  Canvas c(10, 1);
  c.FillNoise(9);
  const auto before = c.Pixels();
  // Columns 3 and 4 are now closed to both reading and writing.
  ExcludeClipRect(c.dc(), 3, 0, 5, 1);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  ASSERT_TRUE(ScrollDC(c.dc(), 2, 0, nullptr, nullptr, update, &box));
  // Column x wants the old column x - 2. Columns 0 and 1 have no source, 3 and 4 are clipped, and
  // 5 and 6 would read the hole, so these six keep their pixels. Columns 2, 7, 8 and 9 receive 0,
  // 5, 6 and 7.
  const std::vector<std::uint32_t> expected = {before[0], before[1], before[0], before[3], before[4],
                                               before[5], before[6], before[5], before[6], before[7]};
  EXPECT_EQ(c.Pixels(), expected);
  // The clipped columns 3 and 4 are missing from the update region although they were not copied,
  // because nothing may be drawn there. Its box still spans them, from 0 to 7.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(PtInRegion(update, x, 0) != 0, x < 2 || x == 5 || x == 6) << x;
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 7);
  DeleteObject(update);
}

TEST(GdiRect, RectangleArithmetic) {
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  const RECT want{5, 5, 10, 10};
  EXPECT_TRUE(EqualRect(&r, &want));
  RECT far{20, 20, 30, 30};
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  // When nothing overlaps, the result is an empty rectangle and not whatever it held before.
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r.right, 15);
  RECT top{0, 0, 10, 4};
  EXPECT_TRUE(SubtractRect(&r, &a, &top));
  // `top` spans the full width of `a`, so removing it leaves one rectangle, rows 4 to 9.
  EXPECT_EQ(r.top, 4);
  EXPECT_TRUE(SubtractRect(&r, &a, &b));  // not a rectangle: unchanged
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 10);
  // The right and bottom edges do not belong to a rectangle: x = 10 is out, (9, 9) is the last
  // point in.
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  // The amounts are applied on both sides, 2 across and 1 down, and `a` itself is changed.
  InflateRect(&a, 2, 1);
  EXPECT_EQ(a.left, -2);
  EXPECT_EQ(a.bottom, 11);
}

// ---------------------------------------------------------------------------
// Objects and contexts

TEST(GdiObjects, SelectReturnsThePreviousObjectAndSelectedObjectsStay) {
  Canvas c(4, 4);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  HPEN old = SelectObject(c.dc(), pen);
  // A new context starts with the stock black pen.
  EXPECT_EQ(old, (HPEN)GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen)) << "deleting a selected pen would leave the context dangling";
  LOGPEN lp{};
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  // Selecting the old pen returns ours and releases it, which lets the deletion that follows
  // succeed.
  EXPECT_EQ(SelectObject(c.dc(), old), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen)) << "already gone";
  // The handle is stale by now, so selecting it fails and the context keeps the pen it has.
  EXPECT_EQ(SelectObject(c.dc(), pen), nullptr);
  // Deleting a stock object reports success but leaves it usable, as the next check shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
}

TEST(GdiObjects, ABitmapLivesInOneContextAtATime) {
  Canvas c(4, 4);
  HDC other = CreateCompatibleDC(nullptr);
  // The canvas already has this bitmap selected in its own context, so the second context must
  // refuse it.
  EXPECT_EQ(SelectObject(other, c.bitmap()), nullptr);
  HBITMAP mine = CreateCompatibleBitmap(other, 2, 2);
  HBITMAP old = SelectObject(other, mine);
  ASSERT_NE(old, nullptr);
  BITMAP bm{};
  EXPECT_EQ(GetObject(mine, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(GetCurrentObject(other, OBJ_BITMAP), reinterpret_cast<HGDIOBJ>(mine));
  // `mine` is still selected at this point. Deleting the context has to release it, or the bitmap
  // could not be deleted below.
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(mine)) << "deleting the context released it";
}

TEST(GdiObjects, SaveAndRestoreBringBackAttributesObjectsAndClip) {
  Canvas c(10, 10);
  // The returned level counts saved states, so the first save gives 1.
  const int level = SaveDC(c.dc());
  EXPECT_EQ(level, 1);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  SelectObject(c.dc(), brush);
  SetROP2(c.dc(), R2_XORPEN);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), RGB(1, 1, 1));
  SetViewportOrgEx(c.dc(), 3, 3, nullptr);
  IntersectClipRect(c.dc(), 0, 0, 2, 2);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  // The clip box is in logical units: 2, even though the viewport shift puts the edge at device
  // column 5.
  EXPECT_EQ(box.right, 2);
  // -1 means the most recent save.
  EXPECT_TRUE(RestoreDC(c.dc(), -1));
  EXPECT_EQ(GetROP2(c.dc()), R2_COPYPEN);
  EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
  EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  // Shows that both clip and viewport are back. With the shift of 3 still active the logical right
  // edge would be 7.
  EXPECT_EQ(box.right, 10);
  // Possible because the restore selected the white brush again and so released this one.
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(RestoreDC(c.dc(), 1)) << "nothing saved any more";
}

TEST(GdiObjects, ViewportAndWindowOriginsShiftDrawing) {
  Canvas c(10, 10);
  c.FillSolid(0);
  SetViewportOrgEx(c.dc(), 5, 5, nullptr);
  SetWindowOrgEx(c.dc(), 2, 1, nullptr);
  // Device position is logical minus window origin plus viewport origin: (2 - 2 + 5, 1 - 1 + 5) =
  // (5, 5). By the same rule (0, 0) becomes (3, 4).
  SetPixel(c.dc(), 2, 1, RGB(255, 255, 255));
  EXPECT_EQ(c.At(5, 5), 0xFFFFFFu);
  POINT p{0, 0};
  LPtoDP(c.dc(), &p, 1);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
}

TEST(GdiObjects, BadHandlesFailWithoutHarm) {
  // A made-up number that no call returned. Lookups must reject it instead of treating it as an
  // address.
  HDC bogus = reinterpret_cast<HDC>(0x1234);
  EXPECT_FALSE(LineTo(bogus, 1, 1));
  EXPECT_EQ(SetROP2(bogus, R2_XORPEN), 0);
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_FALSE(DeleteDC(bogus));
  Canvas c(2, 2);
  // The context is valid here, so the null point array itself has to be what is refused.
  EXPECT_FALSE(Polyline(c.dc(), nullptr, 3));
  EXPECT_FALSE(Polygon(c.dc(), nullptr, 3));
  RECT rc{0, 0, 1, 1};
  EXPECT_EQ(FillRect(c.dc(), &rc, reinterpret_cast<HBRUSH>(0x999999)), 0);
}

TEST(GdiObjects, SystemMetricsComeFromOneTable) {
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CXSCREEN));
  // Changes the size for the whole process, not for one context. Metrics and device caps must both
  // follow it.
  pl3::SetScreenSize(3840, 2160);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 2160);
  Canvas c(1, 1);
  EXPECT_EQ(GetDeviceCaps(c.dc(), HORZRES), 3840);
  EXPECT_EQ(GetDeviceCaps(c.dc(), BITSPIXEL), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_BTNFACE));
}

}  // namespace

namespace {

// A scene of the shapes views are drawn with. The golden picture was checked
// by eye; set PL3_UPDATE_GOLDEN=1 to rewrite it after an intended change.
void DrawGoldenScene(HDC dc) {
  // Has to match the 96 x 64 canvas of the golden test, so that the white ground covers it fully.
  RECT all{0, 0, 96, 64};
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 160));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HBRUSH green = CreateSolidBrush(RGB(0, 170, 0));
  HPEN oldPen = SelectObject(dc, wide);
  HBRUSH oldBrush = SelectObject(dc, green);
  const POINT zigzag[] = {{6, 56}, {20, 30}, {34, 56}, {48, 30}};
  // A wide line with sharp turns, which exercises the joins and the caps.
  Polyline(dc, zigzag, 4);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, 4, 4, 30, 24);
  // The end points set directions from the centre (47, 16): right, then up. Counter-clockwise
  // between them lies the upper right quarter.
  Pie(dc, 34, 4, 60, 28, 60, 16, 47, 4);
  SelectObject(dc, dashed);
  // With the null brush the rectangle and the arc are outlines, so the ground shows between the
  // dashes and inside.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 62, 4, 92, 30);
  SelectObject(dc, dotted);
  // From the right end of the box to the left one, counter-clockwise, which is the upper half.
  Arc(dc, 62, 34, 92, 60, 92, 47, 62, 47);
  const POINT star[] = {{77, 33}, {86, 60}, {64, 42}, {90, 42}, {68, 60}};
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, green);
  // The star's edges cross each other. Winding fills its middle as well, where alternate filling
  // would leave a hole.
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  // A white pen in XOR mode inverts what lies below: white turns black, and the green (0, 170, 0)
  // turns (255, 85, 255).
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, 44, nullptr);
  // LineTo leaves out its end point, so going to 96 draws the last column, 95.
  LineTo(dc, 96, 44);
  MoveToEx(dc, 52, 0, nullptr);
  LineTo(dc, 52, 64);
  SetROP2(dc, R2_COPYPEN);
  // Pen and brush go back before the deletions, as `green` is still selected at this point and
  // would refuse to go.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {reinterpret_cast<HGDIOBJ>(wide), reinterpret_cast<HGDIOBJ>(dashed),
                    reinterpret_cast<HGDIOBJ>(dotted), reinterpret_cast<HGDIOBJ>(green)}) {
    DeleteObject(o);
  }
}

TEST(GdiGolden, ShapesSceneMatchesItsPicture) {
  Canvas c(96, 64);
  DrawGoldenScene(c.dc());
  pl3test::ExpectMatchesGolden(c, "shapes");
}

}  // namespace
