// Dialog 1061 "Component Bin": the chooser of the "Symbol..." command over
// the symbol definitions of the schematic (used ones in red, special-function
// ones in green), with "Load New...", "Delete" for an unused definition and
// "Show Usage..." (dialog 1141 "Definition Usage") for a used one.
#include <cstdio>
#include <string>

#include "edit/placed_symbol_parts.h"
#include "objects/attribute_services.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "schematic/component_bin_dialog.h"
#include "schematic/component_bin_seams.h"
#include "schematic/schematic_records.h"
#include "schematic/symbol_loading.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr int kBinDialogId = 1061;
constexpr int kUsageDialogId = 1141;
constexpr int kDefinitionList = 3182;
constexpr int kDeleteButton = 471;
constexpr int kShowUsageButton = 3264;
constexpr int kLoadNewButton = 3263;
constexpr int kUsageList = 3183;
// The height of a list row in pixels, as WM_MEASUREITEM reports it.
constexpr int kRowHeight = 14;
constexpr std::uint16_t kTypeSymbolName = 214;

// LBS_HASSTRINGS makes the owner-drawn list keep the names itself. LBS_SORT can then order them
// without WM_COMPAREITEM, and the item data stays free for the ComponentBinChoice.
const DialogControl kBinControls[] = {
    {"LISTBOX", kDefinitionList, "", 7, 7, 140, 150,
     LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 155, 7, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 155, 25, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kDeleteButton, "Delete", 155, 55, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kShowUsageButton, "Show Usage...", 155, 73, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kLoadNewButton, "Load New...", 155, 103, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kBinDialog{nullptr, kBinDialogId, "Component Bin", 0, 0, 222, 164,
                                DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kBinControls};
const bool kBinRegistered = pl3::RegisterDialogTemplate(&kBinDialog);

const DialogControl kUsageControls[] = {
    {"LISTBOX", kUsageList, "", 7, 7, 150, 100, WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 57, 113, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kUsageDialog{nullptr, kUsageDialogId, "Definition Usage", 0, 0, 164, 134,
                                  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kUsageControls};
const bool kUsageRegistered = pl3::RegisterDialogTemplate(&kUsageDialog);

// The dialog is modal: one run at a time.
struct BinRun {
  // Borrowed from the caller for the length of the run.
  const Tower* schematic = nullptr;
  // A Tower owned by the run until RunComponentBinDialog hands it to its caller. It is set only
  // just before the dialog ends with 1.
  Tower* result = nullptr;
};
// Shared by the dialog procedures and their helpers. The two functions that open a dialog save it
// first and restore it afterwards.
BinRun g_bin;

std::uint32_t Ref(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// Calls f(page, symbol) for each placed symbol of the schematic whose symbol
// record names the definition.
template <typename F>
void EachUse(const Tower* schematic, const Tower* definition, F&& f) {
  // A definition is matched by its node reference, not by name. A zero reference ends the search
  // at once, so that it cannot match a symbol record whose definition field is zero.
  const std::uint32_t ref = Ref(definition);
  if (!ref) return;
  ForEachChild(schematic, Type_Page, [&](const Tower* page) {
    ForEachChild(page, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      const std::uint8_t* record = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, sizeof(SchematicSymbolRecord));
      if (record && ReadU32(record, offsetof(SchematicSymbolRecord, definition)) == ref) f(page, symbol);
    });
  });
}

// The answer covers all pages of the schematic, and the walk goes on to the end even after a first
// use is found.
bool IsDefinitionUsed(const Tower* schematic, const Tower* definition) {
  bool used = false;
  EachUse(schematic, definition, [&](const Tower*, const Tower*) { used = true; });
  return used;
}

HWND List(HWND dialog) { return GetDlgItem(dialog, kDefinitionList); }

// Gives null for no selection, as LB_GETCURSEL then returns -1, and for an index the list refuses.
// The entry still belongs to the list, so callers must not free it.
ComponentBinChoice* ChoiceAt(HWND dialog, int index) {
  if (index < 0) return nullptr;
  const LRESULT data = SendMessageA(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<ComponentBinChoice*>(data);
}

int Selected(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCURSEL, 0, 0)); }

// The used flag is worked out once, when the entry is made. It drives the colour and the buttons,
// while DeleteSelected tests for use again.
void AddEntry(HWND dialog, const Tower* definition) {
  auto* choice = new ComponentBinChoice;
  choice->used = IsDefinitionUsed(g_bin.schematic, definition) ? 1 : 0;
  choice->special = IsSpecialFunctionSymbol(definition) ? 1 : 0;
  choice->name = PlacedChildText(definition, kTypeSymbolName);
  choice->definition = DuplicateTower(definition);
  HWND list = List(dialog);
  // The list is sorted, so the new entry can land anywhere; the returned index is the one that
  // must get the item data.
  const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice->name.c_str()));
  // Without a list entry no WM_DELETEITEM will ever free the choice, so it is freed here.
  if (at < 0) {
    ReleaseTower(&choice->definition);
    delete choice;
    return;
  }
  SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(choice));
}

