// Autocut: plane cut-outs placed where a copper plane would pour into a strip
// narrower than a minimum gap between two copper items, merged where they
// touch, and cut-outs over the plane islands smaller than a minimum area.
// Everything Autocut stores is an ordinary Plane Cutout (9) or Linked Cut
// (35) on the plane's layer with kAutocutMark in its node flags, so that the
// next run and "Remove Auto Placed Cuts" find it again; cut-outs drawn by
// hand carry no mark and Autocut never touches them.
//
// A run acts on the active PCB window: its design, its display list (the
// copper items the rules read) and its layer table. The copper index
// (drc/drc_bins.h) is built and freed twice during a run. Geometry runs in
// doubles, each coordinate and size taken as an unsigned 32-bit value, and
// results are truncated back to whole world units.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/length_units.h"
#include "geometry/polygon_clip.h"
#include "platform/user.h"

struct DisplayItem;
struct DRCCell;
struct DRCMember;
struct Tower;
namespace autocut {
class LayerCells;
}

// The node flag of every entity Autocut stores.
constexpr std::uint16_t kAutocutMark = 0x4000;
// Dialog 1378 "Auto Cut" and its fields.
constexpr int kAutoCutDialog = 1378;
constexpr int kAutoCutGapField = 3636;
constexpr int kAutoCutIslandField = 3637;
// A contour of this many vertices or more never reaches a polygon record.
constexpr std::size_t kAutocutVertexLimit = 254;
// The width field of the linked cuts along an island's edges (1 thou).
constexpr std::int32_t kIslandCutWidth = 36576;

// The dialog's parameter block, filled afresh for every run.
struct AutocutParameters {
  pl3::LengthValue MinimumGap{10, pl3::Unit_Thou};
  pl3::LengthValue MinimumIslandArea{5, pl3::Unit_Thou};
  std::uint32_t GapValid = 0;     // 1 while the field's text parses
  std::uint32_t IslandValid = 0;
};

// ---- The command ------------------------------------------------------------------------

// RunAutocut and RemoveAutoCuts (pcb/pcb_command_seams.h) are pcb/autocut.cpp:
// the question, dialog 1378, then PerformAutocut on the active board.
//
// Steps 3 to 11 of a run with the parameters given: the earlier runs' cuts
// removed, the gap pass, a merge, the island pass, a merge, the view redrawn.
// The design is marked changed. When the clipper runs out of memory the run
// stops, every cut it stored is removed again and one log line says so.
void PerformAutocut(const AutocutParameters& parameters);

// Dialog 1378's procedure; its creation parameter is an AutocutParameters.
INT_PTR CALLBACK AutoCutDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs dialog 1378 on the block: 1 after OK (the block holds both lengths),
// 0 after Cancel.
int AskAutocutParameters(HWND owner, AutocutParameters* parameters);

// ---- The clipper ----------------------------------------------------------------------------

// Every clip of a run goes through here: the clipper, or the stand-in set
// in AutocutClipper.
pl3::ClipResult ClipForAutocut(pl3::ClipOperation op, const pl3::ClipPolygon& subject, const pl3::ClipPolygon& clip,
                               pl3::ClipPolygon* result, std::size_t maxVertices);
// Null for the clipper itself; tests set a stand-in that fails a chosen call
// and the benchmark one that records the calls. A pointer set at run time, not
// a second definition at link time, so that it holds however the libraries
// are batched.
using AutocutClipFunction = pl3::ClipResult (*)(pl3::ClipOperation op, const pl3::ClipPolygon& subject,
                                                const pl3::ClipPolygon& clip, pl3::ClipPolygon* result,
                                                std::size_t maxVertices);
extern AutocutClipFunction AutocutClipper;
// Set when a clip ran out of memory (kAutocutNoMemory), or when the session
// ended part-way (kAutocutSessionEnded); the passes then stop and the run
// takes out what it stored. Cleared when a run starts.
extern std::uint8_t AutocutOutOfMemory;
constexpr std::uint8_t kAutocutNoMemory = 1;
constexpr std::uint8_t kAutocutSessionEnded = 2;
// One unit of a pass's work, counted as long work (platform/long_work.h):
// false once the run is to stop, out of memory or at the session's end.
bool AutocutGoesOn();

// ---- Gap pass ---------------------------------------------------------------------------------

// For every copper layer 1 to 32 that holds a plane, every pair of items of
// the copper index whose boxes lie within clearance + gap of each other is
// tried once (CutPairByKinds). The index must hold the display list.
void CutNarrowGaps(double gap);
// The pair rule for the kinds of a and b (tracks 1, polygons 4, rectangles 6,
// vias 17); other pairs do nothing.
void CutPairByKinds(const DisplayItem* a, const DisplayItem* b, double gap, double clearance, std::uint8_t layer);
// The rules. Each does nothing when the two items touch (gap 0).
void CutTrackTrack(const DisplayItem* a, const DisplayItem* b, double gap, double clearance, std::uint8_t layer);
void CutTrackVia(const DisplayItem* track, const DisplayItem* via, double gap, double clearance, std::uint8_t layer);
void CutTrackPolygon(const DisplayItem* track, const DisplayItem* polygon, double gap, double clearance,
                     std::uint8_t layer);
