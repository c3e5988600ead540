// The module's iterators and look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "objects/size_table.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/shell_execute.h"
#include "scripting/script_module.h"
#include "scripting/script_watchdog.h"
#include "tests/scripting/script_fixture.h"
#include "ui/size_dialogs.h"
#include "tests/support/wait_limits.h"

namespace {

// Runs short Lua scripts on a board the fixture builds and checks what they print, for the
// functions of pl that walk the design, ask the user through dialogs, look up symbols and open
// files. Each test places its items first and sets a hook for a dialog whose answer it chooses,
// because Run comes back only when the script has ended. Results arrive through Texts() or through
// variables that a hook fills by reference while its dialog is open. The handle tests also read
// ScriptTowersHeld(), which must be back at zero after the run.
constexpr int kSelectLayerRows = 51;  // the Select Layer dialog's list

class ScriptFunctions : public scripttest::ScriptBoard {};

TEST_F(ScriptFunctions, AllGraphicsWalksIntoSymbolsAndPassesArcsAndPolygonsOver) {
  AddPolygon();
  AddSymbol();
  AddArc();
  AddTrack(1000);
  Run("for g in pl.allgraphics() do print(g:getproperties().type) end");
  // The track is placed last yet printed first, so the walk does not follow the order of adding.
  // The symbol is followed directly by its own designator and attribute.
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
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty vector here.
  EXPECT_TRUE(Lines().empty()) << Texts().front();
  // The Graphics in `kept` are still referenced when the script's last line is done, so reaching
  // zero needs the end of the run to release them, not only the collections inside it.
  EXPECT_EQ(ScriptTowersHeld(), 0);
}

TEST_F(ScriptFunctions, ACollectionInTheMiddleOfARunReleasesAnAbandonedIterator) {
  AddTrack(1000);
  AddSymbol();
  // The size dialog's hook reads the count while the script is still running.
  std::int64_t heldDuringRun = -1;
  pl3::SetDialogHook("SELECTSIZEDLG", [&](HWND dialog) {
    heldDuringRun = ScriptTowersHeld();
    // The script waits inside selectsize until the dialog closes, so the hook must end it for the
    // last print to be reached.
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // The first iterator is a temporary called once, and only the Graphic it gave lives on. The
  // second takes two steps, to the line and into the symbol, before its one reference is dropped
  // and collected.
  Run("local kept = pl.allgraphics()()\n"
      "local it = pl.allgraphics()\nit()\nit()\nit = nil\ncollectgarbage()\n"
      "pl.selectsize('line', 'x')\nprint(kept:getproperties().type)");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"line"}));
  EXPECT_EQ(heldDuringRun, 1);  // only the Graphic still referenced
  EXPECT_EQ(ScriptTowersHeld(), 0);
}

TEST_F(ScriptFunctions, StringCompareSplitPathAndTheirArgumentErrors) {
  // A path backslash is written four times: C++ halves them to two and Lua to one. Plain byte
  // order would put 'R10' before 'R2', so the first two results hold only if digits are compared
  // as numbers.
  Run("print(pl.stringcompare('R2', 'R10') < 0, pl.stringcompare('R10', 'R2') > 0, pl.stringcompare('C1', 'C1'))\n"
      "local p = pl.splitpath('C:\\\\boms\\\\out.csv')\n"
      "print(p.drive, '|', p.dir, '|', p.filename, '|', p.extension)\n"
      "p = pl.splitpath('noext')\nprint('[', p.drive, '|', p.dir, '|', p.filename, '|', p.extension, ']')\n"
      "print(pcall(pl.stringcompare, 'a'))\n"
      "print(pcall(pl.splitpath))\n"
      "print(pcall(pl.browseforfile, 'a', {}, 'csv'))\n");
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 6u);
  // The script's print joins its values with nothing between them, which is why the scripts here
  // pass their own '|' and ' ' where the parts must be told apart.
  EXPECT_EQ(texts[0], "truetrue0");
  EXPECT_EQ(texts[1], "C:|\\boms\\|out|.csv");
  EXPECT_EQ(texts[2], "[||noext|]");
  // Only the leading false of pcall is checked, so the wording of the three messages stays free.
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
  // select('#', ...) counts the values returned: 0 means none at all, where a returned nil would
  // count as 1.
  Run("print(pl.selectsize('LINE', 'Width'))\nprint(select('#', pl.selectsize('arc', 'x')))");
  // The 1 is the picked row counted from zero, thus the second of the two sizes added above.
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
    // A row's item data is the layer's index in layerTable.layers, which need not equal the row
    // number. It has to be read while the dialog still exists.
    chosen = SendDlgItemMessageA(dialog, kSelectLayerRows, LB_GETITEMDATA, 1, 0);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Run("print(pl.selectlayer())");
  // This must stop the test, because -1 (the hook never ran, or the list gave LB_ERR) would index
  // outside the layer array on the next line.
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{block->layerTable.layers[chosen].name}));
}

