/*
 * Checks one library item, a shape, pad stack, PCB symbol or schematic symbol, and returns the
 * defects as a word of kItemCheck bits. Each check works on the active window's design and gives 0
 * both when nothing is found and when there is no design. Connection and contact tests need a
 * collected DRC object list, so each builds its own and frees it afterwards. Missing copper ends a
 * check at once with that single bit, while other defects add up. The schematic check walks the
 * symbol's child towers instead and also places marker boxes in the design.
 */
#include "drc/library_item_checks.h"

#include <vector>

#include "app/configuration_options.h"
#include "drc/drc_objects.h"
#include "drc/item_check_steps.h"
#include "drc/item_check_tests.h"
#include "edit/editing_seams.h"
#include "edit/item_boxes.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/design_walks.h"
#include "objects/dimensioner_seams.h"
#include "objects/info_boxes.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// The system wait cursor while a check runs; the kept cursor comes back on
// every way out.
struct WaitCursor {
  // Initialised before the constructor body runs, so it holds the cursor from before the wait
  // cursor was set.
  HCURSOR kept = GetCursor();
  WaitCursor() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }
  ~WaitCursor() { Restore(); }
  void Restore() {
    // A check may restore early and the destructor then calls this again; the flag keeps that
    // second call from overwriting a cursor set in between.
    if (restored) return;
    SetCursor(kept);
    restored = true;
  }
  bool restored = false;
};

const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

void RedrawActiveDocument() {
  if (!MDIClientWindow) return;
  // The active MDI child comes back as the message result, null when no child is open, and then
  // nothing is redrawn.
  if (HWND active = reinterpret_cast<HWND>(SendMessage(MDIClientWindow, WM_MDIGETACTIVE, 0, 0))) RedrawView(active);
}

// The object list of the design for one step; freed with the holder.
struct ObjectList {
  const Tower* design;
  explicit ObjectList(const Tower* d) : design(d) { CollectDRCObjects(design); }
  ~ObjectList() { FreeDRCObjects(design); }
  // A copy would free the same design's list a second time.
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
};

bool AllConnected(const Tower* design) {
  ObjectList list(design);
  // The result is computed before the holder's destructor frees the list it depends on.
  return AreAllObjectsConnected(design);
}

bool NoPadContacts(const Tower* design) {
  ObjectList list(design);
  // True means that no pads touch; CheckPCBSymbolItem sets the contact bit on false.
  return CheckPadContacts(design);
}

// Bits 24 and 25 from the pad stack's resist (34, 35) and paste (36) layers.
std::uint32_t MaskLayerBits(const Tower* padStack) {
  bool resistTop = false, resistBottom = false, paste = false;
  Tower* entries = GetChildTower(padStack, Type_PadStackLayerInfo);
  while (entries && FindNextEntity(entries)) {
    // The layer number is the byte at offset 4, so a payload needs at least 5 bytes; a shorter one
    // is skipped and its layer counts as absent.
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(entries), 5);
    if (!p) continue;
    resistTop |= p[4] == 34;
    resistBottom |= p[4] == 35;
    paste |= p[4] == 36;
  }
  ReleaseTower(&entries);
  std::uint32_t bits = 0;
  // A surface mount stack needs top resist and paste but no bottom resist. Any other stack needs
  // resist on both sides and is not asked for paste: with layer 34 alone it gets the solder resist
  // bit.
  if (IsPadStackSurfaceMount()) {
    if (!resistTop) bits |= kItemCheckNoSolderResist;
    if (!paste) bits |= kItemCheckNoPasteMask;
  } else if (!resistTop || !resistBottom) {
    bits |= kItemCheckNoSolderResist;
  }
  return bits;
}

// ---- Schematic symbols ----------------------------------------------------------------------

bool HasAttributeOfKind(const Tower* pin, std::uint32_t kind) {
  Tower* attributes = GetChildTower(pin, Type_Attribute);
  bool found = false;
  while (!found && attributes && FindNextEntity(attributes)) found = GetAttributeKind(attributes) == kind;
  ReleaseTower(&attributes);
  return found;
}

