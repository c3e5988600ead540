// The package commands of an open schematic window, driven through the
// window's own messages and the frame's command hub: the Swap Single Pins
// click and the Swap Pins dialog (the view shows the new numbers at once),
// the package manager and Update Package (run with the window's edit mode at
// 89, the mode it had back afterwards).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/cell_box_seams.h"
#include "app/consoles.h"
#include "app/document_open.h"
#include "app/frame_command_hub.h"
#include "app/settings_block.h"
#include "draw/view_redraw.h"
#include "edit/edit_modes.h"
#include "edit/selection.h"
#include "edit/selection_engine_seams.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "library/library_export_handlers.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/engine_item_seams.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "schematic/package_manager.h"
#include "schematic/package_manager_seams.h"
#include "schematic/package_records.h"
#include "schematic/package_update.h"
#include "schematic/pin_swap_seams.h"
#include "schematic/packaging.h"
#include "schematic/pin_swaps.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "tests/schematic/package_assign_fixture.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tests/schematic/schematic_frame_support.h"
#include "tests/store/filing_fixture.h"
#include "tests/support/test_paths.h"
#include "ui/cell_box.h"

namespace {

using packagetest::PinSpec;
using schematictest::AddRecord;
using schematictest::PinOrigin;

constexpr UINT kSwapSinglePinsCommand = 2445;
constexpr UINT kPackageManagerCommand = 2325;
constexpr UINT kUpdatePackageCommand = 2674;

// A NAND gate "A": inputs 1 and 2 on the left, output 3 on the right.
std::vector<PinSpec> NandPins() { return {{"IN", "A", "1"}, {"IN", "A", "2"}, {"OUT", "A", "3"}}; }

class PackageCommandsWindow : public testing::Test {
 protected:
  void SetUp() override {
    frame = StartSchematicTestFrame("PackageCommandsFrame");
    ASSERT_NE(frame, nullptr);
    RegisterCellBoxClass(nullptr);
    ASSERT_NE(RegisterSchematicWindowClass(nullptr), 0);
    InstallLibraryExportHandlers();
    SetActiveWindow(frame);
    InitialiseApplication();  // the walk handlers, fonts and colours the drawing uses
    pl3::ClearResponderRecords();
    HWND made = nullptr;
    RunDocumentCommand(frame, nullptr, 285, nullptr, &made);
    window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(window, nullptr);
    b = SchematicWindowData(window);
    ASSERT_NE(b, nullptr);
    ActiveWindowData = b;
    if (b->Grids) *static_cast<std::uint8_t*>(b->Grids) &= ~1u;  // no grid dots: only items are drawn
    schematic = SchematicOfBlock(*b);
    BuildPackagedGate();
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    if (b && b->SelectionList) CancelSelectionArray(window);
    for (Tower** t : {&symbol, &instance, &package, &schematic}) ReleaseTower(t);
    EndSchematicTestFrame(frame);
    FreeApplicationGlobals();
    pl3::ClearResponderRecords();
  }

  // The view's middle in world units.
  pl3::Point Middle() {
    RECT client{};
    GetClientRect(window, &client);
    pl3::Box middle{client.right / 2, client.bottom / 2, client.right / 2 + 1, client.bottom / 2 + 1};
    UpdateViewGlobals();
    pl3::ViewBoxToWorld(&middle);
    return {middle.xmin, middle.ymin};
  }

