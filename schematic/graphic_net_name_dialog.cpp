/*
 * Runs a modal dialog that pairs a net name with a graphic symbol and hands both back in the
 * caller's choice. ShowGraphicNetNameDialog puts its arguments into g_run, which the button
 * handlers read. Browse gets a symbol through the replaceable chooser, has it checked and prepared
 * by AcceptNetNameGraphicSymbol, and keeps it in g_run. OK passes that symbol to the caller, while
 * other endings delete it; either way g_run is cleared for the next run.
 */
#include "schematic/graphic_net_name_dialog.h"

#include <cstring>
#include <string>

#include "app/core_utilities.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/real_size.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/seams.h"
#include "store/tower.h"

GraphicSymbolChooser GraphicNetNameChooser = &ChooseAndOpenStoreItem;

namespace {

constexpr int kDialogId = 1035;
constexpr int kNetNameEdit = 3109;
constexpr int kBrowseButton = 474;
constexpr int kLibraryText = 3129;
constexpr int kFileNameText = 3130;
constexpr std::uint16_t kTypeFonts = 5;
constexpr std::uint32_t kTextSizeOffset = 48;     // a text record's explicit size
constexpr std::uint32_t kLocatorSizeOffset = 84;  // a locator's explicit text size

const DialogControl kControls[] = {
    {"STATIC", -1, "Net Name", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kNetNameEdit, "", 60, 7, 130, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kBrowseButton, "Browse...", 196, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"STATIC", -1, "Library", 7, 28, 50, 10, SS_LEFT},
    {"STATIC", kLibraryText, "", 60, 28, 186, 10, SS_LEFT},
    {"STATIC", -1, "File Name", 7, 42, 50, 10, SS_LEFT},
    {"STATIC", kFileNameText, "", 60, 42, 186, 10, SS_LEFT},
    {"BUTTON", IDOK, "OK", 70, 60, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 130, 60, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kDialog{nullptr, kDialogId, "Graphical Net Name", 0, 0, 253, 82,
                             DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kDialog);

// The dialog is modal: one run at a time.
struct DialogRun {
  const Tower* schematic = nullptr;
  GraphicNetNameChoice* choice = nullptr;
  Tower* loaded = nullptr;  // the symbol kept by the last accepted "Browse..."
};
DialogRun g_run;

// A global reset puts the default chooser back and forgets the run, so neither carries over.
const bool kResetRegistered = pl3::RegisterGlobalReset([] {
  GraphicNetNameChooser = &ChooseAndOpenStoreItem;
  g_run = DialogRun{};
});

void Refuse(HWND dialog, const char* text) { ShowMessageEx(dialog, text, "Error", MB_OK | MB_ICONEXCLAMATION); }

// A bounded copy of the newest child text of the code; empty when missing.
std::string ChildText(const Tower* t, std::uint16_t code) {
  Tower* child = GetChildTower(t, code);
  Entity* e = child ? FindNextEntity(child) : nullptr;
  ReleaseTower(&child);
  if (!e) return {};
  const char* bytes = reinterpret_cast<const char*>(EntityPayload(e));
  return std::string(bytes, strnlen(bytes, e->payloadSize));
}

// Deletes the records of the code anywhere under t.
void DeleteRecordsBelow(const Tower* t, std::uint16_t code) {
  // Matching children are deleted before the descent, so the recursion only enters records that
  // stay.
  DeleteChildEntities(t, code);
  Tower* children = GetAllChildrenTower(t);
  while (children && FindNextEntity(children)) DeleteRecordsBelow(children, code);
  ReleaseTower(&children);
}

// Writes the real size of each indexed text and locator into its explicit
// size and clears its size-from-table flag.
void FreezeSizes(const Tower* symbol) {
  struct Sized { std::uint16_t type; std::uint32_t offset; };
  // The two record types differ only in where the explicit size lies; the flags at 2 and the size
  // index at 4 are read alike in both.
  for (Sized s : {Sized{Type_Text, kTextSizeOffset}, Sized{Type_AttributeLocator, kLocatorSizeOffset}}) {
    Tower* items = GetChildTower(symbol, s.type);
    while (items && FindNextEntity(items)) {
      // The four bytes of the size must fit as well, so a text needs 52 bytes and a locator 88;
      // shorter records are passed over.
      std::uint8_t* p = PayloadOfAtLeast(TowerEntity(items), s.offset + 4);
      if (!p || !(ReadU16(p, 2) & kSizeByIndex)) continue;
      // The size is looked up before the flag is cleared, because the index only has a meaning
      // while the flag is set. A second pass finds the flag gone and changes nothing.
      WriteI32(p, s.offset, ReturnRealSize(kTypeFonts, ReadU32(p, 4), 0));
      WriteU16(p, 2, static_cast<std::uint16_t>(ReadU16(p, 2) & ~kSizeByIndex));
    }
    ReleaseTower(&items);
  }
}

// The item's own name: the item path's last part.
std::string ItemName(const std::string& path) {
  // "Power\VCC" gives "VCC"; a path without a backslash is returned whole.
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RemoveLoaded(Tower** symbol) {
  if (!*symbol) return;
  DeleteEntity(*symbol);
  ReleaseTower(symbol);
}

void Browse(HWND dialog) {
  StoreItemChoice* chosen = GraphicNetNameChooser(dialog, "schematicsymbol", 1, g_run.schematic);
  if (!chosen) return;
  Tower* symbol = chosen->document;
  // The symbol is taken out of the choice, and the name copied, before the choice is freed, since
  // both are used further down.
  chosen->document = nullptr;
  const std::string name = ItemName(chosen->name);
  FreeStoreItemChoice(chosen);
  if (!symbol) return;
  // A refused symbol is deleted here, while one accepted earlier stays loaded.
  if (!AcceptNetNameGraphicSymbol(dialog, symbol)) {
    RemoveLoaded(&symbol);
    return;
  }
  // The symbol's name is only a suggestion: a net name already in the field is kept.
  if (GetWindowTextLength(GetDlgItem(dialog, kNetNameEdit)) == 0) SetDlgItemText(dialog, kNetNameEdit, name.c_str());
  SetDlgItemText(dialog, kFileNameText, ChildText(symbol, kTypeSymbolFileName).c_str());
  SetDlgItemText(dialog, kLibraryText, pl3::DisplayPath(ChildText(symbol, kTypeSymbolLibraryName)).c_str());
  // The earlier symbol is dropped only now, after the new one has been accepted, so a cancelled or
  // refused Browse keeps the previous choice.
  RemoveLoaded(&g_run.loaded);  // a symbol chosen before is replaced
  g_run.loaded = symbol;
}

void Accept(HWND dialog) {
  // Both checks leave the dialog open. This is the one place that ends it with 1, so that result
  // means that a symbol is loaded and the name has been copied.
  if (GetWindowTextLength(GetDlgItem(dialog, kNetNameEdit)) == 0) {
    Refuse(dialog, "You must enter a net name");
    return;
  }
  if (!g_run.loaded) {
    Refuse(dialog, "You must load a symbol");
    return;
  }
  GetDlgItemText(dialog, kNetNameEdit, g_run.choice->netName, kGraphicNetNameBufferSize);
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK GraphicNetNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetDlgItemText(dialog, kNetNameEdit, g_run.choice->netName);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case kBrowseButton: Browse(dialog); return TRUE;
    case IDOK: Accept(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Despite the const pointer the symbol's records are changed: its sizes are made explicit and
// records of one group are deleted. A refused symbol is left as it was.
int AcceptNetNameGraphicSymbol(HWND owner, const Tower* symbol) {
  if (!symbol || !IsNetNameGraphicSymbol(symbol)) {
    ShowMessage(owner, "The symbol you have selected is of an invalid type. Please select a net name graphic symbol",
                "Error loading net name graphic symbol");
    return 0;
  }
  DeleteRecordsBelow(symbol, kTypeDontReloadGroup);
  FreezeSizes(symbol);
  return 1;
}

int ShowGraphicNetNameDialog(HWND owner, const Tower* schematic, GraphicNetNameChoice* choice) {
  (void)kRegistered;
  (void)kResetRegistered;
  // Must be set before the dialog opens, since WM_INITDIALOG already reads the choice.
  g_run = DialogRun{schematic, choice, nullptr};
  // The caller's name is shown in the edit field first, so it is given an end before it is read.
  choice->netName[kGraphicNetNameBufferSize - 1] = '\0';
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kDialogId), owner, &GraphicNetNameDlgProc, 0);
  // Covers Cancel and a dialog that failed to open. The symbol field of the choice is not written
  // then.
  if (result != 1) {
    RemoveLoaded(&g_run.loaded);
    g_run = DialogRun{};
    return 0;
  }
  // From here the symbol belongs to the caller; clearing g_run only drops the pointer.
  choice->symbol = g_run.loaded;
  g_run = DialogRun{};
  return 1;
}
