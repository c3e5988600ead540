// Read-back modes of the project tool for the designer's day: the items of a
// container and the placed symbols of a saved board, each through the
// program's own readers, so that a damaged item says so instead of listing
// less.
//   pl3_projectgen items <file>            "item <name> <type> <records>" for
//       each item of a project or library, <records> the records of its design
//       as our record reader parses them ("item <name> <type> damaged: <why>"
//       and status 1 for one that does not parse).
//   pl3_projectgen symbols <file.p3p> <item>  "symbol <designator>" for each
//       placed symbol of a board, in store order; placed <file.p3p> <item>
//       "placed <designator> <x> <y>", with the point its placement puts it at.
//   pl3_projectgen planes <file.p3p> <item>  "plane <layer> <net> <points>
//       <xmin> <ymin> <xmax> <ymax>" for each plane of a board (<net> the
//       name of its net, "-" for none), then "thermal <layer> <x1> <y1> <x2>
//       <y2> <half-width>" for each thermal break.
//   pl3_projectgen markers <file.p3p> <item>  "marker <kind> <points>
//       <text>" for each info box of a board, in store order; of a
//       schematic, page by page, each page's after its line "page <n>".
//   pl3_projectgen layers <file.p3p> <item>  "layer <number> <next>
//       <flags> <name>" for each layer in use of the layer table a saved board
//       keeps with its view (its next-layer link and its flags), in number
//       order; status 1 when the board keeps none.
//   pl3_projectgen points <file.p3p> <item>  every item of a board by the
//       points that place it, one line each: "track <layer> <x1> <y1> <x2>
//       <y2>", "hole <x> <y>" (vias and holes), "plane <layer> <x> <y>..."
//       (every corner), "placed <designator> <x> <y> <a> <b> <c> <d>" (the
//       placement's point and turn); a board moved whole lists the same lines
//       with every point shifted by one offset.
//   pl3_projectgen nets <file.p3p> <item>  "net <name> <nodes> <pins>
//       <reached>" for each net of a board (the nodes its record holds, the
//       pins of placed symbols that carry it, the nodes of it those pins name
//       that it holds, each once), then "pins <count> <on no net> <most in one
//       symbol> <placed symbols>" over the pins of every placed symbol, then
//       "pad <designator> <pad name> <net>" for each pin of a placed symbol
//       (<net> "-" for none, <pad name> "-" for a pad without a name).
//   pl3_projectgen merge <out.p3p> <in.p3p>...  a new project holding the
//       items of the given ones (a board and a schematic written by two
//       other modes, say), each item's data as it was.
//   pl3_projectgen link <file.p3p> <name?type> <linked>  the project written
//       again (each item's data and link) with a "linkfile" in the item's
//       folder: the stream of one link record (20039) holding <linked>, the
//       path of the document the item is linked to in the project without its
//       type ("\Amp" for a board linked to the schematic "\Amp?schematic"),
//       as a linked design carries it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "geometry/graphic_layouts.h"
#include "objects/designators.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
#include "objects/layer_table.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "schematic/schematic_records.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_format.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "store/tower_queries.h"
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

// What the link mode keeps of each item folder: its data and its link (other
// streams, such as a description, are not written again).
constexpr const char* kCopiedStreams[] = {"data", "linkfile"};

