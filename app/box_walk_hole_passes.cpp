// The frame's two hole passes of the box search, run with the per-type
// table the search set for them: the design's own holes and vias walked
// over the box, then the hole copies the walks put aside to be drawn after
// the copper (PushTransformedEntityCopy: the holes of placed symbols' pads,
// and every hole while the hole view option sends holes there). A copy is
// already turned to where it lies on the board, so it is drawn as it is,
// once: the list is emptied after it is drawn. Kept in a file of its own so
// that tests answering for it link their own.
#include "app/walk_tables.h"
#include "draw/entity_drawing.h"
#include "edit/box_walk_seams.h"
#include "geometry/types.h"
#include "objects/type_codes.h"
#include "objects/walker.h"

void DrawBoxWalkHolePasses(const pl3::Box* box, const Tower* design, const pl3::Transform* transform,
                           std::uint8_t action) {
  if (design) PerformTowerAction(transform, design, const_cast<pl3::Box*>(box), 0, action, 0);
  if (WalkTypeFlags[Type_Hole] & kWalkTypeWanted) {
    for (const TransformedCopy* copy = TransformedCopies(); copy; copy = copy->next) {
      if (copy->typeCode == Type_Hole) DrawEntityByType(copy->body, Type_Hole, &pl3::kIdentityTransform, action);
    }
  }
  FreeTransformedCopies();
}
