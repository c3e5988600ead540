#include "objects/pad_names.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/attribute_services.h"
#include "objects/design_helpers.h"
#include "objects/frame_seams.h"
#include "objects/locator_kinds.h"
#include "objects/netlist_attributes.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/symbol_seams.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/walker.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "store/seams.h"
#include "store/tower.h"

pl3::Point PadLabelOffset = {-1828800, -1828800};

namespace {

constexpr std::uint32_t kPadNameMaxLength = 20;
constexpr std::uint8_t kEditModePlacingPadName = 32;
constexpr std::uint16_t kEntityStateSelected = 0x04;
constexpr COLORREF kPadNameColour = RGB(129, 0, 0);

void ResetPadNameGlobals() { PadLabelOffset = {-1828800, -1828800}; }
const bool g_registered = pl3::RegisterGlobalReset(&ResetPadNameGlobals);

// A Tower on the newest Label Hier of the pad, or null.
Tower* LabelHierOf(const Tower* pad) { return NewestChildTower(pad, Type_LabelHier); }

const char* NameOf(const std::uint8_t* label, std::uint32_t size) {
  if (!label || size <= sizeof(PadLabelHead)) return nullptr;
  const char* name = reinterpret_cast<const char*>(label + sizeof(PadLabelHead));
  // A damaged record without its terminator has no name.
  return std::memchr(name, 0, size - sizeof(PadLabelHead)) ? name : nullptr;
}

// Calls visit(entity-Tower, name) for each pad under the parent.
template <typename Visit>
void ForEachPad(const Tower* parent, Visit visit) {
  Tower* pads = parent ? GetChildTower(parent, Type_PadStackInstanceHier) : nullptr;
  while (pads && FindNextEntity(pads)) {
    Tower* pad = DuplicateTower(pads);
    LastLevel(pad).flags = kLevelLast | kLevelPositioned;
    const char* name = GetPadLabelName(pad);
    const bool more = visit(pad, name);
    ReleaseTower(&pad);
    if (!more) break;
  }
  ReleaseTower(&pads);
}

Tower* ParentOf(const Tower* t) {
  if (!t || t->lastLevel < 1) return nullptr;
  Tower* parent = DuplicateTowerToLevel(t, static_cast<std::uint8_t>(t->lastLevel - 1));
  MarkTowerPathPositioned(parent);
  LastLevel(parent).flags = kLevelLast | kLevelPositioned;
  return parent;
}

char* HeapCopy(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

// ---- The Label --------------------------------------------------------------------

PadLabelHead* NewPadLabel(const char* name) {
  const std::size_t length = name ? std::strlen(name) : 0;
  auto* label = static_cast<PadLabelHead*>(std::calloc(1, sizeof(PadLabelHead) + length + 1));
  if (!label) return nullptr;
  // The fields a new text style gets, on the window's label layer.
  TextStyle style;
  InitTextStyle(&style);
  label->display = style.justification;
  label->flags = style.sizeFlags;
  label->sizeIndex = style.sizeIndex;
  label->layer = ActiveWindowData ? ActiveWindowData->LabelLayer : 0;
  label->font = style.font;
  label->transform = pl3::kIdentityTransform;
  label->transform.tx = PadLabelOffset.x;
  label->transform.ty = PadLabelOffset.y;
  label->last = 0;
  if (length) std::memcpy(reinterpret_cast<char*>(label + 1), name, length);
  return label;
}

void SetPadLabel(const Tower* pad, const char* name) {
  if (!TowerEntity(pad)) return;
  PadLabelHead* label = NewPadLabel(name);
  if (!label) return;
  const std::uint32_t size = static_cast<std::uint32_t>(sizeof(PadLabelHead) + std::strlen(name ? name : "") + 1);
  DeleteChildEntities(pad, Type_LabelHier);
  Tower* hier = InsertEmptyEntity(pad, Type_LabelHier);
  Tower* inserted = InsertEntity(hier, size, Type_Label, label);
  ReleaseTower(&inserted);
  ReleaseTower(&hier);
  std::free(label);
}

std::uint8_t* GetPadStackInstanceLabel(const Tower* pad) {
  Tower* hier = LabelHierOf(pad);
  std::uint8_t* label = ChildPayloadOfAtLeast(hier, Type_Label, sizeof(PadLabelHead));
  ReleaseTower(&hier);
  return label;
}

const char* GetPadLabelName(const Tower* pad) {
  Tower* hier = LabelHierOf(pad);
  Tower* label = hier ? GetChildTower(hier, Type_Label) : nullptr;
  Entity* e = label ? FindNextEntity(label) : nullptr;
  const char* name = e ? NameOf(EntityPayload(e), e->payloadSize) : nullptr;
  ReleaseTower(&label);
  ReleaseTower(&hier);
  return name;
}

void DeletePadLabel(const Tower* pad) {
  if (TowerEntity(pad)) DeleteChildEntities(pad, Type_LabelHier);
}

void DeleteSelectedPadLabels(const SelectionInfo* list) {
  for (const SelectionInfo* s = list; s; s = s->next) {
    const Entity* e = TowerEntity(s->original);
    if (e && e->typeCode == Type_PadStackInstanceHier) DeletePadLabel(s->original);
  }
}

// ---- Names in sequence ------------------------------------------------------------------

char* GetNextPinName(const Tower* parent, const char* base) {
  char* prefix = GetDesignatorPrefix(base ? base : "");
  if (!prefix) return nullptr;
  // Past the limit a number only needs to be known as too high.
  std::uint32_t candidate = 0;
  ForEachPad(parent, [&](const Tower*, const char* name) {
    if (!name) return true;
    const std::size_t own = PrefixLength(name);
    if (!pl3::EqualsNoCase(std::string_view(name, own), prefix)) return true;
    const auto n = static_cast<std::uint32_t>(ReadClamped(name + own, kPinNumberLimit));
    if (candidate <= n) candidate = n + 1;
    return true;
  });
  if (candidate >= kPinNumberLimit) {
    ShowMessage(nullptr, "Too high a Pin number", "GetNextPinName");
    candidate = kPinNumberFallback;
  }
  if (candidate == 0) candidate = 1;
  const std::size_t size = std::strlen(prefix) + 12;
  char* result = static_cast<char*>(std::malloc(size));
  if (result) std::snprintf(result, size, "%s%u", prefix, candidate);
  std::free(prefix);
  return result;
}

void AssignNextPinName(const Tower* pad) {
  const std::uint8_t* label = GetPadStackInstanceLabel(pad);
  if (label) {
    PadLabelOffset.x = ReadI32(label, 36);
    PadLabelOffset.y = ReadI32(label, 40);
  }
  const char* current = GetPadLabelName(pad);
  const std::string base = current ? current : "";
  Tower* parent = ParentOf(pad);
  char* next = GetNextPinName(parent, base.c_str());
  ReleaseTower(&parent);
  if (next) SetPadLabel(pad, next);
  std::free(next);
}

int IsPadNameDuplicate(const Tower* pad) {
  const char* own = GetPadLabelName(pad);
  if (!own) return 0;
  const std::string name = own;
  const Entity* self = TowerEntity(pad);
  Tower* parent = ParentOf(pad);
  int duplicate = 0;
  ForEachPad(parent, [&](const Tower* other, const char* otherName) {
    if (TowerEntity(other) != self && otherName && pl3::EqualsNoCase(otherName, name)) duplicate = 1;
    return !duplicate;
  });
  ReleaseTower(&parent);
  return duplicate;
}

int IncrementNameSuffix(char** name, int allowLetters) {
  if (!name || !*name || !**name) return 0;
  char* text = *name;
  const std::size_t length = std::strlen(text);
  const unsigned char c = static_cast<unsigned char>(text[length - 1]);
  if (std::isalpha(c)) {
    if (!allowLetters || c == 'z' || c == 'Z') return 0;
    text[length - 1] = static_cast<char>(c + 1);
    return 1;
  }
  if (!std::isdigit(c)) return 0;
  const std::size_t prefix = PrefixLength(text);
  // One below the largest value, so that adding one never wraps.
  const std::uint64_t n = ReadClamped(text + prefix, UINT64_MAX - 1);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%" PRIu64, n + 1);
  const std::size_t newLength = prefix + std::strlen(digits);
  if (newLength > length) {
    char* grown = static_cast<char*>(std::malloc(newLength + 1));
    if (!grown) return 0;
    std::memcpy(grown, text, prefix);
    std::memcpy(grown + prefix, digits, std::strlen(digits) + 1);
    std::free(text);
    *name = grown;
  } else {
    std::memcpy(text + prefix, digits, std::strlen(digits) + 1);
  }
  return 1;
}

int DecrementNameSuffix(char* name) {
  if (!name || !*name) return 0;
  const std::size_t length = std::strlen(name);
  const unsigned char c = static_cast<unsigned char>(name[length - 1]);
  if (std::isalpha(c)) {
    if (c == 'a' || c == 'A') return 0;
    name[length - 1] = static_cast<char>(c - 1);
    return 1;
  }
  if (!std::isdigit(c)) return 0;
  const std::size_t prefix = PrefixLength(name);
  const std::uint64_t n = ReadClamped(name + prefix, UINT64_MAX);
  if (n == 0) return 0;
  // n - 1 never has more digits than the text held.
  std::snprintf(name + prefix, length - prefix + 1, "%" PRIu64, n - 1);
  return 1;
}

// ---- Naming a pad ---------------------------------------------------------------------

int EditPadName(const Tower* pad, PadLabelHead** label) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !label) return 0;
  ReleaseTower(&w->TemporaryEntity);
  w->TemporaryEntity = LabelHierOf(pad);
  if (const char* name = GetPadLabelName(pad)) {
    std::free(w->PadNameText);
    w->PadNameText = HeapCopy(name);
  }
  w->PadNameText = ShowEnterTextDlgEx("Edit Pad Name", "Enter Name", w->PadNameText, kPadNameMaxLength);
  if (EnterTextDialogResult && w->PadNameText && *w->PadNameText) {
    if (Entity* hier = TowerEntity(w->TemporaryEntity)) hier->flags |= kEntityStateSelected;
    *label = NewPadLabel(w->PadNameText);
    w->EditMode = kEditModePlacingPadName;
    return 1;
  }
  ReleaseTower(&w->TemporaryEntity);
  return 0;
}

