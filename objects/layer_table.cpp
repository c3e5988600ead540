/*
 * Fills the records of a layer table group by group, gives them their one-letter codes and steps
 * from one selectable layer to the next. InitialiseLayerTable comes first, because it resets
 * flags, kind and plane bit of all records; the group setters then overwrite the ones they own.
 * AssignLayerLetters reads the selectable flags and kinds, so it belongs after the last flag
 * change. The stepping functions follow the nextLayer links, which form rings, and test each
 * record's selectable flag and kind.
 */
#include "objects/layer_table.h"

#include <cstdio>
#include <cstring>

#include "edit/window_data.h"

// The values repeat every eight entries and 2 occurs twice in each group, so a plane bit does not
// identify a layer: layers 1, 9, 17 and 25 share bit 1.
const std::uint32_t CopperPlaneBits[32] = {
    1, 4, 8, 2, 16, 32, 64, 2, 1, 4, 8, 2, 16, 32, 64, 2, 1, 4, 8, 2, 16, 32, 64, 2, 1, 4, 8, 2, 16, 32, 64, 2,
};

namespace {

constexpr std::uint32_t kFlagsOrdinary = kLayerVisible | kLayerPresent | kLayerSelectable;  // 11
constexpr std::uint32_t kFlagsFreshCopper = kLayerCopperBit | kLayerSelectable;             // 12
constexpr std::uint32_t kFlagsSlot = kLayerVisible | kLayerPresent;                          // 3

// Leaves planeBit alone, so a layer outside the standard pairs keeps the value from
// InitialiseLayerTable. A link to itself makes a ring of one, on which a next-layer step stays
// put.
void SetSelfLinkedLayer(LayerTable& table, std::uint8_t layer, std::uint32_t flags, std::uint16_t kind,
                        const char* name) {
  LayerRecord& r = table.layers[layer];
  r.flags = flags;
  r.kind = kind;
  r.nextLayer = layer;
  SetLayerName(r, name);
}

// The running letter after `letter`, or 0 when the sequence is exhausted.
char NextSequenceLetter(char letter) {
  switch (letter) {
    case '9': return 'A';
    case 'B': return 'D';
    case 'U': return 'W';
    case 'W': return 'Y';
    case 'Z': return 0;
    default: return static_cast<char>(letter + 1);
  }
}

// Paste, resist and mechanical layers are left out even when selectable; where they carry a
// letter, it comes from the fixed ones.
bool TakesSequenceLetter(const LayerRecord& r) {
  if (!(r.flags & kLayerSelectable)) return false;
  return r.kind != LayerKind_PasteMask && r.kind != LayerKind_SolderResist && r.kind != LayerKind_Mechanical;
}

void SetLetter(LayerTable& table, std::uint8_t layer, char letter) {
  table.layers[layer].letter = static_cast<std::uint8_t>(letter);
}

// Shared by the PCB symbol and pad stack kinds. It writes without looking at flags, which gives
// copper layers 1, 2 and 32 a letter in a symbol although DisableCopperLayers made them
// unselectable.
void SetPadStackLetters(LayerTable& table) {
  SetLetter(table, Layer_TopSolderResist, 'R');
  SetLetter(table, Layer_BottomSolderResist, 'E');
  SetLetter(table, Layer_TopPasteMask, 'M');
  SetLetter(table, Layer_Top, 'T');
  SetLetter(table, 2, 'I');
  SetLetter(table, Layer_Bottom, 'B');
}

}  // namespace

void SetLayerName(LayerRecord& record, const char* name) {
  // The name passes through "%s", so a percent sign in it is copied as text; a null name becomes
  // an empty one.
  std::snprintf(record.name, sizeof record.name, "%s", name ? name : "");
}

void InitialiseLayerTable(LayerTable& table) {
  table.secondWord = 0;
  for (std::size_t n = 0; n < kLayerCount; ++n) {
    LayerRecord& r = table.layers[n];
    r.flags = 0;
    r.kind = LayerKind_Unused;
    // A starting value that most setters replace. Slot layers keep it: 129 has 2 and 130 has 3.
    r.planeBit = static_cast<std::uint32_t>(n % 128) + 1;
  }
}

void SetSilkscreenLayers(LayerTable& table) {
  LayerRecord& top = table.layers[Layer_TopSilkscreen];
  top.flags = kFlagsOrdinary;
  top.kind = LayerKind_Silkscreen;
  top.planeBit = 8;
  top.nextLayer = Layer_BottomSilkscreen;
  SetLayerName(top, "Top Silkscreen");
  LayerRecord& bottom = table.layers[Layer_BottomSilkscreen];
  bottom.flags = kFlagsOrdinary;
  bottom.kind = LayerKind_Silkscreen;
  bottom.planeBit = 128;
  bottom.nextLayer = Layer_TopSilkscreen;
  SetLayerName(bottom, "Bottom Silkscreen");
}

void SetCopperLayers(LayerTable& table) {
  for (int n = 1; n <= 32; ++n) {
    LayerRecord& r = table.layers[n];
    r.flags = kFlagsFreshCopper;
    r.kind = LayerKind_Copper;
    r.planeBit = CopperPlaneBits[n - 1];
    // Layer 32 briefly links to 33, and layers 1 and 32 get inner layer names; the lines after the
    // loop correct all three.
    r.nextLayer = static_cast<std::uint8_t>(n + 1);
    std::snprintf(r.name, sizeof r.name, "Inner Layer %d", n - 1);
  }
  SetLayerName(table.layers[Layer_Top], "Top Layer");
  SetLayerName(table.layers[Layer_Bottom], "Bottom Layer");
  table.layers[Layer_Bottom].nextLayer = Layer_Top;
}

