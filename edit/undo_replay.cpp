// Undo and Redo: one step replayed, its entries newest first.
#include <utility>
#include <vector>

#include "edit/component_bin_messages.h"
#include "edit/ratsnest_seams.h"
#include "edit/status_seams.h"
#include "edit/undo_history_access.h"
#include "edit/undo_index.h"
#include "edit/undo_replay_handlers.h"
#include "objects/design_walks.h"
#include "objects/display_list_seams.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/filing_seams.h"

using namespace undohistory;

namespace {

void Beep() { MessageBeep(MB_ICONASTERISK); }

// The replay of one step: the design, its history and the window's display list.
struct Replay {
  const Tower* design;
  const Tower* history;
  void* display;
  bool skipped = false;
  bool netlistChanged = false;  // a component of the netlist came or went
};

OwnedTower ItemBesideDesign(const Replay& r, NodeRef item);
NodeRef Named(Entity* namer);

// Where the entry's item of the code lives: under the record beside the
// design the entry names as its home (null when that record is gone), a
// component of the netlist in the design's newest Net Hier Group, every
// other item under the design root. Null when the design has no netlist for
// a component.
OwnedTower HomeOf(const Replay& r, const Tower* entry, std::uint16_t code) {
  if (Entity* home = NewestChild(TowerEntity(entry), Type_UndoHome)) return ItemBesideDesign(r, Named(home));
  if (code == Type_ImportedSymbol) return OwnedTower(NewestChildTower(r.design, Type_NetHierGroup));
  return OwnedTower(DuplicateTower(r.design));
}

// A Tower on the item when it is a live item the history recorded and a
// child of its home; else null. Only such an item is touched.
OwnedTower ItemAtHome(Replay& r, const Tower* entry, NodeRef item) {
  if (!item) return nullptr;
  Entity* e = NodeAt<Entity>(item);
  if (e->flags & kNodeIsTypeGroup) return nullptr;
  NodeRef newest = item;
  for (NodeRef p = e->previous; p; p = NodeAt<Entity>(p)->previous) newest = p;
  OwnedTower home = HomeOf(r, entry, e->typeCode);
  const Entity* parent = TowerEntity(home.get());
  for (NodeRef g = parent ? parent->firstChild : 0; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (group->typeCode > e->typeCode) break;
    if (group->typeCode == e->typeCode && group->firstChild == newest) {
      if (e->typeCode == Type_ImportedSymbol) r.netlistChanged = true;
      return OwnedTower(EntityToTower(home.get(), e, -1));
    }
  }
  return nullptr;
}

// A copy of `source` in its home.
OwnedTower CopyHome(Replay& r, const Tower* entry, const Tower* source) {
  const std::uint16_t code = TowerEntity(source)->typeCode;
  OwnedTower home = HomeOf(r, entry, code);
  if (!home) return nullptr;
  if (code == Type_ImportedSymbol) r.netlistChanged = true;
  return CopyExactly(home.get(), source);
}

NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }
bool IsSymbolInstance(const Tower* t) { return TowerEntity(t)->typeCode == Type_SymbolInstance; }

// The window's display list holds what is drawn, the design's own items: a
// netlist's component is not, nor a record kept beside the design.
bool Drawn(const Replay& r, const Tower* item) { return item->lastLevel == r.design->lastLevel + 1; }
void Show(const Replay& r, const Tower* item) {
  if (Drawn(r, item)) PutEntityOnDisplayList(r.display, item);
}
void Unshow(const Replay& r, const Tower* item) {
  if (Drawn(r, item)) RemoveFromDisplayList(r.display, item);
}

// The reference an entry's item node or redo slot holds while it is valid.
NodeRef Named(Entity* namer) { return namer ? undoindex::NamedItem(NodeRefOf(namer)) : 0; }

// The editors hear of a version that replaces another while both stand.
void TellReplaced(const Tower* leaving, const Tower* coming) {
  if (UndoReplayHooks.itemReplaced) UndoReplayHooks.itemReplaced(leaving, coming);
  if (UndoReplayHooks.symbolReplaced) UndoReplayHooks.symbolReplaced(leaving, coming);
}

