#include "ui/layer_stackup.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/payload_access.h"
#include "pcb/pcb_command_seams.h"
#include "store/tower.h"

namespace {

constexpr pl3::LengthValue Millimetres(double value) { return {value, pl3::Unit_Millimetre}; }
constexpr pl3::LengthValue kNoLength = Millimetres(0.0);
constexpr pl3::LengthValue kCoreHeight = Millimetres(1.06);
constexpr pl3::LengthValue kCopperHeight = Millimetres(0.035);
constexpr pl3::LengthValue kPrepregHeight = Millimetres(0.1);

StackupEntry Entry(std::uint32_t type, pl3::LengthValue material, pl3::LengthValue top, pl3::LengthValue bottom) {
  return {type, material, top, bottom, nullptr};
}

StoredLength Stored(const pl3::LengthValue& length) { return {length.value, length.unit, 0}; }

pl3::LengthValue ReadLength(const Tower* entry, std::uint16_t code) {
  const std::uint8_t* stored = ChildPayloadOfAtLeast(entry, code, sizeof(StoredLength));
  if (!stored) return kNoLength;
  StoredLength length;
  std::memcpy(&length, stored, sizeof length);
  return {length.value, length.unit};
}

std::uint32_t ReadWord(const Tower* t, std::uint16_t code, std::uint32_t fallback) {
  const std::uint8_t* stored = ChildPayloadOfAtLeast(t, code, sizeof(std::uint32_t));
  if (!stored) return fallback;
  std::uint32_t value;
  std::memcpy(&value, stored, sizeof value);
  return value;
}

void InsertWord(const Tower* parent, std::uint16_t code, std::uint32_t value) {
  Tower* t = InsertEntity(parent, sizeof value, code, &value);
  ReleaseTower(&t);
}

void InsertLength(const Tower* parent, std::uint16_t code, const pl3::LengthValue& length) {
  const StoredLength stored = Stored(length);
  Tower* t = InsertEntity(parent, sizeof stored, code, &stored);
  ReleaseTower(&t);
}

void StoreStackup(const Tower* design, const LayerStackup& stackup) {
  DeleteChildEntities(design, Type_LayerStackup);
  Tower* root = InsertEmptyEntity(design, Type_LayerStackup);
  if (!root) return;
  InsertWord(root, Type_StackupCount, stackup.count);
  for (std::uint32_t i = 0; i < stackup.count; ++i) {
    const StackupEntry& e = stackup.entries[i];
    Tower* entry = InsertEmptyEntity(root, Type_StackupEntry);
    if (!entry) continue;
    InsertWord(entry, Type_StackupIndex, i);
    InsertWord(entry, Type_StackupType, e.type);
    InsertLength(entry, Type_StackupMaterial, e.material);
    InsertLength(entry, Type_StackupTopCopper, e.topCopper);
    InsertLength(entry, Type_StackupBottomCopper, e.bottomCopper);
    const char* name = e.name ? e.name : "";
    Tower* text = InsertEntity(entry, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_StackupName, name);
    ReleaseTower(&text);
    ReleaseTower(&entry);
  }
  ReleaseTower(&root);
}

// The copper layers of the active window's layer table.
std::uint32_t ActiveCopperLayers() {
  return ActiveWindowData ? CountPresentCopperLayers(ActiveWindowData->layerTable) : 0;
}

}  // namespace

LayerStackup* NewLayerStackup(std::uint32_t count, const StackupEntry* entries) {
  std::size_t names = 0;
  for (std::uint32_t i = 0; entries && i < count; ++i) names += std::strlen(entries[i].name ? entries[i].name : "") + 1;
  if (!entries) names = count;
  const std::size_t head = offsetof(LayerStackup, entries) + sizeof(StackupEntry) * (count ? count : 1);
  auto* block = static_cast<LayerStackup*>(std::calloc(1, head + names));
  if (!block) return nullptr;
  block->count = count;
  char* text = reinterpret_cast<char*>(block) + head;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entries) block->entries[i] = entries[i];
    const char* name = entries && entries[i].name ? entries[i].name : "";
    std::strcpy(text, name);
    block->entries[i].name = text;
    text += std::strlen(name) + 1;
  }
  return block;
}

