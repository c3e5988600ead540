// Dialog 1054 "Bill Of Materials": the available fields (DESIGNATOR, VALUE
// and the user attribute names of the packages and their instances) and the
// ordered output fields. Without a schematic (a script run from another
// window) only the two fixed fields are offered and nothing is written.
#include "schematic/bom_fields_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// Neither list box has LBS_SORT, so entries stay in the order they were appended. The output list
// depends on this, because WriteFields stores an entry's index as the field's position.
const DialogControl kControls[] = {
    {"STATIC", -1, "Output fields", 7, 7, 100, 10, SS_LEFT},
    {"LISTBOX", kBomOutputList, "", 7, 18, 100, 120, LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kBomAddButton, ">", 112, 30, 24, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kBomRemoveButton, "<", 112, 50, 24, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kBomRemoveAllButton, "<<", 112, 70, 24, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kBomAddAllButton, ">>", 112, 90, 24, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"STATIC", -1, "Available fields", 141, 7, 100, 10, SS_LEFT},
    {"LISTBOX", kBomAvailableList, "", 141, 18, 100, 120,
     LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "Export...", 70, 145, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 128, 145, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kBomFieldsDialogId, "Bill Of Materials", 0, 0, 248, 166,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Initialising this constant registers the template at program start, so that ChooseBomFields can
// later open the dialog by its id.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The cast to unsigned char is needed because toupper is undefined for the negative values a plain
// char can hold.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A bad index makes LB_GETTEXTLEN return LB_ERR, which is negative, and the result is then empty.
// The buffer has one byte more than the length for the NUL that LB_GETTEXT writes, and the final
// resize cuts that byte off again.
std::string ListText(HWND list, LRESULT index) {
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(strnlen(text.c_str(), text.size()));
  return text;
}

// The index of the entry equal to the text without regard to case, or -1.
LRESULT FindEntry(HWND list, const std::string& text) {
  const std::string wanted = Upper(text);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (Upper(ListText(list, i)) == wanted) return i;
  return -1;
}

// Names go in upper-cased, so "Tolerance" on one package and "TOLERANCE" on another make one
// entry.
void AddIfAbsent(HWND list, const std::string& name) {
  const std::string upper = Upper(name);
  if (FindEntry(list, upper) < 0) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(upper.c_str()));
}

void AddUserAttributeNames(HWND list, const Tower* item) {
  // A user attribute's text is "name" NUL "value": the read stops at the NUL.
  for (const std::string& name : ReadAttributeTexts(item, LocatorKind_User)) AddIfAbsent(list, name);
}

void FillAvailable(HWND list, const Tower* schematic) {
  // The two fixed fields go in before the test for a schematic, so they are offered without one
  // too. Coming first, they also absorb a user attribute called "Value".
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("DESIGNATOR"));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("VALUE"));
  if (!TowerEntity(schematic)) return;
  std::vector<OwnedTower> instances;
  // The Tower is a cursor that FindNextEntity moves on, so each instance is kept as a duplicate of
  // its own. Inserting at the front reverses the order of the walk.
  Tower* t = GetChildTower(schematic, Type_PackageInstance);
  while (t && FindNextEntity(t)) instances.insert(instances.begin(), OwnedTower(DuplicateTower(t)));
  ReleaseTower(&t);
  for (const OwnedTower& instance : instances) {
    // The package's names come before the instance's own. Instances that share a package read it
    // again each time, and AddIfAbsent drops the repeats.
    Tower* package = GetPackageDefinition(instance.get());
    if (package) AddUserAttributeNames(list, package);
    ReleaseTower(&package);
    AddUserAttributeNames(list, instance.get());
  }
}

// The stored fields in the order of their positions (ties in stored order).
std::vector<std::string> StoredFields(const Tower* schematic) {
  std::vector<std::pair<std::uint32_t, std::string>> fields;
  Tower* list = OpenChildTower(schematic, Type_BomFieldList);
  Tower* t = list ? GetChildTower(list, Type_BomField) : nullptr;
  while (t && FindNextEntity(t)) {
    const Entity* e = TowerEntity(t);
    // A record too short to hold the position is skipped. One of exactly four bytes passes and
    // gives an empty name.
    if (e->payloadSize < sizeof(std::uint32_t)) continue;
    const std::uint8_t* p = EntityPayload(e);
    const auto* name = reinterpret_cast<const char*>(p + sizeof(std::uint32_t));
    // The name's length is bounded by the bytes left after the position, so a record without a NUL
    // is not read past its end: a payload of 10 bytes gives at most 6 characters.
    fields.insert(fields.begin(),
                  {ReadU32(p, 0), std::string(name, strnlen(name, e->payloadSize - sizeof(std::uint32_t)))});
  }
  ReleaseTower(&t);
  ReleaseTower(&list);
  // The sort compares positions alone and must be stable, or fields with equal positions could
  // change places from one run to the next.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (auto& f : fields) names.push_back(std::move(f.second));
  return names;
}

