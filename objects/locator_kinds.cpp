/*
 * Turns a stored locator into what the user sees and grabs: its text, box, handle point, drawing
 * and drag ghost, and stores new User locators. Most routes read the payload, let the editor kind
 * and locator kind choose a text, pack it with MakeLocatorText, then measure or draw the result.
 * Ports and graphic net names branch off to handlers of their own. The library symbol editor shows
 * mostly sample words, while a schematic shows values looked up on the owner or the design. The
 * active window supplies the editor kind and the walk flags, which are put back after a temporary
 * change. Towers returned from here belong to the caller.
 */
#include "objects/locator_kinds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/transform.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/design_helpers.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/drawing_seams.h"
#include "objects/io_ports.h"
#include "objects/locator_dispatch.h"
#include "objects/locator_shapes.h"
#include "objects/payload_access.h"
#include "objects/symbol_mirror.h"
#include "objects/real_size.h"
#include "objects/type_codes.h"
#include "platform/gdi.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeFonts = 5;  // ReturnRealSize's type for the Fonts list
constexpr std::uint8_t kLocatorDotClass = 22;  // the dot of a locator in the library editor
constexpr std::uint32_t kPlainLabelFill = 2;   // the fill value of a plain kind's label
constexpr std::uint32_t kWalkHidePinNumbers = 0x40000;  // walk flag: no pin-number texts in schematics

std::uint32_t EditorKind() { return ActiveWindowData ? ActiveWindowData->editorKind : 0; }

// A bounded copy of the newest child text of the code: up to its NUL or the
// end of its record.
bool ChildText(const Tower* t, std::uint16_t code, std::string* text) {
  // Only the first child FindNextEntity yields is read. A missing child returns false and leaves
  // *text alone, while a child with an empty payload returns true with an empty text, so callers
  // can tell the two apart.
  Tower* child = t ? GetChildTower(t, code) : nullptr;
  Entity* e = child ? FindNextEntity(child) : nullptr;
  ReleaseTower(&child);
  if (!e) return false;
  const char* bytes = reinterpret_cast<const char*>(EntityPayload(e));
  // The length is capped by payloadSize because a stored text need not carry a terminator.
  text->assign(bytes, strnlen(bytes, e->payloadSize));
  return true;
}

// The value part of a user attribute's text ("name" NUL "value"), bounded by
// its record; the name alone goes to *name.
void SplitUserText(const Tower* attribute, std::string* name, std::string* value) {
  // Both results are cleared first, so an attribute without a value child gives two empty strings
  // rather than what the caller had in them.
  name->clear();
  value->clear();
  Tower* child = GetChildTower(attribute, Type_AttributeValue);
  Entity* e = child ? FindNextEntity(child) : nullptr;
  ReleaseTower(&child);
  if (!e) return;
  const char* bytes = reinterpret_cast<const char*>(EntityPayload(e));
  const std::size_t n = strnlen(bytes, e->payloadSize);
  name->assign(bytes, n);
  // The value is read only when bytes remain after the name's NUL. A 7-byte payload "Tol" NUL "5%"
  // NUL has n = 3, so the value starts at byte 4 with at most 3 bytes and reads "5%". A 4-byte
  // payload "Tol" NUL fails 4 < 4 and leaves the value empty.
  if (n + 1 < e->payloadSize) value->assign(bytes + n + 1, strnlen(bytes + n + 1, e->payloadSize - n - 1));
}

}  // namespace

// The entity the locator's stored reference (88) names, looked for among the
// attributes of the active design; never by trusting the stored address.
Tower* ReferencedDesignAttribute(std::uint32_t reference) {
  // The result is a Tower that the caller releases.
  return FindChildByReference(ActiveWindowData ? ActiveWindowData->design : nullptr, Type_Attribute, reference);
}

// Decides two things: the size of the square in the locator's box, and which kinds get a selection
// box of their own in a schematic. Pin numbers, pin names and net names are not in the list and
// take the large dot.
bool IsTextKindWithSmallDot(std::uint32_t kind) {
  return kind == kLocatorDesignator || kind == kLocatorValue || kind == kLocatorUserAttribute ||
         kind == kLocatorDisplayNetName || kind == kLocatorDisplayGlobalNets;
}

