// The move of a window's saved state from the one raw block of earlier
// releases (a Window Info record under the Don't Reload Group) into the Saved
// State node with one record per field.
#include <cstring>
#include <vector>

#include "edit/saved_state.h"
#include "legacy/layout_upgrade.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// A layer record of the old block: 92 bytes, the current one 96.
constexpr std::uint32_t kOldLayerRecordSize = 92;
constexpr std::uint32_t kOldLayersOffset = 180;

// A plain copy: the record's bytes from one offset of the block.
struct SavedCopy {
  std::uint16_t code;
  std::uint16_t size;
  std::uint32_t offset;
};
constexpr SavedCopy kCommonCopies[] = {
    {SavedClickState, 4, 4},           {SavedButtonRecord, 64, 8},     {SavedViewClip, 24, 72},
    {SavedModeBytes, 4, 96},           {SavedPlacementTransform, 24, 132},
    {SavedLayerWord, 4, 23756},        {SavedPenBrushRop, 12, 23760},  {SavedViewOriginX, 4, 23772},
    {SavedViewOriginY, 4, 23776},      {SavedZoom, 4, 23780},          {SavedViewFlags, 4, 23784},
    {SavedCoordinateOrigin, 8, 23788}, {SavedCurrentFont, 4, 23796},   {SavedTextOption, 4, 23800},
    {SavedStateFlags, 4, 23804},       {SavedLayerBytes, 5, 23816},    {SavedBackgroundIndex, 1, 23835},
    {20023, 8, 28072},                 {SavedWalkHidden, 1, 28084},    {SavedDragOption, 1, 28085},
    {20026, 16, 28112},                {SavedGridOrigin, 8, 28132},
};
constexpr SavedCopy kPcbCopies[] = {
    {SavedPcbSettings, 24, 28212}, {SavedPcbWords, 8, 28236}, {SavedPcbLayerExtents, 4096, 28244}};
constexpr SavedCopy kPadStackCopies[] = {{SavedPadStackView, 28, 28212}};
constexpr SavedCopy kSymbolCopies[] = {{SavedSymbolView, 28, 28212}};

void Add(const Tower* node, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(node, size, code, data);
  ReleaseTower(&t);
}

std::uint32_t Word(const std::uint8_t* block, std::uint32_t offset) {
  std::uint32_t v;
  std::memcpy(&v, block + offset, 4);
  return v;
}

// The surface record: words 0-2 and 4-7 from the block, word 3 zero.
void AddSurface(const Tower* node, const std::uint8_t* block) {
  const std::uint32_t words[8] = {Word(block, 100), Word(block, 104), Word(block, 108), 0,
                                  Word(block, 112), Word(block, 116), Word(block, 120), Word(block, 124)};
  Add(node, SavedSurface, words, sizeof words);
}

// The layer table: its two words, then each 92-byte layer record widened.
void AddLayers(const Tower* node, const std::uint8_t* block) {
  std::vector<std::uint8_t> table(sizeof(LayerTable), 0);
  std::memcpy(table.data(), block + 172, 8);
  for (std::uint32_t i = 0; i < kLayerCount; ++i) {
    const std::uint8_t* old = block + kOldLayersOffset + i * kOldLayerRecordSize;
    std::uint8_t* now = table.data() + 8 + i * sizeof(LayerRecord);
    std::memcpy(now, old, 4);            // flags
    std::memcpy(now + 4, old + 4, 2);    // kind
    now[6] = old[6];                     // letter
    const std::uint32_t plane = old[7];  // the plane byte widens to a word
    std::memcpy(now + 8, &plane, 4);
    now[12] = old[8];                    // next layer
    now[13] = old[9];                    // opposite layer
    std::memcpy(now + 14, old + 10, 64); // name; bytes 78-95 stay zero
  }
  Add(node, SavedLayers, table.data(), static_cast<std::uint32_t>(table.size()));
}

void AddCopies(const Tower* node, const std::uint8_t* block, const SavedCopy* copies, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Add(node, copies[i].code, block + copies[i].offset, copies[i].size);
}

}  // namespace

std::uint32_t SavedStateBlockSize(SavedStateKind kind) {
  switch (kind) {
    case SavedStateKind::Shape: return 28340;
    case SavedStateKind::PadStack:
    case SavedStateKind::SymbolDefinition: return 28368;
    case SavedStateKind::Pcb: return 32468;
  }
  return 0;
}

bool ConvertSavedState(const Tower* group, const std::uint8_t* block, std::uint32_t size, SavedStateKind kind) {
  if (!TowerEntity(group) || !block || size < SavedStateBlockSize(kind)) return false;
  DeleteChildEntities(group, Type_SavedState);
  Tower* node = InsertEmptyEntity(group, Type_SavedState);
  if (!node) return false;
  Add(node, SavedVersion, block, 4);
  AddCopies(node, block, kCommonCopies, std::size(kCommonCopies));
  AddSurface(node, block);
  AddLayers(node, block);
  const std::uint32_t ghost = block[23860];
  Add(node, SavedGhostColour, &ghost, 4);
  switch (kind) {
    case SavedStateKind::Pcb: AddCopies(node, block, kPcbCopies, std::size(kPcbCopies)); break;
    case SavedStateKind::PadStack: AddCopies(node, block, kPadStackCopies, std::size(kPadStackCopies)); break;
    case SavedStateKind::SymbolDefinition: AddCopies(node, block, kSymbolCopies, std::size(kSymbolCopies)); break;
    case SavedStateKind::Shape: break;
  }
  ReleaseTower(&node);
  return true;
}
