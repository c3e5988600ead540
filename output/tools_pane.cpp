// The "Tools" pane: the active contour view's milling settings in a
// property grid, and the edits made there.
#include "output/tools_pane.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core_utilities.h"
#include "app/editor_window_rows.h"
#include "app/pane_clients.h"
#include "edit/window_data.h"
#include "geometry/length_units.h"
#include "geometry/raster_state.h"
#include "platform/gdi.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "ui/property_grid.h"

namespace {

// The pane stores one of these in its window's user data: WM_CREATE makes it, WM_DESTROY deletes
// it, and the helpers reach it through PaneStateOf. FillToolsPane turns a ContourState into grid
// rows and keeps its address in shown. The grid's notices then come back through ToolsPaneProc to
// OnButton and OnValueChanged, which write edits straight into that state. shown is borrowed and
// not deleted here, so the pane must be refilled, with null or another state, before the contour
// state goes away.
struct ToolsPaneState {
  std::uint32_t kind = 0;  // the active window's document kind, 0 for none
  HWND grid = nullptr;
  HFONT bold = nullptr;     // Tahoma, -11, weight 700
  HFONT regular = nullptr;  // Tahoma, -18
  ContourState* shown = nullptr;
};

// Null until WM_CREATE has stored the state and again after WM_DESTROY, so callers test the result
// before using it.
ToolsPaneState* PaneStateOf(HWND pane) {
  return pane ? reinterpret_cast<ToolsPaneState*>(GetWindowLongPtrA(pane, GWLP_USERDATA)) : nullptr;
}

std::string Length(const pl3::LengthValue& length) { return pl3::FormatLengthWithUnits(length); }

std::string Describe(const MillingTool& tool) {
  std::string text;
  DescribeMillingTool(&text, tool);
  return text;
}

// The item owns its value as a heap string released with free, so the old text is freed before the
// copy replaces it. Nothing is redrawn here; the caller repaints the grid.
void SetEntryValue(PropertyItem* item, const std::string& text) {
  std::free(item->value);
  item->value = DuplicateText(text.c_str());
}

// The client size at which the grid shows a contour view's settings uncut:
// the three groups with at least one drill (nine rows), values as wide as a
// new view's isolation bit at least; the grid stands 1 pixel in at the left
// and top, 1 at the right and 3 at the bottom.
constexpr int kFitLeastRows = 9;

// Adds back the margins that WM_SIZE takes off: a grid needing 300 x 180 asks for a client of 302
// x 184.
SIZE FitSize(const ToolsPaneState& st) {
  const SIZE grid = PropertyGridFitSize(st.grid, Describe(kDefaultIsolationBit).c_str(), kFitLeastRows);
  return SIZE{grid.cx + 2, grid.cy + 4};
}

// Takes the device context as a parameter so that WM_PAINT and WM_PRINTCLIENT draw the same
// picture. The system colour brushes are shared and must not be deleted.
void Paint(HWND pane, HDC dc) {
  RECT client{};
  GetClientRect(pane, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  RECT frame = client;
  frame.right -= 1;
  frame.bottom -= 3;
  SetBkMode(dc, TRANSPARENT);
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
}

// A button of the grid pressed: a drill tool or the isolation bit edited.
void OnButton(HWND pane, ToolsPaneState& st, PropertyItem* item) {
  ContourState* state = st.shown;
  if (!item || !state) return;
  // Drill rows are numbered from kToolsFirstDrill, so identifier 10002 edits drillTools[2]. The
  // index is checked against the vector as it is now, not as it was when the grid was filled.
  if (item->identifier >= kToolsFirstDrill) {
    const std::size_t i = item->identifier - kToolsFirstDrill;
    if (i >= state->drillTools.size()) return;
    if (EditDrillingTool(pane, &state->drillTools[i])) {
      SetEntryValue(item, Describe(state->drillTools[i]));
      RepaintPropertyGrid(st.grid);
    }
    // The drills are drawn with their tool's diameter.
    if (HWND view = ActiveMDIChild()) InvalidateRect(view, nullptr, FALSE);
    return;
  }
  // The bit's row is recognised by its full name in any letter case, not by kToolsBit, so the name
  // here must keep matching the row made in FillToolsPane.
  if (item->fullName && pl3::EqualsNoCase(item->fullName, "isolation.bit")) {
    if (EditMillingTool(pane, &state->isolationBit)) {
      SetEntryValue(item, Describe(state->isolationBit));
      RepaintPropertyGrid(st.grid);
    }
  }
}

void OnValueChanged(ToolsPaneState& st, const PropertyItem* item) {
  if (!item || !item->fullName) return;
  pl3::DebugTrace("%s Changed\n", item->fullName);
  // The gap is the one typed value stored from here; a change to another row is traced and goes no
  // further.
  if (!st.shown || !pl3::EqualsNoCase(item->fullName, "Isolation.Gap") || !item->value) return;
  double value = 0;
  std::uint32_t unit = 0;
  // Parsing goes into locals, so text that is not a length leaves the old gap whole.
  if (pl3::ParseLengthWithUnits(item->value, value, unit)) st.shown->isolationGap = {value, unit};
}

}  // namespace

void DescribeMillingTool(std::string* out, const MillingTool& tool) {
  // Guards the name table below: a kind at or past the count would index outside it.
  if (!out || tool.kind >= kMillingToolKindCount) return;
  const char* name = kMillingToolKindNames[tool.kind];
  const std::string diameter = Length(tool.diameter);
  const std::string feed = Length(tool.feedRate);
  const std::string plunge = Length(tool.plungeRate);
  char text[512];
  switch (tool.kind) {
    case MillingTool_VBit:
      std::snprintf(text, sizeof text, "%s %g Degrees %s (FR:%s/min, PR:%s/min)", name, tool.angle, diameter.c_str(),
                    feed.c_str(), plunge.c_str());
      break;
    case MillingTool_EndMill:
      std::snprintf(text, sizeof text, "%s %s (FR:%s/min, PR:%s/min)", name, diameter.c_str(), feed.c_str(),
                    plunge.c_str());
      break;
    // A kind other than the V bit and the end mill is described without a feed rate, only with its
    // plunge rate.
    default:
      std::snprintf(text, sizeof text, "%s %s (PR:%s/min)", name, diameter.c_str(), plunge.c_str());
      break;
  }
  *out = text;
}

HWND ToolsPaneGrid(HWND pane) {
  const ToolsPaneState* st = PaneStateOf(pane);
  return st ? st->grid : nullptr;
}

ContourState* ToolsPaneContour(HWND pane) {
  const auto* st = PaneStateOf(pane);
  return st ? st->shown : nullptr;
}

void FillToolsPane(HWND pane, ContourState* state) {
  ToolsPaneState* st = PaneStateOf(pane);
  if (!st || !st->grid) return;
  ClearPropertyGrid(st->grid);
  // Set before the null test, so filling with null also detaches the old state and later grid
  // notices change nothing.
  st->shown = state;
  if (!state) return;
  HWND grid = st->grid;
  PropertyItem* misc = AddPropertyCategory(grid, nullptr, "Misc", kToolsGroupMisc, kPropertyExpanded);
  AddPropertyText(grid, misc, "Safe Z", Length(state->safeZ).c_str(), kToolsSafeZ, 0);
  AddPropertyText(grid, misc, "Safe Feedrate (units/min)", Length(state->safeFeedRate).c_str(), kToolsSafeFeedRate, 0);
  AddPropertyText(grid, misc, "Drill Depth", Length(state->drillDepth).c_str(), kToolsDrillDepth, 0);
  PropertyItem* drills = AddPropertyCategory(grid, nullptr, "Drills", kToolsGroupDrills, kPropertyExpanded);
  // Groups and tools are paired by index, so the shorter vector sets the number of rows: three
  // groups with two tools give two rows.
  const std::size_t count = std::min(state->drillGroups.size(), state->drillTools.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Labelled by the group's size: its first drill's diameter.
    pl3::LengthValue size = state->drillTools[i].diameter;
    // The radius is doubled to a diameter in world units and then converted. An empty group keeps
    // the tool's own diameter as its label.
    if (const DrillNode* first = state->drillGroups[i]) WorldToLengthValue(2.0 * first->radius, &size);
    // The identifier carries the drill's index, which OnButton recovers by subtracting
    // kToolsFirstDrill.
    AddPropertyAction(grid, drills, Length(size).c_str(), Describe(state->drillTools[i]).c_str(),
                      kToolsFirstDrill + static_cast<std::uint32_t>(i), 0);
  }
  PropertyItem* isolation = AddPropertyCategory(grid, nullptr, "Isolation", kToolsGroupIsolation, kPropertyExpanded);
  AddPropertyText(grid, isolation, "Gap", Length(state->isolationGap).c_str(), kToolsGap, 0);
  AddPropertyAction(grid, isolation, "Bit", Describe(state->isolationBit).c_str(), kToolsBit, 0);
}

void UpdateToolsPane(ContourState* state) {
  HWND pane = PaneClientWindow(kToolsPaneId);
  // The handle is tested as well, since a pane window may already have been destroyed.
  if (pane && IsWindow(pane)) FillToolsPane(pane, state);
}

LRESULT CALLBACK ToolsPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolsPaneState* st = PaneStateOf(pane);
  switch (message) {
    case WM_CREATE: {
      auto* made = new ToolsPaneState;
      made->bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
      made->regular = CreateFontA(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
      // Created with no size; the first WM_SIZE after the state is stored places it.
      made->grid = CreateWindowExA(0, "PROPERTYGRID", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                   0, 0, 0, pane, nullptr, nullptr, nullptr);
      // Stored last, so a message that arrives while the grid is being created finds no state and
      // is ignored.
      SetWindowLongPtrA(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
      return 0;
    }
    case WM_SIZE:
      // A client of 300 x 200 gives a grid of 298 x 196 at (1, 1), leaving the margins that
      // FitSize counts.
      if (st && st->grid) MoveWindow(st->grid, 1, 1, LOWORD(lParam) - 2, HIWORD(lParam) - 4, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(pane, &ps);
      Paint(pane, dc);
      EndPaint(pane, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(pane, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        // Escape is handed to the parent, which decides what it means; other keys get the default
        // handling.
        SendMessageA(GetParent(pane), kToolsPaneEscape, VK_ESCAPE, 0);
        return 1;
      }
      break;
    case kToolsPaneRefresh: {
      const auto* block = reinterpret_cast<const CurrentWindowData*>(wParam);
      if (st) st->kind = block ? block->editorKind : 0;
      InvalidateRect(pane, nullptr, TRUE);
      return 0;
    }
    case kToolsPaneRepaint:
      InvalidateRect(pane, nullptr, FALSE);
      return 0;
    case kToolsPaneButton:
      if (st) OnButton(pane, *st, reinterpret_cast<PropertyItem*>(wParam));
      return 0;
    case kToolsPaneValueChanged:
      if (st) OnValueChanged(*st, reinterpret_cast<const PropertyItem*>(wParam));
      return 0;
    case kPaneFitSizeMessage:
      // Returning 0 tells the sender that its SIZE was not filled in.
      if (!st || !st->grid || !lParam) return 0;
      *reinterpret_cast<SIZE*>(lParam) = FitSize(*st);
      return 1;
    case WM_DESTROY:
      if (st) {
        DeleteObject(st->bold);
        DeleteObject(st->regular);
        delete st;
        // Windows destroys the child grid after this message and the pane still receives
        // WM_NCDESTROY, so the pointer is cleared to keep those late messages off the deleted
        // state.
        SetWindowLongPtrA(pane, GWLP_USERDATA, 0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(pane, message, wParam, lParam);
}

ATOM RegisterToolsPaneClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  // The redraw styles repaint the whole client on a resize, which the frame needs because it
  // follows the right and bottom edges.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &ToolsPaneProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "TOOLSPANECLASS";
  return RegisterClassA(&wc);
}
