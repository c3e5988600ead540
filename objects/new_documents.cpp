/*
 * Builds the window block and design tower of a new document. The board path has its own sequence,
 * driven by the shared NewBoardDefaults and the dialog's layer count, while pad stacks, symbols
 * and shapes share CreateLibraryItemData. In both, the block and design come first, then window
 * state, dialog answers and layers. The extents box must be set before the view is centred on it,
 * and the dialog's record is freed on the way, so its fields have to be read earlier.
 */
#include "objects/new_documents.h"

#include <cstdlib>
#include <cstring>

#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/kernel_base.h"
#include "platform/reset_hooks.h"
#include "platform/sync.h"
#include "store/tower.h"

std::uint32_t NewBoardDefaults[6] = {};

namespace {

// Runs on a global reset; the constant below registers it during static initialisation.
void ResetNewBoardDefaults() { std::memset(NewBoardDefaults, 0, sizeof NewBoardDefaults); }
const bool gRegistered = pl3::RegisterGlobalReset(&ResetNewBoardDefaults);

// The middle of the reset extents box, (5 + 50) / 2 = 27.5 inches, at 36,576,000 units to the
// inch.
constexpr std::int32_t kNewCursorPosition = 1005840000;  // 27.5 inches

void InsertRecord(const Tower* design, std::uint16_t code, std::uint32_t size, const void* data) {
  Tower* t = InsertEntity(design, size, code, data);
  ReleaseTower(&t);
}


// Takes ownership of info, so the caller's pointer is dead afterwards. The stored size counts the
// terminator: "abc" makes a 4-byte record, and an empty text makes none.
void StoreDescriptionAndFree(const Tower* design, NewObjectInfo* info) {
  if (!info) return;
  if (info->description && info->description[0])
    InsertRecord(design, Type_Description, static_cast<std::uint32_t>(std::strlen(info->description) + 1),
                 info->description);
  FreeNewObjectInfo(info);
}

// The window's routing, top and bottom layer bytes; new tracks go on the
// routing layer, so a new document draws on its top copper layer.
void SetLayerBytes(CurrentWindowData& block, std::uint8_t bottom) {
  block.RoutingLayer = Layer_Top;
  block.CurrentLayer = Layer_Top;
  block.TopLayer = Layer_Top;
  block.BottomLayer = bottom;
}

// The version record goes to the given block's design, but the two settings go to whichever block
// is active, and are skipped when there is none.
void FinishNewDesign(CurrentWindowData& block, std::uint32_t version) {
  AddVersionRecord(block.design, version);
  if (ActiveWindowData) {
    ActiveWindowData->AngleAssist = 1;
    ActiveWindowData->InsertType = 1;
  }
}


// The pad stack, PCB symbol and shape documents differ only in kind, layers
// and version.
CurrentWindowData* CreateLibraryItemData(void* window, NewObjectInfo* info, std::uint32_t kind,
                                         std::uint16_t designCode, std::uint32_t version) {
  CurrentWindowData* block = NewDocumentBlock(kind, designCode);
  InitialiseWindowData(window, *block);
  Tower* stamp = StampCreationTime(block->design);
  ReleaseTower(&stamp);
  StoreNewObjectInfo(block->design, info);
  BuildDefaultLayerTable(block->layerTable, kind);
  if (kind == kEditorShape) {
    // A shape has the same layer as its top and bottom, so it gets no inner layer name either.
    SetLayerBytes(*block, Layer_Top);
  } else {
    SetLayerName(block->layerTable.layers[2], "Inner Layer");
    SetLayerBytes(*block, Layer_Bottom);
  }
  FinishNewDesign(*block, version);
  ResetExtentsBox();
  block->Cursor = {kNewCursorPosition, kNewCursorPosition};
  // Snapping comes before the origin is copied from the cursor, so both hold the same snapped
  // point.
  SnapXY(&block->Cursor.x, &block->Cursor.y, 0);
  // The item's origin starts where its view does, so that what is drawn
  // there stands about it: the check stores this point as the item's
  // Origin, the point a placed copy hangs on.
  block->CoordinateOrigin = block->Cursor;
  CentreNewDocumentView(window, *block);
  return block;
}

}  // namespace

CurrentWindowData* NewDocumentBlock(std::uint32_t editorKind, std::uint16_t designCode) {
  auto* block = new CurrentWindowData{};
  block->editorKind = editorKind;
  Tower* design = NewTower(0);
  // The type code is set on the level before the insertion, which takes the new entity's
  // description from the Tower.
  LastLevel(design).typeCode = designCode;
  InsertAtLastLevel(design, 0);
  block->design = design;
  return block;
}

