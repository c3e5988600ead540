// "Export All Symbols...": every symbol definition of a board written into a
// library chosen by the user, one item each, with "Exporting Symbols"
// showing the progress and offering Cancel.
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/dialog_routines.h"
#include "app/document_save.h"
#include "edit/window_data.h"
#include "library/library_export.h"
#include "library/library_export_steps.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/path_helpers.h"
#include "store/tower.h"

namespace {

const DialogControl kProgressControls[] = {
    {"STATIC", kExportProgressName, "", 7, 7, 196, 10, SS_LEFT},
    {PROGRESS_CLASS, kExportProgressBar, "", 7, 21, 196, 10, 0},
    {"BUTTON", IDCANCEL, "Cancel", 80, 38, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kProgressTemplate{nullptr, kExportProgressDialogId, "Exporting Symbols", 0, 0, 210, 58,
                                       DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, kProgressControls};
// Registered while the program's statics are initialised, so the template is known by its id
// before the export creates the dialog.
const bool kProgressRegistered = pl3::RegisterDialogTemplate(&kProgressTemplate);

constexpr char kCaption[] = "Pelmora3";

void Tell(HWND owner, const std::string& text) {
  MessageBox(owner, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// The length test comes first: with a text shorter than the ending, the subtraction would wrap
// round to a huge start position.
bool EndsWithNoCase(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && pl3::EqualsNoCase(text.substr(text.size() - n), end);
}

// The library the user chooses, or "" when cancelled.
std::string AskLibrary(HWND owner) {
  // Zeroed because the file dialog reads this buffer as the name to show first, then writes the
  // chosen path into it.
  char file[2048] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kSaveLibraryFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&ofn)) return "";
  return file;
}

// The library opened for the export: a new file is made a container first;
// a project, a file that is not a container, or one that cannot be opened
// is told and refused.
ContainerRecord* OpenExportLibrary(HWND owner, const std::string& chosen) {
  // Tested on the name as chosen, before the library ending is added; "board.p3p" would otherwise
  // become "board.p3p.p3l" and pass as a library.
  if (EndsWithNoCase(chosen, ".p3p")) {
    Tell(owner, FileFailureText("Unable to export to", chosen.c_str(), "it is a project, not a library"));
    return nullptr;
  }
  const std::string path = ExportLibraryName(chosen);
  // Only a missing file is created. An existing library is opened as it is, so the export adds to
  // what it holds.
  if (!FileExists(path.c_str())) {
    std::string error;
    if (!CreateContainerFile(path, &error)) {
      Tell(owner, FileFailureText("Unable to create file", path.c_str(), WriteFailureText(GetLastError())));
      return nullptr;
    }
  }
  ContainerRecord* record = FilingSystem_OpenContainer(path.c_str(), "Administrator", "");
  if (!record) Tell(owner, FileFailureText("Unable to open file", path.c_str(), NetFS_GetLastErrorText()));
  return record;
}

// The search Tower moves on with each find, so every definition is kept as a duplicate. The caller
// releases them all.
std::vector<Tower*> SymbolDefinitions(const Tower* design) {
  std::vector<Tower*> found;
  Tower* child = GetChildTower(design, Type_SymbolDefinition);
  while (child && FindNextEntity(child)) found.push_back(DuplicateTower(child));
  ReleaseTower(&child);
  return found;
}

// The dialog holds a pointer to the flag, so the run must outlive the dialog window.
struct ExportRun {
  int cancelled = 0;
  HWND dialog = nullptr;
};

}  // namespace

std::string ExportLibraryName(const std::string& chosen) {
  // "parts" becomes "parts.p3l", "Parts.P3L" stays as it is, and "abc" is too short to be changed.
  if (chosen.size() > 3 && !EndsWithNoCase(chosen, ".p3l")) return chosen + ".p3l";
  return chosen;
}

INT_PTR CALLBACK ExportProgressDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      [[fallthrough]];
    case WM_CLOSE:
      // Cancel and the close box only raise the flag; the export loop reads it before the next
      // item and destroys the window itself. The pointer is null for messages that arrive before
      // WM_INITDIALOG has stored it.
      if (auto* cancelled = reinterpret_cast<int*>(GetWindowLongPtrA(dialog, GWLP_USERDATA))) *cancelled = 1;
      return TRUE;
    default:
      return FALSE;
  }
}

