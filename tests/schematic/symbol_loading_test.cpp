// Placing schematic symbols: the placed symbol built from a definition, its
// insertion on the cursor, the definition checks, the item chooser's road,
// dialog 1061 "Component Bin" with "Definition Usage", the "Symbol..."
// command and a dropped definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/document_open.h"
#include "app/frame_menus.h"
#include "app/settings_block.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "edit/placed_symbol_parts.h"
#include "edit/selection.h"
#include "edit/selection_engine_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/dimensioner_seams.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/locator_kinds.h"
#include "objects/real_size.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "schematic/component_bin_dialog.h"
#include "schematic/package_attributes.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_drop_seams.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "schematic/symbol_loading.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/document_titles.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/schematic/component_bin_fake.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tests/schematic/schematic_frame_support.h"
#include "tests/schematic/schematic_test_support.h"
#include "tests/support/test_windows.h"

namespace {

// The origin given to a definition that has none, 27.5 inches: 550 twentieths of 1,828,800 units
// each, which makes 36,576,000 units to the inch and leaves no remainder in the division below.
constexpr std::int32_t kDefaultOrigin = 1005840000;
constexpr std::int32_t kTwentieth = kDefaultOrigin / 550;  // 1/20 inch
// Control numbers in dialog 1061: the definition list and three of its buttons.
constexpr int kList = 3182;
constexpr int kDelete = 471;
constexpr int kShowUsage = 3264;
constexpr int kLoadNew = 3263;
constexpr std::uint16_t kTypeName = 214;
// The refusal texts are compared whole, after the caption and colon that Refusal() puts in front,
// so a change of wording has to be made here too.
const char kNetNameRefusal[] =
    "You cannot place net name graphics as symbols, use Insert Graphic Net Name instead.";
const char kCheckRefusal[] = "Schematic Symbol has not passed the Schematic Symbol DRC. Unable to continue with load";

// Two handles can stand on the same entity, so the tests compare entities by node reference and
// not by Tower address.
std::uint32_t Ref(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// A definition's name (its record 214).
std::string NameOf(const Tower* t) { return PlacedChildText(t, kTypeName); }

template <typename T>
void Add(const Tower* parent, std::uint16_t code, const T& payload) {
  // The raw bytes of the payload become the record, so T has to be a plain type; an array comes in
  // by reference and is stored whole. The handle is released at once, while the record stays under
  // its parent.
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

using schematictest::ChildCodes;
using schematictest::CountChildren;

// The kinds of the locators (20) directly under t, in order.
std::vector<std::uint32_t> LocatorKinds(const Tower* t) {
  std::vector<std::uint32_t> kinds;
  // GetChildTower only sets up the walk. The first FindNextEntity call moves to the first match,
  // which is why the tests below also call it before they read anything.
  Tower* c = GetChildTower(t, Type_AttributeLocator);
  while (c && FindNextEntity(c)) kinds.push_back(GetLocatorKind(c));
  ReleaseTower(&c);
  return kinds;
}

void AddLocator(const Tower* parent, std::uint32_t kind, std::int32_t x, std::int32_t y) {
  // What is not set here stays zero, the text size and the size flags among it, so the test of
  // label sizes fills in a payload of its own.
  LocatorPayload l{};
  l.head.transform = pl3::kIdentityTransform;
  l.kind = static_cast<std::uint16_t>(kind);
  l.x = x;
  l.y = y;
  Add(parent, Type_AttributeLocator, l);
}

struct PinSpec {
  std::uint32_t xref;
  std::int32_t x, y;
  const char* name;  // its Pin Name attribute, or none
};

struct DefinitionSpec {
  // The defaults describe a definition that can be placed. Tests override them by position, so the
  // order of the fields matters: {"GND", true, true} is a net-name graphic that has passed its
  // check.
  const char* name = "AMP";
  bool passed = true;
  bool netNameGraphic = false;
  bool special = false;
};

// A definition (25) under the parent, named, with its completion record.
Tower* AddDefinition(const Tower* parent, const DefinitionSpec& spec) {
  Tower* d = InsertEmptyEntity(parent, Type_SchematicSymbolDefinition);
  // A passed and a failed definition differ in the second field alone: zero for passed, 1 for one
  // that the load has to refuse.
  const CompletionInfoRecord completion{Type_SchematicSymbolDefinition, spec.passed ? 0u : 0x1u, 0x1u, 0, 0};
  Add(d, Type_CompletionInfo, completion);
  // The + 1 stores the terminating zero along with the name.
  Tower* name = InsertEntity(d, static_cast<std::uint32_t>(std::strlen(spec.name) + 1), kTypeName, spec.name);
  ReleaseTower(&name);
  if (spec.netNameGraphic) Add(d, Type_NetNameGraphicSymbol, std::uint32_t{1});
  if (spec.special) Add(d, Type_SpecialFunctionSymbol, std::uint32_t{1});
  // An empty window-data record, present so that the test of a picked definition can see it
  // removed.
  Tower* windowData = InsertEmptyEntity(d, 242);
  ReleaseTower(&windowData);
  return d;
}

void AddPin(const Tower* definition, const PinSpec& p) {
  Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
  // The link of a placed pin repeats this value in its second word, beside the reference to this
  // pin, so the pins of one definition need different values for the tests to tell them apart.
  Add(pin, Type_Xref, p.xref);
  const std::int32_t origin[3] = {p.x, p.y, 0};
  Add(pin, Type_Origin, origin);
  if (p.name) {
    Tower* a = InsertAttributeWithId(pin, LocatorKind_PinName, p.name, 0, 5);
    ReleaseTower(&a);
  }
  ReleaseTower(&pin);
}

// The definition the loading tests share: pin 1 named "CLK" at (100, 0),
// pin 2 without a name at (200, 0); at each pin a Pin Number and a Pin Name
// locator, one Pin Number locator off every pin; symbol locators of kinds 6,
// 2, 10, 14, 3, 17 and 1; two user attributes; pin numbers hidden.
Tower* FullDefinition(const Tower* schematic) {
  Tower* d = AddDefinition(schematic, {});
  AddPin(d, {7, 100, 0, "CLK"});
  AddPin(d, {9, 200, 0, nullptr});
  for (std::int32_t x : {100, 200}) {
    AddLocator(d, LocatorKind_PinNumber, x, 0);
    AddLocator(d, LocatorKind_PinName, x, 0);
  }
  // No pin stands at x = 150, so this locator has to end up neither on a placed pin nor on the
  // symbol itself.
  AddLocator(d, LocatorKind_PinNumber, 150, 0);
  // Of these six kinds the placed symbol takes over 6, 10, 14 and 17; 2 and 3 stay behind with the
  // definition.
  for (std::uint32_t kind : {6u, 2u, 10u, 14u, 3u, 17u})
    AddLocator(d, kind, 0, 500);
  Tower* a = SetUserAttribute(d, "Maker", "Acme");
  ReleaseTower(&a);
  a = SetUserAttribute(d, "Cost", "3");
  ReleaseTower(&a);
  Add(d, Type_PinNumberVisibility, std::uint32_t{1});
  // The body about the origin a definition without one gets, with its stored box.
  schematictest::AddLine(d, Type_Track, {kDefaultOrigin, kDefaultOrigin}, {kDefaultOrigin + 300, kDefaultOrigin}, 10, 1);
  // The box is written by hand and reaches 510 above the origin, far past the flat line, so a
  // placed box that ends at 510 has come from this record and not from the line.
  Add(d, Type_BoundingBox, pl3::Box{kDefaultOrigin - 10, kDefaultOrigin - 10, kDefaultOrigin + 310, kDefaultOrigin + 510});
  return d;
}

// ---- The fake item chooser ------------------------------------------------------------

struct ChooserScript {
  bool cancel = false;
  DefinitionSpec spec;
  const Tower* existing = nullptr;  // hand back this one, as an item already open
  int calls = 0;
  std::string filter;
};
// The chooser is a plain function pointer with no context argument, so what it shall do and what
// it saw live in one static object. SetUp resets it before each test.
ChooserScript& Script() {
  static ChooserScript s;
  return s;
}

// Takes the place of ChooseAndOpenStoreItem while a test runs. It returns null for a cancelled
// choice, else a choice with a document handle; nothing here keeps either, so both pass to the
// caller.
StoreItemChoice* FakeChooser(HWND, const char* filter, int, const Tower* parent) {
  ChooserScript& s = Script();
  ++s.calls;
  s.filter = filter;
  if (s.cancel) return nullptr;
  auto* choice = new StoreItemChoice;
  // An existing definition is handed over as a second handle, so the test's own one stays valid
  // and is still the test's to release. Otherwise a new definition is made under the parent, as if
  // it had just been opened.
  choice->document = s.existing ? DuplicateTower(s.existing) : AddDefinition(parent, s.spec);
  choice->name = "\\Lib\\Amp";
  choice->type = "schematicsymbol";
  return choice;
}

// ---- The fixture: a new schematic in its window ---------------------------------------

class SymbolLoading : public testing::Test {
 protected:
  void SetUp() override {
    InitTowerStore();
    NetFS_Initialise();
    RegisterProgramWalkHandlers();
    Settings = ReadSettings();
    frame = OpenSchematicTestFrame("SymbolLoadingFrame");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(RegisterSchematicWindowClass(nullptr), 0);
    SetActiveWindow(frame);
    HWND made = nullptr;
    RunDocumentCommand(frame, nullptr, 285, nullptr, &made);
    // The window is taken as the MDI client's active child and brought back from a maximised or
    // minimised state before the mouse tests send it client coordinates.
    window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(window, nullptr);
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    b = SchematicWindowData(window);
    ASSERT_NE(b, nullptr);
    ActiveWindowData = b;
    schematic = SchematicOfBlock(*b);
    // A handle of the fixture's own on the page, so TearDown can release it without touching the
    // window's design.
    page = DuplicateTower(b->design);
    Script() = ChooserScript{};
    SymbolDefinitionChooser = &FakeChooser;
    schematictest::BinCalls().clear();
    // Cleared last, so that reports made while the schematic was opened do not count in the test.
    pl3::ClearResponderRecords();
  }
  // Runs even when an ASSERT in SetUp has failed, hence the null checks on b and schematic. A held
  // symbol is dropped and the handles are released while the window still exists; then the windows
  // go, and the filing system and the settings last.
  void TearDown() override {
    pl3::ClearDialogHooks();
    SymbolDefinitionChooser = &ChooseAndOpenStoreItem;
    if (b && b->SelectionList) CancelSelectionArray(window);
    ReleaseTower(&page);
    if (schematic) DeleteChildEntities(schematic, kRecordModifiedNote);
    ReleaseTower(&schematic);
    // Each pass destroys the child on top, and the loop ends when the client has none left.
    while (HWND child = GetWindow(MDIClientWindow, GW_CHILD))
      SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    CloseSchematicTestFrame(frame);
    ActiveWindowData = nullptr;
    ShutdownFilingSystem();
    FreeSettings(Settings);
    Settings = nullptr;
  }
  // The working copy of the one selected item, or null.
  const Tower* Held() const {
    // The handle still belongs to the selection, so callers must not release it. Two or more
    // selected items give null, just as an empty selection does, which lets one check for non-null
    // stand for exactly one item.
    return b->SelectionList && !b->SelectionList->next ? b->SelectionList->workingCopy : nullptr;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& r : pl3::ResponderRecords()) texts.push_back(r.caption + ": " + r.text);
    return texts;
  }
  static std::string Refusal(const char* text) { return std::string(kLoadSymbolCaption) + ": " + text; }

  HWND frame = nullptr;
  HWND window = nullptr;
  CurrentWindowData* b = nullptr;
  Tower* schematic = nullptr;
  Tower* page = nullptr;
};

// ---- The placed symbol ----------------------------------------------------------------

TEST_F(SymbolLoading, ThePlacedSymbolHoldsItsRecordsInOrderWithOnlyTheCopiedLocators) {
  Tower* d = FullDefinition(schematic);
  Tower* symbol = BuildPlacedSymbol(schematic, page, d);
  ASSERT_NE(symbol, nullptr);
  // The store keeps children by code, so only the set of records shows.
  const std::vector<std::uint16_t> expected = {20, 20, 20, 20, 31, 31, 32, 33, 33, 208, 10002};
  // The definition has eleven locators: two at each of the two pins, one off the pins and six of
  // the symbol's own. Four of them arrive as 20s directly under the symbol; those of the pins go
  // under the placed pins.
  EXPECT_EQ(ChildCodes(symbol), expected);
  std::vector<std::uint32_t> kinds = LocatorKinds(symbol);
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{6, 10, 14, 17}));

