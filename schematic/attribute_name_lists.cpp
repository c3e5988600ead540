/*
 * Moves attribute names between the list boxes of a dialog and exports package attributes as a
 * text table. The source list must be filled before MoveListedNames shifts an item's saved names
 * into the target in their saved order. Both steps pass names through ListedName, so the exact
 * search can match them. The export is separate and uses the names as ReadUserAttributes returns
 * them.
 */
#include "schematic/attribute_name_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "app/core_utilities.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/package_attributes.h"
#include "schematic/schematic_records.h"
#include "store/file_dialogs.h"
#include "store/safe_file.h"
#include "store/tower.h"

namespace {

bool IsListBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name missing from the source is not added to the target either, so a saved name without a
// match drops out.
void MoveName(HWND dialog, int source, int target, const std::string& name) {
  const LRESULT at = SendDlgItemMessage(dialog, source, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(name.c_str()));
  if (at == LB_ERR) return;
  SendDlgItemMessage(dialog, source, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendDlgItemMessage(dialog, target, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

}  // namespace

// Null gives an empty text, and so do blanks alone. "\tpart no \r\n" becomes "Part no".
std::string ListedName(const char* name) {
  std::string text = name ? name : "";
  const auto first = std::find_if_not(text.begin(), text.end(), IsListBlank);
  text.erase(text.begin(), first);
  while (!text.empty() && IsListBlank(text.back())) text.pop_back();
  if (!text.empty()) text[0] = pl3::AsciiUpper(text[0]);
  return text;
}

void FillUserAttributeNameList(HWND dialog, int control, const Tower* item) {
  for (const auto& [name, value] : ReadUserAttributes(item)) {
    const std::string listed = ListedName(name.c_str());
    // Names such as "value" and "Value " become the same text above and are listed once.
    if (SendDlgItemMessage(dialog, control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(listed.c_str())) != LB_ERR)
      continue;
    SendDlgItemMessage(dialog, control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(listed.c_str()));
  }
}

// Entries are collected first because they move by order number, not by stored position: 2 "C", 1
// "A", 1 "B" move as A, B, C.
void MoveListedNames(HWND dialog, int source, int target, const Tower* item) {
  std::vector<std::pair<std::uint32_t, std::string>> entries;
  ForEachChildRecord(item, Type_BomField, [&](const Tower* entry) {
    const Entity* e = TowerEntity(entry);
    // The first four bytes are the order number, so a payload this short has no name.
    if (e->payloadSize <= 4) return;
    const auto* bytes = reinterpret_cast<const char*>(EntityPayload(e));
    const std::size_t textSize = e->payloadSize - 4;
    // strnlen keeps a name stored without a closing zero from being read past the payload.
    entries.emplace_back(ReadU32(reinterpret_cast<const std::uint8_t*>(bytes), 0),
                         std::string(bytes + 4, strnlen(bytes + 4, textSize)));
  });
  // Equal orders keep the stored order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, name] : entries) MoveName(dialog, source, target, ListedName(name.c_str()));
}

// Builds the entry MoveListedNames reads, in a calloc block to be released with free. The zeroed
// block supplies the closing zero: "Value" takes 4 + 5 + 1 = 10 bytes. On failure the length stays
// untouched.
char* NewOrderedName(std::uint32_t order, const char* name, std::uint32_t* length) {
  const std::size_t textLength = name ? std::strlen(name) : 0;
  const std::size_t size = 4 + textLength + 1;
  auto* entry = static_cast<char*>(std::calloc(size, 1));
  if (!entry) return nullptr;
  std::memcpy(entry, &order, 4);
  if (textLength) std::memcpy(entry + 4, name, textLength);
  if (length) *length = static_cast<std::uint32_t>(size);
  return entry;
}

// The first pass gathers the columns in order of first appearance, since the header must name them
// all before any row. If U1 has only Value and U2 only Maker, the U2 row has an empty Value cell.
std::string PackageAttributeTable(const Tower* schematic) {
  struct Row {
    std::string designator;
    std::vector<std::pair<std::string, std::string>> attributes;
  };
  std::vector<Row> rows;
  std::vector<std::string> names;
  ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
    const char* designator = GetAttributeValue(instance, kAttributeDesignatorName);
    Row row{designator ? designator : "", ReadUserAttributes(instance)};
    for (const auto& [name, value] : row.attributes)
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    rows.push_back(std::move(row));
  });
  std::string text = "Designator\t";
  for (const std::string& name : names) text += name + "\t";
  text += "\r\n";
  for (const Row& row : rows) {
    text += row.designator + "\t";
    for (const std::string& name : names) {
      const auto found = std::find_if(row.attributes.begin(), row.attributes.end(),
                                      [&](const auto& a) { return a.first == name; });
      // A missing attribute still writes its tab, which keeps later cells under their headings.
      text += (found == row.attributes.end() ? std::string() : found->second) + "\t";
    }
    text += "\r\n";
  }
  return text;
}

// Returns 1 only after the file is written; a missing entity, a cancelled dialog or a failed write
// gives 0.
int SavePackageAttributesToFile(const Tower* schematic) {
  if (!TowerEntity(schematic)) return 0;
  const char* designName = GetNewestChildText(schematic, Type_FileName);
  char proposed[MAX_PATH] = {};
  std::snprintf(proposed, sizeof proposed, "%s.%s", designName ? designName : "", "TXT");
  // A design named "A/B" is proposed as "A_B.TXT", so its slash is not taken for a folder.
  for (char* c = proposed; *c; ++c)
    if (*c == '/' || *c == '?' || *c == '\\') *c = '_';
  SetupOpenFileName(FrameWindow, "Text File (*.TXT)\0*.TXT\0", "TXT", nullptr);
  SharedOpenFileName.lpstrTitle = "Select Text Output File";
  const std::optional<std::string> path = ShowSaveFileDialog(FrameWindow, proposed);
  if (!path) return 0;
  const std::string table = PackageAttributeTable(schematic);
  std::string error;
  if (!WriteBytesSafely(*path, std::vector<std::uint8_t>(table.begin(), table.end()), &error)) {
    MessageBox(FrameWindow, "Unable to create file", "Pelmora3", MB_OK);
    return 0;
  }
  return 1;
}
