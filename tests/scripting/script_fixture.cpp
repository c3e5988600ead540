/*
 * Gives the scripting tests a PCB window without the program around it: a design in the store,
 * layer and size tables, settings, a console and a temporary install folder. SetUp connects them
 * through the globals Settings and ActiveWindowData, and TearDown takes them apart. Tests add
 * records with the Add methods, run a script written into the install folder, and read its output
 * back from the console's list box. Towers passed to Keep are held in the owned list until
 * TearDown or ClearDesign.
 */
#include "tests/scripting/script_fixture.h"

#include <cstdlib>
#include <cstring>

#include "app/consoles.h"
#include "app/script_seams.h"
#include "app/settings_block.h"
#include "draw/display_list.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/layer_table.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_windows.h"

namespace scripttest {

namespace {

// Counts up over the whole process, so each SetUp asks for a differently named install folder.
int TestNumber = 0;

// The caller owns the returned reference and must release it or pass it to Keep.
Tower* InsertRecord(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  return InsertEntity(parent, size, code, data);
}

void InsertText(const Tower* parent, std::uint16_t code, const char* text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

// Adds one copy to a designator or attribute group: an info record and a transform that neither
// moves nor turns it. Both kinds of group use the same info layout and differ in their type codes.
void InsertCopy(const Tower* group, std::uint16_t copyCode, std::uint16_t infoCode) {
  Tower* copy = InsertEmptyEntity(group, copyCode);
  DesignatorInfo info{};
  info.flags = 2;
  info.layer = 0;
  info.explicitSize = 16;
  Tower* infoTower = InsertRecord(copy, infoCode, &info, sizeof info);
  pl3::Transform identity{pl3::kFixedOne, 0, 0, pl3::kFixedOne, 0, 0};
  Tower* transform = InsertRecord(copy, Type_Transform, &identity, sizeof identity);
  ReleaseTower(&transform);
  ReleaseTower(&infoTower);
  ReleaseTower(&copy);
}

}  // namespace

// Empties the board within a test. The held references go before their records are deleted, and
// children with other type codes stay.
void ClearDesign(ScriptBoard& board) {
  for (Tower*& t : board.owned) ReleaseTower(&t);
  board.owned.clear();
  for (std::uint16_t code : {1, 2, 4, 6, 7, 10, 106}) DeleteChildEntities(board.design, code);
  // The dots list is told apart by its address and keeps its entries; the other size lists are
  // emptied.
  for (SizeList& list : board.block->sizeTable->lists)
    if (&list != &(*board.block->sizeTable)[SizeKind_Dots]) list.entries.clear();
}

void ScriptBoard::SetUp() {
  towertest::EnsureStoreStarted();
  Settings = ReadSettings();
  for (int k = 0; k < kConsoleKindSlots; ++k) Settings->ConsoleVisible[k] = Settings->ConsoleSaved[k] = 1;
  install = pl3::ProgramPath(pl3test::MakeTempDir("install" + std::to_string(++TestNumber)));
  // The settings own this string, so the old one is freed before a heap copy takes its place.
  std::free(Settings->InstallPath);
  Settings->InstallPath = strdup(install.c_str());

  block = std::make_unique<CurrentWindowData>(kEditorPcb);
  design = towertest::NewTopLevelEntity(Type_PCB);
  block->design = design;
  InitialiseLayerTable(block->layerTable);
  block->layerTable.copperCount = 32;
  SetSilkscreenLayers(block->layerTable);
  SetCopperLayers(block->layerTable);
  // Every layer starts as its own opposite. This has to come before the pairing below, which it
  // would otherwise overwrite.
  for (std::size_t i = 0; i < kLayerCount; ++i) block->layerTable.layers[i].oppositeLayer = static_cast<std::uint8_t>(i);
  // Pairs the layers whose numbers add up to 33, in both directions: 0 with 33, 1 with 32, and so
  // on to 16 with 17.
  for (std::uint8_t i = 0; i <= 16; ++i) {
    block->layerTable.layers[i].oppositeLayer = static_cast<std::uint8_t>(33 - i);
    block->layerTable.layers[33 - i].oppositeLayer = i;
  }
  // The window data holds a plain pointer, so ownership is released to it here and ends with
  // FreeSizeTable in TearDown.
  block->sizeTable = NewSizeTable().release();
  ActiveWindowData = block.get();

  // The class must be registered before CreateWindowExA can make a window of it.
  RegisterConsoleClass(nullptr);
  parent = MakeTestParentWindow("ScriptParent");
  console = CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, nullptr, nullptr,
                            nullptr);
  pane = std::make_unique<ConsolePane>();
  CreateConsolePane(console, 1, pane.get(), design);
  block->Console = pane.get();
}

// The global pointer is cleared before the block it points to is taken apart. The pane goes before
// its window and the child window before its parent.
void ScriptBoard::TearDown() {
  ActiveWindowData = nullptr;
  DestroyConsolePane(pane.get());
  DestroyWindow(console);
  DestroyWindow(parent);
  for (Tower*& t : owned) ReleaseTower(&t);
  // A display list exists only if something in the test, such as a script's redraw, has built one.
  if (block->Display) FreeDisplayList(static_cast<DisplayList*>(block->Display));
  block->sizeTable = FreeSizeTable(block->sizeTable);
  ReleaseTower(&design);
  FreeSettings(Settings);
  Settings = nullptr;
}

void ScriptBoard::WriteInstallFile(const std::string& relative, const std::string& bytes) {
  const std::string path = pl3::HostPath(install + "\\" + relative);
  std::string folder = path.substr(0, path.rfind('/'));
  std::string made;
  // Creates the folders from the top down, since CreateDirectory makes one level at a time. For
  // "/tmp/a/b" it tries "/tmp", "/tmp/a" and "/tmp/a/b"; the last pass finds no slash and takes
  // the whole path. Failures for folders that already exist are ignored.
  for (std::size_t at = 1; at != std::string::npos;) {
    at = folder.find('/', at + 1);
    made = folder.substr(0, at);
    CreateDirectory(pl3::ProgramPath(made).c_str(), nullptr);
  }
  pl3test::WriteFileBytes(path, bytes);
}

// The script stays in the folder after the run, so a later call with the same name replaces it.
void ScriptBoard::Run(const std::string& script, const std::string& name) {
  WriteInstallFile("Scripts\\pcb\\" + name, script);
  RunScript((install + "\\Scripts\\pcb\\" + name).c_str());
}

std::vector<Line> ScriptBoard::Lines() const {
  std::vector<Line> lines;
  const auto count = static_cast<int>(SendMessageA(pane->list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto* line = reinterpret_cast<const ConsoleLine*>(SendMessageA(pane->list, LB_GETITEMDATA, i, 0));
    // Rows without item data are left out, so an index into the result can differ from the row
    // number.
    if (line) lines.push_back({line->text ? line->text : "", line->kind, line->flags});
  }
  return lines;
}

std::vector<std::string> ScriptBoard::Texts() const {
  std::vector<std::string> texts;
  for (const Line& l : Lines()) texts.push_back(l.text);
  return texts;
}

// The track runs along the x axis from the origin to 1000000, as the other coordinates stay zero.
// The width field takes half the full width.
Tower* ScriptBoard::AddTrack(std::int32_t halfWidth, std::uint16_t sizeFlags, std::uint32_t sizeIndex,
                             std::uint16_t type) {
  LinePayload line{};
  line.head.layer = 1;
  line.head.sizeFlags = sizeFlags;
  line.head.sizeIndex = sizeIndex;
  line.width = halfWidth;
  line.x2 = 1000000;
  return Keep(InsertRecord(design, type, &line, sizeof line));
}

Tower* ScriptBoard::AddRectangle(std::int32_t width, std::int32_t height, std::uint16_t sizeFlags,
                                 std::uint32_t index) {
  RectanglePayload r{};
  r.rect.head.layer = 1;
  r.rect.head.sizeFlags = sizeFlags;
  r.rect.head.sizeIndex = index;
  // The corners go round the outline from the origin, so neighbours in the array share a side.
  r.rect.corners[0] = {0, 0};
  r.rect.corners[1] = {width, 0};
  r.rect.corners[2] = {width, height};
  r.rect.corners[3] = {0, height};
  return Keep(InsertRecord(design, Type_Rectangle, &r, sizeof r));
}

Tower* ScriptBoard::AddHole(std::int32_t size1, std::int32_t size2, bool via, std::uint16_t sizeFlags,
                            std::uint32_t index) {
  HolePayload h{};
  h.hole.head.layer = 1;
  h.hole.head.sizeFlags = sizeFlags;
  h.hole.head.sizeIndex = index;
  h.hole.flags = via ? kHoleIsVia : 0;
  h.hole.size1 = size1;
  h.hole.size2 = size2;
  return Keep(InsertRecord(design, Type_Hole, &h, sizeof h));
}

Tower* ScriptBoard::AddArc() {
  ArcPayload arc{};
  arc.head.layer = 1;
  arc.width = 1000;
  arc.radius = 100000;
  return Keep(InsertRecord(design, Type_Arc, &arc, sizeof arc));
}

Tower* ScriptBoard::AddPolygon() {
  std::vector<std::uint8_t> bytes(PolygonStoredSize(3));
  // The 3 stored here matches the 3 passed to PolygonStoredSize; change them together. The points
  // stay zero.
  bytes[48] = 3;
  return Keep(InsertRecord(design, Type_Polygon, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

// Builds a symbol with designator "R1" and an attribute VALUE of "10k", each with one copy. Only
// the symbol's reference is kept; the children's are released once they are filled.
Tower* ScriptBoard::AddSymbol(bool otherSide) {
  Tower* symbol = Keep(InsertEmptyEntity(design, Type_SymbolInstance));
  SymbolInstanceInfo info{otherSide ? kSymbolInstanceOtherSide : 0u, 0};
  Tower* infoTower = InsertRecord(symbol, Type_SymbolInstanceInfo, &info, sizeof info);
  ReleaseTower(&infoTower);
  Tower* designator = InsertEmptyEntity(symbol, Type_Designator);
  InsertText(designator, Type_DesignatorString, "R1");
  InsertCopy(designator, Type_DesignatorData, Type_DesignatorInfo);
  ReleaseTower(&designator);
  Tower* attribute = InsertEmptyEntity(symbol, kTypeAttributeGroup);
  InsertText(attribute, kTypeAttributeName, "VALUE");
  InsertText(attribute, kTypeAttributeValue, "10k");
  InsertCopy(attribute, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo);
  ReleaseTower(&attribute);
  return symbol;
}

// The symbol must have a designator: the child tower is moved on to the first one, and the same
// tower is then kept and returned.
Tower* ScriptBoard::DesignatorOf(const Tower* symbol) {
  Tower* group = GetChildTower(symbol, Type_Designator);
  FindNextEntity(group);
  return Keep(group);
}

// Stores half the width in internal units: 10 in unit 0 gives 10 * 36576 / 2 = 182880, and 1 in
// unit 2 gives 720000. The unit indexes the four factors, so it must be 0 to 3, and the result
// must fit in 32 bits, which limits unit 1 to widths of about 117.
std::uint32_t ScriptBoard::AddLineSize(double width, std::uint8_t unit) {
  static const double factors[4] = {36576.0, 36576000.0, 1440000.0, 14400000.0};
  SizeEntry entry{};
  entry.flags = kSizeEntryOn;
  entry.unit = unit;
  entry.value1 = static_cast<std::int32_t>(width * factors[unit] / 2);
  SizeList& lines = (*block->sizeTable)[SizeKind_Lines];
  // The count is taken before the entry is added, so the first size in an empty list gets index 0.
  entry.index = lines.count();
  lines.entries.push_back(entry);
  return entry.index;
}

}  // namespace scripttest
