/*
 * Loads, saves, copies, compares and checks a board's layer stack-up, and measures the thickness
 * between two of its copper layers. In memory a stack-up is a single block that holds the entries
 * and their names; in the design it is a tree of records, one child per entry. GetLayerStackup
 * prefers the stored records and otherwise builds a default from the active window's number of
 * copper layers. Reading ends in NewLayerStackup, which copies the names, so the result does not
 * depend on the records or on temporary strings.
 */
#include "ui/layer_stackup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/payload_access.h"
#include "store/tower.h"

// Indexed by type: the properties dialog adds these in order and takes the chosen index as the
// type, so the order must match the type values.
const char* const kStackupTypeNames[kStackupTypeCount] = {
    "Core (No Copper)", "Core (Top Copper)", "Core (Bottom Copper)", "Core (Top & Bottom Copper)", "Foil", "Prepreg",
};

namespace {

// ---- Reading the records ------------------------------------------------------------------
// The records come from files: every field is read only as far as its
// payload reaches, and an entry that cannot be placed is left out.

pl3::LengthValue ReadLength(const Tower* entry, std::uint16_t code) {
  const std::uint8_t* stored = ChildPayloadOfAtLeast(entry, code, sizeof(StoredLength));
  if (!stored) return kStackupNoLength;
  StoredLength length;
  // Copied out byte by byte because a payload inside a record need not be aligned for a double.
  std::memcpy(&length, stored, sizeof length);
  // A height is a finite length of at least nothing.
  if (!std::isfinite(length.value) || length.value < 0.0) return kStackupNoLength;
  return SoundLength({length.value, length.unit});
}

bool ReadWord(const Tower* t, std::uint16_t code, std::uint32_t* value) {
  const std::uint8_t* stored = ChildPayloadOfAtLeast(t, code, sizeof(std::uint32_t));
  if (!stored) return false;
  std::memcpy(value, stored, sizeof *value);
  return true;
}

// The name up to its NUL or the payload's end, whichever comes first.
std::string ReadName(const Tower* entry) {
  Tower* child = GetChildTower(entry, Type_StackupName);
  std::string name;
  if (child) {
    // The payload size bounds the search for the NUL, so an unterminated name is still read within
    // its record.
    if (Entity* e = FindNextEntity(child)) {
      const auto* text = reinterpret_cast<const char*>(EntityPayload(e));
      name.assign(text, strnlen(text, e->payloadSize));
    }
  }
  ReleaseTower(&child);
  return name;
}

struct ReadSlot {
  bool used = false;
  StackupEntry entry{};
  std::string name;
};

// Walks a child list of its own to the end; ReadStoredStackup therefore opens a second one for the
// actual reading.
std::uint32_t CountEntryRecords(const Tower* root) {
  std::uint32_t n = 0;
  Tower* list = GetChildTower(root, Type_StackupEntry);
  while (list && FindNextEntity(list)) ++n;
  ReleaseTower(&list);
  return n;
}

// The entries by their stored index. The count word is not trusted: the
// index range is the number of entry records; an entry without an index or a
// known type, with an index out of that range or one already taken, is left
// out, and the rest close up in index order.
LayerStackup* ReadStoredStackup(const Tower* design) {
  Tower* root = design ? NewestChildTower(design, Type_LayerStackup) : nullptr;
  if (!root) return nullptr;
  // The vector keeps its size from here on, so the name pointers taken from its strings later stay
  // valid until they are copied.
  std::vector<ReadSlot> slots(CountEntryRecords(root));
  Tower* list = GetChildTower(root, Type_StackupEntry);
  while (list && FindNextEntity(list)) {
    std::uint32_t index = 0, type = 0;
    // The first usable record wins an index. With three records indexed 0, 2 and 5, index 5 is out
    // of range, and the other two become entries 0 and 1.
    if (!ReadWord(list, Type_StackupIndex, &index) || index >= slots.size() || slots[index].used) continue;
    // A slot is marked used only after this test, so a record of unknown type does not block a
    // later one with the same index.
    if (!ReadWord(list, Type_StackupType, &type) || type >= kStackupTypeCount) continue;
    ReadSlot& slot = slots[index];
    slot.used = true;
    slot.entry = {type, ReadLength(list, Type_StackupMaterial), ReadLength(list, Type_StackupTopCopper),
                  ReadLength(list, Type_StackupBottomCopper), nullptr};
    slot.name = ReadName(list);
  }
  ReleaseTower(&list);
  ReleaseTower(&root);
  std::vector<StackupEntry> entries;
  for (ReadSlot& slot : slots) {
    if (!slot.used) continue;
    slot.entry.name = slot.name.c_str();
    entries.push_back(slot.entry);
  }
  // With a root record but no usable entry this gives a stack-up of count 0, not null, so
  // GetLayerStackup does not replace it with the default.
  return NewLayerStackup(static_cast<std::uint32_t>(entries.size()), entries.data());
}

// ---- Writing them -------------------------------------------------------------------------

void InsertWord(const Tower* parent, std::uint16_t code, std::uint32_t value) {
  Tower* t = InsertEntity(parent, sizeof value, code, &value);
  ReleaseTower(&t);
}

void InsertLength(const Tower* parent, std::uint16_t code, const pl3::LengthValue& length) {
  const StoredLength stored{length.value, length.unit, 0};
  Tower* t = InsertEntity(parent, sizeof stored, code, &stored);
  ReleaseTower(&t);
}

// Writes one entry as a record with its index, type, three lengths and name as children. The index
// is what restores the order on reading.
void InsertEntry(const Tower* root, std::uint32_t index, const StackupEntry& e) {
  Tower* entry = InsertEmptyEntity(root, Type_StackupEntry);
  if (!entry) return;
  InsertWord(entry, Type_StackupIndex, index);
  InsertWord(entry, Type_StackupType, e.type);
  InsertLength(entry, Type_StackupMaterial, e.material);
  InsertLength(entry, Type_StackupTopCopper, e.topCopper);
  InsertLength(entry, Type_StackupBottomCopper, e.bottomCopper);
  const char* name = e.name ? e.name : "";
  // The NUL is stored with the name, so an entry without a name still gets a payload of one byte.
  Tower* text = InsertEntity(entry, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_StackupName, name);
  ReleaseTower(&text);
  ReleaseTower(&entry);
}

// The copper layers (present, kind copper) of the active window's layer table.
std::uint32_t ActiveCopperLayers() {
  return ActiveWindowData ? CountPresentCopperLayers(ActiveWindowData->layerTable) : 0;
}

}  // namespace

