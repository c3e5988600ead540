// The probe pick of Find Complimentary Object: the schematic pin (26),
// schematic symbol (32) or placed pad (117) under the cursor, looked for in
// the pick box, then in a box 10 pixels larger, then as the closest symbol;
// several candidates are offered in an owner-drawn pop-up at the cursor.
#include <cstdio>
#include <cstdlib>

#include "app/find_component.h"
#include "app/object_information.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "objects/attribute_services.h"
#include "objects/frame_seams.h"
#include "objects/item_helper_seams.h"
#include "objects/item_picking.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeSchematicSymbolHier = 30;
constexpr std::uint32_t kAttributeDesignator = 6;
constexpr std::int32_t kSecondPassGrowth = 10;  // pixels on every side
// A menu line holds at most this much of a designator.
constexpr int kMenuTextLimit = 499;

std::uint16_t CodeOf(const Tower* item) {
  const Entity* e = TowerEntity(item);
  return e ? e->typeCode : 0;
}

// The hit list of the box around the cursor's view pixel, grown by `grow`
// pixels, with placed symbols expanded into their pads. The window's walker
// filter words are kept.
void CollectProbeHits(CurrentWindowData* w, pl3::Point point, std::int32_t grow) {
  const std::uint32_t savedView = w->ViewFlags, savedWalk = w->WalkFlags;
  UpdateViewGlobals();
  std::int32_t x = point.x, y = point.y;
  pl3::WorldToView(x, y);
  CurrentHitList = FreeHitList(CurrentHitList);
  ClearFoundFlags(w->design);
  FillNetFlagTable(1);
  CurrentHitList = CollectDesignHitsInArea({x - grow, y - grow, x + grow, y + grow});
  ExpandSymbolPads(point);
  w->ViewFlags = savedView;
  w->WalkFlags = savedWalk;
}

// Of two entries on one entity the later goes.
void DropRepeatedEntities(HitEntry* list) {
  for (HitEntry* earlier = list; earlier; earlier = earlier->next) {
    for (HitEntry** link = &earlier->next; *link;) {
      HitEntry* later = *link;
      if (TowerEntity(later->item) != TowerEntity(earlier->item)) {
        link = &later->next;
        continue;
      }
      *link = later->next;
      ReleaseTower(&later->item);
      delete later;
    }
  }
}

// The menu line of a candidate: a schematic pin's or symbol's designator
// (or "Unpackaged Symbol"), else the object's description; empty for none.
void CandidateText(const Tower* item, char* text, std::size_t size) {
  text[0] = 0;
  const std::uint16_t code = CodeOf(item);
  Tower* symbol = code == Type_SymbolPin || code == Type_SchematicSymbol
                      ? GetEnclosingTower(item, kTypeSchematicSymbolHier)
                      : nullptr;
  if (symbol) {
    const char* designator = GetAttributeValue(symbol, kAttributeDesignator);
    std::snprintf(text, size, "%.*s", kMenuTextLimit, designator ? designator : "Unpackaged Symbol");
    ReleaseTower(&symbol);
    return;
  }
  if (char* description = DescribeObject(item)) {
    std::snprintf(text, size, "%s", description);
    std::free(description);
  }
}

HMENU BuildCandidateMenu(const HitEntry* list) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  UINT id = kPickChoiceFirstId;
  for (const HitEntry* h = list; h; h = h->next, ++id) {
    if (!IsProbeCandidate(h->item)) continue;
    char text[kMenuTextLimit + 1];
    CandidateText(h->item, text, sizeof text);
    if (text[0]) AppendMenuA(menu, MF_STRING, id, text);
  }
  return menu;
}

Tower* TakeFirstAndFree() {
  Tower* taken = DuplicateTower(FirstProbeCandidate(CurrentHitList));
  CurrentHitList = FreeHitList(CurrentHitList);
  return taken;
}

}  // namespace

int IsProbeCandidate(const Tower* item) {
  switch (CodeOf(item)) {
    case Type_SymbolPin: case Type_SchematicSymbol: case Type_PadStackInstanceInfo: return 1;
    default: return 0;
  }
}

int CountProbeCandidates(HitEntry* list) {
  const bool schematic = ActiveWindowData && ActiveWindowData->editorKind == kEditorSchematic;
  int count = 0;
  for (HitEntry* h = list; h; h = h->next) {
    if (schematic && CodeOf(h->item) == Type_AttributeLocator && h->item->lastLevel > 0) {
      Tower* owner = DuplicateTowerToLevel(h->item, static_cast<std::uint8_t>(h->item->lastLevel - 1));
      if (CodeOf(owner) == kTypeSchematicSymbolHier) {
        MarkTowerPathPositioned(owner);
        LastLevel(owner).flags = kLevelLast | kLevelPositioned;
        if (Tower* record = NewestChildTower(owner, Type_SchematicSymbol)) {
          ReleaseTower(&h->item);
          h->item = record;
        }
      }
      ReleaseTower(&owner);
    }
    count += IsProbeCandidate(h->item);
  }
  return count;
}

const Tower* FirstProbeCandidate(const HitEntry* list) {
  for (; list; list = list->next)
    if (IsProbeCandidate(list->item)) return list->item;
  return nullptr;
}

Tower* TakeChosenCandidate(const HitEntry* list, UINT commandId) {
  if (commandId < kPickChoiceFirstId) return nullptr;
  const Tower* item = HitAt(list, static_cast<int>(commandId - kPickChoiceFirstId));
  return item ? DuplicateTower(item) : nullptr;
}

Tower* ChooseProbeCandidate(HWND) {
  POINT at{};
  GetCursorPos(&at);
  DropRepeatedEntities(CurrentHitList);
  const int count = CountProbeCandidates(CurrentHitList);
  if (count == 1) return TakeFirstAndFree();
  if (count == 0) {
    CurrentHitList = FreeHitList(CurrentHitList);
    return nullptr;
  }
  HMENU menu = BuildCandidateMenu(CurrentHitList);
  const auto chosen =
      menu ? static_cast<UINT>(TrackOwnerDrawnPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, FrameWindow)) : 0;
  Tower* taken = chosen ? TakeChosenCandidate(CurrentHitList, chosen) : nullptr;
  CurrentHitList = FreeHitList(CurrentHitList);
  if (menu) DestroyOwnerDrawnMenu(menu);
  return taken;
}

Tower* PickProbeCandidate(HWND window, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !TowerEntity(w->design)) return nullptr;
  CollectProbeHits(w, point, 0);
  int count = CountProbeCandidates(CurrentHitList);
  if (count == 0) {
    CollectProbeHits(w, point, kSecondPassGrowth);
    count = CountProbeCandidates(CurrentHitList);
  }
  if (count == 1) return TakeFirstAndFree();
  if (count > 1) return ChooseProbeCandidate(window);
  CurrentHitList = FreeHitList(CurrentHitList);
  Tower* closest = FindClosestSymbol(point.x, point.y, 1);
  if (!IsProbeCandidate(closest)) ReleaseTower(&closest);
  return closest;
}
