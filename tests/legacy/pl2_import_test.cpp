// The import of an earlier-generation board: its nets and components into
// the netlist and the design by mode, and the driver's steps and console.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_nets_components.h"
#include "legacy/pl2_reader.h"
#include "legacy/pl2_symbols.h"
#include "app/frame_hub_seams.h"
#include "app/settings_block.h"
#include "objects/attribute_services.h"
#include "objects/info_boxes.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "pcb/netlist_import.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/legacy/pl2_fixture.h"
#include "tests/legacy/pl2_writer.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_paths.h"

namespace pl2importtest {

using pl2test::Bytes;
using pl2test::Put16;

// Builds earlier-generation boards from parts and checks what their import leaves in the design,
// the window and the console. The tests of nets and components call Convert, which parses the
// header and then runs that single step in the chosen mode. The driver tests write a file and run
// ImportPl2Pcb, and they judge the whole sequence by its console lines and by the entities made.
// Board supplies the common example, which many tests change before converting. Component, pin and
// symbol numbers count from 1 throughout, and towers returned by Children have to be given back
// with Release.
constexpr std::int32_t kOriginX = 100000000, kOriginY = 900000000;

// Component and pin both count from 1, so {1, 2} is the second pin of the board's first component.
// A component number of 0 names none.
struct Node {
  std::uint16_t component, pin;
};
struct Net {
  std::string name;  // written padded with blanks to 16
  std::vector<Node> nodes;
  // Bit 7 marks a plane net and bits 4 to 6 hold its layer.
  std::uint8_t flags = 0;
};
// Writes a 16-bit net count and 10 bytes of 0x33, then a 24-byte record per net, then the nodes of
// all nets at 5 bytes each. Nodes follow in the order of the nets with nothing between them, so a
// reader needs the counts in the records to tell whose they are. The table in Board takes 2 + 10 +
// 2 x 24 + 4 x 5 = 80 bytes.
Bytes NetTable(const std::vector<Net>& nets) {
  Bytes b;
  Put16(b, static_cast<std::uint32_t>(nets.size()));
  b.resize(b.size() + 10, 0x33);
  for (const Net& n : nets) {
    std::string name = n.name;
    // Pads short names with blanks and would cut longer ones; a name of exactly 16 characters has
    // no blank after it.
    name.resize(16, ' ');
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    Put16(b, static_cast<std::uint32_t>(n.nodes.size()));
    b.resize(b.size() + 4, 0);
    b.push_back(n.flags);
  }
  for (const Net& n : nets)
    for (const Node& node : n.nodes) {
      Put16(b, node.component);
      Put16(b, node.pin);
      b.push_back(0);
    }
  return b;
}

// A symbol definition whose attribute records name its pins: attribute i is
// an item whose field 0 is the pad name.
pl2test::Symbol SymbolWithPins(const std::string& name, const std::vector<std::string>& pins) {
  // The order matters: the first attribute names pin 1, so a node's pin number selects its pad
  // name by position.
  std::vector<Bytes> attributes;
  for (const std::string& pin : pins) attributes.push_back(pl2test::FieldRecord({{0, pin}}));
  return {name, pl2test::SymbolBody({}, attributes)};
}

// A component's field record: designator, its placing (offset, attributes,
// flags 1 shown, layer), the value.
Bytes Fields(const std::string& designator, const std::string& value) {
  // The length 7 has to be given, because the bytes contain zeros and a plain C string would end
  // after the first byte.
  const std::string placing("\x02\x00\x03\x00\x00\x01\x00", 7);
  return pl2test::FieldRecord({{0, designator}, {1, placing}, {2, value}});
}

// An empty record means that the component has no field record at all, which is different from a
// record with an empty designator.
pl2test::Component At(std::uint16_t x, std::uint16_t y, std::uint16_t symbol, Bytes record) {
  pl2test::Component c;
  c.x = x;
  c.y = y;
  c.symbol = symbol;
  c.record = std::move(record);
  return c;
}

// Returns the text of the newest child of the code, or an empty string when there is none, so a
// comparison with "" cannot tell the two apart.
std::string Text(const Tower* parent, std::uint16_t code) {
  const auto* p = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(parent, code, 1));
  return p ? p : "";
}

