// A design's stack-up records come from files: any records under 7150 must
// read (GetLayerStackup) without reading past a payload, give only known
// types and units and finite heights, measure between every pair of copper
// layers, and store and read back the same.
//
// Input: byte 0 gives the copper layers measured (1 to 32); four bytes the
// count word; then per entry record a mask byte naming the fields written
// (bit 0 index, 1 type, 2 material, 3 top copper, 4 bottom copper, 5 name),
// each field a length byte (modulo 24, a name's modulo 64) and that many
// payload bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "ui/layer_stackup.h"

namespace {

constexpr std::uint16_t kFieldCodes[] = {Type_StackupIndex,        Type_StackupType,         Type_StackupMaterial,
                                         Type_StackupTopCopper,    Type_StackupBottomCopper, Type_StackupName};

void InsertField(const Tower* parent, std::uint16_t code, FuzzInput& in, std::size_t most) {
  std::vector<std::uint8_t> payload(in.Byte() % most);
  if (!in.Take(payload.data(), payload.size())) payload.clear();
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(payload.size()), code, payload.data());
  ReleaseTower(&t);
}

void WriteRecords(const Tower* design, FuzzInput& in) {
  Tower* root = InsertEmptyEntity(design, Type_LayerStackup);
  std::uint32_t count = 0;
  in.Take(&count, sizeof count);
  Tower* word = InsertEntity(root, sizeof count, Type_StackupCount, &count);
  ReleaseTower(&word);
  while (in.size) {
    const std::uint8_t mask = in.Byte();
    Tower* entry = InsertEmptyEntity(root, Type_StackupEntry);
    for (int field = 0; field < 6; ++field)
      if (mask & (1u << field)) InsertField(entry, kFieldCodes[field], in, field == 5 ? 64 : 24);
    ReleaseTower(&entry);
  }
  ReleaseTower(&root);
}

void Check(const LayerStackup* s, std::uint32_t copper) {
  if (!s) std::abort();
  for (std::uint32_t i = 0; i < s->count; ++i) {
    const StackupEntry& e = s->entries[i];
    if (e.type >= kStackupTypeCount || !e.name) std::abort();
    for (const pl3::LengthValue* l : {&e.material, &e.topCopper, &e.bottomCopper})
      if (l->unit >= pl3::LengthUnitCount || !std::isfinite(l->value) || l->value < 0.0) std::abort();
  }
  (void)IsLayerStackupValid(s);
  std::vector<std::uint32_t> layers;
  for (std::uint32_t layer = 1; layer < copper; ++layer) layers.push_back(layer);
  layers.push_back(32);
  for (std::uint32_t a : layers)
    for (std::uint32_t b : layers) {
      const double t = StackupThicknessFor(s, a, b, copper);
      if (std::isnan(t) || t < 0.0 || t != StackupThicknessFor(s, b, a, copper)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  FuzzInput in{data, size};
  const std::uint32_t copper = in.Byte() % 32 + 1;
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  WriteRecords(design, in);
  LayerStackup* read = GetLayerStackup(design);
  Check(read, copper);
  StoreLayerStackup(design, read);
  LayerStackup* again = GetLayerStackup(design);
  if (!LayerStackupsEqual(read, again)) std::abort();
  std::free(again);
  std::free(read);
  DeleteEntity(design);
  ReleaseTower(&design);
  return 0;
}
