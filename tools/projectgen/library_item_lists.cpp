#include "tools/projectgen/library_item_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_builders.h"
#include "drc/item_check_results.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "library/library_export.h"
#include "geometry/graphic_layouts.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "objects/pad_names.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/version_records.h"
#include "objects/window_state.h"
#include "store/item_stream.h"
#include "pcb/board_generator.h"
#include "schematic/auto_package.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "store/document_filing.h"
#include "store/node_pool.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace {

using namespace projectgen;

constexpr std::int32_t kMm = 1440000;
constexpr std::uint32_t kPinName = 4, kPinNumber = 1, kFunctionName = 5, kGateName = 7, kGlobalNet = 8;
constexpr std::uint32_t kDesignatorName = 2;

const char* Shown(const std::string& text) { return text.empty() ? "-" : text.c_str(); }

// The children of `code` under the parent, oldest first; the caller frees them.
std::vector<Tower*> OldestFirst(const Tower* parent, std::uint16_t code) {
  std::vector<Tower*> towers = ChildTowersOfCode(parent, code);
  std::reverse(towers.begin(), towers.end());
  return towers;
}

void FreeAll(std::vector<Tower*>& towers) {
  for (Tower* t : towers) FreeTower(t);
  towers.clear();
}

// The angle of a transform's turn in whole degrees, 0 to 359.
int TurnDegrees(const pl3::Transform& t) {
  const double degrees = std::atan2(static_cast<double>(t.b), static_cast<double>(t.a)) * 180.0 / M_PI;
  const int whole = static_cast<int>(std::lround(degrees));
  return (whole % 360 + 360) % 360;
}

// The newest text record of `code` directly under an entity, empty for none.
std::string EntityChildText(NodeRef entity, std::uint16_t code) {
  if (!entity) return {};
  for (NodeRef g = NodeAt<Entity>(entity)->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (group->typeCode != code || !group->firstChild) continue;
    const Entity* e = NodeAt<Entity>(group->firstChild);
    const char* text = reinterpret_cast<const char*>(EntityPayload(e));
    return std::string(text, strnlen(text, e->payloadSize));
  }
  return {};
}

