// The layout upgrade of a PCB (102): steps 1 to 35 under the modeless
// "Please wait, updating diagram..." dialog and the wait cursor.
#include <cstdlib>
#include <cstring>

#include "app/check_progress.h"
#include "app/core_utilities.h"
#include "drc/drc_rule_import.h"
#include "edit/saved_state.h"
#include "legacy/layout_upgrade.h"
#include "legacy/pcb_upgrade_steps.h"
#include "legacy/upgrade_records.h"
#include "legacy/upgrade_steps.h"
#include "objects/design_walks.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/item_layers.h"
#include "objects/layer_table.h"
#include "objects/new_documents.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/version_records.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypePlaneCheckResolution = 1010;
constexpr std::uint16_t kTypeObsoleteBoardRecord = 10407;
// Offsets into a Hole's payload. The flags are the single byte at 49, the one ClampViaSizes tests
// too, so reading them takes at least 50 bytes.
constexpr std::uint32_t kHoleWordOffset = 72;
constexpr std::uint32_t kHoleFlagsOffset = 49;

// The bar leaves a margin of 7 on each side of the 200 by 24 dialog: 7 + 186 + 7 and 7 + 10 + 7.
const DialogControl kUpgradeDialogControls[] = {
    {PROGRESS_CLASS, kLayoutUpgradeProgressId, "", 7, 7, 186, 10, 0},
};
const DialogTemplate kUpgradeDialogTemplate{nullptr, kLayoutUpgradeDialogId, "Please wait, updating diagram...", 0, 0, 200, 24,
                               WS_POPUP | WS_CAPTION | WS_VISIBLE, kUpgradeDialogControls};
// Registers the template during static initialisation, so that ConvertPcbLayout can create the
// dialog by its id. It has to stay below the template it points to.
const bool kUpgradeDialogRegistered = pl3::RegisterDialogTemplate(&kUpgradeDialogTemplate);

// The dialog's procedure handles nothing.
INT_PTR CALLBACK LayoutUpgradeDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Step 4: the plane-check resolution option moves down by three (1 at least).
void ShiftPlaneCheckResolution(const Tower* pcb) {
  for (const OwnedTower& option : OwnedChildTowers(pcb, kTypePlaneCheckResolution))
    if (std::uint8_t* p = PayloadOfAtLeast(TowerEntity(option.get()), 4)) {
      const std::uint32_t v = ReadU32(p, 0);
      // The value is unsigned, so 2 - 3 would wrap round; everything below 4 becomes 1 instead. 4
      // gives 1, 5 gives 2 and 10 gives 7.
      WriteU32(p, 0, v < 4 ? 1 : v - 3);
    }
}

// Sets the present bit and keeps the layers' other flags. Run by UpgradeHoles when the board has a
// hole that is not a via.
void MarkResistLayersPresent(LayerTable& table) {
  table.layers[Layer_TopSolderResist].flags |= kLayerPresent;
  table.layers[Layer_BottomSolderResist].flags |= kLayerPresent;
}

// Step 6, on the holes of one container and of the definitions in it: the
// word at 72 cleared; true when a hole that is not a via was seen.
bool ClearHoleWords(const Tower* container) {
  // The result covers the whole tree below the container, since the function calls itself for each
  // definition, including pad stacks inside symbol definitions.
  bool plainHole = false;
  for (const OwnedTower& hole : OwnedChildTowers(container, Type_Hole)) {
    SetPayloadWord(hole.get(), kHoleWordOffset, 0);
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(hole.get()), kHoleFlagsOffset + 1);
    // A record too short to hold the flags byte is not taken for a plain hole.
    if (p && !(p[kHoleFlagsOffset] & kHoleIsVia)) plainHole = true;
  }
  for (std::uint16_t code : {Type_SymbolDefinition, Type_PadStackDefinition})
    for (const OwnedTower& definition : OwnedChildTowers(container, code))
      plainHole = ClearHoleWords(definition.get()) || plainHole;
  return plainHole;
}

void UpgradeHoles(const Tower* pcb) {
  // The call does two jobs: it clears the words on the entire board, and its result decides
  // whether the layer table changes.
  if (ClearHoleWords(pcb)) ChangeSavedLayerTable(pcb, MarkResistLayersPresent);
}

void DeleteDefinitionDatums(const Tower* pcb) {
  // Datums lying directly on the PCB stay; AddDatumFontSize gives those their size in step 15.
  for (const OwnedTower& definition : OwnedChildTowers(pcb, Type_SymbolDefinition))
    DeleteChildEntities(definition.get(), Type_Datum);
}

void DeleteRatsNestInfos(const Tower* pcb) {
  for (const OwnedTower& group : OwnedChildTowers(pcb, Type_NetHierGroup))
    for (const OwnedTower& net : OwnedChildTowers(group.get(), Type_Net)) DeleteChildEntities(net.get(), Type_RatsNestInfo);
}

void ClearDefinitionSizes(const Tower* pcb) {
  for (const OwnedTower& definition : OwnedChildTowers(pcb, Type_SymbolDefinition)) ClearIndexedSizes(definition.get());
}

// These two wrappers supply the layer and its name, because ChangeSavedLayerTable takes a function
// of the table alone.
void SetPlatedSlot(LayerTable& table) { SetSlotLayer(table, Layer_PlatedSlot, "Plated Slot"); }
void SetNonPlatedSlot(LayerTable& table) { SetSlotLayer(table, Layer_NonPlatedSlot, "Non Plated Slot"); }

