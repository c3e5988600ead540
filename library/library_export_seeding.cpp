// What a design's copy of a library item is given before its editor opens it
// or a library keeps it: the default size text of its type and a default
// saved view state, both under a window-data record of their own.
#include <cstdio>
#include <string>
#include <vector>

#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "library/library_export.h"
#include "objects/layer_sets.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/responder.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

// The seeded texts put four tabs between a value and its unit.
constexpr char kValueGap[] = "\t\t\t\t";

// A value in tenths of a millimetre, or whole thou, with three decimals.
std::string Decimal(int tenths) {
  char text[24];
  std::snprintf(text, sizeof text, "%d.%d00", tenths / 10, tenths % 10);
  return text;
}

std::string Entry(const std::string& value, const char* unit, bool isDefault, const char* name) {
  return "\"" + value + "\"" + kValueGap + "\"" + unit + "\"\t\"\"\t\"" + (isDefault ? "D" : "Y") + "\"\t\"" + name +
         "\"\r\n";
}

std::string SquareEntry(int tenths, bool isDefault) {
  const std::string v = Decimal(tenths);
  return "\"" + v + "\"\t\"" + v + "\"" + kValueGap + "\"mm\"\t\"\"\t\"" + (isDefault ? "D" : "Y") + "\"\t\"\"\r\n";
}

// first to last in tenths of a millimetre by one tenth, then the half
// millimetres above it up to `top`.
std::vector<int> Steps(int first, int last, int top) {
  std::vector<int> values;
  for (int v = first; v <= last; ++v) values.push_back(v);
  for (int v = last + 5; v <= top; v += 5) values.push_back(v);
  return values;
}

std::string MillimetreSection(const char* name, const std::vector<int>& values) {
  std::string text = std::string("[") + name + "]\r\n";
  for (std::size_t i = 0; i < values.size(); ++i) text += Entry(Decimal(values[i]), "mm", i == 0, "");
  return text + "\r\n";
}

std::string SquareSection(const std::vector<int>& values) {
  std::string text = "[Rectangles]\r\n";
  for (std::size_t i = 0; i < values.size(); ++i) text += SquareEntry(values[i], i == 0);
  return text + "\r\n";
}

// 0.2 mm (the default, named or not), 0.3 to 1.0 mm, then 10, 15 and 20 thou.
std::string LinesSection(const char* defaultName) {
  std::string text = "[Lines]\r\n" + Entry(Decimal(2), "mm", true, defaultName);
  for (int v = 3; v <= 10; ++v) text += Entry(Decimal(v), "mm", false, "");
  for (int thou : {10, 15, 20}) text += Entry(std::to_string(thou) + ".000", "Thou", false, "");
  return text + "\r\n";
}

}  // namespace

std::string DefaultItemSizeText(std::uint16_t itemType) {
  switch (itemType) {
    case kItemSchematicSymbol:
      return LinesSection("Symbol Outline") + MillimetreSection("Circles", Steps(5, 30, 50)) +
             SquareSection(Steps(5, 30, 50));
    case kItemPcbSymbol:
      return DefaultSizeText(kEditorPcbSymbol);
    case kItemShape:
      return LinesSection("") + MillimetreSection("Circles", Steps(3, 30, 50)) + SquareSection(Steps(3, 30, 35));
    case kItemPadStack:
      return MillimetreSection("Holes", Steps(2, 30, 50));
    default:
      return "";
  }
}

Tower* SeedDefaultSizes(const Tower* item) {
  const Entity* entity = TowerEntity(item);
  if (!entity) return nullptr;
  Tower* windowData = InsertEmptyEntity(item, Type_DontReloadGroup);
  if (!windowData) return nullptr;
  const std::string text = DefaultItemSizeText(entity->typeCode);
  if (text.empty()) {
    MessageBox(nullptr, "Unable to save default sizes", "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    return windowData;
  }
  Tower* sizes = InsertEntity(windowData, static_cast<std::uint32_t>(text.size() + 1), Type_SizeTableRecord,
                              text.c_str());
  ReleaseTower(&sizes);
  return windowData;
}

void SeedDefaultViewState(HWND window, const Tower* windowData, std::uint32_t editorKind) {
  if (!windowData) return;
  CurrentWindowData block(editorKind);
  InitialiseWindowData(window, block);
  // The kind's layers, shown as a new item's are: a view state without them
  // opens the item with nothing drawn.
  BuildDefaultLayerTable(block.layerTable, editorKind);
  // A view of the whole item at the editors' opening scale.
  block.Zoom = 16000;
  block.EditMode = 0;
  WriteSavedState(windowData, block);
  FreeWindowData(block);
}