namespace {

// The owning symbol's Transform (208), identity when it has none.
pl3::Transform OwnerTransform(const Tower* owner) {
  // The payload is copied only when it holds a whole Transform, so a short record counts as no
  // placement instead of being read past its end.
  pl3::Transform t = pl3::kIdentityTransform;
  const std::uint8_t* bytes = ChildPayloadOfAtLeast(owner, kTypeSymbolTransform, sizeof t);
  if (bytes) std::memcpy(&t, bytes, sizeof t);
  return t;
}

// The locator point as the owning symbol places it: mirrored as the symbol
// shows its definition when it is mirrored, then under its Transform.
pl3::Point PointUnderSymbol(const LocatorPayload& p, const Tower* owner) {
  // The mirror works on x in the symbol's own coordinates and so has to come before the Transform.
  // After a quarter turn, x would be the other axis of the symbol.
  std::int32_t x = MirroredSymbolX(owner, p.x), y = p.y;
  const pl3::Transform t = OwnerTransform(owner);
  pl3::TransformSignedPoint(&t, x, y);
  return {x, y};
}

std::int32_t DotHalfSide(std::uint32_t kind) { return IsTextKindWithSmallDot(kind) ? kLocatorSmallDot : kLocatorLargeDot; }

pl3::Box SquareAround(pl3::Point at, std::int32_t half) { return {at.x - half, at.y - half, at.x + half, at.y + half}; }

// The measured text box, grown by the text size per unit; false when the text
// cannot be measured.
bool GrownTextBox(const LocatorText& text, pl3::Box* box) { return GetLocatorTextBox(text, box) != 0; }

// Set while the walker keeps the attribute texts of symbols hidden.
bool TextsSuppressed() { return (pl3::SuppressSymbolTextsFlag & 1) != 0; }

// A filled dot of the radius at a point in a colour class, under the
// placement: a circle record drawn by the drawing code.
void DrawDot(pl3::Point at, std::int32_t radius, std::uint8_t colourClass, const pl3::Transform& placement) {
  CirclePayload dot{};
  dot.head.layer = colourClass;
  dot.head.transform = pl3::kIdentityTransform;
  dot.size = radius;
  dot.centreX = at.x;
  dot.centreY = at.y;
  DrawEntityByType(&dot, Type_Circle, &placement, 0);
}

// The text point of the kinds that keep one (68/72); the locator point when none is set.
pl3::Point TextPointOf(const LocatorPayload& p) {
  // The pair (0, 0) stands for "not set", so both coordinates must be zero for the locator point
  // to take over; a text point with a single zero coordinate is used as it is.
  if (p.textX == 0 && p.textY == 0) return {p.x, p.y};
  return {p.textX, p.textY};
}

// The inverse of a placement's orientation: its linear part transposed (the
// orientations of placed symbols are quarter turns and mirrors), no translation.
pl3::Transform InverseOrientation(const pl3::Transform& t) { return {t.a, t.c, t.b, t.d, 0, 0}; }

// The length includes the terminator, so "VALUE" is stored as 6 bytes and an empty name as a
// single NUL. A User locator without a marked entity later finds its text through this child.
void StoreNameChild(const Tower* locator, const std::string& name) {
  Tower* child = InsertEntity(locator, static_cast<std::uint32_t>(name.size() + 1), Type_UserAttributeName, name.c_str());
  ReleaseTower(&child);
}

// These kinds can have their text dragged away from the point they mark. The other kinds that go
// through the text routines here are measured and drawn at the locator point itself.
bool UsesTextPoint(std::uint32_t kind) {
  return kind == kLocatorPinNumber || kind == kLocatorNetName || kind == kLocatorPinName;
}

}  // namespace

// A missing or short record gives an all-zero payload. Its kind is then 0, the User kind, which is
// not a handled kind, so the box, handle and drawing routines turn it away without a check of
// their own.
LocatorPayload ReadLocatorPayload(const Tower* locator) {
  LocatorPayload p{};
  const std::uint8_t* bytes = locator ? PayloadOfAtLeast(TowerEntity(locator), sizeof p) : nullptr;
  if (bytes) std::memcpy(&p, bytes, sizeof p);
  return p;
}

// The owner is the entity one level above the locator. The result is a new Tower that the caller
// releases, or null when the locator already stands at level 0.
Tower* LocatorOwner(const Tower* locator) {
  if (!locator || locator->lastLevel == 0) return nullptr;
  return DuplicateTowerToLevel(locator, static_cast<std::uint8_t>(locator->lastLevel - 1));
}

void InflateBox(pl3::Box* box, std::int32_t d) {
  box->xmin -= d;
  box->ymin -= d;
  box->xmax += d;
  box->ymax += d;
}