void Initialise(HWND dialog, const Tower* schematic) {
  // The schematic is kept in the dialog's user slot, from which Export reads it back.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(schematic));
  HWND available = GetDlgItem(dialog, kBomAvailableList);
  HWND output = GetDlgItem(dialog, kBomOutputList);
  FillAvailable(available, schematic);
  if (!TowerEntity(schematic)) return;
  for (const std::string& name : StoredFields(schematic)) {
    const std::string upper = Upper(name);
    const LRESULT index = FindEntry(available, upper);
    // A stored field leaves the available list, so that it is not offered a second time. A stored
    // name that no package or instance carries any more is not found there, yet it still goes to
    // the output list.
    if (index >= 0) SendMessageA(available, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageA(output, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(upper.c_str()));
  }
}

// Moves the selected entries (or all, with `all`) of one list to the end of
// the other, in their order.
void MoveEntries(HWND dialog, int from, int to, bool all) {
  HWND source = GetDlgItem(dialog, from);
  HWND target = GetDlgItem(dialog, to);
  // The indexes are gathered before either list changes, as each deletion would shift the entries
  // behind it.
  const LRESULT count = SendMessageA(source, LB_GETCOUNT, 0, 0);
  std::vector<LRESULT> moving;
  for (LRESULT i = 0; i < count; ++i)
    if (all || SendMessageA(source, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) moving.push_back(i);
  for (LRESULT i : moving) {
    const std::string text = ListText(source, i);
    SendMessageA(target, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // Deleting from the highest index down keeps the remaining indexes right. With 1 and 3 selected,
  // deleting 1 first would turn entry 3 into entry 2.
  for (auto i = moving.rbegin(); i != moving.rend(); ++i)
    SendMessageA(source, LB_DELETESTRING, static_cast<WPARAM>(*i), 0);
}

void WriteFields(const Tower* schematic, HWND output) {
  // The old list is removed whole and a new one written, so positions always run from 0 without
  // gaps.
  DeleteChildEntities(schematic, Type_BomFieldList);
  Tower* list = InsertEmptyEntity(schematic, Type_BomFieldList);
  if (!list) return;
  const LRESULT count = SendMessageA(output, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const std::string name = ListText(output, i);
    // A record is the four-byte position, the name and a NUL: "VALUE" takes 4 + 5 + 1 = 10 bytes.
    // The copy leaves the NUL out, as the vector is already filled with zeros.
    std::vector<std::uint8_t> record(sizeof(std::uint32_t) + name.size() + 1, 0);
    WriteU32(record.data(), 0, static_cast<std::uint32_t>(i));
    std::memcpy(record.data() + sizeof(std::uint32_t), name.c_str(), name.size());
    Tower* t = InsertEntity(list, static_cast<std::uint32_t>(record.size()), Type_BomField, record.data());
    ReleaseTower(&t);
  }
  ReleaseTower(&list);
}

void Export(HWND dialog) {
  HWND output = GetDlgItem(dialog, kBomOutputList);
  // An empty output list only brings up the message: the dialog stays open and the stored list is
  // untouched.
  if (SendMessageA(output, LB_GETCOUNT, 0, 0) <= 0) {
    MessageBox(dialog, "You must have at least one field", "BOM Export", MB_OK);
    return;
  }
  const auto* schematic = reinterpret_cast<const Tower*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Without a schematic nothing is written, but the dialog still ends with 1, as after a normal
  // export.
  if (TowerEntity(schematic)) WriteFields(schematic, output);
  EndDialog(dialog, 1);
}

// Adding and removing are the same move with the two lists exchanged. A double click does what the
// arrow button for that list does.
INT_PTR Command(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case kBomAddButton: MoveEntries(dialog, kBomAvailableList, kBomOutputList, false); return TRUE;
    case kBomRemoveButton: MoveEntries(dialog, kBomOutputList, kBomAvailableList, false); return TRUE;
    case kBomAddAllButton: MoveEntries(dialog, kBomAvailableList, kBomOutputList, true); return TRUE;
    case kBomRemoveAllButton: MoveEntries(dialog, kBomOutputList, kBomAvailableList, true); return TRUE;
    case kBomAvailableList:
      if (code == LBN_DBLCLK) MoveEntries(dialog, kBomAvailableList, kBomOutputList, false);
      return TRUE;
    case kBomOutputList:
      if (code == LBN_DBLCLK) MoveEntries(dialog, kBomOutputList, kBomAvailableList, false);
      return TRUE;
    case IDOK: Export(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK BomFieldsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialise(dialog, reinterpret_cast<const Tower*>(lParam)); return TRUE;
    case WM_COMMAND: return Command(dialog, wParam);
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int ChooseBomFields(HWND owner, const Tower* schematic) {
  (void)kRegistered;
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kBomFieldsDialogId), owner, &BomFieldsDlgProc,
                                        reinterpret_cast<LPARAM>(schematic));
  // Anything but 1 counts as cancelled, which includes the 0 or -1 DialogBoxParam returns when the
  // dialog cannot be opened.
  return result == 1 ? 1 : 0;
}
