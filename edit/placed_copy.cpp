// A designator copy (edit mode 33) or attribute display (110) being placed:
// it follows the cursor, and the click puts it down as one undo step.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "draw/display_paint.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/symbol_insertion.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/display_list_seams.h"
#include "objects/editor_seams.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "store/tower.h"

namespace {

NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

bool IsAttributeMode(const CurrentWindowData& w) { return w.EditMode == Mode_PlaceAttributeLocator; }

// The placing may have written the text again beside the one it flagged:
// the newest text stays, the older flagged ones go, and no mark is left.
void KeepNewestText(const Tower* copy, std::uint16_t textCode) {
  if (!copy || copy->lastLevel < 1) return;
  Tower* group = DuplicateTowerToLevel(copy, static_cast<std::uint8_t>(copy->lastLevel - 1));
  std::vector<Entity*> texts;
  for (NodeRef g = group ? TowerEntity(group)->firstChild : 0; g; g = NodeAt<TypeGroup>(g)->next) {
    if (NodeAt<TypeGroup>(g)->typeCode != textCode) continue;
    for (NodeRef c = NodeAt<TypeGroup>(g)->firstChild; c; c = NodeAt<Entity>(c)->next) texts.push_back(NodeAt<Entity>(c));
  }
  // Newest first within a group: the first is the one read.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0 && (texts[i]->flags & kEntitySelected)) {
      Tower* t = EntityToTower(group, texts[i], -1);
      if (t) DeleteEntity(t);
      ReleaseTower(&t);
    } else {
      texts[i]->flags &= static_cast<std::uint16_t>(~kEntityTransientBits);
    }
  }
  ReleaseTower(&group);
}

// The placement the copy's own Transform is relative to: its symbol
// instance's in a board, none in the symbol's own editor.
pl3::Transform OwnerPlacement(const CurrentWindowData& w, const Tower* copy) {
  pl3::Transform placement = pl3::kIdentityTransform;
  if (w.editorKind != kEditorPcb) return placement;
  Tower* instance = GetEnclosingTower(copy, Type_SymbolInstance);
  if (const auto* t = static_cast<const pl3::Transform*>(GetEntityData(instance, Type_Transform))) placement = *t;
  ReleaseTower(&instance);
  return placement;
}

// The placed symbol that holds a copy taken up from where it stood in a
// board (the history keeps the design's items whole, not the copies inside
// them), or null when the copy is an item of the design itself.
Tower* HoldingSymbol(const CurrentWindowData& w, const Tower* copy) {
  if (w.editorKind != kEditorPcb || !copy) return nullptr;
  return GetEnclosingTower(copy, Type_SymbolInstance);
}

// The bytes of the newest child of the code under the item (empty when it has none).
std::vector<std::uint8_t> NewestPayload(const Tower* item, std::uint16_t code) {
  Tower* child = NewestChildTower(item, code);
  const Entity* e = TowerEntity(child);
  std::vector<std::uint8_t> bytes;
  if (e) bytes.assign(EntityPayload(e), EntityPayload(e) + e->payloadSize);
  ReleaseTower(&child);
  return bytes;
}

// A copy put down where it was taken up, unturned and unchanged: its place
// and its information read as the copy's it was taken from.
bool PutDownUnchanged(const Tower* copy, const Tower* original, std::uint16_t infoCode) {
  if (!TowerEntity(copy) || !TowerEntity(original)) return false;
  for (const std::uint16_t code : {static_cast<std::uint16_t>(Type_Transform), infoCode}) {
    const std::vector<std::uint8_t> now = NewestPayload(copy, code);
    if (now.empty() || now != NewestPayload(original, code)) return false;
  }
  return true;
}

