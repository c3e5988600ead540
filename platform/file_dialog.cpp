// The open and save dialog of our own template: folders then the files that
// match the chosen filter, navigation by the path combo, Up, a double click or
// a folder typed in the name box, and the checks the dialog's flags ask for.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/commctrl.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/home_folders.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"

namespace pl3 {

namespace {

namespace fs = std::filesystem;

// The texts here are those for opening; OnInit changes the caption and the IDOK button for saving.
// The list allows a single selection, which SelectedEntry relies on.
constexpr DialogControl kFileDialogControls[] = {
    {"STATIC", 1091, "Look &in:", 7, 8, 40, 10, SS_LEFT},
    {"COMBOBOX", kFileDialogPathCombo, "", 50, 6, 170, 120, CBS_DROPDOWNLIST | WS_TABSTOP},
    {"BUTTON", kFileDialogUp, "Up", 226, 6, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {WC_LISTVIEW, kFileDialogList, "", 7, 24, 259, 100,
     LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    {"STATIC", 1090, "File &name:", 7, 132, 50, 10, SS_LEFT},
    {"EDIT", kFileDialogName, "", 60, 130, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", 1089, "Files of &type:", 7, 150, 50, 10, SS_LEFT},
    {"COMBOBOX", kFileDialogType, "", 60, 148, 150, 80, CBS_DROPDOWNLIST | WS_TABSTOP},
    {"BUTTON", IDOK, "&Open", 216, 129, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 216, 147, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// Has no number, so it is found by the name "FileDialog" alone. The registry holds a pointer to
// it, hence the static lifetime.
const DialogTemplate kFileDialog{"FileDialog", 0, "Open", 0, 0, 273, 168,
                                 DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kFileDialogControls};
const bool kRegistered = RegisterDialogTemplate(&kFileDialog);

// One row of the type box: the position in FileDialogState::filters equals the row in the combo.
struct Filter {
  std::string description;
  std::vector<std::string> patterns;
};

struct Entry {
  std::string name;  // as on disk (host form)
  bool folder;
};

// Lives on ShowFileDialog's stack while the modal dialog runs; the window keeps a pointer to it in
// DWLP_USER. A row number of the list is an index into `entries`, so the two must be refilled
// together, as Navigate does.
struct FileDialogState {
  LPOPENFILENAME ofn;
  bool save;
  std::string folder;  // host path of the folder shown
  std::vector<Filter> filters;
  std::vector<std::string> typedPatterns;  // a pattern typed in the name box, until the type changes
  std::vector<Entry> entries;
};

// Null until OnInit has stored the pointer, which is why the dialog procedure tests it for
// messages that come before WM_INITDIALOG.
FileDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<FileDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Splits the caller's list of zero-terminated pairs, ended by an empty string:
// "Images\0*.png;*.jpg\0\0" gives one Filter with the description "Images" and the patterns
// "*.png" and "*.jpg". A null or empty list gives no filters.
std::vector<Filter> ParseFilters(const char* filter) {
  std::vector<Filter> out;
  while (filter && *filter) {
    Filter f;
    f.description = filter;
    filter += std::strlen(filter) + 1;
    // A description with no patterns after it ends the list and is dropped.
    if (!*filter) break;
    std::string patterns = filter;
    filter += std::strlen(filter) + 1;
    std::size_t start = 0;
    // For "*.png;*.jpg" the first pass takes 5 characters and moves start to 6; the second finds
    // no semicolon, takes the rest and stops. After a trailing semicolon start equals the size,
    // which substr still accepts.
    while (start <= patterns.size()) {
      std::size_t semi = patterns.find(';', start);
      std::string p = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      if (!p.empty()) f.patterns.push_back(p);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// A pattern typed by the user wins over the chosen type; with neither, every name matches. It
// reads the type box, so that box must be filled and selected before the first Navigate.
std::vector<std::string> ActivePatterns(HWND dialog, const FileDialogState& st) {
  if (!st.typedPatterns.empty()) return st.typedPatterns;
  auto index = static_cast<int>(SendDlgItemMessageA(dialog, kFileDialogType, CB_GETCURSEL, 0, 0));
  if (index >= 0 && index < static_cast<int>(st.filters.size())) return st.filters[static_cast<size_t>(index)].patterns;
  return {"*"};
}

bool Matches(const std::vector<std::string>& patterns, const std::string& name) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return WildcardMatch(p, name); });
}

// A host path as the dialog shows it: the program's code page, read as a
// person writes the path ("/home/ann"). The path combo and the name box take
// it back in this form or the program's own.
std::string Shown(const std::string& hostPath) { return DisplayPath(ProgramPath(hostPath)); }

// The folder of the last file chosen in either dialog (host form), where the
// next dialog starts when its caller names no folder.
std::string g_lastFolder;
// Called by the global reset, so that the next dialog starts as if none had been used before.
void ForgetLastFolder() { g_lastFolder.clear(); }
const bool kResetRegistered = RegisterGlobalReset(&ForgetLastFolder);

bool IsFolder(const std::string& hostPath) {
  std::error_code ec;
  // The error_code form does not throw: a missing, unreachable or empty path simply counts as no
  // folder.
  return fs::is_directory(hostPath, ec);
}

// Reads the folder; false when it cannot be read.
bool ReadFolder(const std::string& folder, const std::vector<std::string>& patterns, std::vector<Entry>& out) {
  out.clear();
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  std::vector<Entry> folders, files;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    // Names beginning with a dot are hidden, folders as well as files.
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    // Follows links, so a link to a folder is listed as a folder. An entry whose kind cannot be
    // told is treated as a file.
    if (it->is_directory(kind))
      folders.push_back({name, true});
    else if (Matches(patterns, name))
      files.push_back({name, false});
  }
  auto byName = [](const Entry& a, const Entry& b) { return CompareNoCase(a.name, b.name) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Folders come first whatever the patterns say, each group sorted without regard to case.
  out = std::move(folders);
  out.insert(out.end(), files.begin(), files.end());
  return true;
}

// Lists the folder with all those above it, root first: "/home/ann" is collected as "/home/ann",
// "/home", "/" and then reversed. Choosing a row therefore moves up to that folder.
void FillPathCombo(HWND dialog, const std::string& folder) {
  HWND combo = GetDlgItem(dialog, kFileDialogPathCombo);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> chain;
  for (fs::path p(folder);; p = p.parent_path()) {
    chain.push_back(Shown(p.string()));
    // The root is its own parent, which ends the walk; an empty path ends it for a relative
    // folder.
    if (p == p.parent_path() || p.empty()) break;
  }
  std::reverse(chain.begin(), chain.end());
  for (const std::string& s : chain) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  // After the reversal the last row is the folder itself.
  SendMessageA(combo, CB_SETCURSEL, chain.size() - 1, 0);
}

void FillList(HWND dialog, FileDialogState& st) {
  HWND list = GetDlgItem(dialog, kFileDialogList);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < st.entries.size(); ++i) {
    std::string name = ProgramPath(st.entries[i].name);
    // The brackets are for display only; navigation takes the name from `entries`, never from the
    // row's text.
    std::string shown = st.entries[i].folder ? "[" + name + "]" : name;
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = shown.data();
    item.lParam = static_cast<LPARAM>(i);
    SendMessageA(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void ShowError(HWND dialog, const std::string& text, UINT type = MB_OK | MB_ICONEXCLAMATION) {
  char caption[128] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  MessageBox(dialog, text.c_str(), caption, type);
}

// Shows `folder`; a folder that cannot be read keeps the one shown (or, at
// the start, leaves the list empty).
bool Navigate(HWND dialog, FileDialogState& st, const std::string& folder, bool reportFailure) {
  // Read into a local list first, so that a reported failure leaves the state and the controls as
  // they were.
  std::vector<Entry> entries;
  if (!ReadFolder(folder, ActivePatterns(dialog, st), entries)) {
    // Without reporting, the unreadable folder is still taken over, with an empty list; OnInit and
    // Refresh use it this way.
    if (reportFailure) {
      ShowError(dialog, Shown(folder) + "\nThe folder cannot be read.");
      return false;
    }
  }
  // Refresh passes st.folder itself as `folder`, so this may be a self-assignment, which
  // std::string allows.
  st.folder = folder;
  st.entries = std::move(entries);
  FillPathCombo(dialog, folder);
  FillList(dialog, st);
  return true;
}

void Refresh(HWND dialog, FileDialogState& st) { Navigate(dialog, st, st.folder, false); }

// The host path a name typed in the name box stands for.
std::string Resolve(const FileDialogState& st, const std::string& typed) {
  // A second character ':' marks a drive path and a leading slash of either kind a rooted one.
  // Anything else is taken relative to the folder shown, not to the process's working directory.
  bool absolute = (typed.size() >= 2 && typed[1] == ':') || (!typed.empty() && (typed[0] == '\\' || typed[0] == '/'));
  if (absolute) return HostPath(typed);
  return HostPath(ProgramPath(st.folder) + "\\" + typed);
}

// The folder a dialog opens in: the folder of the file it was given, else
// the caller's initial folder, else the folder of the last file chosen, else
// the user's documents; each only when it is a folder. Never the folder the
// program was started from, which is no place of the user's.
std::string StartFolder(const OPENFILENAME& ofn, std::string& name) {
  // The name part goes back to the caller through `name` even when the folder part turns out not
  // to exist and another candidate is used.
  name.clear();
  std::vector<std::string> candidates;
  if (ofn.lpstrFile && *ofn.lpstrFile) {
    std::string given = ofn.lpstrFile;
    std::size_t slash = given.find_last_of("\\/");
    if (slash != std::string::npos) {
      // The slash is kept, so that for "C:\a.p3s" the folder is "C:\" and not a bare "C:".
      candidates.push_back(HostPath(given.substr(0, slash + 1)));
      name = given.substr(slash + 1);
    } else {
      name = given;
    }
  }
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) candidates.push_back(HostPath(ofn.lpstrInitialDir));
  // Empty before any file has been chosen; IsFolder then rejects it and the documents folder is
  // used.
  candidates.push_back(g_lastFolder);
  for (const std::string& folder : candidates)
    if (IsFolder(folder)) return folder;
  return DocumentsFolder();
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

void OnInit(HWND dialog, FileDialogState& st) {
  // Comes first because later messages to the dialog procedure reach the state only through this
  // pointer.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&st));
  const OPENFILENAME& ofn = *st.ofn;
  SetWindowTextA(dialog, ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : (st.save ? "Save As" : "Open"));
  SetDlgItemTextA(dialog, IDOK, st.save ? "&Save" : "&Open");
  st.filters = ParseFilters(ofn.lpstrFilter);
  HWND type = GetDlgItem(dialog, kFileDialogType);
  for (const Filter& f : st.filters) SendMessageA(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
  // nFilterIndex counts from 1: 2 selects row 1. A value of 0 or one past the end selects the
  // first row.
  int index = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= st.filters.size() ? static_cast<int>(ofn.nFilterIndex) - 1 : 0;
  if (!st.filters.empty()) SendMessageA(type, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  std::string name;
  std::string folder = StartFolder(ofn, name);
  // A given name such as "*.p3s" is a pattern, not a file: it narrows the list and the name box
  // starts empty. This has to be settled before Navigate reads the folder.
  if (HasWildcard(name)) {
    st.typedPatterns = {name};
    name.clear();
  }
  Navigate(dialog, st, folder, false);
  SetDlgItemTextA(dialog, kFileDialogName, name.c_str());
  // The user starts by typing a name.
  SetFocus(GetDlgItem(dialog, kFileDialogName));
}

// A save into a folder that does not exist yet offers to make it, with the
// folders above it that are missing too; false (the dialog stays) when the
// user declines or the folder cannot be made, which is told with the reason.
bool MadeFolder(HWND dialog, const std::string& folder) {
  char caption[128] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  const std::string question = Shown(folder) + "\nThis folder does not exist.\nDo you want to create it?";
  if (MessageBox(dialog, question.c_str(), caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  std::error_code ec;
  // Makes the missing parents too, and reports through ec instead of throwing.
  fs::create_directories(folder, ec);
  if (ec || !IsFolder(folder)) {
    ShowError(dialog, Shown(folder) + "\nThe folder cannot be created: " + (ec ? ec.message() : "a file has its name") + ".");
    return false;
  }
  return true;
}

// The chosen file passes the checks of the dialog's flags; false keeps the dialog open.
bool Acceptable(HWND dialog, const FileDialogState& st, const std::string& host) {
  // Tests the folder first, then the file, asking the user where the flags call for it. A save
  // without OFN_PATHMUSTEXIST may create the folder; opening never does.
  const DWORD flags = st.ofn->Flags;
  std::string shown = Shown(host);
  fs::path parent = fs::path(host).parent_path();
  if (!IsFolder(parent.string())) {
    // The overwrite question below is not needed on this way out, since a folder that has just
    // been made holds no such file.
    if (st.save && !(flags & OFN_PATHMUSTEXIST)) return MadeFolder(dialog, parent.string());
    ShowError(dialog, shown + "\nThe path does not exist.\nCheck the path and try again.");
    return false;
  }
  std::error_code ec;
  bool exists = fs::exists(host, ec);
  if (!st.save && !exists) {
    // Tested before OFN_CREATEPROMPT, so with both flags set a missing file is refused without a
    // question. With neither flag a missing name is accepted, and the caller must expect it.
    if (flags & OFN_FILEMUSTEXIST) {
      ShowError(dialog, shown + "\nFile not found.\nCheck the file name and try again.");
      return false;
    }
    if ((flags & OFN_CREATEPROMPT) &&
        MessageBox(dialog, (shown + "\nThis file does not exist.\nDo you want to create it?").c_str(),
                   st.ofn->lpstrTitle ? st.ofn->lpstrTitle : "Open", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
  }
  if (st.save && exists && (flags & OFN_OVERWRITEPROMPT) &&
      MessageBox(dialog, (shown + " already exists.\nDo you want to replace it?").c_str(),
                 st.ofn->lpstrTitle ? st.ofn->lpstrTitle : "Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return false;
  return true;
}

void Finish(HWND dialog, FileDialogState& st, const std::string& host) {
  auto type = static_cast<int>(SendDlgItemMessageA(dialog, kFileDialogType, CB_GETCURSEL, 0, 0));
  // Turns the row back into the count from 1 that OnInit read: row 1 is stored as 2. With no
  // filters there is no selection, and the caller's value stays.
  if (type >= 0) st.ofn->nFilterIndex = static_cast<DWORD>(type) + 1;
  g_lastFolder = fs::path(host).parent_path().string();
  // When the caller's buffer cannot take the path the dialog closes as if cancelled, and only the
  // common dialog error tells the difference.
  if (!StoreChosenFile(st.ofn, ProgramPath(host))) {
    SetCommonDialogError(FNERR_BUFFERTOOSMALL);
    EndDialog(dialog, FALSE);
    return;
  }
  EndDialog(dialog, TRUE);
}

int SelectedEntry(HWND dialog) {
  // Starting from -1 searches from the first row; the result is -1 when nothing is selected.
  return static_cast<int>(SendDlgItemMessageA(dialog, kFileDialogList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                              LVNI_SELECTED));
}

// Interprets the name box in a fixed order: empty opens the selected folder, a wildcard filters
// the list, an existing folder is entered, and anything else is a file to check and return. Only
// the last case can close the dialog.
void OnOk(HWND dialog, FileDialogState& st) {
  char typed[MAX_PATH * 2] = {};
  GetDlgItemTextA(dialog, kFileDialogName, typed, sizeof typed);
  std::string name = ExpandHomeFolder(typed);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) {
    int i = SelectedEntry(dialog);
    if (i >= 0 && i < static_cast<int>(st.entries.size()) && st.entries[static_cast<size_t>(i)].folder)
      Navigate(dialog, st, (fs::path(st.folder) / st.entries[static_cast<size_t>(i)].name).string(), true);
    return;
  }
  // Must come before Resolve, or "*.p3s" would be taken for a file name. The text stays in the
  // box, and the pattern holds until another type is chosen.
  if (HasWildcard(name)) {
    st.typedPatterns = {name};
    Refresh(dialog, st);
    return;
  }
  std::string host = Resolve(st, name);
  // Tested before the default extension is added, so that typing a folder's name enters it instead
  // of naming a file with that extension.
  if (IsFolder(host)) {
    if (Navigate(dialog, st, host, true)) SetDlgItemTextA(dialog, kFileDialogName, "");
    return;
  }
  // The extension is settled before the checks, so that the existence and overwrite questions are
  // about the very file that is returned.
  host = HostPath(WithDefaultExtension(ProgramPath(host), st.ofn->lpstrDefExt));
  if (!Acceptable(dialog, st, host)) return;
  Finish(dialog, st, host);
}

void OnActivate(HWND dialog, FileDialogState& st, int i) {
  if (i < 0 || i >= static_cast<int>(st.entries.size())) return;
  // A copy, because Navigate replaces st.entries and a reference into it would dangle.
  const Entry e = st.entries[static_cast<size_t>(i)];
  if (e.folder) {
    Navigate(dialog, st, (fs::path(st.folder) / e.name).string(), true);
    return;
  }
  SetDlgItemTextA(dialog, kFileDialogName, ProgramPath(e.name).c_str());
  // A double click on a file goes through the name box and OnOk, so it meets the same checks as a
  // typed name.
  OnOk(dialog, st);
}

LRESULT OnNotify(HWND dialog, FileDialogState& st, NMHDR* hdr) {
  if (hdr->idFrom != kFileDialogList) return 0;
  if (hdr->code == LVN_ITEMCHANGED) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    // Acts only when a row becomes selected, not on other state changes or when it loses the
    // selection. Selecting a folder leaves the name box alone, so a typed name survives browsing.
    if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED) && nm->iItem >= 0 &&
        nm->iItem < static_cast<int>(st.entries.size()) && !st.entries[static_cast<size_t>(nm->iItem)].folder)
      SetDlgItemTextA(dialog, kFileDialogName, ProgramPath(st.entries[static_cast<size_t>(nm->iItem)].name).c_str());
  } else if (hdr->code == NM_DBLCLK) {
    OnActivate(dialog, st, reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem);
  }
  return 0;
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OnInit(dialog, *reinterpret_cast<FileDialogState*>(lParam));
    return FALSE;  // the focus is set
  }
  FileDialogState* st = StateOf(dialog);
  if (!st) return FALSE;
  switch (message) {
    case WM_NOTIFY: return OnNotify(dialog, *st, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog, *st); return TRUE;
        case IDCANCEL: EndDialog(dialog, FALSE); return TRUE;
        // At the root the parent is the root itself, so Up just reads it again.
        case kFileDialogUp: Navigate(dialog, *st, fs::path(st->folder).parent_path().string(), true); return TRUE;
        case kFileDialogType:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            // Without this the typed pattern would go on overriding the newly chosen type in
            // ActivePatterns.
            st->typedPatterns.clear();
            Refresh(dialog, *st);
          }
          return TRUE;
        case kFileDialogPathCombo:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            char path[MAX_PATH * 2] = {};
            auto i = SendDlgItemMessageA(dialog, kFileDialogPathCombo, CB_GETCURSEL, 0, 0);
            SendDlgItemMessageA(dialog, kFileDialogPathCombo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(path));
            // The rows hold paths in the form Shown gives, which HostPath turns back into a host
            // path.
            if (i >= 0) Navigate(dialog, *st, HostPath(path), true);
          }
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

}  // namespace

BOOL ShowFileDialog(LPOPENFILENAME ofn, bool save) {
  if (!ofn || !OpenFileNameSizeOk(ofn->lStructSize)) return FALSE;
  (void)kRegistered;
  // Comes before the dialog is created, because the template contains a list view, whose window
  // class the common controls provide.
  InitCommonControls();
  FileDialogState st{ofn, save, "", {}, {}, {}};
  INT_PTR result = DialogBoxParamA(nullptr, "FileDialog", ofn->hwndOwner, &FileDialogProc, reinterpret_cast<LPARAM>(&st));
  // Compared with TRUE so that the -1 of a dialog that could not be created counts as no choice,
  // like Cancel.
  return result == TRUE;
}

}  // namespace pl3
