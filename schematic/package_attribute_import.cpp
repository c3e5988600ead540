// Texts packaging reads from users and stored designs: the package-name
// attribute (kind 18) a pasted symbol carries, and the tab-separated file of
// package instance attributes. Both are read within the bytes given.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core_utilities.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/io_ports.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "store/file_dialogs.h"
#include "store/text_reader.h"
#include "store/tower.h"

namespace {

constexpr char kTab = '\t';
constexpr char kBel = '\a';

// One row of the attribute file: its cells, and whether it had more cells
// than the header.
struct AttributeRow {
  std::vector<std::string> cells;
  bool overflow = false;
};

// Splits the text into rows: a TAB ends a cell, a run of CR and LF a row.
// Each cell keeps at most kAttributeCellLimit characters; cells past
// `columns` (when not 0) are dropped and mark the row.
std::vector<AttributeRow> ReadRows(const char* text, std::size_t size) {
  std::vector<AttributeRow> rows;
  AttributeRow row;
  std::string cell;
  bool rowStarted = false;
  // Stays 0 until the first row is complete, so the header may have any number of cells; endRow
  // then fixes the limit for the rows below. With a header of 3 cells, a row of 5 keeps its first
  // 3 and is marked.
  std::size_t columns = 0;
  auto endCell = [&] {
    if (columns == 0 || row.cells.size() < columns) row.cells.push_back(cell);
    else row.overflow = true;
    cell.clear();
  };
  auto endRow = [&] {
    // A row has one cell more than it has TABs, so the cell still open is closed here: "U1", TAB,
    // "10k" meets endCell once at the TAB and once at this line.
    endCell();
    if (rows.empty()) columns = row.cells.size();
    rows.push_back(std::move(row));
    row = AttributeRow();
    rowStarted = false;
  };
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR LF pair or a blank line gives no row, because nothing has started since the last one
      // ended.
      if (rowStarted) endRow();
      continue;
    }
    rowStarted = true;
    if (c == kTab) {
      endCell();
    } else if (cell.size() < kAttributeCellLimit) {
      cell.push_back(c);
    }
  }
  if (rowStarted) endRow();
  return rows;
}

char* Copy(const char* text) { return strdup(text ? text : ""); }

}  // namespace

// ---- The package-name attribute ----------------------------------------------------

const char* NextField(FieldCursor* cursor, const char* text, std::size_t size, const char* separators, char* found) {
  // A call with text starts a new scan over the cursor's own copy; calls with null text go on from
  // cursor->next. Returned fields point into that copy, so the next call with text makes them
  // invalid. Unlike strtok, adjacent separators give an empty field: "A", TAB, TAB, "B" yields
  // "A", "" and "B".
  if (!cursor) return nullptr;
  if (text) {
    cursor->copy.assign(text, text + strnlen(text, size));
    cursor->copy.push_back('\0');
    cursor->next = 0;
    cursor->done = false;
  }
  if (found) *found = '\0';
  if (cursor->done || cursor->copy.empty()) return nullptr;
  const std::size_t start = cursor->next;
  const std::size_t end = cursor->copy.size() - 1;  // the NUL after the text
  for (std::size_t i = start; i < end; ++i) {
    if (separators && std::strchr(separators, cursor->copy[i])) {
      if (found) *found = cursor->copy[i];
      cursor->copy[i] = '\0';
      cursor->next = i + 1;
      return &cursor->copy[start];
    }
  }
  // No separator is left: the rest of the text is the last field, and it may be empty. found stays
  // 0, and the next call returns null.
  cursor->done = true;
  return &cursor->copy[start];
}

