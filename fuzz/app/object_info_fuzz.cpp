// The information lines of objects read from a design: a window of the
// editor kind and size table the bytes choose, over a design item built from
// the bytes (records of any length, nested under one another, the codes
// chosen among those the information reads and a few others), then every
// record through DescribeSize and every informative one through
// FillObjectInfoList in both list forms, and a find of a fixed designator
// over the placed symbols the bytes made. Short payloads, missing children
// and sizes past the table must give a missing line or a replacement text,
// never a crash or an over-read. Records nested deeper than the store allows
// refuse the input, and the store is left as it was.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/find_component.h"
#include "app/object_information.h"
#include "edit/pick_hits.h"
#include "edit/window_data.h"
#include "fuzz/fuzz_input.h"
#include "objects/layer_table.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/app/object_info_support.h"
#include "tests/store/store_snapshot.h"

namespace {

// The codes a record may take: the informative objects, the children the
// lines are read from, and a few the information knows by number only.
constexpr std::uint16_t kCodes[] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  19,  20,  26,  28,  29,  31,  32,  35,
    37,  38,  39,  41,  42,  43,  44,  45,  46,  47,  49,  106, 111, 113, 116, 117, 119, 120,
    128, 130, 131, 141, 163, 164, 202, 233, 234, 290, 291, 292, Type_AttributeValue, Type_Label,
    Type_LabelHier, Type_DesignatorString, Type_LibraryName, Type_FileName, Type_PadStackInstanceHier, Type_PadStackLayerInfo,
    11010, 11015};
constexpr std::size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

constexpr std::uint32_t kEditorKinds[] = {kEditorPcb, kEditorSchematic, kEditorSchematicSymbol, kEditorPcbSymbol};

HWND gDialog = nullptr;
constexpr int kListId = kSelectObjectInfoList;

// Up to three entries of each size list, their units, values and names from the bytes.
void FillSizeTable(FuzzInput& in, SizeTable& table) {
  for (SizeList& list : table.lists) {
    const int count = in.Byte() % 4;
    for (int k = 0; k < count; ++k) {
      SizeEntry e{};
      e.flags = kSizeEntryOn;
      e.unit = static_cast<std::uint8_t>(in.Byte() % 6);  // past the units now and then
      in.Take(&e.value1, sizeof e.value1);
      in.Take(&e.value2, sizeof e.value2);
      in.Take(e.name, in.Byte() % (sizeof e.name + 1));
      list.entries.push_back(e);
    }
  }
}

// Every record through DescribeSize, every informative one through both
// list forms, and a find over the placed symbols.
void Describe(const std::vector<Tower*>& records) {
  HitEntry* hits = nullptr;
  for (const Tower* t : records) {
    std::free(DescribeSize(t));
    hits = AppendHit(hits, t);
    if (!IsInformativeObject(t)) continue;
    for (int withType : {0, 1}) FillObjectInfoList(gDialog, t, kListId, withType);
  }
  if (CountInformativeObjects(hits) > static_cast<int>(records.size())) std::abort();
  FreeHitList(hits);
  char designator[] = "r1";
  Tower* found = FindPlacedSymbolByDesignator(designator);
  ReleaseTower(&found);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PL3_BACKEND", "headless", 1);
  if (!RootGroup()) InitTowerStore();
  gDialog = objectinfotest::MakeInfoListOwner("ObjectInfoFuzz", kListId);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
  FuzzInput in{data, size};
  const std::uint32_t kind = kEditorKinds[in.Byte() % 4];
  auto window = std::make_unique<CurrentWindowData>(kind);
  for (std::uint8_t layer : {Layer_Top, Layer_Bottom}) {
    char* name = window->layerTable.layers[layer].name;
    std::memcpy(name, layer == Layer_Top ? "Top" : "Bottom", layer == Layer_Top ? 4 : 7);
  }
  std::unique_ptr<SizeTable> table = NewSizeTable();
  if (in.Byte() & 1) {
    FillSizeTable(in, *table);
    window->sizeTable = table.get();
  }
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = kind == kEditorSchematic ? Type_Schematic : Type_PCB;
  InsertAtLastLevel(design, 0);
  window->design = design;
  ActiveWindowData = window.get();

  // Each record: a code byte (an index into the codes), a parent byte (0 the
  // design, n the n-th newest record), a length byte and that many payload
  // bytes, cut where the input ends. A record nested deeper than the store
  // allows refuses the whole input, as a reader refuses such a file: the
  // records built go again and nothing is described.
  std::vector<Tower*> records;
  bool refused = false;
  while (in.size >= 3 && !refused) {
    const std::uint16_t code = kCodes[in.Byte() % kCodeCount];
    const std::uint8_t parentIndex = in.Byte();
    std::uint8_t length = in.Byte();
    if (length > in.size) length = static_cast<std::uint8_t>(in.size);
    std::uint8_t payload[256] = {};
    in.Take(payload, length);
    const Tower* parent =
        parentIndex == 0 || records.empty() ? design : records[records.size() - 1 - (parentIndex - 1u) % records.size()];
    refused = parent->lastLevel + 1 >= kTowerMaxLevels;
    if (!refused) records.push_back(InsertEntity(parent, length, code, payload));
  }

  if (!refused) Describe(records);
  for (Tower*& t : records) ReleaseTower(&t);
  ActiveWindowData = nullptr;
  DeleteEntity(design);
  ReleaseTower(&design);
  // Describing reads and never writes; what was built is gone again.
  const std::string difference = storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take());
  if (!difference.empty()) {
    std::fprintf(stderr, "object info fuzz: the store was changed: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
