/*
 * Takes menu command ids for an editing window and runs each against that window's
 * CurrentWindowData, the state all these helpers share. RunSharedEditingCommand is the dispatcher;
 * the size steps pass only with something pending or selected, and the alignment step checks the
 * same for itself. Alignment and port type steps then choose their target from the edit mode, the
 * pending record and the selection list. Alignment that concerns text goes back to the frame as a
 * WM_COMMAND.
 */
#include "app/locator_commands.h"

#include <cstdint>

#include "app/text_edit_command.h"
#include "edit/engine_seams.h"
#include "edit/io_port_type.h"
#include "edit/mouse_road.h"
#include "edit/selection.h"
#include "edit/width_stepping.h"
#include "edit/window_data.h"
#include "objects/design_helpers.h"
#include "objects/editor_input.h"
#include "objects/graphic_records.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint8_t kModeAddNewString = 28;
constexpr std::uint8_t kModeEditSelection = 39;

bool SelectionIsLocators(CurrentWindowData& b) {
  return b.SelectionList && GetSelectionType(b.SelectionList) == Type_AttributeLocator;
}

}  // namespace

bool HasPendingOrSelection(const CurrentWindowData& b) { return b.PendingRecord || b.SelectionList; }

// Null covers both an empty selection and several items, so a caller cannot tell these apart.
const Tower* OnlySelectedItem(CurrentWindowData& b) {
  if (CountSelections(b.SelectionList, 1) != 1) return nullptr;
  SelectionInfo* record = FirstPrimarySelection(b.SelectionList);
  return record ? SelectionItem(*record) : nullptr;
}

void StepLocatorAlignment(HWND window, CurrentWindowData& b, UINT id) {
  if (!HasPendingOrSelection(b)) return;
  const UINT frameId = id == 2320 ? 443 : 444;
  if (b.EditMode == kModeAddNewString || b.EditMode == kModeAddNewString + 1) {
    SendMessageA(FrameWindow, WM_COMMAND, frameId, 0);
  } else if (b.EditMode == kModeEditSelection) {
    if (!SelectionIsLocators(b)) {
      SendMessageA(FrameWindow, WM_COMMAND, frameId, 0);
      return;
    }
    // Called once with the old styles and again after the loop with the new ones; both calls must
    // stay paired around the change.
    GhostSelectionInView(window, b);
    for (SelectionInfo* r = b.SelectionList; r; r = r->next) {
      Tower* item = r->workingCopy ? r->workingCopy : r->original;
      const Entity* e = TowerEntity(item);
      // The size check must precede the cast, since a shorter payload would be read and written
      // past its end.
      if (!e || e->payloadSize < sizeof(LocatorPayload)) continue;
      auto* locator = reinterpret_cast<LocatorPayload*>(EntityPayload(TowerEntity(item)));
      std::uint32_t& style = id == 2320 ? locator->style2 : locator->style1;
      style = CycleJustification(style, id == 2320 ? 0 : 1);
    }
    GhostSelectionInView(window, b);
  } else if (b.PendingRecord && b.PendingRecord->header.recordType == Type_AttributeLocator) {
    GhostCurrentMode(window);
    auto& locator = b.PendingRecord->as<LocatorPayload>();
    std::uint32_t& style = id == 2320 ? locator.style2 : locator.style1;
    style = CycleJustification(style, id == 2320 ? 0 : 1);
    GhostCurrentMode(window);
  }
}

// A pending locator wins over the selection and is passed as a null item; a pending record of
// another type falls through to the single selected item.
void CycleLocatorPortType(HWND window, CurrentWindowData& b) {
  if (b.PendingRecord && b.PendingRecord->header.recordType == Type_AttributeLocator) {
    CycleIOPortType(window, nullptr);
  } else if (const Tower* item = OnlySelectedItem(b)) {
    CycleIOPortType(window, item);
  }
}

// The result says whether the id belongs here, not whether anything changed: 2315 with nothing in
// hand still returns 1.
int RunSharedEditingCommand(HWND window, CurrentWindowData& b, UINT id) {
  switch (id) {
    case 432: DoEditText(window, b); return 1;
    case 2310: DoDelete(window, &b.Button, &b.PendingRecord); return 1;
    case 2312: AcceptCurrentEdit(window, &b.Button, &b.PendingRecord); return 1;
    case 2315: if (HasPendingOrSelection(b)) IncreaseWidth(window, &b); return 1;
    case 2316: if (HasPendingOrSelection(b)) DecreaseWidth(window, &b); return 1;
    case 2317: if (HasPendingOrSelection(b)) MinimiseWidth(window, &b); return 1;
    case 2318: if (HasPendingOrSelection(b)) MaximiseWidth(window, &b); return 1;
    case 2320: case 2321: StepLocatorAlignment(window, b, id); return 1;
    case 2322: CycleLocatorPortType(window, b); return 1;
    default: return 0;
  }
}
