// Shows the Pin Editor on the window backend over a small symbol of two
// pins, for the check on a private X server (xvfb_pin_editor_check.sh).
// Prints "Pin Editor shown" once the backend runs, then after the dialog
// "result N", the window's edit mode ("mode M") and one line
// "pin NUMBER NAME placed|unplaced" for every pin of the design.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/attribute_values.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "ui/cell_box.h"

namespace {

Tower* AddPin(const Tower* design, std::uint32_t number, const char* name) {
  Tower* pin = InsertEmptyEntity(design, Type_SymbolPin);
  Tower* xref = InsertEntity(pin, sizeof number, Type_Xref, &number);
  ReleaseTower(&xref);
  Tower* attribute = InsertAttributeWithId(pin, kPinNameKind, name, 0, 0);
  ReleaseTower(&attribute);
  return pin;
}

}  // namespace

int main(int argc, char** argv) {
  pl3::SetProgramArguments(argc, argv);
  if (!pl3::StartWindowBackend()) {
    std::fputs(pl3::WindowBackendError(), stderr);
    return 2;
  }
  InitTowerStore();
  RegisterCellBoxClass(nullptr);
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = 25;  // a schematic symbol's design
  InsertAtLastLevel(design, 0);
  std::uint32_t mark = 5;
  Tower* hwm = InsertEntity(design, sizeof mark, Type_XrefHWM, &mark);
  ReleaseTower(&hwm);
  Tower* a = AddPin(design, 1, "CLK");
  Tower* b = AddPin(design, 2, "DATA");
  ReleaseTower(&a);
  ReleaseTower(&b);
  CurrentWindowData block{};
  block.design = design;
  ActiveWindowData = &block;
  std::printf("Pin Editor shown\n");
  std::fflush(stdout);
  const int result = RunPinEditor(nullptr, design);
  std::printf("result %d\nmode %d\n", result, block.EditMode);
  Tower* pins = GetChildTower(design, Type_SymbolPin);
  while (pins && FindNextEntity(pins)) {
    std::uint32_t number = 0;
    std::int32_t x = 0, y = 0;
    if (GetPinNumber(pins, &number))
      std::printf("pin %u %s %s\n", number, AttributeValueOfKind(pins, kPinNameKind).c_str(),
                  GetPinOrigin(pins, &x, &y) ? "placed" : "unplaced");
  }
  ReleaseTower(&pins);
  ReleaseTower(&block.TemporaryEntity);
  ActiveWindowData = nullptr;
  DeleteEntity(design);
  ReleaseTower(&design);
  std::fflush(stdout);
  return 0;
}