bool ReadOrigin(const Tower* item, pl3::Point* at) {
  const std::uint8_t* p = ChildPayloadOfAtLeast(item, Type_Origin, 8);
  if (!p) return false;
  *at = {ReadI32(p, 0), ReadI32(p, 4)};
  return true;
}

// Bits 22 and 14 of the symbol's pins, newest first. The scan stops at the
// first pin without an origin: the pins after it are not examined, so their
// missing gate or function names and their origins wait for a run in which
// every pin before them has been placed.
std::uint32_t CheckPins(const Tower* symbol) {
  std::uint32_t bits = 0;
  Tower* pins = GetChildTower(symbol, Type_SymbolPin);
  while (pins && FindNextEntity(pins)) {
    // Lacking either kind is enough for the bit. This runs before the origin test, so the unplaced
    // pin that stops the scan still has its own attributes examined.
    if (!HasAttributeOfKind(pins, 5) || !HasAttributeOfKind(pins, 7)) bits |= kItemCheckPinWithoutGateOrFunction;
    pl3::Point origin{};
    if (!ReadOrigin(pins, &origin)) {
      bits |= kItemCheckPinNotPlaced;
      break;
    }
  }
  ReleaseTower(&pins);
  return bits;
}

// The origins of every placed pin. A pin-number or pin-name locator is
// matched against all of them: the stop of the pin scan only holds back the
// attribute defects of the later pins, not their places.
std::vector<pl3::Point> PinOrigins(const Tower* symbol) {
  std::vector<pl3::Point> origins;
  Tower* pins = GetChildTower(symbol, Type_SymbolPin);
  while (pins && FindNextEntity(pins)) {
    pl3::Point origin{};
    if (ReadOrigin(pins, &origin)) origins.push_back(origin);
  }
  ReleaseTower(&pins);
  return origins;
}

pl3::Box SymbolBox(const Tower* symbol) {
  pl3::Box box{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  Tower* children = GetAllChildrenTower(symbol);
  while (children && FindNextEntity(children)) {
    // Locators are left out because their distance to this box is what gets measured; a stray one
    // would stretch the box around itself and never be too far.
    if (TowerEntity(children)->typeCode == Type_AttributeLocator) continue;
    pl3::Box part{};
    if (GetBox(children, &part)) pl3::UnionBox(&box, &part);
  }
  ReleaseTower(&children);
  return box;
}

void PlaceMarker(const Tower* design, const char* text, pl3::Point at) {
  // Without a box no marker appears, but the caller sets its defect bit all the same.
  Tower* box = CreateInfoBox(design, text, 1);
  if (!box) return;
  AddInfoBoxPoint(box, at.x, at.y);
  PlaceCheckMarkerLabel(box);
  ReleaseTower(&box);
}

std::uint32_t CheckLocators(const Tower* symbol, const std::vector<pl3::Point>& pinOrigins, const pl3::Box& box) {
  std::uint32_t bits = 0;
  Tower* locators = GetChildTower(symbol, Type_AttributeLocator);
  while (locators && FindNextEntity(locators)) {
    // The last field read is the y coordinate at offset 64, four bytes long, hence 68.
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(locators), 68);
    if (!p) continue;
    const pl3::Point at{ReadI32(p, 60), ReadI32(p, 64)};
    switch (ReadU16(p, 48)) {
      case 1:
      case 4: {
        bool onPin = false;
        // The match is exact, with no tolerance: a locator at (100, 200) and a pin at (100, 201)
        // give "No Pin". With no placed pins, every locator of these two kinds is reported.
        for (const pl3::Point& o : pinOrigins) onPin |= o.x == at.x && o.y == at.y;
        if (onPin) break;
        PlaceMarker(symbol, "No Pin", at);
        bits |= kItemCheckAttributeWithoutPin;
        break;
      }
      case 6:
      case 10:
      case 14:
      case 16:
      case 17:
        // These kinds need only be near the symbol; a distance equal to the reach still passes.
        if (GetDistanceToBox(box, at.x, at.y) > kAttributeLocatorReach) {
          PlaceMarker(symbol, "Too far", at);
          bits |= kItemCheckAttributeTooFar;
        }
        break;
      default: break;
    }
  }
  ReleaseTower(&locators);
  return bits;
}

}  // namespace