// Replaces an unknown unit by millimetres and leaves the value unchanged, so that unit conversions
// get only units they know.
pl3::LengthValue SoundLength(pl3::LengthValue length) {
  if (length.unit >= pl3::LengthUnitCount) length.unit = pl3::Unit_Millimetre;
  return length;
}

// Builds a stack-up in one zeroed allocation: header, entries, then the names one after another.
// One free releases it all, and the source entries may go away after the call. Null entries give
// count blank entries with empty names; null is returned only when the allocation fails.
LayerStackup* NewLayerStackup(std::uint32_t count, const StackupEntry* entries) {
  std::size_t names = 0;
  // Each name takes its length plus a NUL, also when it is missing: "Top" and a null name need 4 +
  // 1 = 5 bytes.
  for (std::uint32_t i = 0; i < count; ++i) names += (entries && entries[i].name ? std::strlen(entries[i].name) : 0) + 1;
  const std::size_t head = offsetof(LayerStackup, entries) + sizeof(StackupEntry) * (count ? count : 1);
  auto* block = static_cast<LayerStackup*>(std::calloc(1, head + names));
  if (!block) return nullptr;
  block->count = count;
  char* text = reinterpret_cast<char*>(block) + head;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entries) block->entries[i] = entries[i];
    const char* name = entries && entries[i].name ? entries[i].name : "";
    const std::size_t length = std::strlen(name);
    std::memcpy(text, name, length + 1);
    // Must follow the copy of the entry above, which brought along the source's own name pointer.
    block->entries[i].name = text;
    text += length + 1;
  }
  return block;
}

LayerStackup* CopyLayerStackup(const LayerStackup* stackup) {
  return stackup ? NewLayerStackup(stackup->count, stackup->entries) : nullptr;
}

// Two nulls are equal, and a null name equals an empty one. Lengths must match in unit as well as
// value, so 1 inch and 25.4 mm count as different.
bool LayerStackupsEqual(const LayerStackup* a, const LayerStackup* b) {
  if (!a || !b) return a == b;
  if (a->count != b->count) return false;
  const auto same = [](const pl3::LengthValue& x, const pl3::LengthValue& y) {
    // Compares the bits of the value, so a NaN equals an identical NaN, while 0.0 and -0.0 differ.
    return std::memcmp(&x.value, &y.value, sizeof x.value) == 0 && x.unit == y.unit;
  };
  for (std::uint32_t i = 0; i < a->count; ++i) {
    const StackupEntry& x = a->entries[i];
    const StackupEntry& y = b->entries[i];
    if (x.type != y.type || !same(x.material, y.material) || !same(x.topCopper, y.topCopper) ||
        !same(x.bottomCopper, y.bottomCopper) || std::strcmp(x.name ? x.name : "", y.name ? y.name : "") != 0)
      return false;
  }
  return true;
}

// The caller owns the result in both cases. The default's layer count comes from the active
// window, and is 0 when there is none.
LayerStackup* GetLayerStackup(const Tower* design) {
  if (LayerStackup* stored = ReadStoredStackup(design)) return stored;
  return BuildDefaultLayerStackup(design, ActiveCopperLayers());
}

