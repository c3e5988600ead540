// Editing a board's netlist by hand: the netlist records, the placed pins and
// the pad items kept in step by the netlist operations, and the tool's
// picking, clicks, pop-up and rename dialog as a user drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/consoles.h"
#include "app/command_seams.h"
#include "app/frame_menus.h"
#include "app/startup_seams.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/editor_modes.h"
#include "objects/net_ids.h"
#include "objects/options_menu_seams.h"
#include "objects/payload_access.h"
#include "pcb/net_edit_tool.h"
#include "pcb/net_editing_menu.h"
#include "pcb/net_name_dialog.h"
#include "pcb/netlist_edits.h"
#include "pcb/pcb_command_seams.h"
#include "platform/dialog_hooks.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "tests/draw/display_fixture.h"
#include "tests/pcb/net_editing_fakes.h"
#include "tests/store/filing_fixture.h"
#include "tests/support/test_windows.h"

namespace {

using netedittest::SeamCalls;

// Turns the tool's pixel distances into round coordinates: 40 pixels are 40000 world units.
constexpr std::int32_t kZoom = 1000;  // world units per pixel

// One pin of a net as a test writes it down. Its place in the list passed to Net, counted from 1,
// becomes its node number.
struct Node {
  std::string designator;
  std::string pad;
};

// Builds a netlist with Net and placed pins with Pad, then acts on them through the netlist
// operations or through Begin and ClickAt. The same fact is stored in the netlist records, in the
// pin entities and in the pad items, so there are readers for each and a test can catch one that
// was left behind.
class NetEditing : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    InstallNetEditHandlers();  // as the board window's class does
    window->Zoom = kZoom;
    UpdateViewGlobals();
    // The log lines are kept in the design under this entity, which is how LogLines and
    // AttachedLines can read them back.
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    window->Console = &pane;
    // The list of recorded calls is shared by the whole test program, so leftovers from an earlier
    // test are dropped here.
    SeamCalls().clear();
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // The hooks capture local variables of the test body by reference. Those are gone by now, so
    // the hooks must be removed before anything could call them.
    pl3::ClearMenuHook();
    pl3::ClearDialogHooks();
    // A tool still active at the end of a test leaves its record pending. It is deleted here and
    // the field cleared, so that the base teardown doesn't meet a dead pointer.
    delete window->PendingRecord;
    window->PendingRecord = nullptr;
    ReleaseTower(&pane.lines);
    // Stays null unless the test called UseRealWindow.
    if (owner) DestroyWindow(owner);
    DisplayTest::TearDown();
  }

  // A window of its own for the pop-up menus and dialogs.
  void UseRealWindow() {
    owner = MakeTestParentWindow("NetEditOwner");
    window->Window = owner;
  }

  // Makes a new instance on each call, also for a designator already placed. The stored length
  // counts the terminating null, so the payload can be read back as a C string.
  Tower* Symbol(const char* designator) {
    Tower* instance = Own(InsertEmptyEntity(design, Type_SymbolInstance));
    Tower* group = Own(InsertEmptyEntity(instance, Type_Designator));
    Own(InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString,
                     designator));
    return instance;
  }

  // A placed pin of the instance with its pad item on the display list.
  PinLabelItem* Pad(Tower* instance, const char* padName, pl3::Point centre, std::uint32_t net = 0,
                    std::uint32_t node = 0, const char* netName = nullptr, std::uint32_t side = 4) {
    // The pair is the net id and the node number within that net; (0, 0) is a pin without a net.
    // It is written twice, into the pin entity here and into the item's pinWords below, and the
    // operations must keep both equal.
    PadStackInstanceInfo info{};
    info.netIds[0] = net;
    info.netIds[1] = node;
    Tower* pin = Own(InsertEntity(instance, sizeof info, Type_PadStackInstanceInfo, &info));
    // Adds the list node first and gets back the slot for its item. The slot is filled in at the
    // end, when the item is complete.
    DisplayItem** slot = NewDisplayNode(List(), Type_PadStackInstanceInfo);
    auto* pad = reinterpret_cast<PinLabelItem*>(NewDisplayItemMemory(List(), sizeof(PinLabelItem)));
    pad->head.kind = Type_PadStackInstanceInfo;
    // The item gets a tower of its own, because the one in pin was handed to Own.
    pad->head.entity = DuplicateTower(pin);
    // The box reaches 20 pixels from the centre at the test zoom.
    pad->head.box = {centre.x - 20000, centre.y - 20000, centre.x + 20000, centre.y + 20000};
    pad->pinWords[0] = net;
    pad->pinWords[1] = node;
    // A heap copy, since whoever replaces the name later could not free a string literal. A null
    // name stays null and stands for no net.
    pad->netName = netName ? strdup(netName) : nullptr;
    pad->labelText = strdup(padName);
    pad->side = side;
    pad->origin = centre;
    *slot = &pad->head;
    return pad;
  }

  // Opens the netlist when there is one and makes it otherwise, so several nets built by one test
  // share a single netlist.
  Tower* Netlist() {
    Tower* netlist = OpenNetlist(design);
    return Own(netlist ? netlist : InsertEmptyEntity(design, Type_NetHierGroup));
  }

  // The length passed on includes the terminating null that c_str() supplies.
  void AddText(Tower* parent, std::uint16_t code, const std::string& text) {
    Own(InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str()));
  }

  // A net as an import leaves it: node k (from 1) is nodes[k - 1], each node
  // also listed under its designator's Imported Symbol; groups {n, 0, 1 ... n}.
  Tower* Net(const char* name, std::uint32_t id, const std::vector<Node>& nodes) {
    Tower* netlist = Netlist();
    Tower* net = Own(InsertEmptyEntity(netlist, Type_Net));
    const std::uint32_t info[2] = {id, 0};
    Own(InsertEntity(net, sizeof info, Type_NetInfo, info));
    AddText(net, Type_NetName, name);
    // The list begins with the node count, then an entry for 0, then one entry per node, so the
    // group of node k is word k + 1. Two nodes give {2, 0, 1, 2}: each node is a group of its own,
    // nothing joined yet.
    std::vector<std::uint32_t> groups{static_cast<std::uint32_t>(nodes.size())};
    for (std::uint32_t k = 0; k <= nodes.size(); ++k) groups.push_back(k);
    Own(InsertEntity(net, static_cast<std::uint32_t>(groups.size() * 4), Type_SubNetList, groups.data()));
    const auto count = static_cast<std::uint32_t>(nodes.size());
    // The highest node number handed out so far. AddNodeToNet is expected to go on from it: after
    // two nodes the next is 3.
    Own(InsertEntity(net, 4, Type_SubNetXrefHWM, &count));
    for (std::uint32_t k = 1; k <= nodes.size(); ++k) {
      Tower* hier = Own(InsertEmptyEntity(net, Type_SubNetHier));
      Tower* node = Own(InsertEmptyEntity(hier, Type_ImportedNetNodeHier));
      AddText(node, Type_ImportedDesignator, nodes[k - 1].designator);
      AddText(node, Type_ImportedPadName, nodes[k - 1].pad);
      // The node's number within the net, the same number a placed pin carries as its second id.
      Own(InsertEntity(hier, 4, Type_Xref, &k));
      // A designator has one Imported Symbol however many nets it is in, so an existing one is
      // reused. R1 in nets A and B ends up with two nodes under one symbol.
      Tower* symbol = FindImportedSymbol(netlist, nodes[k - 1].designator.c_str());
      if (!symbol) {
        symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
        AddText(symbol, Type_ImportedDesignator, nodes[k - 1].designator);
      }
      Own(symbol);
      Tower* imported = Own(InsertEmptyEntity(symbol, Type_ImportedNetNodeHier));
      AddText(imported, Type_NetName, name);
      AddText(imported, Type_ImportedPadName, nodes[k - 1].pad);
    }
    return net;
  }

  // ---- Reading back ------------------------------------------------------------------------

  static std::vector<Tower*> Children(const Tower* parent, std::uint16_t code) {
    // The tower in it walks the children while each hit is copied into the result. The copies
    // belong to the caller, who has to release them; a null parent gives an empty list.
    std::vector<Tower*> out;
    Tower* it = parent ? GetChildTower(parent, code) : nullptr;
    while (it && FindNextEntity(it)) {
      Tower* one = DuplicateTower(it);
      // Marks the copy as standing on the child just found, so it keeps naming that child when the
      // walk goes on.
      LastLevel(one).flags = kLevelLast | kLevelPositioned;
      out.push_back(one);
    }
    ReleaseTower(&it);
    return out;
  }
  static std::string TextOf(const Tower* parent, std::uint16_t code) {
    const char* t = GetNewestChildText(parent, code);
    return t ? t : "";
  }

  Tower* FindNet(const char* name) { return Own(FindNetByName(OpenNetlistOwned(), name)); }
  Tower* OpenNetlistOwned() { return Own(OpenNetlist(design)); }

  // Returns 0 for a net that isn't there. Net ids start at 1, so the two can't be confused.
  std::uint32_t NetId(const char* name) {
    Tower* net = FindNet(name);
    return net ? GetEntityNetId(net, kNetIdFirst) : 0;
  }

  // The net's nodes as "xref DESIGNATOR.pad", in xref order.
  std::vector<std::string> NodesOf(const char* name) {
    std::vector<std::string> out;
    for (Tower* hier : Children(FindNet(name), Type_SubNetHier)) {
      Tower* node = Own(NewestChildTower(hier, Type_ImportedNetNodeHier));
      // A node without a number shows as 0, which makes the comparison fail visibly.
      const std::uint8_t* x = ChildPayloadOfAtLeast(hier, Type_Xref, 4);
      out.push_back(std::to_string(x ? ReadU32(x, 0) : 0) + " " + TextOf(node, Type_ImportedDesignator) + "." +
                    TextOf(node, Type_ImportedPadName));
      ReleaseTower(&hier);
    }
    // The sort works on text, which matches the numeric order as long as the numbers have one
    // digit, as in these tests; "10" would come before "2".
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<std::uint32_t> GroupsOf(const char* name) {
    Tower* list = Own(NewestChildTower(FindNet(name), Type_SubNetList));
    const Entity* e = TowerEntity(list);
    if (!e) return {};
    const std::uint8_t* p = EntityPayload(e);
    // A payload too short to hold even the count is taken as a count of 0.
    const std::uint32_t count = e->payloadSize >= 4 ? ReadU32(p, 0) : 0;
    // The list needs the count, the entry for 0 and one word per node, that is count * 4 + 8
    // bytes. The sum is made in 64 bits so a huge count can't wrap round and pass. A count of 1000
    // in a 12-byte payload asks for 4008 bytes and gives the marker value.
    if (std::uint64_t{count} * 4 + 8 > e->payloadSize) return {0xFFFFFFFF};  // a list past its payload
    std::vector<std::uint32_t> words(count + 2);
    std::memcpy(words.data(), p, words.size() * 4);
    return words;
  }

  std::uint32_t HighWaterOf(const char* name) {
    const std::uint8_t* p = ChildPayloadOfAtLeast(FindNet(name), Type_SubNetXrefHWM, 4);
    return p ? ReadU32(p, 0) : 0;
  }

  // The Imported Symbol's nodes as "net/pad", sorted; "missing" without one.
  std::vector<std::string> ImportedOf(const char* designator) {
    // An absent symbol and a symbol without nodes are different results: the first gives
    // "missing", the second an empty list.
    Tower* symbol = Own(FindImportedSymbol(OpenNetlistOwned(), designator));
    if (!symbol) return {"missing"};
    std::vector<std::string> out;
    for (Tower* node : Children(symbol, Type_ImportedNetNodeHier)) {
      out.push_back(TextOf(node, Type_NetName) + "/" + TextOf(node, Type_ImportedPadName));
      ReleaseTower(&node);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Reads the ids from the pin entity in the design; ItemIds below reads the copy held by the
  // display item. Comparing both shows whether an operation updated one and forgot the other.
  static std::pair<std::uint32_t, std::uint32_t> PinIds(const PinLabelItem* pad) {
    return {GetEntityNetId(pad->head.entity, kNetIdFirst), GetEntityNetId(pad->head.entity, kNetIdSecond)};
  }
  static std::pair<std::uint32_t, std::uint32_t> ItemIds(const PinLabelItem* pad) {
    return {pad->pinWords[0], pad->pinWords[1]};
  }
  // Null is turned into a word of its own, so that a cleared name can't pass for an empty one.
  static std::string ItemNet(const PinLabelItem* pad) { return pad->netName ? pad->netName : "(none)"; }

  // The design's log lines as "kind: text".
  std::vector<std::string> LogLines() {
    // Each line is paired with its stored number and sorted on it, so the result is in the order
    // of writing and doesn't depend on the order of the children.
    std::vector<std::pair<std::uint32_t, std::string>> numbered;
    for (Tower* line : Children(pane.lines, Type_ConsoleLine)) {
      const std::uint8_t* number = ChildPayloadOfAtLeast(line, Type_ConsoleLineNumber, 4);
      const std::uint8_t* kind = ChildPayloadOfAtLeast(line, Type_ConsoleLineKind, 4);
      numbered.emplace_back(number ? ReadU32(number, 0) : 0,
                            std::to_string(kind ? ReadU32(kind, 0) : 0) + ": " + TextOf(line, Type_ConsoleLineText));
      ReleaseTower(&line);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> out;
    for (auto& [n, text] : numbered) out.push_back(text);
    return out;
  }

  // How many log lines name an object (the pin they are about).
  int AttachedLines() {
    int n = 0;
    for (Tower* line : Children(pane.lines, Type_ConsoleLine)) {
      // A line that is about a pin has a reference child; this asks just whether it is there, not
      // which pin it leads to.
      n += GetEntityData(line, Type_ConsoleLineReference) != nullptr;
      ReleaseTower(&line);
    }
    return n;
  }

  // ---- The tool --------------------------------------------------------------------------------

  void Begin(int operation) {
    // Operation 1 adds a pin, 3 removes one and 4 renames a net; 2 is what 1 turns into once a
    // first pin is held. The cursor is put at the origin beforehand so that the tool starts from a
    // known point.
    window->Cursor = {0, 0};
    SelectNetEditTool();
    BeginNetEdit(&window->Button, operation);
  }
  // Dereferences without a check, so a net edit record must be pending: call Begin first.
  NetEditPayload& Edit() { return *NetEditOf(window->PendingRecord); }
  // The pad pointers of the packed record, read by value.
  PinLabelItem* FirstPad() { return Edit().firstPad; }
  PinLabelItem* CursorPad() { return Edit().cursorPad; }
  void MoveTo(pl3::Point p) { NetEditMouseMove(nullptr, window->PendingRecord, p); }
  // The accept call is passed no point and works on the pad the last mouse move picked, so the
  // move has to come first, as it does for a user.
  int ClickAt(pl3::Point p) {
    MoveTo(p);
    return AcceptNetEdit(nullptr, window->PendingRecord);
  }

  ConsolePane pane{};
  HWND owner = nullptr;
};

// ---- Net names and new nets ---------------------------------------------------------------------

TEST_F(NetEditing, NewNetNameIsTheFirstFreeNumberInByteOrder) {
  // The order in which the nets were added must not matter: 3, 1, 2 leads to 4. A gap is filled
  // before the numbers go on, so 1 and 3 lead to 2, and 2 alone leads to 1.
  const struct {
    std::vector<const char*> names;
    const char* expected;
  } cases[] = {
      {{}, "N000001"},
      {{"N000001", "N000003"}, "N000002"},
      {{"N000003", "N000001", "N000002"}, "N000004"},
      {{"N000002"}, "N000001"},
      // Names compare byte for byte: another case or width is another name.
      {{"n000001", "N1", "N0000001"}, "N000001"},
      {{"N000001", "GND", "VCC"}, "N000002"},
  };
  for (const auto& c : cases) {
    // Made even for the case without names, so that the deletion at the end of the loop has
    // something to work on.
    Tower* netlist = Netlist();
    std::uint32_t id = 1;
    for (const char* name : c.names) Net(name, id++, {});
    char* name = NewNetName();
    EXPECT_STREQ(name, c.expected) << c.names.size() << " names";
    std::free(name);
    // Without this the names of one case would still be taken in the next.
    DeleteEntity(netlist);
  }
}

TEST_F(NetEditing, NewNetTakesTheNextIdAndMakesTheNetlistWhenMissing) {
  // Makes sure that the first NewNet really is the one that has to create the netlist.
  ASSERT_EQ(OpenNetlistOwned(), nullptr);
  std::uint32_t id = 0;
  // The id comes back through the pointer, while the returned name is a heap string that the
  // caller frees.
  char* first = NewNet(&id);
  EXPECT_STREQ(first, "N000001");
  EXPECT_EQ(id, 1u);
  char* second = NewNet(&id);
  EXPECT_STREQ(second, "N000002");
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(NetId("N000002"), 2u);
  EXPECT_TRUE(NodesOf("N000002").empty());
  std::free(first);
  std::free(second);
}

// ---- Nodes --------------------------------------------------------------------------------------

TEST_F(NetEditing, AddNodeTakesTheNextIdAsItsOwnGroupAndJoinsTheImportedSymbol) {
  Net("GND", 1, {{"R1", "1"}, {"R2", "2"}});
  // Copper had joined nodes 1 and 2; that stays.
  Tower* net = FindNet("GND");
  DeleteChildEntities(net, Type_SubNetList);
  // Two nodes, the entry for 0, then group 1 for both of them.
  const std::uint32_t joined[] = {2, 0, 1, 1};
  Own(InsertEntity(net, sizeof joined, Type_SubNetList, joined));

  // The new node's group is its own number, 3, and not the next unused group, which would be 2.
  // The groups 1, 1 of the joined nodes are carried over, so two additions give {4, 0, 1, 1, 3,
  // 4}.
  EXPECT_EQ(AddNodeToNet("GND", "R1", "2"), 3u);
  EXPECT_EQ(AddNodeToNet("GND", "U7", "14"), 4u);
  EXPECT_EQ(GroupsOf("GND"), (std::vector<std::uint32_t>{4, 0, 1, 1, 3, 4}));
  EXPECT_EQ(HighWaterOf("GND"), 4u);
  EXPECT_EQ(NodesOf("GND"), (std::vector<std::string>{"1 R1.1", "2 R2.2", "3 R1.2", "4 U7.14"}));
  EXPECT_EQ(ImportedOf("R1"), (std::vector<std::string>{"GND/1", "GND/2"}));
  EXPECT_EQ(ImportedOf("U7"), (std::vector<std::string>{"GND/14"})) << "a new Imported Symbol";
  // Node numbers start at 1, which leaves 0 free to report failure.
  EXPECT_EQ(AddNodeToNet("VCC", "R1", "3"), 0u) << "no such net";
}

TEST_F(NetEditing, AddNodeToANetWithADamagedGroupListStartsFromItsNodes) {
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}});
  Tower* net = FindNet("GND");
  DeleteChildEntities(net, Type_SubNetList);
  const std::uint32_t damaged[] = {1000, 0, 1};  // a count far past the payload
  Own(InsertEntity(net, sizeof damaged, Type_SubNetList, damaged));
  // The nodes and the high-water mark still say two, so the new node is 3. The unusable list is
  // replaced by one group per node.
  EXPECT_EQ(AddNodeToNet("GND", "R3", "1"), 3u);
  EXPECT_EQ(GroupsOf("GND"), (std::vector<std::uint32_t>{3, 0, 1, 2, 3}));
}

