// Drawing ghost symbols (earlier-generation symbols kept as drawn, records
// 162 to 167): the items of a definition, a placed ghost symbol or a via
// object on their layers, a pad group's items once per layer of its pad, and
// the placed symbol under its own transform, mirror and origin.
// DrawPl2Symbol itself is declared in draw/display_list_seams.h.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct Tower;

// The walker actions that draw only on the window's current layer.
constexpr std::uint8_t kDrawCurrentLayerOnly = 10;
constexpr std::uint8_t kDrawCurrentLayerOnly2 = 17;

// The layers of a pad group: a through pad (flag bit 0 clear) on 34, 35, 32
// and the copper layers 1 to count - 1; a surface-mount pad on its copper
// layer with the top solder resist and paste (34, 36), or for code 7 the
// bottom ones (32, 35, 37), each by its mirror layer when the window is
// flipped; in a shape window every one becomes layer 1.
struct Pl2LayerSet {
  std::uint8_t layers[40] = {};
  std::uint32_t count = 0;
};
Pl2LayerSet GetPl2PadLayerSet(std::uint32_t padFlags, std::uint32_t layerCode, bool flipped, bool shapeWindow,
                              std::uint32_t copperLayers);
// An item's layer outside a pad group: file layer 8 is 32, 9 is 33 (1 in a
// shape window).
std::uint8_t Pl2ItemLayer(std::uint8_t layerByte, bool shapeWindow);

// Draws every child of the group (a ghost definition, a placed ghost symbol
// or a pad group) on its layers under the composed transform.
void DrawPl2SymbolItems(const Tower* group, void* drawContext, std::uint8_t action, const pl3::Transform* transform);
// The outline twin of DrawPl2SymbolItems, on enabled layers only.
void GhostPl2SymbolItems(void* drawContext, const Tower* group, const pl3::Transform* transform);
// XOR-draws a placed ghost symbol's outline (its own items and its
// definition's) for the selection machinery.
void GhostPl2Symbol(void* selection, const Tower* symbol, const pl3::Transform* transform);
