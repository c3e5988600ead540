// The state block of a schematic window and the Schematic above its page,
// kept apart from the window procedure so that what only needs these does not
// bring in the whole window.
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/tower.h"

CurrentWindowData* SchematicWindowData(HWND window) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

Tower* SchematicOfBlock(const CurrentWindowData& block) { return SchematicOf(block.design); }