TEST_F(NetEditing, RemovingTheMiddleNodeRenumbersTheNodesAboveAndResetsTheGroups) {
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}, {"R3", "1"}});
  Tower* net = FindNet("GND");
  DeleteChildEntities(net, Type_SubNetList);
  // All three nodes are in group 1 before the removal.
  const std::uint32_t joined[] = {3, 0, 1, 1, 1};
  Own(InsertEntity(net, sizeof joined, Type_SubNetList, joined));
  PinLabelItem* p1 = Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "GND");
  PinLabelItem* p2 = Pad(Symbol("R2"), "1", {100000, 0}, 1, 2, "GND");
  PinLabelItem* p3 = Pad(Symbol("R3"), "1", {200000, 0}, 1, 3, "GND");

  // The result is 0 when the net is still there afterwards; the tests below get 1 when the removal
  // took the net with it.
  EXPECT_EQ(RemoveNodeFromNet("GND", "R2", "1"), 0);
  EXPECT_EQ(NodesOf("GND"), (std::vector<std::string>{"1 R1.1", "2 R3.1"}));
  // The joined groups are not carried over: the two remaining nodes start as groups 1 and 2 again,
  // not as {2, 0, 1, 1}.
  EXPECT_EQ(GroupsOf("GND"), (std::vector<std::uint32_t>{2, 0, 1, 2}));
  EXPECT_EQ(HighWaterOf("GND"), 2u);
  EXPECT_EQ(ImportedOf("R2"), std::vector<std::string>{}) << "the symbol stays, without the node";
  using Ids = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(PinIds(p1), Ids(1, 1));
  EXPECT_EQ(PinIds(p2), Ids(0, 0));
  // R3 was node 3 and moves down to fill the gap. Its pin and its pad item must both follow, or
  // they would name a node the net no longer has.
  EXPECT_EQ(PinIds(p3), Ids(1, 2));
  EXPECT_EQ(ItemIds(p2), Ids(0, 0));
  EXPECT_EQ(ItemNet(p2), "(none)");
  EXPECT_EQ(ItemIds(p3), Ids(1, 2));
  EXPECT_EQ(ItemNet(p3), "GND");
}