// The box (-1, -1, 0, 0) means "empty". It is tested on both sides because a plain minimum and
// maximum would stretch the result to take in the points (-1, -1) and (0, 0).
void UniteBox(pl3::Box* box, const pl3::Box& other) {
  if (other.xmin == -1 && other.ymin == -1 && other.xmax == 0 && other.ymax == 0) return;
  if (box->xmin == -1 && box->ymin == -1 && box->xmax == 0 && box->ymax == 0) {
    *box = other;
    return;
  }
  box->xmin = std::min(box->xmin, other.xmin);
  box->ymin = std::min(box->ymin, other.ymin);
  box->xmax = std::max(box->xmax, other.xmax);
  box->ymax = std::max(box->ymax, other.ymax);
}

// The flag decides which field counts: with kSizeByIndex set, the index is looked up in the Fonts
// list and textSize is ignored; without it, textSize is the size itself.
std::int32_t GetLocatorTextSize(const LocatorPayload& locator) {
  if (locator.head.sizeFlags & kSizeByIndex) return ReturnRealSize(kTypeFonts, locator.head.sizeIndex, 0);
  return locator.textSize;
}

// Gathers everything that measuring and drawing need, so both work from the same size,
// justification and rotation. The locator's transform is used only for its orientation here; the
// position comes from `at`.
LocatorText MakeLocatorText(const LocatorPayload& locator, const std::string& text, pl3::Point at) {
  LocatorText t;
  t.text = text;
  t.x = at.x;
  t.y = at.y;
  t.size = GetLocatorTextSize(locator);
  t.sizeByIndex = (locator.head.sizeFlags & kSizeByIndex) ? 1 : 0;
  t.sizeIndex = locator.head.sizeIndex;
  t.style = locator.word92;
  t.colourClass = locator.head.layer;
  const pl3::Transform& r = locator.head.transform;
  // The two styles are adjusted separately because the adjustment returns just one bit. Under R90,
  // styles of 16 and 4 become 32 and 8, together 40. Passed in as a single 20, the 4 would be
  // found first and 8 returned alone, losing the vertical part.
  t.justification = AdjustJustificationForTransform(r, locator.style1) | AdjustJustificationForTransform(r, locator.style2);
  GetReadableTextTransform(&t.rotation, r);
  return t;
}

// A null value leaves *text as it was and returns false, so a missing attribute stays distinct
// from one whose value is empty.
bool CopyAttributeValue(const char* value, std::string* text) {
  if (!value) return false;
  *text = value;
  return true;
}

bool GetAttributeValueText(const Tower* attribute, std::string* text) {
  return attribute && ChildText(attribute, Type_AttributeValue, text);
}

// The result of ChildText is dropped on purpose: a locator without the child simply has the empty
// name.
std::string GetLocatorNameChild(const Tower* locator, std::uint16_t code) {
  std::string name;
  ChildText(locator, code, &name);
  return name;
}

// Two ways to a text: through the referenced attribute when hasReference is set, else by looking
// the name up on lookupItem. Failures come back as a visible placeholder instead of an empty
// string, so the locator can still be seen and picked.
std::string GetUserLocatorText(const Tower* referencedAttribute, int hasReference, const char* name,
                               const Tower* lookupItem) {
  const std::string given = name ? name : "";
  if (hasReference) {
    const std::uint8_t* record = referencedAttribute ? PayloadOfAtLeast(TowerEntity(referencedAttribute), 4) : nullptr;
    // A reference that leads nowhere, or to an attribute of another kind, has no name to show,
    // hence the fixed placeholder.
    if (!record || ReadU32(record, 0) != kAttributeUser) return "??User??";
    std::string attributeName, value;
    SplitUserText(referencedAttribute, &attributeName, &value);
    if (value.empty()) return "??" + attributeName + "??";
    return value;
  }
  if (!lookupItem) return "??" + given + "??";
  char* text = GetUserAttributeText(lookupItem, given.c_str());
  if (!text) return "??" + given + "??";
  std::string result = text;
  // The looked-up text is an allocation handed to this function, so it is copied into the result
  // before it is freed.
  std::free(text);
  return result;
}

