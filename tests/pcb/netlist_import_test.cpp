// Netlist import through a real plug-in library ("*.plx" built from
// tests/pcb/test_netlist_plugin.cpp) into a board in a PCB window: the
// records the callbacks write, every result code, the plug-in's messages,
// untrusted plug-in texts, loading plug-ins and the "Import Net" pop-up,
// Open Net, and the reconcile of placed symbols with a new netlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/consoles.h"
#include "app/progress_log_dialog.h"
#include "app/settings_block.h"
#include "app/startup_seams.h"
#include "drc/net_connectivity.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "pcb/centroid_export.h"
#include "pcb/netlist_fields.h"
#include "pcb/board_generator.h"
#include "drc/net_names.h"
#include "objects/net_ids.h"
#include "library/shape_loading.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "drc/net_connectivity.h"
#include "pcb/netlist_import.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/symbol_definitions.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "edit/symbol_fixing.h"
#include "objects/symbol_instances.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/tower.h"
#include "tests/store/filing_fixture.h"
#include "tests/pcb/netlist_records.h"
#include "tests/pcb/pcb_window_fixture.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A line of the design log as read back from its records. A field stays 0 when its record is
// missing or too short.
struct LogLine {
  std::uint32_t kind = 0, flags = 0;
  std::int32_t x = 0, y = 0;
  std::string text;
};
// A line of the import log's list box. The tag is the line's colour, and comparing both catches a
// right text shown with the wrong severity.
struct ImportLine {
  std::string text;
  std::uint32_t tag;
  bool operator==(const ImportLine& o) const { return text == o.text && tag == o.tag; }
};
// Lets a failed comparison print the line instead of its raw bytes, with the tag in hexadecimal.
std::ostream& operator<<(std::ostream& out, const ImportLine& l) { return out << "{" << l.text << ", " << std::hex << l.tag << "}"; }

// "/tmp/x/y" as the program names it.
std::string ProgramPath(const std::string& host) {
  // For example, "/tmp/x/y" becomes "C:\tmp\x\y".
  std::string path = "C:" + host;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Takes the handle by value, so temporaries can be released in one expression. The caller's
// variable keeps its old value, which may still be compared with null but not used.
void Release(Tower* t) { ReleaseTower(&t); }

// What BuildImportNetMenu gives a Nets menu that holds one item of its own:
// its "Import Net" pop-up at the top, and that pop-up's texts and ids.
std::vector<std::pair<std::string, UINT>> ImportNetItems() {
  std::vector<std::pair<std::string, UINT>> items;
  HMENU nets = CreatePopupMenu();
  AppendMenuA(nets, MF_STRING, 2010, "&Re-import Current Netlist");
  // The pop-up becomes a submenu of the Nets menu, so it needs no destroying of its own.
  HMENU popup = BuildImportNetMenu(nets);
  EXPECT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(nets), 2);
  EXPECT_EQ(GetSubMenu(nets, 0), popup);
  char text[64] = {};
  GetMenuStringA(nets, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Import Net");
  EXPECT_EQ(GetMenuItemID(nets, 1), 2010u) << "the menu's own items follow the pop-up";
  // EXPECT_NE doesn't end the function, so a null pop-up has to be caught again here.
  for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
    GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    items.emplace_back(text, GetMenuItemID(popup, i));
  }
  // Destroys the pop-up together with the menu, which is why texts and ids were copied out first.
  DestroyMenu(nets);
  return items;
}

// Returns one handle for each child record, newest first, and the caller has to release them,
// usually through ReleaseAll. A null parent gives an empty list.
std::vector<Tower*> Children(const Tower* parent, std::uint16_t code) {
  std::vector<Tower*> out;
  Tower* all = parent ? GetChildTower(parent, code) : nullptr;
  while (all && FindNextEntity(all)) out.push_back(DuplicateTowerToLevel(all, all->lastLevel));
  ReleaseTower(&all);
  // Replaces the flags of the copied level, so just these two remain and nothing of the walk's own
  // state is carried along.
  for (Tower* t : out) LastLevel(t).flags = kLevelLast | kLevelPositioned;
  return out;
}
// Goes over the elements by reference, so ReleaseTower gets the address of the list's own handle
// rather than of a copy.
void ReleaseAll(std::vector<Tower*>& list) {
  for (Tower*& t : list) ReleaseTower(&t);
}
// A missing record gives "(none)", which keeps it apart from a record that holds an empty text.
std::string TextOf(const Tower* parent, std::uint16_t code) {
  const char* text = GetNewestChildText(parent, code);
  return text ? text : "(none)";
}
// A missing record gives an empty vector, so two absent records compare as equal. Tests that take
// one byte use at(0), which throws on an empty vector where an index would read past its end.
std::vector<std::uint8_t> BytesOf(const Tower* parent, std::uint16_t code) {
  Tower* t = NewestChildTower(parent, code);
  std::vector<std::uint8_t> bytes;
  if (const Entity* e = TowerEntity(t)) bytes.assign(EntityPayload(e), EntityPayload(e) + e->payloadSize);
  ReleaseTower(&t);
  return bytes;
}

// Gives the tests a board window, an install folder with a Plugins folder in it, and an output
// folder. A test usually installs and loads a plug-in, runs Import on a short netlist text, then
// compares the records under the design with the lines of both logs.
class NetlistImport : public pcbtest::PcbWindowTest {
 protected:
  void SetUp() override {
    PcbWindowTest::SetUp();
    window = NewBoard();
    ASSERT_NE(window, nullptr);
    block = Block(window);
    ASSERT_NE(block, nullptr);
    install = pl3test::MakeTempDir("install");
    fs::create_directories(install + "/Plugins");
    output = pl3test::MakeTempDir("output");
    // The setting owns a malloc'ed string, so the old one is freed and the new one made with
    // strdup. Tests that change the path later do the same.
    free(Settings->OutputPath);
    Settings->OutputPath = strdup(ProgramPath(output).c_str());
    // Drops what opening the board may have recorded, so the tests can count boxes and dialogs
    // from zero.
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    FreePlugins();
    // A test that imported nothing may have no log window, or one that is already closed, so the
    // handle is checked first.
    if (ImportLog()->dialog && IsWindow(ImportLog()->dialog)) DestroyWindow(ImportLog()->dialog);
    PcbWindowTest::TearDown();
  }

  void Install(const char* file) {
    // An existing copy is overwritten, so installing the same library twice in a test is no error.
    fs::copy_file(fs::path(TEST_PLUGIN_DIR) / file, fs::path(install) / "Plugins" / file,
                  fs::copy_options::overwrite_existing);
  }
  void LoadTestPlugin() {
    Install("test_netlist.plx");
    // Takes the install folder, not the Plugins folder in it. The library has to be copied there
    // beforehand.
    LoadPluginsFrom(ProgramPath(install).c_str());
    // A failure here ends just this helper, not the test that called it.
    ASSERT_EQ(LoadedPluginCount(), 1u);
  }
  // Writes the text into the install folder and returns the program's form of the path. With the
  // default name a second call overwrites the first file, so the next import reads changed content
  // under an unchanged path.
  std::string Netlist(const std::string& text, const char* name = "board.net") {
    const std::string host = install + "/" + name;
    pl3test::WriteFileBytes(host, text);
    return ProgramPath(host);
  }
  // An import of the text through the file dialog, as "Import Net" runs it.
  void Import(const std::string& text, const char* name = "board.net") {
    // The path is queued before the command, because the file dialog takes its answer from the
    // queue while the command runs.
    pl3::PushPathAnswer(Netlist(text, name));
    // Remembers how long the design log is before the command, so LogLines(true) can leave the
    // older lines out. Tests that run a command without this helper set it themselves.
    firstLog = LogLines().size();
    ImportNetCommand(0);
  }

  std::vector<Tower*> Groups() { return Children(block->design, Type_NetHierGroup); }
  // The fixture keeps the handle and releases it at the end, so the caller must not. Each call
  // gives the newest group at that moment; a handle taken before an import still stands for the
  // earlier one.
  Tower* Group() {
    Tower* g = NewestChildTower(block->design, Type_NetHierGroup);
    held.push_back(g);
    return g;
  }

  std::vector<ImportLine> ImportLines() {
    std::vector<ImportLine> lines;
    HWND list = ImportLog()->list;
    // Without a log window the count is 0 and the result is empty, not an error.
    const int n = list && IsWindow(list) ? static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i) {
      // The item data of each row points to its line record, from which text and colour are
      // copied.
      auto* line = reinterpret_cast<const ProgressLogLine*>(SendMessageA(list, LB_GETITEMDATA, i, 0));
      if (line) lines.push_back({line->text, line->colour});
    }
    return lines;
  }
  // The design log's lines of this import (or all), in order.
  std::vector<LogLine> LogLines(bool sinceImport = false) {
    // The lines are gathered with their numbers and sorted afterwards, because the store's order
    // is not the order they were logged in.
    std::vector<std::pair<std::uint32_t, LogLine>> numbered;
    const auto* pane = static_cast<const ConsolePane*>(block->Console);
    Tower* all = pane && pane->lines ? GetChildTower(pane->lines, Type_ConsoleLine) : nullptr;
    while (all && FindNextEntity(all)) {
      LastLevel(all).flags |= kLevelPositioned;
      // Reads the 32-bit word at byte offset `at`, and asks for a payload of at least at + 4 bytes
      // first. The y of a point is the word at 4, so it needs 8 bytes. A shorter or missing record
      // gives 0.
      const auto word = [&](std::uint16_t code, std::uint32_t at = 0) {
        const std::uint8_t* p = ChildPayloadOfAtLeast(all, code, at + 4);
        return p ? ReadU32(p, at) : 0u;
      };
      LogLine line{word(Type_ConsoleLineKind), word(Type_ConsoleLineFlags),
                   static_cast<std::int32_t>(word(Type_ConsoleLinePoint, 0)),
                   static_cast<std::int32_t>(word(Type_ConsoleLinePoint, 4)), TextOf(all, Type_ConsoleLineText)};
      numbered.emplace_back(word(Type_ConsoleLineNumber), line);
    }
    ReleaseTower(&all);
    std::sort(numbered.begin(), numbered.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    std::vector<LogLine> lines;
    for (auto& entry : numbered) lines.push_back(entry.second);
    // The cut is limited to the number of lines there are, so a log that has become shorter since
    // firstLog was taken gives an empty list and no erase past the end.
    if (sinceImport) lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(firstLog, lines.size())));
    return lines;
  }
  // Looks at the latest import's lines of kind 3, and wants text and flags to match exactly.
  bool Logged(const std::string& text, std::uint32_t flags) {
    for (const LogLine& l : LogLines(true))
      if (l.text == text && l.kind == 3 && l.flags == flags) return true;
    return false;
  }
  // Needs the text and the colour in the same line. It searches whatever the log window holds now.
  bool ImportLogged(const std::string& text, std::uint32_t tag) {
    const auto lines = ImportLines();
    return std::find(lines.begin(), lines.end(), ImportLine{text, tag}) != lines.end();
  }

  void TearDownHeld() {
    for (Tower*& t : held) ReleaseTower(&t);
  }

  HWND window = nullptr;
  CurrentWindowData* block = nullptr;
  std::string install, output;
  std::size_t firstLog = 0;
  // Handles from Group and definitions from Place, released with the fixture.
  std::vector<Tower*> held;

 public:
  // The fixture is destroyed after TearDown, so these handles are still held while the window is
  // being closed.
  ~NetlistImport() override {
    for (Tower*& t : held) ReleaseTower(&t);
  }
};

