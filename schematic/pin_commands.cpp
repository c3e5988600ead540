/*
 * Finds placed pins by position or by number, rewrites their Pin Number texts, and checks and asks
 * for lists of pin names and of nets to merge. The number searches go through the symbols linked
 * to a package instance, and every change of a number ends in ReplaceAttributeValueText. Each
 * dialog works on a list the caller owns, reached through a global that is set only while the
 * dialog runs. OK passes the typed text to a checker that returns a refusal message or null, and
 * the caller's list changes only on null.
 */
#include "schematic/pin_commands.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "app/core_utilities.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/net_nodes.h"
#include "schematic/package_records.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// Calls visit(pin, attribute) for every Pin Number attribute of the symbol's
// placed pins; visit returns false to stop.
template <typename Visit>
void ForEachPinNumber(const Tower* symbol, Visit visit) {
  // One flag ends both loops, so a visitor that stops the walk still lets both scan handles be
  // released below.
  Tower* pins = GetChildTower(symbol, Type_PlacedSymbolPin);
  bool going = true;
  while (going && pins && FindNextEntity(pins)) {
    Tower* attributes = GetChildTower(pins, Type_Attribute);
    while (going && attributes && FindNextEntity(attributes)) {
      // The payload size is checked before the kind is read, so a record too short to be an
      // attribute is passed over.
      const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), sizeof(AttributePayload));
      if (a && ReadU32(a, 0) == LocatorKind_PinNumber) going = visit(pins, attributes);
    }
    ReleaseTower(&attributes);
  }
  ReleaseTower(&pins);
}

// The link record's first four bytes hold the reference of the instance; a symbol without a link,
// or with one that is too short, belongs to none.
bool BelongsTo(const Tower* symbol, std::uint32_t instanceRef) {
  const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, Type_SymbolPackageRef, sizeof(SymbolPackageRefRecord));
  return link && ReadU32(link, 0) == instanceRef;
}

// The fraction is dropped, so near distances can tie: offsets (3, 4) give 5, while (1, 1) and (1,
// 0) both give 1.
std::int64_t TruncatedDistance(std::int64_t dx, std::int64_t dy) {
  return static_cast<std::int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

}  // namespace

// Leaves the attribute with a single value record, its size counting the closing NUL: "12" is
// stored as 3 bytes, and null as an empty text. The old values are deleted before the text is
// read, so the text must not point into this attribute's own value; SwapPinNumbers passes copies
// for that reason.
void ReplaceAttributeValueText(const Tower* attribute, const char* text) {
  const char* value = text ? text : "";
  DeleteChildEntities(attribute, Type_AttributeValue);
  Tower* stored = InsertEntity(attribute, static_cast<std::uint32_t>(std::strlen(value) + 1), Type_AttributeValue, value);
  ReleaseTower(&stored);
}

// Measures every placed pin of the page and keeps the symbol that owns the closest one. A distance
// equal to kNearestPinLimit still counts. On failure the result is left untouched; on success the
// caller releases result->symbol.
int FindNearestPin(const Tower* page, std::int32_t x, std::int32_t y, NearestPin* result) {
  if (!result || !TowerEntity(page)) return 0;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  Tower* bestSymbol = nullptr;
  const char* bestNumber = nullptr;
  Tower* symbols = GetChildTower(page, Type_PlacedSchematicSymbol);
  while (symbols && FindNextEntity(symbols)) {
    Tower* definition = GetSymbolDefinition(symbols);
    // Pin positions need the symbol's definition, so a symbol without one offers no pins.
    Tower* pins = definition ? GetChildTower(symbols, Type_PlacedSymbolPin) : nullptr;
    while (pins && FindNextEntity(pins)) {
      std::int32_t px = 0, py = 0;
      if (!PlacedPinPoint(symbols, definition, pins, &px, &py)) continue;
      // The coordinates are widened before the subtraction, since the difference of two 32-bit
      // values may not fit in 32 bits.
      const std::int64_t d = TruncatedDistance(std::int64_t{px} - x, std::int64_t{py} - y);
      // On a tie the pin met first stays, so record order decides between equal truncated
      // distances.
      if (d >= best) continue;
      best = d;
      ReleaseTower(&bestSymbol);
      bestSymbol = DuplicateTower(symbols);
      bestNumber = GetAttributeValue(pins, LocatorKind_PinNumber);
    }
    ReleaseTower(&pins);
    ReleaseTower(&definition);
  }
  ReleaseTower(&symbols);
  if (!bestSymbol || best > kNearestPinLimit) {
    ReleaseTower(&bestSymbol);
    return 0;
  }
  result->symbol = bestSymbol;
  result->number = bestNumber;
  return 1;
}

