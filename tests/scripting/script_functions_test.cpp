// The module's iterators and look-ups.
#include <gtest/gtest.h>

#include <cstring>

#include "objects/size_table.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/shell_execute.h"
#include "scripting/script_module.h"
#include "tests/scripting/script_fixture.h"
#include "ui/size_dialogs.h"

namespace {

constexpr int kSelectLayerRows = 51;  // the Select Layer dialog's list

class ScriptFunctions : public scripttest::ScriptBoard {};

TEST_F(ScriptFunctions, AllGraphicsWalksIntoSymbolsAndPassesArcsAndPolygonsOver) {
  AddPolygon();
  AddSymbol();
  AddArc();
  AddTrack(1000);
  Run("for g in pl.allgraphics() do print(g:getproperties().type) end");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"line", "symbol", "designator", "attributelocator"}));
}

TEST_F(ScriptFunctions, AllGraphicsOnAnEmptyDesignEndsAtOnce) {
  Run("local n = 0\nfor g in pl.allgraphics() do n = n + 1 end\nprint(n)");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"0"}));
}

TEST_F(ScriptFunctions, AbandonedAndFinishedIteratorsReleaseEveryHandle) {
  AddTrack(1000);
  AddSymbol();
  AddTrack(2000);
  // Broken out of inside the symbol, kept graphics, a finished walk, and a
  // collection in the middle of a walk.
  Run("local kept = {}\n"
      "for g in pl.allgraphics() do kept[#kept + 1] = g if g:getproperties().type == 'designator' then break end end\n"
      "for g in pl.allgraphics() do collectgarbage() end\n"
      "local it = pl.allgraphics()\nit()\nit = nil\ncollectgarbage()\n");
  EXPECT_TRUE(Lines().empty()) << Texts().front();
  EXPECT_EQ(ScriptTowersHeld(), 0);
}

TEST_F(ScriptFunctions, ACollectionInTheMiddleOfARunReleasesAnAbandonedIterator) {
  AddTrack(1000);
  AddSymbol();
  // The size dialog's hook reads the count while the script is still running.
  std::int64_t heldDuringRun = -1;
  pl3::SetDialogHook("SELECTSIZEDLG", [&](HWND dialog) {
    heldDuringRun = ScriptTowersHeld();
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run("local kept = pl.allgraphics()()\n"
      "local it = pl.allgraphics()\nit()\nit()\nit = nil\ncollectgarbage()\n"
      "pl.selectsize('line', 'x')\nprint(kept:getproperties().type)");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"line"}));
  EXPECT_EQ(heldDuringRun, 1);  // only the Graphic still referenced
  EXPECT_EQ(ScriptTowersHeld(), 0);
}

TEST_F(ScriptFunctions, StringCompareSplitPathAndTheirArgumentErrors) {
  Run("print(pl.stringcompare('R2', 'R10') < 0, pl.stringcompare('R10', 'R2') > 0, pl.stringcompare('C1', 'C1'))\n"
      "local p = pl.splitpath('C:\\\\boms\\\\out.csv')\n"
      "print(p.drive, '|', p.dir, '|', p.filename, '|', p.extension)\n"
      "p = pl.splitpath('noext')\nprint('[', p.drive, '|', p.dir, '|', p.filename, '|', p.extension, ']')\n"
      "print(pcall(pl.stringcompare, 'a'))\n"
      "print(pcall(pl.splitpath))\n"
      "print(pcall(pl.browseforfile, 'a', {}, 'csv'))\n");
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "truetrue0");
  EXPECT_EQ(texts[1], "C:|\\boms\\|out|.csv");
  EXPECT_EQ(texts[2], "[||noext|]");
  for (int i = 3; i < 6; ++i) EXPECT_EQ(texts[i].rfind("false", 0), 0u) << texts[i];
}

TEST_F(ScriptFunctions, SelectSizeOpensTheKindsListWhateverItsCase) {
  AddLineSize(10, 0);
  AddLineSize(0.25, 2);
  int listed = -1;
  char caption[64] = {};
  pl3::SetDialogHook("SELECTSIZEDLG", [&](HWND dialog) {
    listed = static_cast<int>(SendDlgItemMessageA(dialog, kSelectSizeList, LB_GETCOUNT, 0, 0));
    GetWindowTextA(dialog, caption, sizeof caption);
    pl3::PickDialogListItem(dialog, kSelectSizeList, 1);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Run("print(pl.selectsize('LINE', 'Width'))\nprint(select('#', pl.selectsize('arc', 'x')))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(listed, 2);
  EXPECT_STREQ(caption, "Width");
}

TEST_F(ScriptFunctions, ACancelledSizeOrLayerChoiceGivesNothing) {
  Run("print(select('#', pl.selectsize('via', 'Via')))\nprint(select('#', pl.selectlayer()))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(ScriptFunctions, SelectLayerGivesTheNameOfTheChosenRowsLayer) {
  LPARAM chosen = -1;
  pl3::SetDialogHook("SELECTLAYERDLG", [&](HWND dialog) {
    pl3::PickDialogListItem(dialog, kSelectLayerRows, 1);
    chosen = SendDlgItemMessageA(dialog, kSelectLayerRows, LB_GETITEMDATA, 1, 0);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Run("print(pl.selectlayer())");
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{block->layerTable.layers[chosen].name}));
}

TEST_F(ScriptFunctions, ClearHighlightsClearsTheFlagsAndHighlightCopperNeedsAView) {
  Tower* track = AddTrack(1000);
  TowerEntity(track)->flags |= kEntityHighlighted;
  Run("print(pl.allgraphics()():getproperties().highlighted)\npl.clearhighlights()\n"
      "print(pl.allgraphics()():getproperties().highlighted, ' ', pl.highlightcopper())");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"true", "false false"}));
  EXPECT_EQ(TowerEntity(track)->flags & kEntityHighlighted, 0);
}

TEST_F(ScriptFunctions, GetClosestSymbolIsNilInABoardWindow) {
  AddSymbol();
  Run("print(pl.getclosestsymbol() == nil, select('#', pl.getclosestsymbol()))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"true1"}));
}

TEST_F(ScriptFunctions, GetSymbolFindsTheSymbolOfADesignatorOrByItsName) {
  AddTrack(1000);
  AddSymbol();
  Run("for g in pl.allgraphics() do local s = pl.getsymbol(g)\n"
      "  print(g:getproperties().type, '>', s and s:getproperties().designator or '-') end\n"
      "print(pl.getsymbol('r1'):getproperties().type, select('#', pl.getsymbol('R9')), select('#', pl.getsymbol({})))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"line>-", "symbol>-", "designator>R1", "attributelocator>R1",
                                               "symbol00"}));
}

TEST_F(ScriptFunctions, ShellExecuteOpensTextsAndNumbersOnly) {
  pl3::ClearResponderRecords();
  Run("pl.shellexecute('http://example.com/a?b')\npl.shellexecute(12)\npl.shellexecute({})\npl.shellexecute()");
  std::vector<std::string> opened;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::ShellOpen) opened.push_back(r.caption + " " + r.text);
  EXPECT_EQ(opened, (std::vector<std::string>{"open http://example.com/a?b", "open 12"}));
}

}  // namespace