// In the test plug-in's format a C line gives designator, NAME and VALUE, and an N line gives a
// net name and its designator.pin nodes. Here SIG joins pin 1 of R1 to pin 2 of R2.
const char kTwoResistors[] =
    "C R1|res|10k\n"
    "C R2|res|22k\n"
    "N SIG|R1.1 R2.2\n";

TEST_F(NetlistImport, ImportWritesTheNetlistRecordsAndLogsSuccess) {
  LoadTestPlugin();
  Import(kTwoResistors);
  std::vector<Tower*> groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  std::vector<Tower*> symbols = Children(groups[0], Type_ImportedSymbol);
  ASSERT_EQ(symbols.size(), 2u);
  // Newest first: R2 then R1.
  const char* const designators[] = {"R2", "R1"};
  const char* const values[] = {"22k", "10k"};
  const char* const pins[] = {"2", "1"};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(TextOf(symbols[i], Type_ImportedDesignator), designators[i]);
    std::vector<Tower*> lists = Children(symbols[i], kTypeImportedAttributeList);
    ASSERT_EQ(lists.size(), 1u);
    std::vector<Tower*> attributes = Children(lists[0], kTypeImportedAttribute);
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(TextOf(attributes[0], kTypeImportedAttributeName), "NAME");
    EXPECT_EQ(TextOf(attributes[0], kTypeImportedAttributeValue), "res");
    EXPECT_EQ(TextOf(attributes[1], kTypeImportedAttributeName), "VALUE");
    EXPECT_EQ(TextOf(attributes[1], kTypeImportedAttributeValue), values[i]);
    // A connection is stored twice. Under the component, as here, the node names pad and net;
    // under the net, further down, it names designator and pad. The two have to agree.
    std::vector<Tower*> nodes = Children(symbols[i], Type_ImportedNetNodeHier);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(TextOf(nodes[0], Type_ImportedPadName), pins[i]);
    EXPECT_EQ(TextOf(nodes[0], Type_NetName), "SIG");
    ReleaseAll(nodes);
    ReleaseAll(attributes);
    ReleaseAll(lists);
  }
  std::vector<Tower*> nets = Children(groups[0], Type_Net);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(TextOf(nets[0], Type_NetName), "SIG");
  // The counter stands at the highest node number given out, 2 for two nodes.
  EXPECT_EQ(BytesOf(nets[0], Type_SubNetXrefHWM).at(0), 2u);
  std::vector<Tower*> subNets = Children(nets[0], Type_SubNetHier);
  ASSERT_EQ(subNets.size(), 2u);
  // Newest first: the second node (R2.2, number 2) then the first (R1.1, number 1).
  const std::pair<const char*, const char*> expected[] = {{"R2", "2"}, {"R1", "1"}};
  for (std::size_t i = 0; i < 2; ++i) {
    // Expects 2 for i = 0 and 1 for i = 1. Only the first byte of the number is read, which is
    // enough for values this small.
    EXPECT_EQ(BytesOf(subNets[i], Type_Xref).at(0), 2u - i);
    Tower* node = NewestChildTower(subNets[i], Type_ImportedNetNodeHier);
    EXPECT_EQ(TextOf(node, Type_ImportedDesignator), expected[i].first);
    EXPECT_EQ(TextOf(node, Type_ImportedPadName), expected[i].second);
    Release(node);
  }
  // The node ids lie within the net's Sub Net list: copper that joins the
  // two pads leaves the net fully routed.
  SubNetList list;
  ASSERT_EQ(EnsureSubNetList(nets[0], &list), 1);
  EXPECT_EQ(list.count, 2u);
  // The netlist alone joins nothing, so the net starts out unrouted; uniting its two nodes below
  // is what changes the answer to 1.
  EXPECT_EQ(IsNetFullyRouted(nets[0]), 0);
  EXPECT_EQ(UniteNodes(list, BytesOf(subNets[0], Type_Xref).at(0), BytesOf(subNets[1], Type_Xref).at(0)), 1);
  EXPECT_EQ(IsNetFullyRouted(nets[0]), 1);
  ReleaseAll(subNets);
  ReleaseAll(nets);
  ReleaseAll(symbols);
  ReleaseAll(groups);

  const std::string path = ProgramPath(install + "/board.net");
  // The board keeps the file's path and the description of the plug-in that read it. OpenNetFile
  // needs both to read the same netlist again.
  EXPECT_EQ(TextOf(block->design, Type_NetFileName), path);
  EXPECT_EQ(TextOf(block->design, kTypeNetPluginName), "Test Netlist Import Extension");
  ASSERT_FALSE(ImportLines().empty());
  EXPECT_EQ(ImportLines().back(), (ImportLine{"Net List imported ok.", kImportLogSuccess}));
  // The log names the file as a person writes its path.
  EXPECT_TRUE(Logged("Netlist imported from file \"" + install + "/board.net\".", 2));
  EXPECT_EQ(LogLines().back().text, "Netlist imported ok.");
}

TEST_F(NetlistImport, EdgeRecordsEmptyDesignatorNetWithoutNodesAndDuplicates) {
  LoadTestPlugin();
  // An empty designator, a lower-case u1, two components called U1, a net without nodes, and one
  // net for each of the two spellings.
  Import("C |a|b\nC u1|low|0\nC U1|first|1\nC U1|second|2\nN EMPTY\nN S|U1.3\nN L|u1.7\n");
  Tower* group = Group();
  Tower* empty = FindImportedSymbol(group, "");
  ASSERT_NE(empty, nullptr);
  // The record exists and starts with the terminating zero, so the empty designator was stored as
  // an empty text and not left out.
  EXPECT_EQ(BytesOf(empty, Type_ImportedDesignator).at(0), 0u);
  Release(empty);
  // The net reached the newest U1.
  Tower* u1 = FindImportedSymbol(group, "U1");
  char* name = GetImportedSymbolField(u1, "NAME");
  // The search gives the newest of the two components of that name, whose NAME is "second".
  EXPECT_STREQ(name, "second");
  free(name);
  EXPECT_EQ(TextOf(u1, Type_ImportedDesignator), "U1");
  Tower* pin = NewestChildTower(u1, Type_ImportedNetNodeHier);
  EXPECT_NE(pin, nullptr);
  Release(pin);
  Release(u1);
  // Designators differ by case: the lower-case one took its own pin.
  std::vector<Tower*> symbols = Children(group, Type_ImportedSymbol);
  for (Tower* s : symbols) {
    const std::string d = TextOf(s, Type_ImportedDesignator);
    Tower* p = NewestChildTower(s, Type_ImportedNetNodeHier);
    if (d == "u1") {
      EXPECT_EQ(TextOf(p, Type_ImportedPadName), "7");
    }
    // The older U1 has no pin, since net S went to the newer one, so a missing node is accepted
    // here.
    if (d == "U1" && p) {
      EXPECT_EQ(TextOf(p, Type_ImportedPadName), "3");
    }
    Release(p);
  }
  ReleaseAll(symbols);
  std::vector<Tower*> nets = Children(group, Type_Net);
  ASSERT_EQ(nets.size(), 3u);
  // The list runs newest first, so the net written first in the file comes last.
  EXPECT_EQ(TextOf(nets[2], Type_NetName), "EMPTY");
  Tower* none = NewestChildTower(nets[2], Type_SubNetHier);
  Tower* noCounter = NewestChildTower(nets[2], Type_SubNetXrefHWM);
  EXPECT_EQ(none, nullptr);
  // A net without nodes gets no number counter at all, rather than one that stands at 0.
  EXPECT_EQ(noCounter, nullptr);
  ReleaseAll(nets);
}

// The result code the plug-in returns, given by the netlist's R line, and the last line the import
// log must then show.
struct FailureCase {
  const char* result;
  const char* line;
};