TEST_F(NetEditing, RemovingOneOfTwoNodesDeletesTheNetAndTheHighestIdTakesItsPlace) {
  Net("A", 1, {{"R1", "1"}, {"R2", "1"}});
  Net("B", 2, {{"R5", "1"}, {"R6", "1"}});
  Net("C", 3, {{"R3", "1"}, {"R4", "2"}});
  PinLabelItem* a1 = Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "A");
  PinLabelItem* a2 = Pad(Symbol("R2"), "1", {100000, 0}, 1, 2, "A");
  PinLabelItem* b1 = Pad(Symbol("R5"), "1", {0, 100000}, 2, 1, "B");
  PinLabelItem* c1 = Pad(Symbol("R3"), "1", {200000, 0}, 3, 1, "C");
  PinLabelItem* c2 = Pad(Symbol("R4"), "2", {300000, 0}, 3, 2, "C");

  // A net can't live on with a single node, so taking R1 out deletes A. That leaves id 1 unused,
  // and C, which has the highest id, moves from 3 to 1. B keeps id 2, and the ids run without a
  // gap again.
  EXPECT_EQ(RemoveNodeFromNet("A", "R1", "1"), 1);
  EXPECT_EQ(FindNet("A"), nullptr);
  EXPECT_EQ(NetId("B"), 2u);
  EXPECT_EQ(NetId("C"), 1u);
  using Ids = std::pair<std::uint32_t, std::uint32_t>;
  // R2 was not named in the call, yet it loses its ids too, because its net is gone.
  for (const PinLabelItem* gone : {a1, a2}) {
    EXPECT_EQ(PinIds(gone), Ids(0, 0));
    EXPECT_EQ(ItemIds(gone), Ids(0, 0));
    EXPECT_EQ(ItemNet(gone), "(none)");
  }
  // Only the net id changes for the pins of C; their node numbers 1 and 2 stay.
  EXPECT_EQ(PinIds(c1), Ids(1, 1));
  EXPECT_EQ(PinIds(c2), Ids(1, 2));
  EXPECT_EQ(ItemIds(c2), Ids(1, 2));
  EXPECT_EQ(ItemNet(c2), "C");
  // B lies between the deleted id and the highest one and must be left alone.
  EXPECT_EQ(PinIds(b1), Ids(2, 1));
  EXPECT_EQ(ImportedOf("R2"), std::vector<std::string>{}) << "no node names the deleted net";
  EXPECT_EQ(ImportedOf("R4"), std::vector<std::string>{"C/2"});
}