// The children of a code under the parent, oldest first.
std::vector<Tower*> Children(const Tower* parent, std::uint16_t code) {
  // The walking tower moves on with every step, so each entity found gets a tower of its own. The
  // caller owns those and has to release them.
  std::vector<Tower*> out;
  Tower* t = GetChildTower(parent, code);
  while (t && FindNextEntity(t)) out.insert(out.begin(), EntityToTower(t, TowerEntity(t), t->lastLevel));
  ReleaseTower(&t);
  return out;
}
// Takes the vector by reference so that ReleaseTower works on the stored pointers themselves and
// not on copies.
void Release(std::vector<Tower*>& towers) {
  for (Tower*& t : towers) ReleaseTower(&t);
}

class Pl2Import : public pl2test::Pl2DesignTest {
 protected:
  void SetUp() override { SetUpAt({kOriginX, kOriginY}); }
  void Convert(const pl2test::PcbFile& file, std::uint32_t mode) {
    // A new context for each call, filled with the board's bytes. The header must be parsed first,
    // since the conversion depends on what it finds. This path leaves out the driver, so no file
    // is read and the driver's own console lines are absent.
    context = std::make_unique<Pl2ImportContext>();
    context->buffer = file.Write();
    ASSERT_EQ(ParsePl2Header(context.get()), Pl2Read_Ok);
    ConvertPl2NetsAndComponents(context.get(), mode);
  }
  Tower* Group() { return Own(NewestChildTower(design, Type_NetHierGroup)); }
  // The flags (info boxes of kind 6) by text, with their first points.
  std::vector<std::pair<std::string, pl3::Point>> Flags() {
    // The result follows the order in which the flags were made. The kind is checked for every
    // info box of the design, so a box of another kind fails the test that asks. Each tower is
    // released inside the loop, and the caller gets plain values.
    std::vector<std::pair<std::string, pl3::Point>> out;
    for (Tower* box : Children(design, Type_InfoBoxHier)) {
      pl3::Point at{};
      GetInfoBoxPoints(box, &at, 1);
      EXPECT_EQ(InfoBoxKind(box), 6u);
      out.push_back({InfoBoxText(box), at});
      ReleaseTower(&box);
    }
    return out;
  }

  // Stays alive after Convert because tests read netCount and planeLayers from it.
  std::unique_ptr<Pl2ImportContext> context;
};

// Two resistors and a diode, the second resistor without a field record. RES is written with
// trailing blanks, which the import has to remove. GND joins R1 pin 1 to D1 pin 2, whose pad name
// is K, and the other net joins R1 pin 2 to D1 pin 1, named A.
pl2test::PcbFile Board() {
  pl2test::PcbFile file;
  file.symbols = {SymbolWithPins("RES   ", {"1", "2"}), SymbolWithPins("DIODE", {"A", "K"})};
  file.components = {At(100, 200, 1, Fields("R1", "10K")), At(300, 40, 2, Fields("D1", "1N4148")),
                     At(50, 60, 1, {})};
  file.netTable = true;
  file.netTableBytes = NetTable({{"GND", {{1, 1}, {2, 2}}}, {"SIGNAL_NAME_16CH", {{1, 2}, {2, 1}}}});
  return file;
}

// ---- Nets and components ----------------------------------------------------------------