void DisableCopperLayers(LayerTable& table) {
  // Goes by kind and keeps the present flag, so CountPresentCopperLayers still counts these
  // layers.
  for (LayerRecord& r : table.layers)
    if (r.kind == LayerKind_Copper) r.flags &= ~kLayerSelectable;
}

void SetPasteMaskLayer(LayerTable& table, std::uint8_t layer, const char* name) {
  SetSelfLinkedLayer(table, layer, kFlagsOrdinary, LayerKind_PasteMask, name);
  if (layer == Layer_TopPasteMask) table.layers[layer].planeBit = 512;
  if (layer == Layer_BottomPasteMask) table.layers[layer].planeBit = 256;
}

void SetSolderResistLayer(LayerTable& table, std::uint8_t layer, const char* name) {
  SetSelfLinkedLayer(table, layer, kFlagsOrdinary, LayerKind_SolderResist, name);
  if (layer == Layer_TopSolderResist) table.layers[layer].planeBit = 2048;
  if (layer == Layer_BottomSolderResist) table.layers[layer].planeBit = 1024;
}

void SetGlueMaskLayer(LayerTable& table, std::uint8_t layer, const char* name) {
  SetSelfLinkedLayer(table, layer, kFlagsOrdinary, LayerKind_GlueMask, name);
  if (layer == Layer_TopGlueMask) table.layers[layer].planeBit = 8192;
  if (layer == Layer_BottomGlueMask) table.layers[layer].planeBit = 4096;
}

void SetSlotLayer(LayerTable& table, std::uint8_t layer, const char* name) {
  SetSelfLinkedLayer(table, layer, kFlagsSlot, LayerKind_Slot, name);
}

// In a new PCB the top silkscreen starts with '0', copper layers 1 to 9 take '1' to '9', layer 10
// takes 'A' and layer 32 the final 'Z'. The switch then overwrites some records with fixed
// letters, so it has to run after the loop.
void AssignLayerLetters(LayerTable& table, std::uint32_t editorKind) {
  char letter = 0;
  bool started = false;
  for (LayerRecord& r : table.layers) {
    if (!TakesSequenceLetter(r)) {
      r.letter = 0;
      continue;
    }
    if (!started) {
      // The first lettered record decides the start: '1' if it is copper, as in a pad stack
      // without silkscreen, otherwise '0'.
      letter = r.kind == LayerKind_Copper ? '1' : '0';
      // Once the sequence has run out, letter stays 0 for the remaining records; without the test
      // it would go on from character code 1.
      started = true;
    } else if (letter != 0) {
      letter = NextSequenceLetter(letter);
    }
    r.letter = static_cast<std::uint8_t>(letter);
  }
  switch (editorKind) {
    case kEditorPcb:
      SetLetter(table, Layer_TopSilkscreen, 'Q');
      SetLetter(table, Layer_BottomSilkscreen, 'W');
      SetLetter(table, Layer_TopSolderResist, 'T');
      SetLetter(table, Layer_BottomSolderResist, 'B');
      SetLetter(table, Layer_TopPasteMask, 'U');
      SetLetter(table, Layer_BottomPasteMask, 'L');
      break;
    case kEditorPcbSymbol:
      SetLetter(table, Layer_TopSilkscreen, 'S');
      SetLetter(table, Layer_BottomSilkscreen, 'A');
      SetLetter(table, Layer_BottomPasteMask, 'N');
      SetPadStackLetters(table);
      break;
    case kEditorPadStack:
      SetPadStackLetters(table);
      break;
    default:
      break;
  }
}

namespace {
bool IsSelectableOfKind(const LayerRecord& r, std::uint32_t kind) {
  return (r.flags & kLayerSelectable) && (kind == 0 || r.kind == kind);
}
}  // namespace

// Returns std::size_t because the "none" value, 256, does not fit the one-byte layer number.
std::size_t FirstSelectableLayer(const LayerTable& table, std::uint32_t kind) {
  for (std::size_t i = 0; i < kLayerCount; ++i)
    if (IsSelectableOfKind(table.layers[i], kind)) return i;
  return kLayerCount;
}

std::uint8_t NextSelectableLayer(const LayerTable& table, std::uint8_t layer, std::uint32_t kind) {
  std::uint8_t at = layer;
  // The step limit ends the walk when the links enter a ring that does not contain the starting
  // layer. With three copper layers, a step from 2 passes over 3 to 31, whose selectable bit is
  // clear, and stops at 32; the next one goes to 1.
  for (std::size_t step = 0; step < kLayerCount; ++step) {
    at = table.layers[at].nextLayer;
    if (at == layer) return layer;
    if (IsSelectableOfKind(table.layers[at], kind)) return at;
  }
  // The links never reach a layer that may be selected: fall back to the
  // first such layer, or stay where we are when the table has none.
  const std::size_t first = FirstSelectableLayer(table, kind);
  if (first >= kLayerCount) return layer;
  return first == 0 ? at : static_cast<std::uint8_t>(first);
}
