// The checks of the library items, each run on the item the active editor
// window shows and returning its failure word (bits of ItemCheckFailureTexts,
// drc/item_check_results.h). They are declared where the editing engine
// calls them, edit/library_check_seams.h: CheckShapeItem, CheckPadStackItem,
// CheckPCBSymbolItem and CheckSchematicSymbolItem.
#pragma once
#include <cstdint>

#include "edit/library_check_seams.h"

// The failure bits the checks set.
constexpr std::uint32_t kItemCheckCopperNotConnected = 0x1;
constexpr std::uint32_t kItemCheckLayersUndefined = 0x2;
constexpr std::uint32_t kItemCheckPadContact = 0x4;
constexpr std::uint32_t kItemCheckOriginOutside = 0x8;
constexpr std::uint32_t kItemCheckNoDesignator = 0x10;
constexpr std::uint32_t kItemCheckBothSurfaces = 0x20;
constexpr std::uint32_t kItemCheckMixedPads = 0x40;
constexpr std::uint32_t kItemCheckNoCopper = 0x200;
constexpr std::uint32_t kItemCheckOriginOffCopper = 0x400;
constexpr std::uint32_t kItemCheckNoPlatedHole = 0x800;
constexpr std::uint32_t kItemCheckAttributeWithoutPin = 0x1000;
constexpr std::uint32_t kItemCheckAttributeTooFar = 0x2000;
constexpr std::uint32_t kItemCheckPinNotPlaced = 0x4000;
constexpr std::uint32_t kItemCheckPinWithoutGateOrFunction = 0x400000;
constexpr std::uint32_t kItemCheckShapesNotConnected = 0x800000;
constexpr std::uint32_t kItemCheckNoSolderResist = 0x1000000;
constexpr std::uint32_t kItemCheckNoPasteMask = 0x2000000;

// How far an attribute locator may lie from a schematic symbol's box: one inch.
constexpr std::uint32_t kAttributeLocatorReach = 36576000;