TEST_F(Pl2Import, DesignatedComponentsBecomeImportedSymbolsWithTheirNodes) {
  Convert(Board(), kPl2ModeSymbolFlags);
  Tower* group = Group();
  ASSERT_NE(group, nullptr);
  std::vector<Tower*> symbols = Children(group, Type_ImportedSymbol);
  ASSERT_EQ(symbols.size(), 2u) << "the component without a field record has none";
  EXPECT_EQ(Text(symbols[0], Type_ImportedDesignator), "R1");
  EXPECT_EQ(Text(symbols[1], Type_ImportedDesignator), "D1");
  // NAME then VALUE, the type name without its trailing blanks.
  std::vector<Tower*> lists = Children(symbols[0], kTypeImportedAttributeList);
  ASSERT_EQ(lists.size(), 1u);
  Tower* attributes = GetChildTower(lists[0], kTypeImportedAttribute);
  std::vector<std::string> pairs;
  // The pairs are collected in walking order, newest first, and not turned round as Children does.
  // NAME therefore comes before VALUE because it was stored last.
  while (attributes && FindNextEntity(attributes))
    pairs.push_back(Text(attributes, kTypeImportedAttributeName) + "=" + Text(attributes, kTypeImportedAttributeValue));
  ReleaseTower(&attributes);
  EXPECT_EQ(pairs, (std::vector<std::string>{"NAME=RES", "VALUE=10K"}));
  // R1's nodes: pin 1 on GND, pin 2 on the 16-character net.
  std::vector<Tower*> nodes = Children(symbols[0], Type_ImportedNetNodeHier);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(Text(nodes[0], Type_ImportedPadName), "1");
  EXPECT_EQ(Text(nodes[0], Type_NetName), "GND");
  EXPECT_EQ(Text(nodes[1], Type_ImportedPadName), "2");
  // A name that fills all 16 characters has no blank or zero to end it, so reading it must stop at
  // the field's length.
  EXPECT_EQ(Text(nodes[1], Type_NetName), "SIGNAL_NAME_16CH");
  // The nets: their names, a Sub Net Hier per node holding designator and pad,
  // and their Net Info.
  std::vector<Tower*> nets = Children(group, Type_Net);
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(Text(nets[0], Type_NetName), "GND") << "the blanks padding a name are removed";
  EXPECT_EQ(Text(nets[1], Type_NetName), "SIGNAL_NAME_16CH");
  // Code 269 is the per-node child of a net. The second one under GND stands for node {2, 2}, so
  // it must hold D1 and the pad name K.
  std::vector<Tower*> subs = Children(nets[0], 269);
  ASSERT_EQ(subs.size(), 2u);
  std::vector<Tower*> hier = Children(subs[1], Type_ImportedNetNodeHier);
  ASSERT_EQ(hier.size(), 1u);
  EXPECT_EQ(Text(hier[0], Type_ImportedDesignator), "D1");
  EXPECT_EQ(Text(hier[0], Type_ImportedPadName), "K");
  EXPECT_NE(ChildPayloadOfAtLeast(nets[0], 120, 4), nullptr);
  // The import also switches on net editing in the window.
  EXPECT_EQ(window->NetEditingEnabled, 1u);
  EXPECT_EQ(context->netCount, 2u);
  for (auto* v : {&symbols, &lists, &nodes, &nets, &subs, &hier}) Release(*v);
}

TEST_F(Pl2Import, FlagsCarryTheDesignatorTheValueOrTheTypeNameAtTheComponent) {
  pl2test::PcbFile file = Board();
  // An empty designator with a value tests the choice between the two; the board's third
  // component, without any record, covers the type name.
  file.components.push_back(At(7, 9, 2, Fields("", "47u")));
  Convert(file, kPl2ModeSymbolFlags);
  const auto flags = Flags();
  ASSERT_EQ(flags.size(), 4u);
  EXPECT_EQ(flags[0].first, "R1");
  EXPECT_EQ(flags[0].second.x, kOriginX + Pl2Length(100));
  // The flag stands at the component's place: 100 to the right of the origin and 200 below it,
  // since file y grows upwards.
  EXPECT_EQ(flags[0].second.y, kOriginY - Pl2Length(200));
  EXPECT_EQ(flags[1].first, "D1");
  EXPECT_EQ(flags[2].first, "RES") << "no field record: the type name";
  EXPECT_EQ(flags[3].first, "47u") << "an empty designator: the value";
}

TEST_F(Pl2Import, WithoutANetTableNoComponentIsDesignatedAndTheGroupStaysEmpty) {
  pl2test::PcbFile file = Board();
  // Both are changed, the mark that a table is present and its bytes. The components keep their
  // records with R1 and D1, yet without a table those are not used, so the flags fall back to the
  // type names.
  file.netTable = false;
  file.netTableBytes.clear();
  Convert(file, kPl2ModeSymbolFlags);
  Tower* group = Group();
  ASSERT_NE(group, nullptr) << "the group is made even so";
  std::vector<Tower*> symbols = Children(group, Type_ImportedSymbol);
  std::vector<Tower*> nets = Children(group, Type_Net);
  EXPECT_TRUE(symbols.empty());
  EXPECT_TRUE(nets.empty());
  Release(symbols);
  Release(nets);
  const auto flags = Flags();
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_EQ(flags[0].first, "RES");
  EXPECT_EQ(flags[1].first, "DIODE");
  EXPECT_EQ(context->netCount, 0u);
}