// The copper layer count of the saved layer table; 2 when none is saved.
std::uint32_t SavedCopperLayers(const Tower* pcb) {
  // When several saved tables exist, the last one in walk order decides.
  std::uint32_t layers = 2;
  for (const OwnedTower& group : OwnedChildTowers(pcb, Type_DontReloadGroup))
    for (const OwnedTower& state : OwnedChildTowers(group.get(), Type_SavedState))
      if (const std::uint8_t* table = ChildPayloadOfAtLeast(state.get(), SavedLayers, 4)) layers = ReadU32(table, 0);
  // Keeps the count within 1 to 32 whatever the record holds: 0 becomes 1 and 40 becomes 32.
  return layers < 1 ? 1 : layers > 32 ? 32 : layers;
}

void PcbStep(const Tower* pcb, std::uint32_t version, HWND dialog) {
  // The order matters. Steps 9 and 10 first drop the nets' old rats nest records and then renumber
  // the nets, and step 24 creates the group whose symbols step 27 reads. Versions without a case,
  // such as 3, 5, 25 and 26, change nothing and just move on.
  switch (version) {
    // Only a message: the loop carries on with the later steps after it is closed.
    case 1: MessageBox(nullptr, "File is too old to import", "Pelmora3", MB_OK); break;
    case 2: ConvertItemWindowInfo(pcb, SavedStateKind::Pcb); break;
    case 4: ShiftPlaneCheckResolution(pcb); break;
    case 6: UpgradeHoles(pcb); break;
    case 7: DropRepeatedRuleXrefs(pcb); break;
    case 8: DeleteDefinitionDatums(pcb); break;
    case 9: DeleteRatsNestInfos(pcb); break;
    case 10: RenumberNets(pcb, dialog); break;
    case 11: ImportEarlierDRCRules(pcb); break;
    case 12: DeleteChildEntities(pcb, kTypeObsoleteBoardRecord); break;
    case 13: RemoveInvalidPolygons(pcb); break;
    case 14: RenameLibraryReference(pcb); break;
    case 15: AddDatumFontSize(pcb); break;
    case 16: DropUnlistedInstances(pcb); break;
    case 17: StoreItemSizeTable(pcb, 0); break;
    case 18: DropObsoleteRecords(pcb); break;
    case 19: ClampViaSizes(pcb); break;
    case 20: ClearDefinitionSizes(pcb); break;
    case 21: ChangeSavedLayerTable(pcb, SetGlueMaskLayers); break;
    case 22: MoveImportedNamesToAttributes(pcb); break;
    case 23: ChangeSavedLayerTable(pcb, InitialiseLayerPairs); break;
    case 24: BuildNetHierFromInstances(pcb); break;
    case 27: CopyAllImportedAttributes(pcb); break;
    case 28: CreateDefaultBoardSetup(pcb); break;
    case 29: ChangeSavedLayerTable(pcb, SetPlatedSlot); break;
    case 30:
    // Versions 30 and 31 share this step, so a PCB starting at 30 runs it twice and one starting
    // at 31 still gets it.
    case 31: ChangeSavedLayerTable(pcb, SetNonPlatedSlot); break;
    // The stackup block returned is the caller's to free and is not used further.
    case 32: std::free(BuildDefaultLayerStackup(pcb, SavedCopperLayers(pcb))); break;
    case 33: ChangeSavedLayerTable(pcb, SetMechanicalLayerPairs); break;
    case 34: ChangeSavedLayerTable(pcb, InitialiseLayerPairs); break;
    case 35: MarkDimensioners(pcb); break;
    default: break;
  }
}

// The dialog of one PCB's upgrade; the steps reach it through this.
HWND UpgradeDialog = nullptr;
// The version the current upgrade began at, the zero point of the bar. A LayoutStep receives just
// the item and its version, so this and the dialog are passed through file variables.
std::uint32_t UpgradeStart = 1;

void PcbStepWithProgress(const Tower* pcb, std::uint32_t version) {
  if (UpgradeDialog) {
    // The range is set before each step because RenumberNets changes it to the number of
    // instances. For a PCB starting at 10, step 10 shows 0 and step 12 shows 2.
    SendDlgItemMessageA(UpgradeDialog, kLayoutUpgradeProgressId, PBM_SETRANGE32, 0,
                        static_cast<LPARAM>(kPcbDesignVersion - UpgradeStart));
    SendDlgItemMessageA(UpgradeDialog, kLayoutUpgradeProgressId, PBM_SETPOS, version - UpgradeStart, 0);
    // The loop does not return to the caller between steps, so the dialog's messages are handled
    // here to let it repaint.
    PumpDialogMessages(UpgradeDialog);
  }
  PcbStep(pcb, version, UpgradeDialog);
}

}  // namespace

void ConvertPcbLayout(const Tower* pcb) {
  if (!TowerEntity(pcb)) return;
  // Read ahead of the loop so that an up-to-date PCB shows neither dialog nor wait cursor.
  const std::uint32_t start = ReadLayoutVersion(pcb, Type_PCB);
  if (start >= kPcbDesignVersion) {
    RunLayoutSteps(pcb, Type_PCB, PcbStepWithProgress);  // a short record: logged, nothing runs
    return;
  }
  (void)kUpgradeDialogRegistered;
  const HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // Both variables must be set before RunLayoutSteps, whose steps read them. If the dialog cannot
  // be created, the handle is null and the steps run without progress.
  UpgradeStart = start;
  UpgradeDialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kLayoutUpgradeDialogId), FrameWindow,
                                     &LayoutUpgradeDlgProc, 0);
  RunLayoutSteps(pcb, Type_PCB, PcbStepWithProgress);
  if (UpgradeDialog) DestroyWindow(UpgradeDialog);
  // Cleared so that no later step sends messages to a destroyed window.
  UpgradeDialog = nullptr;
  SetCursor(cursor);
}