// The name a pad stack definition was loaded under: its file name record,
// else the last part of the item path it was loaded from.
std::string PadStackName(NodeRef definition) {
  std::string name = EntityChildText(definition, Type_FileName);
  if (!name.empty()) return name;
  name = EntityChildText(definition, kRecordItemPath);
  const std::size_t cut = name.find_last_of('\\');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

template <typename Record>
bool ReadChild(const Tower* t, std::uint16_t code, Record* out) {
  const auto* p = static_cast<const std::uint8_t*>(GetEntityData(t, code));
  if (!p) return false;
  std::memcpy(out, p, sizeof *out);
  return true;
}

template <typename Record>
bool ReadSelf(const Tower* t, Record* out) {
  const Entity* e = TowerEntity(t);
  if (!e || e->payloadSize < sizeof *out) return false;
  std::memcpy(out, EntityPayload(e), sizeof *out);
  return true;
}

void PrintStraightLines(const Tower* item, bool withLayer) {
  std::vector<Tower*> lines = OldestFirst(item, Type_Track);
  for (const Tower* line : lines) {
    pl3::TrackLayout t{};
    if (!ReadSelf(line, &t)) continue;
    if (withLayer) std::printf("line %u %d %d %d %d\n", t.head.layer, t.x1, t.y1, t.x2, t.y2);
    else std::printf("line %d %d %d %d\n", t.x1, t.y1, t.x2, t.y2);
  }
  FreeAll(lines);
}

// The failures its last check recorded (Completion Info, 212), one
// "check <failure text>" line each.
void PrintCheck(const Tower* item) {
  CompletionInfoRecord record{};
  if (!ReadChild(item, Type_CompletionInfo, &record)) return;
  for (int bit = 0; bit < kItemCheckFailureCount; ++bit)
    if (record.failureBits & (1u << bit)) std::printf("check %s\n", ItemCheckFailureTexts[bit]);
}

void PrintFootprint(const Tower* symbol) {
  std::vector<Tower*> pads = OldestFirst(symbol, Type_PadStackInstanceHier);
  std::printf("pads %zu\n", pads.size());
  for (const Tower* pad : pads) {
    PadStackInfoRecord info{};
    if (!ReadChild(pad, Type_PadStackInfo, &info)) continue;
    const char* name = GetPadLabelName(pad);
    std::printf("pad %d %d name %s stack %s turn %d side %s\n", info.transform.tx, info.transform.ty,
                Shown(name ? name : ""), Shown(PadStackName(info.definition)), TurnDegrees(info.transform),
                (info.flags & kPadStackOtherSide) ? "bottom" : "top");
  }
  FreeAll(pads);
  std::vector<Tower*> groups = OldestFirst(symbol, Type_Designator);
  for (const Tower* group : groups) {
    std::vector<Tower*> copies = OldestFirst(group, Type_DesignatorData);
    for (const Tower* copy : copies) {
      pl3::Transform t = pl3::kIdentityTransform;
      DesignatorInfo info{};
      ReadChild(copy, Type_Transform, &t);
      ReadChild(copy, Type_DesignatorInfo, &info);
      std::printf("designator %d %d turn %d layer %u\n", t.tx, t.ty, TurnDegrees(t), info.layer);
    }
    FreeAll(copies);
  }
  FreeAll(groups);
  PrintStraightLines(symbol, true);
  PrintCheck(symbol);
}

std::string FirstAttribute(const Tower* item, std::uint32_t kind) {
  const std::vector<std::string> texts = ReadAttributeTexts(item, kind);
  return texts.empty() ? std::string() : texts.front();
}

std::string JoinedAttributes(const Tower* item, std::uint32_t kind) {
  std::string joined;
  for (const std::string& text : ReadAttributeTexts(item, kind)) joined += (joined.empty() ? "" : ",") + text;
  return joined;
}

int ListFootprint(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* symbol = ReadSavedItem(file, item, kItemPcbSymbol, &parent);
  if (!symbol) return 1;
  PrintFootprint(symbol);
  ReleaseTower(&symbol);
  ReleaseTower(&parent);
  return 0;
}

int ListSchematicSymbol(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* symbol = ReadSavedItem(file, item, kItemSchematicSymbol, &parent);
  if (!symbol) return 1;
  std::vector<Tower*> pins = OldestFirst(symbol, Type_SymbolPin);
  for (const Tower* pin : pins) {
    std::uint32_t number = 0;
    ReadChild(pin, Type_Xref, &number);
    std::int32_t origin[2] = {0, 0};
    if (ReadChild(pin, Type_Origin, &origin)) std::printf("pin %u %d %d", number, origin[0], origin[1]);
    else std::printf("pin %u unplaced", number);
    std::printf(" name %s function %s groups %s\n", Shown(FirstAttribute(pin, kPinName)),
                Shown(FirstAttribute(pin, kFunctionName)), Shown(JoinedAttributes(pin, kGateName)));
  }
  FreeAll(pins);
  PrintStraightLines(symbol, false);
  std::vector<Tower*> locators = OldestFirst(symbol, Type_AttributeLocator);
  for (const Tower* locator : locators) {
    LocatorPayload l{};
    if (ReadSelf(locator, &l)) std::printf("locator %u %d %d\n", l.kind, l.x, l.y);
  }
  FreeAll(locators);
  PrintCheck(symbol);
  ReleaseTower(&symbol);
  ReleaseTower(&parent);
  return 0;
}

int ListPackage(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* package = ReadSavedItem(file, item, kItemPackage, &parent);
  if (!package) return 1;
  const char* name = GetUserAttributeValue(package, "NAME");
  const char* footprint = GetUserAttributeValue(package, "FOOTPRINT");
  std::printf("package %s designator %s footprint %s\n", Shown(name ? name : ""),
              Shown(FirstAttribute(package, kDesignatorName)), Shown(footprint ? footprint : ""));
  std::vector<Tower*> pins = OldestFirst(package, Type_PackagePin);
  int row = 0;
  for (const Tower* pin : pins) {
    std::printf("row %d pin %s function %s gates %s net %s\n", ++row, Shown(FirstAttribute(pin, kPinNumber)),
                Shown(FirstAttribute(pin, kFunctionName)), Shown(JoinedAttributes(pin, kGateName)),
                Shown(FirstAttribute(pin, kGlobalNet)));
  }
  FreeAll(pins);
  PrintCheck(package);
  ReleaseTower(&package);
  ReleaseTower(&parent);
  return 0;
}

void AddRecord(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}

// A checked round through pad stack of 0.8 mm radius, named as a library
// item loaded under the symbol would be.
Tower* RoundPadStack(const Tower* parent, const char* name) {
  Tower* stack = GenerateRoundPadStack(parent, 1152000);
  const CompletionInfoRecord passed{Type_PadStackDefinition, 0, 0, 0, 0};
  AddRecord(stack, Type_CompletionInfo, &passed, sizeof passed);
  AddRecord(stack, Type_FileName, name, static_cast<std::uint32_t>(std::strlen(name) + 1));
  return stack;
}

// The middle of the footprint: 698 mm on both axes, the millimetre next to
// the world's middle (27.5 inches), where a new symbol's editor starts; a
// point of the editor's 1 mm grid.
constexpr std::int32_t kMiddle = 698 * kMm;

// Six named pads in two rows about the origin at the middle, on the 1 mm
// grid, a silkscreen frame 2 mm clear of them, the check passed.
Tower* SixPadFootprint(const Tower* parent) {
  Tower* symbol = InsertEmptyEntity(parent, Type_SymbolDefinition);
  AddVersionRecord(symbol, kPcbSymbolDesignVersion);
  const std::int32_t pitch = 3 * kMm, rows = 8 * kMm;
  const std::int32_t x0 = kMiddle - rows / 2 - 2 * kMm, x1 = kMiddle + rows / 2 + 2 * kMm;
  const std::int32_t y0 = kMiddle - pitch - 2 * kMm, y1 = kMiddle + pitch + 2 * kMm;
  const pl3::Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  for (int k = 0; k < 4; ++k) {
    const pl3::TrackLayout line = MakeTrackRecord(Layer_TopSilkscreen, corners[k], corners[k + 1], kMm / 10);
    AddRecord(symbol, Type_Track, &line, sizeof line);
  }
  Tower* stack = RoundPadStack(symbol, "Round");
  const char* names[6] = {"1", "2", "3", "6", "5", "4"};
  for (std::uint32_t k = 0; k < 6; ++k) {
    const pl3::Point at{kMiddle + (k < 3 ? -rows / 2 : rows / 2),
                        kMiddle + static_cast<std::int32_t>(k % 3) * pitch - pitch};
    Tower* pad = GeneratePad(symbol, stack, k + 1, at);
    SetPadLabel(pad, names[k]);
    ReleaseTower(&pad);
  }
  ReleaseTower(&stack);
  const std::int32_t origin[3] = {kMiddle, kMiddle, 0};
  AddRecord(symbol, Type_Origin, origin, sizeof origin);
  const pl3::Box box{x0, y0, x1, y1};
  AddRecord(symbol, Type_BoundingBox, &box, sizeof box);
  const CompletionInfoRecord passed{Type_SymbolDefinition, 0, 0, 0, 0};
  AddRecord(symbol, Type_CompletionInfo, &passed, sizeof passed);
  return symbol;
}

// A footprint saved by an earlier release keeps sizes without fonts (its
// built-in sizes had none): the window data's size text loses its [Fonts]
// section.
void WithoutFonts(const Tower* windowData) {
  const auto* text = static_cast<const char*>(GetEntityData(windowData, Type_SizeTableRecord));
  if (!text) return;
  std::string sizes = text;
  const std::size_t from = sizes.find("[Fonts]");
  if (from == std::string::npos) return;
  const std::size_t to = sizes.find("\r\n\r\n", from);
  sizes.erase(from, to == std::string::npos ? std::string::npos : to + 4 - from);
  DeleteChildEntities(windowData, Type_SizeTableRecord);
  AddRecord(windowData, Type_SizeTableRecord, sizes.c_str(), static_cast<std::uint32_t>(sizes.size() + 1));
}

// The symbol's record stream with its window data, its view at 1/400 inch a
// pixel about the world's middle (a view of some 300 by 340 pixels beside
// the frame's panes at 1024 by 768).
std::vector<std::uint8_t> FootprintStream(const Tower* symbol) {
  Tower* windowData = SeedDefaultSizes(symbol);
  WithoutFonts(windowData);
  CurrentWindowData block(kEditorPcbSymbol);
  const pl3::RasterState raster = pl3::g_raster;
  InitialiseWindowData(nullptr, block);
  BuildDefaultLayerTable(block.layerTable, kEditorPcbSymbol);
  block.Zoom = kZoom;
  block.ViewOriginX = kMiddle / kZoom - 150;
  block.ViewOriginY = kMiddle / kZoom - 170;
  WriteSavedState(windowData, block);
  FreeWindowData(block);
  pl3::g_raster = raster;
  std::printf("view %d %d %d\n", block.Zoom, block.ViewOriginX, block.ViewOriginY);
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(symbol));
  DeleteEntity(windowData);
  ReleaseTower(&windowData);
  return stream;
}

