// Giving a board's components their footprints as a user does: the lists of
// dialogs 1199 and MAPSYMBOLDEFDLG, "Map..." through the library chooser,
// the footprint that lacks a pin (dialog 1188), a definition that failed its
// check, mapping a whole type, Place and Delete, and the mapping functions
// the netlist import calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/start_values.h"
#include "edit/edit_modes.h"
#include "edit/placing_seams.h"
#include "edit/status_seams.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "library/file_explorer.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/symbol_definitions.h"
#include "pcb/symbol_mapping.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/tower.h"
#include "tests/pcb/board_design_test.h"
#include "tests/pcb/netlist_records.h"
#include "tests/support/test_paths.h"

// The netlist's attribute values as the import will give them: "NAME" and
// "VALUE" of a component by its designator.
std::map<std::string, std::pair<std::string, std::string>>& ComponentValues() {
  // A function-local static is built on first use and shared by the whole test program, so SetUp
  // clears it to keep one test's values out of the next.
  static std::map<std::string, std::pair<std::string, std::string>> values;
  return values;
}

// Looks the component up by its newest designator text and returns a pointer into the string held
// in the map. That pointer stays good until the entry is overwritten or cleared. An unlisted
// designator, a missing designator or a name other than "NAME" and "VALUE" gives null, while a
// value stored as empty text gives an empty string.
const char* GetImportedSymbolValue(const Tower* importedSymbol, const char* name) {
  const char* designator = GetNewestChildText(importedSymbol, Type_ImportedDesignator);
  // A component without a designator goes straight to end(), because building the std::string key
  // from a null pointer would be undefined.
  const auto found = designator ? ComponentValues().find(designator) : ComponentValues().end();
  if (found == ComponentValues().end()) return nullptr;
  if (std::strcmp(name, "NAME") == 0) return found->second.first.c_str();
  if (std::strcmp(name, "VALUE") == 0) return found->second.second.c_str();
  return nullptr;
}

namespace {

using namespace netlisttest;

// Takes the handle by value, so the caller's own variable is not reset and must not be used
// afterwards. It suits temporaries such as the result of InsertEntity.
void Release(Tower* t) { ReleaseTower(&t); }
NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

constexpr std::uint32_t kFailedCheck = 0x1;  // a failure every check counts

// One symbol for WriteLibrary. The pads are an initializer_list, which does not own its strings or
// its array, so a value of this type may be read during the call it was written in but must not be
// stored for later.
struct LibrarySymbol {
  const char* path;  // the item path inside the library, without its type
  std::initializer_list<const char*> pads;
  std::uint32_t failures = 0;
};

// Each test gets an empty board, empty answer and message records and its own library file. A test
// builds components and definitions with the helpers, queues what the user will answer, runs a
// dialog with a hook that acts inside it, and then reads the outcome from the board and from
// Boxes().
class SymbolMapping : public pcbtest::BoardDesignTest {
 protected:
  // Records are cleared here so that Boxes() reports just what the test itself caused.
  void SetUp() override {
    BoardDesignTest::SetUp();
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    ComponentValues().clear();
    pl3::ClearResponderRecords();
    // The four symbols differ in what they can show: RES fits a component with pins 1 and 2, SOT23
    // has a third pad but no fourth, PAIR lists its pads in reverse order, and FAILED has pads
    // like RES but carries a failure in its completion record.
    library = WriteLibrary({{"\\Lib\\RES", {"1", "2"}},
                            {"\\Lib\\SOT23", {"1", "2", "3"}},
                            {"\\Lib\\PAIR", {"2", "1"}},
                            {"\\Lib\\FAILED", {"1", "2"}, kFailedCheck}});
  }
  // The window's towers are released while the board they point into still exists, so this comes
  // before the base class takes the board down.
  void TearDown() override {
    ShutdownFilingSystem();
    NetFS_CloseAll();
    // What a placement started in the window holds goes with it.
    ReleaseTower(&block->Selection);
    ReleaseTower(&block->TemporaryEntity);
    FreeWindowData(*block);
    BoardDesignTest::TearDown();
  }

  // A library container holding the symbols, each with its completion record.
  static std::string WriteLibrary(std::initializer_list<LibrarySymbol> symbols) {
    NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
    // The definitions are built under a throwaway parent and not under the test's board, so
    // writing the library leaves no definition there for Definitions() to count.
    Tower* scratch = towertest::NewTopLevelEntity(790);
    for (const LibrarySymbol& s : symbols) {
      Tower* definition = AddDefinition(scratch, s.pads);
      // The failure bits go into the second field: 0 for the first three symbols of SetUp and
      // kFailedCheck for FAILED.
      CompletionInfoRecord completion{Type_SymbolDefinition, s.failures, 0, 0, 0};
      Release(InsertEntity(definition, sizeof completion, Type_CompletionInfo, &completion));
      const std::int32_t origin[3] = {0, 0, 0};
      Release(InsertEntity(definition, sizeof origin, Type_Origin, origin));
      // The stream is taken after the completion record and the origin are inserted, because this
      // stream is what the library stores and later children would be missing from it.
      const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(definition));
      // The path "\Lib\RES" becomes "\Lib\RES?pcbsymbol\data". EXPECT is used because the ASSERT
      // macros return without a value and so cannot stand in a function that returns a string.
      EXPECT_TRUE(NetfsTreePutContent(tree, std::string(s.path) + "?pcbsymbol\\data", stream.data(), stream.size()));
      Release(definition);
    }
    DeleteEntity(scratch);
    Release(scratch);
    const ByteBuffer image = NetfsBuildImage(tree);
    const std::string path = pl3test::MakeTempDir("library") + "/Parts.p3l";
    // The image is binary. Building the string from a pair of iterators keeps its zero bytes,
    // where a C string would end at the first one.
    pl3test::WriteFileBytes(path, std::string(image.begin(), image.end()));
    return path;
  }