TEST_F(NetEditing, DeletingTheNetWithTheHighestIdRenumbersNothingElse) {
  Net("A", 1, {{"R1", "1"}, {"R2", "1"}});
  Net("B", 2, {{"R3", "1"}, {"R4", "1"}});
  PinLabelItem* a1 = Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "A");
  // B has id 2 of 2, so its deletion leaves no gap to fill.
  EXPECT_EQ(RemoveNodeFromNet("B", "R4", "1"), 1);
  EXPECT_EQ(NetId("A"), 1u);
  EXPECT_EQ(PinIds(a1), (std::pair<std::uint32_t, std::uint32_t>(1, 1)));
  EXPECT_EQ(FindNet("B"), nullptr);
}

TEST_F(NetEditing, RemovingANodeTheNetDoesNotHaveChangesNothing) {
  Net("A", 1, {{"R1", "1"}, {"R2", "1"}});
  // An unknown pin and an unknown net both give 0, the same answer as a removal that left the net
  // in place.
  EXPECT_EQ(RemoveNodeFromNet("A", "R9", "1"), 0);
  EXPECT_EQ(RemoveNodeFromNet("Z", "R1", "1"), 0);
  EXPECT_EQ(NodesOf("A"), (std::vector<std::string>{"1 R1.1", "2 R2.1"}));
  // With the netlist gone the answer turns to 1, as for a net that was deleted.
  DeleteEntity(Netlist());
  EXPECT_EQ(RemoveNodeFromNet("A", "R1", "1"), 1) << "no netlist at all";
}

// ---- Designators, symbols and the whole netlist --------------------------------------------------

TEST_F(NetEditing, RenamingADesignatorRenamesItInNodesAndImportedSymbols) {
  // R1 is in both nets, so the renaming has to go through more than the first net it finds.
  Net("A", 1, {{"R1", "1"}, {"R2", "1"}});
  Net("B", 2, {{"R1", "2"}, {"R3", "1"}});
  RenameDesignatorInNetlist("R1", "R10");
  EXPECT_EQ(NodesOf("A"), (std::vector<std::string>{"1 R10.1", "2 R2.1"}));
  EXPECT_EQ(NodesOf("B"), (std::vector<std::string>{"1 R10.2", "2 R3.1"}));
  EXPECT_EQ(ImportedOf("R10"), (std::vector<std::string>{"A/1", "B/2"}));
  // The symbol was renamed in place; a copy under the new name would have left R1 behind.
  EXPECT_EQ(ImportedOf("R1"), std::vector<std::string>{"missing"});
}