TEST_F(Pl2Import, AnUndesignatedNodeIsToldAndDroppedAndABadComponentNumberSkipped) {
  pl2test::PcbFile file = Board();
  // The four nodes cover the cases: component 3 has no designator and gives a message box,
  // component 1 is R1 and stays, and 0 and 9 name no component and give a console line each.
  file.netTableBytes = NetTable({{"VCC", {{3, 1}, {1, 1}, {0, 1}, {9, 2}}}});
  Convert(file, kPl2ModeSymbolFlags);
  EXPECT_EQ(pl2test::MessageBoxes(), std::vector<std::string>{
                         "Import PL: Undesignated symbol of type (RES) exists on net VCC, netlist will not be "
                         "correct/complete."});
  Tower* group = Group();
  std::vector<Tower*> nets = Children(group, Type_Net);
  ASSERT_EQ(nets.size(), 1u);
  std::vector<Tower*> subs = Children(nets[0], 269);
  EXPECT_EQ(subs.size(), 1u) << "only R1's node stays";
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines.size(), 2u) << "one line for each node naming no component";
  Release(nets);
  Release(subs);
}

TEST_F(Pl2Import, TwoNetsOnOnePinGiveTwoNodesNewestFirstAndPlaneNetsSetTheirFlags) {
  pl2test::PcbFile file = Board();
  // The flags are 0xB0 for plane layer 3 and 0xF0 for plane layer 7. Net C has 0x50, layer bits 5
  // without bit 7, so entry 5 must stay 0.
  file.netTableBytes = NetTable({{"A", {{1, 1}}, 0x80 | (3 << 4)}, {"B", {{1, 1}}, 0x80 | (7 << 4)}, {"C", {}, 0x50}});
  Convert(file, kPl2ModeSymbolFlags);
  Tower* group = Group();
  Tower* r1 = Own(FindImportedSymbol(group, "R1"));
  ASSERT_NE(r1, nullptr);
  Tower* nodes = GetChildTower(r1, Type_ImportedNetNodeHier);
  std::vector<std::string> names;
  while (nodes && FindNextEntity(nodes)) names.push_back(Text(nodes, Type_NetName));
  ReleaseTower(&nodes);
  // The walk begins with the newest node, so net B, read second, comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A"}));
  const std::uint8_t expected[8] = {0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(context->planeLayers, expected, 8), 0) << "bit 7 marks a plane net, bits 4-6 its layer";
}

TEST_F(Pl2Import, DuplicateDesignatorsAreRenamedWithCase) {
  pl2test::PcbFile file = Board();
  file.components = {At(1, 1, 1, Fields("R1", "1")), At(2, 2, 1, Fields("R1", "2")), At(3, 3, 1, Fields("r1", "3")),
                     At(4, 4, 1, Fields("R1", "4"))};
  // A table with no nets still counts as a table. The designators are therefore used, which they
  // are not when the table is absent.
  file.netTableBytes = NetTable({});
  Convert(file, kPl2ModeSymbolFlags);
  std::vector<std::string> designators;
  for (const auto& [text, at] : Flags()) designators.push_back(text);
  // Each repeat gets the next free number: the second R1 becomes R1_1 and the fourth component
  // R1_2. The lower-case r1 differs by case and keeps its name.
  EXPECT_EQ(designators, (std::vector<std::string>{"R1", "R1_1", "r1", "R1_2"}));
}

TEST_F(Pl2Import, ACutNetTableKeepsTheNetsReadWhole) {
  pl2test::PcbFile file = Board();
  // Drops 3 of the last node's 5 bytes. The second net then lacks a whole node, so it is left out
  // completely, although its first node could be read.
  file.netTableBytes.resize(file.netTableBytes.size() - 3);  // the last node cut short
  Convert(file, kPl2ModeSymbolFlags);
  Tower* group = Group();
  std::vector<Tower*> nets = Children(group, Type_Net);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(Text(nets[0], Type_NetName), "GND");
  Release(nets);
}