// "Delete" is on for an unused definition and "Show Usage..." for a used one; with no selection
// both are off. "OK" is always switched on here, so a caller with an empty list must switch it off
// after this call, not before.
void OnSelectionChange(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  const ComponentBinChoice* choice = ChoiceAt(dialog, Selected(dialog));
  EnableWindow(GetDlgItem(dialog, kDeleteButton), choice && !choice->used);
  EnableWindow(GetDlgItem(dialog, kShowUsageButton), choice && choice->used);
}

void OnInit(HWND dialog) {
  ForEachChild(g_bin.schematic, Type_SchematicSymbolDefinition, [&](const Tower* definition) {
    // Symbols that serve as net name graphics are left out of the list.
    if (!IsNetNameGraphicSymbol(definition)) AddEntry(dialog, definition);
  });
  const bool any = SendMessageA(List(dialog), LB_GETCOUNT, 0, 0) > 0;
  if (any) SendMessageA(List(dialog), LB_SETCURSEL, 0, 0);
  OnSelectionChange(dialog);
  // With nothing to choose "OK" stays off.
  if (!any) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  SetFocus(List(dialog));
}

void Choose(HWND dialog) {
  const ComponentBinChoice* choice = ChoiceAt(dialog, Selected(dialog));
  if (!choice) return;
  // The result has to be a duplicate, because the entry's own Tower is released when the closing
  // dialog destroys its list.
  g_bin.result = DuplicateTower(choice->definition);
  EndDialog(dialog, 1);
}

void DeleteSelected(HWND dialog) {
  const int index = Selected(dialog);
  ComponentBinChoice* choice = ChoiceAt(dialog, index);
  // A used definition is never deleted, whatever enabled the button.
  if (!choice || IsDefinitionUsed(g_bin.schematic, choice->definition)) return;
  // The pane is told first, while the definition still exists for it to look at.
  ComponentBinRemoveDefinition(choice->definition);
  // The deletion goes through a second Tower. The entry keeps its own, which WM_DELETEITEM
  // releases later.
  Tower* doomed = DuplicateTower(choice->definition);
  DeleteEntity(doomed);
  ReleaseTower(&doomed);
  HWND list = List(dialog);
  // This sends WM_DELETEITEM, which frees the choice, so `choice` must not be used from here on.
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  const int left = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  // The selection stays at the same index, or moves to the last entry when the last one was
  // deleted: deleting index 3 of four entries leaves three and selects 2.
  if (left > 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index < left ? index : left - 1), 0);
  OnSelectionChange(dialog);
  if (left == 0) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  ClearSchematicUndoHistory();
}

