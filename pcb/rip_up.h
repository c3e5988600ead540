// Rip-up: routed copper taken back segment by segment. While a track is
// being drawn, Backspace removes the segment its start stands on and drawing
// goes on from that segment's far end (RipUpTrack); while one end of a single
// selected track is dragged, the rip-up goes on at its other end
// (RipUpSelectedTrack): the user takes up the next segment joined there, or
// the held one is deleted when none is. A via that no longer joins enough
// track ends goes with the segment. Both are declared for the engine's
// Backspace in edit/key_command_seams.h; each sits in a file of its own
// (rip_up.cpp, selected_rip_up.cpp) because the engine's and the frame's
// tests answer them with fakes.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "platform/win_types.h"

struct SelectionInfo;
struct Tower;
struct TowerNode;

// The fewest track ends at a via that keep it when a segment there is
// ripped up (the segment itself counted).
constexpr std::uint32_t kViaKeptAtEnds = 4;

// The undo caption of every rip-up step.
inline constexpr char kRipUpCaption[] = "Rip Up Track";

// One via of the design: its centre and its entity (null once it is
// deleted). The list is made for one rip-up and freed after it.
struct ViaListEntry {
  std::int32_t x;
  std::int32_t y;
  TowerNode* via;
  ViaListEntry* next;
};

// Every hole (7) directly under the design whose via flag is set, in store
// order; holes too short for their centre are passed over. Null for none.
ViaListEntry* CollectVias(const Tower* design);
// Frees the list; null is allowed.
void FreeViaList(ViaListEntry* list);
// The first entry at exactly (x, y) whose via is still present, or null.
ViaListEntry* FindViaAt(ViaListEntry* list, std::int32_t x, std::int32_t y);

// The track ends at exactly (x, y), each end of each track counted, over the
// design's tracks on every layer (working copies of a selection are not the
// board's and are left out).
std::uint32_t CountTrackEndsAt(const Tower* design, std::int32_t x, std::int32_t y);

// A track joined at a point: the first in store order with an end exactly
// there (its first end tested before its second) that lies on the layer or
// meets the point at a via.
struct JoinedTrack {
  Tower* track = nullptr;   // owned by the caller
  std::uint16_t end = 0;    // 1: its first point is at the point, 2: its second
  std::uint8_t layer = 0;
  pl3::Point farEnd{};      // its other end
};
// 1 and the track, or 0 when none is joined. With skipSelected, selected
// tracks (a selection's originals and working copies) are passed over.
int FindJoinedTrack(const Tower* design, pl3::Point at, std::uint8_t layer, int viaAtPoint, int skipSelected,
                    JoinedTrack* found);

// Sets `box` to the point; then, when a via of the list stands exactly
// there and fewer than kViaKeptAtEnds track ends meet it, extends `box` by
// the via's box and deletes the via with its removal recorded in the active
// window's undo step (its display items go first).
void RemoveUnusedVia(const Tower* design, ViaListEntry* vias, std::int32_t x, std::int32_t y, pl3::Box* box);

// After a rip-up of the selected track held by one end: the held segment
// goes (its removal recorded in the window's undo step) and the user holds
// end `end` (1 or 2) of `track` where the held end was, at the cursor,
// instead, as the one primary selection; the track's stored record stays as it was until the
// edit is accepted. `box` grows by the areas changed and the view redraws
// them. `selection` must be the window's only record.
void PickUpTrackEnd(HWND view, SelectionInfo* selection, const Tower* track, std::uint16_t end, pl3::Box* box);