TEST_F(NetlistImport, FailedImportsLeaveThePreviousNetlistUntouched) {
  // The 7 stands for a code the import doesn't know; it has to fail like the known errors and not
  // pass as a success.
  const FailureCase cases[] = {
      {"1000", "FATAL ERROR: Import extension failed to initialise."},
      {"1002", "FATAL ERROR: A fatal error occured while importing the netlist, netlist not imported."},
      {"7", "FATAL ERROR: An unknown error occured."},
  };
  LoadTestPlugin();
  // The note under the design marks it as having changes to save.
  const auto changed = [&] { return GetEntityData(block->design, Type_ModifiedNote) != nullptr; };
  // Removed first, so the check after the import can't be met by a note the new board already had.
  DeleteChildEntities(block->design, Type_ModifiedNote);
  Import(kTwoResistors, "first.net");
  EXPECT_TRUE(changed()) << "the board holds a netlist it did not hold: closing it asks to save it";
  DeleteChildEntities(block->design, Type_ModifiedNote);  // as a save leaves it
  // Taken before the failing imports and compared by entity below. A group rebuilt with the same
  // content would fail that comparison.
  Tower* before = Group();
  const auto fileName = BytesOf(block->design, Type_NetFileName);
  const auto pluginName = BytesOf(block->design, kTypeNetPluginName);
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.result);
    // R7 is handed over before the failure is returned, so the import has begun to collect
    // components and must throw them away.
    Import(std::string("C R7|x|y\nR ") + c.result + "\n", "second.net");
    std::vector<Tower*> groups = Groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(TowerEntity(groups[0]), TowerEntity(before));
    Tower* r7 = FindImportedSymbol(groups[0], "R7");
    EXPECT_EQ(r7, nullptr);
    Release(r7);
    ReleaseAll(groups);
    EXPECT_EQ(BytesOf(block->design, Type_NetFileName), fileName);
    EXPECT_EQ(BytesOf(block->design, kTypeNetPluginName), pluginName);
    EXPECT_EQ(ImportLines().back(), (ImportLine{c.line, kImportLogError}));
    // Holds both ways: the line has to be there for 1002 and must be absent for the other two
    // codes.
    EXPECT_EQ(Logged("The netlist file could not be imported, check that the file is valid.", 1),
              std::string(c.result) == "1002");
    EXPECT_FALSE(changed()) << "a failed import changes nothing to save";
  }
}

// A path that is no netlist file to read is refused before the plug-in is
// called: at once, in both logs with the file and the reason, and the
// netlist the board had stays.
TEST_F(NetlistImport, APathThatIsNoFileIsRefusedBeforeThePluginRuns) {
  // Declared first, so it lives through the whole test, including the reads of the bad files.
  const pl3test::HangGuard guard;
  LoadTestPlugin();
  Import(kTwoResistors, "first.net");
  Tower* before = Group();
  const auto fileName = BytesOf(block->design, Type_NetFileName);
  // One byte above the limit is the smallest size that has to be refused.
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("netlists", kNetlistMaxFileBytes + 1)) {
    SCOPED_TRACE(bad.what);
    pl3::PushPathAnswer(ProgramPath(bad.path));
    // The path is queued directly, as Import would write a good file in its place, so the log
    // position is set by hand.
    firstLog = LogLines().size();
    ImportNetCommand(0);
    // Both logs carry this same sentence. The import log puts "FATAL ERROR: " before it and the
    // design log doesn't.
    const std::string refusal =
        bad.path + " cannot be read: " +
        pl3::FileProblemText({bad.problem, kNetlistMaxFileBytes + 1, kNetlistMaxFileBytes}) + ".";
    EXPECT_EQ(ImportLines().back(), (ImportLine{"FATAL ERROR: " + refusal, kImportLogError}));
    EXPECT_TRUE(Logged(refusal, 1));
    std::vector<Tower*> groups = Groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(TowerEntity(groups[0]), TowerEntity(before));
    ReleaseAll(groups);
    EXPECT_EQ(BytesOf(block->design, Type_NetFileName), fileName);
  }
}

TEST_F(NetlistImport, NetNamingAnUnknownDesignatorFailsWithBothLines) {
  LoadTestPlugin();
  // SIG reaches the known R1 first and then R9, which has no C line.
  Import("C R1|res|1k\nN SIG|R1.1 R9.2\n");
  // The whole import is dropped, including R1, which was given before the error.
  std::vector<Tower*> groups = Groups();
  EXPECT_TRUE(groups.empty());
  ReleaseAll(groups);
  EXPECT_TRUE(ImportLogged("FATAL ERROR: could not find symbol \"R9\" when importing net \"SIG\"", kImportLogError));
  EXPECT_TRUE(Logged("Could not find symbol \"R9\" for net \"SIG\".", 1));
  EXPECT_EQ(ImportLines().back().text,
            "FATAL ERROR: A fatal error occured while importing the netlist, netlist not imported.");
}

TEST_F(NetlistImport, MissingSupportFileFinishesAsASuccessWithAWarning) {
  LoadTestPlugin();
  Import(kTwoResistors, "first.net");
  // Result 1001 is a warning and not a failure: R2 is missing from this second file, so its
  // absence shows that the new netlist replaced the old one.
  Import("C R1|res|10k\nR 1001\n", "second.net");
  std::vector<Tower*> groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  Tower* r2 = FindImportedSymbol(groups[0], "R2");
  EXPECT_EQ(r2, nullptr);  // the new netlist stands
  Release(r2);
  ReleaseAll(groups);
  EXPECT_TRUE(ImportLogged("WARNING: One or more support files for the netlist could not be loaded.", kImportLogWarning));
  EXPECT_EQ(ImportLines().back(), (ImportLine{"Net List imported ok.", kImportLogSuccess}));
  EXPECT_EQ(TextOf(block->design, Type_NetFileName), ProgramPath(install + "/second.net"));
}

struct MessageCase {
  const char* kind;
  std::vector<ImportLine> importLines;
  std::vector<std::pair<std::string, std::uint32_t>> designLines;  // text, flags
};

TEST_F(NetlistImport, PluginMessagesReachBothLogs) {
  // Kinds 1 to 4 reach both logs, with a wording and a severity for each; 9 is unknown and writes
  // nothing. Kind 4 is the one that uses the place: the import log shows file and line number, the
  // design log the number alone.
  const MessageCase cases[] = {
      {"1", {{"ERROR: broken", kImportLogError}}, {{"broken", 1}}},
      {"2", {{"broken", kImportLogWarning}}, {{"broken", 0}}},
      {"3", {{"WARNING: broken", kImportLogWarning}}, {{"broken", 2}}},
      {"4", {{"PARSE ERROR: (\"a.net\":12) broken", kImportLogError}}, {{"Parse error: Line (12) \"broken\".", 1}}},
      {"9", {}, {}},
  };
  LoadTestPlugin();
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // The M fields are kind, message, line number, line text and file. The result 1000 ends the
    // run with a line in the import log and none in the design log, so the message's own lines can
    // be compared alone.
    Import(std::string("M ") + c.kind + "|broken|12|the line|a.net\nR 1000\n");
    std::vector<ImportLine> lines = ImportLines();
    ASSERT_GE(lines.size(), 1u);
    // The plug-in's lines sit between the opening and the result's line.
    EXPECT_EQ(std::vector<ImportLine>(lines.begin(), lines.end() - 1), c.importLines);
    std::vector<std::pair<std::string, std::uint32_t>> design;
    // Leaves out the line that names the imported file, as that isn't one of the plug-in's
    // messages.
    for (const LogLine& l : LogLines(true))
      if (l.text.rfind("Netlist imported from file", 0) != 0) design.emplace_back(l.text, l.flags);
    EXPECT_EQ(design, c.designLines);
  }
}

// A netlist that makes the test plug-in hand over incomplete data, and the reason the import log
// must give for it.
struct UntrustedCase {
  const char* netlist;
  const char* reason;
};

TEST_F(NetlistImport, UntrustedPluginTextsEndTheImportCleanly) {
  // A "~" gives no text at all, unlike the empty designator that is accepted above. "R1" without a
  // dot has no pin, and "*3" announces nodes that are not supplied.
  const UntrustedCase cases[] = {
      {"C ~|a|b\n", "FATAL ERROR: a component without a designator was given."},
      {"C R1|a|b\nN ~|R1.1\n", "FATAL ERROR: a net without a name was given."},
      {"C R1|a|b\nN S|R1\n", "FATAL ERROR: a net node without a designator or pin was given."},
      {"C R1|a|b\nN S|*3\n", "FATAL ERROR: a net's nodes are missing."},
  };
  LoadTestPlugin();
  for (const UntrustedCase& c : cases) {
    SCOPED_TRACE(c.netlist);
    Import(c.netlist);
    std::vector<Tower*> groups = Groups();
    // A component may already have been taken before the bad net was met, yet no group may stay on
    // the board.
    EXPECT_TRUE(groups.empty());
    ReleaseAll(groups);
    EXPECT_TRUE(ImportLogged(c.reason, kImportLogError));
    EXPECT_EQ(ImportLines().back().text,
              "FATAL ERROR: A fatal error occured while importing the netlist, netlist not imported.");
  }
  // A message longer than a log line is cut, not overrun.
  Import("M 2|" + std::string(5000, 'x') + "|0|~|~\n");
  // The message of 5000 characters is the first line of this import, and it must come out cut to
  // 2047.
  EXPECT_EQ(ImportLines().front().text.size(), 2047u);
}

