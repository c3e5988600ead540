// What the explorer does for its user: open or save, Up, folders, the view
// menu, sorting, renaming, deleting, the description panel and the saved
// window placement.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/explorer_internal.h"
#include "library/entry_names.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "platform/resource_images.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"

namespace {


// The new path's field in a rename notification.
constexpr std::size_t kNotifyRenamedNewPath = 256;

bool IsFolder(const DirectoryEntry& entry) { return (entry.flags & 1) != 0; }

std::string TypeOf(const DirectoryEntry& entry) {
  std::string name, type;
  SplitNameAndType(EntryName(entry), &name, &type);
  return type;
}

// The folder must end with a backslash, as the entry name is simply appended: folder "Lib\" and
// entry "Parts" give "Lib\Parts".
std::string PathOf(const ExplorerState* state, const DirectoryEntry& entry) {
  return state->folder + std::string(EntryName(entry));
}

// Sends a fixed-size block: the 4-byte code, a path field of kExplorerPathSize bytes and, for a
// rename, a second field of 256 bytes for the new path. The vector starts zeroed and at most one
// byte less than each field is copied, so both texts stay terminated; a longer path is cut.
void Announce(ExplorerState* state, std::uint32_t code, const std::string& path, const std::string& newPath = {}) {
  NetFSHandle* handle = ExplorerHandle(state);
  if (!handle) return;
  std::vector<std::uint8_t> block(code == kNotifyEntryRenamed ? 4 + kExplorerPathSize + kNotifyRenamedNewPath
                                                              : 4 + kExplorerPathSize);
  std::memcpy(block.data(), &code, 4);
  std::memcpy(block.data() + 4, path.data(), std::min(path.size(), kExplorerPathSize - 1));
  if (code == kNotifyEntryRenamed)
    std::memcpy(block.data() + 4 + kExplorerPathSize, newPath.data(),
                std::min(newPath.size(), kNotifyRenamedNewPath - 1));
  NetFS_BroadcastNotification(handle, block.data(), static_cast<std::uint32_t>(block.size()));
}

// LVM_GETNEXTITEM searches after the item given, so -1 starts at the top and the indexes come out
// ascending. ExplorerDeleteSelection relies on that order when it walks them backwards.
std::vector<int> SelectedIndexes(const ExplorerState* state) {
  std::vector<int> indexes;
  for (int i = static_cast<int>(SendMessageA(state->list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       i >= 0; i = static_cast<int>(SendMessageA(state->list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    indexes.push_back(i);
  return indexes;
}

void Beep() { MessageBeep(MB_ICONEXCLAMATION); }

// Copies the chosen path into the caller's buffer. One that does not fit is
// refused with a beep: cut short, it would name another entry.
bool PutResultPath(ExplorerRequest* request, const std::string& path) {
  if (path.size() >= kExplorerPathSize) {
    Beep();
    return false;
  }
  std::memcpy(request->resultPath, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

// Each list item carries the address of its DirectoryEntry as lParam, so the result is the entry
// itself and not a copy: ExplorerRenameEntry and ExplorerDeleteSelection write through it.
DirectoryEntry* ExplorerEntryAt(const ExplorerState* state, int index) {
  if (!state || index < 0) return nullptr;
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!SendMessageA(state->list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<DirectoryEntry*>(item.lParam);
}

int ExplorerSelectedCount(const ExplorerState* state) {
  return static_cast<int>(SendMessageA(state->list, LVM_GETSELECTEDCOUNT, 0, 0));
}

// The result is written before DestroyWindow, because that call frees the state. Callers must
// return at once and not touch the state afterwards.
void ExplorerFinish(ExplorerState* state, std::uint32_t result) {
  ExplorerRequest* request = state->request;
  request->result = result;
  request->done = 1;
  DestroyWindow(state->window);  // frees the state
}

void ExplorerEnterFolder(ExplorerState* state, const DirectoryEntry& entry) {
  state->folder = PathOf(state, entry) + "\\";
  RefreshExplorerList(state, true);
}

// A path of one component is the top. Going up from there ends the explorer with
// kExplorerBackToFiles when ExplorerMode is not 0 and otherwise does nothing.
void ExplorerGoUp(ExplorerState* state) {
  if (CountPathComponents(state->folder) <= 1) {
    if (ExplorerMode != 0) ExplorerFinish(state, kExplorerBackToFiles);
    return;
  }
  state->folder = TrimPathComponents(state->folder, 1);
  RefreshExplorerList(state, true);
}

// Open mode takes the path from the single selected entry, any other mode from the name typed in
// the tool row. Every refusal returns with the request unfinished, so the explorer stays up for
// another try; only a path that PutResultPath accepted reaches ExplorerFinish.
void ExplorerOpenOrSave(ExplorerState* state) {
  ExplorerRequest* request = state->request;
  if (request->mode == kExplorerOpen) {
    const std::vector<int> selected = SelectedIndexes(state);
    DirectoryEntry* entry = selected.size() == 1 ? ExplorerEntryAt(state, selected[0]) : nullptr;
    if (!entry) return Beep();
    // A folder that IsExplorerItem accepts is not entered but chosen like a file, subject to the
    // type filter.
    if (IsFolder(*entry) && !IsExplorerItem(*entry)) return ExplorerEnterFolder(state, *entry);
    if (!ExplorerTypePasses(request->typeFilter, TypeOf(*entry))) {
      ExplorerWarn(state->window, "Selection of this type of file is not permitted, please select a different file.");
      return;
    }
    if (!PutResultPath(request, PathOf(state, *entry))) return;
    return ExplorerFinish(state, kExplorerChosen);
  }
  char name[kExplorerPathSize] = {};
  GetDlgItemTextA(request->toolRow, kExplorerNameId, name, sizeof name);
  if (!name[0]) return Beep();
  if (std::strpbrk(name, kBadNameCharacters)) {
    ExplorerWarn(state->window, kBadNameMessage);
    return;
  }
  if (!PutResultPath(request, state->folder + name)) return;
  ExplorerFinish(state, kExplorerChosen);
}

void ExplorerColumnClick(ExplorerState* state, int column) {
  if (column < kSortName || column > kSortModified) return;
  // The list's columns are name, size, type, modified; the sort columns name,
  // type, size, modified.
  static constexpr int kSortOfColumn[] = {kSortName, kSortSize, kSortType, kSortModified};
  const int sort = kSortOfColumn[column];
  // A second click on the same column reverses the order; a new column starts ascending. Column 1
  // (size) maps to kSortSize, for example.
  if (sort == state->sortColumn) {
    state->sortDescending = !state->sortDescending;
  } else {
    state->sortColumn = sort;
    state->sortDescending = 0;
  }
  RefreshExplorerList(state, false);
}

// ---- The view menu ----------------------------------------------------------------------

namespace {

struct ViewChoice {
  int command;
  const char* caption;
  DWORD style;
};
constexpr ViewChoice kViews[] = {
    {kExplorerViewLargeIcons, "Large Icons", LVS_ICON},
    {kExplorerViewDetails, "Details", LVS_REPORT},
    {kExplorerViewSmallIcons, "Small Icons", LVS_SMALLICON},
    {kExplorerViewList, "List", LVS_LIST},
};

}  // namespace

void ExplorerSetView(ExplorerState* state, int command) {
  for (const ViewChoice& v : kViews) {
    if (v.command != command) continue;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(state->list, GWL_STYLE));
    // The view type is a number held in the LVS_TYPEMASK bits, not a set of flags, so the old one
    // is cleared first. LVS_REPORT (1) or-ed onto LVS_SMALLICON (2) would give LVS_LIST (3).
    SetWindowLongPtrA(state->list, GWL_STYLE, static_cast<LONG_PTR>((style & ~LVS_TYPEMASK) | v.style));
    HIMAGELIST images = v.style == LVS_ICON ? state->largeImages : state->smallImages;
    SendMessageA(state->list, LVM_SETIMAGELIST, v.style == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(images));
    SendMessageA(state->list, LVM_ARRANGE, 0, 0);
    InvalidateRect(state->list, nullptr, TRUE);
    return;
  }
}

void ExplorerShowViewMenu(ExplorerState* state) {
  HMENU menu = CreatePopupMenu();
  // Compared for equality in the loop, since LVS_ICON is 0 and no bit test could find it.
  const DWORD current = static_cast<DWORD>(GetWindowLongPtrA(state->list, GWL_STYLE)) & LVS_TYPEMASK;
  for (const ViewChoice& v : kViews)
    AppendMenuA(menu, MF_STRING | (v.style == current ? MF_CHECKED : 0), static_cast<UINT_PTR>(v.command), v.caption);
  RECT button{};
  GetWindowRect(GetDlgItem(state->request->toolRow, kExplorerViewId), &button);
  // TPM_RETURNCMD makes the call return the chosen command instead of posting it; 0 means the menu
  // was dismissed.
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, button.left, button.bottom, 0, state->window, nullptr));
  DestroyMenu(menu);
  if (chosen) ExplorerSetView(state, chosen);
}

// ---- New folder, rename, delete -------------------------------------------------------------

bool CreateExplorerFolder(ExplorerState* state) {
  NetFSHandle* handle = ExplorerHandle(state);
  if (!handle) return false;
  std::string path;
  bool created = false;
  // Tries up to 101 names: "New Folder", then "New Folder (1)" to "New Folder (100)". With the
  // first two taken, n = 2 gives "New Folder (2)". A failure other than denied access moves on to
  // the next number.
  for (int n = 0; n <= 100 && !created; ++n) {
    char name[kExplorerPathSize + 32];
    if (n == 0) std::snprintf(name, sizeof name, "%sNew Folder", state->folder.c_str());
    else std::snprintf(name, sizeof name, "%sNew Folder (%d)", state->folder.c_str(), n);
    path = name;
    if (NetFS_GetEntry(handle, path.c_str())) continue;  // the name is taken
    // The edit lock keeps another client from taking the name while the
    // folder is made.
    int opened = NetFS_OpenFile(handle, path.c_str(), kLockEditing);
    if (opened) {
      opened = NetFS_CreateDirectory(handle, path.c_str());
      // Closing the file may change the last error, so the create's error is saved and put back
      // for the test below. When the open failed, that test sees the open's error instead.
      const std::uint32_t createError = NetFS_GetLastError();
      NetFS_CloseFile(handle, path.c_str());
      NetFS_SetLastError(createError);
    }
    if (NetFS_GetLastError() == kNetfsAccessDenied) {
      ExplorerWarn(state->window, kNoFolderRights);
      return false;
    }
    created = opened != 0;
  }
  if (!created) {
    ExplorerWarn(state->window, "Unable to create a directory named New Folder (1..100)\n");
    return false;
  }
  auto entry = NetFS_GetEntry(handle, path.c_str());
  if (!entry) {
    // The store took the name but holds no entry for it: nothing to show.
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
  }
  Announce(state, kNotifyEntryAdded, path);
  state->listing.push_back(*entry);
  AppendExplorerItem(state, &state->listing.back(), false);
  const int index = static_cast<int>(SendMessageA(state->list, LVM_GETITEMCOUNT, 0, 0)) - 1;
  // The list must have the focus before LVM_EDITLABEL, which opens the new name for typing.
  SetFocus(state->list);
  SendMessageA(state->list, LVM_EDITLABEL, static_cast<WPARAM>(index), 0);
  return true;
}

// newName is the name without its type. The stored type is put back after a "?", so "amp" for an
// entry of type "pcbsymbol" is stored as "amp?pcbsymbol"; kBadNameCharacters contains "?", so
// typed text cannot bring a type of its own.
bool ExplorerRenameEntry(ExplorerState* state, int index, const char* newName) {
  DirectoryEntry* entry = ExplorerEntryAt(state, index);
  NetFSHandle* handle = ExplorerHandle(state);
  if (!entry || !handle || !newName) return false;
  if (std::strpbrk(newName, kBadNameCharacters)) {
    ExplorerWarn(state->window, kBadNameMessage);
    return false;
  }
  const std::string type = TypeOf(*entry);
  const std::string stored = type.empty() ? std::string(newName) : std::string(newName) + "?" + type;
  if (stored.size() >= sizeof entry->name) {
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
  }
  // Built before the entry's name is overwritten, since the announcement below needs the old path.
  const std::string oldPath = PathOf(state, *entry);
  if (ContainsLinkFile(handle, oldPath.c_str())) {
    ExplorerWarn(state->window, "This file or this directory has a linked file, you cannot rename it.");
    return false;
  }
  // The source is a full path, the target only the new name within the same folder. The outcome is
  // read from the last error.
  NetFS_Rename(handle, oldPath.c_str(), stored.c_str());
  switch (NetFS_GetLastError()) {
    case kNetfsOk:
      // Clearing the whole field first removes the tail of a longer old name and supplies the
      // terminator. The entry is changed in place, so redrawing the item and the panel is enough
      // and the list is not refilled.
      std::memset(entry->name, 0, sizeof entry->name);
      std::memcpy(entry->name, stored.data(), stored.size());
      SendMessageA(state->list, LVM_REDRAWITEMS, static_cast<WPARAM>(index), static_cast<LPARAM>(index));
      InvalidateRect(state->window, &state->panel, TRUE);
      Announce(state, kNotifyEntryRenamed, oldPath, state->folder + stored);
      return true;
    case kNetfsPathNotFound: ExplorerWarn(state->window, "Source file could not be found"); return false;
    case kNetfsAccessDenied: ExplorerWarn(state->window, kNoFolderRights); return false;
    case kNetfsPathBusy: ExplorerWarn(state->window, "Source file is open, you cannot rename open files"); return false;
    case kNetfsNameExists: ExplorerWarn(state->window, "Target filename already exists"); return false;
    default: return false;
  }
}

namespace {

// The folder variable holds the flag of the last entry seen. It is used only when there is exactly
// one name, so it then belongs to that entry.
std::string DeleteSelectionQuestion(const ExplorerState* state, const std::vector<int>& selected) {
  std::vector<std::string> names;
  bool folder = false;
  for (int index : selected)
    if (const DirectoryEntry* entry = ExplorerEntryAt(state, index)) {
      names.emplace_back(EntryName(*entry));
      folder = (entry->flags & 1) != 0;
    }
  if (names.size() == 1) return DeleteEntryQuestion("Do you really want to delete this file?", names[0], folder);
  return DeleteEntriesQuestion("Do you really want to delete these files?", names);
}

}  // namespace

// Linked, open or busy entries are counted and reported once at the end; any other failure gets
// its own message with the error number. Neither stops the loop, so the rest of the selection is
// still tried.
void ExplorerDeleteSelection(ExplorerState* state) {
  const std::vector<int> selected = SelectedIndexes(state);
  NetFSHandle* handle = ExplorerHandle(state);
  if (selected.empty() || !handle) return;
  // The question names what goes: the container itself stays.
  if (MessageBox(state->window, DeleteSelectionQuestion(state, selected).c_str(), "Pelmora3",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  int refused = 0;
  // From the last so that the indexes of the rest stay valid.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    DirectoryEntry* entry = ExplorerEntryAt(state, *it);
    if (!entry) continue;
    const std::string path = PathOf(state, *entry);
    if (ContainsLinkFile(handle, path.c_str())) {
      ++refused;
      continue;
    }
    // The store announces a delete to its clients itself.
    if (!NetFS_DeleteEntry(handle, path.c_str())) {
      const std::uint32_t error = NetFS_GetLastError();
      if (error == kNetfsOpenForEditing || error == kNetfsPathBusy) {
        ++refused;
      } else {
        std::string name, type;
        SplitNameAndType(EntryName(*entry), &name, &type);
        char text[sizeof entry->name + 64];
        std::snprintf(text, sizeof text, "Unable to delete %s (error %u)", name.c_str(), static_cast<unsigned>(error));
        ExplorerWarn(state->window, text);
      }
      continue;
    }
    // A re-sort refills the list from the kept listing, which skips nameless entries.
    entry->name[0] = '\0';
    SendMessageA(state->list, LVM_DELETEITEM, static_cast<WPARAM>(*it), 0);
  }
  if (refused)
    ExplorerWarn(state->window, "Some files/directories could not be deleted because they are open or contain linked files");
}

// ---- Placement ----------------------------------------------------------------------------

bool ParseExplorerPlacement(const char* text, WINDOWPLACEMENT* placement) {
  // Reads the eleven numbers in the order SaveExplorerPlacement writes them: flags, length,
  // maximised x and y, minimised x and y, bottom, top, left, right, show command. "0 44 -1 -1 -1
  // -1 700 100 50 850 1" gives left 50, top 100, right 850, bottom 700, shown normally. Text with
  // fewer numbers is refused.
  int v[11] = {};
  if (!text || std::sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                           &v[7], &v[8], &v[9], &v[10]) != 11)
    return false;
  WINDOWPLACEMENT p{};
  p.flags = static_cast<UINT>(v[0]);
  // The saved length is ignored: SetWindowPlacement needs the size of the structure in this build.
  p.length = sizeof p;
  p.ptMaxPosition = POINT{v[2], v[3]};
  p.ptMinPosition = POINT{v[4], v[5]};
  p.rcNormalPosition = RECT{v[8], v[7], v[9], v[6]};
  p.showCmd = static_cast<UINT>(v[10]);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  const RECT& r = p.rcNormalPosition;
  // Refuses, among others, a rectangle whose right edge lies beyond the virtual screen's width,
  // for example 2500 on 1920, as can happen once a monitor is gone.
  if (r.left < 0 || r.right > width || r.top > height || r.bottom < 0) return false;
  // An explorer closed while minimised comes back maximised rather than as an icon.
  if (p.showCmd == SW_SHOWMINIMIZED || p.showCmd == SW_MINIMIZE || p.showCmd == SW_SHOWMINNOACTIVE)
    p.showCmd = SW_SHOWMAXIMIZED;
  // A hidden explorer could never be used, and its loop would never end.
  if (p.showCmd == SW_HIDE) p.showCmd = SW_SHOWNORMAL;
  *placement = p;
  return true;
}

void SaveExplorerPlacement(HWND window) {
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (!GetWindowPlacement(window, &p)) return;
  // Being destroyed, the window may already be hidden: it was shown.
  if (p.showCmd == SW_HIDE) p.showCmd = SW_SHOWNORMAL;
  // Eleven numbers of at most 11 characters, ten spaces and the terminator make 132 bytes, so the
  // text always fits.
  char text[160];
  std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %d %d", static_cast<int>(p.flags),
                static_cast<int>(p.length), static_cast<int>(p.ptMaxPosition.x), static_cast<int>(p.ptMaxPosition.y),
                static_cast<int>(p.ptMinPosition.x), static_cast<int>(p.ptMinPosition.y),
                static_cast<int>(p.rcNormalPosition.bottom), static_cast<int>(p.rcNormalPosition.top),
                static_cast<int>(p.rcNormalPosition.left), static_cast<int>(p.rcNormalPosition.right),
                static_cast<int>(p.showCmd));
  HKEY key = nullptr;
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegSetValueEx(key, "ExplorerWindowPlacement", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(key);
}

bool RestoreExplorerPlacement(HWND window) {
  HKEY key = nullptr;
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char text[160] = {};
  // One byte less than the zeroed buffer, so the text stays terminated even when the stored value
  // has no terminator.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const bool read = RegQueryValueEx(key, "ExplorerWindowPlacement", nullptr, &type, reinterpret_cast<BYTE*>(text),
                                    &size) == ERROR_SUCCESS &&
                    type == REG_SZ;
  RegCloseKey(key);
  WINDOWPLACEMENT p{};
  if (!read || !ParseExplorerPlacement(text, &p)) return false;
  return SetWindowPlacement(window, &p) != FALSE;
}
