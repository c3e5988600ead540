// The designator list (4016): a text table of the board's netlist
// components, one row each, their designator and then every attribute any
// of them carries, each field between double quotes. A file of its own: the
// command handler's tests answer it.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/core_utilities.h"
#include "objects/design_helpers.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/netlist_fields.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/pcb_save.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "store/file_dialogs.h"
#include "store/safe_file.h"
#include "store/tower.h"

namespace {

constexpr char kFirstColumn[] = "DESIGNATOR";
// The rows go to the file in pieces of about this size.
constexpr std::size_t kWriteChunk = 64 * 1024;

struct Component {
  const char* designator;
  std::vector<ImportedAttribute> attributes;
};

// The output name proposed: the design's file name with ".TXT", without the
// characters a file name cannot hold.
std::string ProposedName(const Tower* design) {
  const char* fileName = GetNewestChildText(design, Type_FileName);
  std::string name = std::string(fileName ? fileName : "") + ".TXT";
  for (char& c : name)
    if (c == '/' || c == '?' || c == '\\') c = '_';
  return name;
}

// The components in store order with their attributes.
std::vector<Component> ReadComponents(const Tower* netlist) {
  std::vector<Component> components;
  Tower* symbols = GetChildTower(netlist, Type_ImportedSymbol);
  while (symbols && FindNextEntity(symbols)) {
    LastLevel(symbols).flags |= kLevelPositioned;
    components.push_back({GetNewestChildText(symbols, Type_ImportedDesignator), GetImportedAttributes(symbols)});
  }
  ReleaseTower(&symbols);
  return components;
}

// "DESIGNATOR", then every attribute name in order of first appearance,
// compared exactly.
std::vector<const char*> Columns(const std::vector<Component>& components) {
  std::vector<const char*> columns{kFirstColumn};
  std::unordered_set<std::string_view> seen{kFirstColumn};
  for (const Component& c : components)
    for (const ImportedAttribute& a : c.attributes)
      if (seen.insert(a.name).second) columns.push_back(a.name);
  return columns;
}

// One line: each field between double quotes as it stands, separated by
// commas, ended by a line feed.
template <typename Field>
void AppendLine(std::string* out, std::size_t count, Field&& field) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out->push_back(',');
    out->push_back('"');
    const char* text = field(i);
    out->append(text ? text : "");
    out->push_back('"');
  }
  out->push_back('\n');
}

bool Flush(HANDLE file, std::string* pending) {
  const bool ok =
      pending->empty() || WriteFileFormatted(file, "%.*s", static_cast<int>(pending->size()), pending->data());
  pending->clear();
  return ok;
}

bool WriteRows(HANDLE file, const std::vector<Component>& components, const std::vector<const char*>& columns) {
  std::string pending;
  pending.reserve(kWriteChunk * 2);
  AppendLine(&pending, columns.size(), [&](std::size_t i) { return columns[i]; });
  for (const Component& c : components) {
    AppendLine(&pending, columns.size(),
               [&](std::size_t i) { return FindImportedField(c.designator, c.attributes, columns[i]); });
    if (pending.size() >= kWriteChunk && !Flush(file, &pending)) return false;
  }
  return Flush(file, &pending);
}

}  // namespace

void WriteDesignatorList(const Tower* design) {
  Tower* netlist = design ? NewestChildTower(design, Type_NetHierGroup) : nullptr;
  if (!netlist) return;
  SetupOpenFileName(FrameWindow, "Text File (*.TXT)\0*.TXT\0", "TXT", DialogStartFolders().outputPath.c_str());
  SharedOpenFileName.lpstrTitle = "Select Text Output File";
  const std::optional<std::string> path = ShowSaveFileDialog(FrameWindow, ProposedName(design).c_str());
  if (path) {
    const std::vector<Component> components = ReadComponents(netlist);
    const std::vector<const char*> columns = Columns(components);
    std::string error;
    if (!WriteFileSafely(*path, [&](HANDLE file) { return WriteRows(file, components, columns); }, &error)) {
      const std::string text = "Unable to create " + pl3::DisplayPath(*path) + ": " + WriteFailureText(GetLastError());
      MessageBox(FrameWindow, text.c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    }
  }
  ReleaseTower(&netlist);
}
