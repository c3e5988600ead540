// The undo history's records: step numbers, captions, the position, the
// three record operations and the history's own housekeeping.
#include "edit/undo_history.h"

#include <cstring>
#include <vector>

#include "edit/undo_history_access.h"
#include "edit/undo_index.h"
#include "objects/entity_copy.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"

namespace undohistory {

// Null unless there is an active window whose design Tower still leads to an entity. The record
// operations below use it to find the history they write to.
const Tower* ActiveDesign() {
  const CurrentWindowData* w = ActiveWindowData;
  return w && w->design && TowerEntity(w->design) ? w->design : nullptr;
}

// With `create` false a design without a history gives null, so queries such as GetNextRedoStep
// leave the design unchanged.
OwnedTower OpenHistory(const Tower* design, bool create) {
  if (!design || !TowerEntity(design)) return nullptr;
  Tower* history = NewestChildTower(design, Type_UndoHistory);
  if (!history && create) history = InsertEmptyEntity(design, Type_UndoHistory);
  return OwnedTower(history);
}

// Type groups are kept in ascending code order, so the search can stop at the first larger code:
// looking for 5 among groups 3 and 7 ends at 7. New children go in at the front, which makes a
// group's first child the newest.
Entity* NewestChild(const Entity* parent, std::uint16_t code) {
  if (!parent) return nullptr;
  for (NodeRef g = parent->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (group->typeCode == code) return NodeAt<Entity>(group->firstChild);
    if (group->typeCode > code) break;
  }
  return nullptr;
}

// The first child of the lowest type group, whatever its type. It fits holders that contain a
// single copy.
Entity* FirstChild(const Entity* parent) {
  return parent && parent->firstChild ? NodeAt<Entity>(NodeAt<TypeGroup>(parent->firstChild)->firstChild) : nullptr;
}

// False leaves `*position` untouched; callers take it to mean that nothing can be undone or
// redone.
bool ReadPosition(const Tower* history, std::uint32_t* position) {
  const std::uint8_t* p = PayloadOfAtLeast(NewestChild(TowerEntity(history), Type_UndoPosition), 4);
  if (!p) return false;
  *position = ReadU32(p, 0);
  return true;
}

// Overwrites the newest position record in place and adds one only when there is none of at least
// 4 bytes.
void WritePosition(const Tower* history, std::uint32_t position) {
  if (std::uint8_t* p = PayloadOfAtLeast(NewestChild(TowerEntity(history), Type_UndoPosition), 4)) {
    WriteU32(p, 0, position);
    return;
  }
  OwnedTower made(InsertEntity(history, 4, Type_UndoPosition, &position));
}

// An entry's payload is two 32-bit values: the step at offset 0 and the kind at offset 4. A
// shorter payload gives false and sets neither.
bool ReadEntry(const Entity* entry, std::uint32_t* step, std::uint32_t* kind) {
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(entry), 8);
  if (!p) return false;
  *step = ReadU32(p, 0);
  *kind = ReadU32(p, 4);
  return true;
}

// The window's flags steer how CopyAndInsertEntity copies, so two are cleared for the call and
// both words are restored whether or not the copy succeeded.
OwnedTower CopyExactly(const Tower* destination, const Tower* source) {
  CurrentWindowData* w = ActiveWindowData;
  const std::uint32_t state = w ? w->StateFlags : 0;
  const std::uint32_t walk = w ? w->WalkFlags : 0;
  // The copy keeps the item's own layer: no override or mirror applies.
  if (w) {
    w->StateFlags &= ~kStateLayerOverride;
    w->WalkFlags &= ~kWalkMirrorMode;
  }
  OwnedTower copy(CopyAndInsertEntity(destination, source, &pl3::kIdentityTransform));
  if (w) {
    w->StateFlags = state;
    w->WalkFlags = walk;
  }
  return copy;
}

// Returned by value on purpose: callers delete entries while looping, and the index's own list may
// change under them.
std::vector<NodeRef> StepEntries(Entity* history, std::uint32_t step) {
  const auto& entries = undoindex::IndexOf(history).entries;
  const auto at = entries.find(step);
  return at == entries.end() ? std::vector<NodeRef>{} : at->second;
}