// A copy of `source` in its home, put on the display list.
OwnedTower Restore(Replay& r, const Tower* entry, const Tower* source) {
  OwnedTower restored = CopyHome(r, entry, source);
  if (restored) Show(r, restored.get());
  return restored;
}

void Remove(const Replay& r, Tower* item) {
  Unshow(r, item);
  DeleteEntity(item);
}

// Kind 1 undone: the inserted item goes into the redo slot.
bool UndoInsertion(Replay& r, const Tower* entry, Entity* undoItem) {
  OwnedTower item = ItemAtHome(r, entry, Named(undoItem));
  if (!item) return false;
  OwnedTower slot(ResetRedoSlot(entry));
  OwnedTower copy = slot ? CopyExactly(slot.get(), item.get()) : nullptr;
  if (!copy) {
    if (slot) DeleteEntity(slot.get());
    return false;
  }
  undoindex::Name(TowerEntity(slot.get()), RefOf(copy.get()));
  RepointUndoReferences(RefOf(item.get()), RefOf(copy.get()));
  RepointUndoReferences(Named(undoItem), RefOf(copy.get()));
  Remove(r, item.get());
  if (IsSymbolInstance(copy.get())) {
    MarkSymbolNetsChanged(copy.get());
    ComponentBinMarkUnplaced(copy.get());
  }
  return true;
}

// Kind 2 undone: the saved copy comes back into the design.
bool UndoRemoval(Replay& r, const Tower* entry, Entity* undoItem) {
  OwnedTower saved(OpenUndoCopy(entry));
  if (!saved || Named(undoItem) != RefOf(saved.get())) return false;
  OwnedTower restored = Restore(r, entry, saved.get());
  if (!restored) return false;
  OwnedTower slot(ResetRedoSlot(entry));
  undoindex::Name(TowerEntity(slot.get()), RefOf(restored.get()));
  RepointUndoReferences(RefOf(saved.get()), RefOf(restored.get()));
  RepointUndoReferences(Named(undoItem), RefOf(restored.get()));
  if (IsSymbolInstance(restored.get())) {
    MarkSymbolNetsChanged(restored.get());
    ComponentBinMarkPlaced(restored.get());
  }
  return true;
}

// Kind 3 undone: the old version comes back, the newer one goes into the redo slot.
bool UndoModification(Replay& r, const Tower* entry, Entity* undoItem) {
  OwnedTower newer = ItemAtHome(r, entry, Named(undoItem));
  OwnedTower saved(OpenUndoCopy(entry));
  if (!newer || !saved) return false;
  OwnedTower restored = CopyHome(r, entry, saved.get());
  if (!restored) return false;
  RepointUndoReferences(RefOf(saved.get()), RefOf(restored.get()));
  RepointUndoReferences(RefOf(newer.get()), RefOf(restored.get()));
  OwnedTower slot(ResetRedoSlot(entry));
  undoindex::Name(TowerEntity(slot.get()), RefOf(restored.get()));
  CopyExactly(slot.get(), newer.get());
  TellReplaced(newer.get(), restored.get());
  Unshow(r, newer.get());
  Show(r, restored.get());
  DeleteEntity(newer.get());
  if (IsSymbolInstance(restored.get())) MarkSymbolNetsChanged(restored.get());
  return true;
}

// Kind 1 redone: the redo slot's copy goes back into the design.
bool RedoInsertion(Replay& r, const Tower* entry, Entity* slot) {
  OwnedTower copy(OpenRedoCopy(entry));
  if (!copy || Named(slot) != RefOf(copy.get())) return false;
  OwnedTower restored = Restore(r, entry, copy.get());
  if (!restored) return false;
  RepointUndoReferences(Named(slot), RefOf(restored.get()));
  RepointUndoReferences(RefOf(copy.get()), RefOf(restored.get()));
  if (IsSymbolInstance(restored.get())) {
    MarkSymbolNetsChanged(restored.get());
    ComponentBinMarkPlaced(restored.get());
  }
  DeleteChild(entry, slot);
  return true;
}

