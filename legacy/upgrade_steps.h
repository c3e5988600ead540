// The numbered steps of each versioned kind: `step(item, n)` brings the
// record from version n to n + 1 (legacy/item_upgrade_steps.cpp; the
// schematic's and the PCB's are in their own files).
#pragma once
#include <cstdint>

#include "objects/type_codes.h"

struct Tower;

// Type codes the upgrade dispatches on that the design objects do not name.
constexpr std::uint16_t kSchematicSymbolCode = 25;         // schematic symbol (library item)
constexpr std::uint16_t kPlacedSchematicSymbolCode = 30;   // Schematic Symbol on a page
constexpr std::uint16_t kPackageDefinitionCode = 11006;    // package (library item)
// The last word of an Attribute Locator (20) and the word of a dimensioner
// (21, 22) that later releases added: 3 for every old record.
constexpr std::uint32_t kLocatorLastWordOffset = 92;
constexpr std::uint32_t kDimensionerWordOffset = 136;

void SchematicSymbolStep(const Tower* item, std::uint32_t version);
void PlacedSchematicSymbolStep(const Tower* item, std::uint32_t version);
void PackageDefinitionStep(const Tower* item, std::uint32_t version);
void SymbolInstanceStep(const Tower* item, std::uint32_t version);
void ShapeDefinitionStep(const Tower* item, std::uint32_t version);
void PadStackDefinitionStep(const Tower* item, std::uint32_t version);
void SymbolDefinitionStep(const Tower* item, std::uint32_t version);

// Steps one kind shares with another.
// ".lib" becomes ".p3l" in the value of every user attribute (31, kind 14)
// of the item named "FOOTPRINT" (in any case).
void RenameFootprintAttributes(const Tower* item);
// The Designator (128) -> Designator Data (234) -> Designator Info (233) of
// the item rewritten as 20 bytes: the old 16 and a last word of 3.
void WidenDesignatorInfo(const Tower* item);
// 3 in the last word of every Symbol Attribute Locator Info (310) under the
// item's attribute locators (306 -> 309).
void MarkSymbolLocatorInfos(const Tower* item);
// The layer table of the saved state (record 20007 under the item's Don't
// Reload Group's Saved State node) changed in place by `change`; nothing
// when the record is missing or short.
struct LayerTable;
void ChangeSavedLayerTable(const Tower* item, void (*change)(LayerTable& table));
// Layers 38 and 39 become the glue masks, flag bit 3 of 34 to 37 is cleared
// and the layer pairs are set up again.
void SetGlueMaskLayers(LayerTable& table);
// 3 at offset 136 of every Angle Dimensioner (21) and Dimensioner (22) child.
void MarkDimensioners(const Tower* item);
