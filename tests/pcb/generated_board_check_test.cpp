// Generated boards with a netlist are laid out as a designer's: each pad's
// tracks and vias lie about it and carry its net, so the whole design rule
// check runs on them, every step. Each board of the table is checked in its
// window as the command runs it: the log of every step, no marker, no copper
// left without a net, and each copper item on the net the generator gave it
// (the check clears the nets and its flood writes them again). The board of
// scattered copper (conflicts) stops at the connection check.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/consoles.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/design_rule_check.h"
#include "drc/drc_progress_dialog.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "platform/controls.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"
#include "tests/pcb/pcb_window_fixture.h"
#include "tests/support/console_texts.h"
#include "tests/support/test_windows.h"

namespace {

using pcbtest::PcbWindowTest;

std::uint64_t CountOf(const Tower* t, std::uint16_t code) {
  std::uint64_t n = 0;
  Tower* children = GetChildTower(t, code);
  while (children && FindNextEntity(children)) ++n;
  ReleaseTower(&children);
  return n;
}

// The report list of the last check, as its end left it.
std::vector<std::string> g_report;

// Reads the report, then presses Close (the run's final wait).
void CALLBACK PressClose(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (HWND dialog = FindWindowA(nullptr, "Design rule check progress")) {
    g_report = TestListBoxTexts(GetDlgItem(dialog, kDRCReportList));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kDRCButton, BN_CLICKED), 0);
  }
}

// The report's warnings of a pad's missing solder resist.
std::size_t MissingResists(const std::vector<std::string>& report) {
  return static_cast<std::size_t>(std::count_if(report.begin(), report.end(), [](const std::string& line) {
    return line.rfind("WARNING: No Top Resist on ", 0) == 0 || line.rfind("WARNING: No Bottom Resist on ", 0) == 0;
  }));
}

// The net of every track and hole directly under the design, by entity.
std::map<const Entity*, std::uint32_t> CopperNets(const Tower* design) {
  std::map<const Entity*, std::uint32_t> nets;
  for (std::uint16_t code : {Type_Track, Type_Hole}) {
    Tower* all = GetChildTower(design, code);
    while (all && FindNextEntity(all)) nets[TowerEntity(all)] = GetEntityNetId(all, kNetIdFirst);
    ReleaseTower(&all);
  }
  return nets;
}

class GeneratedBoardCheck : public PcbWindowTest {
 protected:
  // The board of the request in a new window of its layers, listed for the
  // check; null when it was not made.
  HWND Board(const BoardRequest& request) {
    RegisterProgramWalkHandlers();  // the display list is built as the program builds it
    HWND window = NewBoard(std::to_string(request.layers).c_str());
    if (!window) return nullptr;
    CurrentWindowData* w = Block(window);
    std::string error;
    EXPECT_TRUE(GenerateBoardItems(*w, request, &error)) << error;
    ActiveWindowData = w;
    w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
    EXPECT_NE(w->Display, nullptr);
    return window;
  }
  std::vector<std::string> Log(HWND window) {
    return pl3test::ConsoleTexts(static_cast<const ConsolePane*>(Block(window)->Console));
  }
  void Check(HWND window) {
    g_report.clear();
    pl3::PushButtonAnswer(IDNO);  // no markers past the hundredth
    SetTimer(nullptr, 0, 1, &PressClose);
    RunDesignRuleCheck(window);
    pl3::ClearResponderRecords();
  }
  static bool Has(const std::vector<std::string>& log, const char* text) {
    return std::find(log.begin(), log.end(), text) != log.end();
  }
};