// The result is 64 bits wide so that -1 cannot be mistaken for a step number. With steps 3, 5 and
// 8, position 5 gives 8, position 8 gives -1 and kUndoNothingDone gives 3.
std::int64_t NextStepAbove(Entity* history, std::uint32_t position) {
  const auto& entries = undoindex::IndexOf(history).entries;
  const auto at = position == kUndoNothingDone ? entries.begin() : entries.upper_bound(position);
  return at == entries.end() ? -1 : static_cast<std::int64_t>(at->first);
}

// Strictly below, and the position itself need not exist: with steps 3, 5 and 8, both 5 and 4 give
// 3, 6 gives 5 and 3 gives -1.
std::int64_t PreviousStepBelow(Entity* history, std::uint32_t position) {
  const auto& entries = undoindex::IndexOf(history).entries;
  auto at = entries.lower_bound(position);
  if (at == entries.begin()) return -1;
  return static_cast<std::int64_t>((--at)->first);
}

void DeleteChild(const Tower* parent, Entity* child) {
  if (!child) return;
  OwnedTower t(EntityToTower(parent, child, -1));
  if (t) DeleteEntity(t.get());
}

// Deletes the entries of all steps above the position, which are the ones that could be redone.
void DropTail(const Tower* history) {
  std::uint32_t position = 0;
  if (!ReadPosition(history, &position)) return;
  Entity* h = TowerEntity(history);
  const auto& entries = undoindex::IndexOf(h).entries;
  // Gathered first and deleted afterwards, because deleting entries may change the map being
  // walked.
  std::vector<NodeRef> doomed;
  for (auto at = position == kUndoNothingDone ? entries.begin() : entries.upper_bound(position);
       at != entries.end(); ++at)
    doomed.insert(doomed.end(), at->second.begin(), at->second.end());
  for (NodeRef e : doomed) DeleteChild(history, NodeAt<Entity>(e));
}

}  // namespace undohistory

using namespace undohistory;

namespace {

// Steps 1 to 4 of every record operation: the history (made when missing),
// its position (made holding the step when missing), the undone steps
// dropped and the position set to the step.
OwnedTower BeginRecord(std::uint32_t step) {
  // The tail must be dropped while the old position still stands. With steps 5 and 6 undone the
  // position is 4; recording step 7 deletes 5 and 6 and then moves the position to 7. Written
  // first, 7 would hide both from DropTail. Further records of the same step find nothing above it
  // and just add to it.
  OwnedTower history = OpenHistory(ActiveDesign(), true);
  if (!history) return nullptr;
  std::uint32_t position = 0;
  if (!ReadPosition(history.get(), &position)) WritePosition(history.get(), step);
  DropTail(history.get());
  WritePosition(history.get(), step);
  return history;
}

// A new entry {step, kind} with its Type_UndoItem naming `item`. Returns a
// Tower on the entry and sets *undoItem to one on the item node.
OwnedTower AddEntry(const Tower* history, std::uint32_t step, std::uint32_t kind, NodeRef item, OwnedTower* undoItem) {
  const std::uint32_t record[2] = {step, kind};
  OwnedTower entry(InsertEntity(history, sizeof record, Type_UndoEntry, record));
  if (!entry) return nullptr;
  // Each new entry must be entered in the index under its step, since StepEntries, DropTail and
  // the redo and undo lookups read the index and do not walk the entries.
  undoindex::AddEntry(TowerEntity(history), TowerEntity(entry.get()), step);
  const std::uint32_t none = 0;
  // The node starts with 0 and is given its reference through undoindex::Name, the same index that
  // RepointUndoReferences works on.
  undoItem->reset(InsertEntity(entry.get(), 4, Type_UndoItem, &none));
  undoindex::Name(TowerEntity(undoItem->get()), item);
  return entry;
}

// The saved copy of a removed or replaced item under the entry's item node;
// the entry goes again when the item cannot be copied.
OwnedTower SaveCopy(OwnedTower& entry, const Tower* undoItem, const Tower* item) {
  // `entry` is reset on failure, so the caller has nothing to return and the history keeps no
  // entry that lacks its copy.
  OwnedTower copy = CopyExactly(undoItem, item);
  if (!copy) {
    DeleteEntity(entry.get());
    entry.reset();
  }
  return copy;
}

}  // namespace