  // A box-shaped symbol of the NAND gate in the view's middle, packaged as
  // U1; each placed pin shows its number through a Pin Number locator a
  // little inside the box.
  void BuildPackagedGate() {
    const std::int32_t unit = static_cast<std::int32_t>(b->Zoom);  // one pixel
    const std::int32_t w = 120 * unit, h = 80 * unit;
    const pl3::Point pinEnds[] = {{0, h / 4}, {0, 3 * h / 4}, {w, h / 2}};
    Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
    schematictest::AddLine(definition, Type_Track, {0, 0}, {w, 0}, unit, 7);
    schematictest::AddLine(definition, Type_Track, {0, h}, {w, h}, unit, 7);
    const std::vector<PinSpec> pins = NandPins();
    for (std::size_t i = 0; i < pins.size(); ++i) {
      Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
      AddRecord(pin, Type_Origin, PinOrigin{pinEnds[i].x, pinEnds[i].y, 0, 0});
      AddRecord(pin, Type_Xref, static_cast<std::uint32_t>(i + 1));
      packagetest::AddAttribute(pin, LocatorKind_FunctionName, pins[i].function);
      packagetest::AddAttribute(pin, LocatorKind_GateName, pins[i].gate);
      ReleaseTower(&pin);
    }
    package = packagetest::AddPackage(schematic, "NAND", pins);
    origin = Middle();
    symbol = schematictest::PlaceSymbolWithPins(b->design, definition, origin,
                                                [&](const Tower* placed, const PinOrigin* at) {
                                                  const pl3::Point end{at->x, at->y};
                                                  schematictest::AddPinNumberLocator(
                                                      placed, end, end.x == 0 ? w / 8 : end.x - w / 4);
                                                });
    ReleaseTower(&definition);
    instance = InsertPackageInstance(package, "U1");
    ASSERT_EQ(UpdateSymbolDesignator(symbol, package, instance, kMergeLenient), 1);
    firstInput = {origin.x + pinEnds[0].x, origin.y + pinEnds[0].y};
    numbered = Numbers();  // the two inputs take 1 and 2 in the packaging's order
    ASSERT_EQ(numbered[2], "3");
    swapped = {numbered[1], numbered[0], numbered[2]};
  }
  // The placed pins' numbers in the definition's pin order (by Xref).
  std::vector<std::string> Numbers() {
    std::vector<std::string> out(NandPins().size(), "(none)");
    ForEachChildRecord(symbol, Type_PlacedSymbolPin, [&](const Tower* pin) {
      const std::uint8_t* link = ChildPayloadOfAtLeast(pin, Type_PlacedPinLink, sizeof(PlacedPinLinkRecord));
      const std::uint32_t xref = link ? ReadU32(link, 4) : 0;
      const char* v = GetAttributeValue(pin, LocatorKind_PinNumber);
      if (xref >= 1 && xref <= out.size()) out[xref - 1] = v ? v : "(none)";
    });
    return out;
  }

  // The window's layer plane as the view shows it now.
  std::vector<std::uint32_t> Plane() const {
    const std::size_t n = std::size_t{b->Surface.width} * b->Surface.height;
    return b->Surface.plane ? std::vector<std::uint32_t>(b->Surface.plane, b->Surface.plane + n)
                            : std::vector<std::uint32_t>{};
  }
  // The plane a whole redraw from the records gives.
  std::vector<std::uint32_t> RedrawnPlane() {
    RedrawView(window);
    return Plane();
  }

  // The pixels in which two planes differ.
  static std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& c) {
    std::size_t n = a.size() == c.size() ? 0 : std::max(a.size(), c.size());
    for (std::size_t i = 0; i < std::min(a.size(), c.size()); ++i) n += a[i] != c[i];
    return n;
  }

  void Command(UINT id) { DoFrameCommand(frame, MAKEWPARAM(id, 0), 0, nullptr); }

  // A left click of the mouse at a world point, through the window's messages.
  void ClickAt(pl3::Point world) {
    std::int32_t x = world.x, y = world.y;
    UpdateViewGlobals();
    pl3::WorldToView(x, y);
    b->MouseWorld = world;  // as the mouse move to the point leaves it
    b->MousePixel = {x, y};
    pl3::PumpMessages();  // the window's update request after it opened: a press before it is ignored
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(window, WM_LBUTTONUP, 0, at);
  }

  HWND frame = nullptr;
  HWND window = nullptr;
  CurrentWindowData* b = nullptr;
  Tower* schematic = nullptr;
  Tower* package = nullptr;
  Tower* instance = nullptr;
  Tower* symbol = nullptr;
  pl3::Point origin{};
  pl3::Point firstInput{};
  std::vector<std::string> numbered;  // as packaged
  std::vector<std::string> swapped;   // the two inputs' numbers exchanged
};