TEST_F(NetEditing, RemovingASymbolTakesItsNodesOutAndLogsIt) {
  // One net is large enough to survive the loss of R1 and the other is not, so a single call takes
  // both ways.
  Net("A", 1, {{"R1", "1"}, {"R2", "1"}, {"R3", "1"}});
  Net("B", 2, {{"R1", "2"}, {"R4", "1"}});
  RemoveSymbolFromNetlist("R1");
  EXPECT_EQ(NodesOf("A"), (std::vector<std::string>{"1 R2.1", "2 R3.1"}));
  EXPECT_EQ(FindNet("B"), nullptr) << "one node left";
  EXPECT_EQ(ImportedOf("R1"), std::vector<std::string>{"missing"});
  EXPECT_EQ(ImportedOf("R4"), std::vector<std::string>{});
  // One line for the whole symbol, although two nodes went and a net with them. The 5 in front is
  // the kind of log line.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"5: \"R1\" deleted from the diagram."});
  EXPECT_EQ(SeamCalls(), std::vector<std::string>{"bin R1"});
}

TEST_F(NetEditing, DeleteNetlistClearsNetsImportedNodesPinsAndPads) {
  Net("A", 1, {{"R1", "1"}, {"R2", "1"}});
  PinLabelItem* a1 = Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "A");
  DeleteNetlist();
  EXPECT_TRUE(Children(OpenNetlistOwned(), Type_Net).empty());
  // Getting an empty list here and not "missing" also shows that the netlist itself still exists.
  EXPECT_EQ(ImportedOf("R1"), std::vector<std::string>{}) << "the component stays, without nodes";
  EXPECT_EQ(PinIds(a1), (std::pair<std::uint32_t, std::uint32_t>(0, 0)));
  EXPECT_EQ(ItemIds(a1), (std::pair<std::uint32_t, std::uint32_t>(0, 0)));
  EXPECT_EQ(ItemNet(a1), "(none)");
  EXPECT_EQ(LogLines(), std::vector<std::string>{"5: Netlist has been deleted."});
}

// ---- The tool: picking ---------------------------------------------------------------------------

TEST_F(NetEditing, BeginningTheToolEntersModeOneElevenWithItsRecordAndClearsTheUndoHistory) {
  // Sets up the tool by hand because Begin would put the cursor at the origin; two different
  // coordinates show that x and y aren't swapped.
  window->Cursor = {5000, 7000};
  SelectNetEditTool();
  EXPECT_EQ(window->InsertType, kNetEditToolType);
  BeginNetEdit(&window->Button, 3);
  EXPECT_EQ(window->EditMode, Mode_EditNet);
  ASSERT_NE(NetEditOf(window->PendingRecord), nullptr);
  EXPECT_EQ(Edit().operation, 3u);
  EXPECT_EQ(Edit().anchor.x, 5000);
  EXPECT_EQ(Edit().end.y, 7000);
  EXPECT_EQ(CursorPad(), nullptr);
  EXPECT_STREQ(NetEditStatusText(), "Select node to remove");
}

TEST_F(NetEditing, TheEndSnapsToTheNearestNamedPadWithinFortyPixels) {
  Tower* r1 = Symbol("R1");
  // The two pads are 30000 apart in y, so their halfway line is y = 15000, which the cases below
  // use.
  PinLabelItem* near = Pad(r1, "1", {100000, 0});
  PinLabelItem* farther = Pad(r1, "2", {100000, 30000});
  // Lies 1000 from the first cursor point, closer than the named pad at 2000, so a pick that
  // ignored the name rule would be caught.
  Pad(r1, "", {100000, 1000});  // unnamed: never picked
  Begin(1);
  // The reach is 40 pixels, or 40000 units: x = 60000 still picks the pad and x = 59000 does not.
  // At y = 16000 the pads are 16000 and 14000 away, so the second wins. At 15000 both are equally
  // far, and the pad added later is met first.
  const struct {
    pl3::Point cursor;
    PinLabelItem* expected;
  } cases[] = {
      {{100000, 2000}, near},
      {{100000 - 40 * kZoom, 0}, near},     // exactly 40 pixels
      {{100000 - 41 * kZoom, 0}, nullptr},  // one pixel more
      {{100000, 16000}, farther},
      // A tie: the pad met first in the list keeps it (lists are newest first).
      {{100000, 15000}, farther},
  };
  for (const auto& c : cases) {
    MoveTo(c.cursor);
    EXPECT_EQ(CursorPad(), c.expected) << c.cursor.x << "," << c.cursor.y;
    // With a pad picked the end sits on its centre; without one it stays at the cursor.
    const pl3::Point end = c.expected ? c.expected->origin : c.cursor;
    EXPECT_EQ(Edit().end.x, end.x);
    EXPECT_EQ(Edit().end.y, end.y);
    // 4 is the side Pad gives its items by default; 0 shows that the side is cleared again when no
    // pad is in reach.
    EXPECT_EQ(Edit().endSide, c.expected ? 4u : 0u);
  }
}

// ---- The tool: adding --------------------------------------------------------------------------------

TEST_F(NetEditing, AddingTwoFreePinsMakesANewNetAndFurtherClicksChainOntoIt) {
  window->NetEditingEnabled = 1;
  PinLabelItem* a = Pad(Symbol("R1"), "1", {0, 0});
  PinLabelItem* b = Pad(Symbol("R2"), "2", {200000, 0});
  PinLabelItem* c = Pad(Symbol("R3"), "1", {400000, 0});
  Begin(1);
  // A little off the centre on purpose: the pad is picked by distance and needn't be hit exactly.
  EXPECT_EQ(ClickAt({1000, 1000}), 1);
  EXPECT_EQ(Edit().operation, 2u);
  EXPECT_EQ(FirstPad(), a);
  EXPECT_TRUE(LogLines().empty()) << "the first click changes nothing";
  // Both pins enter the netlist with this click, the first as node 1 and this one as node 2. The
  // second pin is then held as the first of the next pair, so the third click adds just R3.
  EXPECT_EQ(ClickAt({200000, 0}), 1);
  EXPECT_EQ(ClickAt({400000, 0}), 1);

  EXPECT_EQ(NodesOf("N000001"), (std::vector<std::string>{"1 R1.1", "2 R2.2", "3 R3.1"}));
  using Ids = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(PinIds(a), Ids(1, 1));
  EXPECT_EQ(PinIds(b), Ids(1, 2));
  EXPECT_EQ(ItemIds(c), Ids(1, 3));
  EXPECT_EQ(ItemNet(c), "N000001");
  EXPECT_EQ(ImportedOf("R2"), std::vector<std::string>{"N000001/2"});
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"5: \"R1\" pin \"1\" added to new net \"N000001\".",
                                                  "5: \"R2\" pin \"2\" added to net \"N000001\".",
                                                  "5: \"R3\" pin \"1\" added to net \"N000001\"."}));
  EXPECT_EQ(AttachedLines(), 3) << "each line names its pin";
  // Clicks two and three each rebuild and show the net once; the first click asks for nothing.
  EXPECT_EQ(SeamCalls(), (std::vector<std::string>{"rebuild 1", "show 1 1", "rebuild 1", "show 1 1"}));
  EXPECT_EQ(FirstPad(), c) << "the last pin is the next anchor";
  EXPECT_EQ(Edit().anchor.x, 400000);
}