namespace {

// The item a User locator's name is looked up on: the owning symbol, or the
// Schematic when the owner is a Page; in the library editor the owning item.
Tower* UserLookupItem(const Tower* locator) {
  // A locator placed directly on a page has no symbol to ask, so the Schematic above the page
  // takes the owner's place. The page's Tower is released before the Schematic's is returned,
  // leaving the caller a single Tower to release.
  Tower* owner = LocatorOwner(locator);
  if (owner && EditorKind() == kEditorSchematic && LastLevel(owner).typeCode == Type_Page) {
    Tower* schematic = GetAncestorTower(owner, Type_Schematic);
    ReleaseTower(&owner);
    return schematic;
  }
  return owner;
}

// A marked entity takes precedence over the name child, which is read only when there is no mark.
std::string UserTextOfPlaced(const Tower* locator, const LocatorPayload& p) {
  if (p.markedEntity) {
    Tower* attribute = ReferencedDesignAttribute(p.markedEntity);
    std::string text = GetUserLocatorText(attribute, 1, nullptr, nullptr);
    ReleaseTower(&attribute);
    return text;
  }
  Tower* item = UserLookupItem(locator);
  const std::string name = GetLocatorNameChild(locator, Type_UserAttributeName);
  std::string text = GetUserLocatorText(nullptr, 0, name.c_str(), item);
  ReleaseTower(&item);
  return text;
}

}  // namespace

// The same choice as for a placed locator, but before anything is stored: the name comes from
// PendingLocatorName, and the item searched is the pending target, else the Schematic around the
// design, else the design itself.
std::string GetPlacingUserLocatorText(const LocatorPayload& p) {
  if (p.markedEntity) {
    Tower* attribute = ReferencedDesignAttribute(p.markedEntity);
    std::string text = GetUserLocatorText(attribute, 1, nullptr, nullptr);
    ReleaseTower(&attribute);
    return text;
  }
  const CurrentWindowData* w = ActiveWindowData;
  const char* name = PendingLocatorName ? PendingLocatorName : "";
  if (!w) return GetUserLocatorText(nullptr, 0, name, nullptr);
  if (w->PendingTarget) return GetUserLocatorText(nullptr, 0, name, w->PendingTarget);
  Tower* schematic = EditorKind() == kEditorSchematic && w->design ? GetAncestorTower(w->design, Type_Schematic) : nullptr;
  std::string text = GetUserLocatorText(nullptr, 0, name, schematic ? schematic : w->design);
  // Only the Schematic's Tower was made here. The pending target and the design belong to the
  // window and must not be released.
  ReleaseTower(&schematic);
  return text;
}

namespace {

// A packaged symbol shows its package instance's value, the one the
// packager edits; an unpackaged one its own.
std::string ValueTextOf(const Tower* owner) {
  if (!owner) return "??VALUE??";
  char* text = GetSymbolUserAttributeText(owner, "VALUE");
  std::string result = text ? text : "??VALUE??";
  // The text may be null here, which free accepts.
  std::free(text);
  return result;
}

// The locator and its attribute are siblings under one owner, tied by attributeId. False means
// that no such attribute, or no value under it, was found.
bool OwnerAttributeWithLocatorId(const Tower* locator, const LocatorPayload& p, std::string* text) {
  Tower* owner = LocatorOwner(locator);
  Tower* attribute = FindAttributeById(owner, p.attributeId);
  const bool found = GetAttributeValueText(attribute, text);
  ReleaseTower(&attribute);
  ReleaseTower(&owner);
  return found;
}

// A symbol in the library has no placed data yet, so most kinds show a fixed sample word. Pin
// names and global net lists show their real text when it is there and not empty.
bool LibraryText(const Tower* locator, const LocatorPayload& p, std::string* text) {
  switch (p.kind) {
    case kLocatorPinNumber: *text = "Pin"; return true;
    case kLocatorPinName: {
      Tower* owner = LocatorOwner(locator);
      // The locator is matched to its pin by position: the pin's Origin must equal the locator
      // point exactly.
      Tower* attribute = FindPinAttributeAt(owner, p.x, p.y, kAttributePinName);
      if (!GetAttributeValueText(attribute, text) || text->empty()) *text = "Name";
      ReleaseTower(&attribute);
      ReleaseTower(&owner);
      return true;
    }
    case kLocatorDesignator: *text = "Designator"; return true;
    case kLocatorValue: *text = "Value"; return true;
    case kLocatorDisplayNetName: *text = "Net Name"; return true;
    case kLocatorDisplayGlobalNets: {
      *text = GetLocatorNameChild(locator, Type_GlobalNetListName);
      if (text->empty()) *text = "Global Net Names";
      return true;
    }
    default: return false;
  }
}

// Reads the values from the locator's owner. A kind without a case here, Display Net Name among
// them, returns false and leaves the text untouched.
bool SchematicText(const Tower* locator, const LocatorPayload& p, std::string* text) {
  Tower* owner = LocatorOwner(locator);
  bool shown = false;
  switch (p.kind) {
    case kLocatorPinNumber: shown = CopyAttributeValue(GetAttributeValue(owner, kAttributePinNumber), text); break;
    case kLocatorPinName: shown = CopyAttributeValue(GetAttributeValue(owner, kAttributePinName), text); break;
    case kLocatorDesignator: shown = CopyAttributeValue(GetAttributeValue(owner, kAttributeDesignator), text); break;
    case kLocatorValue: *text = ValueTextOf(owner); shown = true; break;
    case kLocatorDisplayGlobalNets: {
      const std::string name = GetLocatorNameChild(locator, Type_GlobalNetListName);
      *text = JoinLines(BuildGlobalNetLines(owner, name.c_str()));
      shown = true;
      break;
    }
    default: break;
  }
  ReleaseTower(&owner);
  return shown;
}

}  // namespace