namespace {

// The Pin Number attribute carrying the number among the instance's placed
// pins, or null. The caller releases it.
Tower* FindPinNumberAttribute(const Tower* schematic, const Tower* instance, const char* number) {
  // An instance may have its gates on several symbols and pages, so the whole schematic is
  // searched. The first match wins, and case is ignored: "a1" finds "A1".
  if (!TowerEntity(schematic) || !TowerEntity(instance) || !number) return nullptr;
  const std::uint32_t instanceRef = NodeRefOf(TowerEntity(instance));
  Tower* found = nullptr;
  ForEachChildRecord(schematic, Type_Page, [&](const Tower* page) {
    // The record walks have no early exit here, so once a match is held the remaining pages and
    // symbols are skipped one by one; going on could overwrite the held handle and leak it.
    if (found) return;
    ForEachChildRecord(page, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      if (found || !BelongsTo(symbol, instanceRef)) return;
      ForEachPinNumber(symbol, [&](const Tower*, const Tower* attribute) {
        const char* value = GetNewestChildText(attribute, Type_AttributeValue);
        if (!value || !pl3::EqualsNoCase(value, number)) return true;
        found = DuplicateTower(attribute);
        return false;
      });
    });
  });
  return found;
}

}  // namespace

// The search yields the attribute, and the pin is the record above it. The attribute's handle is
// released here, the pin's by the caller; null means no pin carries the number.
Tower* FindPlacedPinByNumber(const Tower* schematic, const Tower* instance, const char* number) {
  Tower* attribute = FindPinNumberAttribute(schematic, instance, number);
  Tower* pin = attribute ? GetAncestorTower(attribute, Type_PlacedSymbolPin) : nullptr;
  ReleaseTower(&attribute);
  return pin;
}

// Both numbers must be found before either is written: with "3" and "7" present the two texts
// change places, and with one missing the user hears a beep, nothing changes and the result is 0.
int SwapPinNumbers(const Tower* instance, const char* a, const char* b) {
  Tower* schematic = SchematicOf(instance);
  Tower* numberA = FindPinNumberAttribute(schematic, instance, a);
  Tower* numberB = FindPinNumberAttribute(schematic, instance, b);
  ReleaseTower(&schematic);
  const int swapped = numberA && numberB ? 1 : 0;
  if (swapped) {
    // Both texts are copied first: each pin's number is the other's new one.
    const char* textA = GetNewestChildText(numberA, Type_AttributeValue);
    const char* textB = GetNewestChildText(numberB, Type_AttributeValue);
    const std::string oldA = textA ? textA : "", oldB = textB ? textB : "";
    ReplaceAttributeValueText(numberA, oldB.c_str());
    ReplaceAttributeValueText(numberB, oldA.c_str());
  } else {
    MessageBeep(MB_ICONEXCLAMATION);
  }
  ReleaseTower(&numberA);
  ReleaseTower(&numberB);
  return swapped;
}

// Works on this one symbol and compares exactly, unlike the search by instance, which ignores
// case. The walk never stops early, so every pin carrying the number is changed and the result is
// how many were.
int ReplacePinNumber(const Tower* symbol, const char* from, const char* to) {
  if (!TowerEntity(symbol) || !from || !to) return 0;
  int changed = 0;
  ForEachPinNumber(symbol, [&](const Tower*, const Tower* attribute) {
    const char* value = GetNewestChildText(attribute, Type_AttributeValue);
    if (value && std::strcmp(value, from) == 0) {
      ReplaceAttributeValueText(attribute, to);
      ++changed;
    }
    return true;
  });
  return changed;
}

// ---- Pin names --------------------------------------------------------------------------

std::vector<std::string> SplitPinNames(const char* text) {
  // Starting with one empty name means the result is never empty, and empty names are kept:
  // "A,B=C" gives three names, "A," gives "A" and "", and null gives one empty name.
  std::vector<std::string> names(1);
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == ',' || *c == '=') names.emplace_back();
    else names.back().push_back(*c);
  }
  return names;
}