// ---- The driver -------------------------------------------------------------------------

TEST_F(Pl2Import, AnUnreadablePathGivesOneLineAndNoImport) {
  // The program hands over its own form; the log shows the host's.
  const std::string path = testing::TempDir() + "missing board.PCB";
  // The import stops before its opening line is written, so the failure is the single line in the
  // console.
  ImportPl2Pcb(pl3::ProgramPath(path).c_str(), kPl2ModeSymbolFlags);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Pelmora PCB \"" + path + "\" could not be loaded."});
  EXPECT_EQ(NewestChildTower(design, Type_NetHierGroup), nullptr);
}

// A file past the bound is refused with its size in the one line, never read
// in part: a whole board followed by 4 GiB of zeros was once taken as its
// first bytes (its size read as 32 bits). Paths that are no file say what
// they are. Sparse files cost no disk.
TEST_F(Pl2Import, AFileThatIsTooLargeOrNoFileIsRefusedWithItsReason) {
  const pl3test::HangGuard guard;
  const Bytes board = Board().Write();
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases;
  // The first size has the board's own length in its low 32 bits, so a size cut to 32 bits would
  // look like a valid file. The last is one byte past the bound.
  for (const std::uint64_t size : {(std::uint64_t{1} << 32) + board.size(), std::uint64_t{5} << 30,
                                   kPl2MaxFileBytes + 1}) {
    const std::string path = WriteFile("giant-" + std::to_string(size) + ".PCB", board);
    // Growing the file leaves the whole board at its start and fills the rest with zeros. The size
    // is part of the name, so every case has its own file.
    std::filesystem::resize_file(path, size);
    cases.push_back({path, pl3::FileProblemText({pl3::FileProblem::kTooLarge, size, kPl2MaxFileBytes})});
  }
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("pl2-bad", kPl2MaxFileBytes + 1))
    cases.push_back({bad.path, pl3::FileProblemText({bad.problem, kPl2MaxFileBytes + 1, kPl2MaxFileBytes})});
  // The console keeps its lines from one case to the next. The number of lines before the call is
  // noted and that many are dropped afterwards, which leaves those of this import.
  auto importedLines = [this](const std::string& path) {
    const std::size_t before = Lines().size();
    ImportPl2Pcb(pl3::ProgramPath(path).c_str(), kPl2ModeSymbolFlags);
    std::vector<std::string> lines = Lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    return lines;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(importedLines(c.path), std::vector<std::string>{"Pelmora PCB \"" + c.path + "\" could not be loaded: " + c.reason + "."});
    EXPECT_EQ(NewestChildTower(design, Type_NetHierGroup), nullptr);
  }
  // The size of 4 GiB plus one board is shown with one decimal, so the few extra bytes vanish in
  // 4.0 GB.
  EXPECT_EQ(cases[0].reason, "it is larger than 128 MB (4.0 GB)");
}

TEST_F(Pl2Import, AMalformedHeaderIsNotImported) {
  // The file opens and can be read, but it ends after five bytes. The opening line is already
  // written when the header is parsed, so two lines appear here and not the single one of an
  // unreadable path.
  const std::string path = WriteFile("short.PCB", {0x1A, 'R', 'V', 'A', 1});
  ImportPl2Pcb(pl3::ProgramPath(path).c_str(), kPl2ModeSymbolFlags);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Importing Pelmora PCB " + path,
                                               "Pelmora PCB \"" + path + "\" could not be loaded."}));
}

