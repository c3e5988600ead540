// The copper index of the rule checker: the display-list items of each copper
// layer gathered into cells whose boxes cover their members, so that the
// neighbours of an item are found by looking at the few cells near it rather
// than at every item of the board. One index exists at a time (module state);
// a check, a flood or a plane pass clears it, builds it, uses it and frees it.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/types.h"

struct DisplayItem;
struct DisplayList;
struct LayerTable;

// The checks read the display list's items as they are: a DRCItem is a
// display item (draw/display_list.h) with its kind, box, entity, layer and
// flags; work[0] and work[1] carry the net and node a check has prepared.
using DRCItem = DisplayItem;

constexpr int kDRCLayerHeads = 33;  // index 0 holds no cells; 1 top copper, 32 bottom copper
// The reach of a neighbour search: one thou in world units.
constexpr std::int32_t kDRCSearchMargin = 36576;

// One item entered on one layer.
struct DRCMember {
  std::uint8_t layer;
  std::uint8_t visited;     // set by a flood or a walk; cleared by ClearDRCVisitedMarks
  std::uint8_t secondFlag;  // a second mark, cleared with the first
  std::uint8_t spare;
  std::uint32_t runIndex;   // the flood that visited the member, 0 before any
  DisplayItem* item;
  DRCMember* ring;          // the same item on its next layer, or the next member of the same placed
                            // pad's copper (circular), or null
  DRCMember* next;          // the next member of the cell
};

// A group of neighbouring members of one layer.
struct DRCCell {
  pl3::Box box;             // covers every member's item box
  DRCMember* first;
  DRCCell* next;
};

struct DRCObjectIndex {
  DRCCell* layers[kDRCLayerHeads];
  double cellAreaLimit;     // a cell may not grow past this area (world units squared)
};

// The index (module state).
extern DRCObjectIndex DRCBins;

// Forgets every cell without freeing (the start of a build).
void ClearDRCBins();
// Fills the index with the copper items of the list's holes, planes and
// general lists; the layer table says which layers are in use. An item on
// several layers (a via, a plated hole, a pad's shape on every inner layer)
// is a ring of members, and the members of all the items of one placed pad
// are one ring: the pad's copper on each of its layers is one conductor.
void BuildDRCBins(const DisplayList* list, const LayerTable* layers);
// Fills the index with the plane cut-outs (kind 9) of the list, each on its
// own copper layer 1 to 32.
void BuildPlaneCutoutBins(const DisplayList* list, const LayerTable* layers);
// Frees every member and cell and leaves the index empty.
void FreeDRCBins();
// The member of the item on the first layer that holds it (searching cells
// within one thou of its box), or null.
DRCMember* FindInDRCBins(const DisplayItem* item);
// Appends to `out` the members of the layer (1 to 32) that a walk of its
// cells from the head meets near the box: those whose cell and whose item
// box each lie within one thou of it, in the walk's order (cells in list
// order, members in cell order). Answered from a grid over the layer's
// members that is made on the first question after the index changes, so a
// flood over the board asks in time that grows with what it finds, not with
// the board.
void AppendNearDRCMembers(int layer, const pl3::Box& box, std::vector<DRCMember*>* out);
// The same for a margin of its own (0 or more): the members whose cell and
// whose item box each come within `margin` of the box. The grid's buckets
// are sized by the layer's members (about one a bucket on average), so the
// question costs what lies near the box however large the board.
void AppendNearDRCMembers(int layer, const pl3::Box& box, std::int32_t margin, std::vector<DRCMember*>* out);
// Clears both marks (and the run index) of every member of layers 1 to 32.
void ClearDRCVisitedMarks();
// The number of members on a layer (1 to 32), 0 for other layers.
std::uint32_t CountDRCMembers(int layer);

// 1 when the two boxes, each grown by margin on every side, overlap
// (inclusive bounds).
int BoxesOverlapWithMargin(const pl3::Box& a, const pl3::Box& b, std::int32_t margin);
// 1 when the box covering both the cell and itemBox stays below the area limit.
int CellMayGrow(const DRCCell& cell, const pl3::Box& itemBox, double areaLimit);
// The position for a violation line over `count` items: the centres of their
// boxes summed, halved after each item but the first, truncated.
pl3::Point ViolationMidpoint(const DisplayItem* const* items, int count);
