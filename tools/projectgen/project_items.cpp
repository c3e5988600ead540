// Read-back modes of the project tool for the designer's day: the items of a
// container and the placed symbols of a saved board, each through the
// program's own readers, so that a damaged item says so instead of listing
// less.
//   pl3_projectgen items <file>            "item <name> <type> <records>" for
//       each item of a project or library, <records> the records of its design
//       as our record reader parses them ("item <name> <type> damaged: <why>"
//       and status 1 for one that does not parse).
//   pl3_projectgen symbols <file.p3p> <item>  "symbol <designator>" for each
//       placed symbol of a board, in store order.
//   pl3_projectgen merge <out.p3p> <in.p3p>...  a new project holding the
//       items of the given ones (a board and a schematic written by two
//       other modes, say), each item's data as it was.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "objects/designators.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_format.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace {

bool ReadWholeFile(const char* file, std::vector<std::uint8_t>& image) {
  std::FILE* f = std::fopen(pl3::HostPath(file).c_str(), "rb");
  if (!f) return false;
  std::uint8_t chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) image.insert(image.end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

// The records of an item's design: every entity below its root.
std::uint32_t CountRecords(const Entity* entity) {
  std::uint32_t n = 0;
  for (NodeRef g = entity->firstChild; g; g = NodeAt<TypeGroup>(g)->next)
    for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next)
      n += 1 + CountRecords(NodeAt<Entity>(e));
  return n;
}

// "item ..." for one entry of the root folder named "<name>?<type>"; false
// when its design does not parse.
bool ListItem(const NetfsVolume& volume, const std::string& entry) {
  const std::size_t mark = entry.rfind('?');
  const std::string name = entry.substr(0, mark);
  const std::string type = entry.substr(mark + 1);
  ByteBuffer content;
  std::string error;
  if (NetfsReadFileContent(volume, "\\" + entry + "\\data", content, &error) != NetfsResult::Ok) {
    std::printf("item %s %s damaged: %s\n", name.c_str(), type.c_str(), error.empty() ? "no data" : error.c_str());
    return false;
  }
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  Tower* design = ParseRecordStream(content.data(), content.size(), parent, &error);
  const bool parsed = design != nullptr;
  if (parsed)
    std::printf("item %s %s %u\n", name.c_str(), type.c_str(), CountRecords(TowerEntity(design)));
  else
    std::printf("item %s %s damaged: %s\n", name.c_str(), type.c_str(), error.c_str());
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return parsed;
}

}  // namespace

namespace projectgen {

// A container file read into IMAGE and opened as VOLUME with its root folder
// in ROOT; false after a message.
bool OpenContainer(const char* file, std::vector<std::uint8_t>& image, NetfsVolume& volume, DirectoryListing& root) {
  if (!ReadWholeFile(file, image)) {
    std::fprintf(stderr, "pl3_projectgen: cannot read %s\n", file);
    return false;
  }
  volume = NetfsVolumeFromMemory(image.data(), image.size());
  std::string error;
  if (!NetfsOpenVolume(volume, &error) || NetfsReadRootDirectory(volume, root, &error) != NetfsResult::Ok) {
    std::fprintf(stderr, "pl3_projectgen: %s is damaged: %s\n", file, error.c_str());
    return false;
  }
  return true;
}

// The names of the root folder's item folders ("<name>?<type>").
std::vector<std::string> ItemFolders(const DirectoryListing& root) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < root.Count(); ++i) {
    const DirectoryEntry& entry = root.Entry(i);
    const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    if ((entry.flags & 1) && name.find('?') != std::string::npos) names.push_back(name);
  }
  return names;
}

int ListItems(const char* file) {
  std::vector<std::uint8_t> image;
  NetfsVolume volume;
  DirectoryListing root;
  if (!OpenContainer(file, image, volume, root)) return 1;
  InitTowerStore();
  bool whole = true;
  for (const std::string& name : ItemFolders(root)) whole = ListItem(volume, name) && whole;
  return whole ? 0 : 1;
}

int MergeProjects(int count, char** files) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items;
  for (int i = 1; i < count; ++i) {
    std::vector<std::uint8_t> image;
    NetfsVolume volume;
    DirectoryListing root;
    if (!OpenContainer(files[i], image, volume, root)) return 1;
    for (const std::string& name : ItemFolders(root)) {
      const std::string path = "\\" + name + "\\data";
      ByteBuffer content;
      std::string error;
      if (NetfsReadFileContent(volume, path, content, &error) != NetfsResult::Ok) {
        std::fprintf(stderr, "pl3_projectgen: %s: %s is damaged: %s\n", files[i], name.c_str(), error.c_str());
        return 1;
      }
      items.emplace_back(path, std::move(content));
    }
  }
  return WriteContainerItems(files[0], items) ? 0 : 1;
}

int ListSymbols(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    const char* designator = GetInstanceDesignatorText(instances);
    std::printf("symbol %s\n", designator ? designator : "-");
  }
  for (Tower** t : {&instances, &design, &parent}) ReleaseTower(t);
  return 0;
}

}  // namespace projectgen