int LinkItem(const char* file, const char* item, const char* linked) {
  std::vector<std::uint8_t> image;
  NetfsVolume volume;
  DirectoryListing root;
  if (!OpenContainer(file, image, volume, root)) return 1;
  const std::vector<std::string> folders = ItemFolders(root);
  if (std::find(folders.begin(), folders.end(), item) == folders.end()) {
    std::fprintf(stderr, "pl3_projectgen: %s holds no item %s\n", file, item);
    return 1;
  }
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items;
  for (const std::string& name : folders) {
    for (const char* stream : kCopiedStreams) {
      const std::string path = "\\" + name + "\\" + stream;
      if (name == item && std::strcmp(stream, "linkfile") == 0) continue;
      ByteBuffer content;
      std::string error;
      if (NetfsReadFileContent(volume, path, content, &error) == NetfsResult::Ok)
        items.emplace_back(path, std::move(content));
    }
  }
  InitTowerStore();
  Tower* scratch = NewScratchEntity();
  Tower* link = InsertEntity(scratch, static_cast<std::uint32_t>(std::strlen(linked) + 1), kRecordLinkFile, linked);
  items.emplace_back(std::string("\\") + item + "\\linkfile", WriteRecordStream(TowerEntity(link)));
  ReleaseTower(&link);
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(file, items) ? 0 : 1;
}

int ListSymbols(const char* file, const char* item, bool placed) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    const char* designator = GetInstanceDesignatorText(instances);
    if (!placed) {
      std::printf("symbol %s\n", designator ? designator : "-");
      continue;
    }
    const std::uint8_t* t = ChildPayloadOfAtLeast(instances, Type_Transform, sizeof(pl3::Transform));
    pl3::Transform at = pl3::kIdentityTransform;
    if (t) std::memcpy(&at, t, sizeof at);
    std::printf("placed %s %d %d\n", designator ? designator : "-", at.tx, at.ty);
  }
  for (Tower** t : {&instances, &design, &parent}) ReleaseTower(t);
  return 0;
}