void EndPadNaming() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  FinishPinPlacement(w->TemporaryEntity);
  ReleaseTower(&w->TemporaryEntity);
  w->EditMode = 0;
}

namespace {

// A hit test of the view: the name's text box is run through the kernel as
// the drawn items are, so that a click on the name finds the label.
bool HitTesting() {
  return pl3::g_raster.spanTarget == pl3::kTargetNearestHit || pl3::g_raster.spanTarget == pl3::kTargetAreaPick;
}

}  // namespace

int DrawPadLabel(void* dc, const Tower* label) {
  Entity* e = TowerEntity(label);
  if (!e || !e->payloadSize) return 0;
  const char* name = NameOf(EntityPayload(e), e->payloadSize);
  Tower* pad = GetEnclosingTower(label, Type_PadStackInstanceHier);
  pl3::Box box{};
  const bool boxed = name && pad && GetPadStackInstanceBox(pad, &box);
  ReleaseTower(&pad);
  const bool hitTest = HitTesting();
  if (!boxed || (!dc && !hitTest)) return 1;
  // The pad's size on the screen is taken from its size in the world, so
  // that every pad of one size fits its name alike, whatever pixels its
  // edges round to; its corners may lie left of or above the view (below
  // zero), so they are put in order as signed values.
  std::int32_t worldWidth = static_cast<std::int32_t>(std::llabs(static_cast<std::int64_t>(box.xmax) - box.xmin));
  std::int32_t worldHeight = static_cast<std::int32_t>(std::llabs(static_cast<std::int64_t>(box.ymax) - box.ymin));
  pl3::ScaleSignedToViewInPlace(worldWidth);
  pl3::ScaleSignedToViewInPlace(worldHeight);
  BoxToView(&box);
  if (box.xmin > box.xmax) std::swap(box.xmin, box.xmax);
  if (box.ymin > box.ymax) std::swap(box.ymin, box.ymax);
  // A hit test has no drawing context: the name is measured in a memory one.
  HDC measuring = dc ? nullptr : CreateCompatibleDC(nullptr);
  HDC hdc = dc ? static_cast<HDC>(dc) : measuring;
  // The view's plane holds colour words, which a smoothed edge would turn
  // into stray layer colours: the name's font is not antialiased.
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                           "MS Sans Serif");
  HFONT oldFont = hdc && font ? SelectObject(hdc, font) : nullptr;
  SIZE size{};
  const bool measured = hdc && GetTextExtentPoint32(hdc, name, static_cast<int>(std::strlen(name)), &size);
  const std::int64_t boxWidth = static_cast<std::int64_t>(box.xmax) - box.xmin;
  const std::int64_t boxHeight = static_cast<std::int64_t>(box.ymax) - box.ymin;
  if (!measured || size.cx >= worldWidth || size.cy >= worldHeight) {
    // Nothing, also for a name wider or higher than its pad on the screen.
  } else if (hitTest) {
    const auto left = static_cast<std::int32_t>(box.xmin + (boxWidth - size.cx) / 2);
    const auto top = static_cast<std::int32_t>(box.ymin + (boxHeight - size.cy) / 2);
    for (std::int32_t y = top; y < top + size.cy; ++y) pl3::HorizontalRun(left, left + size.cx - 1, y);
  } else {
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(hdc, kPadNameColour);
    RECT rc{box.xmin, box.ymin, box.xmax, box.ymax};
    DrawText(hdc, name, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(hdc, oldColour);
    SetBkMode(hdc, oldMode);
  }
  if (oldFont) SelectObject(hdc, oldFont);
  if (font) DeleteObject(font);
  if (measuring) DeleteDC(measuring);
  return 1;
}

