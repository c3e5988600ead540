// The explorer's list: what each directory entry is, how it sorts, the texts
// of its columns and the filling of the list view.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core_utilities.h"
#include "geometry/natural_order.h"
#include "library/entry_names.h"
#include "library/explorer_internal.h"
#include "library/file_explorer.h"
#include "platform/commctrl.h"
#include "platform/kernel_base.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"

namespace {

// The size word of an item whose "data" size has not been fetched yet.
constexpr std::uint32_t kSizeUnknown = 0xFFFFFFFFu;
// reserved0 bit: the item's "data" time has not been fetched yet.
constexpr std::uint32_t kTimeUnfetched = 1;

// One kind of item the explorer knows: the type text KindOf compares without regard to case, the
// image list index, and the caption used in the Type column, the panel and the delete questions.
struct ItemKind {
  const char* type;
  int icon;
  const char* caption;
};

// Types of items with their icon index in both image lists.
constexpr ItemKind kItemKinds[] = {
    {"pcbsymbol", 0, "PCB Symbol"},
    {"pcb", 1, "PCB"},
    {"shape", 2, "Shape"},
    {"padstack", 3, "Padstack"},
    {"schematicsymbol", 6, "Schematic Symbol"},
    {"schematic", 7, "Schematic"},
    {"package", 8, "Schematic Package"},
    {"functiontable", 9, "Function Table"},
    {"macroblock", 10, "Macro Block"},
};
// Plain folders and every entry KindOf does not recognise are drawn with this index, so no row of
// kItemKinds may take it.
constexpr int kFolderIcon = 4;

// Walks the table and returns a pointer into it, so the caller frees nothing and may keep it. An
// unknown type gives null, which callers turn into their own fallback text or icon.
const ItemKind* KindOf(std::string_view type) {
  for (const ItemKind& k : kItemKinds)
    if (pl3::EqualsNoCase(type, k.type)) return &k;
  return nullptr;
}

std::string NamePart(const DirectoryEntry& entry) {
  std::string name, type;
  SplitNameAndType(EntryName(entry), &name, &type);
  return name;
}

std::string TypePart(const DirectoryEntry& entry) {
  std::string name, type;
  SplitNameAndType(EntryName(entry), &name, &type);
  return type;
}

// Bit 0 of the flags marks a folder in the store. Items are folders there too, so this test alone
// does not tell a PCB from a plain folder; IsExplorerItem adds the type check.
bool IsFolderEntry(const DirectoryEntry& entry) { return (entry.flags & 1) != 0; }

}  // namespace

const char* EntryTypeCaption(std::string_view type) {
  const ItemKind* kind = KindOf(type);
  return kind ? kind->caption : nullptr;
}

std::string DeleteEntryQuestion(std::string_view question, std::string_view entryName, bool folder) {
  std::string name, type;
  SplitNameAndType(entryName, &name, &type);
  // The store calls an item a file of its container; the line below the
  // question says which one goes, and that the container stays.
  const std::string asked = std::string(question) + "\r\n\r\n";
  // Only a folder without a type is described as holding other things. A folder with a type falls
  // through and is named by its caption.
  if (folder && type.empty()) return asked + "The folder \"" + name + "\" goes with all it holds.";
  const char* caption = EntryTypeCaption(type);
  // A known type gives, for example, The PCB "Main" goes; a type missing from the table gives The
  // item "Main" goes.
  return asked + "The " + (caption ? std::string(caption) + " " : std::string("item ")) + "\"" + name +
         "\" goes; the rest of its library or project stays.";
}

std::string DeleteEntriesQuestion(std::string_view question, const std::vector<std::string>& entryNames) {
  std::string text = std::string(question) + "\r\n\r\n";
  // The list of names is capped so that a large selection still fits a message box. With three
  // names over the cap, the text ends in "and 3 more".
  const std::size_t shown = std::min(entryNames.size(), kDeleteNamesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    std::string name, type;
    SplitNameAndType(entryNames[i], &name, &type);
    text += (i ? ", \"" : "\"") + name + "\"";
  }
  if (entryNames.size() > shown) text += " and " + std::to_string(entryNames.size() - shown) + " more";
  return text + " go; the rest of the library or project stays.";
}

