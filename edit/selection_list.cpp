// The selection list: records in and out, ownership of what they hold, and
// the small queries over the primary records.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/display_list_seams.h"
#include "edit/payload_sizes.h"
#include "edit/selection.h"
#include "edit/selection_services.h"
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "objects/engine_item_seams.h"
#include "objects/entity_copy.h"
#include "objects/graphic_records.h"
#include "objects/options_menu_seams.h"
#include "objects/group_texts.h"
#include "objects/net_ids.h"
#include "objects/selection_seams.h"
#include "objects/size_table.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// A record without this flag is secondary: it came along with the primary ones, and the queries on
// grabbed part, layer, size and via pass over it.
bool IsPrimary(const SelectionInfo* s) { return (s->flags & kSelectionPrimary) != 0; }

// The entity is reached through its tower, so it is deleted before the tower is released. A null
// tower is passed over, so a caller that has emptied a record's pointer keeps that item out of the
// deletion.
void DeleteHeld(Tower** t) {
  if (!*t) return;
  if (TowerEntity(*t)) DeleteEntity(*t);
  ReleaseTower(t);
}

}  // namespace

// The conditional binds last: either the definition's low flag bit or the window's manual
// placement state is enough for 1.
int IsSymbolCopyable(const Tower* instance) {
  return (GetInstanceDefinitionFlag(instance) & 1) || IsManualPlacementState(ActiveWindowData) ? 1 : 0;
}

bool IsTrackLikeType(std::uint16_t type) {
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_RoutedLine: case Type_StarEarthTrack:
    case Type_BoardOutlineLine: case Type_PlatedSlot: case Type_NonPlatedSlot:
      return true;
    default:
      return false;
  }
}

// The parent is the level just below the item's own, so an item at level 0 has none and is refused
// before levels[lastLevel - 1] would index out of range.
bool IsTextOfPlacedItem(const Tower* item) {
  const Entity* e = TowerEntity(item);
  if (!e || e->typeCode != Type_AttributeLocator || item->lastLevel == 0) return false;
  const Entity* parent = LevelEntity(item->levels[item->lastLevel - 1]);
  return parent && (parent->typeCode == kTypeSchematicSymbol || parent->typeCode == Type_AttributeLocator);
}

// The working copy decides; the original answers only when there is no copy. 0 means that the
// record holds neither.
std::uint16_t SelectionItemType(const SelectionInfo* s) {
  const Entity* e = TowerEntity(s->workingCopy);
  if (!e) e = TowerEntity(s->original);
  return e ? e->typeCode : 0;
}

std::vector<NodeRef> SelectionWorkingCopies(const SelectionInfo* list) {
  std::vector<NodeRef> copies;
  for (const SelectionInfo* s = list; s; s = s->next)
    if (const Entity* copy = TowerEntity(s->workingCopy)) copies.push_back(NodeRefOf(copy));
  return copies;
}

// The zeroed record starts with null towers and no flags, so it counts as secondary until the
// caller sets kSelectionPrimary. It is linked at the head, which ResetArcEndGrabs relies on, and
// RemoveSelectionInfo gives it back with std::free.
SelectionInfo* NewSelectionInfo(SelectionInfo** list) {
  auto* s = static_cast<SelectionInfo*>(std::calloc(1, sizeof(SelectionInfo)));
  if (!s) return nullptr;
  s->next = *list;
  if (*list) (*list)->prev = s;
  *list = s;
  return s;
}