  const std::uint8_t* version = ChildPayloadOfAtLeast(symbol, 10002, 4);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(ReadU32(version, 0), 3u);
  const std::uint8_t* record = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 12);
  ASSERT_NE(record, nullptr);
  SchematicSymbolRecord r{};
  // The payload comes as a byte pointer, so the record is copied out and not cast, which works
  // whatever its alignment.
  std::memcpy(&r, record, sizeof r);
  EXPECT_EQ(r.flags, kSymbolPinNumbersHidden);
  EXPECT_EQ(r.definition, Ref(d));
  EXPECT_EQ(r.serial, 0xFFFFFFFFu) << "the first symbol of a new schematic";
  pl3::Transform t{};
  std::memcpy(&t, ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof t), sizeof t);
  EXPECT_EQ(std::memcmp(&t, &pl3::kIdentityTransform, sizeof t), 0);

  // Each placed pin links its definition pin and holds the locators at its origin.
  struct PinCase {
    std::uint32_t xref;
    std::vector<std::uint32_t> kinds;
    const char* pinName;
  };
  // Pin 9 has a Pin Name locator at its origin but no name, so just its Pin Number locator, kind
  // 1, is expected. Pin 7 has a name and gets both kinds, 1 and 4.
  const PinCase pins[] = {{7, {1, 4}, "CLK"}, {9, {1}, nullptr}};
  std::vector<std::uint32_t> seen;
  Tower* placed = GetChildTower(symbol, Type_PlacedSymbolPin);
  while (placed && FindNextEntity(placed)) {
    const std::uint8_t* link = ChildPayloadOfAtLeast(placed, Type_PlacedPinLink, 8);
    ASSERT_NE(link, nullptr);
    const std::uint32_t xref = ReadU32(link, 4);
    seen.push_back(xref);
    SCOPED_TRACE(xref);
    // Turns the reference in the link's first word back into the Xref of the pin it names. If no
    // pin of the definition matches, definedXref stays 0 and the comparison with 7 or 9 fails.
    Tower* defined = GetChildTower(d, Type_SymbolPin);
    std::uint32_t definedXref = 0;
    while (defined && FindNextEntity(defined)) {
      if (Ref(defined) == ReadU32(link, 0)) definedXref = ReadU32(ChildPayloadOfAtLeast(defined, Type_Xref, 4), 0);
    }
    ReleaseTower(&defined);
    EXPECT_EQ(definedXref, xref) << "the link names the definition pin of that Xref";
    const PinCase& p = xref == 7 ? pins[0] : pins[1];
    std::vector<std::uint32_t> pinKinds = LocatorKinds(placed);
    std::sort(pinKinds.begin(), pinKinds.end());
    EXPECT_EQ(pinKinds, p.kinds);
    Tower* attribute = GetChildTower(placed, Type_Attribute);
    if (p.pinName) {
      ASSERT_NE(FindNextEntity(attribute), nullptr);
      const auto* a = reinterpret_cast<const AttributePayload*>(TowerPayload(attribute));
      EXPECT_EQ(a->kind, static_cast<std::uint32_t>(LocatorKind_PinName));
      EXPECT_EQ(a->second, 0u);
      EXPECT_EQ(a->id, 0u);
      EXPECT_STREQ(GetAttributeValue(placed, LocatorKind_PinName), p.pinName);
    }
    // For the named pin this is the second step of the walk, for the other pin the first. The same
    // line thus checks that one has no further attribute and the other none at all.
    EXPECT_EQ(FindNextEntity(attribute), nullptr) << "one pin-name attribute at most";
    ReleaseTower(&attribute);
  }
  ReleaseTower(&placed);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{7, 9}));

  auto users = ReadUserAttributes(symbol);
  // Sorted by name, since the order in which the attributes were copied is not part of the check.
  std::sort(users.begin(), users.end());
  EXPECT_EQ(users, (std::vector<std::pair<std::string, std::string>>{{"Cost", "3"}, {"Maker", "Acme"}}));
  // The symbol was built on the page and would stay there if just its handle were released.
  DeleteEntity(symbol);
  ReleaseTower(&symbol);
  ReleaseTower(&d);
}