void MoveLabelToMouse(PadLabelHead* label, pl3::Point mouse) {
  if (!label) return;
  std::int32_t x = mouse.x;
  std::int32_t y = mouse.y;
  if (WalkHandlers.snapXY) WalkHandlers.snapXY(&x, &y, 0);
  const std::int32_t zoom = ActiveWindowData && ActiveWindowData->Zoom ? static_cast<std::int32_t>(ActiveWindowData->Zoom) : 1;
  if (x / zoom != label->transform.tx / zoom || y / zoom != label->transform.ty / zoom) {
    label->transform.tx = x;
    label->transform.ty = y;
  }
}

// ---- Symbols by designator -----------------------------------------------------------------

namespace {

// The text payload of the newest child of the code, or null.
const char* ChildText(const Tower* t, std::uint16_t code) {
  Tower* child = GetChildTower(t, code);
  Entity* e = child ? FindNextEntity(child) : nullptr;
  ReleaseTower(&child);
  if (!e || !e->payloadSize) return nullptr;
  const char* text = reinterpret_cast<const char*>(EntityPayload(e));
  return std::memchr(text, 0, e->payloadSize) ? text : nullptr;
}

Tower* NetHierGroupOf(const Tower* design) { return NewestChildTower(design, Type_NetHierGroup); }

constexpr std::uint16_t kTypeImportedSymbolMapping = 283;
constexpr std::uint16_t kTypeImportedAttributes = 289;
constexpr std::uint16_t kTypeImportedAttribute = 290;
constexpr std::uint16_t kTypeImportedAttributeName = 291;
constexpr std::uint16_t kTypeImportedAttributeValue = 292;

}  // namespace

