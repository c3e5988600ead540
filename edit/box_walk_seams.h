// What the box search (FindItemsInBox, edit/item_search_box.cpp) asks of the
// frame's drawing code (app/box_walk_hole_passes.cpp), the PCB editor
// (pcb/box_walk_plane_fills.cpp) and the schematic editor
// (schematic/schematic_draw_mode.cpp, schematic/extra_items_call.cpp), which
// lie above it; tests link fakes.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct Tower;

// The frame's two hole passes over the box: the holes the per-type table
// (WalkTypeFlags) admits, drawn after the copper with the walk action, then
// the hole copies put aside for after the copper (app/walk_tables.h), drawn
// once and freed.
void DrawBoxWalkHolePasses(const pl3::Box* box, const Tower* design, const pl3::Transform* transform,
                           std::uint8_t action);
// The PCB editor prepares the plane fills of the design before they are
// walked: the active window's plane-extent table is built afresh.
void PrepareBoxWalkPlaneFills(const Tower* design);
// The schematic's draw mode (4 while a box is searched, 0 after: the outer
// search's mode back) and its draw state, the mode in force when the current
// search began (4 inside another search, which draws the extra items); its
// extra items (junctions and the like) over the box.
void SetSchematicDrawMode(std::uint32_t mode);
std::uint32_t SchematicDrawState();
void DrawSchematicExtraItems(const pl3::Box* box, const Tower* design, const pl3::Transform* transform,
                             std::uint8_t action);

// The drawing code's marker list (draw/marker_list.h): a search opens it
// before its passes and has it drawn, and emptied, after them. A search
// inside another leaves its markers to the outer one.
void OpenBoxWalkMarkers();
void DrawBoxWalkMarkers(int drawMode);

// The design objects' info-box pass of the PCB-symbol editor's label pass
// (DrawInfoBoxesInBox, objects/info_boxes.h), put here when the program
// starts so that the box search does not draw in the design objects' whole
// editing road where only a search is linked; null skips the pass.
extern void (*BoxWalkInfoBoxPass)(const pl3::Box* box, const Tower* container, int drawMode);