bool GetLocatorKindText(const Tower* locator, std::string* text) {
  return GetLocatorKindTextOf(locator, ReadLocatorPayload(locator), text);
}

// Takes the payload separately so that a caller that has already read it, as DrawLocatorKind has,
// need not read it again. The text is cleared first, so a false return leaves it empty.
bool GetLocatorKindTextOf(const Tower* locator, const LocatorPayload& p, std::string* text) {
  text->clear();
  const std::uint32_t editor = EditorKind();
  if (editor != kEditorSchematicSymbol && editor != kEditorSchematic) return false;
  switch (p.kind) {
    case kLocatorNetName:
    case kLocatorIOPort:
    case kLocatorNamedIOPort: return OwnerAttributeWithLocatorId(locator, p, text);
    case kLocatorUserAttribute: *text = UserTextOfPlaced(locator, p); return true;
    case kLocatorGraphicNetName: {
      // A graphic net name takes its attribute from the design, not from its owner, and so has a
      // text only in a schematic.
      if (editor != kEditorSchematic) return false;
      Tower* attribute = FindDesignAttributeById(p.attributeId);
      const bool found = GetAttributeValueText(attribute, text);
      ReleaseTower(&attribute);
      return found;
    }
    default: break;
  }
  return editor == kEditorSchematicSymbol ? LibraryText(locator, p, text) : SchematicText(locator, p, text);
}

namespace {

// The text box of a text kind, grown, united with the square around its point.
int TextKindBox(const Tower* locator, const LocatorPayload& p, pl3::Box* box) {
  std::string text;
  const bool schematic = EditorKind() == kEditorSchematic;
  // A missing text does not end the work in the two supported editors: the square around the point
  // is still returned, so a locator without text keeps a box. In other editors there is no box.
  if (!GetLocatorKindText(locator, &text)) {
    if (schematic && p.kind == kLocatorDesignator) text = "Designator";
    else if (EditorKind() != kEditorSchematicSymbol && !schematic) return 0;
  }
  // This covers a designator that was found but is empty; the case above covers one that was not
  // found at all.
  if (schematic && p.kind == kLocatorDesignator && text.empty()) text = "Designator";
  const pl3::Point at = UsesTextPoint(p.kind) ? TextPointOf(p) : pl3::Point{p.x, p.y};
  pl3::Box textBox;
  const LocatorText item = MakeLocatorText(p, text, at);
  if (schematic && p.kind == kLocatorDesignator) {
    // The symbol shows its designator as measured, without growth or dot.
    if (!MeasureLocatorText(item, &textBox)) return 0;
    *box = textBox;
    return 1;
  }
  *box = SquareAround({p.x, p.y}, DotHalfSide(p.kind));
  // An empty or unmeasurable text leaves just the square as the box.
  if (!text.empty() && GrownTextBox(item, &textBox)) UniteBox(box, textBox);
  return 1;
}

}  // namespace

int GetLocatorKindBox(const Tower* locator, pl3::Box* box) {
  const LocatorPayload p = ReadLocatorPayload(locator);
  if (!IsHandledLocatorKind(p.kind)) return 0;
  switch (p.kind) {
    case kLocatorIOPort:
    case kLocatorNamedIOPort: return GetIOPortBox(locator, box);
    case kLocatorGraphicNetName: return GetGraphicNetNameBox(locator, box);
    default: return TextKindBox(locator, p, box);
  }
}