int ListPoints(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  for (const std::uint16_t code : {Type_Track, Type_Hole, Type_Plane, Type_SymbolInstance}) {
    Tower* all = GetChildTower(design, code);
    while (all && FindNextEntity(all)) {
      const Entity* e = TowerEntity(all);
      const std::uint8_t* p = EntityPayload(e);
      if (code == Type_Track && e->payloadSize >= sizeof(pl3::TrackLayout)) {
        pl3::TrackLayout t;
        std::memcpy(&t, p, sizeof t);
        std::printf("track %u %d %d %d %d\n", t.head.layer, t.x1, t.y1, t.x2, t.y2);
      } else if (code == Type_Hole && e->payloadSize >= sizeof(pl3::HoleLayout)) {
        pl3::HoleLayout h;
        std::memcpy(&h, p, sizeof h);
        std::printf("hole %d %d\n", h.centreX, h.centreY);
      } else if (code == Type_Plane && e->payloadSize >= sizeof(pl3::PolygonLayout)) {
        pl3::PolygonLayout plane;
        std::memcpy(&plane, p, sizeof plane);
        std::printf("plane %u", plane.head.layer);
        for (std::uint32_t k = 0; k < plane.count && sizeof plane + (k + 1) * sizeof(pl3::Point) <= e->payloadSize; ++k) {
          pl3::Point corner;
          std::memcpy(&corner, p + sizeof plane + k * sizeof corner, sizeof corner);
          std::printf(" %d %d", corner.x, corner.y);
        }
        std::printf("\n");
      } else if (code == Type_SymbolInstance) {
        const char* designator = GetInstanceDesignatorText(all);
        pl3::Transform at = pl3::kIdentityTransform;
        if (const std::uint8_t* t = ChildPayloadOfAtLeast(all, Type_Transform, sizeof at)) std::memcpy(&at, t, sizeof at);
        std::printf("placed %s %d %d %d %d %d %d\n", designator ? designator : "-", at.tx, at.ty, at.a, at.b, at.c, at.d);
      }
    }
    ReleaseTower(&all);
  }
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

// The name of the net numbered id in the design, or "-".
std::string NetNameById(const Tower* design, std::uint32_t id) {
  std::string found = "-";
  Tower* all = id ? GetAllNetsTower(design) : nullptr;
  while (all && FindNextEntity(all)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(all, Type_NetInfo, 4);
    if (!info || ReadU32(info, 0) != id) continue;
    Tower* names = GetChildTower(all, Type_NetName);
    const Entity* name = names ? FindNextEntity(names) : nullptr;
    if (name && name->payloadSize) {
      const auto* text = reinterpret_cast<const char*>(EntityPayload(name));
      found.assign(text, strnlen(text, name->payloadSize));
    }
    ReleaseTower(&names);
    break;
  }
  ReleaseTower(&all);
  return found;
}

int ListNets(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  std::vector<std::vector<std::uint32_t>> nodesOfNet;  // the pins' nodes, by net id
  std::uint64_t pins = 0, noNet = 0, most = 0, symbols = 0;
  std::vector<std::string> padLines;  // "pad <designator> <pad name> <net>"
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    std::uint64_t own = 0;
    ++symbols;
    const char* designator = GetInstanceDesignatorText(instances);
    Tower* infos = GetChildTower(instances, Type_PadStackInstanceInfo);
    while (infos && FindNextEntity(infos)) {
      const Entity* e = TowerEntity(infos);
      if (e->payloadSize < 16) continue;
      const std::uint32_t net = ReadU32(EntityPayload(e), 8), node = ReadU32(EntityPayload(e), 12);
      ++own;
      Tower* pad = FindDefinitionPadStackInstance(infos, design);
      const char* padName = pad ? GetPadLabelName(pad) : nullptr;
      padLines.push_back(std::string("pad ") + (designator ? designator : "-") + " " +
                         (padName && *padName ? padName : "-") + " " + NetNameById(design, net));
      ReleaseTower(&pad);
      if (net == 0) {
        ++noNet;
        continue;
      }
      if (net >= nodesOfNet.size()) nodesOfNet.resize(net + 1);
      nodesOfNet[net].push_back(node);
    }
    ReleaseTower(&infos);
    pins += own;
    most = std::max(most, own);
  }
  ReleaseTower(&instances);
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 4);
    const std::uint32_t id = info ? ReadU32(info, 0) : 0;
    std::uint64_t nodes = 0;
    Tower* hiers = GetChildTower(nets, Type_SubNetHier);
    while (hiers && FindNextEntity(hiers)) ++nodes;
    ReleaseTower(&hiers);
    std::vector<std::uint32_t> named = id < nodesOfNet.size() ? nodesOfNet[id] : std::vector<std::uint32_t>{};
    const std::size_t carried = named.size();
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    const auto reached = std::count_if(named.begin(), named.end(), [&](std::uint32_t n) { return n >= 1 && n <= nodes; });
    std::printf("net %s %llu %llu %llu\n", NetNameById(design, id).c_str(), static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(carried), static_cast<unsigned long long>(reached));
  }
  ReleaseTower(&nets);
  std::printf("pins %llu %llu %llu %llu\n", static_cast<unsigned long long>(pins),
              static_cast<unsigned long long>(noNet), static_cast<unsigned long long>(most),
              static_cast<unsigned long long>(symbols));
  for (const std::string& line : padLines) std::printf("%s\n", line.c_str());
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

bool IsSavedSchematic(const char* file, const char* item) {
  std::vector<std::uint8_t> image;
  NetfsVolume volume;
  DirectoryListing root;
  if (!OpenContainer(file, image, volume, root)) return false;
  const std::string folder = std::string(item) + "?" + ItemTypeName(kItemSchematic);
  for (const std::string& name : ItemFolders(root))
    if (name == folder) return true;
  return false;
}