Tower* GetSymbol(HWND owner, const Tower* design, char* designator) {
  Tower* group = NetHierGroupOf(design);
  if (!group) {
    ShowMessage(owner, "Error - no nets have been imported", "Get Symbol");
    return nullptr;
  }
  Tower* symbols = GetChildTower(group, Type_ImportedSymbol);
  ReleaseTower(&group);
  Tower* result = nullptr;
  bool matched = false;
  while (!matched && symbols && FindNextEntity(symbols)) {
    LastLevel(symbols).flags |= kLevelPositioned;
    const char* stored = ChildText(symbols, Type_ImportedDesignator);
    if (!stored || !designator || !pl3::EqualsNoCase(stored, designator)) continue;
    matched = true;
    // Equal without regard to case, so the lengths agree.
    std::memcpy(designator, stored, std::strlen(stored));
    const std::uint8_t* mapping = ChildPayloadOfAtLeast(symbols, kTypeImportedSymbolMapping, 4);
    if (!mapping) {
      ShowMessage(owner, "Error - symbol has not been mapped", "Get Symbol");
    } else {
      result = ResolveReferenceUnder(design, ReadU32(mapping, 0));
    }
  }
  ReleaseTower(&symbols);
  if (!matched) ShowMessage(owner, "Error - could not find symbol", "Get Symbol");
  return result;
}