namespace {
bool HasName(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}
}  // namespace

// Returns null when the change is accepted, else the message to show. From "A,B", the text "B=A"
// passes, "A," is refused for its empty name before the counts are compared, "A" for its count,
// and "A,C" for the unknown C.
const char* CheckPinNameChange(const char* oldText, const char* newText) {
  const std::vector<std::string> oldNames = SplitPinNames(oldText);
  const std::vector<std::string> newNames = SplitPinNames(newText);
  for (const std::string& name : newNames)
    if (name.empty()) return "You must enter a valid pin name";
  if (oldNames.size() != newNames.size()) return "You cannot change the number of names on a pin.";
  for (const std::string& name : newNames)
    if (!HasName(oldNames, name)) return "You cannot change the names of the pin";
  return nullptr;
}

// Order and the choice of separator do not matter: "A,B" and "B=A" give 1. Empty names are
// compared like others, so null and "" also give 1.
int SameNameSet(const char* oldText, const char* newText) {
  const std::vector<std::string> oldNames = SplitPinNames(oldText);
  const std::vector<std::string> newNames = SplitPinNames(newText);
  if (oldNames.size() != newNames.size()) return 0;
  for (const std::string& name : oldNames)
    if (!HasName(newNames, name)) return 0;
  return 1;
}

namespace {

const DialogControl kPinNameControls[] = {
    {"STATIC", -1, "Pin names:", 7, 7, 240, 10, SS_LEFT},
    {"EDIT", kNameListEditId, "", 7, 20, 240, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 70, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 130, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kPinNameDialog{nullptr, kPinNameDialogId, "Pin Names", 0, 0, 254, 62,
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kPinNameControls};
const bool kPinNameRegistered = pl3::RegisterDialogTemplate(&kPinNameDialog);

// The edit takes several lines, which is why ParseMergeNetNames splits at line ends as well as
// commas. It shares its control id with the pin name dialog, so EnteredText serves both.
const DialogControl kMergeControls[] = {
    {"STATIC", -1, "Nets to merge:", 7, 7, 240, 10, SS_LEFT},
    {"EDIT", kNameListEditId, "", 7, 20, 240, 40,
     ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 70, 66, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 130, 66, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kMergeDialog{nullptr, kMergeNetsDialogId, "Merge Nets", 0, 0, 254, 88,
                                  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kMergeControls};
const bool kMergeRegistered = pl3::RegisterDialogTemplate(&kMergeDialog);

// The running dialog's text (pin names) or name list (merge), the caller's.
char* g_pinNames = nullptr;
std::vector<std::string>* g_mergeNames = nullptr;
// Only the pointers are cleared; what they point to belongs to the callers of the dialogs.
void ResetNameListDialogs() {
  g_pinNames = nullptr;
  g_mergeNames = nullptr;
}
const bool g_nameListResetRegistered = pl3::RegisterGlobalReset(&ResetNameListDialogs);

void RefuseNames(HWND dialog, const char* message) {
  ShowMessageEx(dialog, message, "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
}

// The edit's whole text, cut to the bounded buffer.
std::string EnteredText(HWND dialog) {
  // The zeroed buffer makes a failed read come back as an empty text.
  char entered[kNameListTextSize] = {};
  GetDlgItemText(dialog, kNameListEditId, entered, static_cast<int>(sizeof entered));
  return std::string(entered, strnlen(entered, sizeof entered - 1));
}

INT_PTR StartPinNames(HWND dialog, LPARAM) {
  // One character less than the buffer, leaving room for the closing NUL.
  SendDlgItemMessage(dialog, kNameListEditId, EM_LIMITTEXT, kNameListTextSize - 1, 0);
  SetDlgItemText(dialog, kNameListEditId, g_pinNames ? g_pinNames : "");
  SetFocus(GetDlgItem(dialog, kNameListEditId));
  // The focus was set by hand, and FALSE keeps Windows from moving it to the default control.
  return FALSE;
}

// A refusal leaves the dialog open with the typed text, and the caller's buffer is not touched
// until the names pass.
void AcceptPinNames(HWND dialog) {
  const std::string entered = EnteredText(dialog);
  if (const char* refusal = CheckPinNameChange(g_pinNames ? g_pinNames : "", entered.c_str())) {
    RefuseNames(dialog, refusal);
    return;
  }
  // Fits because the entered text is shorter than kNameListTextSize, the size AskPinNames requires
  // of the buffer.
  if (g_pinNames) std::memcpy(g_pinNames, entered.c_str(), entered.size() + 1);
  EndDialog(dialog, 1);
}

// Without a caption the template's title stays. The names are joined with commas, a form
// ParseMergeNetNames can split again.
INT_PTR StartMerge(HWND dialog, LPARAM caption) {
  if (caption) SetWindowText(dialog, reinterpret_cast<const char*>(caption));
  std::string joined;
  if (g_mergeNames) {
    for (const std::string& name : *g_mergeNames) {
      if (!joined.empty()) joined += ',';
      joined += name;
    }
  }
  // The edit holds at most its limit: a longer list is cut there.
  if (joined.size() > kNameListTextSize - 1) joined.resize(kNameListTextSize - 1);
  SendDlgItemMessage(dialog, kNameListEditId, EM_LIMITTEXT, kNameListTextSize - 1, 0);
  SetDlgItemText(dialog, kNameListEditId, joined.c_str());
  SetFocus(GetDlgItem(dialog, kNameListEditId));
  return FALSE;
}

void AcceptMerge(HWND dialog) {
  std::vector<std::string> names;
  // Parsing into a local list keeps the caller's names as they were when the entry is refused.
  if (const char* refusal = ParseMergeNetNames(EnteredText(dialog).c_str(), &names)) {
    RefuseNames(dialog, refusal);
    return;
  }
  if (g_mergeNames) *g_mergeNames = std::move(names);
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kPinNameSteps{&StartPinNames, &AcceptPinNames};
constexpr pl3::OkCancelSteps kMergeSteps{&StartMerge, &AcceptMerge};

INT_PTR CALLBACK PinNamesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kPinNameSteps, dialog, message, wParam, lParam);
}
INT_PTR CALLBACK MergeNetsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kMergeSteps, dialog, message, wParam, lParam);
}

bool IsMergeBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

}  // namespace

int AskPinNames(HWND owner, char* text) {
  (void)kPinNameRegistered;
  if (!text) return 0;
  // The last byte is written, so the caller's buffer must hold at least kNameListTextSize bytes.
  text[kNameListTextSize - 1] = '\0';
  g_pinNames = text;
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kPinNameDialogId), owner, &PinNamesDlgProc, 0);
  g_pinNames = nullptr;
  // AcceptPinNames ends the dialog with 1; any other result, including the -1 of a dialog that
  // could not open, counts as not accepted.
  return result == 1 ? 1 : 0;
}

