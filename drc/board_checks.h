// The board checks of a design rule check run that follow the connection and
// clearance checks: pad masks, keepouts, via layer pairs, placement outlines,
// star-earth joins, and the board against its netlist (routing, placed and
// missing symbols). Each reports as report lines to the run's progress
// dialog, console lines of kind 1 in the active design's log pane and, where
// it has a board position, an info box of kind 1.
//
// The checks read the active window's design and display list; those that
// flood copper use the copper index (drc/drc_bins.h) the run has built.
// Every check returns 1 when it passed and 0 when it failed, except where
// said otherwise.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/win_types.h"

struct Tower;
struct DRCMember;

// ---- Masks, keepouts, vias, placement, star earths --------------------------------------

// Warnings for the pads of placed symbols that lack a top resist, a bottom
// resist (through-hole pads) or a paste mask (surface-mount pads). They
// never fail the run.
void ReportMissingMasks(HWND dialog, const Tower* design);

// Keepouts of type 41 (every object), 42 (vias), 49 (wiring) and 43
// (placement outlines): each object touching one is marked. They only mark
// and always return 1.
int CheckObjectKeepouts(HWND dialog);
int CheckViaKeepouts(HWND dialog);
int CheckWiringKeepouts(HWND dialog);
int CheckPlacementKeepouts(HWND dialog);

// Every via must span a layer pair of the design's Board Setup list ("Illegal
// Layer Pairs"); 0 when one does not, or when the design has no list.
int CheckViaLayerPairs(HWND dialog);

// Placement outlines on one layer that touch ("Placement Conflict").
int CheckPlacementConflicts(HWND dialog);

// Every star-earth track whose touching copper joins more than one net names
// those nets in the report. No result.
void ReportStarEarthNets(HWND dialog);

// The flood of the star-earth report: marks member visited and adds to nets,
// once each, the non-zero net of every item the touching copper reaches
// (star-earth tracks add none). Items that do not conduct end the flood.
void CollectTouchingNets(DRCMember* member, std::vector<std::uint32_t>* nets);

// ---- The board against its netlist -------------------------------------------------------

// 1 when every net of the active design's netlist is fully routed (and when
// there is no netlist). A named net that is not reports itself and its
// unrouted pins. The walk stops after the net in hand once *cancelFlag is
// non-zero.
int CheckNetsFullyRouted(HWND dialog, const volatile std::uint32_t* cancelFlag);
// 1 when every Imported Designator of the netlist is carried by a placed
// symbol (designators compare case-sensitively).
int CheckAllSymbolsPlaced();
// 1 when some placed symbol carries a designator the netlist lacks: note the
// sense, 1 is a finding.
int CheckPlacedSymbolsInNetlist();