// Adds the item at the head, as any addition, then clears its primary flag and moves it to the
// tail: A, B becomes N, A, B and then A, B, N. An unchanged head means that no record was added,
// and the result is then returned as it is.
SelectionInfo* AppendSecondarySelection(const Tower* item, SelectionInfo** list, std::uint16_t part, std::int32_t x,
                                        std::int32_t y) {
  // The record ends up behind the remembered head, where a shortened walk of ResetArcEndGrabs
  // would miss it.
  ForgetArcGrabsReset();
  SelectionInfo* const head = *list;
  SelectionInfo* s = AddGraphicToSelection(list, item, part, &pl3::kIdentityTransform, x, y);
  // An item selected already keeps its record where and what it is.
  if (!s || *list == head) return s;
  s->flags &= static_cast<std::uint8_t>(~kSelectionPrimary);
  // Alone in the list, it is head and tail at once.
  if (!s->next) return s;
  // Move the new head record to the tail.
  *list = s->next;
  (*list)->prev = nullptr;
  SelectionInfo* tail = *list;
  while (tail->next) tail = tail->next;
  tail->next = s;
  s->prev = tail;
  s->next = nullptr;
  return s;
}

// Unlinks the record, frees all it holds and returns its successor, so that a loop can go on from
// the result. The record must not be used afterwards.
SelectionInfo* RemoveSelectionInfo(SelectionInfo** list, SelectionInfo* s) {
  if (!s) return nullptr;
  // The remembered head may be this very record, and its address must not outlive it.
  ForgetArcGrabsReset();
  SelectionInfo* next = s->next;
  if (s->prev) s->prev->next = next;
  else if (list && *list == s) *list = next;
  if (next) next->prev = s->prev;
  // Done while the original's entity still exists; the next line deletes it.
  if (Entity* e = TowerEntity(s->original)) e->flags &= static_cast<std::uint16_t>(~kEntitySelected);
  DeleteHeld(&s->original);
  DeleteHeld(&s->workingCopy);
  // The flag tells whether the two ghosts were filled in; auxPresent does the same for auxBuffer
  // below.
  if (s->flags & kSelectionHasInstanceInfo) {
    FreeInstanceGhost(&s->copyInstanceInfo);
    FreeInstanceGhost(&s->originalInstanceInfo);
  }
  if (s->auxPresent) std::free(s->auxBuffer);
  std::free(s);
  return next;
}

// The records stay in the list with their working copies; only the originals go.
void DeleteSelectionOriginals() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  for (SelectionInfo* s = w->SelectionList; s; s = s->next) DeleteHeld(&s->original);
}

// The working copy is compared only when the record has no original: the payload of a copy whose
// original is still held finds nothing.
SelectionInfo* FindSelectionInfo(SelectionInfo* list, const void* payload) {
  for (SelectionInfo* s = list; s; s = s->next) {
    const Tower* t = s->original ? s->original : s->workingCopy;
    if (t && TowerPayload(t) == payload) return s;
  }
  return nullptr;
}

// Compares entities, not towers, so another tower that leads to the same entity finds the record
// too.
SelectionInfo* FindSelectionInfoOfTower(SelectionInfo* list, const Tower* item) {
  const Entity* e = TowerEntity(item);
  if (!e) return nullptr;
  for (SelectionInfo* s = list; s; s = s->next) {
    const Tower* t = s->original ? s->original : s->workingCopy;
    if (TowerEntity(t) == e) return s;
  }
  return nullptr;
}

// Looks at working copies only. Without the null check, a null entity would match the first record
// whose copy has no entity.
SelectionInfo* FindSelectionInfoByNode(SelectionInfo* list, const void* entity) {
  if (!entity) return nullptr;
  for (SelectionInfo* s = list; s; s = s->next)
    if (TowerEntity(s->workingCopy) == entity) return s;
  return nullptr;
}

SelectionInfo* GetFirstPrimarySelection(SelectionInfo* list) {
  for (SelectionInfo* s = list; s; s = s->next)
    if (IsPrimary(s)) return s;
  return nullptr;
}

std::uint16_t GetPrimaryGrabbedPart(const SelectionInfo* list) {
  for (const SelectionInfo* s = list; s; s = s->next)
    if (IsPrimary(s)) return s->grabbedPart;
  return 0;
}