// Each part between commas or line ends gives its first word, blanks around it dropped: "A1, B2"
// gives "A1" and "B2". Empty parts are skipped, so "A,,B" passes, but a part made only of blanks,
// as in "A, ,B", is refused. The output is filled only on success.
const char* ParseMergeNetNames(const char* text, std::vector<std::string>* names) {
  if (!text || !*text) return "You must enter names of nets to merge";
  std::vector<std::string> words;
  const char* c = text;
  while (*c) {
    const std::size_t partLength = std::strcspn(c, ",\r\n");
    if (partLength > 0) {
      std::size_t i = 0;
      while (i < partLength && IsMergeBlank(c[i])) ++i;
      std::size_t end = i;
      while (end < partLength && !IsMergeBlank(c[end])) ++end;
      if (end == i) return "You have entered a blank netname";
      words.emplace_back(c + i, end - i);
    }
    c += partLength;
    // Steps over the separator, but not over the closing NUL, which must end the loop.
    if (*c) ++c;
  }
  if (words.size() < 2) return "You must have at least 2 nets to merge";
  if (names) *names = std::move(words);
  return nullptr;
}

int AskMergeNetNames(HWND owner, const char* caption, std::vector<std::string>* names) {
  (void)kMergeRegistered;
  if (!names) return 0;
  // The list serves both ways: its names fill the edit at the start, and an accepted entry
  // replaces them.
  g_mergeNames = names;
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kMergeNetsDialogId), owner, &MergeNetsDlgProc,
                                        reinterpret_cast<LPARAM>(caption));
  g_mergeNames = nullptr;
  return result == 1 ? 1 : 0;
}
