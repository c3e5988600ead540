/*
 * Replaces editor services with link-time fakes, so that engine code can run in a test without a
 * real view, frame or ratsnest. Many of the fakes append a line of text through Note to one shared
 * log, so a test can check both which services were called and in what order across them. Those
 * that take an item name it through Describe, which reads the live entity at the moment of the
 * call. A few compute a result or read an answer the test has set beforehand, and the rest do
 * nothing or return a fixed value without leaving a trace.
 */
#include "tests/edit/engine_fakes.h"

#include <algorithm>
#include <cstring>

#include "edit/component_bin_messages.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/pick_action_seams.h"
#include "edit/selection_engine_seams.h"
#include "objects/editor_seams.h"
#include "objects/layer_table.h"
#include "edit/ratsnest_seams.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "objects/view_seams.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"
#include "tests/support/remove_each_fake.h"

namespace enginefakes {

std::vector<std::string> calls;
int deleteSelectionArrayAnswer = 1;
int deleteSelectionAnswer = 1;
int itemAttachedAnswer = 0;
// The low side, 1, lies above the high side, 0, which UpdateChangedNetMembers takes as no lines to
// report.
pl3::Box ratsnestLines{1, 1, 0, 0};

namespace {
void Reset() {
  calls.clear();
  deleteSelectionArrayAnswer = 1;
  deleteSelectionAnswer = 1;
  ratsnestLines = {1, 1, 0, 0};
}
// The initialiser is there for its side effect: it hands Reset to the reset hooks during static
// initialisation, so no test has to register it.
const bool gRegistered = pl3::RegisterGlobalReset(&Reset);
}  // namespace

std::vector<std::string> CallsStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  // compare stops at the end of a call shorter than the prefix, so that call just fails to match;
  // an empty prefix matches them all.
  for (const std::string& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
  return found;
}

// The type code of the entity a Tower stands on, and for a track its first
// x, which the tests use as a tag.
std::string Describe(const Tower* t) {
  const Entity* e = TowerEntity(t);
  if (!e) return "none";
  std::string text = std::to_string(e->typeCode);
  // The tag's 4 bytes start at 52, so 56 is the smallest payload that holds them. Only the size is
  // tested, not the type code: any entity this large gets a tag, and a type code of 5 with the
  // value 1000 reads "5:1000".
  if (e->payloadSize >= 56) {
    std::int32_t tag = 0;
    std::memcpy(&tag, EntityPayload(e) + 52, 4);
    text += ":" + std::to_string(tag);
  }
  return text;
}

void Note(const std::string& text) { calls.push_back(text); }

}  // namespace enginefakes

using enginefakes::Describe;
using enginefakes::Note;

// The display list.
void PutEntityOnDisplayList(void*, const Tower* entity) { Note("put " + Describe(entity)); }
void* RemoveFromDisplayList(void* list, const Tower* entity) {
  Note("take " + Describe(entity));
  return list;
}
void AddTrackToDisplayList(const void*, const pl3::Transform*, int, const Tower*, int) {}
void TransformItemBox(const EntityRecord*) {}

// The docking panes.
LRESULT Docking_SendToPaneClient(std::uint32_t pane, UINT message, WPARAM, LPARAM) {
  // Messages to the layers pane are logged by number, while the component bin logs kBinRebuild
  // alone; anything else passes silently.
  if (pane == Pane_Layers) Note("layers pane " + std::to_string(message));
  if (pane == Pane_ComponentBin && message == kBinRebuild) Note("bin rebuilt");
  return 0;
}
void ComponentBinMarkPlaced(const Tower* instance) { Note("bin placed " + Describe(instance)); }
void ComponentBinMarkUnplaced(const Tower* instance) { Note("bin unplaced " + Describe(instance)); }
void ComponentBinAddSymbol(const Tower*, const Tower*, const char*) {}
// Marks the text with the direction asked, so a test sees which way it stepped.
char* StepFirstNameNumber(const char* text, int up) {
  // The number in the name is not stepped: "R7" gives "R7+1" when up is nonzero and "R7-1" when it
  // is 0.
  const std::string marked = std::string(text) + (up ? "+1" : "-1");
  // The local string dies on return, so the result is a malloc copy, to be released with free.
  return strdup(marked.c_str());
}
void UpdateToolbarStates(std::uint32_t) {}

// The view.
int IsItemAttachedToCursor() { return enginefakes::itemAttachedAnswer; }
void CentreViewOnPoint(void*, pl3::Point) {}
void RedrawView(void* window) { Note(window ? "redraw view" : "redraw no view"); }
int UpdateStatusBar(void*) {
  Note("status");
  return 1;
}
void DoScroll(void*, std::uint32_t, std::uint32_t) {}

