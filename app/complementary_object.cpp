// Find Complimentary Object: from a pad of a board to its pin on the
// schematic symbol of the same designator, and from a schematic symbol (or
// its pin) to the placed part of its package's designator. A probe that
// finds nothing usable, a symbol without a package or a designator, and a
// pad without a name or a designator only beep.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/find_component.h"
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/item_helper_seams.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr const char* kCaption = "Find Component";
constexpr std::uint16_t kTypeSchematicSymbolHier = 30;
constexpr std::uint32_t kLabelNameOffset = 56;  // the pad name text in a Label (202)
// Designators and pad names are cut to this in messages.
constexpr int kShownTextLimit = 499;

void Beep() { MessageBeep(0); }

void ShowNotPlaced(const char* designator, const char* pin) {
  char text[2 * kShownTextLimit + 80];
  if (pin)
    std::snprintf(text, sizeof text, "There is no component placed with designator %.*s with pin %.*s",
                  kShownTextLimit, designator, kShownTextLimit, pin);
  else
    std::snprintf(text, sizeof text, "There is no component placed with designator %.*s", kShownTextLimit,
                  designator);
  ShowMessage(FrameWindow, text, kCaption);
}

// A schematic symbol: the placed part of its package's designator.
int ShowPlacedPartOf(const Tower* record) {
  Tower* symbol = GetEnclosingTower(record, kTypeSchematicSymbolHier);
  Tower* schematic = symbol ? SchematicOfDesign(symbol) : nullptr;
  if (!schematic && ActiveWindowData) schematic = SchematicOfDesign(ActiveWindowData->design);
  std::string designator;
  const bool named = symbol && GetPackagedDesignator(symbol, schematic, &designator);
  ReleaseTower(&schematic);
  ReleaseTower(&symbol);
  if (!named) {
    Beep();  // not packaged, or its package instance names no designator
    return 0;
  }
  Tower* placed = FindPlacedSymbolByDesignator(designator.data());
  if (!placed) {
    ShowNotPlaced(designator.c_str(), nullptr);
    return 0;
  }
  CentreOnSymbolInstance(placed);
  ReleaseTower(&placed);
  return 1;
}

// The pad's name: the Label of its definition pad's Label Hier, from byte 56
// to its NUL within the payload.
bool PadName(const Tower* pad, std::string* name) {
  Tower* definitionPad = FindDefinitionPadStackInstance(pad);
  Tower* labels = definitionPad ? NewestChildTower(definitionPad, Type_LabelHier) : nullptr;
  const Entity* label = nullptr;
  if (Tower* t = labels ? NewestChildTower(labels, Type_Label) : nullptr) {
    label = TowerEntity(t);
    ReleaseTower(&t);
  }
  bool found = false;
  if (label && label->payloadSize > kLabelNameOffset) {
    const char* text = reinterpret_cast<const char*>(EntityPayload(label)) + kLabelNameOffset;
    const std::size_t room = label->payloadSize - kLabelNameOffset;
    name->assign(text, strnlen(text, room));
    found = true;
  }
  ReleaseTower(&labels);
  ReleaseTower(&definitionPad);
  return found;
}

bool PadDesignator(const Tower* pad, std::string* designator) {
  Tower* instance = GetEnclosingTower(pad, Type_SymbolInstance);
  const char* text = instance ? GetInstanceDesignatorText(instance) : nullptr;
  if (text) *designator = text;
  ReleaseTower(&instance);
  return text != nullptr;
}

// The first packaged symbol of the designator, page by page, that has the pin.
int ShowPackagedPin(const Tower* schematic, const std::string& designator, const std::string& pin) {
  int shown = 0;
  Tower* pages = GetChildTower(schematic, Type_Page);
  while (!shown && pages && FindNextEntity(pages)) {
    Tower* symbols = GetChildTower(pages, kTypeSchematicSymbolHier);
    while (!shown && symbols && FindNextEntity(symbols)) {
      std::string name;
      if (GetPackagedDesignator(symbols, schematic, &name) && pl3::EqualsNoCase(name, designator))
        shown = CentreOnSchematicPin(symbols, pin.c_str());
    }
    ReleaseTower(&symbols);
  }
  ReleaseTower(&pages);
  return shown;
}

// A pad of a board: its pin on the schematic.
int ShowSchematicPinOf(HWND window, const Tower* pad) {
  std::string pin, designator;
  if (!PadName(pad, &pin) || !PadDesignator(pad, &designator)) {
    Beep();
    return 0;
  }
  Tower* schematic = ActiveWindowData ? SchematicOfDesign(ActiveWindowData->design) : nullptr;
  if (!schematic) return 0;
  const int shown = ShowPackagedPin(schematic, designator, pin);
  ReleaseTower(&schematic);
  if (shown) {
    RedrawView(window);
    return 1;
  }
  Tower* symbol = FindSchematicSymbolByDesignator(designator.c_str());
  if (!symbol) {
    ShowNotPlaced(designator.c_str(), pin.c_str());
    return 0;
  }
  CentreOnSchematicPin(symbol, pin.c_str());
  ReleaseTower(&symbol);
  return 1;
}

}  // namespace

int FindComplementaryObject(HWND window, std::int32_t cursorX, std::int32_t cursorY) {
  Tower* candidate = PickProbeCandidate(window, {cursorX, cursorY});
  if (!candidate) {
    Beep();
    return 0;
  }
  int shown = 0;
  switch (TowerEntity(candidate)->typeCode) {
    case Type_SchematicSymbol: shown = ShowPlacedPartOf(candidate); break;
    case Type_PadStackInstanceInfo: shown = ShowSchematicPinOf(window, candidate); break;
    default: break;
  }
  ReleaseTower(&candidate);
  return shown;
}

void FindComplementaryAtCursor(HWND window, EntityRecord**, ButtonRecord* button) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  const pl3::Point at = button ? button->Cursor : w->Cursor;
  FindComplementaryObject(window, at.x, at.y);
}
