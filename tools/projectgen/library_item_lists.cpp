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
#include "geometry/box_margins.h"
#include "geometry/graphic_layouts.h"
#include "objects/attribute_services.h"
#include "objects/entity_record.h"
#include "objects/item_sides.h"
#include "objects/locator_dispatch.h"
#include "objects/size_table.h"
#include "objects/designators.h"
#include "objects/graphic_boxes.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/symbol_instances.h"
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

// The angle an arc sweeps from its start vector to its end vector, going
// from +x toward +y as it is drawn, in whole degrees; equal vectors sweep the
// whole circle (360).
int SweepDegrees(const pl3::ArcLayout& a) {
  const double start = std::atan2(static_cast<double>(a.startY), static_cast<double>(a.startX));
  const double end = std::atan2(static_cast<double>(a.endY), static_cast<double>(a.endX));
  if (a.startX == a.endX && a.startY == a.endY) return 360;
  double sweep = (end - start) * 180.0 / M_PI;
  while (sweep <= 0) sweep += 360.0;
  while (sweep > 360.0) sweep -= 360.0;
  return static_cast<int>(std::lround(sweep));
}

// Per arc (and thin arc), oldest first: "arc [<layer>] <centre x> <centre y>
// <radius> start <x> <y> end <x> <y> sweep <degrees>", the end vectors from
// the centre.
void PrintArcs(const Tower* item, bool withLayer) {
  for (const std::uint16_t code : {std::uint16_t{Type_Arc}, std::uint16_t{Type_ThinArc}}) {
    std::vector<Tower*> arcs = OldestFirst(item, code);
    for (const Tower* arc : arcs) {
      pl3::ArcLayout a{};
      if (!ReadSelf(arc, &a)) continue;
      if (withLayer) std::printf("arc %u ", a.head.layer);
      else std::printf("arc ");
      std::printf("%d %d %d start %d %d end %d %d sweep %d\n", a.centreX, a.centreY, a.radius, a.startX, a.startY,
                  a.endX, a.endY, SweepDegrees(a));
    }
    FreeAll(arcs);
  }
}

// Whether the item was checked ("checked"), and the failures its last check
// recorded (Completion Info, 212), one "check <failure text>" line each.
void PrintCheck(const Tower* item) {
  CompletionInfoRecord record{};
  if (!ReadChild(item, Type_CompletionInfo, &record)) return;
  std::printf("checked\n");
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
    // Where the pad stands: its stack's origin through the pad's transform
    // (the transform's own point for a stack without an origin).
    pl3::Point at{info.transform.tx, info.transform.ty};
    GetPadCentre(pad, &at);
    std::printf("pad %d %d name %s stack %s turn %d side %s\n", at.x, at.y,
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
  std::int32_t origin[2] = {0, 0};
  if (ReadChild(symbol, Type_Origin, &origin)) std::printf("origin %d %d\n", origin[0], origin[1]);
  PrintArcs(symbol, true);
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
  PrintArcs(symbol, false);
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

// The item's record stream with its window data, its view about a point at
// a zoom in world units a pixel (a view of some 300 by 340 pixels beside the
// frame's panes at 1024 by 768); the footprint's sizes lose their fonts.
std::vector<std::uint8_t> StreamWithView(const Tower* item, std::uint32_t kind, pl3::Point middle,
                                         std::int32_t zoom) {
  Tower* windowData = SeedDefaultSizes(item);
  if (kind == kEditorPcbSymbol) WithoutFonts(windowData);
  CurrentWindowData block(kind);
  const pl3::RasterState raster = pl3::g_raster;
  InitialiseWindowData(nullptr, block);
  BuildDefaultLayerTable(block.layerTable, kind);
  block.Zoom = zoom;
  block.ViewOriginX = middle.x / zoom - 150;
  block.ViewOriginY = middle.y / zoom - 170;
  WriteSavedState(windowData, block);
  FreeWindowData(block);
  pl3::g_raster = raster;
  std::printf("view %d %d %d\n", block.Zoom, block.ViewOriginX, block.ViewOriginY);
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(item));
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
      {ItemDataPath(item, kItemPcbSymbol), StreamWithView(symbol, kEditorPcbSymbol, {kMiddle, kMiddle}, kZoom)}};
  PrintFootprint(symbol);
  ReleaseTower(&stack);
  ReleaseTower(&symbol);
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(file, items) ? 0 : 1;
}

// ---- The schematic symbol ---------------------------------------------------------------------

