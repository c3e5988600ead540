// The ratsnest of a board: for every net, the connections that copper does
// not yet make, as the edges of a minimum spanning tree over the net's pad
// points that skips pads already joined.
//
// Two kinds are kept. The stored ratsnest is a set of Rats Nest Info
// records (151) under each Net (119), rebuilt for every net or for the nets
// an edit changed, and drawn with the view. The rubber band is a temporary
// list of lines joining the pins of symbols being moved or placed to the
// rest of their nets, recomputed on every mouse move and drawn in XOR.
//
// The seam headers edit/ratsnest_seams.h, edit/placing_seams.h,
// edit/key_command_seams.h, draw/ghost_seams.h, draw/display_list_seams.h,
// store/seams.h and edit/picking_tool_seams.h declare the calls the layers
// below make; this header adds what the PCB editor itself calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "platform/user.h"
#include "store/node_pool.h"

struct CurrentWindowData;
struct DisplayList;
struct Tower;

// ---- Records -----------------------------------------------------------------------------------

// One end of a stored ratsnest line.
struct RatsNestEnd {
  std::int32_t x;
  std::int32_t y;
  std::uint32_t flags;  // bit 0: the line is hidden (read on end A only)
  std::uint8_t side;    // 1 first-side surface pad, 2 other-side surface pad, 4 through pad
  std::uint8_t reserved[3];
  std::uint32_t node;
};
static_assert(sizeof(RatsNestEnd) == 20);

// The Rats Nest Info record (151): one stored line.
struct RatsNestInfo {
  RatsNestEnd a;
  RatsNestEnd b;
};
static_assert(sizeof(RatsNestInfo) == 40);
static_assert(offsetof(RatsNestInfo, b) == 20 && offsetof(RatsNestInfo, b.node) == 36);

constexpr std::uint32_t kRatsEndHidden = 0x1;
// Net Info flag: the net's ratsnest is shown.
constexpr std::uint32_t kNetRatsnestShown = 0x10;

// Bits and words of the window's RatsnestDisplay settings.
constexpr std::uint32_t kRatsShowCrosses = 0x1;
constexpr std::uint32_t kRatsColouredCrosses = 0x2;
constexpr std::uint32_t kRatsLayerCrossStyles = 0x4;
constexpr std::uint32_t kRatsMultipleLines = 0x8;
enum RatsnestSetting : int { kRatsFlags = 0, kRatsNodeLimit = 1, kRatsPinLimit = 2, kRatsSymbolLimit = 3 };

// A pad point collected from the display list for one rebuild. The net is
// named by its index in the rebuild's net table (the 32-bit stand-in for a
// pointer to the Net record), filled after sorting.
struct CollectedPadPoint {
  std::int32_t x;
  std::int32_t y;
  std::uint32_t side;
  std::uint32_t net;
  std::uint32_t node;
  std::uint32_t netIndex;
};
static_assert(sizeof(CollectedPadPoint) == 24);
constexpr std::uint32_t kNoNetIndex = 0xFFFFFFFFu;

// ---- The rubber band's state of a PCB window -----------------------------------------------------

// One point of a moving net's work record.
struct RatsWorkPoint {
  std::uint32_t label;  // the group label the spanning-tree walk relabels
  std::uint32_t group;  // the connection group of the node
  std::uint32_t node;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t spare;
  std::uint32_t flags;  // kRatsPointMoving, kRatsPointHasLine
};
static_assert(sizeof(RatsWorkPoint) == 28);
constexpr std::uint32_t kRatsPointMoving = 0x1;
constexpr std::uint32_t kRatsPointHasLine = 0x2;

struct RatsEdge {
  std::uint32_t i;
  std::uint32_t j;
  double distance;  // squared
};
static_assert(sizeof(RatsEdge) == 16);

// The work record of one net with moving pins.
struct RatsNetWork {
  std::uint32_t netId = 0;
  std::vector<RatsWorkPoint> points;
  std::uint32_t useCount = 0;
  std::vector<RatsEdge> edges;
  std::uint32_t edgeCount = 0;
  std::int32_t joinsNeeded = 0;
  std::vector<std::uint32_t> groups;  // the net's connection group of each node id
  Tower* net = nullptr;               // held while the record lives
};

struct RatsMovingPoint {
  pl3::Point unmoved;            // before the placing transform
  Tower* placer;                 // owned: the item whose Transform places the point, null for the insertion's
  const Entity* entity;          // the moving entity
  std::uint32_t point;           // index of the point in its net's work record
  std::uint32_t netId;
};

struct RatsChangedNet {
  std::uint32_t netId;
  std::uint32_t reserved;
};