// The script's chooser offers every layer of the document's set, also one
// the window keeps hidden and unselectable; the window's own table is left
// as it was.
TEST_F(ScriptFunctions, SelectLayerOffersPresentLayersTheWindowMakesUnselectable) {
  constexpr std::size_t kHidden = 5;
  LayerRecord& hidden = block->layerTable.layers[kHidden];
  hidden.flags = (hidden.flags | kLayerPresent) & ~(kLayerVisible | kLayerSelectable);
  std::snprintf(hidden.name, sizeof hidden.name, "Hidden Inner");
  // Copied after the changes above, so the last check sees whatever the chooser itself does to the
  // window's table.
  const std::uint32_t hiddenFlags = hidden.flags;
  LayerRecord& absent = block->layerTable.layers[kHidden + 1];
  // The counterpart: a layer without the present flag must stay out of the list, which shows that
  // the chooser does not simply offer every slot.
  absent.flags &= ~kLayerPresent;
  std::size_t present = 0;
  for (const LayerRecord& r : block->layerTable.layers) present += (r.flags & kLayerPresent) != 0;

  std::vector<LPARAM> listed;
  pl3::SetDialogHook("SELECTLAYERDLG", [&](HWND dialog) {
    const LRESULT rows = SendDlgItemMessageA(dialog, kSelectLayerRows, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < rows; ++row)
      listed.push_back(SendDlgItemMessageA(dialog, kSelectLayerRows, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    // The row is found by its item data, since its position depends on which layers are listed
    // before it.
    for (LRESULT row = 0; row < rows; ++row)
      if (listed[static_cast<std::size_t>(row)] == static_cast<LPARAM>(kHidden))
        pl3::PickDialogListItem(dialog, kSelectLayerRows, static_cast<int>(row));
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Run("print(pl.selectlayer())");
  EXPECT_EQ(listed.size(), present);
  EXPECT_NE(std::find(listed.begin(), listed.end(), static_cast<LPARAM>(kHidden)), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), static_cast<LPARAM>(kHidden + 1)), listed.end());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Hidden Inner"}));
  EXPECT_EQ(block->layerTable.layers[kHidden].flags, hiddenFlags);
}

// The time a script waits for the user in one of the program's dialogs is
// not its own: each dialog here stays open until the run's time, counted with
// the wait, is past the limit, and the script then carries on through ten
// more hook calls and prints.
TEST_F(ScriptFunctions, TimeWaitingInTheProgramsDialogsDoesNotCountAgainstTheLimit) {
  // The limit needs a name: an unnamed temporary would be destroyed at the end of this statement
  // and put the normal limit back before the first run.
  const scripttest::ShortScriptLimit limit(800);
  struct Case {
    const char* dialog;
    int dialogId;  // when the dialog has no template name
    const char* call;
  };
  const Case cases[] = {
      {"SELECTSIZEDLG", 0, "pl.selectsize('line', 'Width')"},
      {"SELECTLAYERDLG", 0, "pl.selectlayer()"},
      {nullptr, 1054, "pl.getbomfields()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    bool waitedPastTheLimit = false;
    const pl3::DialogHook wait = [&](HWND dialog) {
      // The deadline keeps the test from hanging should the time left never reach zero; the check
      // on waitedPastTheLimit then fails instead.
      const auto giveUp = pl3test::WaitDeadline(std::chrono::seconds(20));
      while (ScriptTimeLeftMs() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      waitedPastTheLimit = ScriptTimeLeftMs() == 0;
      pl3::ClickDialogButton(dialog, IDCANCEL);
    };
    if (c.dialog)
      pl3::SetDialogHook(c.dialog, wait);
    else
      pl3::SetDialogHook(c.dialogId, wait);
    // Lines of earlier cases stay in the console, so each case is judged by the one line it adds.
    // A second line would fail the count, a different one the text.
    const std::size_t before = Lines().size();
    Run(std::string(c.call) + "\nlocal n = 0\nfor i = 1, 10 * 10000 do n = n + 1 end\nprint('carried on', n)");
    EXPECT_TRUE(waitedPastTheLimit);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), before + 1) << texts.back();
    EXPECT_EQ(texts.back(), "carried on100000");
  }
}

TEST_F(ScriptFunctions, ClearHighlightsClearsTheFlagsAndHighlightCopperNeedsAView) {
  Tower* track = AddTrack(1000);
  TowerEntity(track)->flags |= kEntityHighlighted;
  // The first print shows that getproperties reports the flag set directly on the entity, so the
  // later false comes from clearhighlights and not from a property that is never true.
  Run("print(pl.allgraphics()():getproperties().highlighted)\npl.clearhighlights()\n"
      "print(pl.allgraphics()():getproperties().highlighted, ' ', pl.highlightcopper())");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"true", "false false"}));
  EXPECT_EQ(TowerEntity(track)->flags & kEntityHighlighted, 0);
}

TEST_F(ScriptFunctions, GetClosestSymbolIsNilInABoardWindow) {
  AddSymbol();
  // Exactly one nil is returned, unlike the cancelled choosers, which return no value.
  Run("print(pl.getclosestsymbol() == nil, select('#', pl.getclosestsymbol()))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"true1"}));
}

TEST_F(ScriptFunctions, GetSymbolFindsTheSymbolOfADesignatorOrByItsName) {
  AddTrack(1000);
  AddSymbol();
  Run("for g in pl.allgraphics() do local s = pl.getsymbol(g)\n"
      "  print(g:getproperties().type, '>', s and s:getproperties().designator or '-') end\n"
      "print(pl.getsymbol('r1'):getproperties().type, select('#', pl.getsymbol('R9')), select('#', pl.getsymbol({})))");
  // The symbol itself gives '-', as getsymbol resolves only the parts belonging to one. On the
  // last line 'r1' finds R1 whatever the case, while an unknown name and a table each give no
  // value.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"line>-", "symbol>-", "designator>R1", "attributelocator>R1",
                                               "symbol00"}));
}

TEST_F(ScriptFunctions, ShellExecuteOpensTextsAndNumbersOnly) {
  pl3::ClearResponderRecords();
  Run("pl.shellexecute('http://example.com/a?b')\npl.shellexecute(12)\npl.shellexecute({})\npl.shellexecute()");
  std::vector<std::string> opened;
  // Records of other kinds may stand in the same list, so only the shell openings are compared, in
  // the order of the calls.
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::ShellOpen) opened.push_back(r.caption + " " + r.text);
  EXPECT_EQ(opened, (std::vector<std::string>{"open http://example.com/a?b", "open 12"}));
}

}  // namespace