// Counts up in the history's own counter, so numbers are not reused when steps are dropped. A new
// history starts at 0 and gives 1; a counter at 7 gives 8. Without a design the window's current
// step is returned, or 0 without a window.
std::uint32_t NewUndoStepNumber() {
  CurrentWindowData* w = ActiveWindowData;
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  if (!history) {
    history = OpenHistory(ActiveDesign(), true);
    if (!history) return w ? w->UndoStep : 0;
    const std::uint32_t zero = 0;
    OwnedTower counter(InsertEntity(history.get(), 4, Type_UndoStepCounter, &zero));
  }
  std::uint8_t* counter = PayloadOfAtLeast(NewestChild(TowerEntity(history.get()), Type_UndoStepCounter), 4);
  if (!counter) {
    // A history without its counter (a damaged file) starts counting again.
    const std::uint32_t one = 1;
    OwnedTower made(InsertEntity(history.get(), 4, Type_UndoStepCounter, &one));
    return 1;
  }
  const std::uint32_t next = ReadU32(counter, 0) + 1;
  WriteU32(counter, 0, next);
  return next;
}

// The index may hold several captions for a step; the last one added wins. The caller releases the
// Tower.
Tower* FindUndoStepCaption(std::uint32_t step) {
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  if (!history) return nullptr;
  const auto& captions = undoindex::IndexOf(TowerEntity(history.get())).captions;
  const auto at = captions.find(step);
  if (at == captions.end() || at->second.empty()) return nullptr;
  return EntityToTower(history.get(), NodeAt<Entity>(at->second.back()), -1);
}

// Replaces the caption found for the step. Null is stored as an empty text, and nothing is made
// when the design has no history yet.
void SetUndoStepCaption(std::uint32_t step, const char* caption) {
  if (Tower* old = FindUndoStepCaption(step)) {
    DeleteEntity(old);
    ReleaseTower(&old);
  }
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  if (!history) return;
  const char* text = caption ? caption : "";
  // The extra byte keeps the terminating zero in the payload.
  OwnedTower node(InsertEntity(history.get(), static_cast<std::uint32_t>(std::strlen(text) + 1), Type_UndoCaption, text));
  if (!node) return;
  // The step number sits in a child below the caption. It shares the type code of the history's
  // position record, but ReadPosition looks at the history's direct children and so does not meet
  // it.
  OwnedTower owner(InsertEntity(node.get(), 4, Type_UndoPosition, &step));
  undoindex::AddCaption(TowerEntity(history.get()), TowerEntity(node.get()), step);
}

// Needs no saved copy: the item is still in the design, and the entry just names it.
void RecordUndoInsert(NodeRef item, std::uint32_t step) {
  if (!item) return;
  OwnedTower history = BeginRecord(step);
  if (!history) return;
  OwnedTower undoItem;
  AddEntry(history.get(), step, kUndoInserted, item, &undoItem);
}

// Saves a copy and records the entry but does not delete the item; that is left to the caller and
// has to come afterwards, as the copy is made from the live item. The returned entry Tower is the
// caller's to release.
Tower* RecordUndoRemove(const Tower* item, std::uint32_t step) {
  const Entity* e = TowerEntity(item);
  if (!e) return nullptr;
  OwnedTower history = BeginRecord(step);
  if (!history) return nullptr;
  OwnedTower undoItem;
  OwnedTower entry = AddEntry(history.get(), step, kUndoRemoved, NodeRefOf(e), &undoItem);
  if (!entry) return nullptr;
  OwnedTower copy = SaveCopy(entry, undoItem.get(), item);
  if (!copy) return nullptr;
  // The entry's own reference moves to the copy with every other one.
  RepointUndoReferences(NodeRefOf(e), NodeRefOf(TowerEntity(copy.get())));
  return entry.release();
}

namespace {

// An entry of the kind naming `newItem`, with a copy of `oldItem`.
Tower* RecordOldVersion(const Tower* oldItem, NodeRef newItem, std::uint32_t step, std::uint32_t kind) {
  const Entity* e = TowerEntity(oldItem);
  if (!e || !newItem) return nullptr;
  OwnedTower history = BeginRecord(step);
  if (!history) return nullptr;
  OwnedTower undoItem;
  OwnedTower entry = AddEntry(history.get(), step, kind, newItem, &undoItem);
  if (!entry) return nullptr;
  OwnedTower copy = SaveCopy(entry, undoItem.get(), oldItem);
  if (!copy) return nullptr;
  // Earlier entries that named the old item now follow its saved copy. If newItem is that same
  // item, the fresh entry is carried along too, so it has to be named again below.
  RepointUndoReferences(NodeRefOf(e), NodeRefOf(TowerEntity(copy.get())));
  // The entry names the new version, which may be the old item changed in place.
  undoindex::Name(TowerEntity(undoItem.get()), newItem);
  return entry.release();
}

}  // namespace