// A newly loaded definition counts as chosen at once and closes the dialog. Its Tower passes to
// the run without being duplicated. When nothing was loaded the dialog stays open.
void LoadNew(HWND dialog) {
  Tower* loaded = ChooseSymbolDefinition(dialog, g_bin.schematic);
  if (!loaded) return;
  g_bin.result = loaded;
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK UsageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* definition = reinterpret_cast<const Tower*>(lParam);
      HWND list = GetDlgItem(dialog, kUsageList);
      EachUse(g_bin.schematic, definition, [&](const Tower* page, const Tower* symbol) {
        const char* designator = GetAttributeValue(symbol, LocatorKind_Designator);
        char line[64];
        // A symbol without a designator is listed by its page instead, such as "Unpackaged (Page
        // 2)". The line is filled only in this case, and the test below chooses it under the same
        // condition.
        if (!designator || !*designator)
          std::snprintf(line, sizeof line, "Unpackaged (Page %u)", GetPageNumber(page));
        const char* text = designator && *designator ? designator : line;
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      });
      return TRUE;
    }
    case WM_COMMAND:
      // There is no Cancel button, but Escape and the close box still arrive as IDCANCEL.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void DrawComponentBinItem(const DRAWITEMSTRUCT* item) {
  // Windows sends the item number -1 when an empty list gets or loses the focus; there is no entry
  // to draw then.
  if (!item || item->itemID == static_cast<UINT>(-1) || !item->itemData) return;
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return;
  const auto* choice = reinterpret_cast<const ComponentBinChoice*>(item->itemData);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The whole row is painted again for every action. DrawFocusRect works by XOR, so drawing it
  // over an old focus rectangle would erase it.
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  COLORREF colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  // These colours replace the highlight text colour as well, so a used definition stays red while
  // selected. The order of the two tests makes green win.
  if (choice->used) colour = RGB(255, 0, 0);
  if (choice->special) colour = RGB(0, 160, 0);
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, colour);
  RECT text = item->rcItem;
  text.left += 2;
  // DT_NOPREFIX draws an "&" in a name as it is instead of underlining the next letter.
  DrawTextA(item->hDC, choice->name.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR CALLBACK ComponentBinDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog);
      return FALSE;  // the focus is given to the list
    // For a list with rows of fixed height this message comes before WM_INITDIALOG, so the answer
    // must not depend on anything OnInit sets up.
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight;
      return TRUE;
    case WM_DRAWITEM:
      DrawComponentBinItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    // The one place where the choice of a listed entry is freed. It runs for a deleted entry and
    // for those left when the list is destroyed.
    case WM_DELETEITEM: {
      auto* deleted = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      auto* choice = reinterpret_cast<ComponentBinChoice*>(deleted->itemData);
      if (choice) ReleaseTower(&choice->definition);
      delete choice;
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDefinitionList:
          if (HIWORD(wParam) == LBN_SELCHANGE) OnSelectionChange(dialog);
          if (HIWORD(wParam) == LBN_DBLCLK) Choose(dialog);
          return TRUE;
        case IDOK: Choose(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case kDeleteButton: DeleteSelected(dialog); return TRUE;
        case kShowUsageButton: {
          const ComponentBinChoice* choice = ChoiceAt(dialog, Selected(dialog));
          if (choice) ShowDefinitionUsage(dialog, g_bin.schematic, choice->definition);
          return TRUE;
        }
        case kLoadNewButton: LoadNew(dialog); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}

Tower* RunComponentBinDialog(HWND owner, const Tower* schematic) {
  (void)kBinRegistered;
  if (!TowerEntity(schematic)) return nullptr;
  // The earlier state is put back after the run, so a run started inside another does not disturb
  // it.
  const BinRun saved = g_bin;
  g_bin = BinRun{schematic, nullptr};
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kBinDialogId), owner, &ComponentBinDlgProc, 0);
  Tower* chosen = g_bin.result;
  g_bin = saved;
  // The chosen definition goes to the caller, who must release it; after any other ending nothing
  // is handed over.
  if (result != 1) ReleaseTower(&chosen);
  return chosen;
}

void ShowDefinitionUsage(HWND owner, const Tower* schematic, const Tower* definition) {
  (void)kUsageRegistered;
  if (!TowerEntity(schematic) || !TowerEntity(definition)) return;
  const BinRun saved = g_bin;
  // Only the schematic is replaced: a result already held by a surrounding run is left alone. The
  // usage dialog can therefore be opened from the bin or by itself.
  g_bin.schematic = schematic;
  DialogBoxParam(nullptr, MAKEINTRESOURCE(kUsageDialogId), owner, &UsageDlgProc,
                 reinterpret_cast<LPARAM>(definition));
  g_bin = saved;
}