TEST_F(NetEditing, AFreePinJoinsTheNetOfTheOtherWhicheverWasClickedFirst) {
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}});
  PinLabelItem* inNet = Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "GND");
  PinLabelItem* free = Pad(Symbol("R9"), "1", {200000, 0});
  Begin(1);
  // The free pin is clicked first here, so the tool must take the net from the second pad and
  // still add the first one.
  ClickAt({200000, 0});
  ClickAt({0, 0});
  // The net had two nodes, so R9 becomes node 3 and the other numbers stay.
  EXPECT_EQ(NodesOf("GND"), (std::vector<std::string>{"1 R1.1", "2 R2.1", "3 R9.1"}));
  EXPECT_EQ(PinIds(free), (std::pair<std::uint32_t, std::uint32_t>(1, 3)));
  EXPECT_EQ(PinIds(inNet), (std::pair<std::uint32_t, std::uint32_t>(1, 1)));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"5: \"R9\" pin \"1\" added to net \"GND\"."});
}

TEST_F(NetEditing, RefusedClicksBeepAndChangeNothing) {
  Net("A", 1, {{"R1", "1"}, {"R2", "1"}});
  Net("B", 2, {{"R3", "1"}, {"R4", "1"}});
  Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "A");
  Pad(Symbol("R3"), "1", {200000, 0}, 2, 1, "B");
  Pad(Symbol("R7"), "1", {400000, 0});
  const struct {
    const char* what;
    int operation;
    std::vector<pl3::Point> clicks;
    // What the last click returns. It is 0 when no pad was under the cursor; a click on a pad
    // gives 1 even when the tool then refuses it.
    int lastResult;
  } cases[] = {
      {"no pad under the cursor", 1, {{5000000, 0}}, 0},
      {"both pads in nets", 1, {{0, 0}, {200000, 0}}, 1},
      {"the same pin twice", 1, {{400000, 0}, {400000, 0}}, 1},
      {"removing a pin without a net", 3, {{400000, 0}}, 1},
      {"renaming a pin without a net", 4, {{400000, 0}}, 1},
  };
  for (const auto& c : cases) {
    Begin(c.operation);
    // The counter runs on from case to case, so the difference is compared. It must be 1: in the
    // cases with two clicks the first is accepted silently.
    const int beeps = pl3::BeepCount();
    // Not a result the cases expect, so a row without clicks would fail.
    int result = -1;
    for (pl3::Point p : c.clicks) result = ClickAt(p);
    EXPECT_EQ(result, c.lastResult) << c.what;
    EXPECT_EQ(pl3::BeepCount() - beeps, 1) << c.what;
    EXPECT_EQ(NodesOf("A"), (std::vector<std::string>{"1 R1.1", "2 R2.1"})) << c.what;
    EXPECT_EQ(NodesOf("B"), (std::vector<std::string>{"1 R3.1", "2 R4.1"})) << c.what;
    EXPECT_TRUE(LogLines().empty()) << c.what;
    EXPECT_TRUE(SeamCalls().empty()) << c.what;
  }
}

// ---- The tool: connection groups from the copper --------------------------------------------------

TEST_F(NetEditing, PinsAlreadyJoinedByCopperShareAGroupOnceInTheNet) {
  constexpr std::int32_t kBase = 1000000;
  // Both rows run in one design, so the second makes net N000002 and not N000001 again. Its pads
  // lie 500000 further along y, clear of the first row's track.
  const struct {
    bool tracked;
    const char* first;
    const char* second;
    std::int32_t y;
    const char* net;
    std::vector<std::uint32_t> groups;
  } cases[] = {
      {true, "R1", "R2", kBase, "N000001", {2, 0, 1, 1}},
      {false, "R3", "R4", kBase + 500000, "N000002", {2, 0, 1, 2}},
  };
  for (const auto& c : cases) {
    PinLabelItem* a = Pad(Symbol(c.first), "1", {kBase, c.y});
    // The pads are 200 pixels apart, far beyond the 40 pixel reach, so a click on one can't pick
    // the other.
    PinLabelItem* b = Pad(Symbol(c.second), "1", {kBase + 200000, c.y});
    // Each pad's copper: a round land whose item stands for the placed pin.
    for (PinLabelItem* pad : {a, b}) {
      pl3::CircleLayout land{};
      land.head.layer = Layer_Top;
      land.head.transform = pl3::kIdentityTransform;
      land.size = 20000;
      land.centreX = pad->origin.x;
      land.centreY = pad->origin.y;
      Put(Add(design, Type_Circle, land));
      // New items go to the front of the list, so the first one is the land just put there.
      DisplayItem* item = List()->lists[DisplayList_General]->item;
      // The land's tower is freed and replaced by one on the placed pin. The copper then leads to
      // the pin, and not to the bare circle in the design.
      FreeTower(item->entity);
      item->entity = DuplicateTower(pad->head.entity);
      item->flags |= kItemPinPart;
    }
    // Runs from centre to centre, so it touches both lands. It has to be there before the clicks,
    // since the groups are checked straight after the nodes are added.
    if (c.tracked) Put(Add(design, Type_Track, displaytest::Track(Layer_Top, kBase, c.y, kBase + 200000, c.y, 10000)));
    Begin(1);
    ClickAt(a->origin);
    ClickAt(b->origin);
    // Joined pads share group 1, {2, 0, 1, 1}; unjoined ones keep a group each, {2, 0, 1, 2}.
    EXPECT_EQ(GroupsOf(c.net), c.groups) << (c.tracked ? "a track joins the pads" : "nothing joins the pads");
  }
}

// ---- The tool: removing and stacked pads ---------------------------------------------------------

TEST_F(NetEditing, RemovingAPinLogsItAndRebuildsTheSurvivingNet) {
  // Three nodes, so that the net outlives the removal and there is something to rebuild.
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}, {"R3", "1"}});
  PinLabelItem* p2 = Pad(Symbol("R2"), "1", {0, 0}, 1, 2, "GND");
  Begin(3);
  EXPECT_EQ(ClickAt({0, 0}), 1);
  EXPECT_EQ(NodesOf("GND"), (std::vector<std::string>{"1 R1.1", "2 R3.1"}));
  EXPECT_EQ(ItemIds(p2), (std::pair<std::uint32_t, std::uint32_t>(0, 0)));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"5: \"R2\" pin \"1\" deleted from net \"GND\"."});
  // The net keeps id 1, and the ratsnest is asked for once.
  EXPECT_EQ(SeamCalls(), (std::vector<std::string>{"rebuild 1", "show 1 1"}));
}

