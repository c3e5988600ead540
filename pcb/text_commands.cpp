// The PCB commands that edit the designator of the selection (Change
// Designator) and place a mechanical symbol chosen from a library
// (Mechanical Symbol); Edit Text is app/text_edit_command.h's.
#include <cstdlib>
#include <cstring>

#include "app/core_utilities.h"
#include "app/text_edit_command.h"
#include "edit/engine_seams.h"
#include "edit/insertion_seams.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/editor_input.h"
#include "objects/editor_modes.h"
#include "objects/frame_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "objects/symbol_instances.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/pcb_commands.h"
#include "platform/responder.h"
#include "store/document_titles.h"
#include "store/tower.h"

// Both commands here act on the active window through a modal step, either a text prompt or a
// library chooser. Changing a designator walks from the single selected symbol instance to its
// stored string and overwrites that payload in place, so the record never grows. Placing a
// mechanical symbol cancels the running operation, opens a library document, tests its options and
// hands it to the placement.
void DoChangeDesignator(HWND window, CurrentWindowData& b) {
  if (b.NetEditingEnabled != 1 || !EditsSelection(b)) return;
  if (GetSelectionType(b.SelectionList) != Type_SymbolInstance || CountSelections(b.SelectionList, 1) != 1) return;
  SelectionInfo* record = FirstPrimarySelection(b.SelectionList);
  const Tower* instance = record ? SelectionItem(*record) : nullptr;
  Tower* designator = NewestChildTower(instance, Type_Designator);
  Tower* stored = NewestChildTower(designator, Type_DesignatorString);
  Entity* e = TowerEntity(stored);
  // A payload of at least two bytes leaves room for one character and the closing zero.
  if (e && e->payloadSize > 1) {
    auto* room = reinterpret_cast<char*>(EntityPayload(e));
    const std::uint32_t size = e->payloadSize;
    GhostSelectionInView(window, b);
    // The extra zeroed byte ends the prompt's text even if the stored bytes have no terminator.
    char* initial = static_cast<char*>(std::calloc(size + 1, 1));
    if (initial) std::memcpy(initial, room, size);
    char* text = ShowEnterTextDlgEx("Change Designator", "Enter Designator", initial, size - 1);
    if (EnterTextDialogResult && text && *text && IsDesignatorUnused(text, b.design)) {
      // The new designator is cut to what the stored record holds.
      std::memset(room, 0, size);
      // With 8 stored bytes at most 7 characters are copied, and the cleared last byte ends the
      // string.
      std::strncpy(room, text, size - 1);
    }
    std::free(text);
    GhostSelectionInView(window, b);
  }
  // Reached with or without a string found; the child goes before its parent.
  ReleaseTower(&stored);
  ReleaseTower(&designator);
}

void DoMechanicalSymbol(HWND window, CurrentWindowData& b) {
  CancelCurrentOperation(window, &b);
  StoreItemChoice* choice = ChooseAndOpenStoreItem(window, "pcbsymbol", 1, b.design);
  if (!choice) return;
  // Bit 0 of the options marks a mechanical symbol.
  if (GetSymbolOptions(choice->document) & 1)
    BeginPlaceMechanicalSymbol(window, choice->document);
  else
    ShowMessageEx(window, "The symbol you are trying to insert is not a mechanical symbol\n", "Error", MB_OK);
  FreeStoreItemChoice(choice);
}