namespace {

// The value of the item's user attribute of the name, its name compared
// without regard to case (the attribute dialog writes a name with its first
// letter upper case and the rest lower, where the netlist says "VALUE"), or
// empty when the item has none with a value.
std::string UserAttributeValueNoCase(const Tower* item, const char* name) {
  std::string value;
  Tower* attributes = GetChildTower(item, Type_Attribute);
  while (value.empty() && attributes && FindNextEntity(attributes)) {
    const std::uint8_t* record = PayloadOfAtLeast(TowerEntity(attributes), 4);
    if (!record || ReadU32(record, 0) != kAttributeUser) continue;
    LastLevel(attributes).flags |= kLevelPositioned;
    Tower* texts = GetChildTower(attributes, Type_AttributeValue);
    if (const Entity* text = texts ? FindNextEntity(texts) : nullptr) {
      const char* stored = nullptr;
      const char* storedValue = nullptr;
      SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(text)), text->payloadSize, &stored, &storedValue);
      if (pl3::EqualsNoCase(stored, name)) value = storedValue;
    }
    ReleaseTower(&texts);
  }
  ReleaseTower(&attributes);
  return value;
}

}  // namespace

namespace {

// The netlist's component of a placed symbol's designator, or null.
Tower* ImportedSymbolOf(const Tower* instance) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !instance) return nullptr;
  Tower* group = NetHierGroupOf(w->design);
  Tower* designatorGroup = NewestChildTower(instance, Type_Designator);
  const char* designator = designatorGroup ? ChildText(designatorGroup, Type_DesignatorString) : nullptr;
  ReleaseTower(&designatorGroup);
  Tower* imported = group && designator ? FindImportedSymbol(group, designator) : nullptr;
  ReleaseTower(&group);
  return imported;
}