  // The next library chooser answers with the library and this item of it
  // (a path of names from the top, each opened as a user double-clicks it).
  void ChooseNext(std::vector<std::string> path) {
    // Sets up two answers before the dialog is opened: the library's path for the file prompt and
    // a hook that works the explorer once it is idle.
    pl3::PushPathAnswer(library);
    // The path is captured by copy because the hook runs after this function has returned.
    SetExplorerIdleHook([path](HWND explorer) {
      HWND list = GetDlgItem(explorer, kExplorerListId);
      for (const std::string& name : path) {
        int found = -1;
        // The list is read again for each name, since opening a folder changes what it shows. With
        // {"Lib", "RES"} the first pass opens Lib and the second finds RES among its items. The
        // search ends at the first equal text.
        for (int i = 0, n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n && found < 0; ++i) {
          char text[260] = {};
          LVITEM item{};
          item.pszText = text;
          item.cchTextMax = sizeof text;
          SendMessageA(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
          if (name == text) found = i;
        }
        // A failed ASSERT leaves just this hook; the test body carries on after the dialog
        // returns.
        ASSERT_GE(found, 0) << name << " is not in the explorer";
        ASSERT_TRUE(pl3::DoubleClickDialogListViewItem(explorer, kExplorerListId, found));
      }
    });
  }

  // A component with its pins, NAME and VALUE, mapped to the definition when given.
  Tower* Component(const char* designator, std::initializer_list<const char*> pins, const char* name = nullptr,
                   const Tower* mappedTo = nullptr) {
    // Without a name the component gets no entry at all, so both its NAME and its VALUE read as
    // null. With one, the value is made from the designator: "R1" gets "vR1".
    if (name) ComponentValues()[designator] = {name, std::string("v") + designator};
    return Keep(AddImportedSymbol(design, designator, pins, mappedTo ? RefOf(mappedTo) : 0));
  }
  Tower* Definition(std::initializer_list<const char*> pads) { return Keep(AddDefinition(design, pads)); }

  std::vector<NodeRef> Definitions() { return DefinitionRefs(design); }
  // Asks by reference and not by tower, so a test can ask after a definition that has since been
  // deleted, provided it noted the reference beforehand.
  bool Has(NodeRef ref) {
    const auto refs = Definitions();
    return std::find(refs.begin(), refs.end(), ref) != refs.end();
  }
  // The mapping of a component: {definition reference, file name, library name}; reference 0 when none.
  struct Mapping {
    std::uint32_t reference = 0;
    std::string file, library;
    // Tells a component without a mapping from one that has gathered several, which the other
    // fields alone cannot show.
    int count = 0;
  };
  // Walks every mapping child, so count is their number while the other fields come from the last
  // one visited. A component without mappings returns the defaults.
  static Mapping MappingOf(const Tower* symbol) {
    Mapping m;
    Tower* mappings = GetChildTower(symbol, kTypeDefinitionMapping);
    while (mappings && FindNextEntity(mappings)) {
      ++m.count;
      // The reference to the definition is the 32-bit value at the start of the mapping's payload.
      m.reference = ReadU32(EntityPayload(TowerEntity(mappings)), 0);
      const char* file = GetNewestChildText(mappings, Type_FileName);
      const char* lib = GetNewestChildText(mappings, Type_LibraryName);
      // A missing text becomes an empty string, so the tests can compare without checking for
      // null.
      m.file = file ? file : "";
      m.library = lib ? lib : "";
    }
    ReleaseTower(&mappings);
    return m;
  }
  // The text of a definition's newest child of the code.
  std::string DefinitionText(std::uint32_t reference, std::uint16_t code) {
    // Finds the definition by its reference among the board's definitions. An empty result can
    // mean that there is no such definition, that it has no such text, or that the text is empty.
    Tower* all = GetChildTower(design, Type_SymbolDefinition);
    std::string text;
    while (all && FindNextEntity(all)) {
      if (NodeRefOf(TowerEntity(all)) != reference) continue;
      const char* t = GetNewestChildText(all, code);
      text = t ? t : "";
    }
    ReleaseTower(&all);
    return text;
  }

  // Returns the message boxes as "caption: text" in the order they were recorded. The records pile
  // up until they are cleared, so a test that runs several rounds has to clear them between
  // rounds.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    // A window without a frame has no menus to change: that box is the fixture's.
    for (const auto& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::MessageBox && r.caption != "ChangeMenu") shown.push_back(r.caption + ": " + r.text);
    return shown;
  }
  static std::vector<std::string> Listed(HWND dialog) {
    std::vector<std::string> names;
    // The list's length is not asked for: the walk ends at the first index for which there is no
    // item.
    for (int i = 0; ComponentAt(dialog, i); ++i) names.push_back(ComponentAt(dialog, i)->designator);
    return names;
  }
  static int Selection(HWND dialog, int listId) {
    // Gives -1 (LB_ERR) when nothing is selected.
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, listId), LB_GETCURSEL, 0, 0));
  }
  static std::string SelectedDesignator(HWND dialog) {
    const ComponentListItem* item = ComponentAt(dialog, Selection(dialog, kComponentListId));
    return item ? item->designator : "";
  }
  // Runs Insert Symbol with the hook acting in dialog 1199.
  int InsertSymbol(pl3::DialogHook hook) {
    // The hook has to end the dialog itself, by Place, Cancel or a double click that places,
    // because the call below returns when the dialog is done. That is also why hooks may capture
    // the test's locals by reference. The result is 1 when a placement was started.
    pl3::SetDialogHook(kInsertSymbolDialogId, std::move(hook));
    return InsertSymbolFromNetlist(nullptr);
  }
  std::string PendingDesignator() const {
    const Entity* e = TowerEntity(block->TemporaryEntity);
    // The temporary entity can be of another type, and its payload is then no designator.
    if (!e || e->typeCode != kTypePendingDesignator) return "";
    const auto* text = reinterpret_cast<const char*>(EntityPayload(e));
    // The length is bounded by the payload size, so a text without a terminator is not read past
    // its end.
    return std::string(text, strnlen(text, e->payloadSize));
  }

  std::string library;
};