namespace {

void ListMarkersUnder(const Tower* design) {
  Tower* boxes = GetChildTower(design, Type_InfoBoxHier);
  while (boxes && FindNextEntity(boxes)) {
    pl3::Point points[kInfoBoxPointRoom];
    const std::uint32_t count = GetInfoBoxPoints(boxes, points, kInfoBoxPointRoom);
    std::printf("marker %u %u %s\n", InfoBoxKind(boxes), count, InfoBoxText(boxes).c_str());
    for (std::uint32_t i = 0; i < count; ++i) std::printf("point %d %d\n", points[i].x, points[i].y);
    if (const TextPayload* label = InfoBoxLabel(boxes)) {
      const pl3::Point at = InfoBoxGrabPoint(label);
      pl3::Box box{};
      GetInfoBoxLabelBox(label, &box);
      std::printf("label %d %d %d %d %d %d\n", at.x, at.y, box.xmin, box.ymin, box.xmax, box.ymax);
    }
  }
  ReleaseTower(&boxes);
}

// A schematic's markers page by page, each page's after its line "page <n>".
int ListSchematicMarkers(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* schematic = ReadSavedItem(file, item, kItemSchematic, &parent);
  if (!schematic) return 1;
  CurrentWindowData block(kEditorSchematic);
  ActiveWindowData = &block;
  const std::uint32_t pages = GetPageCounter(schematic);
  for (std::uint32_t n = 1; n < pages; ++n) {
    Tower* page = FindPage(schematic, n);
    if (!page) continue;
    block.design = page;
    std::printf("page %u\n", n);
    ListMarkersUnder(page);
    block.design = nullptr;
    ReleaseTower(&page);
  }
  ActiveWindowData = nullptr;
  ReleaseTower(&schematic);
  ReleaseTower(&parent);
  return 0;
}

}  // namespace

int ListMarkers(const char* file, const char* item) {
  // The program's fonts, which measure each label's box as the program does.
  InitialiseApplication();
  if (IsSavedSchematic(file, item)) return ListSchematicMarkers(file, item);
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  ListMarkersUnder(design);
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

int ListPlanes(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  Tower* planes = GetChildTower(design, Type_Plane);
  while (planes && FindNextEntity(planes)) {
    const Entity* e = TowerEntity(planes);
    if (e->payloadSize < sizeof(pl3::PolygonLayout)) continue;
    pl3::PolygonLayout p;
    std::memcpy(&p, EntityPayload(e), sizeof p);
    std::printf("plane %u %s %u %d %d %d %d\n", p.head.layer, NetNameById(design, p.head.netIds[0]).c_str(), p.count,
                p.extra[0].x, p.extra[0].y, p.extra[1].x, p.extra[1].y);
  }
  ReleaseTower(&planes);
  Tower* breaks = GetChildTower(design, Type_ThermalBreak);
  while (breaks && FindNextEntity(breaks)) {
    const Entity* e = TowerEntity(breaks);
    if (e->payloadSize < sizeof(pl3::TrackLayout)) continue;
    pl3::TrackLayout t;
    std::memcpy(&t, EntityPayload(e), sizeof t);
    std::printf("thermal %u %d %d %d %d %d\n", t.head.layer, t.x1, t.y1, t.x2, t.y2, t.width);
  }
  ReleaseTower(&breaks);
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

int ListLayers(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  Tower* group = OpenChildTower(design, Type_DontReloadGroup);
  Tower* state = group ? OpenChildTower(group, Type_SavedState) : nullptr;
  const std::uint8_t* saved = state ? ChildPayloadOfAtLeast(state, SavedLayers, sizeof(LayerTable)) : nullptr;
  int status = 1;
  if (saved) {
    LayerTable table;
    std::memcpy(&table, saved, sizeof table);
    for (std::size_t n = 0; n < kLayerCount; ++n) {
      const LayerRecord& r = table.layers[n];
      if (!(r.flags & kLayerPresent)) continue;
      std::printf("layer %zu %u %u %.*s\n", n, r.nextLayer, r.flags, static_cast<int>(sizeof r.name), r.name);
    }
    status = 0;
  } else {
    std::fprintf(stderr, "%s: %s keeps no layer table\n", file, item);
  }
  for (Tower** t : {&state, &group, &design, &parent}) ReleaseTower(t);
  return status;
}

}  // namespace projectgen
