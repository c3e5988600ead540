// The library's two dialogs, "Add Datasheet" (101) and "Configure" (102),
// its file chooser and its question. The templates live in the library, so
// its module handle finds them; each dialog keeps its state in a record of
// the caller's, named by GWLP_USERDATA, so nothing outlives the call.
#include <vector>

#include "dalvery/datasheet_library.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/responder.h"

namespace {

constexpr int kAddDatasheetDialog = 101;
constexpr int kConfigureDialog = 102;
constexpr int kAttributeEdit = 1001;
constexpr int kFilenameEdit = 1002;
constexpr int kBrowseButton = 1003;
constexpr int kServerEdit = 1004;
constexpr int kUserEdit = 1005;
constexpr int kPasswordEdit = 1006;
constexpr int kDatabaseEdit = 1007;

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The attribute is read-only because it comes from the caller and is the key the new entry is
// stored under; only the file name is the user's to give. The labels share the id -1 since no code
// looks them up.
const DialogControl kAddDatasheetControls[] = {
    {"STATIC", -1, "Datasheet Attribute", 7, 9, 70, 8, SS_LEFT},
    {"EDIT", kAttributeEdit, "", 80, 7, 170, 12, kEditStyle | ES_READONLY},
    {"STATIC", -1, "Filename", 7, 27, 70, 8, SS_LEFT},
    {"EDIT", kFilenameEdit, "", 80, 25, 150, 12, kEditStyle},
    {"BUTTON", kBrowseButton, "...", 234, 25, 16, 12, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 146, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 200, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kAddDatasheetTemplate{
    nullptr, kAddDatasheetDialog, "Add Datasheet", 0, 0, 257, 67, kDialogStyle, kAddDatasheetControls};

const DialogControl kConfigureControls[] = {
    {"STATIC", -1, "Server", 7, 9, 40, 8, SS_LEFT},
    {"EDIT", kServerEdit, "", 50, 7, 130, 12, kEditStyle},
    {"STATIC", -1, "User", 7, 27, 40, 8, SS_LEFT},
    {"EDIT", kUserEdit, "", 50, 25, 130, 12, kEditStyle},
    {"STATIC", -1, "Password", 7, 45, 40, 8, SS_LEFT},
    {"EDIT", kPasswordEdit, "", 50, 43, 130, 12, kEditStyle},
    {"STATIC", -1, "Database", 7, 63, 40, 8, SS_LEFT},
    {"EDIT", kDatabaseEdit, "", 50, 61, 130, 12, kEditStyle},
    {"BUTTON", IDOK, "OK", 76, 82, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 130, 82, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kConfigureTemplate{
    nullptr, kConfigureDialog, "Configure", 0, 0, 187, 103, kDialogStyle, kConfigureControls};

// Runs as the library is loaded, so both templates are known before an export can start a dialog.
// The second is registered only if the first succeeded.
const bool kRegistered =
    pl3::RegisterDialogTemplate(&kAddDatasheetTemplate) && pl3::RegisterDialogTemplate(&kConfigureTemplate);

// The library's own module: where its templates are.
HMODULE LibraryModule() { return pl3::ModuleOfAddress(&kAddDatasheetTemplate); }

// OK ends a dialog with 1 once `take` has read its texts, Cancel (and the
// close box) with 0; false for any other command.
template <typename Take>
bool EndOnOkOrCancel(HWND dialog, WORD command, Take take) {
  if (command != IDOK && command != IDCANCEL) return false;
  // The texts are read before the dialog ends, while its edits still exist. Cancel skips this, so
  // the caller's record keeps its empty texts.
  if (command == IDOK) take();
  EndDialog(dialog, command == IDOK ? 1 : 0);
  return true;
}

template <typename State>
State* StateOf(HWND dialog) {
  // Null until WM_INITDIALOG has stored the record, which is why the command handlers test the
  // pointer: commands can arrive while the controls are still being created.
  return reinterpret_cast<State*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

// ---- "Add Datasheet" -------------------------------------------------------------------------

struct AddDatasheetState {
  std::string folder;
  std::string attribute;
  std::string lastChosen;  // the path the last "..." chose, "" before any
  std::string chosenName;  // the name it put in "Filename" (relative to the folder when it could)
  std::string fileName;    // the "Filename" text on OK, in the program's form
};

// The folder part of a program path ("" when it has none).
std::string FolderOf(const std::string& path) {
  // Either separator counts: "D:\Sheets\a.pdf" gives "D:\Sheets".
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Runs the file chooser and puts the result in "Filename". Nothing is stored beyond the dialog's
// record, so a later Cancel drops the choice.
void ChooseDatasheetFile(HWND dialog, AddDatasheetState& state) {
  // Pairs of label and pattern, each ended by a NUL. The list has to end with two: the last one
  // written here and the literal's own.
  static constexpr char kFilter[] = "PDF Files (*.PDF)\0*.PDF\0All Files (*.*)\0*.*\0";
  std::vector<char> file(16384, '\0');
  std::string start = state.folder;
  if (!state.lastChosen.empty()) {
    // The buffer is both input and output: the last choice is offered again as the file name.
    // std::string::copy adds no NUL, so the copy stops one short of the end and the zeroed last
    // byte ends the text.
    state.lastChosen.copy(file.data(), file.size() - 1);
    start = FolderOf(state.lastChosen);
  }
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  // Points into `start`, which must not change or go away until the chooser returns.
  ofn.lpstrInitialDir = start.c_str();
  ofn.lpstrDefExt = "PDF";
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // On cancel or failure the edit and the record stay as they were.
  if (!GetOpenFileName(&ofn)) return;
  const std::string chosen = file.data();
  // With the folder "D:\Sheets", "D:\Sheets\pumps\a.pdf" becomes "pumps\a.pdf", while a file on
  // another drive keeps its full path.
  const std::optional<std::string> relative = MakeRelativeToFolder(state.folder, chosen);
  // Shown as a person writes the path; read back in the program's form, as stored.
  state.chosenName = relative ? *relative : chosen;
  pl3::SetDlgItemPath(dialog, kFilenameEdit, state.chosenName);
  // The full path is kept, not the relative name, because the next "..." takes its starting folder
  // from it.
  state.lastChosen = chosen;
}

INT_PTR AddDatasheetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the address of a record on the caller's stack. It stays valid for as long as the
    // dialog runs, since DialogBoxParam returns only when the dialog has ended.
    SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
    SetDlgItemText(dialog, kAttributeEdit, reinterpret_cast<AddDatasheetState*>(lParam)->attribute.c_str());
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  AddDatasheetState* state = StateOf<AddDatasheetState>(dialog);
  // Handled ahead of EndOnOkOrCancel, which would report this button as a command it does not
  // know.
  if (LOWORD(wParam) == kBrowseButton) {
    if (state) ChooseDatasheetFile(dialog, *state);
    return TRUE;
  }
  return EndOnOkOrCancel(dialog, LOWORD(wParam), [&] {
    if (state) state->fileName = pl3::GetDlgItemPath(dialog, kFilenameEdit, state->chosenName);
  });
}

// ---- "Configure" -------------------------------------------------------------------------------

struct ConfigureState {
  // The stored settings go in here and the edits' texts come back in the strings below, so the two
  // never mix.
  DatasheetSettings shown;
  std::string server, user, password, database;  // the edits' texts on OK
};

INT_PTR ConfigureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
    const DatasheetSettings& shown = reinterpret_cast<ConfigureState*>(lParam)->shown;
    const std::pair<int, const std::optional<std::string>*> edits[] = {
        {kServerEdit, &shown.server},
        {kUserEdit, &shown.user},
        {kPasswordEdit, &shown.password},
        {kDatabaseEdit, &shown.database}};
    // An absent setting leaves its edit empty. On OK that edit is read like the others, so a
    // setting that was absent is then written as an empty text.
    for (const auto& [id, value] : edits)
      if (*value) SetDlgItemText(dialog, id, (*value)->c_str());
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  return EndOnOkOrCancel(dialog, LOWORD(wParam), [dialog] {
    if (ConfigureState* state = StateOf<ConfigureState>(dialog)) {
      state->server = GetDialogItemText(dialog, kServerEdit);
      state->user = GetDialogItemText(dialog, kUserEdit);
      state->password = GetDialogItemText(dialog, kPasswordEdit);
      state->database = GetDialogItemText(dialog, kDatabaseEdit);
    }
  });
}

}  // namespace

std::string GetDialogItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return {};
  // One more than the text length, for the NUL that GetWindowText writes. The length it returns
  // leaves the NUL out, and 0, for an empty text or a failure, gives "".
  std::vector<char> text(static_cast<std::size_t>(GetWindowTextLength(item)) + 1, '\0');
  const int length = GetWindowText(item, text.data(), static_cast<int>(text.size()));
  return std::string(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

int EditConnectionSettings() {
  ConfigureState state{ReadDatasheetSettings(), {}, {}, {}, {}};
  // Compared with 1 and not with 0, so a dialog that could not be created (-1) counts as a cancel
  // and nothing is written.
  if (DialogBoxParam(LibraryModule(), MAKEINTRESOURCE(kConfigureDialog), nullptr, &ConfigureProc,
                     reinterpret_cast<LPARAM>(&state)) != 1)
    return 0;
  WriteDatasheetSetting(kServerSetting, state.server);
  WriteDatasheetSetting(kUserSetting, state.user);
  WriteDatasheetSetting(kPasswordSetting, state.password);
  WriteDatasheetSetting(kDatabaseSetting, state.database);
  // Tells that the user pressed OK, not that the values were stored. LookUpDatasheet reads the
  // settings again and comes back here while the server is still absent.
  return 1;
}

std::optional<DatasheetChoice> AskToAddDatasheet(const char* folder, const char* attribute) {
  if (MessageBox(nullptr,
                 "The datasheet could not be looked up, would you like to add this datasheet to the database?",
                 kDatasheetCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return std::nullopt;
  // Both texts are copied into strings, so neither pointer may be null; LookUpDatasheet returns
  // before this when one is.
  AddDatasheetState state{folder, attribute, {}, {}, {}};
  if (DialogBoxParam(LibraryModule(), MAKEINTRESOURCE(kAddDatasheetDialog), nullptr, &AddDatasheetProc,
                     reinterpret_cast<LPARAM>(&state)) != 1)
    return std::nullopt;
  // The path is built from the final text of "Filename", so a name typed by hand works like a
  // chosen one: "a.pdf" with the folder "D:\Sheets" opens "D:\Sheets\a.pdf".
  return DatasheetChoice{state.fileName, DatasheetPathToOpen(folder, state.fileName)};
}
