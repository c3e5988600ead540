// An active PCB window block over a fresh design with its own size table, for
// the benchmark and the fuzz target to convert into; all of it goes with the
// holder.
#pragma once
#include <cstddef>

#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace pl2test {

struct ScratchPcb {
  CurrentWindowData block{kEditorPcb};

  ScratchPcb() {
    if (!RootGroup()) InitTowerStore();
    block.design = NewTower(0);
    LastLevel(block.design).typeCode = Type_PCB;
    InsertAtLastLevel(block.design, 0);
    block.sizeTable = NewSizeTable().release();
    ActiveWindowData = &block;
  }
  ~ScratchPcb() {
    // The fit of the view at an import's end builds the display list.
    FreeDisplayList(static_cast<DisplayList*>(block.Display));
    block.Display = nullptr;
    ActiveWindowData = nullptr;
    block.sizeTable = FreeSizeTable(block.sizeTable);
    DeleteEntity(block.design);
    ReleaseTower(&block.design);
  }
  ScratchPcb(const ScratchPcb&) = delete;
  ScratchPcb& operator=(const ScratchPcb&) = delete;
};

// The entities directly under the design.
inline std::size_t CountTopLevelEntities(const Tower* design) {
  std::size_t n = 0;
  Tower* all = GetAllChildrenTower(design);
  while (all && FindNextEntity(all)) ++n;
  ReleaseTower(&all);
  return n;
}

}  // namespace pl2test
