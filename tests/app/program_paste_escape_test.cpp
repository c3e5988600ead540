// A paste from one schematic into another, in the program as it is linked
// (its own key table, no fakes): Ctrl+V over the second schematic brings in
// a copy of the symbol's definition and the attribute of the pasted net
// name beside the items in hand. Escape pressed in the view drops the paste
// and takes both out again.
#include <gtest/gtest.h>

#include <cstring>

#include "edit/edit_modes.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"
#include "tests/app/program_start_support.h"

namespace pasteescape {

HWND NewSchematicWindow(HWND frame) {
  SendMessageA(frame, WM_COMMAND, 285, 0);
  HWND made = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  if (made) SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(made), 0);
  SetFocus(made);
  return made;
}

void Add(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}

void Press(HWND view, std::uint16_t key) {
  SendMessageA(view, WM_KEYDOWN, key, 0);
  pl3::PumpMessages();
}

void PressWithCtrl(HWND view, std::uint16_t key) {
  pl3::InjectKey(VK_CONTROL, true);
  pl3::PumpMessages();
  Press(view, key);
  pl3::InjectKey(VK_CONTROL, false);
  pl3::PumpMessages();
}

// Puts on the page of the window a symbol of a definition of its own (with
// an identity, so that another schematic copies it) and a net name "VIN",
// both taken up as the selection.
void StoreAndSelect(CurrentWindowData& w) {
  Tower* schematic = SchematicOf(w.design);
  ASSERT_NE(schematic, nullptr);
  Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
  std::uint8_t identity[52] = {0x41};
  Add(definition, Type_IDInfo, identity, sizeof identity);
  Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
  const std::uint32_t xref = 7;
  Add(pin, Type_Xref, &xref, sizeof xref);
  Tower* symbol = InsertEmptyEntity(w.design, Type_PlacedSchematicSymbol);
  const std::uint32_t record[2] = {0, NodeRefOf(TowerEntity(definition))};
  Add(symbol, Type_SchematicSymbol, record, sizeof record);
  Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
  const std::uint32_t link[2] = {NodeRefOf(TowerEntity(pin)), xref};
  Add(placed, Type_PlacedPinLink, link, sizeof link);

  const AttributePayload attribute{kLocatorNetName, 0, 0, 5};
  Tower* a = InsertEntity(w.design, sizeof attribute, Type_Attribute, &attribute);
  Add(a, Type_AttributeValue, "VIN", 4);
  LocatorPayload locator{};
  locator.head.transform = pl3::kIdentityTransform;
  locator.kind = kLocatorNetName;
  locator.attributeId = 5;
  Tower* name = InsertEntity(w.design, sizeof locator, Type_AttributeLocator, &locator);
  for (const Tower* item : {static_cast<const Tower*>(symbol), static_cast<const Tower*>(name)}) {
    SelectionInfo* r = AddGraphicToSelection(&w.SelectionList, item, 0, nullptr, 0, 0);
    if (r) r->flags |= kSelectionPrimary;
  }
  w.EditMode = Mode_EditSelection;
  for (Tower** t : {&name, &a, &placed, &symbol, &pin, &definition, &schematic}) ReleaseTower(t);
}

struct Counts {
  int definitions = 0;
  int attributes = 0;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(const CurrentWindowData& w) {
  Counts c;
  Tower* schematic = SchematicOf(w.design);
  ForEachChildRecord(schematic, Type_SchematicSymbolDefinition, [&](const Tower*) { ++c.definitions; });
  ForEachChildRecord(w.design, Type_Attribute, [&](const Tower*) { ++c.attributes; });
  ReleaseTower(&schematic);
  return c;
}

TEST(ProgramPasteEscape, EscapeTakesOutWhatAPasteFromAnotherSchematicBrought) {
  EXPECT_TRUE(pl3test::RunProgramWith([](HWND frame) {
    HWND source = NewSchematicWindow(frame);
    ASSERT_NE(source, nullptr);
    StoreAndSelect(*ActiveWindowData);
    PressWithCtrl(source, 'C');
    Press(source, VK_ESCAPE);

    HWND target = NewSchematicWindow(frame);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target, source);
    CurrentWindowData& w = *ActiveWindowData;
    const Counts empty = CountsOf(w);
    ASSERT_EQ(empty, (Counts{0, 0}));
    POINT at{200, 150};
    ClientToScreen(target, &at);
    pl3::InjectMouseMove(at);
    pl3::PumpMessages();
    PressWithCtrl(target, 'V');
    ASSERT_NE(w.SelectionList, nullptr) << "the paste is in hand";
    EXPECT_EQ(CountsOf(w), (Counts{1, 1})) << "the paste brought a definition and the net name's attribute";
    Press(target, VK_ESCAPE);
    EXPECT_EQ(w.SelectionList, nullptr);
    EXPECT_EQ(w.EditMode, Mode_Idle);
    EXPECT_EQ(CountsOf(w), empty) << "Escape left what the paste brought";
  }));
}

}  // namespace pasteescape