TEST_F(SymbolLoading, SuccessivePlacementsTakeSuccessiveSerialsAndFlagsFollowPinNumberVisibility) {
  Tower* shown = AddDefinition(schematic, {"SHOWN"});
  Add(shown, Type_PinNumberVisibility, std::uint32_t{0x2});  // only bit 0 hides them
  // The serial is read at offset 8 of the symbol record, after the flags at 0 and the definition
  // reference at 4.
  std::vector<std::uint32_t> serials;
  for (int i = 0; i < 3; ++i) {
    Tower* symbol = BuildPlacedSymbol(schematic, page, shown);
    const std::uint8_t* r = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 12);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ReadU32(r, 0), 0u);
    serials.push_back(ReadU32(r, 8));
    ReleaseTower(&symbol);
  }
  // 0xFFFFFFFF is minus one in 32 bits, so adding one wraps to 0 and the row goes on with 1. The
  // counter record of the schematic then holds 2, one past the last serial given out.
  EXPECT_EQ(serials, (std::vector<std::uint32_t>{0xFFFFFFFFu, 0u, 1u}));
  const std::uint8_t* counter = ChildPayloadOfAtLeast(schematic, Type_SymbolSerialCounter, 4);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(ReadU32(counter, 0), 2u);
  ReleaseTower(&shown);
}