TEST_F(NetEditing, StackedPadsOfferAMenuOfTheirPinsInNaturalOrder) {
  UseRealWindow();
  // R10 comes first in the net and on the board, and would also come first in byte order, so only
  // a natural sort puts R9 ahead. R1 is in the net but has no pad here, so it must not be offered.
  Net("GND", 1, {{"R10", "1"}, {"R9", "1"}, {"R1", "1"}});
  Pad(Symbol("R10"), "1", {0, 0}, 1, 1, "GND");
  PinLabelItem* r9 = Pad(Symbol("R9"), "1", {0, 0}, 1, 2, "GND");
  std::vector<std::string> shown;
  // Runs while the menu is open, inside the click below. It notes the lines and then picks the
  // first one with the mouse, as a user would.
  pl3::SetMenuHook([&shown](HMENU menu, HWND shownOwner) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[80]{};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      shown.push_back(text);
    }
    RECT r{};
    // The click is aimed at the middle of the item's own rectangle, so it doesn't depend on where
    // the menu opened or how tall its lines are.
    ASSERT_TRUE(GetMenuItemRect(shownOwner, menu, 0, &r));
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pl3::InjectMouseMove(p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
  });
  Begin(3);
  EXPECT_EQ(ClickAt({0, 0}), 1);
  EXPECT_EQ(Edit().stackedCount, 2u);
  EXPECT_EQ(shown, (std::vector<std::string>{"\"R9\" pin \"1\"", "\"R10\" pin \"1\""}));
  EXPECT_EQ(ItemIds(r9), (std::pair<std::uint32_t, std::uint32_t>(0, 0))) << "the first line, R9, was taken out";
  // R9 was node 2 of 3, so R10 stays 1 and R1 moves from 3 to 2.
  EXPECT_EQ(NodesOf("GND"), (std::vector<std::string>{"1 R10.1", "2 R1.1"}));
}

TEST_F(NetEditing, CancellingTheStackedPadMenuChangesNothing) {
  UseRealWindow();
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}, {"R3", "1"}});
  Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "GND");
  Pad(Symbol("R2"), "1", {0, 0}, 1, 2, "GND");
  // Without this flag the test would also pass if the menu never opened and the click did nothing.
  bool offered = false;
  pl3::SetMenuHook([&offered](HMENU, HWND) { offered = true; });  // dismissed: no choice
  Begin(3);
  // The result is 1 although nothing was chosen, because there were pads under the cursor.
  EXPECT_EQ(ClickAt({0, 0}), 1);
  EXPECT_TRUE(offered);
  EXPECT_EQ(NodesOf("GND"), (std::vector<std::string>{"1 R1.1", "2 R2.1", "3 R3.1"}));
  EXPECT_TRUE(LogLines().empty());
}

// ---- Renaming ----------------------------------------------------------------------------------------

TEST_F(NetEditing, TheRenameDialogRefusesEmptyAndTakenNamesAndKeepsTheOldOnCancel) {
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}});
  Net("VCC", 2, {{"R1", "2"}, {"R3", "1"}});
  PinLabelItem* pad = Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "GND");
  // The order matters: only the last row renames the net, so the rows before it still find GND
  // under id 1.
  const struct {
    const char* what;
    std::vector<const char*> typed;  // each typed and then OK
    bool cancelAfter;                // the dialog is still open after the last OK: Cancel
    // The expected result of RenameNet: 0 both for Cancel and for an OK on the unchanged name,
    // which closes the dialog without a beep or message.
    int renamed;
    int beeps;
    std::vector<std::string> messages;
  } cases[] = {
      {"the same name", {"GND"}, false, 0, 0, {}},
      {"an empty name", {""}, true, 0, 1, {}},
      {"another net's name", {"VCC"}, true, 0, 0, {"That net name is already used"}},
      {"another net's name, then a free one", {"VCC", "AGND"}, false, 1, 0, {"That net name is already used"}},
  };
  for (const auto& c : cases) {
    std::string shownName;
    // Set anew for each row because it captures that row's variables. It runs inside RenameNet,
    // while the dialog is open.
    pl3::SetDialogHook(kEditNetNameDialogId, [&](HWND dialog) {
      char text[300]{};
      // Read before anything is typed, so this is the name the dialog came up with.
      GetDlgItemText(dialog, kNetNameFieldId, text, sizeof text);
      shownName = text;
      // A refused name leaves the dialog open, which is what lets the last row type a second one
      // after "VCC" was turned down.
      for (const char* typed : c.typed) {
        pl3::TypeDialogText(dialog, kNetNameFieldId, typed);
        pl3::ClickDialogButton(dialog, IDOK);
      }
      if (c.cancelAfter) pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    // Drops the messages of the row before, so the list compared below belongs to this row alone.
    pl3::ClearResponderRecords();
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(RenameNet(1), c.renamed) << c.what;
    EXPECT_EQ(shownName, "GND") << c.what;
    EXPECT_EQ(pl3::BeepCount() - beeps, c.beeps) << c.what;
    std::vector<std::string> messages;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) {
      messages.push_back(r.text);
      EXPECT_EQ(r.caption, "Pelmora3");
    }
    EXPECT_EQ(messages, c.messages) << c.what;
    if (c.renamed) {
      // The net is found under its new name with its old id, so pins that refer to id 1 stay
      // right.
      EXPECT_EQ(NetId("AGND"), 1u);
      // R1 is in both nets; only its node for the renamed one may change.
      EXPECT_EQ(ImportedOf("R1"), (std::vector<std::string>{"AGND/1", "VCC/2"}));
      EXPECT_EQ(ItemNet(pad), "AGND");
    } else {
      EXPECT_EQ(NetId("GND"), 1u) << c.what;
      EXPECT_EQ(ItemNet(pad), "GND") << c.what;
    }
  }
}