Tower* RecordUndoModify(const Tower* oldItem, NodeRef newItem, std::uint32_t step) {
  return RecordOldVersion(oldItem, newItem, step, kUndoModified);
}

// Records the removal of an item that lies outside the active design, under one of its siblings.
// The entry goes into the active design's history and gets an extra node naming the parent the
// item came from.
Tower* RecordUndoRemoveBeside(const Tower* item, std::uint32_t step) {
  const Entity* e = TowerEntity(item);
  const Tower* design = ActiveDesign();
  // The item's parent is a child of the design's parent.
  if (!e || !design || design->lastLevel == 0 || item->lastLevel != design->lastLevel + 1) return nullptr;
  OwnedTower parent(DuplicateTowerToLevel(item, static_cast<std::uint8_t>(item->lastLevel - 1)));
  OwnedTower document(DuplicateTowerToLevel(design, static_cast<std::uint8_t>(design->lastLevel - 1)));
  // The levels must line up: with the design at level 1 the item is at level 2, and both parents
  // must hang from the same level 0 entity. An item of the design itself is refused here.
  if (!parent || !document || parent->levels[design->lastLevel - 1].entity != LastLevel(document.get()).entity ||
      TowerEntity(parent.get()) == TowerEntity(design))
    return nullptr;
  OwnedTower entry(RecordUndoRemove(item, step));
  if (!entry) return nullptr;
  const std::uint32_t none = 0;
  OwnedTower home(InsertEntity(entry.get(), 4, Type_UndoHome, &none));
  // Without its home node the entry would not tell where the item belongs, so it is deleted again.
  if (!home) {
    DeleteEntity(entry.get());
    return nullptr;
  }
  undoindex::Name(TowerEntity(home.get()), NodeRefOf(TowerEntity(parent.get())));
  return entry.release();
}

// Enters a record in the index under the reference already held in its first four bytes. A payload
// shorter than that is passed over.
void FollowUndoReference(const Tower* record) {
  Entity* e = TowerEntity(record);
  const std::uint8_t* p = PayloadOfAtLeast(e, 4);
  if (p) undoindex::Name(e, ReadU32(p, 0));
}

// Keeps just the attributes, taken from `before`, instead of a copy of the whole item. The item
// stays the same node, so no references have to be repointed.
Tower* RecordUndoAttributesEdited(const Tower* before, NodeRef item, std::uint32_t step) {
  if (!TowerEntity(before) || !item) return nullptr;
  OwnedTower history = BeginRecord(step);
  if (!history) return nullptr;
  OwnedTower undoItem;
  OwnedTower entry = AddEntry(history.get(), step, kUndoAttributesEdited, item, &undoItem);
  if (!entry) return nullptr;
  // Copied record by record, in the order kept, as Undo gives them back.
  OwnedTower copy(InsertEmptyEntity(undoItem.get(), Type_UndoAttributes));
  if (!copy) {
    DeleteEntity(entry.get());
    return nullptr;
  }
  TakeAttributesOf(copy.get(), before);
  return entry.release();
}

// Puts a holder beside the item, under the same parent, and copies its attributes there. This must
// run before the edit; the holder can then serve as `before` in RecordUndoAttributesEdited. An
// item at level 0 has no parent and gives null, and the caller owns the result.
Tower* KeepAttributesForUndo(const Tower* item) {
  if (!TowerEntity(item) || item->lastLevel == 0) return nullptr;
  OwnedTower parent(DuplicateTowerToLevel(item, static_cast<std::uint8_t>(item->lastLevel - 1)));
  Tower* kept = InsertEmptyEntity(parent.get(), Type_UndoAttributes);
  if (kept) TakeAttributesOf(kept, item);
  return kept;
}

