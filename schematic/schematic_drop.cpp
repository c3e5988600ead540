/*
 * Splits the dropped path at its first '?' into an item name and a type, and the type picks the
 * route. Both routes load the item straight under the schematic's Tower, so a package needs
 * nothing further, while a symbol must still pass its completeness check before its insertion
 * begins. LoadDroppedItem hands its Tower to the caller, which releases it on each way out.
 */
#include "schematic/schematic_drop.h"

#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/schematic_window.h"
#include "schematic/schematic_drop_seams.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kLogGeneral = 6;
constexpr std::uint8_t kOpenKeepFailedDefinition = 0x2;

// Loads the item of the drop under the schematic; null when it cannot be read.
Tower* LoadDroppedItem(const SchematicDrop& drop, const std::string& itemPath, const Tower* schematic) {
  if (!drop.containerFile) return nullptr;
  // Noted before the open, so that CloseIfOpenedHere can tell a container opened for this drop
  // from one that was open already.
  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  ContainerRecord* record = FilingSystem_OpenContainer(drop.containerFile, "Administrator", "");
  if (!record) return nullptr;
  // The path still carries its type here: "Amps\U1?package" is loaded as "Amps\U1?package\data".
  Tower* item = FilingSystem_LoadItem(record, (itemPath + "\\data").c_str(), schematic);
  CloseIfOpenedHere(record, before);
  return item;
}

void DropPackage(CurrentWindowData& block, const SchematicDrop& drop, const std::string& name, const Tower* schematic) {
  Tower* item = LoadDroppedItem(drop, std::string(drop.itemPath), schematic);
  if (!item) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Releasing gives up only this handle; the loaded definition stays under the schematic.
  ReleaseTower(&item);
  // The library's file and the package in it, as a person writes the path.
  const std::string shown = pl3::DisplayPath(std::string(drop.containerFile) + "\\" + name);
  AddConsoleMessage(static_cast<ConsolePane*>(block.Console), kLogGeneral, 0, 0, 0, 0,
                    "Package definition \"%s\" loaded.", shown.c_str());
  RecordDesignChange();
}

void DropSymbol(HWND window, CurrentWindowData& block, const SchematicDrop& drop, const Tower* schematic) {
  Tower* item = LoadDroppedItem(drop, std::string(drop.itemPath), schematic);
  if (FrameWindow) SetActiveWindow(FrameWindow);
  if (!item) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (!IsItemComplete(item)) {
    ShowMessage(window, "Schematic Symbol has not passed the Schematic Symbol DRC. Unable to continue with load",
                "Load And Insert Schematic Symbol Definition");
    ShowRecordedCheckFailures(item);
    // The load has already put the failed definition into the schematic, so it must be deleted
    // there, not merely released, unless the open flags ask to keep it.
    if (!(OpenRequestFlags & kOpenKeepFailedDefinition)) DeleteEntity(item);
    ReleaseTower(&item);
    return;
  }
  FreezeTowerSizes(item);
  DeleteChildEntities(item, Type_DontReloadGroup);
  if (InsertDroppedSchematicSymbol(window, block, item)) RecordDesignChange();
  ReleaseTower(&item);
}

}  // namespace

void DropOnSchematic(HWND window, CurrentWindowData* block, const SchematicDrop* drop) {
  // An incomplete drop is ignored without a beep, before the operation in hand is cancelled.
  if (!block || !drop || !drop->itemPath) return;
  CancelCurrentOperation(window, block);
  ActiveWindowData = block;
  const std::string path = drop->itemPath;
  const std::size_t mark = path.find('?');
  // "Amps\U1?package" gives the name "Amps\U1" and the type "package"; without a '?' the type is
  // empty and the drop ends in the beep.
  const std::string name = mark == std::string::npos ? path : path.substr(0, mark);
  const std::string type = mark == std::string::npos ? "" : path.substr(mark + 1);
  Tower* schematic = SchematicOfBlock(*block);
  if (schematic && pl3::EqualsNoCase(type, "package"))
    DropPackage(*block, *drop, name, schematic);
  else if (schematic && pl3::EqualsNoCase(type, "schematicsymbol"))
    DropSymbol(window, *block, *drop, schematic);
  else
    MessageBeep(MB_ICONEXCLAMATION);
  ReleaseTower(&schematic);
}