int GetLocatorKindSelectionBox(const Tower* locator, pl3::Box* box) {
  const LocatorPayload p = ReadLocatorPayload(locator);
  // In a schematic the small-dot kinds are selected by their text alone, placed where the owning
  // symbol puts it. Everything else falls back to the ordinary box with its square.
  if (EditorKind() != kEditorSchematic || !IsTextKindWithSmallDot(p.kind)) return GetLocatorKindBox(locator, box);
  std::string text;
  // Without a text there is nothing visible to select, so 0 is returned and the box is left
  // untouched.
  if (!GetLocatorKindText(locator, &text) || text.empty()) return 0;
  Tower* owner = LocatorOwner(locator);
  const pl3::Point at = p.kind == kLocatorDisplayNetName ? pl3::Point{p.x, p.y} : PointUnderSymbol(p, owner);
  ReleaseTower(&owner);
  return GrownTextBox(MakeLocatorText(p, text, at), box) ? 1 : 0;
}

int GetLocatorKindHandlePoint(const Tower* locator, DragStatus* status) {
  const LocatorPayload p = ReadLocatorPayload(locator);
  // With the flag set, the caller asks for a move of the whole locator, which gets code 7 and
  // skips the test of the text box further down.
  const std::uint16_t wholeMove = status->flag ? 7 : 0;
  // The stored point is filled in before any check, so the status holds usable values even when 0
  // is returned.
  status->x = p.x;
  status->y = p.y;
  status->grabCode = wholeMove;
  if (!IsHandledLocatorKind(p.kind)) return 0;
  const bool schematic = EditorKind() == kEditorSchematic;
  // These kinds are stored in the symbol's coordinates, so the handle has to be mirrored and
  // placed to match the position on the page.
  if (schematic && (p.kind == kLocatorDesignator || p.kind == kLocatorValue || p.kind == kLocatorUserAttribute ||
                    p.kind == kLocatorDisplayGlobalNets)) {
    Tower* owner = LocatorOwner(locator);
    const pl3::Point at = PointUnderSymbol(p, owner);
    ReleaseTower(&owner);
    status->x = at.x;
    status->y = at.y;
    return 1;
  }
  if (schematic && p.kind == kLocatorDisplayNetName) {
    Tower* parent = LocatorOwner(locator);
    pl3::Point at{};
    const int found = PlaceGraphicNetNameChild(parent, p, &at);
    ReleaseTower(&parent);
    if (!found) return 0;
    status->x = at.x;
    status->y = at.y;
    return 1;
  }
  // With the cursor inside the grown text box, the text is grabbed in place of the locator point:
  // the handle moves to the text point and the code becomes 11, the same number as the part with
  // which TranslateLocator moves the text point.
  if (UsesTextPoint(p.kind) && !status->flag) {
    std::string text;
    pl3::Box textBox;
    if (GetLocatorKindText(locator, &text) && GrownTextBox(MakeLocatorText(p, text, TextPointOf(p)), &textBox) &&
        IsPointInBox(textBox.xmin, textBox.ymin, textBox.xmax, textBox.ymax, status->cursor.x, status->cursor.y)) {
      const pl3::Point t = TextPointOf(p);
      status->x = t.x;
      status->y = t.y;
      status->grabCode = 11;
    }
  }
  return 1;
}