TEST_F(SymbolLoading, AnOriginIsCreatedAtTwentySevenAndAHalfInchesOrSnappedInPlace) {
  Tower* none = AddDefinition(schematic, {"NONE"});
  std::int32_t x = 0, y = 0;
  // The definition has no origin record yet, so this call has to store one besides returning its
  // coordinates; the count below shows that it stored a single one.
  FindOrCreateSymbolOrigin(none, &x, &y);
  EXPECT_EQ(x, kDefaultOrigin);
  EXPECT_EQ(y, kDefaultOrigin);
  const std::uint8_t* o = ChildPayloadOfAtLeast(none, Type_SymbolOrigin, 12);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(ReadU32(o, 0)), kDefaultOrigin);
  EXPECT_EQ(static_cast<std::int32_t>(ReadU32(o, 4)), kDefaultOrigin);
  EXPECT_EQ(ReadU32(o, 8), 0u);
  EXPECT_EQ(CountChildren(none, Type_SymbolOrigin), 1);

  struct Case {
    std::int32_t x, y, wantX, wantY;
    bool snapOff;
  };
  // The default origin lies on the 1/20 inch grid itself, so 10 units past the third step snaps
  // back to 3 steps, and 7 units beyond one step below snaps to that step. With snapping off, 10
  // and 20 units past the origin come back untouched.
  const Case cases[] = {
      {kDefaultOrigin + 3 * kTwentieth + 10, kDefaultOrigin - kTwentieth - 7, kDefaultOrigin + 3 * kTwentieth,
       kDefaultOrigin - kTwentieth, false},
      {kDefaultOrigin + 10, kDefaultOrigin + 20, kDefaultOrigin + 10, kDefaultOrigin + 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snapOff);
    Tower* d = AddDefinition(schematic, {"OFF"});
    // The 4 in the third word has to survive: snapping rewrites x and y in the stored record and
    // leaves the rest as it was.
    const std::int32_t origin[3] = {c.x, c.y, 4};
    Add(d, Type_SymbolOrigin, origin);
    if (c.snapOff) b->ViewFlags |= kViewSnapOff;
    FindOrCreateSymbolOrigin(d, &x, &y);
    // Cleared right after the call, so that the flag does not outlast the case that asked for it.
    b->ViewFlags &= ~kViewSnapOff;
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
    const std::uint8_t* stored = ChildPayloadOfAtLeast(d, Type_SymbolOrigin, 12);
    EXPECT_EQ(static_cast<std::int32_t>(ReadU32(stored, 0)), c.wantX) << "snapped in place";
    EXPECT_EQ(ReadU32(stored, 8), 4u);
    ReleaseTower(&d);
  }
  ReleaseTower(&none);
}

// ---- LoadAndInsertSymbol --------------------------------------------------------------

TEST_F(SymbolLoading, AGivenDefinitionIsHeldOnTheCursorInModeSeventyWithNothingLeftOnThePage) {
  Tower* d = FullDefinition(schematic);
  // One step right of the default and still on the grid, so snapping does not move it, while x
  // differs both from y and from the origin a definition without a record would get.
  const std::int32_t origin[3] = {kDefaultOrigin + kTwentieth, kDefaultOrigin, 0};
  Add(d, Type_SymbolOrigin, origin);
  ASSERT_EQ(LoadAndInsertSymbol(window, page, d), 1);
  EXPECT_EQ(b->EditMode, Mode_AddNewSymbol);
  EXPECT_STREQ(FindEditMode(b->EditMode)->statusText, "Add New Symbol");
  const Tower* held = Held();
  ASSERT_NE(held, nullptr);
  // The working copy is itself a child of the page. The walk must find this one entity and then
  // end; a second one would be a copy left behind.
  Tower* onPage = GetChildTower(page, Type_PlacedSchematicSymbol);
  ASSERT_NE(FindNextEntity(onPage), nullptr);
  EXPECT_EQ(Ref(onPage), Ref(held)) << "the symbol exists only as the selection's working copy";
  EXPECT_EQ(FindNextEntity(onPage), nullptr);
  ReleaseTower(&onPage);
  // The symbol is new, so there is no original on the page that it stands for.
  EXPECT_EQ(b->SelectionList->original, nullptr);
  EXPECT_EQ(TowerEntity(held)->typeCode, Type_PlacedSchematicSymbol);
  EXPECT_EQ(CountChildren(held, Type_PlacedSymbolPin), 2);
  // The insertion transform brings the definition's origin to zero, so its shift is that origin
  // negated, in x with the extra step of 1/20 inch.
  EXPECT_EQ(b->InsertionTransform.tx, -(kDefaultOrigin + kTwentieth));
  EXPECT_EQ(b->InsertionTransform.ty, -kDefaultOrigin);
  EXPECT_EQ(b->InsertionOrigin.x, kDefaultOrigin + kTwentieth);
  EXPECT_GT(b->InsertionCount, 0u) << "the ghost has the symbol's records";
  EXPECT_TRUE(schematictest::BinCalls().empty()) << "a given definition is in the bin already";
  EXPECT_EQ(Script().calls, 0);
  // Messages under other captions are let through; just those of the load itself would be a
  // failure.
  for (const std::string& m : Messages()) EXPECT_EQ(m.find(kLoadSymbolCaption), std::string::npos) << m;
  ReleaseTower(&d);
}

TEST_F(SymbolLoading, AClickPlacesTheHeldSymbolOnThePage) {
  Tower* d = FullDefinition(schematic);
  // With a null definition below, the load asks the chooser, which hands back this one as already
  // open.
  Script().existing = d;
  ASSERT_EQ(LoadAndInsertSymbol(window, page, nullptr), 1);
  // The window's pending update comes first; clicks wait for it.
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(b->EditMode, Mode_AddNewSymbol);
  // The symbol follows the mouse, wherever the cursor stood when it was taken.
  const pl3::Point taken = b->Cursor;
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(60, 40));
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
  const pl3::Point cursor = b->Cursor;
  ASSERT_NE(cursor.x, taken.x);
  // The click comes at the point of the last move, so the cursor position read above is the one at
  // which the symbol is put down.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(200, 150));
  EXPECT_EQ(b->EditMode, 0);
  EXPECT_EQ(b->SelectionList, nullptr);
  Tower* placed = GetChildTower(page, Type_PlacedSchematicSymbol);
  ASSERT_NE(FindNextEntity(placed), nullptr);
  pl3::Transform t{};
  std::memcpy(&t, ChildPayloadOfAtLeast(placed, Type_Transform, sizeof t), sizeof t);
  EXPECT_EQ(t.tx, cursor.x - kDefaultOrigin) << "the definition's origin lands on the cursor";
  EXPECT_EQ(t.ty, cursor.y - kDefaultOrigin);
  // Its box, which the click's redraw covers, is the definition's under the Schematic, placed.
  pl3::Box box{};
  ASSERT_EQ(GetBox(placed, &box), 1);
  // The stored box shifted by the same amount as the symbol: (origin - 10) + (cursor.x - origin) =
  // cursor.x - 10, and in y (origin + 510) + (cursor.y - origin) = cursor.y + 510.
  EXPECT_EQ(box.xmin, cursor.x - 10);
  EXPECT_EQ(box.ymax, cursor.y + 510);
  EXPECT_EQ(CountChildren(placed, Type_PlacedSymbolPin), 2);
  EXPECT_EQ(FindNextEntity(placed), nullptr) << "one symbol";
  ReleaseTower(&placed);
  ReleaseTower(&d);
}