// The real import plug-ins through "Import Net", end to end: a Tango
// netlist with "designator-pin" nodes, and a Wystan netlist with its map
// missing (a warning, then success) or with a line the grammar refuses.
TEST_F(NetlistImport, TheImportPluginsFillTheBoardsNetlist) {
  // One library with a netlist in its format. The lines are the end of the import log, and 0
  // symbols means the import has to be refused.
  struct Case {
    const char* plugin;
    const char* description;
    const char* netlist;
    std::vector<std::string> lines;  // the import log, in order
    std::size_t symbols;
  };
  const Case cases[] = {
      {"tango.plx", "Tango Net Import Extension", "[\nR1\nAXIAL\n10k\n]\n[\nQ1\nTO92\nBC547\n]\n(\nSIG\nR1-2\nQ1-B\n)\n",
       {"Net List imported ok."}, 2},
      {"wystan.plx", "Wystan Net Import Extension", "[R1,AXIAL,10k]\n[Q1,TO92,BC547]\n(\nSIG,\nR1,2\nQ1,B\n)\n",
       {"WARNING: unable to open designator map file.\n", "Net List imported ok."}, 2},
      {"wystan.plx", "Wystan Net Import Extension", "[R1,AXIAL,10k]\nstray\n",
       {"WARNING: unable to open designator map file.\n",
        "PARSE ERROR: (\"" + install + "/board.net\":2) unidentified line.",
        "FATAL ERROR: A fatal error occured while importing the netlist, netlist not imported."},
       0},
      // A netlist cut short is not taken in part: the board keeps what it has.
      {"tango.plx", "Tango Net Import Extension", "[\nR1\nAXIAL\n10k\n]\n[\nQ1\nTO9",
       {"PARSE ERROR: (\"" + install +
            "/board.net\":8) the file ends inside a component definition (components read: 1, nets read: 0); the "
            "netlist looks cut short.",
        "FATAL ERROR: A fatal error occured while importing the netlist, netlist not imported."},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + ": " + c.netlist);
    // Each on a board of its own, without a netlist.
    window = NewBoard();
    ASSERT_NE(window, nullptr);
    block = Block(window);
    // The loaded libraries are freed before the folder with their files is removed and filled
    // again, so that just this case's plug-in is loaded.
    FreePlugins();
    fs::remove_all(fs::path(install) / "Plugins");
    fs::create_directories(fs::path(install) / "Plugins");
    fs::copy_file(fs::path(PL3_PLUGIN_DIR) / c.plugin, fs::path(install) / "Plugins" / c.plugin);
    LoadPluginsFrom(ProgramPath(install).c_str());
    ASSERT_EQ(LoadedPluginCount(), 1u) << "the plug-in's library did not load";
    Import(c.netlist);
    std::vector<std::string> texts;
    for (const ImportLine& line : ImportLines()) texts.push_back(line.text);
    // Has to hold before the cut below, which would otherwise step back past the beginning of the
    // list.
    ASSERT_GE(texts.size(), c.lines.size());
    // Keeps just the last lines, as many as the case lists, so whatever the log wrote before them
    // doesn't matter.
    texts.erase(texts.begin(), texts.end() - static_cast<std::ptrdiff_t>(c.lines.size()));
    EXPECT_EQ(texts, c.lines);
    std::vector<Tower*> groups = Groups();
    ASSERT_EQ(groups.size(), c.symbols ? 1u : 0u);
    // A refused netlist leaves no group, so there is nothing more to look at.
    if (!c.symbols) continue;
    EXPECT_EQ(TextOf(block->design, kTypeNetPluginName), c.description);
    std::vector<Tower*> symbols = Children(groups[0], Type_ImportedSymbol);
    EXPECT_EQ(symbols.size(), c.symbols);
    std::vector<Tower*> nets = Children(groups[0], Type_Net);
    ASSERT_EQ(nets.size(), 1u);
    EXPECT_EQ(TextOf(nets[0], Type_NetName), "SIG");
    std::vector<Tower*> subNets = Children(nets[0], Type_SubNetHier);
    ASSERT_EQ(subNets.size(), 2u);
    // The newest node comes first, so index 0 is the second one in the file, Q1-B. Both formats
    // must split designator and pin alike.
    Tower* node = NewestChildTower(subNets[0], Type_ImportedNetNodeHier);
    EXPECT_EQ(TextOf(node, Type_ImportedDesignator), "Q1");
    EXPECT_EQ(TextOf(node, Type_ImportedPadName), "B");
    Release(node);
    ReleaseAll(subNets);
    ReleaseAll(nets);
    ReleaseAll(symbols);
    ReleaseAll(groups);
  }
}

// The centroid export, loaded beside an import plug-in: the about box lists
// it with its own record's texts, and "Import Net" offers only the import.
TEST_F(NetlistImport, TheExportPluginIsCreditedAndOfferedNoImport) {
  for (const char* file : {"torvex.plx", "tango.plx"})
    fs::copy_file(fs::path(PL3_PLUGIN_DIR) / file, fs::path(install) / "Plugins" / file);
  LoadPluginsFrom(ProgramPath(install).c_str());
  ASSERT_EQ(LoadedPluginCount(), 2u);
  bool creditedExport = false;
  // Goes over both credits, so the test doesn't depend on which library was loaded first.
  for (std::uint32_t i = 0; i < 2; ++i) {
    PluginCredit credit{};
    ASSERT_TRUE(GetLoadedPluginCredit(i, &credit));
    if (credit.kind != kPluginExport) continue;
    // Without this flag the test would pass when no export plug-in is listed, as the checks in the
    // loop would just be skipped.
    creditedExport = true;
    EXPECT_STREQ(credit.description, "Generic Centroid Export Extension");
    EXPECT_EQ(credit.version, 200u);
    ASSERT_NE(credit.copyright, nullptr);
    EXPECT_NE(std::string(credit.copyright).find("centroid"), std::string::npos);
  }
  EXPECT_TRUE(creditedExport);
  const auto items = ImportNetItems();
  // Two plug-ins are loaded but one item is offered.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].first, "Tango...");
}

// Centroids... through the real centroid export: with no export plug-in it
// beeps and says so; loaded, each placed symbol goes to the file of its side
// with its centroid marker placed with it, its turn and its attributes.
TEST_F(NetlistImport, CentroidsWritesThePlacedSymbolsThroughTheExportPlugin) {
  // The count runs on from earlier beeps, so the test compares against this starting value.
  const int beeps = pl3::BeepCount();
  RunCentroidExport(window, block->design);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_NE(pl3::ResponderRecords()[0].text.find("No centroid export plug-in"), std::string::npos);

  fs::copy_file(fs::path(PL3_PLUGIN_DIR) / "torvex.plx", fs::path(install) / "Plugins" / "torvex.plx");
  LoadPluginsFrom(ProgramPath(install).c_str());
  pl3::ClearResponderRecords();
  // The plug-in is there now, so this run gets further than the first and stops at the empty board
  // instead.
  RunCentroidExport(window, block->design);  // no placed symbol: nothing to write
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_NE(pl3::ResponderRecords()[0].text.find("no placed symbols"), std::string::npos);

  Tower* definition = netlisttest::AddDefinition(block->design, {"1"});
  CentroidPayload marker{};
  marker.position = {1440000, 0};  // 1 mm right of the definition's origin
  // The marker belongs to the definition, so R1 and C1 share it and each carries it along through
  // its own transform.
  Tower* t = InsertEntity(definition, sizeof marker, Type_Centroid, &marker);
  ReleaseTower(&t);
  Tower* r1 = netlisttest::PlaceInstance(block->design, definition, "R1");
  Tower* c1 = netlisttest::PlaceInstance(block->design, definition, "C1");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(c1, nullptr);
  // Writes the transform straight into the placed symbol's record. If that record is missing, the
  // assert leaves this lambda but not the test.
  auto place = [](const Tower* instance, const pl3::Transform& where) {
    auto* p = reinterpret_cast<pl3::Transform*>(ChildPayloadOfAtLeast(instance, Type_Transform, sizeof where));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, &where, sizeof where);
  };
  // The marker at (1 mm, 0) is moved by (10 mm, 5 mm) and lands at (11 mm, 5 mm), which the file
  // below shows as X00110000 Y00050000, with four decimals.
  place(r1, {pl3::kFixedOne, 0, 0, pl3::kFixedOne, 10 * 1440000, 5 * 1440000});
  // C1 turned a quarter and mirrored (on the bottom), at (20 mm, 0).
  place(c1, {0, pl3::kFixedOne, pl3::kFixedOne, 0, 20 * 1440000, 0});
  // Just R1 gets a VALUE, so the last field of C1's row must stay empty.
  Tower* group = InsertEmptyEntity(r1, kTypeAttributeGroup);
  for (auto [code, text] : {std::pair<std::uint16_t, const char*>{kTypeAttributeName, "VALUE"},
                            {kTypeAttributeValue, "10k"}}) {
    Tower* r = InsertEntity(group, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
    ReleaseTower(&r);
  }
  ReleaseTower(&group);
  ReleaseTower(&r1);
  ReleaseTower(&c1);
  ReleaseTower(&definition);

  // Set before the export starts, because the dialog has to be answered while RunCentroidExport is
  // still running.
  pl3::SetDialogHookByCaption("Output Generic Centroid Data", [](HWND dialog) {
    pl3::ClickDialogButton(dialog, 1006);  // OK: metric, clockwise
  });
  // The chosen name is a stem: board.pck leads to board_top.pck and board_bottom.pck.
  pl3::PushPathAnswer(ProgramPath(output + "/board.pck"));
  pl3::ClearResponderRecords();
  RunCentroidExport(window, block->design);
  pl3::ClearDialogHooks();
  const std::string top = pl3test::ReadFileBytes(output + "/board_top.pck");
  const std::string bottom = pl3test::ReadFileBytes(output + "/board_bottom.pck");
  EXPECT_EQ(top, "R1                  X00110000           Y00050000           R00000\t\t10k\r\n");
  // For C1 the marker's x of 1 mm turns into y, so it lands at (20 mm, 1 mm). R09000 is 90 degrees
  // in hundredths.
  EXPECT_EQ(bottom, "C1                  X00200000           Y00010000           R09000\t\t\r\n");
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "The centroids of 2 symbols were written to " + output +
                                                      "/board_top.pck and " + output + "/board_bottom.pck.");
}