std::uint32_t CheckShapeItem() {
  const Tower* design = ActiveDesign();
  if (!design) return 0;
  ClearHighlightFlags(design);
  WaitCursor wait;
  if (!IsLayerInUse(1)) return kItemCheckNoCopper;
  std::uint32_t bits = 0;
  if (!AllConnected(design)) bits |= kItemCheckShapesNotConnected;
  // The origin test depends on the mask bit for unconnected shapes, not on the result just found.
  // With that bit clear in the mask, an origin off the copper is not reported.
  if ((ItemCheckErrorMask & kItemCheckShapesNotConnected) && !OriginWithinBox(design)) bits |= kItemCheckOriginOffCopper;
  // The cursor is put back before the redraw rather than at the end of the scope.
  wait.Restore();
  RedrawActiveDocument();
  return bits;
}

std::uint32_t CheckPadStackItem() {
  const Tower* design = ActiveDesign();
  if (!design) return 0;
  ClearHighlightFlags(design);
  WaitCursor wait;
  // Without copper the remaining tests are skipped, so this bit is returned alone, even if layers
  // or the hole are missing too.
  if (!HasPadStackCopper(design)) return kItemCheckNoCopper;
  std::uint32_t bits = 0;
  if (!AllConnected(design)) bits |= kItemCheckCopperNotConnected;
  if (!OriginTouchesTopOrBottom(design)) bits |= kItemCheckOriginOffCopper;
  if (!IsPadStackLayerSetComplete(design)) bits |= kItemCheckLayersUndefined;
  if (!HasHoleOrIsSurfaceMount(design)) bits |= kItemCheckNoPlatedHole;
  bits |= MaskLayerBits(design);
  wait.Restore();
  RedrawActiveDocument();
  return bits;
}

std::uint32_t CheckPCBSymbolItem() {
  const Tower* design = ActiveDesign();
  if (!design) return 0;
  const std::uint32_t options = GetSymbolOptions(design);
  WaitCursor wait;
  std::uint32_t bits = 0;
  // Bit 0 of the options marks a symbol that is not electrical. Such a symbol may have no pads and
  // is not asked for a designator or pad names, but its origin, pad contacts, surfaces and pad
  // kinds are still checked.
  const bool electrical = (options & 1) == 0;
  if (!electrical) {
    wait.Restore();
  } else if (!HasResolvablePads(design)) {
    return kItemCheckNoCopper;
  }
  if (!OriginWithinBox(design)) bits |= kItemCheckOriginOutside;
  if (!NoPadContacts(design)) bits |= kItemCheckPadContact;
  if (electrical && !HasDesignatorData(design)) bits |= kItemCheckNoDesignator;
  if (BothSymbolSurfacesUsed(design)) bits |= kItemCheckBothSurfaces;
  if (HasMixedPadKinds(design)) bits |= kItemCheckMixedPads;
  if (electrical) bits |= item_check::CheckPadNames(design);
  return bits;
}

std::uint32_t CheckSchematicSymbolItem() {
  const Tower* design = ActiveDesign();
  if (!design) return 0;
  WaitCursor wait;
  std::uint32_t bits = CheckPins(design);
  // Pin origins are collected afresh, since CheckPins stops at the first unplaced pin: with pins A
  // placed, B unplaced and C placed, a locator on C still finds its pin.
  bits |= CheckLocators(design, PinOrigins(design), SymbolBox(design));
  return bits;
}
