// Stepping through the error markers a schematic check left on the pages, in
// the order of their numbers (record 287): "Next DRC Error" and "Previous
// DRC Error".
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "platform/win_types.h"

struct Tower;
struct CurrentWindowData;

struct DrcMarkerEntry {
  std::uint32_t page;
  std::uint32_t number;
  pl3::Point label;
};
// Every numbered marker of every page, sorted by number.
std::vector<DrcMarkerEntry> CollectDrcMarkers(const Tower* schematic);
// The number of the marker after (before) the current one, with its page
// and point; at the end (start) the last (first) marker stays; with no
// current number (0) the first is taken. 0 when there are no markers.
std::uint32_t FindNextDrcMarker(const Tower* schematic, std::uint32_t current, pl3::Point* at, std::uint32_t* page);
std::uint32_t FindPreviousDrcMarker(const Tower* schematic, std::uint32_t current, pl3::Point* at,
                                    std::uint32_t* page);
// Moves the window to the marker (switching page when needed); beeps when
// there is none. 1 when it moved.
int GotoNextSchematicDrcError(HWND view, CurrentWindowData* window);
int GotoPreviousSchematicDrcError(HWND view, CurrentWindowData* window);
// The frame's rows 2405 ("Next DRC Error") and 2406 ("Previous DRC Error") for
// the schematic window `child`; other ids beep. The schematic window class
// hands it to the frame (`SchematicEditorCommandHandler`) when it registers.
int StepSchematicDrcError(UINT id, HWND child);
