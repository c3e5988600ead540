// Dialog 1199 "Insert Symbol": the netlist's unplaced components ("Unplaced")
// and, on a board with net editing, the board's symbol definitions ("New");
// a component is mapped and placed, or a definition placed without one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core_utilities.h"
#include "app/start_values.h"
#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/designators.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/netlist_edits.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/symbol_mapping.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// These are also the tab indices, so Initialise must add the tabs in this order for Page to read
// them back.
constexpr int kUnplacedPage = 0;
constexpr int kNewPage = 1;

// LBS_NOTIFY makes the lists send the selection and double-click codes that Command acts on.
// LBS_HASSTRINGS is absent, so each item is the pointer passed to LB_ADDSTRING.
constexpr DWORD kListStyle =
    LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
// Both lists take the same place on the tab's page; the component list's
// header takes the top of it.
const DialogControl kControls[] = {
    {"SysTabControl32", kInsertSymbolTabsId, "", 4, 4, 292, 166, WS_TABSTOP | WS_CLIPSIBLINGS},
    {"LISTBOX", kComponentListId, "", 10, 22, 280, 122, kListStyle},
    {"LISTBOX", kDefinitionListId, "", 10, 22, 280, 122, kListStyle},
    {"BUTTON", kMapSymbolButtonId, "Map...", 10, 150, 50, 14, kPush},
    {"BUTTON", kDeleteSymbolButtonId, "Delete", 66, 150, 50, 14, kPush},
    {"BUTTON", kLoadDefinitionButtonId, "Load...", 10, 150, 50, 14, kPush},
    {"BUTTON", IDOK, "Place", 184, 176, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 242, 176, 50, 14, kPush},
};
const DialogTemplate kTemplate{nullptr, kInsertSymbolDialogId, "Insert Symbol", 0, 0, 300, 196,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The component placed last leaves the list: the next opening starts at the
// one that took its place.
int gRememberedIndex = 0;
void ResetRememberedIndex() { gRememberedIndex = 0; }
// The reset hook puts the remembered position back to the top of the list along with the program's
// other globals.
const bool gResetRegistered = pl3::RegisterGlobalReset(&ResetRememberedIndex);

// Null as long as no block is attached to the dialog, which is why Command and Notify test it
// before use.
InsertSymbolBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<InsertSymbolBlock*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}
const Tower* DesignOf(const InsertSymbolBlock& block) { return block.window ? block.window->design : nullptr; }
bool NetEditing(const InsertSymbolBlock& block) { return block.window && block.window->NetEditingEnabled; }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
// LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected, so callers test for a negative
// index.
int Selected(HWND dialog, int listId) {
  return static_cast<int>(SendMessageA(Item(dialog, listId), LB_GETCURSEL, 0, 0));
}
int Count(HWND dialog, int listId) { return static_cast<int>(SendMessageA(Item(dialog, listId), LB_GETCOUNT, 0, 0)); }
// Any answer other than the New tab, including -1 for no tab, counts as the Unplaced page.
int Page(HWND dialog) {
  return SendMessageA(Item(dialog, kInsertSymbolTabsId), TCM_GETCURSEL, 0, 0) == kNewPage ? kNewPage : kUnplacedPage;
}
int VisibleList(HWND dialog) { return Page(dialog) == kNewPage ? kDefinitionListId : kComponentListId; }

// Reads the selection of the list on the current page. It must be called after each change of
// page, content or selection made by code, because LB_SETCURSEL sends no LBN_SELCHANGE.
void EnableButtons(HWND dialog) {
  const BOOL chosen = Selected(dialog, VisibleList(dialog)) >= 0;
  EnableWindow(Item(dialog, IDOK), chosen);
  EnableWindow(Item(dialog, kDeleteSymbolButtonId), chosen);
}

