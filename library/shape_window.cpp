/*
 * Runs the shape editor on the library-window code it shares: kShapeWindow bundles the shape's own
 * callbacks, and ShapeWindowProc passes each message on to LibraryWindowProc together with that
 * table. A command comes back through the table to ShapeCommand along with the data block of its
 * window. Creation finds the window class by the string "SHAPE_CHILD", so RegisterShapeWindowClass
 * has to run before NewShapeWindow.
 */
#include "library/shape_window.h"

#include "app/document_information.h"
#include "app/command_seams.h"
#include "app/frame_hub_seams.h"
#include "app/library_window_seams.h"
#include "app/option_dialogs.h"
#include "edit/engine_seams.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/library_window.h"
#include "library/new_item_window.h"
#include "objects/new_documents.h"
#include "objects/window_state.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"

ATOM ShapeWindowClass = 0;

namespace {

void ResetShapeWindowGlobals() { ShapeWindowClass = 0; }
const bool gShapeWindowReset = pl3::RegisterGlobalReset(&ResetShapeWindowGlobals);

constexpr LibraryItemKind kShapeItem{kItemShape, "Save Shape As", "Enter shape name", "Shape"};
// A dropped item beeps: the shape editor takes none.
constexpr LibraryWindowKind kShapeWindow{
    .editorKind = kEditorShape, .createNew = &CreateShapeData, .retrieve = &RetrieveShapeData,
    .makeCurrent = &MakeShapeWindowCurrent, .item = &kShapeItem,
    .command = [](HWND window, WPARAM wParam, LPARAM) { return ShapeCommand(window, wParam, LibraryWindowData(window)); }};

// "&Information" on a copy of the design, so that the dialog's edits reach
// the design only through its own OK.
void ShowShapeInformation(HWND window, const CurrentWindowData& block) {
  Tower* copy = DuplicateTower(block.design);
  GetInfoDlg(window, copy, kInfoShape, 0);
  ReleaseTower(&copy);
}

}  // namespace

// A null block is accepted and leaves no active window; the view globals then keep their old
// values, as there is no view to take them from.
void MakeShapeWindowCurrent(CurrentWindowData* block) {
  ActiveWindowData = block;
  if (block) UpdateViewGlobals();
  ResetExtentsBox();
}

ATOM RegisterShapeWindowClass(HINSTANCE instance) {
  (void)gShapeWindowReset;
  ShapeWindowClass = RegisterLibraryWindowClass(instance, "SHAPE_CHILD", &ShapeWindowProc, CS_BYTEALIGNCLIENT, 163);
  return ShapeWindowClass;
}

HWND NewShapeWindow(HINSTANCE instance) {
  return NewLibraryItemWindow(instance, "SHAPE_CHILD", "Create New Shape", "New Shape");
}

// The frame's document commands reach the shape editor under this name.
HWND CreateShapeWindow(HINSTANCE instance) { return NewShapeWindow(instance); }

LRESULT ShapeCommand(HWND window, WPARAM wParam, CurrentWindowData* block) {
  // Without a design a command is dropped with the same 0 that a handled one returns, so the
  // result tells the caller nothing.
  if (!block || !block->design) return 0;
  switch (LOWORD(wParam)) {
    case 207:
      CancelCurrentOperation(window, block);
      ShowDocumentDRCFailures(window, block->design);
      break;
    case 286: SaveLibraryItemWindow(window, *block, kShapeItem); break;
    case 334: SaveLibraryItemWindowAs(window, *block, kShapeItem); break;
    case 2008:
      // Unlike 207 and 2393, this command does not cancel the operation in progress: outside edit
      // mode 0 it is ignored.
      if (block->EditMode == 0) ShowShapeInformation(window, *block);
      break;
    case 2393:
      CancelCurrentOperation(window, block);
      ShowShapeDRCOptionsDialog(window);
      break;
    default: break;
  }
  return 0;
}

// No data block, no design and an unchanged item all give 1 without saving; otherwise the result
// of the save is passed through.
int SaveChangedShapeWindow(HWND window) {
  CurrentWindowData* block = LibraryWindowData(window);
  if (!block || !block->design || !LibraryItemChanged(*block)) return 1;
  return SaveLibraryItemWindow(window, *block, kShapeItem);
}

LRESULT CALLBACK ShapeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return LibraryWindowProc(window, message, wParam, lParam, kShapeWindow);
}
