// The walk of a loaded item and the version loop every versioned record runs.
#include "legacy/layout_upgrade.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "legacy/upgrade_records.h"
#include "legacy/upgrade_steps.h"
#include "objects/console_seams.h"
#include "objects/type_codes.h"
#include "objects/version_records.h"
#include "pcb/netlist_fields.h"
#include "platform/long_work.h"
#include "platform/user.h"
#include "store/child_records.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kUpgradeMessageKind = 2;
constexpr std::uint32_t kUpgradeSkippedLine = 2;

// The wait cursor for the length of the walk.
struct WaitCursor {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  ~WaitCursor() { SetCursor(previous); }
};

// Deletes the item's Version records and inserts one holding the number.
void ReplaceVersionRecords(const Tower* item, std::uint32_t version) {
  DeleteChildEntities(item, Type_DesignVersion);
  AddVersionRecord(item, version);
}

void ConvertItem(const Tower* item);

// The codes the walk does something with, ascending as the store keeps them;
// the children of any other code (the bulk of a design) are never visited.
constexpr std::uint16_t kWalkedCodes[] = {kSchematicSymbolCode, kPlacedSchematicSymbolCode, Type_PCB,
                                          Type_Schematic, Type_Page, Type_SymbolDefinition, Type_SymbolInstance,
                                          Type_ShapeDefinition, Type_PadStackDefinition, kPackageDefinitionCode};

// Codes whose records only run the version loop, with nothing of their own
// below them to walk.
bool OnlyVersioned(std::uint16_t code) {
  return code == kSchematicSymbolCode || code == kPlacedSchematicSymbolCode || code == Type_SymbolInstance ||
         code == Type_ShapeDefinition || code == kPackageDefinitionCode;
}

// A record whose newest Version record holds its final version or above:
// the version loop leaves it as it is. Read in place, since a current board
// holds hundreds of placed symbols and every load visits them.
bool AtFinalVersion(const Entity* record) {
  const Entity* version = NewestChildOf(record, Type_DesignVersion);
  if (!version || version->payloadSize < 4) return false;
  std::uint32_t number;
  std::memcpy(&number, EntityPayload(version), 4);
  return number >= FinalLayoutVersion(record->typeCode);
}

bool AllAtFinalVersion(const Tower* item, std::uint16_t code) {
  for (const Entity* e = NewestChildOf(TowerEntity(item), code); e; e = OlderSibling(e))
    if (!AtFinalVersion(e)) return false;
  return true;
}

void WalkChildren(const Tower* item) {
  for (std::uint16_t code : kWalkedCodes) {
    if (OnlyVersioned(code) && AllAtFinalVersion(item, code)) continue;
    for (const OwnedTower& child : OwnedChildTowers(item, code)) {
      pl3::LongWorkTick();
      ConvertItem(child.get());
    }
  }
}

void ConvertItem(const Tower* item) {
  switch (EntityCode(item)) {
    case Type_PCB:
      ConvertPcbLayout(item);
      WalkChildren(item);
      UpdateInstanceAttributesFromNetlist(item);
      break;
    case Type_Schematic:
      ConvertSchematicLayout(item);
      WalkChildren(item);
      break;
    case Type_SymbolDefinition:
      RunLayoutSteps(item, Type_SymbolDefinition, SymbolDefinitionStep);
      WalkChildren(item);
      break;
    case Type_PadStackDefinition:
      RunLayoutSteps(item, Type_PadStackDefinition, PadStackDefinitionStep);
      WalkChildren(item);
      break;
    case Type_Page: WalkChildren(item); break;
    case kSchematicSymbolCode: RunLayoutSteps(item, kSchematicSymbolCode, SchematicSymbolStep); break;
    case kPlacedSchematicSymbolCode:
      RunLayoutSteps(item, kPlacedSchematicSymbolCode, PlacedSchematicSymbolStep);
      break;
    case Type_SymbolInstance: RunLayoutSteps(item, Type_SymbolInstance, SymbolInstanceStep); break;
    case Type_ShapeDefinition: RunLayoutSteps(item, Type_ShapeDefinition, ShapeDefinitionStep); break;
    case kPackageDefinitionCode: RunLayoutSteps(item, kPackageDefinitionCode, PackageDefinitionStep); break;
    default: break;
  }
}

}  // namespace

void ConvertPl2ProjectTree(Tower* document) {
  if (!TowerEntity(document)) return;
  WaitCursor wait;
  ConvertItem(document);
}

std::uint32_t ReadLayoutVersion(const Tower* item, std::uint16_t code) {
  Tower* record = GetChildTower(item, Type_DesignVersion);
  const Entity* e = record ? FindNextEntity(record) : nullptr;
  ReleaseTower(&record);
  if (!e) return 1;
  if (e->payloadSize < 4) return FinalLayoutVersion(code);
  std::uint32_t version;
  std::memcpy(&version, EntityPayload(e), 4);
  return version;
}

std::uint32_t RunLayoutSteps(const Tower* item, std::uint16_t code, LayoutStep step) {
  const std::uint32_t final = FinalLayoutVersion(code);
  Tower* record = GetChildTower(item, Type_DesignVersion);
  const Entity* e = record ? FindNextEntity(record) : nullptr;
  ReleaseTower(&record);
  if (e && e->payloadSize < 4) {
    LogLayoutUpgrade("A layout version record of item type %u holds no number: the item is left as it was", code);
    return final;
  }
  const std::uint32_t start = ReadLayoutVersion(item, code);
  if (!e) {
    // The schematic symbol and the schematic drop old records first; for
    // the others there are none to drop.
    ReplaceVersionRecords(item, 1);
  }
  if (start >= final) return start;
  for (std::uint32_t version = start; version < final; ++version) step(item, version);
  ReplaceVersionRecords(item, final);
  return start;
}

void LogLayoutUpgrade(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  AddConsoleMessage(ProgramLogPane, kUpgradeMessageKind, 0, 0, 0, kUpgradeSkippedLine, "%s", text);
}