// The ratsnest.
void EmptyChangedNets() { Note("nets emptied"); }
void MarkSymbolNetsChanged(const Tower* instance) { Note("nets of " + Describe(instance)); }
void UpdateChangedNetMembers(pl3::Box* redraw) {
  Note("nets updated");
  const pl3::Box& lines = enginefakes::ratsnestLines;
  if (!redraw || lines.xmin > lines.xmax) return;
  // An empty redraw box is replaced, not merged, because its corners mean nothing: merging
  // {1,1,0,0} with {5,5,9,9} would give {1,1,9,9}.
  if (redraw->xmin > redraw->xmax || redraw->ymin > redraw->ymax) {
    *redraw = lines;
    return;
  }
  // Grows the box to cover both areas: {0,0,10,10} with lines {5,-5,20,8} becomes {0,-5,20,10}.
  redraw->xmin = std::min(redraw->xmin, lines.xmin);
  redraw->ymin = std::min(redraw->ymin, lines.ymin);
  redraw->xmax = std::max(redraw->xmax, lines.xmax);
  redraw->ymax = std::max(redraw->ymax, lines.ymax);
}
void RemoveMovingPoints(const Tower* item) { Note("moving points dropped " + Describe(item)); }
void AddSymbolMovingPoints(const Tower* symbol) { Note("moving points of " + Describe(symbol)); }

// The frame's menus and options.
void ChangeMenu(int flags) { Note("change menu " + std::to_string(flags)); }
int PickDesignatorsOfFixedSymbols() { return 0; }

// The frame and the tools (edit/engine_seams.h).
void UpdateModeGhost(GhostKind, HDC, ButtonRecord*, EntityRecord**) {}
void CommitModeItem(std::uint8_t, HWND, ButtonRecord*, EntityRecord**) {}
void RunPickingTool(std::uint8_t, HWND, ButtonRecord*, EntityRecord**) {}
void RunHighlightTool(std::uint8_t, HWND, ButtonRecord*) {}
void ShowSchematicNetAtCursor() {}
void SetPlaneNetAtPoint(HWND, ButtonRecord*) {}
int AcceptGraphicRecord(HWND, EntityRecord**) { return 0; }
void GhostCurrentMode(HWND) {
  // Without an active window both numbers are logged as 0, the same text as for a window with mode
  // and assist at 0.
  const CurrentWindowData* w = ActiveWindowData;
  Note("ghost mode " + std::to_string(w ? w->EditMode : 0) + " assist " + std::to_string(w ? w->AngleAssist : 0));
}
void CentreViewOnCursor(HWND) {}
void ClearToolMode(HWND) { Note("tool ended"); }
void DoSelect(HWND, ButtonRecord*, EntityRecord**) { Note("select"); }
void BeginInsertion(HWND, ButtonRecord*, EntityRecord**) {}
void CopyAtCursor(HWND, ButtonRecord*) {}
void PackageSymbolAtCursor(HWND, ButtonRecord*, EntityRecord**) {}
void PlaceFromSchematic(HWND, ButtonRecord*) {}
void EditAtCursor(HWND, ButtonRecord*) {}
bool TakeTextAtPress(HWND, ButtonRecord*) { return false; }
int GotoPadCentre(HWND, ButtonRecord*) { return 0; }
void BeginMeasure(HWND, ButtonRecord*) {}
void ShowMeasuringTooltip(HWND) {}
void HideMeasuringTooltip(HWND) { Note("tooltip hidden"); }
void SetMeasureTool(HWND) {}
void EnablePrintZoneCommand(int) {}


// The editor services of the design objects.
// The step of the program's layer search, over the active window's table.
std::uint8_t GetNextLayerOfKind(std::uint8_t layer, std::uint32_t kind) {
  // With no active window there is no table to search, so the layer comes back unchanged.
  return ActiveWindowData ? NextSelectableLayer(ActiveWindowData->layerTable, layer, kind) : layer;
}
void DrawSpiral(void*, const EntityRecord*) {}
int GetArcQuadrant(const EntityRecord*) { return 0; }
int GetArcSweepQuadrants(const EntityRecord*) { return 0; }
void MakeDirectionTransform(pl3::Transform* out, pl3::Point, double) { *out = pl3::kIdentityTransform; }
void RedrawViewRect(void*, const pl3::Box* box, int) {
  // The corners follow in the order xmin, ymin, xmax, ymax; a null box logs the bare words, so a
  // test can tell the two apart.
  Note(box ? "redraw box " + std::to_string(box->xmin) + " " + std::to_string(box->ymin) + " " +
                 std::to_string(box->xmax) + " " + std::to_string(box->ymax)
           : std::string("redraw box"));
}
void DrawModeGhost(void*, ModeGhost, const EntityRecord*) {}
void SetSelectionAndOptionsMenus(std::uint32_t kind) { Note("menus " + std::to_string(kind)); }
void SetEditCursor(std::uint32_t kind) { Note("cursor " + std::to_string(kind)); }
// Snaps to multiples of 1,000.
void SnapXY(std::int32_t* x, std::int32_t* y, int) {
  *x = *x / 1000 * 1000;
  *y = *y / 1000 * 1000;
}
// Leaves the point where it is, so unlike after SnapXY, coordinates off the 1,000 grid survive.
void SnapXYFine(std::int32_t*, std::int32_t*) {}
