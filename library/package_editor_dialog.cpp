// Dialog 1034, "New Package" or "Edit Package Information": the package's
// name, value, default designator, pin count and footprint, checked in a
// fixed order and written as the package's attributes.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialog_routines.h"
#include "app/settings_block.h"
#include "library/package_editor.h"
#include "objects/attribute_services.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "store/document_titles.h"
#include "store/tower.h"

namespace {

const DialogControl kPackageInfoControls[] = {
    {"STATIC", -1, "Name", 7, 9, 70, 9, SS_LEFT},
    {"EDIT", kPackageInfoName, "", 80, 7, 150, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Value", 7, 26, 70, 9, SS_LEFT},
    {"EDIT", kPackageInfoValue, "", 80, 24, 150, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Default Designator", 7, 43, 70, 9, SS_LEFT},
    {"EDIT", kPackageInfoDesignator, "", 80, 41, 150, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Number Of Pins", 7, 60, 70, 9, SS_LEFT},
    {"EDIT", kPackageInfoPins, "", 80, 58, 60, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Footprint", 7, 77, 70, 9, SS_LEFT},
    {"EDIT", kPackageInfoFootprint, "", 80, 75, 150, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kPackageInfoBrowse, "Browse...", 235, 75, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kPackageInfoStripPath, "Strip default library path from filename", 80, 93, 200, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 175, 110, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 235, 110, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// The caption is the one for a new package. ShowExisting replaces it when the block already holds
// a package.
const DialogTemplate kPackageInfoTemplate{nullptr, kPackageInfoDialogId, "New Package", 0, 0, 292, 131,
                                          DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kPackageInfoControls};
const bool kPackageInfoRegistered = pl3::RegisterDialogTemplate(&kPackageInfoTemplate);

constexpr char kNoName[] = "You must enter a name for the package";
constexpr char kNoDesignator[] = "You must enter a default designator for the package";
constexpr char kNoPins[] = "You must enter a pin number count greater than zero";

// The block pointer that InitialiseDialog stored in the dialog's user slot. It is null until
// WM_INITDIALOG has run, which is why OnOk tests it.
PackageInfoBlock* InfoOf(HWND dialog) {
  return reinterpret_cast<PackageInfoBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The field's text, at most `limit` characters: a longer text is cut there.
std::string FieldText(HWND dialog, int id, std::size_t limit) {
  // One byte more than the limit leaves room for the terminator: for a limit of 255 the buffer is
  // 256 bytes and GetDlgItemTextA copies at most 255 characters. The zero fill makes an empty
  // field read as an empty string.
  std::vector<char> buffer(limit + 1, '\0');
  GetDlgItemTextA(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
  buffer[limit] = '\0';
  return buffer.data();
}

// A block without a package means a new one is being made. OnOk has to ask for this limit before
// it stores the new root in info->package, or a long new name would be cut at 255 instead of 4095.
std::size_t NameLimit(const PackageInfoBlock* info) {
  return info && info->package ? kPackageTextLimit : kPackageNewNameLimit;
}

// A null text, as from an attribute lookup that finds nothing, empties the field.
void SetField(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text ? text : ""); }

// The footprint is a path (a library and the item in it): its field shows it
// as a person writes paths and reads back, in the program's form, what it
// was given or what was typed over it.
std::string gFootprintShown;
// The remembered path outlives a single dialog, so the global reset has to clear it as well.
void ResetFootprintShown() { gFootprintShown.clear(); }
const bool gFootprintShownReset = pl3::RegisterGlobalReset(&ResetFootprintShown);

// Remembers the program's form together with what the field displays, because OnOk hands the
// remembered path to GetDlgItemPath. Text put into this field by another route would leave the two
// out of step.
void ShowFootprint(HWND dialog, const std::string& programPath) {
  gFootprintShown = programPath;
  pl3::SetDlgItemPath(dialog, kPackageInfoFootprint, programPath);
}

void ShowExisting(HWND dialog, const PackageInfoBlock& info) {
  SetWindowTextA(dialog, "Edit Package Information");
  SetDlgItemTextA(dialog, kPackageInfoPins, std::to_string(info.pinCount).c_str());
  // The count is shown but cannot be typed over. OnOk still reads the disabled field, so the same
  // number passes its check and goes back into the block.
  EnableWindow(GetDlgItem(dialog, kPackageInfoPins), FALSE);
  SetField(dialog, kPackageInfoDesignator, GetAttributeValue(info.package, kAttributeDesignatorName));
  SetField(dialog, kPackageInfoValue, GetUserAttributeValue(info.package, "VALUE"));
  SetField(dialog, kPackageInfoName, GetUserAttributeValue(info.package, "NAME"));
  const char* footprint = GetUserAttributeValue(info.package, "FOOTPRINT");
  ShowFootprint(dialog, footprint ? footprint : "");
}

void InitialiseDialog(HWND dialog, PackageInfoBlock* info) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(info));
  // Must come before ShowExisting, which sets the path again. For a new package nothing sets it,
  // and a path left from an earlier dialog would otherwise be taken as the one shown here.
  gFootprintShown.clear();
  // Nine digits keep the pin count at 999999999 or less, which fits the 32-bit pinCount and cannot
  // overflow strtoul.
  const int limits[][2] = {{kPackageInfoName, static_cast<int>(NameLimit(info))},
                           {kPackageInfoValue, static_cast<int>(kPackageTextLimit)},
                           {kPackageInfoDesignator, static_cast<int>(kPackageTextLimit)},
                           {kPackageInfoFootprint, static_cast<int>(kPackageTextLimit)},
                           {kPackageInfoPins, 9}};
  // EM_LIMITTEXT restrains typing but not text set by the program, so OnOk cuts the texts to their
  // limits again.
  for (const auto& [id, limit] : limits) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  if (info && info->package) ShowExisting(dialog, *info);
  CheckDlgButton(dialog, kPackageInfoStripPath, BST_CHECKED);
  for (int id : {kPackageInfoValue, kPackageInfoName, kPackageInfoDesignator})
    InstallFontCharFilter(GetDlgItem(dialog, id));
  SetFocus(GetDlgItem(dialog, kPackageInfoName));
}

// Deletes the entity that SetUserAttribute hands back, so that no attribute with an empty value
// stays behind. Releasing the tower is a separate step, which gives up the handle and not the
// record.
void RemoveUserAttribute(const Tower* package, const char* name) {
  Tower* replaced = SetUserAttribute(package, name, "");
  if (replaced) DeleteEntity(replaced);
  ReleaseTower(&replaced);
}

// Here the handle alone is released; the attribute stays under the package.
void PutUserAttribute(const Tower* package, const char* name, const std::string& value) {
  Tower* attribute = SetUserAttribute(package, name, value.c_str());
  ReleaseTower(&attribute);
}

// A new package's root: an empty 11006 at the top of the store.
Tower* NewPackageRoot() {
  // The type code is filled in before the insertion, so the entity enters the store already typed.
  // The handle is not released here: OnOk passes it on in info->package, and it belongs to whoever
  // holds the block.
  Tower* package = NewTower(0);
  LastLevel(package).typeCode = Type_PackageDefinition;
  InsertAtLastLevel(package, 0);
  return package;
}

// Refuses with the message and the focus on the field; true when refused.
bool Refuse(HWND dialog, bool failed, const char* text, int field) {
  if (!failed) return false;
  MessageBox(dialog, text, "Error", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, field));
  return true;
}

// Reads and checks every field before it changes anything, so a refusal leaves the package as it
// was and the dialog open with the texts still in it.
void OnOk(HWND dialog) {
  PackageInfoBlock* info = InfoOf(dialog);
  if (!info) return;
  const std::string name = FieldText(dialog, kPackageInfoName, NameLimit(info));
  const std::string value = FieldText(dialog, kPackageInfoValue, kPackageTextLimit);
  const std::string designator = FieldText(dialog, kPackageInfoDesignator, kPackageTextLimit);
  const std::string footprint =
      pl3::GetDlgItemPath(dialog, kPackageInfoFootprint, gFootprintShown).substr(0, kPackageTextLimit);
  const std::string pinsText = FieldText(dialog, kPackageInfoPins, 9);
  // Empty text and text that is no number both read as 0, so the one test for zero covers them
  // along with a typed "0".
  const unsigned long pins = std::strtoul(pinsText.c_str(), nullptr, 10);
  // The || chain stops at the first refusal, so one message appears at a time: with both name and
  // pin count empty, the name is asked for first.
  if (Refuse(dialog, name.empty(), kNoName, kPackageInfoName) ||
      Refuse(dialog, designator.empty(), kNoDesignator, kPackageInfoDesignator) ||
      Refuse(dialog, pins == 0, kNoPins, kPackageInfoPins))
    return;
  if (!info->package) {
    info->package = NewPackageRoot();
  } else {
    // The old attributes have to go first. The designator is inserted rather than replaced, so a
    // second one would appear beside the old, and an emptied Value or Footprint is not written
    // below, so its old text would survive.
    DeleteAttributesOfKind(info->package, kAttributeDesignatorName);
    for (const char* old : {"VALUE", "FOOTPRINT", "NAME"}) RemoveUserAttribute(info->package, old);
  }
  info->pinCount = static_cast<std::uint32_t>(pins);
  Tower* designatorAttribute = InsertAttributeWithId(info->package, kAttributeDesignatorName, designator.c_str(), 1, 0);
  ReleaseTower(&designatorAttribute);
  // An empty value, like an empty footprint, leaves the package without that attribute. The name
  // needs no such test because it was checked above.
  if (!value.empty()) PutUserAttribute(info->package, "VALUE", value);
  PutUserAttribute(info->package, "NAME", name);
  if (!footprint.empty()) PutUserAttribute(info->package, "FOOTPRINT", footprint);
  EndDialog(dialog, 1);
}

// "Browse...": a PCB symbol of a library; the library folder cut off the
// front when asked.
void OnBrowse(HWND dialog) {
  // A null choice, as on cancelling, leaves the footprint field as it was.
  StoreItemChoice* choice = ChooseStoreItem(dialog, "pcbsymbol", 1, 1, nullptr);
  if (!choice) return;
  std::string library = choice->containerPath;
  const char* folder = Settings ? Settings->LibraryPath : nullptr;
  if (IsDlgButtonChecked(dialog, kPackageInfoStripPath) == BST_CHECKED && folder && *folder &&
      pl3::StartsWithNoCase(library, folder)) {
    // With the folder "C:\Lib" and the library "c:\lib\ttl.lib" the cut starts at 6, steps over
    // the backslash to 7 and leaves "ttl.lib". The comparison ignores case, so the length is taken
    // from the folder and not from a search.
    std::size_t cut = std::string(folder).size();
    while (cut < library.size() && library[cut] == '\\') ++cut;
    library.erase(0, cut);
  }
  // Library and item are joined into one path and cut to the same limit that OnOk applies. The
  // choice is freed after this, since its name is still needed here.
  ShowFootprint(dialog, (library + choice->name).substr(0, kPackageTextLimit));
  FreeStoreItemChoice(choice);
}

}  // namespace

INT_PTR CALLBACK EditPackageInformationDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitialiseDialog(dialog, reinterpret_cast<PackageInfoBlock*>(lParam));
      // FALSE keeps the focus that InitialiseDialog put on the name field; TRUE would let the
      // dialog manager choose a control itself.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case kPackageInfoBrowse: OnBrowse(dialog); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// Anything but 1 counts as cancelled, including the -1 that DialogBoxParamA returns when the
// dialog could not be created.
int RunPackageInformationDialog(HWND owner, PackageInfoBlock* info) {
  (void)kPackageInfoRegistered;
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kPackageInfoDialogId), owner, &EditPackageInformationDlg,
                         reinterpret_cast<LPARAM>(info)) == 1
             ? 1
             : 0;
}