// Kind 2 redone: the restored item leaves the design again.
bool RedoRemoval(Replay& r, const Tower* entry, Entity* slot) {
  OwnedTower restored = ItemAtHome(r, entry, Named(slot));
  OwnedTower saved(OpenUndoCopy(entry));
  if (!restored || !saved) return false;
  RepointUndoReferences(RefOf(restored.get()), RefOf(saved.get()));
  Remove(r, restored.get());
  DeleteChild(entry, slot);
  if (IsSymbolInstance(saved.get())) {
    MarkSymbolNetsChanged(saved.get());
    ComponentBinMarkUnplaced(saved.get());
  }
  return true;
}

// Kind 3 redone: the newer version replaces the restored old one again.
bool RedoModification(Replay& r, const Tower* entry, Entity* slot) {
  OwnedTower older = ItemAtHome(r, entry, Named(slot));
  OwnedTower copy(OpenRedoCopy(entry));
  if (!older || !copy) return false;
  OwnedTower newer = CopyHome(r, entry, copy.get());
  if (!newer) return false;
  RepointUndoReferences(RefOf(copy.get()), RefOf(newer.get()));
  RepointUndoReferences(RefOf(older.get()), RefOf(newer.get()));
  TellReplaced(older.get(), newer.get());
  Unshow(r, older.get());
  Show(r, newer.get());
  DeleteEntity(older.get());
  DeleteChild(entry, slot);
  if (IsSymbolInstance(newer.get())) MarkSymbolNetsChanged(newer.get());
  return true;
}

// A Tower on the item when it is a live child of the document above the
// design (where a record beside the design's items is kept); else null.
OwnedTower ItemBesideDesign(const Replay& r, NodeRef item) {
  if (!item || r.design->lastLevel == 0) return nullptr;
  Entity* e = NodeAt<Entity>(item);
  if (e->flags & kNodeIsTypeGroup) return nullptr;
  OwnedTower document(DuplicateTowerToLevel(r.design, static_cast<std::uint8_t>(r.design->lastLevel - 1)));
  const Entity* parent = TowerEntity(document.get());
  for (NodeRef g = parent ? parent->firstChild : 0; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (group->typeCode != e->typeCode) continue;
    for (NodeRef c = group->firstChild; c; c = NodeAt<Entity>(c)->next)
      if (c == item) return OwnedTower(EntityToTower(document.get(), e, -1));
  }
  return nullptr;
}

// Kind 4 undone, first half: the item's attributes as they stand after the
// step go into the redo slot. Taken before any entry of the step is replayed,
// as replaying another entry of the step may change them (a symbol's package
// instance follows its symbol).
bool KeepAttributesForRedo(const Replay& r, const Tower* entry, Entity* undoItem) {
  OwnedTower item = ItemBesideDesign(r, Named(undoItem));
  if (!item) return false;
  OwnedTower slot(ResetRedoSlot(entry));
  OwnedTower now(slot ? InsertEmptyEntity(slot.get(), Type_UndoAttributes) : nullptr);
  if (!now) return false;
  TakeAttributesOf(now.get(), item.get());
  undoindex::Name(TowerEntity(slot.get()), RefOf(item.get()));
  return true;
}

// Kind 4 undone, second half: the item takes back the attributes kept.
bool UndoAttributeEdit(const Replay& r, const Tower* entry, Entity* undoItem) {
  OwnedTower item = ItemBesideDesign(r, Named(undoItem));
  OwnedTower saved(OpenUndoCopy(entry));
  if (!item || !saved) return false;
  TakeAttributesOf(item.get(), saved.get());
  return true;
}

// Kind 4 redone: the item takes the attributes of the redo slot's copy.
bool RedoAttributeEdit(const Replay& r, const Tower* entry, Entity* slot) {
  OwnedTower item = ItemBesideDesign(r, Named(slot));
  OwnedTower copy(OpenRedoCopy(entry));
  if (!item || !copy) return false;
  TakeAttributesOf(item.get(), copy.get());
  DeleteChild(entry, slot);
  return true;
}