void StoreNewObjectInfo(const Tower* design, NewObjectInfo* info) {
  if (info) SaveShowInitialiseWindow(info);
  StoreDescriptionAndFree(design, info);
}

void CentreNewDocumentView(void* window, CurrentWindowData& block) {
  const std::uint64_t origin = GetCentredViewOrigin(window, block.Zoom);
  // Each 32-bit half is reinterpreted as signed, since an origin may be negative: a low word of
  // 0xFFFFFFFF becomes x = -1.
  block.ViewOriginX = static_cast<std::int32_t>(origin & 0xFFFFFFFFu);
  block.ViewOriginY = static_cast<std::int32_t>(origin >> 32);
}

void FreeNewObjectInfo(NewObjectInfo* info) {
  if (!info) return;
  // Both allocations must come from malloc or its kin, as they are returned with free.
  std::free(info->description);
  std::free(info);
}

CurrentWindowData* CreatePCBData(void* window, NewObjectInfo* info) {
  CurrentWindowData* block = NewDocumentBlock(kEditorPcb, Type_PCB);
  if (!info) {
    // The entity is deleted while the Tower still leads to it; releasing the Tower first would
    // leave the design in the store with nothing pointing at it.
    DeleteEntity(block->design);
    ReleaseTower(&block->design);
    delete block;
    return nullptr;
  }
  const std::int32_t x = static_cast<std::int32_t>(NewBoardDefaults[0]);
  const std::int32_t y = static_cast<std::int32_t>(NewBoardDefaults[1]);
  const std::int32_t width = static_cast<std::int32_t>(NewBoardDefaults[2]);
  const std::int32_t height = static_cast<std::int32_t>(NewBoardDefaults[3]);
  // Read here because info is freed further down. The count is held to 1..32, so 0 gives 1 and 40
  // gives 32, and the clamped value is what goes back into NewBoardDefaults.
  const std::uint32_t layers = info->layerCount < 1 ? 1 : info->layerCount > 32 ? 32 : info->layerCount;

  CreateDefaultBoardSetup(block->design);
  Tower* stamp = StampCreationTime(block->design);
  ReleaseTower(&stamp);
  InitialiseWindowData(window, *block);
  NewBoardDefaults[4] = layers;
  StoreDescriptionAndFree(block->design, info);

  BuildDefaultLayerTable(block->layerTable, kEditorPcb);
  ApplyCopperLayerCount(block->layerTable, layers);
  // The letters stay those of 32 layers, but a small board numbers its
  // bottom layer after the count, so its copper reads '1' to 'n'.
  if (layers >= 2 && layers <= 9) block->layerTable.layers[Layer_Bottom].letter = static_cast<std::uint8_t>('0' + layers);
  SetLayerBytes(*block, Layer_Bottom);

  // The design keeps its own stored stack-up; the returned block is a separate allocation that is
  // not needed here.
  std::free(BuildDefaultLayerStackup(block->design, layers));
  // Must precede the centring, which works from this box. With x = 10, width = 30 the box spans 10
  // to 40.
  GlobalExtentsBox = {x, y, x + width, y + height};
  CentreNewDocumentView(window, *block);
  FinishNewDesign(*block, kPcbDesignVersion);
  WriteDefaultDRCOptions(block->design);
  CreateDefaultDRCRules(block->design);
  return block;
}

CurrentWindowData* CreatePadStackData(void* window, NewObjectInfo* info) {
  return CreateLibraryItemData(window, info, kEditorPadStack, Type_PadStackDefinition, kPadStackDesignVersion);
}
CurrentWindowData* CreateSymbolData(void* window, NewObjectInfo* info) {
  return CreateLibraryItemData(window, info, kEditorPcbSymbol, Type_SymbolDefinition, kPcbSymbolDesignVersion);
}
CurrentWindowData* CreateShapeData(void* window, NewObjectInfo* info) {
  return CreateLibraryItemData(window, info, kEditorShape, Type_ShapeDefinition, kShapeDesignVersion);
}

Tower* StampCreationTime(const Tower* node) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The structure is stored byte for byte, so its size is part of the record's layout.
  static_assert(sizeof now == 16);
  return InsertEntity(node, sizeof now, Type_Date, &now);
}