// Kinds with drawing code of their own leave first, then the kinds without a text, then the hidden
// ones. What remains is drawn as a plain text, and in the library editor with a dot on its point.
void DrawLocatorKind(void* dc, const Tower* locator, const LocatorPayload& p, const pl3::Transform& parent,
                     std::uint32_t pass) {
  const std::uint32_t editor = EditorKind();
  if (!IsHandledLocatorKind(p.kind) || (editor != kEditorSchematicSymbol && editor != kEditorSchematic)) return;
  if (p.kind == kLocatorIOPort || p.kind == kLocatorNamedIOPort) return DrawIOPortLocator(dc, locator, p, parent);
  if (p.kind == kLocatorGraphicNetName) return DrawGraphicNetName(dc, locator, p, pass);
  if (editor == kEditorSchematic && p.kind == kLocatorDisplayGlobalNets) {
    if (TextsSuppressed()) return;
    return DrawGlobalNetList(dc, locator, p, parent);
  }
  std::string text;
  if (!GetLocatorKindTextOf(locator, p, &text)) return;
  const bool schematic = editor == kEditorSchematic;
  const bool suppressible = p.kind == kLocatorPinNumber || p.kind == kLocatorPinName || p.kind == kLocatorDesignator ||
                            p.kind == kLocatorValue || p.kind == kLocatorUserAttribute;
  if (schematic && suppressible && TextsSuppressed()) return;
  // This flag hides pin numbers alone, while the suppression above hides all the symbol's
  // attribute texts listed there. Net names are affected by neither.
  if (schematic && p.kind == kLocatorPinNumber && ActiveWindowData && (ActiveWindowData->WalkFlags & kWalkHidePinNumbers))
    return;
  pl3::Point at = UsesTextPoint(p.kind) ? TextPointOf(p) : pl3::Point{p.x, p.y};
  LocatorPayload placed = p;
  if (schematic) {
    // A text of a mirrored symbol stands where the mirror puts its point.
    if (Tower* symbol = EnclosingPlacedSymbol(locator)) {
      // The mirror is applied before the parent transform, in the order PointUnderSymbol uses.
      at.x = MirroredSymbolX(symbol, at.x);
      ReleaseTower(&symbol);
    }
    pl3::TransformSignedPoint(&parent, at.x, at.y);
    // The orientations are combined on a copy before MakeLocatorText runs, since readability
    // depends on the final angle. A text stored at R90 in a symbol placed at R90 ends at R180: it
    // is drawn upright with its justification swapped, where R90 alone would have given R270.
    pl3::ComposeLinearTransform(&placed.head.transform, &parent);
  }
  DrawLocatorText(dc, MakeLocatorText(placed, text, at));
  if (schematic) return;
  // The library editor marks the locator point.
  std::int32_t radius = kLocatorSmallDot;
  // For these two kinds the dot grows with the text, its radius being the text size times
  // kValueDotPerSize.
  if (p.kind == kLocatorValue || p.kind == kLocatorUserAttribute) radius = GetLocatorTextSize(p) * kValueDotPerSize;
  DrawDot({p.x, p.y}, radius, kLocatorDotClass, parent);
}

void GhostLocatorKindSelection(void* dc, const Tower* locator) {
  const LocatorPayload p = ReadLocatorPayload(locator);
  if (p.kind == kLocatorNetName) {
    // A net name in hand shows as it is placed: its point's mark where it
    // joins its wire, and its text where it stands, led to from the mark.
    CurrentWindowData* w = ActiveWindowData;
    const std::uint32_t saved = w ? w->WalkFlags : 0;
    // The flag makes the ghost include the text. It is set only for this call and the old flags
    // are put back right after, so ordinary drawing is unaffected.
    if (w) w->WalkFlags |= kDrawLocatorText;
    GhostLocatorRecord(dc, &p);
    if (w) w->WalkFlags = saved;
    return;
  }
  std::string text;
  // Outside a schematic, or without a text, there is no ghost for these kinds.
  if (EditorKind() != kEditorSchematic || !GetLocatorKindText(locator, &text) || text.empty()) return;
  Tower* owner = LocatorOwner(locator);
  const pl3::Point at = PointUnderSymbol(p, owner);
  // Turned as the symbol turns it where it is drawn.
  LocatorPayload placed = p;
  const pl3::Transform parent = OwnerTransform(owner);
  pl3::ComposeLinearTransform(&placed.head.transform, &parent);
  ReleaseTower(&owner);
  const LocatorText item = MakeLocatorText(placed, text, at);
  GhostLocatorText(dc, item);
  pl3::Box box;
  if (MeasureLocatorText(item, &box)) GhostBoxWithLeader(static_cast<HDC>(dc), box, at);
}

// Stores a User locator as its own undo step, with its name as a child. Null means nothing was
// stored, either because the marked attribute is missing or because the insertion failed.
Tower* InsertUserLocator(const LocatorPayload& record, const Tower* referencedAttribute, const char* pendingName) {
  std::string name = pendingName ? pendingName : "";
  if (record.markedEntity) {
    if (!referencedAttribute) {
      ShowMessage(nullptr, "Locator is not associated with any attribute.", "Error Inserting Locator");
      return nullptr;
    }
    std::string value;
    // For a marked entity the attribute's own name replaces pendingName; its value is not stored,
    // since it is read afresh whenever the text is needed.
    SplitUserText(referencedAttribute, &name, &value);
  }
  Tower* stored = InsertLocatorWithUndo(record);
  if (!stored) return nullptr;
  StoreNameChild(stored, name);
  RecordDesignChange();
  return stored;
}

