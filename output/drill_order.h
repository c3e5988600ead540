#pragma once
// The drilling order of one drill size: a tour along a minimum spanning tree
// of the holes (Prim's tree from the first hole, walked depth first), then
// one pass that undoes the crossings of the closed tour. The contour build
// runs it ten times over every drill group.
//
// Distances are Euclidean in world units, coordinates read as unsigned
// 32-bit values. They are computed when needed, never stored as a matrix, so
// a group of many thousand holes needs memory in proportion to its size.
// Running out of memory throws std::bad_alloc with the inputs unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/contour_state.h"

// The nodes of the list put in drilling order: the same nodes relinked, each
// given its new position as index and its box made afresh. Returns the new
// head.
DrillNode* OrderDrillGroup(DrillNode* list);

// Reorders the n nodes in place; on the way each node's index becomes its
// position in the input. Every node appears exactly once afterwards:
// a node the tree never reaches (it stands on the same spot as every node
// already in the tree, so its only edges have length 0) follows the first
// reached node at its position; one too far from every other (more than
// 4294967295 units) follows the tour, in the tree order of its own part.
// When the new closed tour would be longer than the order given, the order
// given is kept.
void OrderDrillPath(DrillNode* nodes, std::size_t n);

// No parent in the tree (the root, and nodes the tree never reached).
constexpr std::uint32_t kNoDrillParent = 0xFFFFFFFF;

// The children of each node of the tree, in ascending index order, as first
// child and next sibling links (kNoDrillParent ends a chain).
struct DrillTree {
  std::vector<std::uint32_t> firstChild;
  std::vector<std::uint32_t> nextSibling;
};
// The tree made of the parent links; parent[i] is kNoDrillParent for a root.
DrillTree MakeDrillTree(const std::vector<std::uint32_t>& parent);
// Prim's tree over the nodes from node 0: parent[i] is the node through which
// node i joined, kNoDrillParent for node 0 and for nodes joined by no edge of
// length above 0 and below 4294967295. On equal keys the lowest index joins
// first.
std::vector<std::uint32_t> BuildDrillTree(const DrillNode* nodes, std::size_t n);
// Appends the node and its subtree in preorder, children in ascending index
// order, to out (a heap stack: a chain of many thousand nodes is fine).
void AppendTreePreorder(std::uint32_t root, const DrillTree& tree, std::vector<std::uint32_t>* out);

// One pass over the closed tour: where the segment from node i to node i + 1
// crosses the segment from node j to node j + 1 (i and j not neighbours), the
// nodes lo + 1 to hi are reversed, the array changing under the running
// loops.
void RemovePathCrossings(DrillNode* nodes, std::size_t n);
// True when segment a-b meets segment c-d, touching at an end included;
// parallel segments do not cross.
bool SegmentsCross(const DrillNode& a, const DrillNode& b, const DrillNode& c, const DrillNode& d);
// The box of a drill: {x - r, y - r, x + r, y + r}, wrapping as 32-bit words.
pl3::Box DrillBox(std::int32_t x, std::int32_t y, std::uint32_t radius);
// The distance between two drill centres in world units.
double DrillDistance(const DrillNode& a, const DrillNode& b);
// The closed tour's length in millimetres, the step from the last node back
// to the first included.
double DrillPathLength(const DrillNode* nodes, std::size_t n);
