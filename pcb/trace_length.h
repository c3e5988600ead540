// The trace length report: how far it is, along the copper, from the pad
// under the cursor to every other pad joined to it, written to the board
// window's log. A route runs through tracks, vias and pads and from layer to
// layer; its length is the tracks outside the pads and vias, the step from
// each track end into the centre of the pad or via it meets, and the board's
// height between two layers wherever the route changes layer at a via or a
// pad.
//
// One run: the copper connected to the clicked object is highlighted; the
// highlighted tracks become a list of segments, cut at the outlines of the
// highlighted pads and vias (pieces inside them dropped, cut ends anchored to
// them) and at each other (crossings, T-joins, collinear overlaps); the
// segment ends and the anchors become the nodes of a graph whose edges are
// the segments and the steps into the anchors; the shortest routes in the
// plane are found from the clicked pad (lowest node index first on equal
// distances), and each other pad's route is reported with the layer
// separations along it added.
//
// The files: pcb/trace_segments.cpp (the segments, their cutting and the
// nodes), pcb/trace_routes.cpp (the edges and the search),
// pcb/trace_length_report.cpp (the display list's copper, the report and
// GetPadNames).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "geometry/types.h"

struct DisplayList;
struct Tower;

// ---- Segments -------------------------------------------------------------------------------

struct RoutePoint {
  double x, y;
};

// A straight piece of copper path. Each end may be anchored: it touches the
// outline of a pad or via, named by a Tower copy the segment owns.
struct RouteSegment {
  std::uint32_t number;      // from 1 in list order, once the list is final
  Tower* startAnchor;
  Tower* endAnchor;
  double x1, y1;
  std::uint32_t startNode;
  double x2, y2;
  std::uint32_t endNode;
  std::uint32_t layer;
  RouteSegment* next;
  RouteSegment* prev;
};

// A doubly linked list of segments that owns them and their anchor copies:
// whatever becomes of a run, they are freed with the list.
struct RouteSegmentList {
  RouteSegment* first = nullptr;
  RouteSegment* last = nullptr;
  std::size_t count = 0;

  RouteSegmentList() = default;
  RouteSegmentList(const RouteSegmentList&) = delete;
  RouteSegmentList& operator=(const RouteSegmentList&) = delete;
  ~RouteSegmentList();
};

// A new segment without anchors at the end of the list.
RouteSegment* AppendRouteSegment(RouteSegmentList& list, RoutePoint start, RoutePoint end, std::uint32_t layer);
// Unlinks the segment and frees it with its anchor copies.
void RemoveRouteSegment(RouteSegmentList& list, RouteSegment* segment);
// Frees every segment.
void FreeRouteSegments(RouteSegmentList& list);
// 1 when an end of the segment is anchored to the entity the Tower stands on.
int IsSegmentAnchoredTo(const RouteSegment& segment, const Tower* anchor);
// The length of the segment.
double RouteSegmentLength(const RouteSegment& segment);

// The copper layers on which an outline cuts segments, and the pad or via
// that the cut ends are anchored to.
struct LayerRange {
  std::uint32_t from;
  std::uint32_t to;
  const Tower* anchor;
};

// The crossings of segment p1-p2 with the circle: 2 with both points (nearer
// p1 first) when both crossing parameters lie in [0, 1); else 1 with the
// first point whose parameter lies in [0, 1]; 0 otherwise, and for a segment
// of no length.
int IntersectSegmentWithCircle(RoutePoint p1, RoutePoint p2, RoutePoint centre, double radius, RoutePoint crossing[2]);

// Every segment on a layer of the range that crosses the line x1,y1-x2,y2
// strictly inside both is split at the crossing; both new ends are anchored.
void SplitSegmentsAtLine(RouteSegmentList& list, const LayerRange& range, double x1, double y1, double x2, double y2);
// Every segment on a layer of the range is cut where it crosses the circle:
// one crossing moves the end inside the circle (the start when it lies within
// the radius, else the end) to it and anchors it; two crossings leave two
// pieces, each keeping its outside end, their new ends anchored.
void SplitSegmentsAtCircle(RouteSegmentList& list, const LayerRange& range, double cx, double cy, double radius);
// The cut of SplitSegmentsAtCircle on one segment: the new second piece, just
// after it in the list, or null when none was made.
RouteSegment* CutSegmentAtCircle(RouteSegmentList& list, RouteSegment* segment, const Tower* anchor, RoutePoint centre,
                                 double radius);