// One entry of the step replayed by its kind: false when its records or its
// item do not hold.
bool ReplayEntry(Replay& r, Entity* e, std::uint32_t kind, bool redo) {
  OwnedTower entry(EntityToTower(r.history, e, -1));
  Entity* namer = NewestChild(e, redo ? Type_UndoRedoCopy : Type_UndoItem);
  if (!entry || !namer) return false;
  switch (kind) {
    case kUndoInserted: return redo ? RedoInsertion(r, entry.get(), namer) : UndoInsertion(r, entry.get(), namer);
    case kUndoRemoved: return redo ? RedoRemoval(r, entry.get(), namer) : UndoRemoval(r, entry.get(), namer);
    case kUndoAttributesEdited:
      return redo ? RedoAttributeEdit(r, entry.get(), namer) : UndoAttributeEdit(r, entry.get(), namer);
    default: return redo ? RedoModification(r, entry.get(), namer) : UndoModification(r, entry.get(), namer);
  }
}

// Replays every entry of the step, newest first, by kind. The attributes an
// entry of kind 4 names are replaced last, with exactly those kept, whatever
// the step's other entries did to them on the way; an Undo keeps those it
// replaces before any entry is replayed. An entry whose records or item do
// not hold is skipped; entries of unknown kind are passed over.
void ReplayStep(Replay& r, std::uint32_t step, bool redo) {
  const std::vector<NodeRef> entries = StepEntries(TowerEntity(r.history), step);
  std::vector<std::pair<Entity*, std::uint32_t>> others, attributeEdits;
  for (auto at = entries.rbegin(); at != entries.rend(); ++at) {
    Entity* e = NodeAt<Entity>(*at);
    std::uint32_t entryStep = 0, kind = 0;
    if (!ReadEntry(e, &entryStep, &kind) || kind < kUndoInserted || kind > kUndoAttributesEdited) continue;
    (kind == kUndoAttributesEdited ? attributeEdits : others).emplace_back(e, kind);
  }
  if (!redo) {
    std::erase_if(attributeEdits, [&](const auto& each) {
      OwnedTower entry(EntityToTower(r.history, each.first, -1));
      Entity* namer = NewestChild(each.first, Type_UndoItem);
      const bool kept = entry && namer && KeepAttributesForRedo(r, entry.get(), namer);
      if (!kept) r.skipped = true;
      return !kept;
    });
  }
  for (const auto& [e, kind] : others)
    if (!ReplayEntry(r, e, kind, redo)) r.skipped = true;
  for (const auto& [e, kind] : attributeEdits)
    if (!ReplayEntry(r, e, kind, redo)) r.skipped = true;
}

// The end of a replay: the change mark, the ratsnest, the active view and the
// menu. An undone or redone step changes the design as much as the edit did.
void FinishReplay(const Replay& r) {
  RecordDesignChange();
  // The bin lists the netlist's components: it is built again from the one
  // the step left.
  if (r.netlistChanged)
    Docking_SendToPaneClient(Pane_ComponentBin, kBinRebuild, reinterpret_cast<WPARAM>(ActiveWindowData), 0);
  UpdateChangedNetMembers(0);
  HWND active = MDIClientWindow ? reinterpret_cast<HWND>(SendMessage(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (active) RedrawView(active);
  UpdateUndoMenu();
  if (r.skipped) Beep();
}

}  // namespace

void UndoLastStep() {
  const Tower* design = ActiveDesign();
  OwnedTower history = OpenHistory(design, false);
  std::uint32_t position = 0;
  if (!history || !ReadPosition(history.get(), &position) || position == kUndoNothingDone) {
    Beep();
    return;
  }
  const std::int64_t previous = PreviousStepBelow(TowerEntity(history.get()), position);
  WritePosition(history.get(), previous < 0 ? kUndoNothingDone : static_cast<std::uint32_t>(previous));
  EmptyChangedNets();
  Replay r{design, history.get(), ActiveWindowData->Display};
  ReplayStep(r, position, false);
  FinishReplay(r);
}

void RedoNextStep() {
  const Tower* design = ActiveDesign();
  OwnedTower history = OpenHistory(design, false);
  std::uint32_t position = 0;
  if (!history || !ReadPosition(history.get(), &position)) {
    Beep();
    return;
  }
  const std::int64_t next = NextStepAbove(TowerEntity(history.get()), position);
  if (next < 0) {
    Beep();
    return;
  }
  WritePosition(history.get(), static_cast<std::uint32_t>(next));
  EmptyChangedNets();
  Replay r{design, history.get(), ActiveWindowData->Display};
  ReplayStep(r, static_cast<std::uint32_t>(next), true);
  FinishReplay(r);
}