// Each imported attribute of the component: visit(the attribute's Tower,
// its name).
template <typename Visit>
void ForEachImportedAttribute(const Tower* imported, Visit visit) {
  Tower* lists = imported ? GetChildTower(imported, kTypeImportedAttributes) : nullptr;
  while (lists && FindNextEntity(lists)) {
    LastLevel(lists).flags |= kLevelPositioned;
    Tower* attributes = GetChildTower(lists, kTypeImportedAttribute);
    while (attributes && FindNextEntity(attributes)) {
      LastLevel(attributes).flags |= kLevelPositioned;
      if (const char* name = ChildText(attributes, kTypeImportedAttributeName)) visit(attributes, name);
    }
    ReleaseTower(&attributes);
  }
  ReleaseTower(&lists);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> NetlistAttributesNotOn(const Tower* instance) {
  std::vector<std::pair<std::string, std::string>> missing;
  Tower* imported = ImportedSymbolOf(instance);
  ForEachImportedAttribute(imported, [&](const Tower* attribute, const char* name) {
    if (!UserAttributeValueNoCase(instance, name).empty()) return;
    for (const auto& [known, value] : missing)
      if (pl3::EqualsNoCase(known.c_str(), name)) return;
    const char* value = ChildText(attribute, kTypeImportedAttributeValue);
    missing.emplace_back(name, value ? value : "");
  });
  ReleaseTower(&imported);
  return missing;
}

namespace {

// Whether the imported attribute holds the text as its value already
// (without regard to case).
bool HoldsImportedValue(const Tower* attribute, const std::string& text) {
  const char* value = ChildText(attribute, kTypeImportedAttributeValue);
  return value && pl3::EqualsNoCase(value, text.c_str());
}

// The imported attribute takes the text as its value, unless it holds it
// already.
void SetImportedValue(const Tower* attribute, const std::string& text) {
  if (HoldsImportedValue(attribute, text)) return;
  Tower* at = DuplicateTower(attribute);
  LastLevel(at).flags = kLevelLast | kLevelPositioned;
  DeleteChildEntities(at, kTypeImportedAttributeValue);
  Tower* inserted =
      InsertEntity(at, static_cast<std::uint32_t>(text.size() + 1), kTypeImportedAttributeValue, text.c_str());
  ReleaseTower(&inserted);
  ReleaseTower(&at);
}

}  // namespace

namespace {

// The imported values follow the instance's own; with an undo step (which
// may be step 0), the component as it was goes into it first.
void SyncImportedValues(const Tower* instance, const std::uint32_t* undoStep) {
  Tower* imported = ImportedSymbolOf(instance);
  bool recorded = undoStep == nullptr;
  ForEachImportedAttribute(imported, [&](const Tower* attributes, const char* name) {
    // An attribute the symbol does not carry keeps the netlist's value:
    // the placeholder a missing attribute reads as is no value to keep.
    const std::string text = UserAttributeValueNoCase(instance, name);
    if (text.empty() || HoldsImportedValue(attributes, text)) return;
    // The component as it was goes into the step before its first change.
    if (!recorded) {
      Tower* entry = RecordUndoModify(imported, NodeRefOf(TowerEntity(imported)), *undoStep);
      ReleaseTower(&entry);
      recorded = true;
    }
    SetImportedValue(attributes, text);
  });
  ReleaseTower(&imported);
}

}  // namespace

void SyncImportedSymbolAttributes(const Tower* instance) { SyncImportedValues(instance, nullptr); }

void SyncImportedSymbolAttributesInStep(const Tower* instance, std::uint32_t undoStep) {
  SyncImportedValues(instance, &undoStep);
}

void ImportedSymbolFollowsReplay(const Tower* leaving, const Tower* coming) {
  const Entity* e = TowerEntity(coming);
  if (!e || e->typeCode != Type_SymbolInstance || !TowerEntity(leaving)) return;
  Tower* imported = ImportedSymbolOf(coming);
  ForEachImportedAttribute(imported, [&](const Tower* attributes, const char* name) {
    // Only what the step changed: a value the symbol kept through the step
    // is no news for the netlist, whatever the netlist says.
    const std::string text = UserAttributeValueNoCase(coming, name);
    if (!text.empty() && text != UserAttributeValueNoCase(leaving, name)) SetImportedValue(attributes, text);
  });
  ReleaseTower(&imported);
}
