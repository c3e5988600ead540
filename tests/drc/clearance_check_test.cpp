// The clearance check over a PCB window's real display list and the copper
// index: which pairs are too close, under which rule, and what each leaves.
#include "drc/clearance_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/consoles.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_options.h"
#include "drc/drc_rules.h"
#include "objects/info_boxes.h"
#include "objects/payload_access.h"
#include "tests/drc/drc_fixture.h"

namespace clearancetest {

using namespace drctest;

// Lays two parallel tracks a chosen distance apart, runs the clearance check and compares its
// return value, the info boxes in the design and the lines in the console. Distances are multiples
// of this constant, in world units. Check builds the copper index from the current display list,
// so tracks must be placed and flagged before it is called. All cases share one window and design,
// so each starts by clearing what the last one left.
constexpr std::int32_t kThou = 36576;

class ClearanceCheck : public NetlistTest {
 protected:
  // The base class goes first because the pane and the nets need its design and window. The ids 7
  // and 8 are the ones the case table gives its tracks.
  void SetUp() override {
    NetlistTest::SetUp();
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    window->Console = &pane;
    AddNet("A", 7, 1);
    AddNet("B", 8, 1);
    ResetViolationMarkers();
  }
  // The window lets go of the pane before the pane's lines are released, and the base class comes
  // last.
  void TearDown() override {
    FreeDRCBins();
    window->Console = nullptr;
    ReleaseTower(&pane.lines);
    NetlistTest::TearDown();
  }
  // Does not free an earlier index itself; the case loop does that after each run.
  int Check() {
    ClearDRCBins();
    BuildDRCBins(List(), &window->layerTable);
    return CheckClearances(nullptr, nullptr);
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    Tower* hiers = GetChildTower(design, Type_InfoBoxHier);
    while (hiers && FindNextEntity(hiers)) {
      EXPECT_EQ(InfoBoxKind(hiers), 1u);
      texts.push_back(InfoBoxText(hiers));
    }
    ReleaseTower(&hiers);
    return texts;
  }
  // Keeps only lines whose flags equal the argument exactly; a line without a flags record is
  // skipped.
  std::vector<std::string> Lines(std::uint32_t flags) {
    std::vector<std::string> out;
    Tower* lines = GetChildTower(pane.lines, Type_ConsoleLine);
    while (lines && FindNextEntity(lines)) {
      const std::uint8_t* f = ChildPayloadOfAtLeast(lines, Type_ConsoleLineFlags, 4);
      const auto* text = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineText, 1));
      if (f && ReadU32(f, 0) == flags) out.emplace_back(text ? text : "");
    }
    ReleaseTower(&lines);
    return out;
  }
  // One rule that only holds copper to the board outline, at 10 thou.
  void OutlineRuleOnly() {
    Tower* set = InsertEmptyEntity(design, Type_DRCRuleSet);
    const DRCRule stored{1, kRuleAnyNets, 1, kRuleUnitThou};
    Tower* rule = InsertEntity(set, sizeof stored, Type_DRCRule, &stored);
    AddText(rule, Type_Name, "Outline");
    AddWords(rule, Type_DRCRuleClearance, {10 * kThou});
    Tower* sources = InsertEmptyEntity(rule, Type_DRCRuleSources);
    // With the outline on one side and copper on the other, a pair of tracks matches no rule.
    AddWords(sources, Type_DRCObjectClass, {DRCClass_BoardOutline});
    Tower* targets = InsertEmptyEntity(rule, Type_DRCRuleTargets);
    AddWords(targets, Type_DRCObjectClass, {DRCClass_Copper});
    for (Tower* t : {sources, targets, rule, set}) ReleaseTower(&t);
  }

  ConsolePane pane{};
};

// The limit is exclusive: 8 thou is 292608 units, so 292607 is too close and 292608 passes. With
// no matching rule, even 9 thou is reported, though the default rule accepts it.
TEST_F(ClearanceCheck, PairsAreMeasuredAgainstTheirRule) {
  struct Case {
    const char* name;
    std::uint32_t netA, netB;
    std::int32_t apart;  // centre lines, world units (the tracks have no width)
    bool outlineRuleOnly;
    std::uint32_t excludedFlag;
    std::vector<std::string> boxes;
    std::vector<std::string> lines;
  } cases[] = {
      {"different nets 7 thou", 7, 8, 7 * kThou, false, 0, {"Too close (Default Rule)"},
       {"Too close \"Default Rule\" (Nets A and B)"}},
      {"different nets one unit under the 8 thou", 7, 8, 8 * kThou - 1, false, 0, {"Too close (Default Rule)"},
       {"Too close \"Default Rule\" (Nets A and B)"}},
      {"different nets exactly 8 thou", 7, 8, 8 * kThou, false, 0, {}, {}},
      {"different nets 9 thou", 7, 8, 9 * kThou, false, 0, {}, {}},
      {"same net touching", 7, 7, 0, false, 0, {}, {}},
      {"no rule matches", 7, 8, 9 * kThou, true, 0, {"Too close (No matching rule)"},
       {"Too close \"No matching rule\" (Nets A and B)"}},
      {"one item out of the checks", 7, 8, 7 * kThou, false, kItemKeepout, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteChildEntities(design, Type_DRCRuleSet);
    DeleteChildEntities(design, Type_InfoBoxHier);
    DeleteChildEntities(pane.lines, Type_ConsoleLine);
    DeleteChildEntities(design, Type_Track);
    FreeDisplayList(List());
    // The old list has just been freed, so the window needs a new one before any track is put.
    window->Display = NewDisplayList();
    if (c.outlineRuleOnly) OutlineRuleOnly();
    else CreateDefaultDRCRules(design);
    DisplayItem* a = PutTrack(1, M, 2 * M, 3 * M, 2 * M, 0, c.netA, 1);
    PutTrack(1, M, 2 * M + c.apart, 3 * M, 2 * M + c.apart, 0, c.netB, 1);
    // Set before Check, which builds the index and runs the comparison.
    a->flags |= c.excludedFlag;
    EXPECT_EQ(Check(), c.boxes.empty() ? 1 : 0);
    EXPECT_EQ(Boxes(), c.boxes) << "each pair once";
    EXPECT_EQ(Lines(258), c.lines);
    // Index members point at display items, so the index goes before the next case frees the
    // display list.
    FreeDRCBins();
  }
}

}  // namespace clearancetest
