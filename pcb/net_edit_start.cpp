// Starting the net-editing tool (app/command_seams.h): in a file of its own,
// since the command handler's tests bring their own.
#include "app/command_seams.h"
#include "edit/engine_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "pcb/net_edit_tool.h"
#include "platform/user.h"

namespace {
constexpr std::uint32_t kStateToolChosen = 0x40;  // StateFlags bit 6, cleared when a tool is chosen
}  // namespace

void SelectNetEditTool() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != 0) return;
  w->StateFlags &= ~kStateToolChosen;
  w->InsertType = static_cast<std::uint8_t>(kNetEditToolType);
  w->ClickState = 0;
}

void BeginNetEdit(ButtonRecord* click, int operation) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !click || w->editorKind != kEditorPcb) return;
  if (w->EditMode) CancelCurrentOperation(static_cast<HWND>(w->Window), w);
  ClearUndoHistory(w->design);
  EntityRecord* record = NewEntityRecord().release();
  record->header.recordType = kNetEditToolType;
  record->header.transform = pl3::kIdentityTransform;
  NetEditPayload& e = *NetEditOf(record);
  e.anchor = e.end = click->Cursor;
  e.operation = static_cast<std::uint32_t>(operation);
  delete w->PendingRecord;
  w->PendingRecord = record;
  w->EditMode = kNetEditMode;
  w->InsertType = static_cast<std::uint8_t>(kNetEditToolType);
  NetEditTool.operation = operation;
  if (HWND window = static_cast<HWND>(w->Window)) {
    HDC dc = GetDC(window);
    DrawNetEditGhost(dc, e);
    ReleaseDC(window, dc);
  }
}