// Replaces the stored stack-up as a whole; the old records go first, so a shorter stack-up leaves
// no old entries behind.
void StoreLayerStackup(const Tower* design, const LayerStackup* stackup) {
  if (!design || !stackup) return;
  DeleteChildEntities(design, Type_LayerStackup);
  Tower* root = InsertEmptyEntity(design, Type_LayerStackup);
  if (!root) return;
  InsertWord(root, Type_StackupCount, stackup->count);
  for (std::uint32_t i = 0; i < stackup->count; ++i) InsertEntry(root, i, stackup->entries[i]);
  ReleaseTower(&root);
}

// Requires copper on both outer faces and no two cores directly next to each other. Foil, prepreg,
// two-sided core, prepreg, foil passes; a stack-up starting or ending with prepreg does not.
bool IsLayerStackupValid(const LayerStackup* stackup) {
  if (!stackup || !stackup->count) return false;
  // Relies on the four core types having the lowest values, with the two-sided core last.
  const auto isCore = [](std::uint32_t type) { return type <= Stackup_CoreBothCopper; };
  const std::uint32_t first = stackup->entries[0].type;
  const std::uint32_t last = stackup->entries[stackup->count - 1].type;
  if (last == Stackup_Core || last == Stackup_CoreTopCopper || last == Stackup_Prepreg) return false;
  if (first == Stackup_Core || first == Stackup_CoreBottomCopper || first == Stackup_Prepreg) return false;
  for (std::uint32_t i = 1; i < stackup->count; ++i)
    if (isCore(stackup->entries[i - 1].type) && isCore(stackup->entries[i].type)) return false;
  return true;
}

double GetStackupThickness(const LayerStackup* stackup, std::uint32_t layerA, std::uint32_t layerB) {
  return StackupThicknessFor(stackup, layerA, layerB, ActiveCopperLayers());
}

// The walk counts copper layers in k as it passes them; a length counts when
// it lies between copper layer L (lo - 1) and copper layer H (hi - 1). A
// core's bottom copper counts only together with its material and short of
// H: the copper of layer hi itself is not between the two.
double StackupThicknessFor(const LayerStackup* stackup, std::uint32_t layerA, std::uint32_t layerB,
                           std::uint32_t copperLayers) {
  if (!stackup) return 0.0;
  std::uint32_t lo = layerA < layerB ? layerA : layerB;
  std::uint32_t hi = layerA < layerB ? layerB : layerA;
  // The bottom layer has a fixed number of its own, so it is replaced by its place in the count:
  // on a four-layer board it becomes 4.
  if (hi == Layer_Bottom) hi = copperLayers;
  if (lo == Layer_Bottom) lo = copperLayers;
  const std::int64_t low = static_cast<std::int64_t>(lo) - 1, high = static_cast<std::int64_t>(hi) - 1;
  std::int64_t k = 0;
  double sum = 0.0;
  // inside is for dielectric, which still counts just above copper layer H; between is for copper,
  // which must lie strictly between the two layers. If both layers are the same, neither can hold
  // and the sum is 0.
  const auto inside = [&] { return low < k && k <= high; };
  const auto between = [&] { return low < k && k < high; };
  for (std::uint32_t i = 0; i < stackup->count; ++i) {
    const StackupEntry& e = stackup->entries[i];
    const double material = pl3::LengthToWorldUnits(SoundLength(e.material));
    const double top = pl3::LengthToWorldUnits(SoundLength(e.topCopper));
    const double bottom = pl3::LengthToWorldUnits(SoundLength(e.bottomCopper));
    switch (e.type) {
      case Stackup_Core:
      case Stackup_Prepreg:
        if (inside()) sum += material;
        break;
      case Stackup_CoreTopCopper:
        if (between()) sum += material + top;
        ++k;
        break;
      case Stackup_CoreBottomCopper:
        if (inside()) {
          sum += material;
          if (k < high) sum += bottom;
        }
        ++k;
        break;
      // Its top copper is layer k and its bottom copper the next one, so k advances in the middle.
      // On a board of just this core, layers 1 and 2 give low 0 and high 1: the top copper is left
      // out at k = 0, the material counts at k = 1, and the bottom copper does not.
      case Stackup_CoreBothCopper:
        if (between()) sum += top;
        ++k;
        if (inside()) {
          sum += material;
          if (k < high) sum += bottom;
        }
        ++k;
        break;
      // A foil is copper throughout, and its thickness is kept in the material height. From layer
      // 1 to 4 of foil, prepreg, two-sided core, prepreg, foil, both foils are left out, at k = 0
      // and k = 3, and everything between them is summed.
      case Stackup_Foil:
        if (between()) sum += material;
        ++k;
        break;
      default:
        break;
    }
  }
  return sum;
}
