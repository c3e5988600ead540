// The marker list: the markers (info boxes, 264) that a box search meets
// while it draws into a view (walk actions 0 and 24) are put aside on one
// program-wide list and drawn once every pass of the search is done, so that
// no later pass (holes, slots, the schematic's extra items) draws over them:
// those not selected first, then the selected ones. The search reaches the
// list through edit/box_walk_seams.h (draw/box_walk_markers.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

struct Tower;

// A listed marker's flags byte: bit 3, the marker is selected.
constexpr std::uint8_t kListedMarkerSelected = 0x08;

// Puts the marker aside when a search has the list open, the walk action is
// one the list draws and the marker stands in world coordinates (the
// standard transform); false, nothing kept, otherwise: the caller draws it
// at once.
bool PutMarkerAside(const Tower* marker, std::uint8_t action, bool standardTransform);

// For draw modes 0, 24, 32 and 33 only: every listed marker that is not
// selected, or every one that is, drawn straight into the view with the
// standard transform. While the board shows a net highlight, a selected
// marker whose first point lies on copper of a net is drawn as a
// highlighted item of that net (the highlight colour); the window's walk
// flags come back after each marker.
void DrawMarkerList(int mode);
void DrawSelectedMarkerList(int mode);

// A search opens the list before its passes and has it drawn and emptied
// after them; a search inside another leaves its markers to the outer one.
void OpenMarkerList();
void DrawAndEmptyMarkerList(int drawMode);

// The markers on the list now.
std::size_t ListedMarkerCount();