TEST_F(NetEditing, TheRenameDialogBoundsTheNameItTakes) {
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}});
  // Far longer than a net name is meant to be. The dialog must not refuse it but take its first
  // kNetNameLimit characters.
  const std::string longName(1000, 'Q');
  pl3::SetDialogHook(kEditNetNameDialogId, [&](HWND dialog) {
    pl3::TypeDialogText(dialog, kNetNameFieldId, longName.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(RenameNet(1), 1);
  // Looked up by id, so the check doesn't depend on the name that was stored.
  Tower* net = Own(GetNetTower(design, 1));
  EXPECT_EQ(std::string(NetNameOfNet(net)), longName.substr(0, kNetNameLimit));
}

TEST_F(NetEditing, RenamingThroughTheToolOpensTheDialogOnThePadsNet) {
  Net("GND", 1, {{"R1", "1"}, {"R2", "1"}});
  Pad(Symbol("R1"), "1", {0, 0}, 1, 1, "GND");
  // Has to be in place before the click, because the dialog opens and closes within it.
  pl3::SetDialogHook(kEditNetNameDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kNetNameFieldId, "SIGNAL");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Begin(4);
  EXPECT_EQ(ClickAt({0, 0}), 1);
  EXPECT_EQ(NetId("SIGNAL"), 1u);
  // R2 has no pad on the board, which shows that the new name reaches the netlist records of pins
  // nobody clicked.
  EXPECT_EQ(ImportedOf("R2"), std::vector<std::string>{"SIGNAL/1"});
}

}  // namespace

// A board whose nets are edited by hand places its symbols by hand: they
// may be copied and take the manual symbol menu; any other window never.
TEST_F(NetEditing, TheNetEditingOptionPutsOnlyABoardInManualPlacement) {
  Tower* symbol = Symbol("R1");
  // The option counts only together with the board editor: a board with it off gives 0, and so do
  // the schematic and the symbol editor with it on.
  const struct {
    std::uint32_t kind;
    std::uint32_t enabled;
    int manual;
  } cases[] = {
      {kEditorPcb, 1, 1},
      {kEditorPcb, 0, 0},
      {kEditorSchematic, 1, 0},
      {kEditorPcbSymbol, 1, 0},
  };
  for (const auto& c : cases) {
    window->editorKind = c.kind;
    window->NetEditingEnabled = c.enabled;
    EXPECT_EQ(IsManualPlacementState(window.get()), c.manual) << c.kind << " " << c.enabled;
    // This call is given no window, so it has to follow the state of the current one; the same
    // expected value serves for both.
    EXPECT_EQ(IsSymbolCopyable(symbol), c.manual) << c.kind << " " << c.enabled;
  }
  EXPECT_EQ(IsManualPlacementState(nullptr), 0);
}

// ---- The Net Editing menu and the link file ---------------------------------------------------------

namespace {

// The menu is built by hand in SetUp, so these numbers must agree with the ids UpdateNetEditMenu
// looks for. The Enabled item is kept apart because it stays usable when the option is off.
constexpr UINT kEnabledItem = 2515;
constexpr UINT kEditingItems[] = {2511, 2512, 2513, 2514, 2516};

// A stored link file item: its 20039 text.
std::vector<std::uint8_t> LinkStream(const char* text) {
  // The scratch entity exists only so that the text item has a parent. The item must be written to
  // the stream before both are deleted.
  Tower* scratch = towertest::NewTopLevelEntity(790);
  Tower* link = InsertEntity(scratch, static_cast<std::uint32_t>(std::strlen(text) + 1), 20039, text);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(link));
  ReleaseTower(&link);
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
  return stream;
}

// Works on a filing tree with two boards, Amp without a link file and Linked with one, and on a
// real menu put in place of the frame's menu bar. A test opens a board, makes it the active window
// and reads the item states back.
class NetEditingMenu : public filingtest::FilingTest {
 protected:
  void SetUp() override {
    filingtest::FilingTest::SetUp();
    NetfsTreeNode tree = filingtest::StandardTree();
    filingtest::PutStream(tree, "\\Designs\\Amp?pcb\\data", filingtest::PcbStream(1));
    filingtest::PutStream(tree, "\\Designs\\Linked?pcb\\data", filingtest::PcbStream(2));
    // The link file sits beside the board's data stream; its text is what GetLinkedFileName has to
    // return.
    filingtest::PutStream(tree, "\\Designs\\Linked?pcb\\linkfile", LinkStream("C:\\Boards\\Amp.p3p?Amp"));
    path = filingtest::WriteTree(dir + "/Linked.p3p", tree);
    bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, kEnabledItem, "Enabled");
    for (UINT id : kEditingItems) AppendMenuA(popup, MF_STRING, id, "item");
    // Attached to the bar, the pop-up belongs to it and goes when TearDown destroys the bar.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Net Editing");
    FrameMenuBar = bar;
  }
  void TearDown() override {
    // The global is cleared before the menu is destroyed, so it never holds a dead handle.
    FrameMenuBar = nullptr;
    DestroyMenu(bar);
    ActiveWindowData = nullptr;
    filingtest::FilingTest::TearDown();
  }
  // "checked" or "unchecked", then "grey" or "on", for the Enabled item and
  // for each of the five others.
  std::vector<std::string> States() {
    std::vector<std::string> out;
    const auto state = [&](UINT id) {
      // Looking up by command id also searches the sub-menus, so the bar is enough although the
      // items are in the pop-up.
      const UINT s = GetMenuState(bar, id, MF_BYCOMMAND);
      // An unchecked item adds no word, so the results read "on", "grey" or "checked on".
      return std::string((s & MF_CHECKED) ? "checked " : "") + ((s & MF_GRAYED) ? "grey" : "on");
    };
    out.push_back(state(kEnabledItem));
    for (UINT id : kEditingItems) out.push_back(state(id));
    return out;
  }
  HMENU bar = nullptr;
};

TEST_F(NetEditingMenu, ALinkFileGreysTheWholeMenuOtherwiseTheOptionDecides) {
  ContainerRecord* record = OpenAs("Administrator");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(LinkFileExists(record, "\\Designs\\Linked?pcb"), 1);
  // The path of a stream within the board finds the same link file as the path of the board
  // itself.
  EXPECT_EQ(LinkFileExists(record, "\\Designs\\Linked?pcb\\data"), 1);
  EXPECT_EQ(LinkFileExists(record, "\\Designs\\Amp?pcb"), 0);
  // No entry says "checked", so a linked board must not show the tick even in the row where the
  // option is on.
  const std::vector<std::string> allGrey(6, "grey");
  const std::vector<std::string> editing{"checked on", "on", "on", "on", "on", "on"};
  // The Enabled item stays on, otherwise the option could not be switched on from the menu.
  const std::vector<std::string> notEditing{"on", "grey", "grey", "grey", "grey", "grey"};
  const struct {
    const char* item;
    std::uint32_t enabled;
    const std::vector<std::string>& expected;
  } cases[] = {
      {"\\Designs\\Linked?pcb", 1, allGrey},
      {"\\Designs\\Linked?pcb", 0, allGrey},
      {"\\Designs\\Amp?pcb", 1, editing},
      {"\\Designs\\Amp?pcb", 0, notEditing},
  };
  for (const auto& c : cases) {
    Tower* design = FilingSystem_OpenDocument(record, c.item, parent);
    ASSERT_NE(design, nullptr) << c.item;
    // Lives for one pass of the loop, so the global pointer to it is cleared again before the pass
    // ends.
    CurrentWindowData block(kEditorPcb, design);
    block.NetEditingEnabled = c.enabled;
    ActiveWindowData = &block;
    UpdateNetEditMenu(nullptr);
    EXPECT_EQ(States(), c.expected) << c.item << " enabled " << c.enabled;
    char* linked = GetLinkedFileName(design);
    // A board without a link gives null, which EXPECT_STREQ tells apart from an empty string;
    // freeing null afterwards does nothing.
    EXPECT_STREQ(linked, std::string(c.item).find("Linked") != std::string::npos ? "C:\\Boards\\Amp.p3p?Amp" : nullptr);
    std::free(linked);
    ActiveWindowData = nullptr;
    ReleaseTower(&design);
  }
}

}  // namespace