// ---- The lists --------------------------------------------------------------------------------

TEST_F(SymbolMapping, TheUnplacedComponentsListInDesignatorOrderWithTheirValuesAndMappings) {
  Tower* res = Definition({"1", "2"});
  // R10 is added first and has to come out after R4, which shows that the numbers in designators
  // are compared as numbers: plain text order would put R10 before R2.
  Component("R10", {"1"}, "RES");
  Component("R1", {"1"}, "RES", res);
  Component("C1", {"1"});
  Component("R2", {"1"});
  Component("R3", {"1"});
  // Placing an instance with this designator is what takes R3 out of the list of unplaced
  // components.
  Keep(PlaceInstance(design, res, "R3"));
  // A mapping that names no definition of the board maps nothing.
  Keep(AddImportedSymbol(design, "R4", {"1"}, 0xFFFFFFFF));
  // The mapping names its symbol with the library's folders.
  Tower* u1 = Keep(AddImportedSymbol(design, "U1", {"1"}, 0));
  ASSERT_TRUE(MapComponentToDefinition(design, u1, res, "\\Lib\\Resistors\\RES0805", "lib.p3l"));

  std::vector<std::string> listed;
  std::vector<std::string> cells;
  InsertSymbol([&](HWND d) {
    listed = Listed(d);
    // Going by designator on the outside puts the cells in the order R1, R4, U1 whatever order the
    // list has.
    for (const char* designator : {"R1", "R4", "U1"}) {
      for (int i = 0; ComponentAt(d, i); ++i) {
        const ComponentListItem* item = ComponentAt(d, i);
        if (item->designator != designator) continue;
        // A component without a NAME shows "-". R1 has a mapping that carries no file name, hence
        // the empty fourth field in "R1|RES|vR1||mapped".
        cells.push_back(item->designator + "|" + item->name.value_or("-") + "|" + item->value + "|" +
                        item->fileName + "|" + (item->definition ? "mapped" : "unmapped"));
      }
    }
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"C1", "R1", "R2", "R4", "R10", "U1"})) << "R3 is placed";
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], "R1|RES|vR1||mapped");
  EXPECT_EQ(cells[1], "R4|-|||unmapped");
  // The folders are cut from "\Lib\Resistors\RES0805", leaving RES0805.
  EXPECT_EQ(cells[2], "U1|-||RES0805|mapped");

  std::vector<std::string> mappingList;
  pl3::SetDialogHook(kSymbolMappingDialogName, [&](HWND d) {
    mappingList = Listed(d);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  MapSymbolDefinitions(nullptr);
  EXPECT_EQ(mappingList, listed) << "the same list and order";
}

TEST_F(SymbolMapping, WithoutANetlistTheMappingDialogSaysSo) {
  bool shown = false;
  pl3::SetDialogHook(kSymbolMappingDialogName, [&](HWND d) {
    shown = true;
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  // No component was added, so there is no netlist on the board and the message comes in place of
  // the dialog.
  MapSymbolDefinitions(nullptr);
  EXPECT_FALSE(shown);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Assign Symbols: No nets have been imported yet"});
}

TEST_F(SymbolMapping, TypingALetterMovesToTheNextItemOfItRoundTheEndAndBeepsWithoutOne) {
  for (const char* d : {"C1", "R1", "R2", "U1"}) Component(d, {"1"});
  std::vector<std::string> steps;
  int beeps = 0;
  InsertSymbol([&](HWND d) {
    HWND list = GetDlgItem(d, kComponentListId);
    // The list is C1, R1, R2, U1. From R2, "r" passes U1 and C1 and stops at R1; "R" goes on to
    // R2, so case does not matter; "c" wraps round to C1; "u" reaches U1. "x" matches nothing, so
    // U1 stays selected.
    pl3::PickDialogListItem(d, kComponentListId, 2);  // R2
    for (char typed : {'r', 'R', 'c', 'u'}) {
      SendMessageA(list, WM_CHAR, static_cast<WPARAM>(typed), 0);
      steps.push_back(SelectedDesignator(d));
    }
    // The beep counter keeps running, so the difference is what counts for this one key.
    const int before = pl3::BeepCount();
    SendMessageA(list, WM_CHAR, 'x', 0);
    beeps = pl3::BeepCount() - before;
    steps.push_back(SelectedDesignator(d));
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"R1", "R2", "C1", "U1", "U1"}));
  EXPECT_EQ(beeps, 1);
}

// ---- Map... ---------------------------------------------------------------------------------

TEST_F(SymbolMapping, MapGivesTheSelectedComponentTheChosenSymbolAndShowsItsName) {
  Tower* r1 = Component("R1", {"1", "2"});
  std::string shown;
  ChooseNext({"Lib", "RES"});
  InsertSymbol([&](HWND d) {
    pl3::PickDialogListItem(d, kComponentListId, 0);
    pl3::ClickDialogButton(d, kMapSymbolButtonId);
    // The item belongs to the dialog, so its text is copied before the dialog is closed.
    shown = ComponentAt(d, 0)->fileName;
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(shown, "RES") << "the file name without its folders";
  const Mapping m = MappingOf(r1);
  ASSERT_EQ(m.count, 1);
  EXPECT_TRUE(Has(m.reference));
  // The mapping keeps the full item path, although the list and the definition itself show the
  // bare name.
  EXPECT_EQ(m.file, "\\Lib\\RES");
  EXPECT_EQ(m.library, library);
  EXPECT_TRUE(Boxes().empty()) << "no question without another component of the type";
  // The loaded definition is marked as loaded and names its item.
  EXPECT_EQ(DefinitionText(m.reference, Type_FileName), "RES");
}

TEST_F(SymbolMapping, MapWithNothingSelectedSaysSoAndLoadsNothing) {
  Component("R1", {"1"});
  InsertSymbol([&](HWND d) {
    // An index of -1 clears the selection, which the dialog otherwise sets when it opens.
    SendMessageA(GetDlgItem(d, kComponentListId), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    pl3::ClickDialogButton(d, kMapSymbolButtonId);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Symbol Assignation: Nothing Selected."});
  EXPECT_EQ(pl3::PendingAnswerCount(), 0u);
  EXPECT_TRUE(Definitions().empty());
}

TEST_F(SymbolMapping, AFootprintLackingAPinShowsItRedAndLeavesTheComponentUnmapped) {
  // The pins are given out of order to show that the dialog sorts them. SOT23 has pads 1, 2 and 3,
  // so pin 4 is the one without a pad.
  Tower* u1 = Component("U1", {"1", "3", "2", "4"});
  std::vector<std::string> pads, pins;
  pl3::SetDialogHook(kIncompatibleFootprintDialogId, [&](HWND d) {
    for (auto [id, out] : {std::pair{kFootprintPadListId, &pads}, std::pair{kNetlistPinListId, &pins}}) {
      HWND list = GetDlgItem(d, id);
      for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
        const auto* item = reinterpret_cast<const ColouredListItem*>(SendMessageA(list, LB_GETITEMDATA, i, 0));
        out->push_back(item->name + (item->colour == kNameFoundColour ? " green" : " red"));
      }
    }
    pl3::ClickDialogButton(d, IDOK);
  });
  ChooseNext({"Lib", "SOT23"});
  // Starts as "?" so that the empty text expected below proves the hook really read the item.
  std::string shown = "?";
  InsertSymbol([&](HWND d) {
    pl3::ClickDialogButton(d, kMapSymbolButtonId);
    shown = ComponentAt(d, 0)->fileName;
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(pads, (std::vector<std::string>{"1 green", "2 green", "3 green"}));
  EXPECT_EQ(pins, (std::vector<std::string>{"1 green", "2 green", "3 green", "4 red"})) << "natural order";
  EXPECT_EQ(MappingOf(u1).count, 0);
  EXPECT_EQ(shown, "");
  EXPECT_TRUE(Definitions().empty()) << "the definition nothing took is not kept";
}

TEST_F(SymbolMapping, ADefinitionThatFailedItsCheckIsRefusedAndRemoved) {
  Tower* r1 = Component("R1", {"1"});
  ChooseNext({"Lib", "FAILED"});
  InsertSymbol([&](HWND d) {
    pl3::ClickDialogButton(d, kMapSymbolButtonId);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Load And Insert Symbol Definition: Symbol has not passed the Symbol "
                                              "DRC. Unable to continue with load"});
  EXPECT_TRUE(Definitions().empty());
  EXPECT_EQ(MappingOf(r1).count, 0);
}

TEST_F(SymbolMapping, LoadingMarksTheDefinitionAndHandsBackItsItemAndLibrary) {
  ChooseNext({"Lib", "PAIR"});
  LoadedSymbolDefinition* loaded = LoadAndInsertSymbolDefinition(nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::string(loaded->fileName), "\\Lib\\PAIR");
  EXPECT_EQ(std::string(loaded->libraryName), library);
  EXPECT_EQ(Definitions(), std::vector<NodeRef>{RefOf(loaded->definition)});
  // Frees the record that was handed back, not the definition: the count of 1 at the end shows
  // that it is still on the board.
  FreeLoadedSymbolDefinition(loaded);
  // Cancels the next prompt for a library, so the second load has nothing to insert.
  pl3::PushCancelAnswer();
  EXPECT_EQ(LoadAndInsertSymbolDefinition(nullptr), nullptr) << "nothing chosen";
  EXPECT_EQ(Definitions().size(), 1u);
}

TEST_F(SymbolMapping, MappingAllOfATypeMapsEverySameNameComponentOnYesAndOnlyTheSelectedOnNo) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    // R2 has just pin 2, which PAIR also offers, so it can take the same symbol. RESISTOR begins
    // with RES and must still be left out, which shows that the whole name is compared.
    Tower* r1 = Component("R1", {"1", "2"}, "RES");
    Tower* r2 = Component("R2", {"2"}, "RES");
    Tower* c1 = Component("C1", {"1"}, "CAP");
    Tower* r3 = Component("R3", {"1"}, "RESISTOR");
    ChooseNext({"Lib", "PAIR"});
    pl3::PushButtonAnswer(answer);
    InsertSymbol([&](HWND d) {
      // C1 sorts first, so R1 stands at index 1.
      pl3::PickDialogListItem(d, kComponentListId, 1);  // R1
      pl3::ClickDialogButton(d, kMapSymbolButtonId);
      pl3::ClickDialogButton(d, IDCANCEL);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Symbol Assignation: Map all unplaced symbols of this type?"});
    const std::uint32_t pair = MappingOf(r1).reference;
    EXPECT_TRUE(Has(pair));
    // On No, R2 has no mapping and its reference reads as 0.
    EXPECT_EQ(MappingOf(r2).reference, answer == IDYES ? pair : 0u);
    EXPECT_EQ(MappingOf(c1).count, 0);
    EXPECT_EQ(MappingOf(r3).count, 0);
    // The next round starts afresh.
    for (Tower* t : {r1, r2, c1, r3}) DeleteEntity(t);
    // This works because the components are deleted first: with no mapping left to it, PAIR counts
    // as unused. The records are then cleared so that the second round finds its own question
    // alone.
    DeleteUnusedSymbolDefinitions(design);
    pl3::ClearResponderRecords();
  }
}

TEST_F(SymbolMapping, MappingAllOfATypeStopsAtTheFirstComponentItDoesNotFit) {
  // RES has pads 1 and 2. A1 fits and is mapped, and B1 fails on pin 7. C1 would fit but comes
  // after B1 in the list, so it shows whether the run stopped.
  Tower* a = Component("A1", {"1"}, "RES");
  Tower* b = Component("B1", {"1", "7"}, "RES");
  Tower* c = Component("C1", {"2"}, "RES");
  int incompatible = 0;
  pl3::SetDialogHook(kIncompatibleFootprintDialogId, [&](HWND d) {
    ++incompatible;
    pl3::ClickDialogButton(d, IDOK);
  });
  ChooseNext({"Lib", "RES"});
  pl3::PushButtonAnswer(IDYES);
  InsertSymbol([&](HWND d) {
    pl3::PickDialogListItem(d, kComponentListId, 0);
    pl3::ClickDialogButton(d, kMapSymbolButtonId);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(incompatible, 1);
  EXPECT_EQ(MappingOf(a).count, 1);
  EXPECT_EQ(MappingOf(b).count, 0);
  EXPECT_EQ(MappingOf(c).count, 0) << "the mapping stopped at B1";
}

TEST_F(SymbolMapping, MappingAgainDeletesTheEarlierDefinitionOnlyWhenNothingElseUsesIt) {
  // R1 alone uses the first definition, while R2 and R3 share the second. Moving R1 and R2 to the
  // third therefore leaves the first without a user and the second with one.
  Tower* lonely = Definition({"1", "2"});
  Tower* shared = Definition({"1", "2"});
  Tower* fresh = Definition({"1", "2", "3"});
  Tower* r1 = Component("R1", {"1", "2"}, nullptr, lonely);
  Tower* r2 = Component("R2", {"1"}, nullptr, shared);
  Component("R3", {"2"}, nullptr, shared);
  // The references are noted now because mapping R1 deletes the first definition, after which its
  // tower can no longer be asked.
  const NodeRef lonelyRef = RefOf(lonely), sharedRef = RefOf(shared);
  ASSERT_TRUE(MapComponentToDefinition(design, r1, fresh, "\\Lib\\X", "lib.p3l"));
  ASSERT_TRUE(MapComponentToDefinition(design, r2, fresh, "\\Lib\\X", "lib.p3l"));
  EXPECT_FALSE(Has(lonelyRef)) << "the last reference went";
  EXPECT_TRUE(Has(sharedRef)) << "R3 still maps to it";
  EXPECT_EQ(MappingOf(r1).count, 1) << "one mapping replaces the earlier";
  EXPECT_EQ(MappingOf(r1).reference, RefOf(fresh));
  // Mapped again to its own definition, the component keeps it.
  ASSERT_TRUE(MapComponentToDefinition(design, r1, fresh, "\\Lib\\Y", "other.p3l"));
  EXPECT_TRUE(Has(RefOf(fresh)));
  EXPECT_EQ(MappingOf(r1).file, "\\Lib\\Y");
  // A component with a pin the definition lacks is refused and keeps its mapping.
  Tower* small = Definition({"1"});
  // R1 has pins 1 and 2 and this definition has pad 1 alone, so the result is 0.
  EXPECT_EQ(MapComponentToDefinition(design, r1, small, "\\Lib\\S", "lib.p3l"), 0);
  EXPECT_EQ(MappingOf(r1).reference, RefOf(fresh));
}

// ---- Place and Delete -------------------------------------------------------------------------

TEST_F(SymbolMapping, PlaceNeedsAMappedComponentAndThenHoldsItsDefinitionWithItsDesignator) {
  Tower* res = Definition({"1", "2"});
  // Put in so that the last check can show that starting a placement takes this mark off the
  // definition again.
  Release(InsertEmptyEntity(res, Type_DontReloadGroup));
  Component("R1", {"1"}, nullptr, res);
  Component("R2", {"1"});
  // Set beforehand so that the check below shows the placement clearing it.
  block->ViewFlags |= kViewDrawOtherSide;
  bool stayed = false;
  const int started = InsertSymbol([&](HWND d) {
    pl3::PickDialogListItem(d, kComponentListId, 1);  // R2, unmapped
    pl3::ClickDialogButton(d, IDOK);
    // Place on an unmapped component must leave the dialog open, so that the user can pick another
    // one; the hook then does so with R1.
    stayed = IsWindow(d) && IsWindowVisible(d);
    pl3::PickDialogListItem(d, kComponentListId, 0);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Selected symbol has not been mapped."});
  EXPECT_EQ(started, 1);
  // The two handles lead to the same entity, so no copy was made for the placement.
  EXPECT_EQ(TowerEntity(block->Selection), TowerEntity(res)) << "the definition itself is held";
  EXPECT_EQ(PendingDesignator(), "R1");
  EXPECT_EQ(block->ViewFlags & kViewDrawOtherSide, 0u);
  EXPECT_EQ(GetEntityData(res, Type_DontReloadGroup), nullptr);
}

TEST_F(SymbolMapping, TheNextOpeningStartsWhereThePlacedComponentStood) {
  Tower* res = Definition({"1"});
  for (const char* d : {"R1", "R2", "R3"}) Component(d, {"1"}, nullptr, res);
  struct Step {
    int pick;
    std::string startsAt;
  };
  std::vector<std::string> starts;
  // R2 placed (index 1): the next opening starts at 1; then the last (R3 at
  // index 2 of three) placed: one before it.
  for (int pick : {1, 2, -1}) {
    // Each round starts a placement without setting the symbol down, so all three components stay
    // unplaced and the list keeps its length. The last round, with -1, just reads where the
    // selection starts.
    InsertSymbol([&](HWND d) {
      starts.push_back(SelectedDesignator(d));
      if (pick < 0) {
        pl3::ClickDialogButton(d, IDCANCEL);
        return;
      }
      pl3::PickDialogListItem(d, kComponentListId, pick);
      pl3::ClickDialogButton(d, IDOK);
    });
  }
  EXPECT_EQ(starts, (std::vector<std::string>{"R1", "R2", "R2"}));
}

TEST_F(SymbolMapping, DeleteAsksAndTakesTheComponentOutOfTheNetlist) {
  // Delete is offered only while net editing is enabled.
  block->NetEditingEnabled = 1;
  Component("R1", {"1"});
  Component("R2", {"1"});
  std::vector<std::vector<std::string>> lists;
  // Answers are used in the order they are queued: the first Delete is refused and the second
  // confirmed.
  pl3::PushButtonAnswer(IDNO);
  pl3::PushButtonAnswer(IDYES);
  InsertSymbol([&](HWND d) {
    pl3::PickDialogListItem(d, kComponentListId, 0);
    pl3::ClickDialogButton(d, kDeleteSymbolButtonId);
    lists.push_back(Listed(d));
    // No new pick is needed, because R1 is still selected after the refusal.
    pl3::ClickDialogButton(d, kDeleteSymbolButtonId);
    lists.push_back(Listed(d));
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(lists, (std::vector<std::vector<std::string>>{{"R1", "R2"}, {"R2"}}));
  Tower* netlist = NetHierGroup(design);
  // Looks in the netlist itself, since an entry gone from the dialog's list would not prove that
  // the component was removed.
  Tower* r1 = FindImportedSymbol(netlist, "R1");
  Tower* r2 = FindImportedSymbol(netlist, "R2");
  EXPECT_EQ(r1, nullptr);
  EXPECT_NE(r2, nullptr);
  for (Tower** t : {&r1, &r2, &netlist}) ReleaseTower(t);
  const std::string question =
      "Delete Symbol: Are you sure you want to delete this symbol, it will be removed from the netlist?";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{question, question}));
}

TEST_F(SymbolMapping, WithoutNetEditingThereIsNoDeleteAndNoNewTab) {
  Component("R1", {"1"});
  // Both values start out opposite to what is expected, so the checks fail if the hook does not
  // run.
  bool deleteShown = true;
  LRESULT tabs = 0;
  InsertSymbol([&](HWND d) {
    deleteShown = IsWindowVisible(GetDlgItem(d, kDeleteSymbolButtonId));
    tabs = SendMessageA(GetDlgItem(d, kInsertSymbolTabsId), TCM_GETITEMCOUNT, 0, 0);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_FALSE(deleteShown);
  EXPECT_EQ(tabs, 1);
}

// The "New" tab: a definition loaded there is placed without a designator.
TEST_F(SymbolMapping, TheNewTabLoadsADefinitionAndPlacesItWithoutADesignator) {
  block->NetEditingEnabled = 1;
  Component("R1", {"1"});
  ChooseNext({"Lib", "SOT23"});
  bool placeGreyed = false, listShown = false;
  std::string loadedName;
  const int started = InsertSymbol([&](HWND d) {
    HWND tabs = GetDlgItem(d, kInsertSymbolTabsId);
    ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
    // TCM_SETCURSEL changes the tab without telling the parent window. The notification that a
    // click would cause is therefore sent by hand, and it is what makes the dialog swap its lists.
    NMHDR note{tabs, static_cast<UINT_PTR>(kInsertSymbolTabsId), TCN_SELCHANGE};
    SendMessageA(d, WM_NOTIFY, kInsertSymbolTabsId, reinterpret_cast<LPARAM>(&note));
    listShown = IsWindowVisible(GetDlgItem(d, kDefinitionListId)) && !IsWindowVisible(GetDlgItem(d, kComponentListId));
    // Read before anything is loaded; loading selects the new definition, and Place then works.
    placeGreyed = !IsWindowEnabled(GetDlgItem(d, IDOK));
    pl3::ClickDialogButton(d, kLoadDefinitionButtonId);
    HWND list = GetDlgItem(d, kDefinitionListId);
    const auto* item = reinterpret_cast<const DefinitionListItem*>(
        SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(Selection(d, kDefinitionListId)), 0));
    if (item) loadedName = item->fileName;
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_TRUE(listShown);
  EXPECT_TRUE(placeGreyed) << "nothing selected in the definitions yet";
  EXPECT_EQ(loadedName, "SOT23");
  EXPECT_EQ(started, 1);
  ASSERT_EQ(Definitions().size(), 1u);
  // The loaded definition is the board's only one, so the reference held for placing has to be its
  // own.
  EXPECT_EQ(NodeRefOf(TowerEntity(block->Selection)), Definitions()[0]);
  EXPECT_EQ(PendingDesignator(), "") << "the click asks for one";
}

TEST_F(SymbolMapping, ADoubleClickMapsAnUnmappedComponentAndPlacesAMappedOne) {
  Tower* res = Definition({"1"});
  Tower* c1 = Component("C1", {"1"});
  Component("R1", {"1"}, nullptr, res);
  ChooseNext({"Lib", "RES"});
  // The first double click maps C1 through the chooser and leaves the dialog open. The second
  // starts placing R1, which ends the dialog, so the hook needs no Cancel.
  const int started = InsertSymbol([&](HWND d) {
    pl3::DoubleClickDialogListItem(d, kComponentListId, 0);
    pl3::DoubleClickDialogListItem(d, kComponentListId, 1);
  });
  EXPECT_EQ(MappingOf(c1).count, 1);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(PendingDesignator(), "R1");
}

TEST_F(SymbolMapping, TheChosenComponentOfTheBinIsHeldAndPlacedAsANewSymbol) {
  Tower* res = Definition({"1"});
  const ChosenSymbol choice{"R7", res};
  ASSERT_EQ(BeginPlaceChosenSymbol(nullptr, &choice), 1);
  EXPECT_EQ(block->EditMode, Mode_NewSymbol);
  EXPECT_EQ(block->InsertType, 4);
  EXPECT_EQ(TowerEntity(block->Selection), TowerEntity(res));
  EXPECT_EQ(PendingDesignator(), "R7");
  // A choice without a definition is refused with 0, as is no choice at all.
  const ChosenSymbol nothing{"R8", nullptr};
  EXPECT_EQ(BeginPlaceChosenSymbol(nullptr, &nothing), 0);
  EXPECT_EQ(BeginPlaceChosenSymbol(nullptr, nullptr), 0);
}

TEST_F(SymbolMapping, TheHeaderKeepsTheWidthsTheUserGaveItsColumns) {
  Component("R1", {"1"});
  std::vector<int> first, second;
  const auto widths = [](HWND d) {
    std::vector<int> w;
    HWND header = GetDlgItem(d, kComponentHeaderId);
    for (int i = 0; i < SendMessageA(header, HDM_GETITEMCOUNT, 0, 0); ++i) {
      HDITEM item{};
      // The mask makes the header fill in the width and leave the other fields alone.
      item.mask = HDI_WIDTH;
      SendMessageA(header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      w.push_back(item.cxy);
    }
    return w;
  };
  InsertSymbol([&](HWND d) {
    first = widths(d);
    HDITEM item{};
    item.mask = HDI_WIDTH;
    item.cxy = 123;
    SendMessageA(GetDlgItem(d, kComponentHeaderId), HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
    // Setting a width by message does not report the end of a drag, so the notification that
    // follows a user's drag is sent by hand before the dialog closes.
    NMHDR note{GetDlgItem(d, kComponentHeaderId), static_cast<UINT_PTR>(kComponentHeaderId), HDN_ENDTRACK};
    SendMessageA(d, WM_NOTIFY, kComponentHeaderId, reinterpret_cast<LPARAM>(&note));
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  InsertSymbol([&](HWND d) {
    second = widths(d);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  ASSERT_EQ(first.size(), 4u);
  EXPECT_GT(first[0], 10);
  EXPECT_GT(first[3], first[1]) << "the symbol column is the widest share";
  // Just the dragged column may differ on the second opening; the other three must come back with
  // the widths they had.
  std::vector<int> expected = first;
  expected[0] = 123;
  EXPECT_EQ(second, expected);
}

// ---- The netlist import's mapping --------------------------------------------------------------

TEST_F(SymbolMapping, TheImportMapsEveryComponentNamingTheItemAndLeavesOneThatDoesNotFitUnmapped) {
  Tower* old = Definition({"1", "2"});
  Tower* fresh = Definition({"1", "2"});
  Tower* a = Component("R1", {"1"}, nullptr, old);
  Tower* b = Component("R2", {"1", "2"}, nullptr, old);
  Tower* other = Component("R3", {"1"}, nullptr, old);
  Tower* wide = Component("U1", {"1", "2", "3"}, nullptr, old);
  // R1, R2 and U1 name the item and its library in their mappings. R3 is left without these texts,
  // so the import must pass it by.
  for (Tower* t : {a, b, wide}) {
    Tower* m = NewestChildTower(t, kTypeDefinitionMapping);
    // The sizes count the terminator: "\Lib\RES" has 8 characters and takes 9 bytes, "lib.p3l" has
    // 7 and takes 8.
    Release(InsertEntity(m, 9, Type_FileName, "\\Lib\\RES"));
    Release(InsertEntity(m, 8, Type_LibraryName, "lib.p3l"));
    Release(m);
  }
  // One component that does not fit makes the result 0, yet R1 and R2 are still mapped to the new
  // definition.
  EXPECT_EQ(MapImportedSymbol(design, "lib.p3l", "\\Lib\\RES", fresh), 0) << "U1 has a pin too many";
  EXPECT_EQ(MappingOf(a).reference, RefOf(fresh));
  EXPECT_EQ(MappingOf(b).reference, RefOf(fresh));
  // U1 loses its earlier mapping as well; it does not fall back to the old definition.
  EXPECT_EQ(MappingOf(wide).count, 0);
  EXPECT_EQ(MappingOf(other).reference, RefOf(old)) << "R3 names no item";
  // R3 still maps to the old definition, which keeps it on the board.
  EXPECT_TRUE(Has(RefOf(old)));

  Tower* unused = Definition({"1"});
  // Noted before the call, because the definition is deleted by it.
  const NodeRef unusedRef = RefOf(unused);
  // No component names this item, so nothing fails to fit and the result is 1.
  EXPECT_EQ(MapImportedSymbol(design, "lib.p3l", "\\Lib\\NONE", unused), 1);
  EXPECT_FALSE(Has(unusedRef)) << "a definition nothing maps goes again";
}

}  // namespace