LayerStackup* MakeDefaultLayerStackup(std::uint32_t copperLayers) {
  const std::uint32_t n = copperLayers ? copperLayers : 1;
  const std::uint32_t total = (n % 2) ? n : n - 1;
  std::vector<StackupEntry> entries;
  std::uint32_t consumed = 0;
  while (entries.size() < total && consumed < n) {
    if (!entries.empty()) {
      entries.push_back(Entry(Stackup_Prepreg, kPrepregHeight, kNoLength, kNoLength));
      if (entries.size() >= total) break;
    }
    const std::uint32_t left = n - consumed;
    if (entries.empty() && n % 2 && n > 1) {
      entries.push_back(Entry(Stackup_Foil, kCopperHeight, kNoLength, kNoLength));
      consumed += 1;
    } else if (left == 1 && !entries.empty()) {
      entries.push_back(Entry(Stackup_CoreBottomCopper, kCoreHeight, kNoLength, kCopperHeight));
      consumed += 1;
    } else {
      entries.push_back(Entry(Stackup_CoreBothCopper, kCoreHeight, kCopperHeight, kCopperHeight));
      consumed += 2;
    }
  }
  return NewLayerStackup(static_cast<std::uint32_t>(entries.size()), entries.data());
}

LayerStackup* ReadLayerStackup(const Tower* design) {
  Tower* root = design ? NewestChildTower(design, Type_LayerStackup) : nullptr;
  if (!root) return nullptr;
  const std::uint32_t count = ReadWord(root, Type_StackupCount, 0);
  std::vector<StackupEntry> entries(count, Entry(Stackup_Core, kNoLength, kNoLength, kNoLength));
  std::vector<std::string> names(count);
  Tower* list = GetChildTower(root, Type_StackupEntry);
  while (list && FindNextEntity(list)) {
    const std::uint32_t index = ReadWord(list, Type_StackupIndex, count);
    if (index >= count) continue;
    StackupEntry& e = entries[index];
    e.type = ReadWord(list, Type_StackupType, Stackup_Core);
    e.material = ReadLength(list, Type_StackupMaterial);
    e.topCopper = ReadLength(list, Type_StackupTopCopper);
    e.bottomCopper = ReadLength(list, Type_StackupBottomCopper);
    if (const char* name = static_cast<const char*>(GetEntityData(list, Type_StackupName))) names[index] = name;
  }
  ReleaseTower(&list);
  ReleaseTower(&root);
  for (std::uint32_t i = 0; i < count; ++i) entries[i].name = names[i].c_str();
  return NewLayerStackup(count, entries.data());
}

bool IsLayerStackupValid(const LayerStackup* stackup) {
  if (!stackup || !stackup->count) return false;
  const auto isCore = [](std::uint32_t type) { return type <= Stackup_CoreBothCopper; };
  const std::uint32_t first = stackup->entries[0].type;
  const std::uint32_t last = stackup->entries[stackup->count - 1].type;
  if (last == Stackup_Core || last == Stackup_CoreTopCopper || last == Stackup_Prepreg) return false;
  if (first == Stackup_Core || first == Stackup_CoreBottomCopper || first == Stackup_Prepreg) return false;
  for (std::uint32_t i = 1; i < stackup->count; ++i)
    if (isCore(stackup->entries[i - 1].type) && isCore(stackup->entries[i].type)) return false;
  return true;
}

double GetStackupThickness(const LayerStackup* stackup, std::uint32_t layerA, std::uint32_t layerB,
                           std::uint32_t copperLayers) {
  if (!stackup) return 0.0;
  std::uint32_t lo = layerA < layerB ? layerA : layerB;
  std::uint32_t hi = layerA < layerB ? layerB : layerA;
  if (hi == 32) hi = copperLayers;
  if (lo == 32) lo = copperLayers;
  const std::int64_t low = static_cast<std::int64_t>(lo) - 1, high = static_cast<std::int64_t>(hi) - 1;
  std::int64_t k = 0;
  double sum = 0.0;
  const auto inside = [&] { return low < k && k <= high; };
  const auto between = [&] { return low < k && k < high; };
  for (std::uint32_t i = 0; i < stackup->count; ++i) {
    const StackupEntry& e = stackup->entries[i];
    const double material = pl3::LengthToWorldUnits(e.material);
    const double top = pl3::LengthToWorldUnits(e.topCopper);
    const double bottom = pl3::LengthToWorldUnits(e.bottomCopper);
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
        if (inside()) sum += material;
        if (inside() && k < high) sum += bottom;
        ++k;
        break;
      case Stackup_CoreBothCopper:
        if (between()) sum += top;
        ++k;
        if (inside()) sum += material;
        if (inside() && k < high) sum += bottom;
        ++k;
        break;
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

void* GetLayerStackup(const Tower* design) {
  if (LayerStackup* stored = ReadLayerStackup(design)) return stored;
  LayerStackup* made = MakeDefaultLayerStackup(ActiveCopperLayers());
  if (design && made) StoreStackup(design, *made);
  return made;
}

void StoreLayerStackup(const Tower* design, const void* stackup) {
  if (design && stackup) StoreStackup(design, *static_cast<const LayerStackup*>(stackup));
}
