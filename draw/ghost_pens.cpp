/*
 * Selects and restores the XOR pens that ghosts are drawn with. A setter resolves the wanted
 * colour and the window's background to RGB, makes a pen from their difference and selects it,
 * keeping the previous pen, brush and raster mode in the active window. That window has a single
 * set of saved values, so each setter call must be followed by RestoreXorPen before the next one.
 * SetEntityPen picks the colour from a layer, SetAllPlanesPen uses a fixed index, and both end in
 * SetXorPenRgb.
 */
#include "draw/ghost_pens.h"

#include "geometry/plane_bitmaps.h"
#include "geometry/raster_state.h"
#include "edit/window_data.h"
#include "objects/colours.h"
#include "objects/entity_record.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"

std::int8_t GhostOutlines = 1;
std::int8_t GhostRoundEnds = 1;

namespace {

void ResetGhostSwitches() {
  GhostOutlines = 1;
  GhostRoundEnds = 1;
}
// The initialiser registers the reset hook during static initialisation; the variable itself is
// not read.
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset(&ResetGhostSwitches);

HDC AsDC(void* dc) { return static_cast<HDC>(dc); }

std::uint32_t FixedColour(std::uint32_t code) {
  switch (code) {
    case kGhostYellow: return 0xFFFF00;
    case kGhostWhite: return 0xFFFFFF;
    case kGhostGreen: return 0x00FF00;
    case kGhostBlue: return 0x0000FF;
    default: return 0;
  }
}

// A window without a colour table of its own shows its planes in the
// program's layer colours: its ghosts take their colours from the same table,
// or an XOR pen of "colour minus background" would be black on black.
std::uint32_t TableColour(const CurrentWindowData& w, std::uint32_t index) {
  const std::uint32_t* table = w.ColourTable ? w.ColourTable : pl3::CurrentLayerColourMix();
  // Without a table, or with an index above 16 bits, the colour is black.
  if (!table || index > 0xFFFF) return 0;
  return table[index] & 0xFFFFFF;
}

}  // namespace

std::uint32_t LookUpGhostColour(const CurrentWindowData& w, std::uint32_t colour) {
  // Codes from kGhostYellow to kGhostBlue are fixed colours; other values index the colour table.
  if (colour >= kGhostYellow && colour <= kGhostBlue) return FixedColour(colour);
  return TableColour(w, colour);
}

// Subtracts channel by channel, each wrapping within its byte: 0x0000FF over 0x102030 gives F0, E0
// and CF. The inputs hold red in the high byte, whereas RGB packs it lowest.
std::uint32_t XorPenColour(std::uint32_t wanted, std::uint32_t background) {
  const auto channel = [&](int shift) {
    return static_cast<BYTE>(((wanted >> shift) & 0xFF) - ((background >> shift) & 0xFF));
  };
  return RGB(channel(16), channel(8), channel(0));
}

// In hairline state width 1 becomes 0 and any other width becomes 1, so 0 turns into 1 and 5 does
// too.
int GhostPenWidth(const CurrentWindowData& w, int width) {
  if (!(w.StateFlags & kStateHairline)) return width;
  return width == 1 ? 0 : 1;
}

bool IsSchematicKind(const CurrentWindowData& w) {
  return w.editorKind == kEditorSchematicSymbol || w.editorKind == kEditorSchematic;
}

void SetXorPenRgb(void* dc, int width, std::uint32_t wanted, std::uint32_t background) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !dc) return;
  HPEN pen = CreatePen(PS_SOLID, GhostPenWidth(*w, width), XorPenColour(wanted, background));
  w->SavedRop = static_cast<std::uint32_t>(SetROP2(AsDC(dc), R2_XORPEN));
  w->SavedPen = SelectObject(AsDC(dc), pen);
  w->SavedBrush = SelectObject(AsDC(dc), GetStockObject(NULL_BRUSH));
}

void SetXorPen(void* dc, int width, std::uint32_t colour) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  const std::uint32_t background = TableColour(*w, static_cast<std::uint32_t>(w->BackgroundIndex));
  SetXorPenRgb(dc, width, LookUpGhostColour(*w, colour), background);
}

// Does nothing unless a pen is saved, so a second call in a row is harmless.
void RestoreXorPen(void* dc) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !dc || !w->SavedPen) return;
  SelectObject(AsDC(dc), static_cast<HGDIOBJ>(w->SavedBrush));
  // The old pen goes back first, because GDI cannot delete a pen that is still selected.
  HGDIOBJ xorPen = SelectObject(AsDC(dc), static_cast<HGDIOBJ>(w->SavedPen));
  DeleteObject(xorPen);
  SetROP2(AsDC(dc), static_cast<int>(w->SavedRop));
  w->SavedPen = nullptr;
  w->SavedBrush = nullptr;
}

void SetEntityPen(void* dc, int width, std::uint8_t layer) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  if (IsSchematicKind(*w)) {
    // In schematic windows the layer serves as an index into the named colours, with entry 0 as
    // background.
    const std::uint32_t colourClass = (w->StateFlags & kStateSingleColour) ? pl3::g_raster.fillValue : layer;
    SetXorPenRgb(dc, width, NamedColourAt(colourClass).colour, NamedColourAt(0).colour);
    return;
  }
  if (w->StateFlags & kStateSingleColour) {
    SetXorPen(dc, width, pl3::g_raster.fillValue);
    return;
  }
  // The override is applied before mirroring, so an override layer is also turned to its opposite;
  // a layer without an opposite stays as it is.
  std::uint8_t l = (w->StateFlags & kStateLayerOverride) ? w->OverrideLayer : layer;
  if (w->ViewFlags & kViewDrawOtherSide) {
    const std::uint8_t opposite = GetMirrorLayerIn(&w->layerTable, l);
    if (opposite != kNoOppositeLayer) l = opposite;
  }
  SetXorPen(dc, width, w->layerTable.layers[l].planeBit);
}

void SetAllPlanesPen(void* dc, int hairlineWidth, int normalWidth) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  // GhostPenWidth still converts the chosen width: arguments 1 and 0 end as width 0 in either
  // state, 0 and 1 as width 1.
  SetXorPen(dc, (w->StateFlags & kStateHairline) ? hairlineWidth : normalWidth, kAllPlanes);
}
