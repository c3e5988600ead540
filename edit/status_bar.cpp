/*
 * Builds the texts of the frame's status bar and sends them to its parts. UpdateStatusBar chooses
 * by editor kind which of the cursor, layer, selection and mode texts go to which part; each is
 * written into a local buffer by a text builder and then handed to SetPartText. The builders read
 * the window's data block, and ask the callbacks in StatusSources for what the block does not
 * hold, testing each for null first. Items from the selection and from the pending record are both
 * brought into the form of a StatusItem, so the same describers serve both. The part numbers used
 * in the refresh must agree with the layout SetStatusBarLayout gave the same editor kind.
 */
#include "edit/status_bar.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/grid_sets.h"
#include "objects/size_table.h"
#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "store/tower.h"

// Indexed by the unit of a size entry, in step with SizeUnitWorld below; an index of 4 or more has
// no name.
const char* const SizeUnitNames[4] = {"Thou", "Inch", "mm", "cm"};
// World units in one of each unit. They agree with each other: 25.4 mm of 1440000 make the
// 36576000 of an inch.
const std::uint32_t SizeUnitWorld[4] = {36576, 36576000, 1440000, 14400000};
// The callbacks start out null, and a text that needs a missing one comes out empty or falls back
// to a default.
StatusBarSources StatusSources;