// One rubber-band line, newest first.
struct RatsnestLine {
  pl3::Point a;
  pl3::Point b;
  RatsnestLine* next;
};

struct RatsnestState {
  std::vector<RatsMovingPoint> moving;
  std::vector<RatsNetWork*> nets;       // owned
  std::vector<RatsChangedNet> changed;  // ascending by net id
  std::uint32_t movingSymbols = 0;
  std::uint32_t fullRebuild = 0;
};

// The window's state, made on first use (it goes with the block); null for
// a null block.
RatsnestState* RatsnestOf(CurrentWindowData* block);
// Frees the window's rubber-band state, changed-net list and line list now.
void FreeRatsnestState(CurrentWindowData* block);

// ---- The stored ratsnest ------------------------------------------------------------------------

// The nets of a design by net id, looked up once for a whole rebuild; the
// Towers are released with the table.
class NetTable {
 public:
  explicit NetTable(const Tower* design);
  ~NetTable();
  NetTable(const NetTable&) = delete;
  NetTable& operator=(const NetTable&) = delete;
  // The Net of the id, or null.
  Tower* Find(std::uint32_t netId) const;
  const std::vector<Tower*>& All() const { return nets_; }

 private:
  std::vector<Tower*> nets_;
  std::vector<std::uint32_t> ids_;
};

// The pads of the display list that carry a net name, sorted by net id;
// each run's netIndex names its Net in `runNets` (kNoNetIndex when no net
// has the id).
// With `only` (ascending net ids), the pads of those nets alone.
std::vector<CollectedPadPoint> CollectPadPoints(const DisplayList* list, const NetTable& table,
                                                std::vector<Tower*>* runNets,
                                                const std::vector<RatsChangedNet>* only = nullptr);
// Writes the stored lines of the run of points starting at `first` (all of
// one net); returns the index after the run.
std::size_t BuildNetMembers(const std::vector<CollectedPadPoint>& points, std::size_t first,
                            const std::vector<Tower*>& nets);
// Rebuilds the stored lines of every net of the active window's design and
// empties the changed-net list. Nothing happens without a netlist.
void RebuildNetMembers();
// The full rebuild when asked for, else the rebuild of the changed nets;
// `visible`, when given, receives the visible area in world units.
// `redraw`, when given, is widened to take in every line the rebuild took
// away or stored (its area on the screen, the line's end crosses with it),
// so that the caller redraws what changed; an empty box (low side above its
// high side) takes the first line's area.
void UpdateChangedNetMembersInto(pl3::Box* visible, pl3::Box* redraw = nullptr);
// Draws the stored lines of one net into the view being rendered.
void DrawNetRatsnest(const Tower* net);
// The area in world units a stored line is drawn over: the box of its ends
// grown by the largest end cross and two of the window's pixels (a thick
// cross stroke), its low sides held at 0.
pl3::Box RatsnestLineArea(const CurrentWindowData& w, const RatsNestInfo& line);
// Widens `area` (empty: low side above high side) by the area of every
// stored line of the net, shown or hidden.
void UniteNetLineBoxes(const CurrentWindowData& w, const Tower* net, pl3::Box* area);
// Sets (show non-zero) or clears the net's shown bit and unhides its lines.
void ShowNetRatsnest(std::uint32_t netId, int show);
// Clear (show) or set (hide) the hidden bits of both ends of every line.
void ShowAllRatsnests();
void HideAllRatsnests();
// The Pre Route records (36) of the connections between the symbol's own pins.
void AddPreRoutes(const Tower* design, const Tower* symbol);

// ---- The rubber band ------------------------------------------------------------------------------

// Adds a moving point for one pin: net and node ids, the pin's position
// before placing, the item whose Transform places it (null: the window's
// insertion) and the moving entity.
void AddMovingPoint(std::uint32_t netId, std::uint32_t node, pl3::Point unmoved, const Tower* placer,
                    const Entity* entity);
// The moving points of a placed symbol that starts moving.
void AddSymbolMovingPoints(const Tower* symbol);
// The moving points of the symbol being placed from the netlist (the
// window's insertion, its designator from the pending-designator record).
void AddInsertionMovingPoints();

// ---- Choosing at the cursor ----------------------------------------------------------------------

// The net of a pin under the cursor (a popup when several), 0 for none.
std::uint32_t ChooseNetAtCursor(HWND window, std::int32_t clientX, std::int32_t clientY);
// A new Tower on the symbol instance under the cursor (a popup when several), or null.
Tower* ChooseSymbolAtCursor(HWND window, std::int32_t clientX, std::int32_t clientY);

// ---- The configuration dialog --------------------------------------------------------------------

constexpr int kRatsNestDialog = 1152;
INT_PTR CALLBACK RatsNestConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
