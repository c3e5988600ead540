// The two track requests of the design objects' drawers (text frames, info
// box leaders; objects/display_list_seams.h), in a file of their own: tests
// of those drawers record the requests instead.
#include <cstring>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/entity_drawing.h"
#include "geometry/graphic_layouts.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"

namespace {

void AddLineOfBuild(void* track) {
  if (const DisplayBuild* b = CurrentDisplayBuild()) AddLineFamilyToDisplayList(*b, track, Type_Track);
}

}  // namespace

void AddTrackToDisplayList(const void* track, const pl3::Transform* transform, int, const Tower* owner, int) {
  const Tower* entity = owner ? owner : CurrentDisplayEntity;
  if (!track || !entity) return;
  pl3::TrackLayout line;
  std::memcpy(&line, track, sizeof line);
  // The build of the owner on the track's own layer, so that a frame put on
  // layer 255 shows whatever layers are shown.
  RunDisplayBuild(entity, line.head.layer, transform, kDisplayListAction, &AddLineOfBuild, &line);
}

void TransformItemBox(const EntityRecord* record) {
  if (record) DrawTrackPayload(record->payload);
}