void CutTrackRectangle(const DisplayItem* track, const DisplayItem* rectangle, double gap, double clearance,
                       std::uint8_t layer);
void CutRectangleRectangle(const DisplayItem* r1, const DisplayItem* r2, double gap, double clearance,
                           std::uint8_t layer);
void CutViaRectangle(const DisplayItem* via, const DisplayItem* rectangle, double gap, double clearance,
                     std::uint8_t layer);
void CutViaVia(const DisplayItem* a, const DisplayItem* b, double gap, double clearance, std::uint8_t layer);

// The line through `point` along `direction` against segment a-b: 1 when it
// crosses the segment at a parameter from 0 to 1 along a-b (the crossing,
// computed on the line, in *crossing). *along receives the parameter whenever
// the two are not parallel; parallel lines never cross.
int IntersectLineWithSegment(pl3::ClipVertex point, pl3::ClipVertex direction, pl3::ClipVertex a, pl3::ClipVertex b,
                             pl3::ClipVertex* crossing, double* along);
// Lengthens segment a-b by `by` at each end; a segment of no length stays.
void ExtendSegment(pl3::ClipVertex* a, pl3::ClipVertex* b, double by);

// ---- Shapes and cut-outs -------------------------------------------------------------------------

// Each unions a shape into the polygon; 0 when the clipper refused or failed
// (the polygon then stays as it was).
// A circle of n = max(20, trunc(radius x 2 pi / 365,760)) points, point k at
// k x 360 / n degrees.
int AddDiscToClipPolygon(pl3::ClipPolygon* polygon, double x, double y, double radius);
// The round ends caps asks for (bit 1 at (x1, y1), bit 2 at (x2, y2)), then
// the rectangle about the segment, its normal scaled to halfWidth.
int AddTrackOutlineToClipPolygon(pl3::ClipPolygon* polygon, double x1, double y1, double x2, double y2,
                                 double halfWidth, int caps);
// The polygon of the points; refused (0, the polygon unchanged) when the
// union would hold a contour of kAutocutVertexLimit vertices or more.
int AddPointsToClipPolygon(pl3::ClipPolygon* polygon, const pl3::ClipVertex* points, std::size_t count);

// Stores the contour (3 to 255 points, truncated) as a marked Plane Cutout on
// the layer when it comes within the layer's plane clearance of a plane of
// the display list on that layer. 1 when stored.
int InsertAutoCutout(const pl3::ClipContour& contour, std::uint8_t layer);
// A cut-out shaped as a track from (x1, y1) to (x2, y2); round ends whose
// outline would not fit a polygon record are drawn with fewer points. 1 when
// stored.
int InsertTrackShapedCutout(double x1, double y1, double x2, double y2, double halfWidth, std::uint8_t layer,
                            int caps);

// ---- Merging -----------------------------------------------------------------------------------

// Touching marked cut-outs of one layer, unioned.
struct CutoutGroup {
  pl3::ClipPolygon polygon;
  std::uint8_t layer = 0;
};
// Merges the marked Plane Cutouts of the display list that touch or overlap,
// layer by layer, deletes the marked cut-outs and stores each group's outer
// contours again (holes filled). Unmarked cut-outs stay as they are.
void MergeCutouts();
// Unions `start` and every marked cut-out it reaches through touching ones
// into the last group (a new group on the same layer when a union would grow
// too long), marking each in the index. Depth first in index order.
void MergeTouchingCutouts(DRCMember* start, DRCCell* layerCells, std::vector<CutoutGroup>* groups);
// The same with the layer's cells already gathered (MergeCutouts gathers
// them once a layer).
void MergeTouchingCutouts(DRCMember* start, const autocut::LayerCells& cells, std::vector<CutoutGroup>* groups);

// ---- Island pass -----------------------------------------------------------------------------------

// For each Plane of the design: its outline less the cut-outs of its layer
// and the copper near it grown by the clearance; each piece left whose area
// in square millimetres is below minimumArea / 1,440,000 gets an island cut.
// The index must hold the display list.
void CutSmallIslands(double minimumArea);
// Applies the operation with the item's copper outline grown by `growth`;
// kinds without an outline (holes, arcs, others) leave the polygon. 0 when
// the clipper failed.
int SubtractItemOutline(const DisplayItem* item, pl3::ClipPolygon* polygon, pl3::ClipOperation op, double growth);
// The outline SubtractItemOutline applies, as contours added to `shapes`
// without clipping (overlapping contours fill as one under the clipper's
// non-zero rule).
void AppendItemOutline(const DisplayItem* item, double growth, pl3::ClipPolygon* shapes);
// A marked cut-out over the contour (when within reach of a plane) and a
// marked linked cut of width field `edgeWidth` along each of its edges. 1
// when stored.
int InsertIslandCut(const pl3::ClipContour& contour, std::uint8_t layer, std::int32_t edgeWidth);
