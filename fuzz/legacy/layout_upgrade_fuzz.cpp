// The layout upgrade on items of any age: the first byte picks the kind of
// the item, the rest is read through the store's item-stream reader as the
// item's children, and ConvertPl2ProjectTree upgrades it. No crash, no
// sanitizer report, no read past a payload, and a second walk adds no record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "edit/window_data.h"
#include "legacy/layout_upgrade.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kKinds[] = {Type_PCB, Type_Schematic, Type_Page, Type_SymbolDefinition, Type_SymbolInstance,
                                    Type_ShapeDefinition, Type_PadStackDefinition, 25, 30, 11006};

int AnswerOk(HWND, const char*, const char*, UINT) { return IDOK; }

std::size_t CountRecords(const Tower* t) {
  std::size_t n = 0;
  Tower* all = GetAllChildrenTower(t);
  while (all && FindNextEntity(all)) {
    Tower* below = DuplicateTower(all);
    LastLevel(below).flags = kLevelLast | kLevelPositioned;
    n += 1 + CountRecords(below);
    ReleaseTower(&below);
  }
  ReleaseTower(&all);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (!RootGroup()) InitTowerStore();
  static CurrentWindowData block{kEditorPcb};
  if (!block.sizeTable) block.sizeTable = NewSizeTable().release();
  ActiveWindowData = &block;
  pl3::SetMessageBoxBackend(&AnswerOk);
  Tower* item = NewTower(0);
  LastLevel(item).typeCode = kKinds[data[0] % std::size(kKinds)];
  InsertAtLastLevel(item, 0);
  Tower* loaded = ParseRecordStream(data + 1, size - 1, item);
  ReleaseTower(&loaded);
  ConvertPl2ProjectTree(item);
  const std::size_t once = CountRecords(item);
  ConvertPl2ProjectTree(item);
  if (CountRecords(item) > once) {
    std::fprintf(stderr, "layout upgrade fuzz: a second walk added records\n");
    std::abort();
  }
  DeleteEntity(item);
  ReleaseTower(&item);
  pl3::ClearResponderRecords();
  return 0;
}