// A symbol whose definition has no centroid marker is picked where the
// definition's origin is placed: at the placement's translation when that
// origin is 0,0, else where the turned origin lands (a footprint made in its
// editor stands about an origin away from 0,0). Its turn is that of its x
// axis, in hundredths of a degree from 0 to 35999; a mirrored x axis puts it
// on side 1.
TEST_F(NetlistImport, CentroidRowsTakeThePlacedOriginAndTheTurnOfTheXAxis) {
  constexpr std::int32_t k = pl3::kFixedOne;
  // A placement and the row expected from it. The symbol uses one of two definitions, with its
  // origin at 0,0 or at 1000,500.
  struct Case {
    const char* designator;
    bool movedOrigin;  // the definition's origin at 1000,500
    pl3::Transform where;
    std::int32_t x, y, side, rotation;
  };
  // A transform {a, b, c, d, tx, ty} sends x to a·x + c·y + tx and y to b·x + d·y + ty. For U3 the
  // origin 1000,500 gives 500 + 100 = 600 and -1000 - 200 = -1200. Its x axis points to (0, -k),
  // which is 27000. A2 and A5 have the same x axis, but just A5 is mirrored, so it is on side 1.
  const Case cases[] = {
      {"A1", false, {k, 0, 0, k, 100, -200}, 100, -200, 0, 0},
      {"A2", false, {-k, 0, 0, -k, 100, -200}, 100, -200, 0, 18000},
      {"A3", false, {0, -k, k, 0, 100, -200}, 100, -200, 0, 27000},
      {"A4", false, {k / 2, k / 2, -k / 2, k / 2, 100, -200}, 100, -200, 0, 4500},
      {"A5", false, {-k, 0, 0, k, 100, -200}, 100, -200, 1, 18000},
      {"U1", true, {k, 0, 0, k, 100, -200}, 1100, 300, 0, 0},
      {"U2", true, {-k, 0, 0, -k, 100, -200}, -900, -700, 0, 18000},
      {"U3", true, {0, -k, k, 0, 100, -200}, 600, -1200, 0, 27000},
      {"U4", true, {-k, 0, 0, k, -5000, 0}, -6000, 500, 1, 18000},
  };
  Tower* atZero = netlisttest::AddDefinition(block->design, {"1"});
  Tower* moved = netlisttest::AddDefinition(block->design, {"1"});
  SetTowerOrigin(moved, 1000, 500);
  // The transform is written into the instance after placing, as the shared definition must stay
  // the same for the other cases.
  for (const Case& c : cases) {
    Tower* instance = netlisttest::PlaceInstance(block->design, c.movedOrigin ? moved : atZero, c.designator);
    auto* p = reinterpret_cast<pl3::Transform*>(ChildPayloadOfAtLeast(instance, Type_Transform, sizeof c.where));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, &c.where, sizeof c.where);
    ReleaseTower(&instance);
  }
  ReleaseTower(&atZero);
  ReleaseTower(&moved);
  // The store keeps its own order: each row is found by its designator.
  const std::vector<CentroidRow> rows = CollectCentroidRows(block->design);
  // One row for each placed symbol. With unique designators, equal counts and a hit for each case
  // below rule out extra rows.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (const Case& c : cases) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const CentroidRow& r) { return r.designator == c.designator; });
    ASSERT_NE(row, rows.end()) << c.designator;
    EXPECT_EQ(row->x, c.x) << c.designator;
    EXPECT_EQ(row->y, c.y) << c.designator;
    EXPECT_EQ(row->side, c.side) << c.designator;
    EXPECT_EQ(row->rotation, c.rotation) << c.designator;
    // The symbols were given no VALUE attribute, and that reads as an empty text.
    EXPECT_EQ(row->value, "") << c.designator;
  }
}

TEST_F(NetlistImport, LibrariesThatAreNoPluginsAreFreedAndListNothing) {
  // Three real libraries that can be loaded but don't qualify, joined below by a file that is no
  // library at all.
  for (const char* file : {"no_header.plx", "invalid.plx", "null_header.plx"}) Install(file);
  pl3test::WriteFileBytes(install + "/Plugins/text.plx", "not a library");
  pl3::ClearResponderRecords();
  LoadPluginsFrom(ProgramPath(install).c_str());
  EXPECT_EQ(LoadedPluginCount(), 0u);
  // Each is named, as a person writes its path, with why it is no plug-in.
  std::vector<std::string> said;
  for (const auto& record : pl3::ResponderRecords()) said.push_back(record.text);
  // Sorted, because the order in which the folder's files are tried is not part of the test. By
  // name they become invalid, no_header, null_header, text.
  std::sort(said.begin(), said.end());
  ASSERT_EQ(said.size(), 4u);
  const std::string folder = "The plug-in \"" + install + "/Plugins/";
  EXPECT_EQ(said[0].rfind(folder + "invalid.plx\" is not loaded: its header says it is no valid plug-in.", 0), 0u)
      << said[0];
  EXPECT_EQ(said[1], folder + "no_header.plx\" is not loaded: it exports no pluginGetHeader.");
  EXPECT_EQ(said[2], folder + "null_header.plx\" is not loaded: its header says it is no valid plug-in.");
  // The reason after this prefix comes from the system's loader, so the next check just wants it
  // to be there.
  EXPECT_EQ(said[3].rfind(folder + "text.plx\" is not loaded: ", 0), 0u) << said[3];
  EXPECT_GT(said[3].size(), (folder + "text.plx\" is not loaded: .").size()) << "the loader's own reason";
  EXPECT_TRUE(ImportNetItems().empty()) << "the pop-up is inserted empty";
  // A menu that is none gets nothing and gives no pop-up.
  EXPECT_EQ(BuildImportNetMenu(nullptr), nullptr);
  // A handle that was once a menu, which a comparison with null alone would not catch.
  HMENU gone = CreatePopupMenu();
  DestroyMenu(gone);
  EXPECT_EQ(BuildImportNetMenu(gone), nullptr);
  // No folder at all loads nothing either.
  LoadPluginsFrom(ProgramPath(install + "/missing").c_str());
  EXPECT_EQ(LoadedPluginCount(), 0u);
}

TEST_F(NetlistImport, MenuIdsFollowListPositionsAndTextsAreSorted) {
  // The libraries are loaded one by one by path and not from a folder, so that the load order is
  // known and differs from the sorted one.
  const std::string dir = TEST_PLUGIN_DIR;
  // Load order: test, export, alpha; the list runs alpha, export, test.
  ASSERT_NE(LoadPlugin(ProgramPath(dir + "/test_netlist.plx").c_str()), nullptr);
  ASSERT_NE(LoadPlugin(ProgramPath(dir + "/export.plx").c_str()), nullptr);
  ASSERT_NE(LoadPlugin(ProgramPath(dir + "/alpha_netlist.plx").c_str()), nullptr);
  const auto items = ImportNetItems();
  // An id is 20000 plus the position in the sorted list. The export plug-in at position 1 is not
  // offered but still takes its number, so the test plug-in gets 20002 and not 20001.
  EXPECT_EQ(items, (std::vector<std::pair<std::string, UINT>>{{"Alpha Netlist...", 20000}, {"Test Netlist...", 20002}}));
  // The about box lists them in load order.
  PluginCredit credit{};
  // Credits are numbered by load order, so index 1 is the export plug-in, and 0 the one loaded
  // first.
  ASSERT_TRUE(GetLoadedPluginCredit(1, &credit));
  EXPECT_EQ(credit.kind, kPluginExport);
  // An export record keeps its notice where an import record has its filter.
  EXPECT_STREQ(credit.description, "Export Export Extension");
  EXPECT_STREQ(credit.copyright, "Copyright tests");
  ASSERT_TRUE(GetLoadedPluginCredit(0, &credit));
  EXPECT_STREQ(credit.description, "Test Netlist Import Extension");
  // With three libraries loaded the last index is 2, so 3 is refused.
  EXPECT_FALSE(GetLoadedPluginCredit(3, &credit));
}

TEST_F(NetlistImport, OpenNetExplainsWhatIsMissing) {
  LoadTestPlugin();
  // A file that has gone.
  Import(kTwoResistors);
  // The board still names the file, and its plug-in is still loaded, so the missing file is the
  // one thing wrong.
  fs::remove(install + "/board.net");
  EXPECT_EQ(OpenNetFile(window, block->design), 0);
  // A plug-in that is not installed, and a design that names none.
  Netlist(kTwoResistors);
  DeleteChildEntities(block->design, kTypeNetPluginName);
  // Seven bytes: five letters, the zero written out, and the literal's own terminator. The netlist
  // file was written again just before, so this time the plug-in is what is missing.
  Release(InsertEntity(block->design, 7, kTypeNetPluginName, "Other\0"));
  EXPECT_EQ(OpenNetFile(window, block->design), 0);
  DeleteChildEntities(block->design, kTypeNetPluginName);
  // With no name on the design, the message below asks for the Wystan extension by default.
  EXPECT_EQ(OpenNetFile(window, block->design), 0);
  std::vector<std::string> boxes;
  for (const auto& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) boxes.push_back(r.caption + ": " + r.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Open Net Error: File \"" + install + "/board.net\" no longer exists or has been moved.",
                       "Open Net Error: The required plugin \"Other\" has not been installed.",
                       "Open Net Error: The required plugin \"Wystan Net Import Extension\" has not been installed.",
                   }));
}

TEST_F(NetlistImport, OpenNetReadsTheFileAgainWithItsPlugin) {
  LoadTestPlugin();
  Import(kTwoResistors);
  // Overwrites the file the board names, now without R2. If OpenNetFile didn't read it again, R2
  // would still be found.
  Netlist("C R1|res|10k\nN SIG|R1.1\n");
  // OpenNetFile is called directly, without Import, so the log position has to be set here.
  firstLog = LogLines().size();
  EXPECT_EQ(OpenNetFile(window, block->design), 1);
  std::vector<Tower*> groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  Tower* r2 = FindImportedSymbol(groups[0], "R2");
  EXPECT_EQ(r2, nullptr);
  Release(r2);
  ReleaseAll(groups);
  const std::string path = install + "/board.net";
  EXPECT_EQ(ImportLines().front(), (ImportLine{"Importing net .\"" + path + ".\"...", kImportLogSuccess}));
  EXPECT_TRUE(Logged("Importing net \"" + path + "\".", 0));
}

// ---- Reconcile ----------------------------------------------------------------------------

class NetlistReconcile : public NetlistImport {
 protected:
  // Places a symbol whose definition has just these pads. The fixture keeps the definition's
  // handle, while the handle of the placed symbol goes to the caller, who must release it.
  Tower* Place(const char* designator, std::initializer_list<const char*> pads) {
    Tower* definition = netlisttest::AddDefinition(block->design, pads);
    Tower* placed = netlisttest::PlaceInstance(block->design, definition, designator);
    held.push_back(definition);
    return placed;
  }
  bool IsPlaced(const char* designator) {
    Tower* placed = FindPlacedSymbol(block->design, designator);
    // Release works on its own copy of the pointer, so `placed` still tells afterwards whether a
    // symbol was found. It is compared with null and not followed.
    Release(placed);
    return placed != nullptr;
  }
};

TEST_F(NetlistReconcile, UnchangedReimportKeepsEverySymbolAndListsTheDesignators) {
  LoadTestPlugin();
  Import(kTwoResistors);
  Release(Place("R1", {"1", "2"}));
  Release(Place("R2", {"1", "2"}));
  Import(kTwoResistors);
  EXPECT_TRUE(IsPlaced("R1"));
  EXPECT_TRUE(IsPlaced("R2"));
  // The mapping log has a designator per line, newest component first, with CR LF line ends.
  EXPECT_EQ(pl3test::ReadFileBytes(output + "/pl3_mappings.txt"), "R2\r\nR1\r\n");
  // Without mappings the symbols stay with a caution each, and nothing else.
  std::vector<std::string> placedLines;
  for (const LogLine& l : LogLines(true))
    if (l.text.rfind("Placed symbol", 0) == 0) placedLines.push_back(l.text);
  EXPECT_EQ(placedLines, (std::vector<std::string>{
                             "Placed symbol \"R2\" is pin compatible with new netlist, but may not be correct.",
                             "Placed symbol \"R1\" is pin compatible with new netlist, but may not be correct.",
                         }));
}