TEST_F(GeneratedBoardCheck, ALaidOutBoardPassesEveryCheckWithItsCopperOnItsPadsNets) {
  struct Case {
    const char* what;
    std::uint64_t tracks, vias, pads, layers, nets, symbols, dense = 0;
  } cases[] = {
      {"realistic: eight tracks and a via a pad, four layers", 1600, 200, 200, 4, 20, 0},
      {"fewer vias than pads: the others keep to the top layer", 900, 40, 120, 4, 12, 0},
      {"more tracks than a ring holds", 3000, 100, 100, 4, 10, 0},
      {"one copper layer", 500, 50, 100, 1, 25, 0},
      {"two layers, symbols of several rows", 1200, 150, 150, 2, 15, 9},
      {"pads without tracks", 30, 48, 48, 2, 6, 0},
      // Each pad of the block exactly the clearance from its neighbours.
      {"a dense block beside the board, at the clearance limit", 1600, 200, 200, 4, 20, 0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRequest request;
    request.tracks = c.tracks;
    request.vias = c.vias;
    request.pads = c.pads;
    request.layers = c.layers;
    request.nets = c.nets;
    request.symbols = c.symbols;
    request.dense = c.dense;
    request.planes = std::min<std::uint64_t>(2, c.layers);
    request.seed = c.tracks;
    HWND window = Board(request);
    ASSERT_NE(window, nullptr);
    const Tower* design = Block(window)->design;
    EXPECT_EQ(CountOf(design, Type_Track), c.tracks);
    EXPECT_EQ(CountOf(design, Type_Hole), c.vias);
    EXPECT_EQ(CountOf(design, Type_Plane), request.planes);
    const std::map<const Entity*, std::uint32_t> generated = CopperNets(design);
    ASSERT_EQ(generated.size(), c.tracks + c.vias);
    for (const auto& [entity, net] : generated) ASSERT_NE(net, 0u) << "all copper carries a net";

    Check(window);
    const std::vector<std::string> log = Log(window);
    for (const char* step : {"Connection check passed.", "Plane check skipped.", "Clearance check passed.",
                             "Via check passed.", "Design rule check was incomplete."})
      EXPECT_TRUE(Has(log, step)) << step;
    EXPECT_FALSE(Has(log, "Connection check failed."));
    EXPECT_EQ(CountOf(design, Type_InfoBoxHier), 0u) << "nothing to mark";
    ASSERT_FALSE(g_report.empty()) << "the report was read at the run's end";
    EXPECT_EQ(MissingResists(g_report), 0u) << "every pad opens the resist on both sides";
    // The check cleared every net and its flood gave each item its pad's.
    const std::map<const Entity*, std::uint32_t> checked = CopperNets(design);
    std::size_t differ = 0;
    for (const auto& [entity, net] : checked) differ += generated.count(entity) && generated.at(entity) != net;
    EXPECT_EQ(checked.size(), generated.size());
    EXPECT_EQ(differ, 0u) << "every item reached from its pad, on the pad's net";
    SendMessageA(window, WM_CLOSE, 0, 0);
  }
}

TEST_F(GeneratedBoardCheck, ScatteredCopperJoinsNetsAndStopsTheCheck) {
  BoardRequest request = RealisticBoardRequest(2'000, 3);
  request.conflicts = true;
  HWND window = Board(request);
  ASSERT_NE(window, nullptr);
  const Tower* design = Block(window)->design;
  for (const auto& [entity, net] : CopperNets(design)) ASSERT_EQ(net, 0u) << "scattered copper carries no net";
  Check(window);
  const std::vector<std::string> log = Log(window);
  EXPECT_TRUE(Has(log, "Connection check failed.")) << ::testing::PrintToString(log);
  EXPECT_FALSE(Has(log, "Clearance check passed.") || Has(log, "Clearance check failed."));
  EXPECT_GT(CountOf(design, Type_InfoBoxHier), 0u);
  // The muddle's pads are made as they always were: without resist openings.
  EXPECT_EQ(MissingResists(g_report), 2 * request.pads);
  SendMessageA(window, WM_CLOSE, 0, 0);
}

// The layers of each pad stack's shapes, stack by stack in store order.
std::vector<std::vector<int>> PadStackLayers(const Tower* design) {
  std::vector<std::vector<int>> stacks;
  Tower* definitions = GetChildTower(design, Type_SymbolDefinition);
  while (definitions && FindNextEntity(definitions)) {
    Tower* stack = GetChildTower(definitions, Type_PadStackDefinition);
    while (stack && FindNextEntity(stack)) {
      std::vector<int>& layers = stacks.emplace_back();
      Tower* entries = GetChildTower(stack, Type_PadStackLayerInfo);
      while (entries && FindNextEntity(entries))
        if (const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(entries), 5)) layers.push_back(p[4]);
      ReleaseTower(&entries);
      std::sort(layers.begin(), layers.end());
    }
    ReleaseTower(&stack);
  }
  ReleaseTower(&definitions);
  return stacks;
}

TEST_F(GeneratedBoardCheck, PadsOpenTheResistOnBothSidesButOnABoardOfScatteredCopper) {
  struct Case {
    const char* what;
    std::uint64_t nets;
    bool conflicts;
    std::vector<int> layers;
  } cases[] = {
      {"laid out on nets", 10, false, {Layer_Top, Layer_TopSolderResist, Layer_BottomSolderResist}},
      {"no netlist", 0, false, {Layer_Top, Layer_TopSolderResist, Layer_BottomSolderResist}},
      {"scattered over the nets", 10, true, {Layer_Top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRequest request = RealisticBoardRequest(1'000, 5);
    request.nets = c.nets;
    request.conflicts = c.conflicts;
    request.symbols = 7;  // definitions of 14 and 15 pads
    HWND window = Board(request);
    ASSERT_NE(window, nullptr);
    const std::vector<std::vector<int>> stacks = PadStackLayers(Block(window)->design);
    EXPECT_EQ(stacks, std::vector<std::vector<int>>(2, c.layers));
    SendMessageA(window, WM_CLOSE, 0, 0);
  }
}

TEST(GeneratedBoardRequest, ALaidOutBoardThatWouldLeaveTheWorldIsRefused) {
  BoardRequest request;
  request.tracks = 100;
  request.pads = 50'000;
  request.nets = 1000;
  EXPECT_NE(BoardRequestProblem(request).find("past the edge of the world"), std::string::npos);
  request.conflicts = true;  // scattered, the same pads fit: they may overlap
  EXPECT_EQ(BoardRequestProblem(request), "");
}

TEST(GeneratedBoardRequest, ALaidOutBoardHasRoomForOneViaAPad) {
  BoardRequest request = RealisticBoardRequest(1'000, 1);
  EXPECT_EQ(BoardRequestProblem(request), "");
  ++request.vias;
  EXPECT_NE(BoardRequestProblem(request).find("one via a pad"), std::string::npos);
  request.conflicts = true;
  EXPECT_EQ(BoardRequestProblem(request), "");
}

}  // namespace