// Where the held symbol's ghost copy is drawn: the block origin plus the
// copy's own offset (none when it has no Offset record), as the selection
// ghost draws it.
pl3::Point GhostPlace(const CurrentWindowData& w) {
  pl3::Point at = w.BlockOrigin;
  const SelectionInfo* s = w.SelectionList;
  if (const std::uint8_t* offset = s ? ChildPayloadOfAtLeast(s->copyInstanceInfo, Type_Offset, 8) : nullptr) {
    at.x += ReadI32(offset, 0);
    at.y += ReadI32(offset, 4);
  }
  return at;
}

TEST_F(SymbolLoading, EverySymbolPlacedInTurnHasItsGhostOnTheCursor) {
  Tower* d = FullDefinition(schematic);
  MSG m{};
  // The first from the definition given, the second as the Component Bin's
  // OK gives it, the third as the item chooser's "Load New..." does: each
  // after the last one was put down elsewhere.
  const int spots[][2] = {{200, 150}, {90, 60}, {150, 100}};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    if (n == 2) Script().existing = d;
    ASSERT_EQ(LoadAndInsertSymbol(window, page, n == 2 ? nullptr : d), 1);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    ASSERT_NE(b->SelectionList, nullptr);
    // Holds on the second and third pass too, although the symbol before was put down elsewhere:
    // the place of an earlier insertion must not carry over into the next ghost.
    EXPECT_EQ(GhostPlace(*b).x, kDefaultOrigin) << "at the definition's origin until the mouse moves";
    EXPECT_EQ(GhostPlace(*b).y, kDefaultOrigin);
    for (int step = 0; step < 2; ++step) {
      // Step 0 stops 30 pixels left of the spot and step 1 reaches it, for the first spot x = 170
      // and then 200, so the ghost has to follow a second move and not just jump once.
      SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(spots[n][0] - 30 * (1 - step), spots[n][1]));
      EXPECT_EQ(GhostPlace(*b).x, b->Cursor.x) << "the ghost follows the mouse";
      EXPECT_EQ(GhostPlace(*b).y, b->Cursor.y);
    }
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(spots[n][0], spots[n][1]));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(spots[n][0], spots[n][1]));
    // The click must have ended the insertion, or the next pass would start with a symbol still
    // held.
    ASSERT_EQ(b->SelectionList, nullptr);
  }
  EXPECT_EQ(CountChildren(page, Type_PlacedSchematicSymbol), 3);
  ReleaseTower(&d);
}

TEST_F(SymbolLoading, ANetNameGraphicIsRefusedWhetherGivenOrPicked) {
  Tower* graphic = AddDefinition(schematic, {"GND", true, true});
  EXPECT_EQ(LoadAndInsertSymbol(window, page, graphic), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{Refusal(kNetNameRefusal)});
  EXPECT_EQ(CountChildren(schematic, Type_SchematicSymbolDefinition), 1) << "a given one stays";
  pl3::ClearResponderRecords();

  // A null definition makes the load go to the chooser, which builds VCC from this script under
  // the schematic before the load can refuse it.
  Script().spec = {"VCC", true, true};
  EXPECT_EQ(LoadAndInsertSymbol(window, page, nullptr), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{Refusal(kNetNameRefusal)});
  // The one left is GND from the first half. VCC was new to the schematic when it was refused, so
  // it is taken out again.
  EXPECT_EQ(CountChildren(schematic, Type_SchematicSymbolDefinition), 1) << "the picked one leaves again";
  EXPECT_EQ(CountChildren(page, Type_PlacedSchematicSymbol), 0);
  EXPECT_EQ(b->EditMode, 0);
  EXPECT_EQ(b->SelectionList, nullptr);
  EXPECT_TRUE(schematictest::BinCalls().empty());
  ReleaseTower(&graphic);
}

