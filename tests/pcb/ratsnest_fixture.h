// A board with placed symbols whose pads carry nets of a netlist, on the
// window's display list, for the ratsnest's tests: symbol definitions with
// pads at given points, instances placing them with {net, node} per pad, and
// nets with their nodes and connection groups.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pcb/board_generator.h"
#include "pcb/ratsnest.h"
#include "platform/responder.h"
#include "tests/draw/display_fixture.h"

namespace ratstest {

using Pin = GeneratedPin;

// Every message box shown while a test runs: "caption: text".
inline std::vector<std::string> g_messages;
inline int RecordMessage(HWND, const char* text, const char* caption, UINT) {
  g_messages.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
  return IDOK;
}

class RatsnestTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A symbol definition with one pad per point (Xref 1, 2, ... in order),
  // each a through pad unless `surface` (then a first-side surface pad).
  Tower* Definition(const std::vector<pl3::Point>& pads, bool surface = false);
  // An instance of the definition at (tx, ty) whose pad k has pins[k]; put
  // on the display list unless `put` is false.
  Tower* Place(const Tower* definition, std::int32_t tx, std::int32_t ty, const std::vector<Pin>& pins,
               bool put = true);
  // A net of the netlist with `nodes` nodes (Xref 1..nodes) and the flags.
  Tower* Net(std::uint32_t id, const char* name, std::uint32_t nodes, std::uint32_t flags = kNetRatsnestShown);
  // Stores a Sub Net list {n, group of node 0..n}.
  void Groups(const Tower* net, const std::vector<std::uint32_t>& groups);
  // Adds a stored line to the net (to see what a rebuild leaves).
  void AddLine(const Tower* net, const RatsNestInfo& line);

  // The net's stored lines, in store order.
  std::vector<RatsNestInfo> Lines(const Tower* net) const;
  // The lines as sorted node pairs.
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> Pairs(const std::vector<RatsNestInfo>& lines);
  // The rubber-band lines of the window.
  std::vector<RatsnestLine> BandLines() const;

  Tower* netlist = nullptr;
  std::uint32_t savedFlags[4] = {};
};

}  // namespace ratstest