TEST_F(NetlistReconcile, SymbolsLeavingTheNetlistOrLackingPinsGo) {
  LoadTestPlugin();
  // The first netlist holds U1 and asks pin 2 of R2. The second drops U1 and asks pins 2 and 3 of
  // R2, whose placed symbol has pad 1 alone. R1 needs pin 1 in both and stays.
  Import("C R1|res|10k\nC R2|res|22k\nC U1|chip|x\nN SIG|R1.1 R2.2\n");
  Release(Place("R1", {"1", "2"}));
  Release(Place("R2", {"1"}));  // lacks pin 2 of the new netlist
  Release(Place("U1", {"1"}));
  Import("C R1|res|10k\nC R2|res|22k\nN SIG|R1.1 R2.2 R2.3\n");
  EXPECT_TRUE(IsPlaced("R1"));
  EXPECT_FALSE(IsPlaced("R2"));
  EXPECT_FALSE(IsPlaced("U1"));
  // A component that has left the netlist takes its symbol with it. The import log says the same
  // with "WARNING: " in front and a small first letter.
  EXPECT_TRUE(Logged("Placed symbol \"U1\" has been deleted, does not exist in new netlist.", 258));
  EXPECT_TRUE(ImportLogged("WARNING: placed symbol \"U1\" has been deleted, does not exist in new netlist.",
                           kImportLogWarning));
  // R2 is still in the netlist, so it isn't reported as deleted but as returned to the bin, where
  // it can be placed again.
  EXPECT_TRUE(Logged("Placed symbol \"R2\" has been returned to the component bin, required pins do not exist.", 258));
  EXPECT_TRUE(ImportLogged("WARNING: placed symbol \"R2\" has been \"unplaced\", required pins do not exist.",
                           kImportLogWarning));
}

TEST_F(NetlistReconcile, NetSettingsSurviveByNameExceptForNamesBeginningN) {
  const std::uint16_t codes[] = {Type_TrackToTrack, 153, 154, Type_TrackToVia, 155, Type_ViaToVia, kTypeNetRule161};
  const char* const names[] = {"N000001", "N", "NET1", "VCC"};
  LoadTestPlugin();
  Import("C R1|a|b\nN N000001|R1.1\nN N|R1.2\nN NET1|R1.3\nN VCC|R1.4\n");
  std::vector<Tower*> nets = Children(Group(), Type_Net);
  std::uint32_t value = 100;
  // Gives every net a record of each code. The first word counts up through them, and code 161
  // gets a payload of 4 bytes where the others get 12.
  for (Tower* net : nets)
    for (std::uint16_t code : codes) {
      const std::uint32_t record[3] = {value++, 7, 9};
      Release(InsertEntity(net, code == kTypeNetRule161 ? 4 : 12, code, record));
    }
  ReleaseAll(nets);
  // The same text again, which still builds a new group with new nets; the settings have to be
  // carried over to them by name.
  Import("C R1|a|b\nN N000001|R1.1\nN N|R1.2\nN NET1|R1.3\nN VCC|R1.4\n");
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Tower* group = Group();
    std::vector<Tower*> all = Children(group, Type_Net);
    int kept = 0;
    for (Tower* net : all) {
      if (TextOf(net, Type_NetName) != name) continue;
      // Counts the codes for which the new net has a payload, at most 7.
      for (std::uint16_t code : codes) kept += BytesOf(net, code).empty() ? 0 : 1;
    }
    ReleaseAll(all);
    // The first letter alone decides: NET1 loses its settings like N000001 does, while VCC keeps
    // its 7 records.
    EXPECT_EQ(kept, name[0] == 'N' ? 0 : 7);
  }
}

// The output folder a first start names does not exist yet: the log makes it.
TEST_F(NetlistReconcile, TheMappingLogMakesAMissingOutputFolder) {
  LoadTestPlugin();
  Import(kTwoResistors);
  free(Settings->OutputPath);
  // Neither folder at the end of this path exists, so both have to be made.
  Settings->OutputPath = strdup(ProgramPath(output + "/Pelmora3/Output").c_str());
  Import(kTwoResistors);
  EXPECT_EQ(pl3test::ReadFileBytes(output + "/Pelmora3/Output/pl3_mappings.txt"), "R2\r\nR1\r\n");
  // A folder that could be made must not leave a warning about the mapping log.
  for (const ImportLine& line : ImportLines()) EXPECT_EQ(line.text.find("mapping log"), std::string::npos) << line;
}

TEST_F(NetlistReconcile, AnUnwritableOutputFolderIsLoggedAndReconcileGoesOn) {
  LoadTestPlugin();
  Import(kTwoResistors);
  Release(Place("R1", {"1", "2"}));
  // A file stands where a folder of the path would have to be made.
  pl3test::WriteFileBytes(output + "/taken", "x");
  free(Settings->OutputPath);
  Settings->OutputPath = strdup(ProgramPath(output + "/taken/folder").c_str());
  // R1 is gone from this netlist, so its symbol still has to be removed after the log file has
  // failed.
  Import("C R2|res|22k\nN SIG|R2.2\n");
  EXPECT_TRUE(ImportLogged("WARNING: The mapping log \"" + output +
                               "/taken/folder/pl3_mappings.txt\" could not be created.",
                           kImportLogWarning));
  EXPECT_FALSE(IsPlaced("R1"));
  EXPECT_TRUE(Logged("Placed symbol \"R1\" has been deleted, does not exist in new netlist.", 258));
}

TEST_F(NetlistReconcile, TheNetlistTellsDesignatorsApartByCaseAndTheBoardDoesNot) {
  // The components are put in without an import, as just the searches are tested here.
  Tower* upper = netlisttest::AddImportedSymbol(block->design, "R1", {"1"}, 0);
  Tower* lower = netlisttest::AddImportedSymbol(block->design, "r1", {"2"}, 0);
  Tower* placed = Place("U7", {"1"});
  Tower* group = Group();
  // What each of the two searches must find for a designator: one particular imported component or
  // none, and the placed U7 or nothing.
  struct Case {
    const char* designator;
    const Tower* imported;  // null: none
    bool placed;
  };
  // R, "R1 " with a space, U and U70 are near misses, which show that the whole designator has to
  // match in both searches.
  const Case cases[] = {{"R1", upper, false}, {"r1", lower, false}, {"R", nullptr, false},
                        {"R1 ", nullptr, false}, {"U7", nullptr, true}, {"u7", nullptr, true},
                        {"U", nullptr, false}, {"U70", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.designator);
    Tower* imported = FindImportedSymbol(group, c.designator);
    // Compared by entity, so R1 and r1 must each lead to their own component and not just to some
    // component.
    EXPECT_EQ(TowerEntity(imported), TowerEntity(c.imported));
    Release(imported);
    Tower* found = FindPlacedSymbol(block->design, c.designator);
    EXPECT_EQ(TowerEntity(found), c.placed ? TowerEntity(placed) : nullptr);
    Release(found);
  }
  for (Tower* t : {upper, lower, placed}) Release(t);
}

// ---- Components the netlist maps to a library's PCB symbols --------------------------------

// A PCB symbol item whose pads carry the names, its check passed or not, and
// whose identity record starts with `identity` (none for 0: the library
// editor saves none); `lined` gives it a silkscreen line.
std::vector<std::uint8_t> SymbolItem(std::initializer_list<const char*> pads, bool passed, std::uint32_t identity,
                                     bool lined = false) {
  // The definition is built under an entity of its own, so making a library item leaves nothing on
  // the board.
  Tower* scratch = towertest::NewTopLevelEntity(790);
  Tower* definition = netlisttest::AddDefinition(scratch, pads);
  // The second word holds the outcome of the check: 0 when it passed, 0xFFFFFFFF when it did not.
  const CompletionInfoRecord completion{Type_SymbolDefinition, passed ? 0u : 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  Release(InsertEntity(definition, sizeof completion, 212, &completion));
  // The identity is the first of 13 words; the others are zero, so two items with the same number
  // have equal records.
  const std::uint32_t id[13] = {identity};
  if (identity) Release(InsertEntity(definition, sizeof id, kRecordIdInfo, id));
  if (lined) {
    std::uint8_t line[68] = {};
    line[0] = 1;
    Release(InsertEntity(definition, sizeof line, Type_Track, line));
  }
  // The stream is a copy of its own, taken while the definition still exists. The scratch entity
  // can be deleted after it.
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(definition));
  ReleaseTower(&definition);
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
  return stream;
}