// Map and Load take the same place in the template, so one is hidden whenever the other shows.
// Delete needs net editing as well as the Unplaced page.
void ShowPage(HWND dialog, const InsertSymbolBlock& block, int page) {
  const bool unplaced = page == kUnplacedPage;
  const auto show = [&](int id, bool on) { ShowWindow(Item(dialog, id), on ? SW_SHOW : SW_HIDE); };
  show(kComponentListId, unplaced);
  show(kComponentHeaderId, unplaced);
  show(kMapSymbolButtonId, unplaced);
  show(kDeleteSymbolButtonId, unplaced && NetEditing(block));
  show(kDefinitionListId, !unplaced);
  show(kLoadDefinitionButtonId, !unplaced);
  EnableButtons(dialog);
}

void AddTab(HWND tabs, int index, const char* text) {
  TCITEM tab{};
  tab.mask = TCIF_TEXT;
  // The cast is needed because TCITEM also serves for reading text back; inserting a tab doesn't
  // write to the string.
  tab.pszText = const_cast<char*>(text);
  SendMessageA(tabs, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab));
}

// The design's Symbol Definitions in natural order of their file names.
void FillDefinitionList(HWND dialog, const Tower* design) {
  std::vector<DefinitionListItem*> items;
  Tower* definitions = design ? GetChildTower(design, Type_SymbolDefinition) : nullptr;
  while (definitions && FindNextEntity(definitions)) {
    auto* item = new DefinitionListItem;
    // Each item needs a Tower of its own, since the walking one moves on with the next
    // FindNextEntity and is released after the loop.
    item->definition = DuplicateTower(definitions);
    // The assignment replaces whatever flags the walk had left on the copy's last level, leaving
    // these two.
    LastLevel(item->definition).flags = kLevelLast | kLevelPositioned;
    const char* name = GetNewestChildText(definitions, Type_FileName);
    // A missing and an empty file name are treated alike, so several entries may read "Unknown".
    item->fileName = name && *name ? name : "Unknown";
    items.push_back(item);
  }
  ReleaseTower(&definitions);
  // Sorting moves the pointers and not the items, so the string views taken from them stay valid.
  pl3::SortNamesNatural(items.begin(), items.end(),
                        [](const DefinitionListItem* item) { return std::string_view(item->fileName); });
  for (DefinitionListItem* item : items)
    SendMessageA(Item(dialog, kDefinitionListId), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

// Mapping may delete definitions the list shows: it is made again.
void RefillDefinitionList(HWND dialog, const Tower* design) {
  // The entries must be freed while the list still holds their pointers; after LB_RESETCONTENT
  // they could no longer be reached. The reset also drops the selection.
  FreeListEntries(dialog, kDefinitionListId);
  SendMessageA(Item(dialog, kDefinitionListId), LB_RESETCONTENT, 0, 0);
  FillDefinitionList(dialog, design);
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  if (!AttachDialogBlock(dialog, parameter, "InsertSymbolDlgProc")) return TRUE;
  auto* block = reinterpret_cast<InsertSymbolBlock*>(parameter);
  HWND tabs = Item(dialog, kInsertSymbolTabsId);
  AddTab(tabs, kUnplacedPage, "Unplaced");
  // Without net editing there is no second tab, so Page stays on Unplaced and the definition list,
  // though filled, is never shown.
  if (NetEditing(*block)) AddTab(tabs, kNewPage, "New");
  SendMessageA(tabs, TCM_SETCURSEL, kUnplacedPage, 0);
  // The tab's face lies under the lists and buttons on it.
  SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetUpComponentList(dialog, DesignOf(*block), true);
  FillDefinitionList(dialog, DesignOf(*block));
  // The list may have shrunk since the index was remembered: with 7 remembered and 3 components
  // left, the last one, index 2, is selected. The test for an empty list also keeps std::clamp
  // from getting an upper bound of -1.
  const int count = Count(dialog, kComponentListId);
  if (count > 0)
    SendMessageA(Item(dialog, kComponentListId), LB_SETCURSEL,
                 static_cast<WPARAM>(std::clamp(gRememberedIndex, 0, count - 1)), 0);
  // This follows the selection because ShowPage ends in EnableButtons, which reads it.
  ShowPage(dialog, *block, kUnplacedPage);
  SetFocus(Item(dialog, kComponentListId));
  // FALSE tells the dialog manager to leave the focus where SetFocus has just put it.
  return FALSE;
}

// Place leaves its result in the block and closes the dialog with IDOK; the placing itself starts
// in InsertSymbolFromNetlist once the dialog is gone. On either page a failed check leaves the
// dialog open and the block unchanged.
void Place(HWND dialog, InsertSymbolBlock& block) {
  if (Page(dialog) == kNewPage) {
    const int index = Selected(dialog, kDefinitionListId);
    const auto* item = reinterpret_cast<const DefinitionListItem*>(
        index < 0 ? 0 : SendMessageA(Item(dialog, kDefinitionListId), LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    if (!item || index < 0 || !TowerEntity(item->definition)) {
      MessageBeep(MB_ICONEXCLAMATION);
      return;
    }
    // An empty designator tells InsertSymbolFromNetlist that the definition is placed without a
    // component.
    block.designator.clear();
    // The block gets its own copy because the list's item is freed when the dialog is destroyed.
    block.definition = DuplicateTower(item->definition);
    EndDialog(dialog, IDOK);
    return;
  }
  const int index = Selected(dialog, kComponentListId);
  const ComponentListItem* item = ComponentAt(dialog, index);
  if (!item) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // A component without a definition reference is unmapped. A reference that leads nowhere, or to
  // something other than a Symbol Definition, gets the same message.
  Tower* definition = item->definition ? ResolveReferenceUnder(DesignOf(block), item->definition) : nullptr;
  if (!definition || TowerEntity(definition)->typeCode != Type_SymbolDefinition) {
    ReleaseTower(&definition);
    ShowMessage(dialog, "Selected symbol has not been mapped.", "Error");
    return;
  }
  // The placed component leaves the list; the next one takes its index.
  const int count = Count(dialog, kComponentListId);
  // With 5 components, placing index 2 remembers 2, where the next one will stand; placing the
  // last, index 4, remembers 3. Placing the sole component would give -1, which is raised to 0.
  gRememberedIndex = std::max(0, index == count - 1 ? index - 1 : index);
  // The string is copied before EndDialog because the item doesn't outlive the list.
  block.designator = item->designator;
  block.definition = definition;
  EndDialog(dialog, IDOK);
}

void DeleteSelected(HWND dialog, InsertSymbolBlock& block) {
  const int index = Selected(dialog, kComponentListId);
  const ComponentListItem* item = ComponentAt(dialog, index);
  if (!item) {
    MessageBeep(0);
    return;
  }
  if (ShowMessageEx(dialog, "Are you sure you want to delete this symbol, it will be removed from the netlist?",
                    "Delete Symbol", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // A copy is taken because the item may go with its list entry on LB_DELETESTRING, while the
  // designator is still needed for the netlist.
  const std::string designator = item->designator;
  SendMessageA(Item(dialog, kComponentListId), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  RemoveSymbolFromNetlist(designator.c_str());
  const int count = Count(dialog, kComponentListId);
  // The selection stays at the same index, now the following component, or moves to the new last
  // one: deleting index 4 of 5 selects 3.
  if (count > 0) SendMessageA(Item(dialog, kComponentListId), LB_SETCURSEL, static_cast<WPARAM>(std::min(index, count - 1)), 0);
  if (block.window && block.window->Window) RedrawView(block.window->Window);
  EnableButtons(dialog);
}

// Nothing changes when no definition was loaded. Otherwise the Tower and the file name must be
// copied into the new item before the loaded record is freed.
void LoadDefinition(HWND dialog) {
  LoadedSymbolDefinition* loaded = LoadAndInsertSymbolDefinition(dialog);
  if (!loaded) return;
  auto* item = new DefinitionListItem;
  item->definition = DuplicateTower(loaded->definition);
  const char* name = GetNewestChildText(loaded->definition, Type_FileName);
  item->fileName = name && *name ? name : "Unknown";
  FreeLoadedSymbolDefinition(loaded);
  HWND list = Item(dialog, kDefinitionListId);
  // The list has no LBS_SORT, so the new definition goes to the end, outside the natural order,
  // until the list is next refilled. It is selected at once, ready for Place.
  const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  EnableButtons(dialog);
}

void Map(HWND dialog, InsertSymbolBlock& block) {
  // The refill is needed only when MapSelectedComponent reports success; otherwise the definition
  // list and its selection are kept.
  if (MapSelectedComponent(dialog, DesignOf(block))) RefillDefinitionList(dialog, DesignOf(block));
  EnableButtons(dialog);
}

// A double click on a component: an unmapped one is mapped, a mapped one placed.
void DoubleClicked(HWND dialog, InsertSymbolBlock& block) {
  // An item with a definition reference goes to Place, which still checks that the reference
  // resolves.
  const ComponentListItem* item = ComponentAt(dialog, Selected(dialog, kComponentListId));
  if (!item) return;
  if (item->definition)
    Place(dialog, block);
  else
    Map(dialog, block);
}

INT_PTR Command(HWND dialog, WPARAM wParam) {
  InsertSymbolBlock* block = BlockOf(dialog);
  if (!block) return FALSE;
  // The low word is the control's id and the high word its notification code, which matters here
  // only for the two lists.
  switch (LOWORD(wParam)) {
    case kComponentListId:
      if (HIWORD(wParam) == LBN_SELCHANGE) EnableButtons(dialog);
      if (HIWORD(wParam) == LBN_DBLCLK) DoubleClicked(dialog, *block);
      return TRUE;
    case kDefinitionListId:
      if (HIWORD(wParam) == LBN_SELCHANGE) EnableButtons(dialog);
      return TRUE;
    case kMapSymbolButtonId: Map(dialog, *block); return TRUE;
    case kDeleteSymbolButtonId: DeleteSelected(dialog, *block); return TRUE;
    case kLoadDefinitionButtonId: LoadDefinition(dialog); return TRUE;
    case IDOK: Place(dialog, *block); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR Notify(HWND dialog, const NMHDR* note) {
  InsertSymbolBlock* block = BlockOf(dialog);
  if (!block || !note) return FALSE;
  // TCN_SELCHANGE arrives after the tab has changed, so Page already gives the new one. Other
  // notifications are offered to the component list's header.
  if (static_cast<int>(note->idFrom) == kInsertSymbolTabsId && note->code == TCN_SELCHANGE) {
    ShowPage(dialog, *block, Page(dialog));
    SetFocus(Item(dialog, VisibleList(dialog)));
    return TRUE;
  }
  return OnComponentHeaderNotify(dialog, note) ? TRUE : FALSE;
}

}  // namespace

INT_PTR CALLBACK InsertSymbolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  // List messages common to the symbol dialogs are answered here first, and the switch gets the
  // rest.
  if (HandleSymbolListMessage(dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_NOTIFY: return Notify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: return Command(dialog, wParam);
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY:
      // The items go with the lists, whether or not they report each one.
      FreeListEntries(dialog, kComponentListId);
      FreeListEntries(dialog, kDefinitionListId);
      // The widths are saved while the dialog is being destroyed, so they are kept however it was
      // closed.
      SaveColumnWidths(kComponentColumnSet);
      return FALSE;
    default: return FALSE;
  }
}

// Returns what StartSymbolPlacement reports, or 0 when there is no design, the dialog was
// cancelled or nothing was chosen. The definition in the block belongs to this function, which
// releases it after placement has started.
int InsertSymbolFromNetlist(HWND window) {
  (void)kRegistered;
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  InsertSymbolBlock block;
  block.window = w;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kInsertSymbolDialogId), window,
                                         &InsertSymbolDlgProc, reinterpret_cast<LPARAM>(&block));
  int started = 0;
  if (result == IDOK && block.definition)
    started = StartSymbolPlacement(window, block.definition, block.designator.empty() ? nullptr : block.designator.c_str());
  ReleaseTower(&block.definition);
  return started;
}