// The text consists of groups ended by BEL, their fields separated by TAB: the package path, then
// the instance name followed by gates, then pin and net in turn. With DIP in the first group, U1,
// A and B in the second and 1 and GND in the third, the path is DIP, the instance U1, the gates
// come back as B, A, and one pair joins 1 to GND. The caller owns the returned list and the
// strings.
StringEntry* ParsePackageNameAttribute(const char* text, std::size_t size, char** packagePath, char** instanceName,
                                       PinNetPair** pinNets) {
  if (packagePath) *packagePath = nullptr;
  if (instanceName) *instanceName = nullptr;
  if (pinNets) *pinNets = nullptr;
  StringEntry* gates = nullptr;
  if (!text) return nullptr;
  const char separators[] = {kTab, kBel, '\0'};
  FieldCursor cursor;
  int group = 0;
  int position = 0;
  std::string pin;  // the pin number of the pair being read
  char found = 0;
  for (const char* field = NextField(&cursor, text, size, separators, &found); field && group < 3;
       field = NextField(&cursor, nullptr, size, separators, &found)) {
    if (group == 0 && packagePath) {
      std::free(*packagePath);
      *packagePath = Copy(field);
    } else if (group == 1) {
      if (position == 0) {
        if (instanceName) {
          std::free(*instanceName);
          *instanceName = Copy(field);
        }
      } else if (*field) {
        auto* entry = static_cast<StringEntry*>(std::calloc(1, sizeof(StringEntry)));
        if (entry) {
          entry->text = Copy(field);
          entry->count = 1;
          entry->next = gates;
          gates = entry;
        }
      }
    } else if (group == 2) {
      if (position % 2 == 0) {
        // A field at an even position is only remembered; the pair is made at the net that follows
        // it. An empty pin or an empty net gives no pair.
        pin = field;
      } else if (!pin.empty() && *field && pinNets) {
        *pinNets = PushPinNetPair(*pinNets, pin.c_str(), field);
      }
    }
    if (found == kBel) {
      ++group;
      position = 0;
      pin.clear();
    } else {
      ++position;
    }
  }
  return gates;
}

// ---- The attribute file ------------------------------------------------------------

int ApplyPackageAttributeText(const Tower* schematic, const char* text, std::size_t size) {
  if (!text || !TowerEntity(schematic)) return 0;
  const std::vector<AttributeRow> rows = ReadRows(text, size);
  if (rows.size() < 2) return 0;
  const std::vector<std::string>& header = rows.front().cells;
  // The instances by designator, read once: a file of many rows is not
  // matched against every instance again and again.
  std::unordered_map<std::string, std::vector<std::uint32_t>> byDesignator;
  Tower* all = GetChildTower(schematic, Type_PackageInstance);
  while (all && FindNextEntity(all)) {
    if (const char* designator = GetAttributeValue(all, kAttributeDesignatorName))
      byDesignator[pl3::LowerCopy(designator)].push_back(NodeRefOf(TowerEntity(all)));
  }
  ReleaseTower(&all);
  std::set<std::uint32_t> changed;
  // Row 0 is the header. The first cell of a row is the designator, and the others are values for
  // the attributes named in the header cell above them; the text of the first header cell is not
  // used.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const AttributeRow& row = rows[r];
    if (row.overflow) MessageBeep(MB_ICONEXCLAMATION);
    if (row.cells.empty()) continue;
    const auto found = byDesignator.find(pl3::LowerCopy(row.cells[0]));
    if (found == byDesignator.end()) continue;
    // Several instances may share a designator, and the row applies to each of them. The map holds
    // node references, not towers, so an instance is looked up afresh and skipped when it is not
    // found.
    for (std::uint32_t reference : found->second) {
      Tower* instance = FindChildByReference(schematic, Type_PackageInstance, reference);
      for (std::size_t c = 1; instance && c < row.cells.size() && c < header.size(); ++c) {
        // An empty cell leaves the attribute as it is, so the file cannot clear a value.
        if (row.cells[c].empty() || header[c].empty()) continue;
        Tower* a = SetUserAttribute(instance, header[c].c_str(), row.cells[c].c_str());
        ReleaseTower(&a);
        changed.insert(reference);
      }
      ReleaseTower(&instance);
    }
  }
  // Instances are counted, not cells: two rows or five cells for the same instance count once.
  return static_cast<int>(changed.size());
}

int LoadPackageAttributesFromFile(const Tower* schematic) {
  if (!TowerEntity(schematic)) return 0;
  const char* designName = GetNewestChildText(schematic, Type_FileName);
  std::string proposed = std::string(designName ? designName : "") + "." + "TXT";
  for (char& c : proposed)
    if (c == '/' || c == '?' || c == '\\') c = '_';
  SetupOpenFileName(FrameWindow, "Text File (*.TXT)\0*.TXT\0", "TXT", nullptr);
  SharedOpenFileName.lpstrTitle = "Select Text Input File";
  const std::optional<std::string> path = ShowOpenFileDialog(FrameWindow, proposed.c_str());
  if (!path) return 0;
  TextReaderPtr reader = OpenTextReader(path->c_str());
  if (!reader) {
    MessageBox(FrameWindow, "Couldn't open file for reading.", "Pelmora3", MB_OK);
    return 0;
  }
  // The count of changed instances is not passed on. 1 means that the file was read, even when no
  // row matched; 0 covers no schematic, no file chosen and a file that did not open.
  ApplyPackageAttributeText(schematic, reader->data.data(), reader->data.size());
  return 1;
}