// Makes the segments of each layer meet only at their ends: two collinear
// segments that overlap by more than a unit become the first, stretched over
// both; an end that touches the inside of another segment splits that one
// there; two segments that cross strictly inside both are split at the
// crossing.
void SplitCrossingSegments(RouteSegmentList& list);
// Drops every segment whose length is between 0 and 1 world unit inclusive.
void DropShortSegments(RouteSegmentList& list);

// ---- Nodes ------------------------------------------------------------------------------------

constexpr std::uint32_t kNoRouteNode = 0xFFFFFFFFu;

// A node of the route graph: an anchor node stands for a pad or via (its
// anchor, on no layer: layer 0); a plain node for segment ends on one layer.
struct RouteNode {
  std::uint32_t index;
  std::int32_t x, y;      // truncated world units (read as unsigned)
  const Tower* anchor;    // an anchor copy held by the segments, or null
  std::uint32_t layer;
};

// Where an anchor's node stands: the via's centre or the pad's position.
using AnchorPosition = std::function<pl3::Point(const Tower* anchor)>;

// Numbers the segments from 1, then makes the anchor nodes (one per distinct
// pad or via some end is anchored to, in order of first appearance, start
// anchors before end anchors) and matches each end to the first node on its
// layer less than a unit away, making a plain node when there is none.
std::vector<RouteNode> BuildRouteNodes(RouteSegmentList& list, const AnchorPosition& anchorAt);

// ---- The graph and the search ---------------------------------------------------------------

struct RouteArc {
  std::uint32_t to;
  double length;
};

// The edges of each node: arcs[first[n]] to arcs[first[n + 1] - 1].
struct RouteGraph {
  std::vector<std::uint32_t> first;
  std::vector<RouteArc> arcs;
};

// Each segment joins its two end nodes both ways, as long as the segment;
// each anchored end joins its node to the anchor's node, as long as the step
// from the end to the anchor's position. Between two nodes the edge written
// last stands, and one of no length is no edge.
RouteGraph BuildRouteGraph(const RouteSegmentList& list, const std::vector<RouteNode>& nodes);

// The distance a node starts at, standing for "not reached".
constexpr double kUnreachedDistance = 4294967295.0;

// Each node's distance from the start, the node before it on its shortest
// route (kNoRouteNode for the start and the nodes not reached) and the
// length of the edge from that node.
struct RouteSearch {
  std::vector<double> distance;
  std::vector<std::uint32_t> predecessor;
  std::vector<double> step;
};

// Dijkstra's search in the plane: the unvisited node of the smallest
// distance next, the lowest index among equal ones.
RouteSearch SearchRoutes(const RouteGraph& graph, std::uint32_t start);

// The separation of two copper layers in the board's stack-up.
using LayerSeparationOf = std::function<double(std::uint32_t fromLayer, std::uint32_t toLayer)>;

// The length of the route found to the node: its edges back to the start,
// and the separation of the two layers wherever it passes an anchor node
// between plain nodes of different layers. A separation that is not a
// positive number counts 0.
double RouteLength(const RouteSearch& search, const std::vector<RouteNode>& nodes, std::uint32_t to,
                   const LayerSeparationOf& separation);

// ---- The report over a board's display list ---------------------------------------------------

// What one run works on, freed with it.
struct TraceRoutes {
  RouteSegmentList segments;
  std::vector<RouteNode> nodes;
  RouteGraph graph;
};

// From the highlighted items of the display list: the tracks as segments,
// cut at the pads (their inner layers 2 to copperLayers - 1 for items on all
// inner layers) and vias, the pieces inside them dropped, made planar, then
// the nodes and the graph. False when no highlighted track was found.
bool BuildTraceRoutes(const DisplayList* list, std::uint32_t copperLayers, TraceRoutes* routes);
// The node of the first highlighted pad item in list order whose shape holds
// the point and whose pad anchors a node; kNoRouteNode when there is none.
std::uint32_t FindStartNode(const DisplayList* list, const std::vector<RouteNode>& nodes, pl3::Point at);

// The designator of the placed symbol that owns the pad (Designator String
// 232 of its Designator 128) and the pad's label (202) in the symbol's
// definition, found by the pad's cross-reference number; "UNKNOWN" for either
// when missing.
void GetPadNames(const Tower* anchor, std::string* designator, std::string* pin);

// ReportTraceLengths (app/command_seams.h): the report at the active board
// window's cursor. The copper there is highlighted, and a header line and
// one line per other pad of the routes found go to the window's log (kind
// 6, flags 260, the pad's position). A beep and no line when nothing there
// joins a pad to highlighted tracks; the highlight's colours are restored
// and the view redrawn afterwards.