// ---- Pin swaps show at once ----------------------------------------------------------------

TEST_F(PackageCommandsWindow, ASwapClickShowsTheNewNumbersInTheViewAtOnce) {
  const std::vector<std::uint32_t> before = RedrawnPlane();
  Command(kSwapSinglePinsCommand);
  ASSERT_EQ(b->EditMode, Mode_PinSwap);
  const int beeps = pl3::BeepCount();
  ClickAt(firstInput);
  ASSERT_EQ(Numbers(), swapped);
  EXPECT_EQ(pl3::BeepCount(), beeps) << "a swap is silent";
  const std::vector<std::uint32_t> shown = Plane();
  EXPECT_GT(Differing(shown, before), 0u) << "the swapped numbers are drawn";
  EXPECT_EQ(Differing(shown, RedrawnPlane()), 0u) << "the view shows what the records hold";
}

TEST_F(PackageCommandsWindow, TheSwapPinsDialogShowsTheNewNumbersInTheViewOnOk) {
  const std::vector<std::uint32_t> before = RedrawnPlane();
  pl3::SetDialogHook(kSwapPinsDialogId, [](HWND dialog) {
    HWND grid = GetDlgItem(dialog, kSwapPinsGrid);
    // Rows: the heading of gate A's "IN", then pins 1 and 2.
    CellBoxSetCellText(grid, kNewPinColumn, 1, "2");
    CellBoxSetCellText(grid, kNewPinColumn, 2, "1");
    pl3::ClickDialogButton(dialog, kSwapPinsOk);
  });
  EXPECT_EQ(ShowSwapPinsDialog(window, instance), IDOK);
  ASSERT_EQ(Numbers(), swapped);
  const std::vector<std::uint32_t> shown = Plane();
  EXPECT_GT(Differing(shown, before), 0u);
  EXPECT_EQ(Differing(shown, RedrawnPlane()), 0u);
}

// ---- Modal library dialogs run in edit mode 89 -------------------------------------------------