// The layer is the payload's first byte, so -1 cannot be mistaken for one. Primary records on 2
// and 2 give 2; 2 and 3 give -1, as do a missing payload and a list without primary records.
std::int32_t GetSelectionLayer(const SelectionInfo* list) {
  std::int32_t layer = -1;
  for (const SelectionInfo* s = list; s; s = s->next) {
    if (!IsPrimary(s)) continue;
    const std::uint8_t* p = TowerPayload(s->workingCopy);
    if (!p) return -1;
    if (layer != -1 && layer != p[0]) return -1;
    layer = p[0];
  }
  return layer;
}

namespace {
// A via is stored as a hole with a flag, so the type code alone would not tell it from a plain
// hole. The payload is checked because the type may have come from the original.
std::uint16_t JoinType(const SelectionInfo* s) {
  const std::uint16_t type = SelectionItemType(s);
  if (type == Type_Hole) {
    const auto* hole = reinterpret_cast<const HolePayload*>(TowerPayload(s->workingCopy));
    if (hole && (hole->hole.flags & kHoleIsVia)) return Type_Via;
  }
  return type;
}
bool Any(const SelectionInfo* list, bool (*test)(const SelectionInfo*)) {
  for (const SelectionInfo* s = list; s; s = s->next)
    if (test(s)) return true;
  return false;
}
}  // namespace

// Tests each pair of primary records, so compatibility need not carry over from one pair to the
// next. None or one primary record gives 1.
int AreSelectionTypesCompatible(const SelectionInfo* list) {
  for (const SelectionInfo* a = list; a; a = a->next) {
    if (!IsPrimary(a)) continue;
    for (const SelectionInfo* b = a->next; b; b = b->next)
      if (IsPrimary(b) && !AreTypesCompatible(JoinType(a), JoinType(b))) return 0;
  }
  return 1;
}

int HasSecondarySelections(const SelectionInfo* list) {
  return Any(list, [](const SelectionInfo* s) { return !IsPrimary(s); });
}
int SelectionHasInstances(const SelectionInfo* list) {
  return Any(list, [](const SelectionInfo* s) {
    const std::uint16_t t = SelectionItemType(s);
    return t == Type_SymbolInstance || t == Type_PadStackInstanceHier || t == kTypeTextGroup;
  });
}
int SelectionHasDatum(const SelectionInfo* list) {
  return Any(list, [](const SelectionInfo* s) { return SelectionItemType(s) == Type_Datum; });
}
int SelectionHasPl2Symbols(const SelectionInfo* list) {
  return Any(list, [](const SelectionInfo* s) { return SelectionItemType(s) == kTypeTextGroup; });
}
int SelectionHasCentroid(const SelectionInfo* list) {
  return Any(list, [](const SelectionInfo* s) { return SelectionItemType(s) == Type_Centroid; });
}
int SelectionHasUncopyableSymbols(const SelectionInfo* list) {
  return Any(list, [](const SelectionInfo* s) {
    const std::uint16_t t = SelectionItemType(s);
    if (t == kTypeTextGroup) return true;
    return t == Type_SymbolInstance && !IsSymbolCopyable(s->workingCopy);
  });
}

// The first primary record alone decides.
int IsSelectionVia(const SelectionInfo* list) {
  for (const SelectionInfo* s = list; s; s = s->next)
    if (IsPrimary(s)) return JoinType(s) == Type_Via;
  return 0;
}

namespace {

// While a run is open: the head of the list at the last ResetArcEndGrabs,
// from which on no arc is held by one end (null: not known).
int gArcRunDepth = 0;
const SelectionInfo* gArcGrabsResetFrom = nullptr;

}  // namespace

// Starts with nothing known, so the first reset of the run walks the whole list.
void OpenArcGrabRun() {
  ++gArcRunDepth;
  gArcGrabsResetFrom = nullptr;
}

// Closing an inner run also forgets the head, which costs the outer run one full walk.
void CloseArcGrabRun() {
  if (gArcRunDepth > 0) --gArcRunDepth;
  gArcGrabsResetFrom = nullptr;
}

void ForgetArcGrabsReset() { gArcGrabsResetFrom = nullptr; }