int ExportSymbolToLibrary(ContainerRecord* container, const char* itemPath, const Tower* definition) {
  if (!container || !itemPath || !definition) return 0;
  const std::string dataPath = std::string(itemPath) + "\\data";
  HWND window = FrameWindow;
  if (ActiveWindowData && ActiveWindowData->Window) window = static_cast<HWND>(ActiveWindowData->Window);
  // Saving runs as the preparation's step, so the item reaches the library with its default sizes
  // and view state still under it. An item path "\R1?pcbsymbol" is written to
  // "\R1?pcbsymbol\data".
  return PrepareLibraryItem(kEditorPcbSymbol, window, definition, [&](const Tower* item) {
    if (FilingSystem_OpenFileForEditing(container, dataPath.c_str()) < 0) return false;
    const int written = FilingSystem_SaveDocument(container, dataPath.c_str(), item);
    // Read before the close, which may set an error of its own. If the failed write left none,
    // access denied stands in, so the caller does not report a failure without a reason.
    const std::uint32_t error = NetFS_GetLastError();
    FilingSystem_CloseFile(container, dataPath.c_str());
    // The close's own answer does not hide why the write failed.
    if (!written) NetFS_SetLastError(error ? error : kNetfsAccessDenied);
    return written != 0;
  });
}

int ExportSymbolsToLibrary(const Tower* design) {
  (void)kProgressRegistered;
  if (!TowerEntity(design)) return 0;
  HWND owner = FrameWindow;
  const std::string chosen = AskLibrary(owner);
  if (chosen.empty()) return 0;
  // Noted before the library is opened, so that the end of the run can tell a container that was
  // already open from one opened here.
  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  ContainerRecord* record = OpenExportLibrary(owner, chosen);
  if (!record) return 0;

  std::vector<Tower*> definitions = SymbolDefinitions(design);
  ExportRun run;
  // A board without symbols shows no dialog, though a new library has already been created by now.
  if (!definitions.empty()) {
    run.dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kExportProgressDialogId), owner, &ExportProgressDlg,
                                    reinterpret_cast<LPARAM>(&run.cancelled));
    if (run.dialog)
      SendDlgItemMessageA(run.dialog, kExportProgressBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(definitions.size()));
  }
  int written = 0;
  for (std::size_t i = 0; i < definitions.size() && !run.cancelled; ++i) {
    // A definition without a name of its own is named by its place.
    std::string name = DocumentText(definitions[i], kRecordFileName);
    // The number is the place among all definitions, not among the unnamed ones: if only the third
    // has no name, it becomes "Symbol3".
    if (name.empty()) name = "Symbol" + std::to_string(i + 1);
    if (run.dialog) {
      SetDlgItemTextA(run.dialog, kExportProgressName, name.c_str());
      // The position counts finished items: with five symbols it is 0 during the first write and 4
      // during the last.
      SendDlgItemMessageA(run.dialog, kExportProgressBar, PBM_SETPOS, i, 0);
    }
    const std::string itemPath = "\\" + name + "?" + ItemTypeName(kItemPcbSymbol);
    if (!ExportSymbolToLibrary(record, itemPath.c_str(), definitions[i])) {
      // A library held as a temporary copy is reported as read only, ahead of whatever error the
      // store gives.
      const std::string why = record->flags & kContainerTemporaryCopy
                                  ? "the library is read only"
                                  : SaveFailureText(NetFS_GetLastError(), NetFS_GetLastSaveSystemError());
      Tell(run.dialog ? run.dialog : owner,
           FileFailureText(("Unable to export " + name + " to").c_str(), chosen.c_str(), why));
      // Leaves the loop rather than the function, so that a failure, like a cancel, still passes
      // through the releases and the close below.
      break;
    }
    ++written;
    // Lets a click on Cancel reach the dialog between items; the loop condition then sees the
    // flag.
    PumpWaitingMessages(run.dialog);
  }
  for (Tower*& d : definitions) ReleaseTower(&d);
  if (run.dialog) DestroyWindow(run.dialog);
  CloseIfOpenedHere(record, before);
  return written;
}