TEST_F(SymbolLoading, APickedDefinitionIsCheckedPreparedAndAddedToTheBin) {
  struct Case {
    const char* what;
    bool cancel, passed, alreadyOpen;
    int result;
    int definitionsAfter;
    bool refused;
  };
  // The last two cases differ just in where the failed definition came from: one that the chooser
  // has newly made is removed, leaving 0, while one that stood in the schematic before stays,
  // leaving 1. Both give the same refusal.
  const Case cases[] = {
      {"cancelled", true, true, false, 0, 0, false},
      {"passed", false, true, false, 1, 1, false},
      {"failed and new", false, false, false, 0, 0, true},
      {"failed but open before", false, false, true, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one test body, so the definitions, the held symbol, the edit mode, the
    // reports and the bin's calls of the case before are cleared by hand.
    DeleteChildEntities(schematic, Type_SchematicSymbolDefinition);
    if (b->SelectionList) CancelSelectionArray(window);
    b->EditMode = 0;
    pl3::ClearResponderRecords();
    schematictest::BinCalls().clear();
    Script() = ChooserScript{};
    Script().cancel = c.cancel;
    Script().spec.passed = c.passed;
    Tower* open = c.alreadyOpen ? AddDefinition(schematic, {"AMP", false}) : nullptr;
    // Null unless the case has a definition open before, and then the chooser builds a new one
    // from the spec.
    Script().existing = open;

    EXPECT_EQ(LoadAndInsertSymbol(window, page, nullptr), c.result);
    EXPECT_EQ(Script().filter, "schematicsymbol");
    EXPECT_EQ(CountChildren(schematic, Type_SchematicSymbolDefinition), c.definitionsAfter);
    EXPECT_EQ(Messages().empty(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(Messages(), std::vector<std::string>{Refusal(kCheckRefusal)});
    }
    if (c.result) {
      Tower* d = GetChildTower(schematic, Type_SchematicSymbolDefinition);
      ASSERT_NE(FindNextEntity(d), nullptr);
      EXPECT_EQ(CountChildren(d, 242), 0) << "its window data goes";
      EXPECT_EQ(schematictest::BinCalls(), std::vector<std::string>{"add AMP"});
      EXPECT_EQ(b->EditMode, Mode_AddNewSymbol);
      ReleaseTower(&d);
    } else {
      EXPECT_TRUE(schematictest::BinCalls().empty());
      EXPECT_EQ(b->EditMode, 0);
    }
    ReleaseTower(&open);
  }
}

// A pin label stored with its size index alone (no size beside it, as the
// symbol editor's own labels once were) takes the size its index gives when
// the picked definition is detached from the size table: a placed copy with
// no size would show nothing. A label stored with its size keeps that size.
TEST_F(SymbolLoading, PinLabelsOfAPickedDefinitionKeepASizeOnceTheirIndexIsDropped) {
  Tower* d = AddDefinition(schematic, {"AMP", true});
  struct Label {
    std::int32_t x, storedSize, sizeAfter;
  };
  const std::int32_t byIndex = ReturnRealSize(Type_Text, 1);
  // Were this size zero, a label left without any size would pass the comparison below.
  ASSERT_GT(byIndex, 0);
  const Label labels[] = {{100, 0, byIndex}, {200, 123456, 123456}};
  for (const Label& label : labels) {
    // The x position serves as the Xref as well, so the two pins differ in both.
    AddPin(d, {static_cast<std::uint32_t>(label.x), label.x, 0, "IN"});
    for (std::uint16_t kind : {LocatorKind_PinName, LocatorKind_PinNumber}) {
      LocatorPayload l{};
      l.head.transform = pl3::kIdentityTransform;
      l.head.sizeFlags = kSizeByIndex;
      l.head.sizeIndex = 1;
      l.kind = kind;
      // The locator itself stands on the pin, which is what ties it to that pin when the symbol is
      // built; its text stands 50 units to the left.
      l.x = label.x;
      l.textX = label.x - 50;
      l.textSize = label.storedSize;
      Add(d, Type_AttributeLocator, l);
    }
  }
  Script().existing = d;
  ASSERT_EQ(LoadAndInsertSymbol(window, page, nullptr), 1);
  ASSERT_NE(Held(), nullptr);
  int seen = 0;
  ForEachChildRecord(Held(), Type_PlacedSymbolPin, [&](const Tower* pin) {
    ForEachChildRecord(pin, Type_AttributeLocator, [&](const Tower* locator) {
      // The sizes are read from the held symbol and not from the definition, as it is the placed
      // copy that must be able to show its labels.
      const LocatorPayload l = ReadLocatorPayload(locator);
      for (const Label& label : labels) {
        if (l.x != label.x) continue;
        EXPECT_EQ(l.textSize, label.sizeAfter) << "kind " << l.kind << " at " << l.x;
        EXPECT_EQ(l.head.sizeFlags & kSizeByIndex, 0) << "detached from the size table";
        ++seen;
      }
    });
  });
  // Two pins with two labels each. The count guards against a pass in which the walk found no
  // locator and so compared nothing.
  EXPECT_EQ(seen, 4);
  ReleaseTower(&d);
}

// ---- Dialog 1061 ----------------------------------------------------------------------

// Definitions A (used on page 1, once with designator U1, once unpackaged),
// B (unused), C (net-name graphic, never listed), D (special, unused).
class ComponentBinDialogTest : public SymbolLoading {
 protected:
  void SetUp() override {
    SymbolLoading::SetUp();
    // Added out of order, so a list that reads A, B, D must have been sorted by the dialog.
    for (const char* name : {"D", "A", "C", "B"}) {
      const bool graphic = name[0] == 'C';
      Tower* d = AddDefinition(schematic, {name, true, graphic, name[0] == 'D'});
      // A second handle on A, which outlives the release below and serves for placing it and for
      // comparing the dialog's choice.
      if (name[0] == 'A') a = DuplicateTower(d);
      ReleaseTower(&d);
    }
    // Places A twice on the first page. The empty name adds no Designator attribute, and that
    // leaves the second symbol unpackaged.
    for (const char* designator : {"U1", ""}) {
      Tower* symbol = BuildPlacedSymbol(schematic, page, a);
      if (*designator) {
        Tower* at = InsertAttributeWithId(symbol, LocatorKind_Designator, designator, 0, 0);
        ReleaseTower(&at);
      }
      ReleaseTower(&symbol);
    }
  }
  void TearDown() override {
    // The handle goes before the base class shuts down the filing system.
    ReleaseTower(&a);
    SymbolLoading::TearDown();
  }
  struct Seen {
    std::vector<std::string> names;
    bool ok = false, remove = false, usage = false;
  };
  // Copies what the dialog shows into plain values, because its controls are gone by the time
  // RunComponentBinDialog returns and the test can check them. Static, so that hooks without
  // captures can call it.
  static Seen Look(HWND dialog) {
    Seen s;
    HWND list = GetDlgItem(dialog, kList);
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = {};
      // LB_GETTEXT is told no buffer length, so the entries have to fit in 63 characters and the
      // terminating zero.
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      s.names.emplace_back(text);
    }
    s.ok = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    s.remove = IsWindowEnabled(GetDlgItem(dialog, kDelete));
    s.usage = IsWindowEnabled(GetDlgItem(dialog, kShowUsage));
    return s;
  }
  Tower* a = nullptr;
};

TEST_F(ComponentBinDialogTest, AUsedEntryCanShowUsageAnUnusedOneCanBeDeleted) {
  // The hooks are lambdas without captures, so what they see goes into statics. These outlast the
  // test body, hence the clearing before use.
  static std::vector<Seen> seen;
  seen.clear();
  // The hook runs while RunComponentBinDialog is under way and has to end the dialog itself, here
  // with OK on A.
  pl3::SetDialogHook(1061, [](HWND dialog) {
    seen.push_back(Look(dialog));  // A, the first, selected
    pl3::PickDialogListText(dialog, kList, "B");
    seen.push_back(Look(dialog));
    pl3::PickDialogListText(dialog, kList, "D");
    seen.push_back(Look(dialog));
    pl3::PickDialogListText(dialog, kList, "A");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Tower* chosen = RunComponentBinDialog(window, schematic);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].names, (std::vector<std::string>{"A", "B", "D"})) << "sorted, the net-name graphic left out";
  struct Want {
    bool remove, usage;
  };
  // In the order looked at: A is in use, so it can show its usage but not be deleted; B and D are
  // unused, so it is the other way round.
  const Want want[] = {{false, true}, {true, false}, {true, false}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(seen[i].ok);
    EXPECT_EQ(seen[i].remove, want[i].remove);
    EXPECT_EQ(seen[i].usage, want[i].usage);
  }
  ASSERT_NE(chosen, nullptr);
  // The dialog returns a handle of its own, which the test releases, so the two are compared by
  // node.
  EXPECT_EQ(Ref(chosen), Ref(a));
  ReleaseTower(&chosen);
}

TEST_F(ComponentBinDialogTest, DeleteRemovesTheDefinitionSelectsTheNextAndClearsEveryPagesUndo) {
  Tower* second = NewPage(schematic);
  // One undo entry on each page.
  for (const Tower* p : {static_cast<const Tower*>(page), static_cast<const Tower*>(second)}) {
    Tower* history = InsertEmptyEntity(p, Type_UndoHistory);
    Tower* entry = InsertEmptyEntity(history, Type_UndoEntry);
    ReleaseTower(&entry);
    ReleaseTower(&history);
  }
  static Seen after;
  // The list runs A, B, D, then A, D with D selected, then A alone. The third click meets a
  // definition in use and must leave it. The state is recorded after the first deletion.
  pl3::SetDialogHook(1061, [](HWND dialog) {
    pl3::PickDialogListText(dialog, kList, "B");
    pl3::ClickDialogButton(dialog, kDelete);
    after = Look(dialog);
    pl3::ClickDialogButton(dialog, kDelete);  // D, now at B's place
    pl3::ClickDialogButton(dialog, kDelete);  // A is used: refused
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(RunComponentBinDialog(window, schematic), nullptr);
  EXPECT_EQ(after.names, (std::vector<std::string>{"A", "D"}));
  EXPECT_TRUE(after.remove) << "D, unused, is selected in B's place";
  std::vector<std::string> left;
  Tower* d = GetChildTower(schematic, Type_SchematicSymbolDefinition);
  while (d && FindNextEntity(d)) left.push_back(NameOf(d));
  ReleaseTower(&d);
  std::sort(left.begin(), left.end());
  // A stays because it is placed, and C because the dialog never lists it.
  EXPECT_EQ(left, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(schematictest::BinCalls(), (std::vector<std::string>{"remove B", "remove D"}));
  for (const Tower* p : {static_cast<const Tower*>(page), static_cast<const Tower*>(second)}) {
    Tower* history = GetChildTower(p, Type_UndoHistory);
    // The history record itself remains on the page; just its entries are gone.
    ASSERT_NE(FindNextEntity(history), nullptr);
    EXPECT_EQ(CountChildren(history, Type_UndoEntry), 0) << "the undo history of every page is cleared";
    ReleaseTower(&history);
  }
  ReleaseTower(&second);
}

TEST_F(ComponentBinDialogTest, ShowUsageListsDesignatorsAndUnpackagedPages) {
  static std::vector<std::string> lines;
  lines.clear();
  // Set before the outer dialog runs, since dialog 1141 opens during the Show Usage click in the
  // hook below and needs its own hook to close it.
  pl3::SetDialogHook(1141, [](HWND dialog) {
    HWND list = GetDlgItem(dialog, 3183);
    for (int i = 0, n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
      char text[64] = {};
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.emplace_back(text);
    }
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetDialogHook(1061, [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kShowUsage);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(RunComponentBinDialog(window, schematic), nullptr);
  std::sort(lines.begin(), lines.end());
  // One line for each placement of A: the one with a designator shows that, the other shows the
  // page it stands on.
  EXPECT_EQ(lines, (std::vector<std::string>{"U1", "Unpackaged (Page 1)"}));
}

TEST_F(ComponentBinDialogTest, LoadNewEndsWithTheLoadedDefinitionOrStaysOpenWhenItFailsItsCheck) {
  static std::vector<Seen> seen;
  static bool stillOpen = false;
  seen.clear();
  Script().spec = {"BAD", false};
  // The first click loads BAD, which fails its check, and the dialog has to stay. The script is
  // then changed from inside the hook, and the second click loads NEW, which ends the dialog
  // without an OK.
  pl3::SetDialogHook(1061, [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kLoadNew);
    stillOpen = IsWindow(dialog);
    seen.push_back(Look(dialog));
    Script().spec = {"NEW"};
    pl3::ClickDialogButton(dialog, kLoadNew);
  });
  Tower* chosen = RunComponentBinDialog(window, schematic);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].names, (std::vector<std::string>{"A", "B", "D"})) << "the list is unchanged";
  EXPECT_EQ(Messages(), std::vector<std::string>{Refusal(kCheckRefusal)});
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(NameOf(chosen), "NEW");
  EXPECT_EQ(schematictest::BinCalls(), std::vector<std::string>{"add NEW"});
  // The four definitions of the fixture, C included although it is not listed, and NEW make five.
  EXPECT_EQ(CountChildren(schematic, Type_SchematicSymbolDefinition), 5) << "BAD left again, NEW stays";
  ReleaseTower(&chosen);
}

TEST_F(SymbolLoading, WithNoEntryOkIsDisabledAndCancelEndsWithNothing) {
  // Starts as true, so the check at the end also fails if the hook never ran.
  static bool ok = true;
  pl3::SetDialogHook(1061, [](HWND dialog) {
    ok = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    pl3::ClickDialogButton(dialog, IDOK);  // does nothing
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(RunComponentBinDialog(window, schematic), nullptr);
  EXPECT_FALSE(ok);
}

// ---- The definition list's rows -----------------------------------------------------

// The colours of a row drawn into a 120 x 16 surface first filled with 0x123456.
std::vector<std::uint32_t> DrawnRow(const ComponentBinChoice& choice, UINT action, UINT state) {
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = MakeTestDib(dc, 120, 16, &bits);
  auto old = SelectObject(dc, bitmap);
  auto* px = static_cast<std::uint32_t*>(bits);
  // The fill goes straight into the surface's pixels, so any pixel that still holds this colour
  // afterwards was not painted.
  std::fill(px, px + 120 * 16, 0x123456u);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_LISTBOX;
  item.itemID = 0;
  item.itemAction = action;
  item.itemState = state;
  item.hDC = dc;
  item.rcItem = {0, 0, 120, 16};
  // The row's data is a pointer to the choice, which is how the drawing code gets at the name and
  // the two marks without a list box.
  item.itemData = reinterpret_cast<ULONG_PTR>(&choice);
  DrawComponentBinItem(&item);
  std::vector<std::uint32_t> colours;
  // The top byte of a 32-bit pixel carries no colour, so it is masked off before the comparisons.
  for (int i = 0; i < 120 * 16; ++i) colours.push_back(px[i] & 0xFFFFFF);
  // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected into a
  // device context.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return colours;
}

bool Has(const std::vector<std::uint32_t>& colours, std::uint32_t colour) {
  return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

TEST(ComponentBinRows, UsedRowsAreRedSpecialOnesGreenAndOnlyDrawActionsPaint) {
  constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00A000;
  // A COLORREF (0x00BBGGRR) as the surface holds it (0x00RRGGBB).
  const auto pixel = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  // System colours differ between machines, so they are read here and turned into the surface's
  // order: a COLORREF of 0x0000FF, pure red, becomes 0xFF0000.
  const std::uint32_t window = pixel(GetSysColor(COLOR_WINDOW));
  const std::uint32_t highlight = pixel(GetSysColor(COLOR_HIGHLIGHT));
  struct Case {
    const char* what;
    std::uint8_t used, special;
    UINT state;
    bool red, green;
    std::uint32_t background;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, false, false, window},
      {"used", 1, 0, 0, true, false, window},
      {"special", 0, 1, 0, false, true, window},
      {"both: green wins", 1, 1, 0, false, true, window},
      {"used and selected", 1, 0, ODS_SELECTED, true, false, highlight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComponentBinChoice choice;
    choice.used = c.used;
    choice.special = c.special;
    // Four wide letters leave enough pixels in the text colour for Has() to find one.
    choice.name = "WWWW";
    const std::vector<std::uint32_t> row = DrawnRow(choice, ODA_DRAWENTIRE, c.state);
    // The top left pixel lies outside the letters, so it shows the row's background.
    EXPECT_EQ(row[0], c.background);
    EXPECT_EQ(Has(row, kRed), c.red);
    EXPECT_EQ(Has(row, kGreen), c.green);
  }
  ComponentBinChoice used;
  used.used = 1;
  used.name = "WWWW";
  // An action of 0 has none of the ODA_ bits set, so neither the text nor the background may be
  // drawn, and the first pixel keeps the fill colour.
  EXPECT_FALSE(Has(DrawnRow(used, 0, 0), kRed)) << "no drawing action: nothing painted";
  EXPECT_EQ(DrawnRow(used, 0, 0)[0], 0x123456u);
}

// ---- The command and the drop ---------------------------------------------------------

TEST_F(ComponentBinDialogTest, TheSymbolCommandPlacesTheDialogsChoice) {
  // Index 1 in the sorted list A, B, D. The double click both picks the entry and ends the dialog,
  // with no OK click needed.
  pl3::SetDialogHook(1061, [](HWND dialog) { pl3::DoubleClickDialogListItem(dialog, kList, 1); });  // B
  SendMessageA(window, WM_COMMAND, 2274, 0);
  EXPECT_EQ(b->EditMode, Mode_AddNewSymbol);
  const Tower* held = Held();
  ASSERT_NE(held, nullptr);
  const std::uint8_t* r = ChildPayloadOfAtLeast(held, Type_SchematicSymbol, 12);
  ASSERT_NE(r, nullptr);
  std::string placed;
  // The symbol holds just a reference to its definition, at offset 4, so the schematic's
  // definitions are walked to find the name that goes with it.
  Tower* d = GetChildTower(schematic, Type_SchematicSymbolDefinition);
  while (d && FindNextEntity(d)) {
    if (Ref(d) == ReadU32(r, 4)) placed = NameOf(d);
  }
  ReleaseTower(&d);
  EXPECT_EQ(placed, "B");
  // The definition came from the bin, so the item chooser had no part in it.
  EXPECT_EQ(Script().calls, 0);
}

TEST_F(SymbolLoading, TheSymbolCommandOnAnEmptySchematicOpensTheItemChooser) {
  // No hook is set for dialog 1061: with no definition to list, the command goes straight to the
  // chooser, whose default script makes AMP.
  SendMessageA(window, WM_COMMAND, 2274, 0);
  EXPECT_EQ(Script().calls, 1);
  EXPECT_EQ(b->EditMode, Mode_AddNewSymbol);
  EXPECT_EQ(schematictest::BinCalls(), std::vector<std::string>{"add AMP"});
}

TEST_F(SymbolLoading, ADroppedDefinitionJoinsTheBinAndItsInsertionBegins) {
  Tower* d = AddDefinition(schematic, {"DROP"});
  EXPECT_EQ(InsertDroppedSchematicSymbol(window, *b, d), 1);
  EXPECT_EQ(b->EditMode, Mode_AddNewSymbol);
  // Unlike a definition given straight to LoadAndInsertSymbol, a dropped one is reported to the
  // bin.
  EXPECT_EQ(schematictest::BinCalls(), std::vector<std::string>{"add DROP"});
  ASSERT_NE(Held(), nullptr);
  ReleaseTower(&d);
}

TEST_F(SymbolLoading, ADroppedNetNameGraphicAsksTheNetNameAndStartsItsLocator) {
  Tower* graphic = AddDefinition(schematic, {"GND", true, true});
  pl3::SetDialogHook(1030, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  EXPECT_EQ(InsertDroppedSchematicSymbol(window, *b, graphic), 0) << "Cancel places nothing";
  EXPECT_EQ(b->PendingRecord, nullptr);

  // Takes the place of the cancelling hook above, so the second drop of the same graphic gets a
  // name typed in and goes through.
  pl3::SetDialogHook(1030, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 1032, "VCC");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(InsertDroppedSchematicSymbol(window, *b, graphic), 1);
  ASSERT_NE(b->PendingRecord, nullptr);
  const LocatorPayload& l = b->PendingRecord->as<LocatorPayload>();
  EXPECT_EQ(l.kind, 13) << "a graphic net name";
  ASSERT_NE(l.attributeId, 0u);
  // The locator carries just the attribute's id. The name that was typed is stored in the
  // attribute of that id on the page, so it is looked up there.
  Tower* attribute = FindAttributeById(page, l.attributeId);
  ASSERT_NE(attribute, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(ChildPayloadOfAtLeast(attribute, Type_AttributeValue, 4)), "VCC");
  ReleaseTower(&attribute);
  EXPECT_TRUE(schematictest::BinCalls().empty()) << "a net-name graphic never joins the bin";
  ReleaseTower(&graphic);
}

}  // namespace