TEST_F(Pl2Import, FlagModeRunsEveryStepWithoutSymbolsAndWritesNoOption1016) {
  pl2test::PcbFile file = Board();
  file.symbols.clear();
  // With the definitions gone, the symbol numbers have to become 0, or the components would name
  // symbols that are not on the board.
  for (auto& c : file.components) c.symbol = 0;
  file.polylines = {{{10, 10, 1, 1}, {200, 10, 1, 1}}};
  file.texts = {{50, 50, 0, "HELLO"}};
  const std::string path = WriteFile("flags.PCB", file.Write());
  ImportPl2Pcb(path.c_str(), kPl2ModeSymbolFlags);
  EXPECT_EQ(Lines().front(), "Importing Pelmora PCB " + path);
  EXPECT_EQ(Lines().back(), "Import complete.");
  EXPECT_EQ(ChildPayloadOfAtLeast(design, 1016, 4), nullptr);
  EXPECT_NE(ChildPayloadOfAtLeast(design, Type_Track, 1), nullptr) << "the tracks after the nets";
  EXPECT_NE(ChildPayloadOfAtLeast(design, Type_Text, 1), nullptr) << "and the texts";
  // All three components get a flag, even the last one, which has neither a field record nor a
  // symbol to take a name from.
  EXPECT_EQ(Flags().size(), 3u);
  EXPECT_EQ(NewestChildTower(design, Type_Pl2SymbolDefinition), nullptr);
}

TEST_F(Pl2Import, GhostModeConvertsEveryDefinitionAsAGhost) {
  const std::string path = WriteFile("ghosts.PCB", Board().Write());
  ImportPl2Pcb(path.c_str(), kPl2ModeGhostSymbols);
  std::vector<Tower*> definitions = Children(design, Type_Pl2SymbolDefinition);
  // One ghost definition for each of the board's two symbols, however many components use them.
  EXPECT_EQ(definitions.size(), 2u);
  EXPECT_EQ(ChildPayloadOfAtLeast(design, 1016, 4), nullptr);
  EXPECT_EQ(Lines().back(), "Import complete.");
  Release(definitions);
}

TEST_F(Pl2Import, OnlyGeneratedSymbolsUseTheSettingsFileAndSwitchOnUnnamedPins) {
  const std::string dir = pl3test::MakeTempDir("pl2_import_settings");
  const std::string settings = dir + "/PL2 Import Settings.txt";
  // A file left by an earlier run would make the first checks fail.
  std::remove(settings.c_str());
  SettingsBlock block{};
  std::string install = dir;
  // The block points into the local string, so install must not change or go away while Settings
  // refers to the block.
  block.InstallPath = install.data();
  SettingsBlock* saved = Settings;
  Settings = &block;
  const std::string path = WriteFile("modes.PCB", Board().Write());
  auto exists = [&] {
    FILE* f = std::fopen(settings.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  };
  // These two modes have to run before the generated one. That one writes the file and the option,
  // and the checks for their absence would fail after it.
  for (const std::uint32_t mode : {kPl2ModeSymbolFlags, kPl2ModeGhostSymbols}) {
    ImportPl2Pcb(path.c_str(), mode);
    EXPECT_FALSE(exists()) << mode;
    EXPECT_EQ(ChildPayloadOfAtLeast(design, 1016, 4), nullptr) << mode;
  }
  ImportPl2Pcb(path.c_str(), kPl2ModeGeneratedSymbols);
  // Put back before the first ASSERT, which may leave the test early; the global would otherwise
  // go on pointing to a block on a stack frame that is gone.
  Settings = saved;
  EXPECT_TRUE(exists()) << "the answers are written back";
  const std::uint8_t* option = ChildPayloadOfAtLeast(design, 1016, 4);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(ReadU32(option, 0), 2u) << "Allow connections to unnamed pins";
  EXPECT_EQ(Lines().back(), "Import complete.");
  // Each designated component is placed and mapped to its generated definition.
  std::vector<Tower*> instances = Children(design, Type_SymbolInstance);
  // R1 and D1 are placed; the third component has no designator and gets no instance.
  EXPECT_EQ(instances.size(), 2u);
  Tower* group = Group();
  Tower* r1 = Own(FindImportedSymbol(group, "R1"));
  ASSERT_NE(r1, nullptr);
  // The mapping ties the imported symbol to its definition; at least one 32-bit word is expected
  // in it.
  EXPECT_NE(ChildPayloadOfAtLeast(r1, kTypeImportedSymbolMapping, 4), nullptr);
  Release(instances);
  std::remove(settings.c_str());
}

}  // namespace pl2importtest
