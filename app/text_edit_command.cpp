// Edit Text (432) of the board and schematic windows: the string of the text
// being placed, or of the one text of the selection, in "StringDialogEx".
#include "app/text_edit_command.h"

#include <cstring>

#include "app/core_utilities.h"
#include "edit/engine_seams.h"
#include "edit/insertion_seams.h"
#include "edit/window_data.h"
#include "objects/editor_modes.h"
#include "objects/graphic_records.h"
#include "objects/selection_seams.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "store/tower.h"

bool EditsSelection(const CurrentWindowData& b) {
  return b.EditMode == Mode_EditSelection || b.EditMode == Mode_AddNewPad;
}

SelectionInfo* FirstPrimarySelection(SelectionInfo* list) {
  for (SelectionInfo* r = list; r; r = r->next)
    if (r->flags & kSelectionPrimary) return r;
  return nullptr;
}

// Draws (or, drawn twice, erases) the ghosts of the selection.
void GhostSelectionInView(HWND window, const CurrentWindowData& b) {
  HDC dc = GetViewDC(window);
  GhostSelectionArray(dc, b.SelectionList);
  ReleaseViewDC(window, dc);
}

namespace {

// The text being placed: its string edited in place, within the record's room.
void EditTextBeingPlaced(HWND window, CurrentWindowData& b) {
  if (!b.PendingRecord) return;
  GhostCurrentMode(window);
  auto& text = b.PendingRecord->as<TextPayload>();
  if (RunStringDialogEx(window, &text) == 1) {
    b.PendingRecord->payload[kTextRoom - 1] = 0;
    SetStringBox(&text);
  }
  b.PendingRecord->payload[kTextRoom - 1] = 0;
  GhostCurrentMode(window);
}

// Replaces the working copy of the one selected text by an edited copy. The
// copy is cut to what a text record holds, whatever the stored record's size.
void EditSelectedText(HWND window, CurrentWindowData& b, SelectionInfo& record) {
  Tower* copy = record.workingCopy;
  const Entity* e = TowerEntity(copy);
  if (!e) return;
  alignas(TextPayload) std::uint8_t buffer[kTextRoom] = {};
  std::memcpy(buffer, EntityPayload(e), e->payloadSize < kTextRoom ? e->payloadSize : kTextRoom);
  buffer[kTextRoom - 1] = 0;
  auto* text = reinterpret_cast<TextPayload*>(buffer);
  if (RunStringDialogEx(window, text) != 1) return;
  buffer[kTextRoom - 1] = 0;
  GhostSelectionInView(window, b);
  Tower* parent = DuplicateTowerToLevel(copy, static_cast<std::uint8_t>(copy->lastLevel - 1));
  DeleteEntity(copy);
  Tower* edited = parent ? InsertEntity(parent, TextStoredSize(static_cast<std::uint32_t>(std::strlen(text->text))),
                                        Type_Text, buffer)
                         : nullptr;
  ReleaseTower(&parent);
  ReleaseTower(&record.workingCopy);
  record.workingCopy = edited;
  GhostSelectionInView(window, b);
}

}  // namespace

void DoEditText(HWND window, CurrentWindowData& b, const char* multipleCaption) {
  if (b.EditMode == Mode_AddNewString) {
    EditTextBeingPlaced(window, b);
    return;
  }
  if (!EditsSelection(b) || GetSelectionType(b.SelectionList) != Type_Text) return;
  if (CountSelections(b.SelectionList, 1) > 1) {
    ShowMessage(window, "You cannot edit multiple text objects", multipleCaption);
    return;
  }
  if (SelectionInfo* record = FirstPrimarySelection(b.SelectionList)) EditSelectedText(window, b, *record);
}
