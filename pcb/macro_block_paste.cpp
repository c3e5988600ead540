// Pasting a macro block (edit mode 113): the block's items follow the cursor
// as working copies of temporary originals in the design, held by the
// insertion record (type 320) in a selection array of their own, until a
// click places them as one undo step. The engine reaches these through
// edit/macro_block_seams.h.
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "draw/ghost_seams.h"
#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "edit/macro_block_seams.h"
#include "edit/placed_symbol_parts.h"
#include "edit/placing_seams.h"
#include "edit/ratsnest_seams.h"
#include "edit/selection.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/display_list_seams.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "pcb/macro_blocks.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint8_t kModePlaceMacroBlock = 113;
constexpr std::uint16_t kPlacedClearedFlags = kEntitySelected | kEntityWorkingCopy;
constexpr char kOriginMissing[] = "Internal Error - CurrentWindowData->OriginalBlockOrigin not defined";

// The insertion record's payload holds the block's selection array at the
// first pointer-aligned place of the payload (records are allocated aligned
// for any type).
constexpr std::size_t kSelectionAt = (alignof(SelectionInfo*) - offsetof(EntityRecord, payload) % alignof(SelectionInfo*)) %
                                     alignof(SelectionInfo*);
static_assert(kSelectionAt + sizeof(SelectionInfo*) <= kLargestPayloadRoom);

// The block's selection array in the window's selection slot for the length
// of a scope, as the selection engine's calls expect it.
class BlockSelection {
 public:
  BlockSelection(CurrentWindowData& w, EntityRecord* insertion)
      : w_(w), slot_(MacroBlockSelection(insertion)), saved_(w.SelectionList) {
    w_.SelectionList = slot_ ? *slot_ : nullptr;
  }
  ~BlockSelection() {
    if (slot_) *slot_ = w_.SelectionList;
    w_.SelectionList = saved_;
  }
  BlockSelection(const BlockSelection&) = delete;
  BlockSelection& operator=(const BlockSelection&) = delete;
  SelectionInfo* List() const { return w_.SelectionList; }

 private:
  CurrentWindowData& w_;
  SelectionInfo** slot_;
  SelectionInfo* saved_;
};

// A device context of the view for the length of a scope.
class ViewDC {
 public:
  explicit ViewDC(HWND view) : view_(view), dc_(view ? GetDC(view) : nullptr) {}
  ~ViewDC() {
    if (dc_) ReleaseDC(view_, dc_);
  }
  ViewDC(const ViewDC&) = delete;
  ViewDC& operator=(const ViewDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND view_;
  HDC dc_;
};

bool IsEmptyArea(const pl3::Box& b) { return b.xmin > b.xmax || b.ymin > b.ymax; }

// The window's original block origin goes; its absence is reported.
void ForgetOriginalBlockOrigin(CurrentWindowData& w, const char* caption) {
  if (!w.OriginalBlockOrigin) {
    MessageBox(nullptr, kOriginMissing, caption, MB_OK);
    return;
  }
  std::free(w.OriginalBlockOrigin);
  w.OriginalBlockOrigin = nullptr;
}

// A pasted symbol whose designator the netlist lacks joins it.
void AddToNetlistWhenUnknown(const CurrentWindowData& w, const Tower* instance) {
  Tower* group = NewestChildTower(instance, Type_Designator);
  const char* designator = group ? GetDesignatorText(group) : nullptr;
  if (designator && *designator && !IsDesignatorImported(designator)) {
    Tower* definition = GetInstanceSymbolDef(instance);
    Tower* imported = AddImportedSymbolRecord(w.design, designator, definition);
    ReleaseTower(&imported);
    ReleaseTower(&definition);
  }
  ReleaseTower(&group);
}

// One working copy stays in the design as placed; its record and temporary
// original go. The area grows by the copy's box; *symbol is set for a placed
// symbol, whose drawing (pads, outlines) may reach past its box.
void PlaceRecord(CurrentWindowData& w, SelectionInfo** list, SelectionInfo* s, pl3::Box* area, bool* symbol) {
  Tower* item = s->workingCopy;
  if (Entity* e = TowerEntity(item)) {
    const bool isSymbol = e->typeCode == Type_SymbolInstance;
    *symbol = *symbol || isSymbol;
    if (w.Display) PutEntityOnDisplayList(w.Display, item);
    if (isSymbol) AddToNetlistWhenUnknown(w, item);
    pl3::Box box{};
    if (GetItemBox(item, &box) && !IsEmptyArea(box)) {
      if (IsEmptyArea(*area)) *area = box;
      else pl3::UnionBox(area, &box);
    }
    RemoveMovingPoints(s->original);
    e->flags &= static_cast<std::uint16_t>(~kPlacedClearedFlags);
    if (isSymbol) ComponentBinMarkPlaced(item);
    RecordUndoInsert(NodeRefOf(e), w.UndoStep);
    ReleaseTower(&s->workingCopy);  // the copy stays: the record lets go of it
  }
  RemoveSelectionInfo(list, s);
}

}  // namespace