TEST_F(PackageCommandsWindow, ThePackageManagerRunsInMode89AndGivesTheModeBack) {
  struct Case {
    const char* what;
    std::uint8_t modeBefore;
    bool throughCommand;
  };
  const Case cases[] = {{"Packager... from an idle window", Mode_Idle, true},
                        {"opened while a tool waits", Mode_PackageSchematicSymbol, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b->EditMode = c.modeBefore;
    int managerMode = -1, swapMode = -1;
    pl3::SetDialogHook(kSwapPinsDialogId, [&](HWND dialog) {
      swapMode = b->EditMode;
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    pl3::SetDialogHook(kPackageManagerDialogId, [&](HWND dialog) {
      managerMode = b->EditMode;
      CellBoxSetCurrentCell(GetDlgItem(dialog, kPackageGrid), 0, 0);
      pl3::ClickDialogButton(dialog, kMultiplePinSwapButton);
      pl3::ClickDialogButton(dialog, IDOK);
    });
    if (c.throughCommand)
      SendMessageA(window, WM_COMMAND, kPackageManagerCommand, 0);
    else
      ShowPackageManager(window);
    EXPECT_EQ(managerMode, Mode_ModalLibraryDialog);
    EXPECT_EQ(swapMode, Mode_ModalLibraryDialog) << "a dialog inside the manager keeps 89";
    EXPECT_EQ(b->EditMode, c.modeBefore);
  }
}

// ---- Update Package from the window ------------------------------------------------------------

class UpdatePackageWindow : public PackageCommandsWindow {
 protected:
  // A library holding "GATE2" with the pins and an "MPN" (another identity
  // than the loaded NAND's: its name starts with another letter); the loaded
  // NAND remembers it as its origin.
  void LibraryOfOrigin(const std::vector<PinSpec>& pins) {
    const std::string library = packagetest::WritePackageLibrary({{"GATE2", pins, {{"MPN", "SN74HC00"}}}});
    Tower* t = InsertEntity(package, static_cast<std::uint32_t>(library.size() + 1), kRecordLibraryName, library.c_str());
    ReleaseTower(&t);
    t = InsertEntity(package, 7, kRecordItemPath, "\\GATE2");
    ReleaseTower(&t);
  }
  // The symbol selected as a click in idle leaves it.
  void SelectSymbol() {
    SelectionInfo* s = AddGraphicToSelection(&b->SelectionList, symbol, 0, nullptr, 0, 0);
    ASSERT_NE(s, nullptr);
    s->flags |= kSelectionPrimary;
    b->EditMode = Mode_EditSelection;
    if (!b->OriginalBlockOrigin) b->OriginalBlockOrigin = static_cast<pl3::Point*>(std::calloc(1, sizeof(pl3::Point)));
  }
  bool AskedWhereFrom() {
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.text == "Would you like to update this package from its original location?") return true;
    return false;
  }
  std::string DefinitionName() {
    Tower* definition = GetPackageDefinition(instance);
    const char* name = definition ? GetUserAttributeValue(definition, "NAME") : nullptr;
    const std::string result = name ? name : "(none)";
    ReleaseTower(&definition);
    return result;
  }
};

TEST_F(UpdatePackageWindow, UpdatePackageFromTheCommandRepointsTheSelectedComponentInMode89) {
  LibraryOfOrigin(NandPins());
  SelectSymbol();
  pl3::PushButtonAnswer(IDYES);  // from its original location
  int dialogMode = -1;
  pl3::SetDialogHook(kUpdatePackageDialogId, [&](HWND dialog) {
    dialogMode = b->EditMode;
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Command(kUpdatePackageCommand);
  EXPECT_TRUE(AskedWhereFrom());
  EXPECT_EQ(dialogMode, Mode_ModalLibraryDialog);
  EXPECT_EQ(DefinitionName(), "GATE2");
  const char* mpn = GetUserAttributeValue(instance, "MPN");
  EXPECT_STREQ(mpn ? mpn : "(none)", "SN74HC00") << "an attribute only the new definition has is copied";
  EXPECT_EQ(b->EditMode, Mode_Idle) << "the command ended the selection; the mode it left is back";
  EXPECT_EQ(b->SelectionList, nullptr);
}

TEST_F(UpdatePackageWindow, UpdatePackageFromTheCommandRefusesAnIncompatibleDefinition) {
  std::vector<PinSpec> more = NandPins();
  more.push_back({"EN", "A", "4"});
  LibraryOfOrigin(more);
  SelectSymbol();
  pl3::PushButtonAnswer(IDYES);
  bool shown = false;
  pl3::SetDialogHook(kUpdatePackageDialogId, [&](HWND dialog) {
    shown = true;
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Command(kUpdatePackageCommand);
  EXPECT_TRUE(AskedWhereFrom()) << "the library's item was loaded and then refused";
  EXPECT_FALSE(shown);
  EXPECT_EQ(DefinitionName(), "NAND");
  int definitions = 0;
  ForEachChildRecord(schematic, Type_PackageDefinition, [&](const Tower*) { ++definitions; });
  EXPECT_EQ(definitions, 1) << "the refused copy is not left in the schematic";
  EXPECT_EQ(b->EditMode, Mode_Idle);
}

TEST_F(UpdatePackageWindow, UpdatePackageWithoutASelectedPackagedSymbolDoesNothing) {
  LibraryOfOrigin(NandPins());
  bool shown = false;
  pl3::SetDialogHook(kUpdatePackageDialogId, [&](HWND dialog) {
    shown = true;
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Command(kUpdatePackageCommand);  // nothing selected
  EXPECT_FALSE(shown);
  EXPECT_FALSE(AskedWhereFrom());
  EXPECT_EQ(DefinitionName(), "NAND");
}

}  // namespace
