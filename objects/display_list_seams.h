// What the design objects ask of the display list, the drawing code's store
// of what a PCB window shows. The put and remove are
// draw/display_list_entities.cpp, the owned track and the working record's
// drawing draw/object_track_drawing.cpp. Tests link the real ones or
// recording fakes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "geometry/types.h"

struct Tower;
struct EntityRecord;

// Adds the drawable items of the entity to the display list (the block's
// `Display`); for a symbol the items of all its parts.
void PutEntityOnDisplayList(void* displayList, const Tower* entity);
// Removes the entity's items from the display list and frees them; returns
// the list, or null when the active window is no PCB window.
void* RemoveFromDisplayList(void* displayList, const Tower* entity);
// Removes the items of all the entities in one pass over each list searched:
// the same items as removing the entities one by one, the rest left in
// their order. Returns as RemoveFromDisplayList does.
void* RemoveEntitiesFromDisplayList(void* displayList, const Tower* const* entities, std::size_t count);
// Adds a track of the payload's width, owned by `owner`, to the active
// window's display list (draw pass 37).
void AddTrackToDisplayList(const void* track, const pl3::Transform* transform, int flags, const Tower* owner,
                           int last);
// Draws a working track record at once into the current target (draw passes
// 0 and 24) under the window's current transform.
void TransformItemBox(const EntityRecord* record);
