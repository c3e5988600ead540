#pragma once
// The records of the contour (milling) view: the board's copper merged into
// connected groups per side, its holes and vias grouped by drill size in
// drilling order, the milling tools and the view's own state. Each contour
// view window owns one ContourState; BuildContour (output/contour_build.cpp)
// fills it once, when the window is made, from the PCB window's display list.
#include <cstdint>
#include <vector>

#include "geometry/length_units.h"
#include "geometry/polygon_clip.h"
#include "geometry/types.h"
#include "platform/win_types.h"

struct DisplayList;

// The merged polygon of the clipping adapter: contours, each with its hole
// flag and its vertices as doubles in world units. An empty polygon has no
// contours.
using pl3::ClipPolygon;

// One connected piece of copper of one side, with the slot for its
// isolation path (made empty: no isolation paths are computed).
struct CopperGroup {
  ClipPolygon copper;
  ClipPolygon isolationPath;
  pl3::Box box;  // of the copper's vertices, compared as unsigned values
  CopperGroup* next;  // groups are listed newest first
};

// One hole or via to drill.
struct DrillNode {
  std::uint32_t index;
  std::int32_t x;  // centre, world units
  std::int32_t y;
  std::uint32_t radius;
  pl3::Box box;  // {x - r, y - r, x + r, y + r}
  DrillNode* next;
};

// The kinds of milling tool, indexing kMillingToolKindNames.
enum MillingToolKind : std::uint32_t {
  MillingTool_VBit = 0,
  MillingTool_EndMill = 1,
  MillingTool_Drill = 2,
};
constexpr std::uint32_t kMillingToolKindCount = 3;
inline constexpr const char* kMillingToolKindNames[kMillingToolKindCount] = {"V Bit", "End Mill", "Drill"};

struct MillingTool {
  std::uint32_t kind;  // MillingToolKind
  pl3::LengthValue diameter;
  double angle;  // degrees, V Bit only
  pl3::LengthValue feedRate;  // per minute; drills do not use it
  pl3::LengthValue plungeRate;  // per minute
};

// The view's layers, in the order the drawing indexes them.
enum ContourLayerIndex : std::uint32_t {
  ContourLayer_TopCopper = 0,
  ContourLayer_TraceTop = 1,
  ContourLayer_IsolationPathTop = 2,
  ContourLayer_IsolationTop = 3,
  ContourLayer_BottomCopper = 4,
  ContourLayer_TraceBottom = 5,
  ContourLayer_IsolationPathBottom = 6,
  ContourLayer_IsolationBottom = 7,
  ContourLayer_Drills = 8,
  ContourLayer_DrillPaths = 9,
};
constexpr std::uint32_t kContourLayerCount = 10;
inline constexpr const char* kContourLayerNames[kContourLayerCount] = {
    "Top Copper",    "Trace Top Layer",    "Isolation Path Top Layer",    "Isolation Top Layer",
    "Bottom Copper", "Trace Bottom Layer", "Isolation Path Bottom Layer", "Isolation Bottom Layer",
    "Drills",        "Drill Paths"};

struct ContourLayer {
  const char* name;
  std::uint32_t visible;
};

// The document kind of a contour view window.
constexpr std::uint32_t kContourDocumentKind = 257;

// Which of the two off-screen bitmaps.
enum ContourSide : int { ContourSide_Top = 0, ContourSide_Bottom = 1 };

// The state of one contour view. Copying is refused: the groups and drill
// lists belong to it and go with it (FreeContourGroups).
// A new contour view's isolation bit: a 60-degree V bit of 3 mm, feed rate
// 100 mm/min, plunge rate 50 mm/min.
constexpr MillingTool kDefaultIsolationBit = {MillingTool_VBit, {3.0, pl3::Unit_Millimetre}, 60.0,
                                              {100.0, pl3::Unit_Millimetre}, {50.0, pl3::Unit_Millimetre}};

struct ContourState {
  // The extent shown, world units read as unsigned; empty is {-1, -1, 0, 0}.
  pl3::Box boardBox = pl3::kEmptyBox;
  CopperGroup* topGroups = nullptr;     // copper layer 1
  CopperGroup* bottomGroups = nullptr;  // copper layer 32
  // One list head per drill size, in the order each size was first met; the
  // drill tool of group i is drillTools[i]. Both hold drillGroupCount entries.
  std::vector<DrillNode*> drillGroups;
  MillingTool isolationBit = kDefaultIsolationBit;
  std::vector<MillingTool> drillTools;
  pl3::LengthValue isolationGap = {8.0, pl3::Unit_Thou};  // the width of the isolation cut
  ContourLayer layers[kContourLayerCount] = {};
  std::uint32_t layerCount = 0;
  std::uint32_t drillGroupCount = 0;
  double scale = 1.0;  // pixels per world unit
  std::int32_t scrollX = 0;  // pixels
  std::int32_t scrollY = 0;
  // Set to 0, 1, 1, 1 by the first fit; viewFlags[2] fills the background.
  std::uint32_t viewFlags[4] = {};
  // The fit follows the window's size (a view made before its window is
  // maximised is fitted again once it is) until the view is zoomed or
  // scrolled.
  bool fitFollowsSize = false;
  pl3::LengthValue safeZ = {10.0, pl3::Unit_Millimetre};
  pl3::LengthValue safeFeedRate = {1000.0, pl3::Unit_Millimetre};
  pl3::LengthValue drillDepth = {5.0, pl3::Unit_Millimetre};
  // The PCB window's display list the view was made from (not owned), or
  // null for a stored document.
  const DisplayList* source = nullptr;
  // Per side (ContourSide): the memory device context, its bitmap and the
  // bitmap it held before.
  HDC sideDC[2] = {};
  HBITMAP sideBitmap[2] = {};
  HBITMAP oldBitmap[2] = {};

  ContourState() = default;
  ContourState(const ContourState&) = delete;
  ContourState& operator=(const ContourState&) = delete;
  ~ContourState();
};

// Free a group list or a drill list, walking it (no recursion).
inline void FreeCopperGroupList(CopperGroup* groups) {
  while (groups) {
    CopperGroup* next = groups->next;
    delete groups;
    groups = next;
  }
}
inline void FreeDrillNodeList(DrillNode* nodes) {
  while (nodes) {
    DrillNode* next = nodes->next;
    delete nodes;
    nodes = next;
  }
}
// Frees the copper groups of both sides and every drill list and tool; the
// state is left with none. The device contexts are the window's to free.
inline void FreeContourGroups(ContourState* state) {
  FreeCopperGroupList(state->topGroups);
  FreeCopperGroupList(state->bottomGroups);
  state->topGroups = state->bottomGroups = nullptr;
  for (DrillNode* head : state->drillGroups) FreeDrillNodeList(head);
  state->drillGroups.clear();
  state->drillTools.clear();
  state->drillGroupCount = 0;
}
inline ContourState::~ContourState() { FreeContourGroups(this); }

// Fills the state from its source display list: the tool defaults, the
// board box, the drill groups in drilling order and the copper groups of
// both sides. Returns false (with one console line, the state holding no
// groups) when memory ran out. Its ordering passes and the members its floods
// enter count as long work (platform/long_work.h): once the session is ending
// it stops and returns false, the state holding no groups.
bool BuildContour(ContourState* state);

// A displayed size for a length in world units: millimetres or inches,
// whichever "%g" writes with fewer decimals (millimetres on a tie).
void WorldToLengthValue(double worldUnits, pl3::LengthValue* out);