constexpr std::int32_t kInch = 36576000;
constexpr std::int32_t kSymbolOrigin = 1005840000;  // 27.5 inches, on the 1/20 inch grid
constexpr std::uint8_t kBodyColour = 7, kLabelColour = 6;
constexpr std::uint32_t kPinNameFont = 1;  // "Pin Name" of the symbol editor's fonts

void AddSymbolLine(const Tower* symbol, pl3::Point from, pl3::Point to) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, Type_Track, &pl3::kIdentityTransform, kBodyColour);
  auto& l = record.as<LinePayload>();
  l.width = kInch / 200;
  l.x1 = from.x;
  l.y1 = from.y;
  l.x2 = to.x;
  l.y2 = to.y;
  Tower* stored = StoreGraphicRecord(symbol, &record, 0);
  ReleaseTower(&stored);
}

// A Pin Name (4) or Pin Number (1) label on a pin's end, its text 50 thou
// left or right of it, as the editor's automatic labels put them.
void AddPinLabel(const Tower* symbol, std::uint16_t kind, pl3::Point at) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, Type_AttributeLocator, &pl3::kIdentityTransform, kLabelColour);
  auto& l = record.as<LocatorPayload>();
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = kPinNameFont;
  l.kind = kind;
  l.x = at.x;
  l.y = at.y;
  l.textX = at.x + (kind == kLocatorPinName ? -kInch / 20 : kInch / 20);
  l.textY = at.y;
  l.style2 = kind == kLocatorPinName ? 8 : 4;
  Tower* stored = StoreGraphicRecord(symbol, &record, 0);
  ReleaseTower(&stored);
}

// A checked symbol: a box 0.4 by 0.4 inch right of its origin, four pins
// numbered 1 to 4 and named (functions of their names, gate A), their ends
// 0.1 inch out of the box, each joined
// to it by a line and labelled with its name and number.
Tower* FourPinSymbol(const Tower* parent) {
  Tower* symbol = InsertEmptyEntity(parent, kItemSchematicSymbol);
  AddVersionRecord(symbol, kSchematicSymbolVersion);
  const CompletionInfoRecord passed{kItemSchematicSymbol, 0, 0, 0, 0};
  AddRecord(symbol, Type_CompletionInfo, &passed, sizeof passed);
  const std::int32_t o = kSymbolOrigin, step = kInch / 10;
  const std::int32_t origin[3] = {o, o, 0};
  AddRecord(symbol, kTypeSchematicSymbolOrigin, origin, sizeof origin);
  const pl3::Point corners[4] = {{o, o - 2 * step}, {o + 4 * step, o - 2 * step}, {o + 4 * step, o + 2 * step},
                                 {o, o + 2 * step}};
  for (int k = 0; k < 4; ++k) AddSymbolLine(symbol, corners[k], corners[(k + 1) % 4]);
  struct Pin {
    const char* name;
    pl3::Point end, edge;
  };
  const Pin pins[4] = {{"IN1", {o - step, o - step}, {o, o - step}},
                       {"IN2", {o - step, o + step}, {o, o + step}},
                       {"OUT", {o + 5 * step, o - step}, {o + 4 * step, o - step}},
                       {"GND", {o + 5 * step, o + step}, {o + 4 * step, o + step}}};
  std::uint32_t number = 0;
  for (const Pin& p : pins) {
    Tower* pin = InsertEmptyEntity(symbol, Type_SymbolPin);
    ++number;
    AddRecord(pin, Type_Xref, &number, sizeof number);
    const std::int32_t at[3] = {p.end.x, p.end.y, 0};
    AddRecord(pin, Type_Origin, at, sizeof at);
    Tower* name = InsertAttributeWithId(pin, kPinName, p.name, 0, 0);
    ReleaseTower(&name);
    // A function and a gate on every pin: the symbol passes its check, as
    // its record says.
    Tower* function = InsertAttributeWithId(pin, kFunctionName, p.name, 0, 0);
    ReleaseTower(&function);
    Tower* gate = InsertAttributeWithId(pin, kGateName, "A", 0, 0);
    ReleaseTower(&gate);
    ReleaseTower(&pin);
    AddSymbolLine(symbol, p.end, p.edge);
    AddPinLabel(symbol, kLocatorPinName, p.end);
    AddPinLabel(symbol, kLocatorPinNumber, p.end);
  }
  AddRecord(symbol, Type_XrefHWM, &number, sizeof number);
  const pl3::Box box{o - step, o - 2 * step, o + 5 * step, o + 2 * step};
  AddRecord(symbol, Type_BoundingBox, &box, sizeof box);
  return symbol;
}