int WriteFootprintLibrary(const char* file, const char* item) {
  InitialiseApplication();
  Tower* scratch = NewScratchEntity();
  Tower* stack = RoundPadStack(scratch, "Round");
  Tower* symbol = SixPadFootprint(scratch);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath("Round", kItemPadStack), LibraryItemStream(stack)},
      {ItemDataPath(item, kItemPcbSymbol), FootprintStream(symbol)}};
  PrintFootprint(symbol);
  ReleaseTower(&stack);
  ReleaseTower(&symbol);
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(file, items) ? 0 : 1;
}

struct Mode {
  const char* name;
  int (*run)(const char* file, const char* item);
};
constexpr Mode kModes[] = {
    {"footprint", &WriteFootprintLibrary},
    {"pads", &ListFootprint},
    {"pins", &ListSchematicSymbol},
    {"package", &ListPackage},
};

}  // namespace

namespace projectgen {

bool RunLibraryItemMode(int argc, char** argv, int* status) {
  if (argc < 2) return false;
  for (const Mode& mode : kModes) {
    if (std::strcmp(argv[1], mode.name) != 0) continue;
    if (argc != 4) {
      std::fprintf(stderr, "usage: pl3_projectgen %s <library.p3l> <item>\n", mode.name);
      *status = 2;
    } else {
      *status = mode.run(argv[2], argv[3]);
    }
    return true;
  }
  return false;
}

}  // namespace projectgen