// Adds a library file whose symbols differ from Good in one respect at a time: same identity,
// other identity, an extra pad, a missing pad, a failed check, or no identity. The tests map R1 to
// one of them, place it, and import again with another.
class MappedReconcile : public NetlistReconcile {
 protected:
  void SetUp() override {
    NetlistReconcile::SetUp();
    // Comes before the library is used, since the import reads it through the filing system.
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    NetfsTreeNode tree = filingtest::StandardTree();
    filingtest::PutStream(tree, "\\Lib\\Good?pcbsymbol\\data", SymbolItem({"1", "2"}, true, 1));
    // Same identity as Good but with its pads in the other order, so a comparison by content would
    // tell the two apart.
    filingtest::PutStream(tree, "\\Lib\\Twin?pcbsymbol\\data", SymbolItem({"2", "1"}, true, 1));
    filingtest::PutStream(tree, "\\Lib\\Other?pcbsymbol\\data", SymbolItem({"1", "2"}, true, 2));
    filingtest::PutStream(tree, "\\Lib\\Wider?pcbsymbol\\data", SymbolItem({"1", "2", "3"}, true, 5));
    filingtest::PutStream(tree, "\\Lib\\Small?pcbsymbol\\data", SymbolItem({"1"}, true, 3));
    filingtest::PutStream(tree, "\\Lib\\Failed?pcbsymbol\\data", SymbolItem({"1", "2"}, false, 4));
    // As the library editor saves them: no identity record.
    filingtest::PutStream(tree, "\\Lib\\Plain?pcbsymbol\\data", SymbolItem({"1", "2"}, true, 0));
    // Equal to Plain but for the silkscreen line. With no identity in either, just the content can
    // show the change.
    filingtest::PutStream(tree, "\\Lib\\Lined?pcbsymbol\\data", SymbolItem({"1", "2"}, true, 0, true));
    library = ProgramPath(filingtest::WriteTree(pl3test::MakeTempDir("library") + "/Parts.p3l", tree));
  }
  void TearDown() override {
    // The window is torn down first, while the filing system it may still use is running.
    NetlistReconcile::TearDown();
    ShutdownFilingSystem();
  }
  // R1 with pins 1 and 2, mapped to the library's symbol (none: unmapped).
  std::string MappedNetlist(const char* symbol) {
    std::string text = "C R1|res|10k";
    if (symbol) text += std::string("|") + library + "\\Lib\\" + symbol;
    return text + "\nN SIG|R1.1\nN OUT|R1.2\n";
  }
  // The definition the designator's Imported Symbol of the newest group is
  // mapped to (0: none).
  std::uint32_t MappedRef(const char* designator = "R1") {
    // Group gives the newest netlist, so after an import this reads the new component's mapping
    // and not the old one.
    Tower* r1 = FindImportedSymbol(Group(), designator);
    Tower* mapping = NewestChildTower(r1, kTypeImportedSymbolMapping);
    // The mapping starts with the definition's reference as a 32-bit word. No component, no
    // mapping or a payload under 4 bytes give 0.
    const std::uint8_t* payload = mapping ? PayloadOfAtLeast(TowerEntity(mapping), 4) : nullptr;
    const std::uint32_t ref = payload ? ReadU32(payload, 0) : 0;
    Release(mapping);
    Release(r1);
    return ref;
  }
  // The reference of the definition the placed symbol really uses, to be compared with MappedRef.
  // The two can differ when a mapping changes and the symbol doesn't follow.
  std::uint32_t DefinitionRefOf(const char* designator) {
    Tower* placed = FindPlacedSymbol(block->design, designator);
    Tower* definition = placed ? GetInstanceSymbolDef(placed) : nullptr;
    const std::uint32_t ref = NodeRefOf(TowerEntity(definition));
    Release(definition);
    Release(placed);
    return ref;
  }
  // R1 placed with the definition its mapping names; `window` prepares the
  // definition as the window's "Map..." does.
  void PlaceMapped(std::uint16_t flags = 0, bool window = false) {
    // Needs an import that mapped R1 beforehand; without one the reference is 0 and the assert
    // stops here.
    Tower* definition = ResolveReferenceUnder(block->design, MappedRef());
    ASSERT_NE(definition, nullptr);
    if (window) PrepareLoadedSymbolDefinition(definition);
    Tower* placed = netlisttest::PlaceInstance(block->design, definition, "R1");
    // Adds to the flags the symbol was placed with; kSymbolFixed is passed in this way.
    TowerEntity(placed)->flags |= flags;
    Release(placed);
    Release(definition);
  }
  std::vector<std::string> PlacedLines() {
    std::vector<std::string> lines;
    // Collects what the latest import said about placed symbols. An empty list means the symbol
    // was kept without a word.
    for (const LogLine& l : LogLines(true))
      if (l.text.rfind("Placed symbol", 0) == 0) lines.push_back(l.text);
    return lines;
  }
  std::string library;
};

TEST_F(MappedReconcile, AnUnchangedMappedReimportKeepsTheSymbolSilently) {
  LoadTestPlugin();
  Import(MappedNetlist("Good"));
  const std::uint32_t good = MappedRef();
  ASSERT_NE(good, 0u) << "the component was mapped to the library's symbol";
  PlaceMapped();
  Import(MappedNetlist("Good"));
  EXPECT_TRUE(IsPlaced("R1"));
  EXPECT_EQ(DefinitionRefOf("R1"), good);
  EXPECT_EQ(MappedRef(), good);
  EXPECT_TRUE(PlacedLines().empty());
  EXPECT_EQ(ImportLines().back(), (ImportLine{"Net List imported ok.", kImportLogSuccess}));
  EXPECT_EQ(pl3test::ReadFileBytes(output + "/pl3_mappings.txt"), "R1\r\n");
}

TEST_F(MappedReconcile, ASymbolOfTheSameIdentityKeepsThePlacedDefinition) {
  LoadTestPlugin();
  Import(MappedNetlist("Good"));
  const std::uint32_t good = MappedRef();
  PlaceMapped();
  // Twin has identity 1 like Good, so the board must treat it as the same symbol although its pads
  // are ordered differently.
  Import(MappedNetlist("Twin"));
  EXPECT_TRUE(IsPlaced("R1"));
  EXPECT_EQ(DefinitionRefOf("R1"), good);
  EXPECT_EQ(MappedRef(), good) << "the mapping takes the placed definition";
  EXPECT_TRUE(PlacedLines().empty());
  EXPECT_EQ(netlisttest::DefinitionRefs(block->design), std::vector<std::uint32_t>{good})
      << "the loaded twin is not kept";
}

// Library items saved without an identity record: the footprint loaded again
// is compared with the placed one by what it holds, whether the netlist names
// it again or the earlier mapping is taken up, and whichever road placed it.
TEST_F(MappedReconcile, WithoutIdentitiesAnUnchangedFootprintKeepsItsSymbol) {
  struct Case {
    const char* again;  // the symbol the netlist names the second time (null: none)
    bool window;
  };
  LoadTestPlugin();
  // Both ways to reach the footprint again, named in the netlist or taken from the earlier
  // mapping, each with a definition placed as loaded and one prepared by the window.
  for (const Case& c : {Case{"Plain", false}, Case{"Plain", true}, Case{nullptr, false}, Case{nullptr, true}}) {
    SCOPED_TRACE(std::string(c.again ? c.again : "no mapping text") + (c.window ? ", through the window" : ""));
    Import(MappedNetlist("Plain"));
    const std::uint32_t plain = MappedRef();
    ASSERT_NE(plain, 0u);
    PlaceMapped(0, c.window);
    Import(MappedNetlist(c.again));
    EXPECT_TRUE(IsPlaced("R1"));
    EXPECT_EQ(DefinitionRefOf("R1"), plain);
    EXPECT_EQ(MappedRef(), plain) << "the mapping takes the placed definition";
    EXPECT_TRUE(PlacedLines().empty());
    EXPECT_EQ(netlisttest::DefinitionRefs(block->design), std::vector<std::uint32_t>{plain})
        << "no copy of the footprint is left beside it";
    // Takes the symbol off the board again, so the next case starts without a placed R1.
    Tower* placed = FindPlacedSymbol(block->design, "R1");
    if (placed) DeleteEntity(placed);
    Release(placed);
  }
}

// Two components mapped to one footprint, one placed: each import leaves the
// board holding the footprint once, the unplaced component mapped to it too.
TEST_F(MappedReconcile, ComponentsMappedToOneFootprintShareTheDefinitionTheBoardHolds) {
  LoadTestPlugin();
  const std::string plain = "|" + library + "\\Lib\\Plain";
  Import("C R1|res|10k" + plain + "\nC R2|res|10k" + plain + "\nN SIG|R1.1 R2.1\nN OUT|R1.2 R2.2\n");
  const std::uint32_t held = MappedRef("R1");
  ASSERT_NE(held, 0u);
  EXPECT_EQ(MappedRef("R2"), held);
  PlaceMapped();
  // The empty text leaves the C lines without a mapping, so the earlier one has to serve; the
  // second round names the footprint again. In both, R1 and R2 must end with the same reference as
  // before.
  for (const char* again : {"", plain.c_str()}) {
    SCOPED_TRACE(*again ? "named again" : "taken up from the earlier mapping");
    Import(std::string("C R1|res|10k") + again + "\nC R2|res|10k" + again + "\nN SIG|R1.1 R2.1\nN OUT|R1.2 R2.2\n");
    EXPECT_EQ(MappedRef("R1"), held);
    EXPECT_EQ(MappedRef("R2"), held);
    EXPECT_EQ(netlisttest::DefinitionRefs(block->design), std::vector<std::uint32_t>{held});
  }
}

TEST_F(MappedReconcile, WithoutIdentitiesAChangedFootprintUnplacesASymbolNotFixed) {
  LoadTestPlugin();
  Import(MappedNetlist("Plain"));
  PlaceMapped(0, true);
  // Lined has the same pads as Plain, so the pins alone would allow it. The added line makes it
  // another footprint, and the symbol isn't fixed.
  Import(MappedNetlist("Lined"));
  EXPECT_FALSE(IsPlaced("R1"));
  EXPECT_EQ(PlacedLines(), std::vector<std::string>{"Placed symbol \"R1\" has been returned to the component bin (symbol "
                                                    "was not fixed), symbol definition has changed."});
  EXPECT_NE(MappedRef(), 0u) << "mapped to the changed footprint";
}