int WriteSymbolLibrary(const char* file, const char* item) {
  InitialiseApplication();
  Tower* scratch = NewScratchEntity();
  Tower* symbol = FourPinSymbol(scratch);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath(item, kItemSchematicSymbol),
       StreamWithView(symbol, kEditorSchematicSymbol, {kSymbolOrigin + 2 * kInch / 10, kSymbolOrigin}, 2 * kZoom)}};
  ReleaseTower(&symbol);
  DeleteTopLevelEntity(&scratch);
  if (!WriteContainerItems(file, items)) return 1;
  return ListSchematicSymbol(file, item);
}

// ---- Shapes and pad stacks --------------------------------------------------------------------

void PrintOrigin(const Tower* item) {
  std::int32_t origin[2] = {0, 0};
  if (ReadChild(item, Type_Origin, &origin)) std::printf("origin %d %d\n", origin[0], origin[1]);
  else std::printf("origin -\n");
}

// The box every drawn record of a shape covers, under a transform:
// "box <x1> <y1> <x2> <y2>", or "box -" for a shape that draws nothing. The
// records are measured as stored: a shape inside a pad stack has its sizes
// frozen to their values.
void PrintShapeBox(const Tower* shape, const pl3::Transform& placed) {
  pl3::Box whole{};
  bool any = false;
  Tower* children = GetAllChildrenTower(shape);
  while (children && FindNextEntity(children)) {
    const Entity* e = TowerEntity(children);
    if (e->typeCode == 0 || e->typeCode > 49) continue;
    std::uint8_t payload[kWholeGraphicLayout] = {};
    std::memcpy(payload, EntityPayload(e), std::min<std::uint32_t>(e->payloadSize, sizeof payload));
    pl3::Box box{};
    GetShapeGraphicBox(payload, e->typeCode, &box);
    if (box.xmin == 0 && box.ymin == 0 && box.xmax == 0 && box.ymax == 0) continue;
    pl3::Transform t = placed;
    GetRectangleBox(&box, &t);
    if (any) pl3::UnionBox(&whole, &box);
    else whole = box;
    any = true;
  }
  ReleaseTower(&children);
  if (any) std::printf("box %d %d %d %d\n", whole.xmin, whole.ymin, whole.xmax, whole.ymax);
  else std::printf("box -\n");
}

// The box a footprint is picked by on a board: its stored Bounding Box.
int ListFootprintBox(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* symbol = ReadSavedItem(file, item, kItemPcbSymbol, &parent);
  if (!symbol) return 1;
  pl3::Box stored{};
  if (ReadChild(symbol, Type_BoundingBox, &stored))
    std::printf("stored box %d %d %d %d\n", stored.xmin, stored.ymin, stored.xmax, stored.ymax);
  else
    std::printf("stored box -\n");
  ReleaseTower(&symbol);
  ReleaseTower(&parent);
  return 0;
}

int ListPadStack(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* stack = ReadSavedItem(file, item, kItemPadStack, &parent);
  if (!stack) return 1;
  PrintOrigin(stack);
  pl3::Box stored{};
  if (ReadChild(stack, Type_BoundingBox, &stored))
    std::printf("stored box %d %d %d %d\n", stored.xmin, stored.ymin, stored.xmax, stored.ymax);
  std::vector<Tower*> entries = OldestFirst(stack, Type_PadStackLayerInfo);
  for (const Tower* entry : entries) {
    PadStackLayerRecord layer{};
    if (!ReadSelf(entry, &layer)) continue;
    std::printf("layer %u at %d %d ", layer.layer, layer.transform.tx, layer.transform.ty);
    Tower* shape = GetInfoTargetTower(entry, nullptr);
    if (shape) PrintShapeBox(shape, layer.transform);
    else std::printf("box -\n");
    ReleaseTower(&shape);
  }
  FreeAll(entries);
  PrintCheck(stack);
  ReleaseTower(&stack);
  ReleaseTower(&parent);
  return 0;
}

struct Mode {
  const char* name;
  int (*run)(const char* file, const char* item);
};
constexpr Mode kModes[] = {
    {"footprint", &WriteFootprintLibrary},
    {"symbol", &WriteSymbolLibrary},
    {"pads", &ListFootprint},
    {"pins", &ListSchematicSymbol},
    {"package", &ListPackage},
    {"padstack", &ListPadStack},
    {"footprintbox", &ListFootprintBox},
};

}  // namespace

namespace projectgen {

void PrintItemArcs(const Tower* item) { PrintArcs(item, true); }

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