// Within a run, a reset at head B followed by additions C and D walks only D and C the next time.
// Whoever removes a record or links one elsewhere than at the head must call ForgetArcGrabsReset
// first.
void ResetArcEndGrabs(SelectionInfo* list) {
  // Records are linked at the head: the walk stops where the last one ended.
  const SelectionInfo* const resetBefore = gArcGrabsResetFrom;
  // Outside a run the head stays null, and each call walks the whole list.
  if (gArcRunDepth > 0) gArcGrabsResetFrom = list;
  for (SelectionInfo* s = list; s && s != resetBefore; s = s->next) {
    const std::uint16_t t = SelectionItemType(s);
    const bool arc = t == Type_Arc || t == Type_BoardOutlineArc || t == Type_ThinArc;
    if (arc && (s->grabbedPart == kGrabFirstEnd || s->grabbedPart == kGrabSecondEnd)) s->grabbedPart = kGrabWhole;
  }
}

// Secondary records keep their part, such as kGrabRidesWire on a net name that follows its wire.
void ResetSelectionGrab(SelectionInfo* list) {
  for (SelectionInfo* s = list; s; s = s->next)
    if (s->flags & kSelectionPrimary) s->grabbedPart = kGrabWhole;
}

int SelectionHasSymbolLocators(const SelectionInfo* list) {
  return Any(list, [](const SelectionInfo* s) {
    const Tower* original = s->original;
    if (!original || !original->lastLevel || SelectionItemType(s) != Type_AttributeLocator) return false;
    const Entity* parent = LevelEntity(original->levels[original->lastLevel - 1]);
    return parent && parent->typeCode == kTypeSchematicSymbol;
  });
}

// Gives the size index shared by the primary records, or a code for why there is none. Indexes 3
// and 3 give 3; 3 and 5 give kSizeIndexNone, unless a later record is incompatible, has no sizes
// or is not indexed, which returns its own code at once.
std::int32_t GetSelectionSizeIndex(const SelectionInfo* list) {
  const SelectionInfo* first = nullptr;
  std::uint32_t shared = 0;
  bool mixed = false;
  for (const SelectionInfo* s = list; s; s = s->next) {
    if (!IsPrimary(s)) continue;
    const Entity* e = TowerEntity(s->workingCopy ? s->workingCopy : s->original);
    if (!e) continue;
    if (first && !AreTypesCompatible(JoinType(first), JoinType(s))) return kSizeIndexIncompatible;
    if (PayloadSizeKind(EntityPayload(e), e->typeCode) == kNoSizeKind) return kSizeIndexNoSizes;
    std::uint32_t index = 0;
    if (!GetPayloadSizeIndex(EntityPayload(e), e->payloadSize, e->typeCode, &index)) return kSizeIndexNotIndexed;
    if (!first) {
      first = s;
      shared = index;
    } else if (index != shared) {
      mixed = true;  // the later records may still be refused outright
    }
  }
  if (!first || mixed) return kSizeIndexNone;
  return static_cast<std::int32_t>(shared);
}

// Gathers the nets on the pads of the selected symbol instances, each net once and in the order
// first met. Net 0 is left out, and other item types add nothing.
std::vector<std::uint32_t> CollectSelectionNets(const SelectionInfo* list) {
  std::vector<std::uint32_t> nets;
  for (const SelectionInfo* s = list; s; s = s->next) {
    const Tower* item = s->workingCopy ? s->workingCopy : s->original;
    if (SelectionItemType(s) != Type_SymbolInstance || !item) continue;
    // This tower is a cursor over the pads: FindNextEntity moves it on, and it is released once
    // for each symbol.
    Tower* pads = GetChildTower(item, Type_PadStackInstanceInfo);
    while (pads && FindNextEntity(pads)) {
      const std::uint32_t net = GetEntityNetId(pads, kNetIdFirst);
      if (net && std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
    }
    ReleaseTower(&pads);
  }
  return nets;
}
