// Insert Symbol in a board window: the component chosen in dialog 1199 hangs
// on the cursor and one click places it under its own designator, its pads
// on the nets of its pins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/symbol_mapping.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/pcb/board_road_fixture.h"
#include "tests/pcb/netlist_records.h"

namespace {

using namespace netlisttest;

class InsertSymbolRoadTest : public pcbtest::BoardRoadTest {};

TEST_F(InsertSymbolRoadTest, ThePlacedComponentFollowsTheCursorAndAClickPlacesItWithItsNets) {
  const Tower* design = b->design;
  Tower* definition = AddOnePadDefinition(design, 4 * step);
  const std::int32_t origin[3] = {0, 0, 0};
  Tower* t = InsertEntity(definition, sizeof origin, Type_Origin, origin);
  ReleaseTower(&t);
  Tower* net = AddNet(design, "SIG", 5);
  for (Tower* sub : {AddSubNet(net, 1, "U1", "1"), AddSubNet(net, 2, "R9", "1")}) ReleaseTower(&sub);
  ReleaseTower(&net);
  for (const char* d : {"U1", "R9"}) {
    Tower* symbol = AddImportedSymbol(design, d, {"1"}, d[0] == 'U' ? NodeRefOf(TowerEntity(definition)) : 0);
    ReleaseTower(&symbol);
  }
  pl3::ClearResponderRecords();
  std::vector<std::string> listed;
  pl3::SetDialogHook(kInsertSymbolDialogId, [&](HWND d) {
    for (int i = 0; ComponentAt(d, i); ++i) listed.push_back(ComponentAt(d, i)->designator);
    pl3::PickDialogListItem(d, kComponentListId, 1);  // U1
    pl3::ClickDialogButton(d, IDOK);
  });

  // As the command handler does after the dialog.
  ASSERT_EQ(InsertSymbolFromNetlist(window), 1);
  EnterSymbolPlacingMode(*b);
  EXPECT_EQ(listed, (std::vector<std::string>{"R9", "U1"}));
  EXPECT_EQ(b->EditMode, Mode_NewSymbol);
  MouseTo(3, 3);
  Click(3, 3);
  Settle();

  Tower* placed = FindPlacedSymbol(design, "U1");
  ASSERT_NE(placed, nullptr) << "placed under its designator, without asking for one";
  EXPECT_EQ((PadNets(placed)[1]), (std::pair<std::uint32_t, std::uint32_t>{5, 1}));
  ReleaseTower(&placed);
  ReleaseTower(&definition);
  for (const auto& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
}

}  // namespace
