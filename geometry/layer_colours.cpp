/*
 * Blends eight class colours into a table indexed by class mask, copies its first 236 entries into
 * bitmap quads and builds a GDI palette from those. BuildLayerColourTable must run before
 * CreateProgramPalette, because the quads are all zero until then. The palette handle is held in a
 * global, which a registered reset hook deletes and clears.
 */
#include "geometry/layer_colours.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/reset_hooks.h"
#include "platform/user.h"

namespace pl3 {

const ClassColour kClassBaseColours[8] = {
    {255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {128, 0, 0}, {0, 128, 0},
};
ClassColour LayerColourTable[256] = {};
RGBQUAD BitmapColourQuads[kBitmapColourCount] = {};
HPALETTE ProgramPalette = nullptr;

namespace {

constexpr std::uint32_t kPaletteSize = 256;
constexpr std::uint32_t kFirstFreeSlot = 10;

const bool gRegistered = RegisterGlobalReset(&FreeProgramPalette);

}  // namespace

void FreeProgramPalette() {
  if (ProgramPalette) DeleteObject(ProgramPalette);
  ProgramPalette = nullptr;
}

void BuildLayerColourTable() {
  for (std::uint32_t i = 0; i < 256; ++i) {
    const int n = std::popcount(i);
    int red = 0, green = 0, blue = 0;
    // Dividing each share by n before adding keeps every sum within 255, so the narrowing casts
    // lose nothing. Mask 3 (red and blue) gives 255 / 2 = 127 for each, so (127, 0, 127). Mask 0
    // skips the loop, which avoids dividing by zero and leaves black.
    for (int bit = 0; bit < 8 && n > 0; ++bit) {
      if (!(i & (1u << bit))) continue;
      red += kClassBaseColours[bit].red / n;
      green += kClassBaseColours[bit].green / n;
      blue += kClassBaseColours[bit].blue / n;
    }
    LayerColourTable[i] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                           static_cast<std::uint8_t>(blue)};
  }
  for (std::uint32_t i = 0; i < kBitmapColourCount; ++i)
    BitmapColourQuads[i] = {LayerColourTable[i].blue, LayerColourTable[i].green, LayerColourTable[i].red, 0};
}

HPALETTE CreatePaletteFromColours(const RGBQUAD* quads, std::uint32_t count) {
  // LOGPALETTE already contains one entry, so only 255 more are added.
  std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + (kPaletteSize - 1) * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = kPaletteSize;
  PALETTEENTRY* entries = palette->palPalEntry;
  // The system palette is the same on every context: a memory context
  // serves, where the screen's would copy the whole screen at the start.
  HDC screen = CreateCompatibleDC(nullptr);
  if (GetSystemPaletteEntries(screen, 0, kPaletteSize, entries) != kPaletteSize)
    std::fill_n(entries, kPaletteSize, PALETTEENTRY{0, 0, 0, 0});
  DeleteDC(screen);
  for (std::uint32_t i = 0; i < kPaletteSize; ++i) entries[i].peFlags = 0;
  // At most 256 - 2 * 10 = 236 quads are copied, so slots 246 to 255 keep their system colours.
  const std::uint32_t n = std::min(count, kPaletteSize - 2 * kFirstFreeSlot);
  for (std::uint32_t i = 0; i < n; ++i)
    entries[kFirstFreeSlot + i] = {quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, PC_NOCOLLAPSE};
  return CreatePalette(palette);
}

HPALETTE CreateProgramPalette() {
  // Deletes the previous palette first, so a repeated call does not leak its handle.
  FreeProgramPalette();
  ProgramPalette = CreatePaletteFromColours(BitmapColourQuads, kBitmapColourCount);
  return ProgramPalette;
}

ZeroPair ReturnZeroPair() { return {0, 0}; }

}  // namespace pl3