namespace {

void ResetStatusSources() { StatusSources = {}; }
// The initialiser runs at program start for its side effect, the registering of the reset that
// puts all callbacks back to null.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetStatusSources);

constexpr int kStatusIcon = 191;
constexpr int kStatusIconSize = 13;
// The world units of one thou. FormatInches multiplies by 10 before dividing by this, which makes
// the result a count of tenths.
constexpr std::int64_t kWorldPerTenthThou = 36576;
// The world units of one millimetre, used with a scale of 100 to count hundredths.
constexpr std::int64_t kWorldPerHundredthMm = 1440000;
constexpr double kDegreesPerRadian = 57.29577951471995;

// Appends printf-style text to a status text buffer.
void Append(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The buffer must hold kStatusTextSize bytes and already be terminated, as the new text starts at
// its end. Text that does not fit is cut, and a full buffer is left as it is.
void Append(char* text, const char* format, ...) {
  const std::size_t used = std::strlen(text);
  if (used + 1 >= kStatusTextSize) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, kStatusTextSize - used, format, args);
  va_end(args);
}

// A length as a fixed-point number: the magnitude rounded half up in units
// of `per` world units, padded to `digits` digits, the point before the
// last `decimals` of them.
void FormatFixed(char* buffer, std::int32_t length, std::int64_t scale, std::int64_t per, int digits, int decimals) {
  const bool negative = length < 0;
  // Widened before the sign is turned, because the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  const std::int64_t magnitude = negative ? -std::int64_t{length} : std::int64_t{length};
  // Adding half the divisor rounds to the nearest unit, and the 64-bit product cannot overflow.
  // For inches, one thou is 36576 * 10 / 36576 = 10 units.
  const long units = static_cast<long>((magnitude * scale + per / 2) / per);
  char padded[32];
  // The leading zeros guarantee a digit before the point, as both callers ask for one digit more
  // than the decimals: 10 units become "00010" and then "0.0010".
  std::snprintf(padded, sizeof padded, "%0*ld", digits, units);
  const std::size_t n = std::strlen(padded);
  std::snprintf(buffer, kLengthTextSize, "%s%.*s.%s", negative ? "-" : "", static_cast<int>(n - decimals), padded,
                padded + n - decimals);
}

void SetPartText(int part, const char* text) {
  // Without a status bar the text is dropped. SendMessage returns only after the bar has handled
  // the text, so callers may pass a buffer on their stack.
  if (HWND bar = FrameStatusBar()) SendMessage(bar, SB_SETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

bool IsPcbWindow(const CurrentWindowData& block) { return block.editorKind == kEditorPcb; }

// The size list of a type, or kNoSizeKind.
std::uint32_t StatusSizeKind(std::uint16_t type) {
  // Several types share one list: wires, buses, spirals and arcs all take their width from Lines,
  // and plated and non plated slots use Holes. A type not named here has no size text.
  switch (type) {
    case 1: case 2: case 10: case 19: case 28: case 29: case 35: case 37: return SizeKind_Lines;
    case 3: return SizeKind_Circles;
    case 5: case 20: case 34: return SizeKind_Fonts;
    case 6: return SizeKind_Rectangles;
    case 7: case 46: case 47: return SizeKind_Holes;
    case 17: return SizeKind_Vias;
    default: return kNoSizeKind;
  }
}

// The value text of a size: the number and its unit name.
void SizeValue(char* text, std::int32_t value, std::uint8_t unit) {
  // The text buffer must hold 64 bytes. For a unit past the table FormatSizeValue shows the raw
  // value and the unit name stays empty.
  char number[48];
  FormatSizeValue(number, value, unit);
  std::snprintf(text, 64, "%s %s", number, unit < 4 ? SizeUnitNames[unit] : "");
}

// The word of a graphic type with a size ("%s" takes the size text).
const char* SizedFormat(std::uint16_t type) {
  // Each text must keep exactly one "%s" with a space before it: DescribeSizedItemText uses it as
  // a printf format, and for an imported size cuts it at " %s".
  switch (type) {
    case 3: return "Circle %s";
    case 5: return "Text %s";
    case 6: return "Rectangle %s";
    case 7: return "Hole %s";
    case 10: return "Thermal Break %s";
    case 17: return "Via %s";
    case 19: return "Spiral %s";
    case 28: return "Wire %s";
    case 29: return "Bus %s";
    case 34: return "Datum %s";
    case 35: return "Linked Cut %s";
    case 37: return "Star Earth Track %s";
    case 46: return "Plated Slot %s";
    case 47: return "Non Plated Slot %s";
    default: return nullptr;
  }
}

// Types shown by their word alone, without a size. Null means the type is not one of them, and
// callers then go on to their other rules.
const char* FixedWord(std::uint16_t type) {
  switch (type) {
    case 4: return "Polygon";
    case 8: return "Plane";
    case 9: return "Plane Cutout";
    case 21: return "Angle Dimensioner";
    case 22: return "Dimensioner";
    case 41: return "Polygon Keepout";
    case 42: return "Polygon Via Keepout";
    case 43: return "Polygon Placement Keepout";
    case 44: return "Component Placement Outline";
    case 45: return "Component Body Outline";
    case 49: return "Polygon Wiring Keepout";
    default: return nullptr;
  }
}

// The words end in a space because the size is put directly behind them.
const char* LocatorWord(std::uint8_t kind) {
  switch (kind) {
    case 1: return "Pin Number ";
    case 3: return "Net Name ";
    case 4: return "Pin Name ";
    case 6: return "Designator Locator ";
    case 9: return "IO Port ";
    case 10: return "Value Locator ";
    case 13: return "Graphical Net Name ";
    case 14: return "User Attribute Locator ";
    case 15: return "Named IO Port ";
    case 16: return "Net Name Locator ";
    case 17: return "Display Global Nets Locator ";
    default: return "Attribute Locator ";
  }
}

// The plural forms of several items of one type.
struct Plural {
  // The type code by which DescribeSizedItemsText finds the row.
  std::uint16_t type;
  const char* text;     // "%d" takes the count
  char sizeForm;        // '(' " (%s)", ' ' " %s", 0 no size
};
// Type 1 has no row, as its word depends on the editor, and types with only a fixed word get their
// plural from that word.
constexpr Plural kPlurals[] = {
    {5, "%d Strings Selected", '('},        {20, "%d Attribute Locators Selected", '('},
    {3, "%d Circles Selected", '('},        {6, "%d Rectangles Selected", '('},
    {17, "%d Vias Selected", '('},          {7, "%d Holes Selected", '('},
    {47, "%d Non Plated Slots Selected", '('}, {46, "%d Plated Slots Selected", '('},
    {37, "%d Star Earth Tracks Selected", '('}, {10, "%d Thermal Breaks Selected", '('},
    {35, "%d Linked Cuts Selected", '('},   {19, "%d Spirals Selected", '('},
    {2, "%d Arcs Selected", ' '},           {28, "%d Wires Selected", ' '},
    {29, "%d Bus Selected", ' '},           {21, "%d Angle Dimensioner Selected", 0},
    {22, "%d Dimensioner Selected", 0},
};

// The items the primary selection records describe, in the order they were
// selected (the list holds the newest first): the items that follow them
// (the tracks of a moved part) are not what the user picked.
std::vector<StatusItem> SelectionItems(const CurrentWindowData& block) {
  std::vector<StatusItem> items;
  // With no reader there is nothing to describe, and the selection counts as empty.
  if (!StatusSources.readSelection) return items;
  for (const SelectionInfo* s = block.SelectionList; s; s = s->next) {
    StatusItem item{};
    // Set before the reader fills the item, so one that gives no layer is left at -1, which
    // LayerNameText shows as no name.
    item.layer = -1;
    // Inserting at the front turns the newest-first list round, so items[0] is the first thing
    // picked.
    if (StatusSources.readSelection(s, &item) && item.primary) items.insert(items.begin(), item);
  }
  return items;
}

// The netlist's Imported Symbol of a designator in the active design, or null.
Tower* FindNetlistSymbol(const char* designator) {
  // Returns null without an active design, a designator or a netlist group. A tower that is found
  // belongs to the caller, who must release it as DescribeSymbolText does.
  const CurrentWindowData* block = ActiveWindowData;
  if (!block || !block->design || !designator) return nullptr;
  Tower* group = OpenChildTower(block->design, Type_NetHierGroup);
  Tower* found = group ? FindImportedSymbol(group, designator) : nullptr;
  // Only the group is released here; the symbol found in it is still open.
  ReleaseTower(&group);
  return found;
}

// Gives an empty text, not null, for an unknown mode or one without a text, so the result can go
// straight to "%s".
const char* ModeTextOfTable(std::uint8_t mode) {
  const EditModeInfo* info = FindEditMode(mode);
  return info && info->statusText ? info->statusText : "";
}

void SelectionModeText(const CurrentWindowData& block, char* text) {
  // Counts every record, also those of items that merely follow, so one picked part with attached
  // wires is handled as several.
  int count = 0;
  for (const SelectionInfo* s = block.SelectionList; s; s = s->next) ++count;
  const SelectionInfo* first = block.SelectionList;
  // The text by angle assist, used wherever the grabbed part has no text of its own. Any sub mode
  // other than 0 and 1 shows as 45 degrees.
  const char* bySubMode = block.SubMode == 0   ? "Edit Selection"
                          : block.SubMode == 1 ? "Edit Selection (90 Degree Assist)"
                                               : "Edit Selection (45 Degree Assist)";
  // With several records the first one in the list, the newest, decides: its grabbed part 0 shows
  // as a move, any other part shows the assist text.
  if (count > 1) {
    std::snprintf(text, kStatusTextSize, "%s", first->grabbedPart == 0 ? "Edit Selection - Move Mode" : bySubMode);
    return;
  }
  if (count == 0) {
    std::snprintf(text, kStatusTextSize, "%s", bySubMode);
    return;
  }
  // Indexed by the grabbed part, so the order must not change. Null at 1 and 2 leads to the assist
  // text, and 11 is null because the locator's kind decides it below.
  static constexpr const char* kGrabbed[] = {
      "Edit Selection - Move Mode", nullptr, nullptr, "Edit Selection - Edit Radius Mode",
      "Edit Selection - Edit Point Mode", "Edit Selection - Add Point Mode", "EditSelection - Set Centroid Angle",
      "EditSelection - Fixed", "EditSelection - Edit Spiral End Point", "EditSelection - Edit Spiral Start Point",
      "EditSelection - Edit Spiral Pitch", nullptr, "EditSelection - Edit Dimensioner Start",
      "EditSelection - Edit Dimensioner End", "EditSelection - Edit Dimensioner Marker",
      "EditSelection - Edit Dimensioner Text"};
  const std::uint16_t part = first->grabbedPart;
  // A part of 16 or more lies outside the table and also falls back to the assist text.
  const char* chosen = part < 16 ? kGrabbed[part] : nullptr;
  if (part == 11) {
    // Without the callback the kind is 0, which gives the general attribute locator text.
    const int kind = StatusSources.grabbedLocatorKind ? StatusSources.grabbedLocatorKind(first) : 0;
    chosen = kind == 1   ? "EditSelection - Edit Pin Number Locator"
             : kind == 3 ? "EditSelection - Edit Net Name Locator"
             : kind == 4 ? "EditSelection - Edit Pin Name Locator"
                         : "EditSelection - Edit Attribute Locator";
  }
  std::snprintf(text, kStatusTextSize, "%s", chosen ? chosen : bySubMode);
}

const char* AddLocatorText(std::uint8_t kind) {
  switch (kind) {
    case 1: return "Add New Pin Number Locator";
    case 3: return "Add New Net Name Locator";
    case 4: return "Add New Pin Name Locator";
    case 6: return "Add New Designator Locator";
    case 9: return "Add New IO Port";
    case 10: return "Add New Value Locator";
    case 13: return "Add New Graphic Net Name";
    case 14: return "Add New User Attribute Locator";
    case 15: return "Add New Named IO Port";
    case 17: return "Add New Display Global Net Locator";
    default: return "Add New Attribute Locator";
  }
}

const char* PositionLocatorText(std::uint8_t kind) {
  switch (kind) {
    case 1: return "Position Pin Number Locator";
    case 3: return "Position Net Name Locator";
    case 4: return "Position Pin Name Locator";
    default: return "Position Attribute Locator";
  }
}

// The polygon tool's text by the pending record's state and kind.
const char* PolygonModeText(const EntityRecord* pending) {
  // A missing record counts as state 0 and gives the plain polygon text. The record type is
  // therefore read only when a state bit was set, which means the record exists.
  const std::uint8_t state = pending ? pending->header.state : 0;
  // The order matters when more than one bit is set: cutout wins over plane, and plane over
  // keepout.
  if (state & kStatePlaneCutout) return "Add New Poly Cut";
  if (state & kStatePlane) return "Add New Poly Plane";
  if (state & kStateKeepout) {
    switch (pending->header.recordType) {
      case 41: return "Add New Keepout Polygon";
      case 42: return "Add New Via Keepout Polygon";
      case 43: return "Add New Placement Keepout Polygon";
      case 44: return "Add New Component Placement Outline";
      case 45: return "Add New Component Body Outline";
      case 49: return "Add New Wiring Keepout Polygon";
      default: return "";
    }
  }
  return "Add New Polygon";
}

// "%.4f" with trailing zeros and a bare point removed.
void TrimmedNumber(char* text, double value) {
  // Four decimals always leave a point in the text, so the stripping stops there and cannot eat
  // zeros of the whole part: 2.5000 becomes "2.5" and 10.0000 becomes "10". The buffer must hold
  // 48 bytes.
  std::snprintf(text, 48, "%.4f", value);
  char* end = text + std::strlen(text);
  while (end > text && end[-1] == '0') *--end = 0;
  if (end > text && end[-1] == '.') *--end = 0;
}

// The pending record as a StatusItem for the default rule of DescribeSelection.
bool PendingItem(const CurrentWindowData& block, StatusItem* item) {
  // Returns false when there is no pending record or its type is not handled here; the caller then
  // must not use the item.
  const EntityRecord* pending = block.PendingRecord;
  if (!pending) return false;
  *item = {};
  item->layer = -1;
  const std::uint16_t recordType = pending->header.recordType;
  const GraphicHead& head = *reinterpret_cast<const GraphicHead*>(pending->payload);
  // Only a size given by index can be looked up in a size list, so any other kind of size leaves
  // the item unsized.
  item->sized = (head.sizeFlags & kSizeByIndex) ? 1 : 0;
  item->sizeIndex = head.sizeIndex;
  item->importedSize = StatusSources.pendingImportedSize ? static_cast<std::uint8_t>(StatusSources.pendingImportedSize(block) != 0) : 0;
  switch (recordType) {
    case 1: case 2: case 3: case 5: case 6: case 19: case 20: case 28: case 29:
      item->type = StoredCodeOfRecord(*pending);
      if (recordType == 20) {
        const auto& locator = *reinterpret_cast<const LocatorPayload*>(pending->payload);
        item->locatorKind = static_cast<std::uint8_t>(locator.kind);
        // Kept for a locator whose size is not given by index: DescribeSizedItemText then prints
        // this number in place of a size name.
        item->fontSize = locator.textSize;
      }
      return true;
    case 7: {
      const auto& hole = *reinterpret_cast<const HolePayload*>(pending->payload);
      // Holes and vias share a record type, and this flag picks the type code, and with it both
      // the word and the size list.
      item->type = (hole.hole.flags & kHoleIsVia) ? 17 : 7;
      return true;
    }
    default:
      return false;
  }
}

// Needs at least one item, all of one type, as only the first one's type is looked at;
// SelectedItemsText sees to both. Any type but the symbol instance is handled as a PL2 symbol.
void SymbolSelectionText(char* text, const std::vector<StatusItem>& items) {
  const std::uint16_t type = items[0].type;
  const int n = static_cast<int>(items.size());
  if (type == kStatusSymbolInstance) {
    if (n == 1) {
      DescribeSymbolText(text, items[0].tower, type);
    } else {
      DescribeSymbolsText(text, items.data(), n);
    }
  } else if (n == 1) {
    DescribePl2SymbolText(text, items[0].tower);
  } else {
    DescribePl2SymbolsText(text, items.data(), n);
  }
}

void SelectedItemsText(const CurrentWindowData& block, char* text) {
  const std::vector<StatusItem> items = SelectionItems(block);
  // Leaves the text as the caller set it, which for SelectionText is empty.
  if (items.empty()) return;
  const int n = static_cast<int>(items.size());
  bool sameType = true, sameSize = true;
  for (const StatusItem& i : items) {
    sameType = sameType && i.type == items[0].type;
    // A shared size needs every item sized by index, none with an imported size, and all with the
    // first one's index. A single exception leaves the size out of the plural text.
    sameSize = sameSize && i.sized && !i.importedSize && i.sizeIndex == items[0].sizeIndex;
  }
  if (!sameType) {
    std::snprintf(text, kStatusTextSize, "%d Items Selected", n);
    return;
  }
  switch (items[0].type) {
    case kStatusPin:
      // The singular text has no "%d"; printf ignores the surplus argument.
      std::snprintf(text, kStatusTextSize, n == 1 ? "1 Pin Selected" : "%d Pins Selected", n);
      return;
    case kStatusSchematicSymbol:
      std::snprintf(text, kStatusTextSize, n == 1 ? "1 Schematic Symbol Selected" : "%d Schematic Symbols Selected", n);
      return;
    case kStatusSymbolInstance:
    case kStatusPl2Symbol:
      SymbolSelectionText(text, items);
      return;
    default:
      break;
  }
  if (n == 1)
    DescribeSizedItemText(text, items[0]);
  else
    DescribeSizedItemsText(text, items[0], n, sameSize);
}

}  // namespace

// ---- Lengths --------------------------------------------------------------------

void FormatInches(char* buffer, std::int32_t length) { FormatFixed(buffer, length, 10, kWorldPerTenthThou, 5, 4); }

// Two decimals, so 1440000 world units make 100 hundredths and "1.00", and 720000 make "0.50".
void FormatMillimetres(char* buffer, std::int32_t length) { FormatFixed(buffer, length, 100, kWorldPerHundredthMm, 3, 2); }

// Codes 2, 3 and 5 count as metric, and any other code shows inches.
int DisplayUnitsMetric() { return DisplayUnitsCode == 2 || DisplayUnitsCode == 3 || DisplayUnitsCode == 5; }

// Writes the number only; the caller adds DisplayUnitSuffix, which makes the same metric choice,
// so number and unit agree.
void FormatDisplayLength(char* buffer, std::int32_t length) {
  if (DisplayUnitsMetric())
    FormatMillimetres(buffer, length);
  else
    FormatInches(buffer, length);
}

// Starts with a space, so it can be put directly behind a number.
const char* DisplayUnitSuffix() { return DisplayUnitsMetric() ? " mm" : " Inch"; }

// Writes into a buffer of 48 bytes and returns a pointer to the last character kept. For 365760 in
// unit 0 the text goes from "10.000" to "10", and the pointer stands on the 0.
char* FormatSizeValue(char* buffer, std::int32_t value, std::uint32_t unitIndex) {
  // A unit outside the table divides by 1 and so shows the raw world value.
  const double per = unitIndex < 4 ? SizeUnitWorld[unitIndex] : 1.0;
  std::snprintf(buffer, 48, "%.3f", value / per);
  char* last = buffer + std::strlen(buffer) - 1;
  // Zeros are stripped only when the text has a point; without this test a whole number such as
  // 100 would lose its own zeros.
  if (std::strchr(buffer, '.')) {
    while (last > buffer && *last == '0') *last-- = 0;
    if (last > buffer && *last == '.') *last-- = 0;
  }
  return last;
}

// ---- Describers -----------------------------------------------------------------

void DescribeSizeName(char* text, std::uint32_t sizeIndex, std::uint16_t type) {
  // Cleared first, so each early return below leaves an empty text. That covers a type without a
  // size list, a window without a size table and an index past the end of the list.
  text[0] = 0;
  const CurrentWindowData* block = ActiveWindowData;
  const std::uint32_t kind = StatusSizeKind(type);
  if (!block || !block->sizeTable || kind == kNoSizeKind) return;
  const SizeList& list = (*block->sizeTable)[kind];
  if (sizeIndex >= list.count()) return;
  const SizeEntry& e = list.entries[sizeIndex];
  // A named size shows its name with the measures in brackets, an unnamed one just the measures.
  const bool named = e.name[0] != 0;
  // A font's value is printed as a plain number, with neither conversion nor unit.
  if (kind == SizeKind_Fonts) {
    if (named)
      std::snprintf(text, kSizeNameTextSize, "%s (%d)", e.name, static_cast<int>(e.value1));
    else
      std::snprintf(text, kSizeNameTextSize, "%d", static_cast<int>(e.value1));
    return;
  }
  // Widths and diameters are held as halves; a via holds both of its
  // diameters so, and is shown by its whole sizes as the size dialogs show it.
  const bool halved =
      kind == SizeKind_Lines || kind == SizeKind_Circles || kind == SizeKind_Holes || kind == SizeKind_Vias;
  // The doubling is done in 64 bits so that the product itself cannot overflow. A line entry of
  // 182880 in unit 0 becomes 365760 and shows as "10 Thou".
  const auto shown = [halved](std::int32_t value) {
    return halved ? static_cast<std::int32_t>(2 * std::int64_t{value}) : value;
  };
  char first[64], second[64];
  SizeValue(first, shown(e.value1), e.unit);
  // The second value appears only in the rectangle and via texts. A rectangle's sides are held
  // whole and stay undoubled.
  SizeValue(second, kind == SizeKind_Vias ? shown(e.value2) : e.value2, e.unit);
  if (kind == SizeKind_Rectangles) {
    // "%s %s * %s %s": the unit follows each number.
    if (named)
      std::snprintf(text, kSizeNameTextSize, "%s (%s * %s)", e.name, first, second);
    else
      std::snprintf(text, kSizeNameTextSize, "%s * %s", first, second);
  } else if (kind == SizeKind_Vias) {
    // For a via the first value is the hole and the second the copper around it.
    if (named)
      std::snprintf(text, kSizeNameTextSize, "%s (%s hole %s copper)", e.name, first, second);
    else
      std::snprintf(text, kSizeNameTextSize, "%s hole %s copper", first, second);
  } else if (named) {
    std::snprintf(text, kSizeNameTextSize, "%s (%s)", e.name, first);
  } else {
    std::snprintf(text, kSizeNameTextSize, "%s", first);
  }
}

// The rules are tried in turn: fixed word, locator, track or arc, then the sized types. A type
// that fits none leaves the text empty.
void DescribeSizedItemText(char* text, const StatusItem& item) {
  text[0] = 0;
  char size[kSizeNameTextSize] = "";
  if (item.sized) DescribeSizeName(size, item.sizeIndex, item.type);
  const CurrentWindowData* block = ActiveWindowData;
  // The same item types are called tracks on a board and lines in the other editors, also when no
  // window is active.
  const char* lineWord = block && IsPcbWindow(*block) ? "Track" : "Line";
  if (const char* word = FixedWord(item.type)) {
    std::snprintf(text, kStatusTextSize, "%s", word);
  } else if (item.type == 20) {
    if (item.sized)
      std::snprintf(text, kStatusTextSize, "%s%s", LocatorWord(item.locatorKind), size);
    else
      std::snprintf(text, kStatusTextSize, "%s%d", LocatorWord(item.locatorKind), static_cast<int>(item.fontSize));
  } else if (item.type == 1 || item.type == 2) {
    const char* arced = item.type == 2 ? "Arced " : "";
    if (item.importedSize)
      std::snprintf(text, kStatusTextSize, "%s%s (Imported Size)", arced, lineWord);
    else
      std::snprintf(text, kStatusTextSize, "%s%s %s", arced, lineWord, size);
  } else if (const char* format = SizedFormat(item.type)) {
    if (item.importedSize) {
      char word[64];
      std::snprintf(word, sizeof word, "%s", format);
      // Cuts the format down to its word, so "Via %s" becomes "Via" and the text "Via (Imported
      // Size)".
      if (char* mark = std::strstr(word, " %s")) *mark = 0;
      std::snprintf(text, kStatusTextSize, "%s (Imported Size)", word);
    } else {
      // The format comes from SizedFormat, whose texts take exactly one string.
      std::snprintf(text, kStatusTextSize, format, size);
    }
  }
}

// Describes the whole group by one item, so the caller must already know that all are of its type.
// The size is named only when shareSize says they have it in common.
void DescribeSizedItemsText(char* text, const StatusItem& item, int count, int shareSize) {
  text[0] = 0;
  char size[kSizeNameTextSize] = "";
  if (shareSize) DescribeSizeName(size, item.sizeIndex, item.type);
  for (const Plural& p : kPlurals) {
    if (p.type != item.type) continue;
    std::snprintf(text, kStatusTextSize, p.text, count);
    // With a size text of "10 Thou", three thermal breaks read "3 Thermal Breaks Selected (10
    // Thou)", while three wires read "3 Wires Selected 10 Thou".
    if (p.sizeForm == '(' && size[0]) Append(text, " (%s)", size);
    if (p.sizeForm == ' ' && size[0]) Append(text, " %s", size);
    return;
  }
  const CurrentWindowData* block = ActiveWindowData;
  // Reached by types without a row in the table: type 1 takes the editor's word, the others their
  // fixed word, and one with neither is only counted.
  const char* word = item.type == 1 ? (block && IsPcbWindow(*block) ? "Track" : "Line") : FixedWord(item.type);
  if (!word) {
    std::snprintf(text, kStatusTextSize, "%d Items Selected", count);
    return;
  }
  // The plural is the word with an s, as in "2 Tracks Selected".
  std::snprintf(text, kStatusTextSize, "%d %ss Selected", count, word);
  if (size[0]) Append(text, " (%s)", size);
}

void DescribeSymbolText(char* text, const Tower* symbol, std::uint16_t type) {
  // Written first so that it stands at each early return: a wrong type, no reader, a failed read
  // or a designator the netlist does not have.
  std::snprintf(text, kStatusTextSize, "Unknown Symbol");
  StatusSymbol s{};
  if ((type != kStatusSymbolInstance && type != kStatusSymbolDefinition) || !StatusSources.readSymbol ||
      !StatusSources.readSymbol(symbol, &s))
    return;
  // Tested before the netlist lookup, so a mechanical symbol is named even when the netlist has no
  // entry for it.
  if (s.mechanical) {
    std::snprintf(text, kStatusTextSize, "Mechanical Symbol");
    return;
  }
  Tower* imported = FindNetlistSymbol(s.designator);
  if (!imported) return;
  const char* name = GetImportedSymbolValue(imported, "NAME");
  const char* value = GetImportedSymbolValue(imported, "VALUE");
  // A missing name is left blank, while a missing value is marked. The last piece carries the
  // closing bracket, so a mirrored symbol reads like "R1 (RES, 10K, Mirrored)".
  std::snprintf(text, kStatusTextSize, "%s (%s, %s%s", s.designator, name ? name : "", value ? value : "??VALUE??",
                s.mirrored ? ", Mirrored)" : ")");
  // Released only after the text is built, since name and value were obtained from this symbol.
  ReleaseTower(&imported);
}

void DescribeSymbolsText(char* text, const StatusItem* items, int count) {
  std::snprintf(text, kStatusTextSize, "%d Symbols Selected (", count);
  // At most three symbols are read, however many are selected: five give "5 Symbols Selected (R1,
  // R2, R3,...)". One that cannot be read leaves its place between the commas blank.
  for (int i = 0; i < count && i < 3; ++i) {
    StatusSymbol s{};
    const bool read = StatusSources.readSymbol && StatusSources.readSymbol(items[i].tower, &s) && s.designator;
    Append(text, "%s%s", i ? ", " : "", read ? s.designator : "");
  }
  Append(text, "%s", count > 3 ? ",...)" : ")");
}

void DescribePl2SymbolText(char* text, const Tower* symbol) {
  StatusSymbol s{};
  // Needs only its own reader; unlike DescribeSymbolText it does not look in the netlist.
  if (!StatusSources.readPl2Symbol || !StatusSources.readPl2Symbol(symbol, &s)) {
    std::snprintf(text, kStatusTextSize, "Unknown Symbol");
    return;
  }
  std::snprintf(text, kStatusTextSize, "PL2 Symbol (%s, ", s.designator ? s.designator : "");
  Append(text, "%s", s.mirrored ? "Mirrored)" : ")");
}

void DescribePl2SymbolsText(char* text, const StatusItem* items, int count) {
  std::snprintf(text, kStatusTextSize, "%d PL2 Symbols Selected (", count);
  for (int i = 0; i < count && i < 3; ++i) {
    StatusSymbol s{};
    const bool read = StatusSources.readPl2Symbol && StatusSources.readPl2Symbol(items[i].tower, &s) && s.designator;
    Append(text, "%s%s", i ? ", " : "", read ? s.designator : "");
  }
  Append(text, "%s", count > 3 ? ",...)" : ")");
}

// Makes an item from a bare size index and type, for callers that have no selection record. The
// other fields stay zero, so the size never counts as imported.
void DescribeSizedItem(std::uint32_t sizeIndex, std::uint16_t type, int part) {
  StatusItem item{};
  item.type = type;
  item.sized = 1;
  item.sizeIndex = sizeIndex;
  char text[kStatusTextSize];
  DescribeSizedItemText(text, item);
  SetPartText(part, text);
}

void DescribeSizedItems(std::uint32_t sizeIndex, std::uint16_t type, int count, int part) {
  StatusItem item{};
  item.type = type;
  item.sized = 1;
  item.sizeIndex = sizeIndex;
  char text[kStatusTextSize];
  // One size index stands for all the items, so the size is passed as shared.
  DescribeSizedItemsText(text, item, count, 1);
  SetPartText(part, text);
}

void DescribeSymbol(const Tower* symbol, int part) {
  char text[kStatusTextSize];
  // A null symbol gets type 0, which DescribeSymbolText answers with "Unknown Symbol" before it
  // uses the pointer.
  const std::uint16_t type = symbol ? TowerEntity(symbol)->typeCode : 0;
  DescribeSymbolText(text, symbol, type);
  SetPartText(part, text);
}

// The array must hold at least the first three of the count, as these are read for their
// designators.
void DescribeSymbols(const StatusItem* items, int count, int part) {
  char text[kStatusTextSize];
  DescribeSymbolsText(text, items, count);
  SetPartText(part, text);
}

void DescribePl2Symbol(const Tower* symbol, int part) {
  char text[kStatusTextSize];
  DescribePl2SymbolText(text, symbol);
  SetPartText(part, text);
}

void DescribePl2Symbols(const StatusItem* items, int count, int part) {
  char text[kStatusTextSize];
  DescribePl2SymbolsText(text, items, count);
  SetPartText(part, text);
}

// ---- The four parts -------------------------------------------------------------

void CursorPositionText(const CurrentWindowData& block, char* text) {
  // Subtracted as unsigned, where wrapping is defined, since the distance between two 32-bit
  // coordinates may not fit in 32 bits.
  const auto dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(block.DisplayedCursor.x) -
                                            static_cast<std::uint32_t>(block.CoordinateOrigin.x));
  // Taken the other way round from x, so the shown y grows as the stored y falls: a cursor 1440000
  // below the origin's value shows 1.00 mm.
  const auto dy = static_cast<std::int32_t>(static_cast<std::uint32_t>(block.CoordinateOrigin.y) -
                                            static_cast<std::uint32_t>(block.DisplayedCursor.y));
  char x[64], y[64];
  FormatDisplayLength(x, dx);
  FormatDisplayLength(y, dy);
  // Bit 1 of the lock marks x and bit 2 marks y, each with an L directly behind its number. The
  // unit then follows y alone and stands for both, as in "1.00L,2.00 mm".
  if (block.AxisLock & 1) std::strcat(x, "L");
  if (block.AxisLock & 2) std::strcat(y, "L");
  std::strcat(y, DisplayUnitSuffix());
  // The current grid: its x step and unit name (a polar grid: step angle, ring spacing, unit).
  char grid[3 * kGridTextSize + 4] = "";
  // Without a grid set the brackets in the text stay empty.
  if (const auto* set = static_cast<const GridSet*>(block.Grids)) {
    const GridEntry current = set->current;
    char step[kGridTextSize], unit[kGridTextSize];
    FormatGridStep(step, 0, &current);
    GetGridUnitName(unit, &current);
    // A polar grid has two steps of different kinds, so both are shown, with the unit behind the
    // ring spacing.
    if (current.kind == kGridPolar) {
      char ring[kGridTextSize];
      FormatGridStep(ring, 1, &current);
      std::snprintf(grid, sizeof grid, "%s, %s %s", step, ring, unit);
    } else {
      std::snprintf(grid, sizeof grid, "%s %s", step, unit);
    }
  }
  std::snprintf(text, kStatusTextSize, "%s,%s (%s)", x, y, grid);
}

void LayerNameText(const CurrentWindowData& block, char* text) {
  text[0] = 0;
  int layer = block.RoutingLayer;
  // In these modes the layer is that of the selected items, not the routing layer. It is shown
  // only when all agree; a mixed or empty selection gives -1 and no name.
  if (block.EditMode == Mode_EditSelection || block.EditMode == Mode_AddNewPad) {
    const std::vector<StatusItem> items = SelectionItems(block);
    layer = items.empty() ? -1 : items[0].layer;
    for (const StatusItem& i : items)
      if (i.layer != layer) layer = -1;
  }
  if (layer < 0 || layer >= static_cast<int>(kLayerCount)) return;
  const LayerRecord& record = block.layerTable.layers[layer];
  // The precision stops the copy at the end of the name field, so the name needs no terminator
  // there. A layer not marked present shows nothing.
  if (record.flags & kLayerPresent) std::snprintf(text, kStatusTextSize, "%.*s", static_cast<int>(kLayerNameSize), record.name);
}

// A track tool (the straight or the arced track) taken up on a board, its
// first click not yet given: the width its track will be drawn with, as the
// track shows it once started, so that the layer and the width stand in the
// status bar for as long as the tool is in hand.
void ArmedToolText(const CurrentWindowData& block, char* text) {
  // On any of these returns the text stays as SelectionText cleared it.
  if (!IsPcbWindow(block) || !block.sizeTable || (block.InsertType != 1 && block.InsertType != 2)) return;
  StatusItem item{};
  item.type = block.InsertType;
  item.sized = 1;
  // The default entry of the Lines list, described through the same rule as a drawn track so that
  // both read alike.
  item.sizeIndex = (*block.sizeTable)[SizeKind_Lines].defaultIndex;
  item.layer = -1;
  DescribeSizedItemText(text, item);
}

// A case that returns has settled the text, possibly as empty; one that breaks goes on to describe
// the pending record at the end.
void SelectionText(const CurrentWindowData& block, char* text) {
  text[0] = 0;
  const std::uint8_t mode = block.EditMode;
  switch (mode) {
    case Mode_Idle:
    case Mode_EditNet:
      return;
    case Mode_StartInsert:
      ArmedToolText(block, text);
      return;
    case Mode_NewSymbol:
      DescribeSymbolText(text, block.Selection, block.Selection ? TowerEntity(block.Selection)->typeCode : 0);
      return;
    case Mode_AddNewShape:
    case Mode_PlaceShape:
      // Without a reader, a selection or a name the case falls through to the pending record.
      if (const char* name = StatusSources.shapeName && block.Selection ? StatusSources.shapeName(block.Selection) : nullptr) {
        std::snprintf(text, kStatusTextSize, "%s", name);
        return;
      }
      break;
    case 32: case Mode_MovePadName: case Mode_PlaceDesignator: case Mode_PlaceAttributeLocator: {
      StatusTextSize size{};
      // No size means an empty text; these modes do not fall back to the pending record.
      if (!StatusSources.readPendingTextSize || !StatusSources.readPendingTextSize(block, &size)) return;
      switch (size.kind) {
        case StatusTextSizeKind::Custom: std::snprintf(text, kStatusTextSize, "Custom Size"); return;
        case StatusTextSizeKind::ImportedDesignator:
          std::snprintf(text, kStatusTextSize, "Imported designator size - %d points.", static_cast<int>(size.points));
          return;
        case StatusTextSizeKind::ImportedText:
          std::snprintf(text, kStatusTextSize, "Imported text size - %d points.", static_cast<int>(size.points));
          return;
        case StatusTextSizeKind::UserDefined: std::snprintf(text, kStatusTextSize, "User Defined Size"); return;
        case StatusTextSizeKind::Table: {
          StatusItem item{};
          // Type 5 leads to the Fonts list, so the size reads as that of a text item.
          item.type = 5;
          item.sized = 1;
          item.sizeIndex = size.sizeIndex;
          DescribeSizedItemText(text, item);
          return;
        }
      }
      return;
    }
    case Mode_EditSelection:
    case Mode_AddNewPad:
      SelectedItemsText(block, text);
      return;
    case Mode_NewPin:
      std::snprintf(text, kStatusTextSize, "1 Pin Selected");
      return;
    case Mode_Measure: {
      StatusMeasurement m{};
      if (!StatusSources.readMeasurement || !StatusSources.readMeasurement(&m)) return;
      char dx[64], dy[64];
      FormatDisplayLength(dx, m.dx);
      FormatDisplayLength(dy, m.dy);
      std::snprintf(text, kStatusTextSize, "Difference : x - %s%s, y - %s%s", dx, DisplayUnitSuffix(), dy, DisplayUnitSuffix());
      return;
    }
    default:
      break;
  }
  // The default for the tools that draw something: the record being built is described like a
  // selected item, and one PendingItem does not handle leaves the text empty.
  StatusItem item{};
  if (PendingItem(block, &item)) DescribeSizedItemText(text, item);
}

void ModeText(const CurrentWindowData& block, char* text) {
  text[0] = 0;
  const std::uint8_t mode = block.EditMode;
  const EntityRecord* pending = block.PendingRecord;
  const bool pcb = IsPcbWindow(block);
  switch (mode) {
    case Mode_AddNewTrack:
    case Mode_ContinueTrack: {
      // A missing record counts as no state bits, which leaves the plain track or line text. The
      // thermal break is tested before the linked cut and wins if both bits are set.
      const std::uint8_t state = pending ? pending->header.state : 0;
      std::snprintf(text, kStatusTextSize, "%s",
                    (state & kStateThermalBreak) ? "Add New Thermal Break"
                    : (state & kStateLinkedCut)  ? "Add New Linked Cut"
                    : pcb                        ? "Add New Track"
                                                 : "Add New Line");
      break;
    }
    case Mode_AddNewPolygon:
      std::snprintf(text, kStatusTextSize, "%s", PolygonModeText(pending));
      break;
    case Mode_AddNewViaB:
    case Mode_AddNewVia: {
      // The flags are read only when a record exists; the via bit is tested before the plated one,
      // so a hole with both reads as a via.
      const std::uint8_t flags = pending ? reinterpret_cast<const HolePayload*>(pending->payload)->hole.flags : 0;
      std::snprintf(text, kStatusTextSize, "%s",
                    !pending       ? "Add New Hole"
                    : (flags & 8)  ? "Add New Via"
                    : (flags & 4)  ? "Add New Plated Through Hole"
                                   : "Add New Unplated Hole");
      break;
    }
    case Mode_EditSelection:
      SelectionModeText(block, text);
      break;
    case Mode_JoinTrack:
      std::snprintf(text, kStatusTextSize, "%s", pcb ? "Join Track" : "Join Line");
      break;
    case Mode_BreakTrack:
      std::snprintf(text, kStatusTextSize, "%s", pcb ? "Break Track" : "Break Line");
      break;
    case Mode_AddNewLocator:
      std::snprintf(text, kStatusTextSize, "%s", AddLocatorText(block.InsertLocatorKind));
      break;
    case Mode_PositionLocator: {
      // The kind chosen for inserting is only the starting value: a pending locator's own kind
      // replaces it.
      std::uint8_t kind = block.InsertLocatorKind;
      if (pending && pending->header.recordType == Type_AttributeLocator)
        kind = static_cast<std::uint8_t>(reinterpret_cast<const LocatorPayload*>(pending->payload)->kind);
      std::snprintf(text, kStatusTextSize, "%s", PositionLocatorText(kind));
      break;
    }
    case Mode_Measure: {
      StatusMeasurement m{};
      // Breaks instead of returning, so the note about highlighted items at the end is still
      // added.
      if (!StatusSources.readMeasurement || !StatusSources.readMeasurement(&m)) break;
      char distance[64];
      FormatDisplayLength(distance, m.distance);
      // The angle comes in radians and is shown in degrees, so 1.5708 reads "90.00".
      std::snprintf(text, kStatusTextSize, "Distance - %s%s, Angle - %.2f degrees", distance, DisplayUnitSuffix(),
                    m.angle * kDegreesPerRadian);
      break;
    }
    case Mode_SetPrintZone:
      // Before the drag has begun there is no zone to measure, so the text asks for its start
      // instead.
      if (block.DragFlags & kDragPrintZone) {
        const pl3::Box& z = block.PrintZone;
        char w[64], h[64];
        // The difference is taken in 64 bits, as two 32-bit edges can lie further apart than 32
        // bits hold. The absolute value makes the direction of the drag irrelevant.
        FormatDisplayLength(w, static_cast<std::int32_t>(std::llabs(std::int64_t{z.xmax} - z.xmin)));
        FormatDisplayLength(h, static_cast<std::int32_t>(std::llabs(std::int64_t{z.ymax} - z.ymin)));
        std::snprintf(text, kStatusTextSize, "Set print zone (%s%s, %s%s)", w, DisplayUnitSuffix(), h, DisplayUnitSuffix());
      } else {
        std::snprintf(text, kStatusTextSize, "Set starting position for print zone");
      }
      break;
    case Mode_SetArcCentre: {
      // Shown as zero when no source gives a radius.
      std::int32_t radius = 0;
      if (StatusSources.readArcRadius) StatusSources.readArcRadius(&radius);
      char r[64];
      FormatDisplayLength(r, radius);
      std::snprintf(text, kStatusTextSize, "Set Arc Centre (Radius %s%s)", r, DisplayUnitSuffix());
      break;
    }
    case Mode_EditNet:
      std::snprintf(text, kStatusTextSize, "%s", StatusSources.netEditText ? StatusSources.netEditText() : "");
      break;
    case Mode_RadiusCorner: {
      double radius = 0;
      int metric = 1;
      if (StatusSources.readCornerRadius) StatusSources.readCornerRadius(&radius, &metric);
      char r[48];
      TrimmedNumber(r, radius);
      std::snprintf(text, kStatusTextSize, metric ? "Radius Corner (%s mm)" : "Radius Corner (%s Thou)", r);
      break;
    }
    default:
      std::snprintf(text, kStatusTextSize, "%s", ModeTextOfTable(mode));
      break;
  }
  // Applies to every mode, after its text is made. The copy is needed because snprintf must not
  // read from the buffer it writes, and its 32 bytes less leave room for the 27 characters added.
  if (block.ShowOnlyHighlighted) {
    char plain[kStatusTextSize - 32];
    std::snprintf(plain, sizeof plain, "%s", text);
    std::snprintf(text, kStatusTextSize, "%s (Viewing only highlighted)", plain);
  }
}

void ShowCursorPosition(int part) {
  // With no active window the part keeps what it last showed; the three methods after this one do
  // the same.
  if (!ActiveWindowData) return;
  char text[kStatusTextSize];
  CursorPositionText(*ActiveWindowData, text);
  SetPartText(part, text);
}

void ShowLayerName(int part) {
  if (!ActiveWindowData) return;
  char text[kStatusTextSize];
  LayerNameText(*ActiveWindowData, text);
  SetPartText(part, text);
}

void DescribeSelection(int part) {
  if (!ActiveWindowData) return;
  char text[kStatusTextSize];
  SelectionText(*ActiveWindowData, text);
  SetPartText(part, text);
}

void ShowModeText(int part) {
  if (!ActiveWindowData) return;
  char text[kStatusTextSize];
  ModeText(*ActiveWindowData, text);
  SetPartText(part, text);
}

// ---- Layout and refresh ----------------------------------------------------------

void SetStatusBarLayout(std::uint32_t kind) {
  HWND bar = FrameStatusBar();
  if (!bar) return;
  // The right edges of the parts in pixels; -1 lets the last one reach to the end of the bar.
  static constexpr int kFourParts[] = {300, 450, 750, -1};
  static constexpr int kThreeParts[] = {300, 700, -1};
  static constexpr int kOnePart[] = {-1};
  // An editor kind not named below gets one undivided part without an icon.
  const int* parts = kOnePart;
  int count = 1;
  if (kind == kEditorPcb || kind == kEditorShape || kind == kEditorPcbSymbol || kind == kEditorPadStack) {
    parts = kFourParts;
    count = 4;
  } else if (kind == kEditorSchematicSymbol || kind == kEditorSchematic) {
    parts = kThreeParts;
    count = 3;
  }
  SendMessage(bar, SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(parts));
  HICON icon = nullptr;
  if (count > 1)
    icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(kStatusIcon), IMAGE_ICON,
                                         kStatusIconSize, kStatusIconSize, kind == kEditorPcb ? LR_SHARED : 0));
  HICON old = reinterpret_cast<HICON>(SendMessage(bar, SB_GETICON, 0, 0));
  SendMessage(bar, SB_SETICON, 0, reinterpret_cast<LPARAM>(icon));
  if (old && old != icon) DestroyIcon(old);
  // UpdateStatusBar writes nothing for a single-part layout, so the text left from the last editor
  // is cleared here.
  if (count == 1) SendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
}

// Does nothing without an active window. The result is 0 in every case and the argument is not
// used.
int UpdateStatusBar(void*) {
  CurrentWindowData* block = ActiveWindowData;
  if (!block) return 0;
  switch (block->editorKind) {
    case kEditorPcb: case kEditorShape: case kEditorPcbSymbol: case kEditorPadStack:
      ShowCursorPosition(0);
      ShowLayerName(1);
      DescribeSelection(2);
      ShowModeText(3);
      break;
    // The schematic editors have no layer part, so the selection and mode texts move one part to
    // the left.
    case kEditorSchematicSymbol: case kEditorSchematic:
      ShowCursorPosition(0);
      DescribeSelection(1);
      ShowModeText(2);
      break;
    default:
      break;
  }
  // Sent for every editor kind, also those whose status bar has no texts; the message carries the
  // window's data block.
  Docking_SendToPaneClient(Pane_Info, kPaneRefreshMessage, reinterpret_cast<WPARAM>(block), 0);
  return 0;
}
