// "Next DRC Error" and "Previous DRC Error" of a schematic window: the error
// markers in their numbered order, across pages.
#include "schematic/drc_error_steps.h"

#include <algorithm>
#include <cstring>

#include "app/console_action_seams.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/info_boxes.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "schematic/net_build.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

constexpr UINT kNextDrcError = 2405;
constexpr UINT kPreviousDrcError = 2406;

// Zero stands for "no number" throughout: a box without the number record, or with one too short
// to hold four bytes, gives 0, and CollectDrcMarkers leaves that box out.
std::uint32_t MarkerNumber(const Tower* box) {
  std::uint32_t number = 0;
  Tower* n = GetChildTower(box, Type_DrcMarkerNumber);
  if (n && FindNextEntity(n) && TowerEntity(n)->payloadSize >= sizeof number)
    std::memcpy(&number, EntityPayload(TowerEntity(n)), sizeof number);
  ReleaseTower(&n);
  return number;
}

// The marker picked from the sorted entries, its number or 0.
std::uint32_t Pick(const std::vector<DrcMarkerEntry>& all, std::size_t index, pl3::Point* at, std::uint32_t* page) {
  if (all.empty()) return 0;
  // An index past the end falls back to the last entry, which is how a step beyond the final
  // marker stays on it.
  const DrcMarkerEntry& e = all[std::min(index, all.size() - 1)];
  if (at) *at = e.label;
  if (page) *page = e.page;
  return e.number;
}

int Goto(HWND view, CurrentWindowData* w, bool forward) {
  if (!w || !w->design) return MessageBeep(0), 0;
  Tower* schematic = SchematicOf(w->design);
  pl3::Point at{};
  std::uint32_t page = 0;
  // The window remembers a number, not a position, so stepping still works when the current marker
  // is gone: with markers 1, 2 and 4 and current 3, next gives 4 and previous gives 2.
  const std::uint32_t number = forward ? FindNextDrcMarker(schematic, w->DrcMarkerNumber, &at, &page)
                                       : FindPreviousDrcMarker(schematic, w->DrcMarkerNumber, &at, &page);
  ReleaseTower(&schematic);
  if (!number) return MessageBeep(0), 0;
  w->DrcMarkerNumber = number;
  // The page is switched before the cursor moves, since the point belongs to the marker's page.
  // The switch also happens without a view; only the redraw needs one.
  if (page != GetPageNumber(w->design) && ShowSchematicPage(w, static_cast<std::int32_t>(page)) && view)
    RedrawView(view);
  if (view) MoveCursorToPoint(view, at);
  else w->Cursor = at;
  return 1;
}

}  // namespace

std::vector<DrcMarkerEntry> CollectDrcMarkers(const Tower* schematic) {
  std::vector<DrcMarkerEntry> out;
  out.reserve(50);
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) {
    Tower* boxes = GetChildTower(pages, Type_InfoBoxHier);
    while (boxes && FindNextEntity(boxes)) {
      const std::uint32_t number = MarkerNumber(boxes);
      if (!number) continue;
      const TextPayload* label = InfoBoxLabel(boxes);
      pl3::Point at{};
      // A box with a label is shown at the label's grab point, one without at its own first point.
      if (label) at = InfoBoxGrabPoint(label);
      else GetInfoBoxPoints(boxes, &at, 1);
      out.push_back({GetPageNumber(pages), number, at});
    }
    ReleaseTower(&boxes);
  }
  ReleaseTower(&pages);
  // The stable sort keeps markers with equal numbers in the order the walk met them.
  std::stable_sort(out.begin(), out.end(),
                   [](const DrcMarkerEntry& a, const DrcMarkerEntry& b) { return a.number < b.number; });
  return out;
}

std::uint32_t FindNextDrcMarker(const Tower* schematic, std::uint32_t current, pl3::Point* at, std::uint32_t* page) {
  const std::vector<DrcMarkerEntry> all = CollectDrcMarkers(schematic);
  std::size_t i = 0;
  // Entries equal to the current number are skipped too, so duplicates can't hold the step back:
  // with 1, 2, 2, 3 and current 2, the index reaches 3 and marker 3 is taken.
  if (current)
    while (i < all.size() && all[i].number <= current) ++i;
  return Pick(all, i, at, page);
}

std::uint32_t FindPreviousDrcMarker(const Tower* schematic, std::uint32_t current, pl3::Point* at,
                                    std::uint32_t* page) {
  const std::vector<DrcMarkerEntry> all = CollectDrcMarkers(schematic);
  if (!current || all.empty()) return Pick(all, 0, at, page);
  // Walks back to the first entry not below the current number, then takes the one before it. With
  // 1, 2, 4 and current 4, the index stops at 2 and entry 1, number 2, is picked; with current 1
  // it reaches 0 and the first marker stays.
  std::size_t i = all.size();
  while (i > 0 && all[i - 1].number >= current) --i;
  return Pick(all, i == 0 ? 0 : i - 1, at, page);
}

int GotoNextSchematicDrcError(HWND view, CurrentWindowData* window) { return Goto(view, window, true); }
int GotoPreviousSchematicDrcError(HWND view, CurrentWindowData* window) { return Goto(view, window, false); }

int StepSchematicDrcError(UINT id, HWND child) {
  // Without a child window the data stays null, which makes Goto beep and return 0.
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  switch (id) {
    case kNextDrcError: return GotoNextSchematicDrcError(child, w);
    case kPreviousDrcError: return GotoPreviousSchematicDrcError(child, w);
    default: MessageBeep(0); return 0;
  }
}
