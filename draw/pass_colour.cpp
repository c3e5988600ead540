// The colour step of walk action 27: before a graphic item is drawn in that
// variant it takes the colour of its own layer (seen from the view's side,
// under the layer override), as the display list gives it. Anything else (a
// placed symbol, a pad) keeps the colour in force: its own graphics colour
// themselves when they are walked. Kept in a file of its own so that tests
// answering for it link their own.
#include "draw/display_list_seams.h"
#include "draw/layer_drawing.h"
#include "objects/item_layers.h"
#include "store/tower.h"

void SetEntityPassColour(const Tower* entity, const pl3::Transform*, std::uint8_t) {
  const Entity* e = TowerEntity(entity);
  if (!e || e->typeCode >= kTypeDrawOptionCount) return;
  const int layer = GetFirstLayer(entity, 0);
  if (layer >= 0 && layer <= 255) SetCurrentLayerColour(static_cast<std::uint8_t>(layer));
}