// Stores the locator inside a placed symbol, so the page position and orientation of the record
// are first turned into the symbol's own coordinates. The caller's record is not changed.
Tower* InsertUserLocatorOnSymbol(const LocatorPayload& record, const Tower* symbol, const char* pendingName) {
  if (!symbol || !TowerEntity(symbol)) return nullptr;
  const pl3::Transform placement = OwnerTransform(symbol);
  const pl3::Transform inverse = InverseOrientation(placement);
  LocatorPayload local = record;
  // The translation is removed before the turn is undone, the reverse of how placing applies them.
  // For a symbol at (1000, 2000) turned by R180, the page point (1300, 2000) becomes (300, 0) and
  // then (-300, 0).
  std::int32_t x = record.x - placement.tx, y = record.y - placement.ty;
  pl3::TransformVector(&inverse, x, y);
  local.x = x;
  local.y = y;
  pl3::ComposeLinearTransform(&local.head.transform, &inverse);
  // The position lives in x and y; the locator's transform keeps the orientation only.
  local.head.transform.tx = 0;
  local.head.transform.ty = 0;
  // The undo record is taken before the insertion, while the symbol is still in its old state.
  RecordModificationUndo(symbol, "Insert symbol attribute locator");
  Tower* stored = InsertEntity(symbol, sizeof local, Type_AttributeLocator, &local);
  if (!stored) return nullptr;
  StoreNameChild(stored, pendingName ? pendingName : "");
  RecordDesignChange();
  UpdateDesignatorBoxes(symbol);
  UpdateAttributeLocatorBoxes(symbol);
  return stored;
}

namespace {

// The text item at the text point with the leader from the locator point to
// its grown box: XOR into the device context (ghost) or into the layer
// plane. The window's drawing flags are put back afterwards.
void DrawStringWithLeader(void* dc, const LocatorText& item, pl3::Point anchor, int ghost) {
  std::uint32_t* flags = ActiveWindowData ? &ActiveWindowData->WalkFlags : nullptr;
  const std::uint32_t saved = flags ? *flags : 0;
  pl3::Box box;
  // The leader ends on the box, so a text that cannot be measured is still passed to the drawing
  // call but gets no leader.
  const bool measured = GrownTextBox(item, &box);
  if (ghost) {
    GhostLocatorText(dc, item);
    if (measured) GhostLocatorLeader(dc, anchor.x, anchor.y, box);
  } else {
    DrawLocatorText(dc, item);
    if (measured) DrawLocatorLeader(dc, anchor.x, anchor.y, box);
  }
  if (flags) *flags = saved;
}

}  // namespace

// Draws the ghost of a text at a chosen point, joined by a leader to the locator point. A null
// text counts as empty.
void DrawPlacedString(void* dc, const LocatorPayload& locator, const char* text, pl3::Point textPoint) {
  LocatorText item = MakeLocatorText(locator, text ? text : "", textPoint);
  item.rotation.tx = textPoint.x;
  item.rotation.ty = textPoint.y;
  DrawStringWithLeader(dc, item, {locator.x, locator.y}, 1);
}

void DrawLocatorKindLabel(void* dc, const LocatorPayload& locator, std::int32_t defaultSize) {
  LocatorPayload plain = locator;
  // With the index flag cleared on this copy, GetLocatorTextSize returns textSize, so defaultSize
  // is what counts and the locator's own size is ignored.
  plain.head.sizeFlags = static_cast<std::uint16_t>(plain.head.sizeFlags & ~kSizeByIndex);
  plain.textSize = defaultSize;
  const pl3::Point at = TextPointOf(locator);
  LocatorText item = MakeLocatorText(plain, GetLocatorKindName(locator.kind), at);
  item.rotation.tx = at.x;
  item.rotation.ty = at.y;
  CurrentWindowData* w = ActiveWindowData;
  const std::uint32_t savedFill = pl3::g_raster.fillValue;
  const std::uint32_t savedFlags = w ? w->WalkFlags : 0;
  // The walk flags and the raster fill value are global state shared with other drawing, so both
  // are changed only around this one call and then restored.
  if (w) w->WalkFlags |= kDrawLocatorText;
  pl3::g_raster.fillValue = kPlainLabelFill;
  DrawStringWithLeader(dc, item, {locator.x, locator.y}, 0);
  pl3::g_raster.fillValue = savedFill;
  if (w) w->WalkFlags = savedFlags;
}
