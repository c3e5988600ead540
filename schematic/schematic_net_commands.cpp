// Package checks of net building and "Copy Page"'s page copy.
#include "schematic/schematic_net_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "edit/clipboard_seams.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/entity_copy.h"
#include "objects/info_boxes.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "schematic/gate_lists.h"
#include "schematic/net_build.h"
#include "schematic/net_nodes.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "app/check_progress.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window_seams.h"
#include "store/tower.h"

namespace {

ConsolePane* ActiveConsole() {
  return ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr;
}

std::string FirstAttributeText(const Tower* item, std::uint32_t kind) {
  const std::vector<std::string> texts = ReadAttributeTexts(item, kind);
  return texts.empty() ? std::string() : texts.front();
}

// Copies of the Towers on every child of the code, in the walk's order.
std::vector<OwnedTower> Children(const Tower* parent, std::uint16_t code) {
  std::vector<OwnedTower> out;
  Tower* t = TowerEntity(parent) ? GetChildTower(parent, code) : nullptr;
  while (t && FindNextEntity(t)) out.emplace_back(DuplicateTower(t));
  ReleaseTower(&t);
  return out;
}

// The instance's package pins on a global net: {net, pin number}.
int CheckInstanceGlobalNets(HWND report, SchematicNetList* list, const Tower* schematic, const Tower* instance) {
  int defined = 1;
  const std::string designator = FirstAttributeText(instance, kAttributeDesignatorName);
  Tower* package = GetPackageDefinition(instance);
  for (const OwnedTower& pin : Children(package, Type_PackagePin)) {
    for (const std::string& net : ReadAttributeTexts(pin.get(), LocatorKind_GlobalNet)) {
      if (net == "@NC") continue;
      if (!IsGlobalNetName(schematic, net.c_str())) {
        if (report)
          SendReportLine(report, "Package %s contains a global net %s which is not defined in the global nets list.",
                         designator.c_str(), net.c_str());
        AddConsoleMessage(ActiveConsole(), kNetCheckLogKind, 0, 0, 0, 1,
                          "Package \"%s\" contains a global net \"%s\" which is not defined in list of global nets.",
                          designator.c_str(), net.c_str());
        defined = 0;
        continue;
      }
      const std::string number = FirstAttributeText(pin.get(), LocatorKind_PinNumber);
      AddGlobalNetPinMembers(list, net.c_str(), designator.c_str(), number.c_str());
    }
  }
  ReleaseTower(&package);
  return defined;
}

}  // namespace

int CheckPackageGlobalNets(HWND report, SchematicNetList* list, const Tower* schematic) {
  int defined = 1;
  for (const OwnedTower& instance : Children(schematic, Type_PackageInstance))
    defined &= CheckInstanceGlobalNets(report, list, schematic, instance.get());
  return defined;
}

std::uint32_t ReportUnusedPackages(const Tower* schematic) {
  std::uint32_t unused = 0;
  for (const OwnedTower& instance : Children(schematic, Type_PackageInstance)) {
    Tower* gates = GetChildTower(instance.get(), Type_GateInUse);
    const bool inUse = gates && FindNextEntity(gates);
    ReleaseTower(&gates);
    if (inUse) continue;
    ++unused;
    AddConsoleMessage(ActiveConsole(), kNetCheckLogKind, 0, 0, 0, 0, "Package \"%s\" is unused.",
                      FirstAttributeText(instance.get(), kAttributeDesignatorName).c_str());
  }
  return unused;
}

int CopyPageContents(const Tower* newPage, const Tower* oldPage) {
  if (!TowerEntity(newPage) || !TowerEntity(oldPage)) return 0;
  // The page's own records stay its own: its window data, its number, its
  // view box (which the new page was given when it was made) and its undo
  // history, whose steps name the old page's items.
  CopyChildrenExcept(newPage, oldPage, {Type_DontReloadGroup, Type_PageNumber, Type_PrintZone, Type_UndoHistory});
  // The markers of a check belong to its run over the page it marked, not
  // to the design: the copy starts unchecked.
  RemoveCheckInfoBoxes(newPage, 0);
  // The copies' attributes take fresh ids, each locator following its own:
  // no id of the schematic is then shared by two attributes.
  RenumberAttributeIdsDeep(newPage);
  // A copy is unpackaged so that it can be packaged anew; it keeps its
  // package and gates as a package reference, as a pasted copy does, for
  // the packaging that follows. Its gate records go before the unpackaging,
  // as the gates they name stay in use by the original.
  for (const OwnedTower& symbol : Children(newPage, Type_PlacedSchematicSymbol)) {
    if (!IsSymbolPackaged(symbol.get())) continue;
    RecordPackageReference(symbol.get(), nullptr, 0);
    DeleteChildEntities(symbol.get(), Type_SymbolGateRecord);
    UnpackageSymbol(symbol.get());
  }
  UpdateNetNameLocators(newPage, nullptr);
  return 1;
}