EntityRecord* NewMacroBlockInsertion(const pl3::Transform& transform) {
  std::unique_ptr<EntityRecord> record = NewEntityRecord();
  if (!record) return nullptr;
  record->header.recordType = kTypeMacroBlock;
  record->header.transform = transform;
  if (ActiveWindowData) record->header.headerLayer = ActiveWindowData->CurrentLayer;
  *reinterpret_cast<SelectionInfo**>(record->payload + kSelectionAt) = nullptr;
  return record.release();
}

SelectionInfo** MacroBlockSelection(EntityRecord* insertion) {
  if (!insertion || insertion->header.recordType != kTypeMacroBlock) return nullptr;
  return reinterpret_cast<SelectionInfo**>(insertion->payload + kSelectionAt);
}

void BeginMacroBlockPaste(HWND view, EntityRecord* insertion) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !insertion) return;
  delete w->PendingRecord;
  w->PendingRecord = insertion;
  w->InsertionTypeCode = kTypeMacroBlock;
  w->EditMode = kModePlaceMacroBlock;
  UpdateStatusBar(view);
  const ViewDC dc(view);
  DrawMacroBlockGhost(dc.Get(), insertion);
}

void DrawMacroBlockGhost(HDC dc, EntityRecord* insertion) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !dc || !MacroBlockSelection(insertion)) return;
  const BlockSelection swapped(*w, insertion);
  GhostSelectionArray(dc, swapped.List());
  DrawRatsnestLines(dc);
}

void MoveMacroBlock(HDC, EntityRecord* insertion, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !MacroBlockSelection(insertion)) return;
  const std::uint8_t layer = w->CurrentLayer;
  {
    const BlockSelection swapped(*w, insertion);
    MoveSelectionToPoint(static_cast<HWND>(w->Window), swapped.List(), point, 1);
  }
  w->CurrentLayer = layer;
}

void RedrawMacroBlockGhost(HWND view, EntityRecord* insertion, const pl3::Box*) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !MacroBlockSelection(insertion)) return;
  const ViewDC dc(view);
  const BlockSelection swapped(*w, insertion);
  if (dc.Get()) GhostSelectionArray(dc.Get(), swapped.List());
  UpdateMovingPoints();
  RefreshRatsnestLines();
  if (dc.Get()) DrawRatsnestLines(dc.Get());
}

void RotateMacroBlock(HWND view, EntityRecord* insertion, const pl3::Transform* step) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !step || !MacroBlockSelection(insertion)) return;
  {
    const ViewDC dc(view);
    DrawMacroBlockGhost(dc.Get(), insertion);
    const BlockSelection swapped(*w, insertion);
    TransformSelectionArray(step);
  }
  RedrawMacroBlockGhost(view, insertion, nullptr);
}

void PlaceMacroBlock(HWND view, EntityRecord* insertion) {
  CurrentWindowData* w = ActiveWindowData;
  SelectionInfo** list = MacroBlockSelection(insertion);
  if (!w || !list) return;
  {
    const ViewDC dc(view);
    DrawMacroBlockGhost(dc.Get(), insertion);
  }
  CollectMovingPointNets();
  pl3::Box area{1, 1, 0, 0};  // empty
  bool symbols = false;
  while (*list) PlaceRecord(*w, list, *list, &area, &symbols);
  // Without the origin the paste still completes; nothing freed is touched.
  ForgetOriginalBlockOrigin(*w, "AcceptSelectionArray");
  UpdateChangedNetMembers(0);
  // As a moved symbol's commit does, a placed symbol redraws the view.
  if (symbols) RedrawView(view);
  else if (!IsEmptyArea(area)) RedrawViewRect(view, &area, 1);
  CloseUndoStep(*w, "Paste Macro Block");
  if (w->PendingRecord == insertion) w->PendingRecord = nullptr;
  delete insertion;
  RecordDesignChange();
  ClearToolMode(view);
  SetSelectionAndOptionsMenus(0);
}

void CancelMacroBlockPaste(HWND view, EntityRecord* insertion) {
  CurrentWindowData* w = ActiveWindowData;
  SelectionInfo** list = MacroBlockSelection(insertion);
  if (!w || !list) return;
  {
    const ViewDC dc(view);
    DrawMacroBlockGhost(dc.Get(), insertion);
  }
  ForgetOriginalBlockOrigin(*w, "CancelMacroBlockPaste");
  while (*list) {
    RemoveMovingPoints((*list)->original);
    RemoveSelectionInfo(list, *list);
  }
  UpdateChangedNetMembers(0);
  ClearToolMode(view);
}

void InstallMacroBlockPasteHandlers() {
  MacroBlockPaste = {&DrawMacroBlockGhost, &MoveMacroBlock, &PlaceMacroBlock, &CancelMacroBlockPaste,
                     &RotateMacroBlock};
}