namespace {

// A total order agreeing with the natural order where it decides.
int NaturalThreeWay(std::string_view a, std::string_view b) {
  // Asking both ways round turns a less-than test into -1, 0 or 1. Zero means neither text comes
  // first, and the caller then treats the two as equal.
  if (pl3::NaturalOrderLess(a, b)) return -1;
  if (pl3::NaturalOrderLess(b, a)) return 1;
  return 0;
}

// The initialiser follows the field order of SYSTEMTIME, where the day of the week stands before
// the day. A date Windows refuses, such as one with month 0, becomes a zero FILETIME and so sorts
// as the oldest.
FILETIME TimeOf(const NetfsTime& t) {
  SYSTEMTIME st{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
  FILETIME ft{};
  if (!SystemTimeToFileTime(&st, &ft)) ft = FILETIME{};
  return ft;
}

std::string DataPath(const ExplorerState& state, const DirectoryEntry& entry) {
  return state.folder + std::string(EntryName(entry)) + "\\data";
}

NetFSHandle* HandleOf(const ExplorerState& state) {
  return state.request && state.request->container ? state.request->container->handle : nullptr;
}

// Entries of type "system" stay in the listing but get no row.
bool Listed(const DirectoryEntry& entry) { return !pl3::EqualsNoCase(TypePart(entry), "system"); }

}  // namespace

// Needs both the folder bit and a known type. The answer decides whether a double click opens the
// entry or enters it, and whether its size and time come from its "data" stream.
bool IsExplorerItem(const DirectoryEntry& entry) { return IsFolderEntry(entry) && KindOf(TypePart(entry)); }

// The filter is a list of types parted by colons, compared without regard to case. A null or empty
// filter lets every type through.
bool ExplorerTypePasses(const char* typeFilter, std::string_view type) {
  if (!typeFilter || !*typeFilter) return true;
  std::string_view filter(typeFilter);
  std::size_t start = 0;
  // With "pcb:shape" the pieces are 0 to 3 and 4 to 9; start then becomes 10, past the length of
  // 9, and the loop ends. Setting end to the length when no colon is left is what makes it stop.
  while (start <= filter.size()) {
    std::size_t end = filter.find(':', start);
    if (end == std::string_view::npos) end = filter.size();
    // The end > start test skips empty pieces, so a doubled colon does not match an entry without
    // a type.
    if (end > start && pl3::EqualsNoCase(filter.substr(start, end - start), type)) return true;
    start = end + 1;
  }
  return false;
}

std::string FormatFileSize(std::uint64_t size) {
  char text[64];
  constexpr std::uint64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
  // Keeps about three digits: 1536 bytes give 1.50KB, 10752 give 10.5KB and 204800 give 200KB.
  // From 100 units up the fraction is dropped.
  auto scaled = [&](std::uint64_t unit, const char* suffix) {
    const std::uint64_t whole = size / unit;
    if (whole < 10) std::snprintf(text, sizeof text, "%.2lf%s", static_cast<double>(size) / unit, suffix);
    else if (whole >= 100) std::snprintf(text, sizeof text, "%d%s", static_cast<int>(whole), suffix);
    else std::snprintf(text, sizeof text, "%.1lf%s", static_cast<double>(size) / unit, suffix);
  };
  // The limits belong to the larger unit: 1023 is shown as bytes and 1024 as 1.00KB. Gigabytes are
  // worked out in integers and cut, not rounded, so 1610612736 gives 1.5GB.
  if (size < kKilo) std::snprintf(text, sizeof text, "%d bytes", static_cast<int>(size));
  else if (size < kMega) scaled(kKilo, "KB");
  else if (size < kGiga) scaled(kMega, "MB");
  else  // whole gigabytes, then the first decimal of the rest
    std::snprintf(text, sizeof text, "%d.%dGB", static_cast<int>(size / kGiga),
                  static_cast<int>((size % kGiga) * 10 / kGiga));
  return text;
}

int ExplorerIconIndex(const DirectoryEntry& entry) {
  if (!IsFolderEntry(entry)) return kFolderIcon;
  const ItemKind* kind = KindOf(TypePart(entry));
  return kind ? kind->icon : kFolderIcon;
}

// This text is both the Type cell and the key for sorting by type, so changing a caption also
// moves its rows.
std::string ExplorerTypeText(const DirectoryEntry& entry) {
  const std::string type = TypePart(entry);
  if (!IsFolderEntry(entry)) return pl3::EqualsNoCase(type, "dosfile") ? "User File" : "Unknown!";
  const ItemKind* kind = KindOf(type);
  return kind ? kind->caption : "File Folder";
}

// The chosen column decides first and the name breaks ties, so two PCBs sorted by type stand in
// name order. A column without a case here sorts by name alone.
int CompareExplorerEntries(const DirectoryEntry& a, const DirectoryEntry& b, int column) {
  int order = 0;
  switch (column) {
    case kSortType: order = NaturalThreeWay(ExplorerTypeText(a), ExplorerTypeText(b)); break;
    case kSortSize: order = a.size < b.size ? -1 : (a.size > b.size ? 1 : 0); break;
    case kSortModified: {
      const FILETIME ta = TimeOf(a.modified), tb = TimeOf(b.modified);
      order = CompareFileTime(&ta, &tb);
      break;
    }
    default: break;
  }
  return order ? order : NaturalThreeWay(NamePart(a), NamePart(b));
}

// Day first, then month: 5 March 2024 at 9:07 gives 05/03/2024 09:07. The stored fields are
// printed as they are, with no time zone conversion.
std::string FormatExplorerTime(const NetfsTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u", t.day, t.month, t.year, t.hour, t.minute);
  return text;
}

// The entry is not const because sizes and times of items are fetched on first request and written
// back into it. Both the list's text callback and the panel come through here, so whichever asks
// first pays for the fetch.
std::string ExplorerCellText(ExplorerState* state, DirectoryEntry& entry, int column) {
  switch (column) {
    case 0: return NamePart(entry);
    case 1: {
      if (!IsFolderEntry(entry)) return FormatFileSize(entry.size);
      if (!IsExplorerItem(entry)) return "";
      // Asked once per reading of the folder: the answer replaces kSizeUnknown. Without a handle 0
      // is stored.
      if (entry.size == kSizeUnknown) {
        NetFSHandle* handle = HandleOf(*state);
        entry.size = handle ? NetFS_GetFileSize(handle, DataPath(*state, entry).c_str()) : 0;
      }
      return FormatFileSize(entry.size);
    }
    case 2: return ExplorerTypeText(entry);
    case 3: {
      if (IsExplorerItem(entry) && (entry.reserved0 & kTimeUnfetched)) {
        // The bit goes before the lookup, so a failed lookup is not repeated at each repaint; the
        // entry then keeps the time it was listed with.
        entry.reserved0 &= ~kTimeUnfetched;
        if (NetFSHandle* handle = HandleOf(*state))
          if (auto data = NetFS_GetEntry(handle, DataPath(*state, entry).c_str())) entry.modified = data->modified;
      }
      return FormatExplorerTime(entry.modified);
    }
    default: return "";
  }
}

namespace {

// Keeps names rather than pointers, because the item data points into the listing, which a reread
// replaces. It must therefore run while the rows still exist.
void RememberSelection(ExplorerState* state) {
  state->selectedBefore.clear();
  const HWND list = state->list;
  for (int i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    if (SendMessageA(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam)
      state->selectedBefore.emplace_back(EntryName(*reinterpret_cast<const DirectoryEntry*>(item.lParam)));
  }
}

void ReadListing(ExplorerState* state) {
  // Emptied before the handle is tested, so a missing container leaves an empty list instead of
  // the previous folder. The rows must be gone by now, since they point at these entries.
  state->listing.clear();
  NetFSHandle* handle = HandleOf(*state);
  if (!handle) return;
  auto listing = NetFS_ListDirectory(handle, state->folder.c_str());
  // A damaged folder shows nothing and says why.
  if (!listing && NetFS_GetLastError() == kNetfsNotAContainer)
    ExplorerWarn(state->window, FileFailureText("Unable to open file", (handle->fullPath + state->folder).c_str(),
                                                NetFS_GetLastErrorText())
                                    .c_str());
  if (!listing || listing->content.size() < 4) return;  // a folder that cannot be listed shows nothing
  std::uint32_t count = 0;
  std::memcpy(&count, listing->content.data(), 4);
  // The content is a 4-byte count followed by the entries. The count is held to what the bytes can
  // contain: a count of 10 with room for 3 entries reads 3.
  const std::size_t fits = (listing->content.size() - 4) / sizeof(DirectoryEntry);
  count = static_cast<std::uint32_t>(std::min<std::size_t>(count, fits));
  for (std::uint32_t i = 0; i < count; ++i) {
    DirectoryEntry entry{};
    std::memcpy(&entry, listing->content.data() + 4 + i * sizeof(DirectoryEntry), sizeof entry);
    // Forces a terminator, so reading a name that fills its field stops inside the entry.
    entry.name[sizeof entry.name - 1] = '\0';
    if (IsExplorerItem(entry)) {
      entry.size = kSizeUnknown;
      entry.reserved0 |= kTimeUnfetched;
    }
    state->listing.push_back(entry);
  }
}

void UpdateUpButton(ExplorerState* state) {
  const HWND toolRow = state->request ? state->request->toolRow : nullptr;
  if (!toolRow) return;
  // Up is disabled only when the folder is the top one and ExplorerMode is 0.
  const bool top = CountPathComponents(state->folder) <= 1;
  EnableWindow(GetDlgItem(toolRow, kExplorerUpId), !top || ExplorerMode != 0);
}

}  // namespace

// The row keeps the entry's address as its item data, so the entry must stay where it is until the
// row is deleted. Texts are left to the callback, which ends in ExplorerCellText.
void AppendExplorerItem(ExplorerState* state, DirectoryEntry* entry, bool selected) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  item.iItem = static_cast<int>(SendMessageA(state->list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = LPSTR_TEXTCALLBACK;
  item.iImage = ExplorerIconIndex(*entry);
  item.lParam = reinterpret_cast<LPARAM>(entry);
  item.stateMask = LVIS_CUT | LVIS_SELECTED;
  // Plain folders are left out of the filter, since matching items may lie inside them. Other
  // entries that fail it are drawn dimmed by LVIS_CUT but stay in the list.
  const bool chosen = IsExplorerItem(*entry) || !IsFolderEntry(*entry);
  const char* filter = state->request ? state->request->typeFilter : nullptr;
  if (chosen && !ExplorerTypePasses(filter, TypePart(*entry))) item.state |= LVIS_CUT;
  if (selected) item.state |= LVIS_SELECTED;
  const int index = static_cast<int>(SendMessageA(state->list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return;
  // Inserting a row sets only its first column; the other three need their callback text set one
  // by one.
  for (int column = 1; column <= 3; ++column) {
    LVITEM cell{};
    cell.iSubItem = column;
    cell.pszText = LPSTR_TEXTCALLBACK;
    SendMessageA(state->list, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
  }
}

// The order matters: selected names are noted, rows removed, and only then is the listing
// replaced, because rows point into it. With reread false the entries in memory are only sorted
// and shown again.
void RefreshExplorerList(ExplorerState* state, bool reread) {
  if (!state || !state->list) return;
  RememberSelection(state);
  SendMessageA(state->list, LVM_DELETEALLITEMS, 0, 0);
  if (reread) ReadListing(state);
  UpdateUpButton(state);
  std::vector<DirectoryEntry*> order;
  for (DirectoryEntry& e : state->listing)
    if (Listed(e) && e.name[0]) order.push_back(&e);
  const int column = state->sortColumn;
  const bool descending = state->sortDescending != 0;
  std::stable_sort(order.begin(), order.end(), [&](const DirectoryEntry* a, const DirectoryEntry* b) {
    // Descending order swaps the arguments instead of negating the result, so equal entries still
    // compare as equal, as the sort requires.
    return descending ? CompareExplorerEntries(*b, *a, column) < 0 : CompareExplorerEntries(*a, *b, column) < 0;
  });
  for (DirectoryEntry* e : order) {
    const std::string name(EntryName(*e));
    const bool selected = std::any_of(state->selectedBefore.begin(), state->selectedBefore.end(),
                                      [&](const std::string& s) { return pl3::EqualsNoCase(s, name); });
    AppendExplorerItem(state, e, selected);
  }
}