TEST_F(MappedReconcile, AChangedDefinitionSwitchesAFixedSymbolAndUnplacesTheOthers) {
  // The symbol named the second time, whether R1 is fixed, and the line expected in each log when
  // R1 is taken off the board.
  struct Case {
    const char* symbol;
    bool fixed;
    const char* line;  // null: kept, switched to the new definition, silently
    const char* twin;
  };
  // Other has the pads of Good under another identity. A fixed R1 is switched to it where it
  // stands, and one that isn't fixed goes back to the bin. Wider has a pad 3 that R1 lacks.
  const Case cases[] = {
      {"Other", true, nullptr, nullptr},
      {"Other", false,
       "Placed symbol \"R1\" has been returned to the component bin (symbol was not fixed), symbol definition has "
       "changed.",
       "WARNING: placed symbol \"R1\" has been \"unplaced\" (symbol was not fixed), symbol definition has changed."},
      // Its pads are not the placed symbol's: the switch is refused.
      {"Wider", true, "Placed symbol \"R1\" has been returned to the component bin, symbol definition has changed.",
       "WARNING: placed symbol \"R1\" has been \"unplaced\", symbol definition has changed."},
  };
  LoadTestPlugin();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + (c.fixed ? " fixed" : " not fixed"));
    Import(MappedNetlist("Good"));
    // Set on the placed symbol before the second import, as the reconcile looks at it then.
    PlaceMapped(c.fixed ? kSymbolFixed : 0);
    Import(MappedNetlist(c.symbol));
    EXPECT_EQ(IsPlaced("R1"), c.line == nullptr);
    if (!c.line) {
      EXPECT_NE(MappedRef(), 0u);
      // Symbol and mapping must name the same definition; a symbol left on Good would fail here.
      EXPECT_EQ(DefinitionRefOf("R1"), MappedRef()) << "switched in place";
      EXPECT_TRUE(PlacedLines().empty());
    } else {
      EXPECT_EQ(PlacedLines(), std::vector<std::string>{c.line});
      EXPECT_TRUE(Logged(c.line, 258));
      EXPECT_TRUE(ImportLogged(c.twin, kImportLogWarning));
    }
    // A kept symbol is deleted before the next case, and one already unplaced is simply not found.
    Tower* placed = FindPlacedSymbol(block->design, "R1");
    if (placed) DeleteEntity(placed);
    Release(placed);
  }
}

TEST_F(MappedReconcile, AMappingLackingAPinIsDroppedAndThePlacedSymbolCautioned) {
  LoadTestPlugin();
  Import(MappedNetlist("Good"));
  PlaceMapped();
  // Small has pad 1 but the nets need 1 and 2, so it can't serve as the new footprint. The symbol
  // placed from Good has both and therefore stays, with a caution.
  Import(MappedNetlist("Small"));
  EXPECT_EQ(MappedRef(), 0u);
  EXPECT_TRUE(Logged("Failed to map symbol \"R1\", required pins do not exist.", 2));
  EXPECT_TRUE(ImportLogged("WARNING: Failed to map symbol \"R1\", required pins do not exist.", kImportLogWarning));
  EXPECT_TRUE(IsPlaced("R1"));
  EXPECT_EQ(PlacedLines(), std::vector<std::string>{
                               "Placed symbol \"R1\" is pin compatible with new netlist, but may not be correct."});
}

TEST_F(MappedReconcile, ASymbolThatCannotBeLoadedOrFailedItsCheckIsNotMapped) {
  LoadTestPlugin();
  Import(MappedNetlist("Failed"));
  EXPECT_EQ(MappedRef(), 0u);
  EXPECT_TRUE(Logged("Symbol \"R1\" new definition \"" + pl3::DisplayPath(library) +
                         "/Lib/Failed\" has not passed it's drc and has not been loaded.",
                     2));
  EXPECT_TRUE(netlisttest::DefinitionRefs(block->design).empty()) << "the failed definition went again";
  // The library has no item of this name, so nothing is loaded. The message names the item without
  // the library's path.
  Import(MappedNetlist("Gone"));
  EXPECT_EQ(MappedRef(), 0u);
  EXPECT_TRUE(Logged("Failed to map symbol \"R1\" to \"Lib/Gone\".", 2));
}

TEST_F(MappedReconcile, WithoutAMappingTextTheEarlierMappingIsKept) {
  LoadTestPlugin();
  Import(MappedNetlist("Good"));
  const std::uint32_t good = MappedRef();
  ASSERT_NE(good, 0u);
  // No symbol is named, so the new R1 must take the reference from the R1 of the previous netlist.
  Import(MappedNetlist(nullptr));
  EXPECT_EQ(MappedRef(), good);
}

// A mapped component whose library is gone by the time the placed symbol is
// reconciled: the placed symbol stays when its own definition has the pins.
TEST_F(MappedReconcile, AMappingThatNoLongerLoadsKeepsOnlyASymbolWithThePins) {
  struct Case {
    std::initializer_list<const char*> placedPads;
    bool kept;
  };
  LoadTestPlugin();
  for (const Case& c : {Case{{"1", "2"}, true}, Case{{"1"}, false}}) {
    Import("C X1|a|b\n");  // a fresh import log
    // The two netlists are built by hand in the order imports would make them: the old group and
    // its R1, then the new group and its R1.
    Tower* oldGroup = InsertEmptyEntity(block->design, Type_NetHierGroup);
    Release(netlisttest::AddImportedSymbol(block->design, "R1", {}, 0));
    Release(Place("R1", c.placedPads));
    Tower* newGroup = InsertEmptyEntity(block->design, Type_NetHierGroup);
    Tower* r1 = netlisttest::AddImportedSymbol(block->design, "R1", {"1", "2"}, 0);
    // The temporary vector lives until the insert has returned, so passing its data is valid.
    Tower* mapping = InsertEntity(r1, 4, kTypeImportedSymbolMapping, std::vector<std::uint32_t>{12345}.data());
    // Name and library are stored under the mapping; the length of 5 counts the terminating zero.
    // The library holds no "Gone", so loading fails.
    Release(InsertEntity(mapping, 5, Type_FileName, "Gone"));
    Release(InsertEntity(mapping, static_cast<std::uint32_t>(library.size() + 1), Type_LibraryName, library.c_str()));
    firstLog = LogLines().size();
    const ImportContext context{newGroup, ImportLog(), block, nullptr};
    // Called directly, as a plug-in import could not set up a mapping of this kind.
    ReconcilePlacedSymbols(context, newGroup, oldGroup);
    EXPECT_EQ(IsPlaced("R1"), c.kept);
    EXPECT_TRUE(ImportLogged("WARNING: placed symbol \"R1\" could not be mapped to new definition \"" +
                                 pl3::DisplayPath(library) + "Gone\", file could not be found.",
                             kImportLogWarning));
    // The line about missing pins must appear for the symbol with pad 1 alone, and must not for
    // the one with both pads.
    EXPECT_EQ(Logged("Placed symbol \"R1\" has been returned to the component bin, required pins do not exist.", 258),
              !c.kept);
    // Mapping and component stand first in the list, so their handles are released before the
    // group that contains them is deleted. The groups themselves are deleted, so the next case
    // begins without them.
    for (Tower* t : {mapping, r1, newGroup, oldGroup}) {
      Tower* own = t;
      if (t == newGroup || t == oldGroup) DeleteEntity(own);
      Release(own);
    }
    Tower* placed = FindPlacedSymbol(block->design, "R1");
    if (placed) DeleteEntity(placed);
    Release(placed);
  }
}

TEST_F(NetlistReconcile, PadsAreFoundByNameIgnoringCase) {
  Tower* definition = netlisttest::AddDefinition(block->design, {"A1", "B", "a1"});
  held.push_back(definition);
  std::vector<std::string> found;
  // Null starts the search, and passing the last pad continues behind it. The next pad is
  // therefore looked up before the current one is released.
  Tower* pad = FindPadByName(definition, "a1", nullptr);
  while (pad) {
    found.push_back(pad ? "pad" : "");
    Tower* next = FindPadByName(definition, "a1", pad);
    Release(pad);
    pad = next;
  }
  // Both A1 and a1 answer to "a1", and B does not.
  EXPECT_EQ(found.size(), 2u);
  Tower* none = FindPadByName(definition, "C", nullptr);
  EXPECT_EQ(none, nullptr);
  // Asks for b and A1, which the definition has as B and A1. U2 also asks for c, which no pad is
  // called, and U3 asks for nothing and so fits.
  Tower* lower = netlisttest::AddImportedSymbol(block->design, "U1", {"b", "A1"}, 0);
  Tower* missing = netlisttest::AddImportedSymbol(block->design, "U2", {"b", "c"}, 0);
  Tower* bare = netlisttest::AddImportedSymbol(block->design, "U3", {}, 0);
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, lower), 1);
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, missing), 0);
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, bare), 1);
  for (Tower* t : {lower, missing, bare}) Release(t);
}

TEST_F(NetlistReconcile, PlanesFollowTheirNetToTheNewNetlistByName) {
  LoadTestPlugin();
  Import("C R1|a|b\nN GND|R1.1\nN VCC|R1.2\n");
  Tower* group = Group();
  // The id is valid in this group alone. The same number may belong to another net after the next
  // import.
  const std::uint32_t gnd = GetNetIdFromName("GND", group);
  ASSERT_NE(gnd, 0u);
  const pl3::Box box{0, 0, 1000, 1000};
  Tower* plane = GeneratePlane(block->design, 1, box, gnd);
  // A plane on no net, which must still have id 0 after the reconcile instead of being given one.
  Tower* loose = GeneratePlane(block->design, 1, box, 0);
  // The new netlist lists the nets the other way round: GND gets another id.
  Import("C R1|a|b\nN VCC|R1.2\nN GND|R1.1\n");
  const std::uint32_t moved = GetEntityNetId(plane, kNetIdFirst);
  EXPECT_NE(moved, 0u);
  // The plane's new id is looked up in the new group, where it must lead back to the same name.
  EXPECT_STREQ(GetNetNameFromIdInTower(moved, Group()), "GND");
  EXPECT_EQ(GetEntityNetId(loose, kNetIdFirst), 0u);
  Release(plane);
  Release(loose);
}

TEST_F(NetlistReconcile, AShapeSetForPlacementHangsOnTheCursorByItsOrigin) {
  Tower* shape = InsertEmptyEntity(block->design, Type_Shape);
  const std::int32_t origin[2] = {5000, -3000};
  Release(InsertEntity(shape, sizeof origin, Type_Origin, origin));
  // With the identity as the placement there is no turn or mirroring, so the numbers below come
  // from the origin alone.
  block->PlacementTransform = pl3::kIdentityTransform;
  SetShapeInsertion(shape);
  // The origin (5000, -3000) is the offset itself, and the insertion transform moves by its
  // negative, (-5000, 3000), which brings the shape's origin to 0,0.
  EXPECT_EQ(block->CursorOffset.x, 5000);
  EXPECT_EQ(block->CursorOffset.y, -3000);
  EXPECT_EQ(block->InsertionTransform.tx, -5000);
  EXPECT_EQ(block->InsertionTransform.ty, 3000);
  DeleteEntity(shape);
  Release(shape);
}

}  // namespace
