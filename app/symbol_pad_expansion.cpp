// The pads of the placed symbols a pick found, which the query and the probe
// share; a file of its own, so that the probe's tests answer it themselves.
#include "app/object_information.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "geometry/box_margins.h"
#include "objects/pad_stacks.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// The pad's definition box placed by the instance's transform.
bool PlacedPadBox(const Tower* pad, const pl3::Transform& placement, pl3::Box* box) {
  Tower* definitionPad = FindDefinitionPadStackInstance(pad);
  const bool found = definitionPad && GetPadStackInstanceBox(definitionPad, box);
  ReleaseTower(&definitionPad);
  if (found) pl3::TransformBox(&placement, box);
  return found;
}

bool Contains(const pl3::Box& box, pl3::Point p) {
  return p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax;
}

}  // namespace

void ExpandSymbolPads(pl3::Point at) {
  HitEntry* tail = CurrentHitList;
  while (tail && tail->next) tail = tail->next;
  HitEntry* const last = tail;
  for (HitEntry* h = CurrentHitList; h; h = h == last ? nullptr : h->next) {
    const Entity* e = TowerEntity(h->item);
    if (!e || e->typeCode != Type_SymbolInstance) continue;
    pl3::Transform placement = pl3::kIdentityTransform;
    if (!GetOwnTransform(&placement, h->item)) continue;
    Tower* pads = GetChildTower(h->item, Type_PadStackInstanceInfo);
    while (pads && FindNextEntity(pads)) {
      pl3::Box box{};
      if (!PlacedPadBox(pads, placement, &box) || !Contains(box, at)) continue;
      // The new entry goes at the end, after the symbol that owns it.
      HitEntry* added = AppendHit(nullptr, pads);
      tail->next = added;
      tail = added;
    }
    ReleaseTower(&pads);
  }
}