// A copy taken up from a placed symbol of a board is put down in the place
// of the copy it was taken from: that copy takes its place, turn and size,
// the copy in hand goes, and the symbol is recorded as modified, as it stood
// before it was taken up. The original copy is returned to be placed.
Tower* PutBackIntoOriginal(CurrentWindowData& w, Tower* copy, const Tower* symbol, std::uint16_t infoCode,
                           std::uint16_t textCode, bool* recorded) {
  const std::vector<std::uint8_t> transform = NewestPayload(copy, Type_Transform);
  const std::vector<std::uint8_t> info = NewestPayload(copy, infoCode);
  Tower* original = w.Selection;
  // Put down as it was taken: the symbol is as it stood, and no step records it.
  *recorded = !PutDownUnchanged(copy, original, infoCode);
  w.Selection = nullptr;
  DeleteEntity(copy);
  KeepNewestText(original, textCode);
  TowerEntity(original)->flags &= static_cast<std::uint16_t>(~kEntityTransientBits);
  if (*recorded) {
    Tower* entry = RecordUndoModify(symbol, RefOf(symbol), w.UndoStep);
    ReleaseTower(&entry);
  }
  const std::pair<std::uint16_t, const std::vector<std::uint8_t>*> kept[] = {{Type_Transform, &transform},
                                                                             {infoCode, &info}};
  for (const auto& [code, bytes] : kept) {
    Tower* child = NewestChildTower(original, code);
    Entity* e = TowerEntity(child);
    if (e && !bytes->empty()) std::memcpy(EntityPayload(e), bytes->data(), std::min<std::size_t>(e->payloadSize, bytes->size()));
    ReleaseTower(&child);
  }
  return original;
}

}  // namespace

void DragPlacedCopy(CurrentWindowData& w, pl3::Point cursor) {
  if (!w.TemporaryEntity) return;
  OriginDrag drag{w.CursorOffset, cursor, w.AnchorPoint};
  if (IsAttributeMode(w))
    DragAttributeLocator(w.Window, w.TemporaryEntity, &drag);
  else
    DragDesignator(w.Window, w.TemporaryEntity, &drag);
  w.AnchorPoint = drag.previousPoint;
}

void CommitPlacedCopy(HWND window, CurrentWindowData& w) {
  Tower* copy = w.TemporaryEntity;
  if (!TowerEntity(copy)) return;
  const bool attribute = IsAttributeMode(w);
  GhostCurrentMode(window);
  const std::uint16_t textCode = attribute ? kTypeAttributeName : static_cast<std::uint16_t>(Type_DesignatorString);
  Tower* symbol = HoldingSymbol(w, copy);
  const bool takenUp = w.Selection && TowerEntity(w.Selection) && RefOf(w.Selection) != RefOf(copy);
  const std::uint16_t infoCode =
      attribute ? kTypeAttributeLocatorInfo : static_cast<std::uint16_t>(Type_DesignatorInfo);
  // A put-down that changes nothing adds no undo step and keeps what Redo offers.
  bool recorded = true;
  if (symbol && takenUp) {
    // The copy in hand gives way to the one it was taken from, which now
    // stands where the hand put it.
    w.TemporaryEntity = PutBackIntoOriginal(w, copy, symbol, infoCode, textCode, &recorded);
    ReleaseTower(&copy);
    copy = w.TemporaryEntity;
  } else if (w.Selection && RefOf(w.Selection) != RefOf(copy)) {
    KeepNewestText(copy, textCode);
    // A copy taken up from where it stood replaces it.
    Tower* entry = RecordUndoModify(w.Selection, RefOf(copy), w.UndoStep);
    ReleaseTower(&entry);
    DeleteEntity(w.Selection);
    ReleaseTower(&w.Selection);
  } else {
    KeepNewestText(copy, textCode);
    RecordUndoInsert(RefOf(copy), w.UndoStep);
  }
  if (recorded) CloseUndoStep(w, "Edit Designator");
  const pl3::Transform placement = OwnerPlacement(w, copy);
  if (attribute)
    AcceptAttributeDisplayPlacement(window, copy, &placement);
  else
    AcceptDesignatorPlacement(window, copy, &placement);
  if (symbol && w.design) {
    // The board's symbol is drawn again with its copy where it now is: its
    // display is built anew, and the view drawn whole (its texts and
    // outlines reach beyond the boxes the placing redraws).
    w.Display = RebuildDisplayList(w.design, static_cast<DisplayList*>(w.Display));
    RedrawView(window);
  } else if (w.Display && copy->lastLevel >= 1) {
    // The symbol the copy belongs to is drawn again with it where it now is.
    Tower* owner = DuplicateTowerToLevel(copy, 1);
    RemoveFromDisplayList(w.Display, owner);
    PutEntityOnDisplayList(w.Display, owner);
    ReleaseTower(&owner);
  }
  ReleaseTower(&symbol);
  ReleaseTower(&w.TemporaryEntity);
  w.EditMode = Mode_Idle;
  w.SubMode = 0;
  SetSelectionAndOptionsMenus(0);
  RecordDesignChange();
  // In a library item's own editor the copy is drawn from the design, which
  // holds it only now that its placing is over: the view is drawn again with
  // it where it was put down.
  if (w.editorKind != kEditorPcb) RedrawView(window);
}