// Replaces the attributes of `item` by copies of those under `kept`. The old ones are deleted
// first, so the two must be different nodes or nothing would be left to copy.
void TakeAttributesOf(const Tower* item, const Tower* kept) {
  DeleteChildEntities(item, Type_Attribute);
  // Read newest first, copied oldest first: each copy goes in as the newest,
  // so the item lists them in the order kept (its dialog shows that order).
  std::vector<OwnedTower> each;
  // One Tower steps through the attributes, so each stop is duplicated to hold its place until the
  // copying starts.
  Tower* attributes = GetChildTower(kept, Type_Attribute);
  while (attributes && FindNextEntity(attributes)) each.emplace_back(DuplicateTower(attributes));
  ReleaseTower(&attributes);
  // If `kept` lists C, B, A, they are copied as A, B, C, and the item lists C, B, A again.
  for (auto at = each.rbegin(); at != each.rend(); ++at) CopyExactly(item, at->get());
}

void DropRedoTail() {
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  if (history) DropTail(history.get());
}

// Takes a step out of the history altogether, so it can be neither undone nor redone. With steps
// 3, 5 and 8, dropping 8 moves the position to 5; dropping the lowest step sets it to
// kUndoNothingDone.
void DropUndoStep(std::uint32_t step) {
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  if (!history) return;
  Entity* h = TowerEntity(history.get());
  // Newest first: the index lets each go at its end, a large step in one pass.
  const std::vector<NodeRef> entries = StepEntries(h, step);
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) DeleteChild(history.get(), NodeAt<Entity>(*e));
  const std::int64_t below = PreviousStepBelow(h, step);
  WritePosition(history.get(), below < 0 ? kUndoNothingDone : static_cast<std::uint32_t>(below));
}

// The step a redo would take next, or -1 when there is none or the design has no history.
std::int64_t GetNextRedoStep() {
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  std::uint32_t position = 0;
  if (!history || !ReadPosition(history.get(), &position)) return -1;
  return NextStepAbove(TowerEntity(history.get()), position);
}

// The step below the current one, not the current one itself: at position 8 with steps 3, 5 and 8
// it gives 5.
std::int64_t GetPreviousUndoStep() {
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  std::uint32_t position = 0;
  if (!history || !ReadPosition(history.get(), &position)) return -1;
  return PreviousStepBelow(TowerEntity(history.get()), position);
}

// With `redo` 0 it counts the entries of the step at the position, otherwise those of the next
// step above. At position 5 with steps 3, 5 and 8 that is step 5 or step 8. No such step counts as
// 0.
std::uint32_t CountUndoStepEntries(int redo) {
  OwnedTower history = OpenHistory(ActiveDesign(), false);
  std::uint32_t position = 0;
  if (!history || !ReadPosition(history.get(), &position)) return 0;
  Entity* h = TowerEntity(history.get());
  std::int64_t step = position == kUndoNothingDone ? -1 : static_cast<std::int64_t>(position);
  if (redo) step = NextStepAbove(h, position);
  if (step < 0) return 0;
  return static_cast<std::uint32_t>(StepEntries(h, static_cast<std::uint32_t>(step)).size());
}

void RepointUndoReferences(NodeRef oldReference, NodeRef newReference) {
  undoindex::Repoint(oldReference, newReference);
}

// Clears the redo copies of an earlier pass and makes one empty slot, so OpenRedoCopy finds
// nothing until a copy is put under it. The caller releases the returned Tower.
Tower* ResetRedoSlot(const Tower* entry) {
  if (!TowerEntity(entry)) return nullptr;
  DeleteChildEntities(entry, Type_UndoRedoCopy);
  const std::uint32_t none = 0;
  return InsertEntity(entry, 4, Type_UndoRedoCopy, &none);
}

namespace {

// Goes down two levels, from the entry to its holder and on to the holder's first child. Null when
// the holder is absent or empty, as with an inserted item, whose entry keeps no copy.
Tower* OpenCopyUnder(const Tower* entry, std::uint16_t code) {
  Entity* holder = NewestChild(TowerEntity(entry), code);
  Entity* copy = FirstChild(holder);
  if (!copy) return nullptr;
  OwnedTower holderTower(EntityToTower(entry, holder, -1));
  return holderTower ? EntityToTower(holderTower.get(), copy, -1) : nullptr;
}

}  // namespace

Tower* OpenUndoCopy(const Tower* entry) { return OpenCopyUnder(entry, Type_UndoItem); }
Tower* OpenRedoCopy(const Tower* entry) { return OpenCopyUnder(entry, Type_UndoRedoCopy); }
