// A board for the thermal break tests: placed symbols with round through
// pads carrying a netlist's nets, planes with nets, the default clearance
// rules, two line sizes, and dialog 1153 answered by a hook (Run unless the
// test says otherwise).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "pcb/thermal_breaks.h"
#include "platform/dialog_hooks.h"
#include "tests/pcb/ratsnest_fixture.h"

namespace thermaltest {

constexpr std::int32_t T = 36576;          // one thou
constexpr std::int32_t C = 1000 * T;       // the middle of the test boards
constexpr std::int32_t kPadRadius = 30 * T;
constexpr std::int32_t kClearance = 365760;  // the default plane clearance, 10 thou
constexpr int kRun = 3343;

// One stored thermal break.
struct Break {
  std::uint8_t layer;
  pl3::Point from, to;
  std::uint32_t net, node;
  bool automatic;
  std::int32_t halfWidth;
  std::uint32_t sizeIndex;
};
bool operator==(const Break& a, const Break& b);
void PrintTo(const Break& b, std::ostream* out);

// The texts of a list box or combo box of a dialog, with the control's
// count, text and text length messages.
std::vector<std::string> ControlTexts(HWND dialog, int id, UINT count, UINT get, UINT length);

// Prong end for angle index k about (x, y) at the given length.
pl3::Point End(std::int32_t x, std::int32_t y, std::int32_t length, int k);

class ThermalTest : public ratstest::RatsnestTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A placed symbol of one round through pad at (x, y) with the net and node.
  Tower* Pad(std::uint32_t net, std::uint32_t node, std::int32_t x, std::int32_t y, std::int32_t radius = kPadRadius);
  // A placed part of two round plated through pads "1" and "2", 100 thou apart
  // along x from (x, y), with its designator and their {net, node}.
  Tower* Part(const char* designator, std::int32_t x, std::int32_t y, const std::vector<ratstest::Pin>& pins,
              std::int32_t radius = kPadRadius);
  // A placed part of one pad "1" at (x, y) whose copper is a short thick
  // track on the top copper, a surface pad or not, with its designator.
  Tower* FlatPart(const char* designator, std::int32_t x, std::int32_t y, ratstest::Pin pin, bool surface);
  // A plane of the net over the box on the layer, on the display list.
  Tower* Plane(std::uint8_t layer, const pl3::Box& box, std::uint32_t net);
  // A square plane of the net, `half` about the middle.
  Tower* PlaneAbout(std::uint8_t layer, std::int32_t half, std::uint32_t net);
  // A track of the net and node on the layer, on the display list.
  Tower* TrackOf(std::uint8_t layer, pl3::Point from, pl3::Point to, std::int32_t halfWidth, std::uint32_t net,
                 std::uint32_t node = 0);
  // A via of the net and node at the point, land radius `land`.
  Tower* ViaOf(pl3::Point at, std::int32_t land, std::uint32_t net, std::uint32_t node);

  // Auto Thermal Break as the command runs it, the dialog answered by `hook`
  // (Run when empty).
  void Run(pl3::DialogHook hook = {});
  // The settings record (created with the defaults).
  ThermalSettings& Settings();

  // The design's thermal breaks, sorted.
  std::vector<Break> Breaks();
  // The texts of the design's info boxes.
  std::vector<std::string> InfoBoxes();
  // The texts of the board's log lines, oldest first.
  std::vector<std::string> LogLines();

  ConsolePane pane{};

  // Gives the instance its designator and puts it on the display list.
  Tower* Designated(Tower* instance, const char* designator);

  bool dialogShown = false;
  std::map<std::int32_t, Tower*> definitions;  // by pad radius
};

}  // namespace thermaltest
