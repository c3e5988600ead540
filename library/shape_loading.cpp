/*
 * Opens a shape from a library, decides whether it may be used and prepares the active window for
 * placing it. LoadShapeForInsertion runs the whole path: LoadShapeDefinition opens the item,
 * AcceptLoadedShape checks it and SetShapeInsertion fills the insertion fields. The insertion
 * state lives in ActiveWindowData, so the target window must be active beforehand. A shape that is
 * returned is the caller's to release. RemapPlaneNets stands apart and moves the active design's
 * planes from one set of net ids to another.
 */
#include "library/shape_loading.h"

#include <cstring>

#include "drc/net_names.h"
#include "edit/engine_seams.h"
#include "edit/insertion_array.h"
#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/item_helpers.h"
#include "objects/layer_table.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/tower.h"

namespace {

// The loaded copy goes again, unless the filing layer handed back an item
// that was already open: that one is someone else's.
void DropLoaded(Tower** shape, bool alreadyOpen) {
  // Deleting comes first because it needs the tower that the release gives up.
  if (!alreadyOpen) DeleteEntity(*shape);
  ReleaseTower(shape);
}

bool IsDiscontinuous(const Tower* shape) {
  // Without a completion record of full size the shape counts as not discontinuous, and no
  // question is asked.
  const std::uint8_t* completion = ChildPayloadOfAtLeast(shape, Type_CompletionInfo, sizeof(CompletionInfoRecord));
  return completion && (ReadU32(completion, offsetof(CompletionInfoRecord, failureBits)) & kShapeDiscontinuous);
}

bool CurrentLayerIsCopper() {
  const CurrentWindowData* w = ActiveWindowData;
  return w && w->layerTable.layers[w->CurrentLayer].kind == LayerKind_Copper;
}

}  // namespace

// Takes over the caller's tower: a refusal drops it and returns null, acceptance hands the same
// tower back.
Tower* AcceptLoadedShape(HWND window, Tower* shape, bool alreadyOpen, const char* discontinuousQuestion) {
  if (!shape) return nullptr;
  if (!IsItemComplete(shape)) {
    DropLoaded(&shape, alreadyOpen);
    MessageBox(window, "Shape has not passed the Shape DRC. Unable to continue with load",
                "Load And Insert Shape Definition", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  if (IsDiscontinuous(shape) && CurrentLayerIsCopper() &&
      MessageBox(window, discontinuousQuestion, "Warning", MB_YESNO | MB_ICONQUESTION) == IDNO) {
    DropLoaded(&shape, alreadyOpen);
    return nullptr;
  }
  // Reached only by an accepted shape, so a refused item that was already open elsewhere is not
  // frozen.
  FreezeTowerSizes(shape);
  return shape;
}

Tower* LoadShapeDefinition(HWND window, const Tower* parent, const char* itemType) {
  StoreItemChoice* choice = ChooseAndOpenStoreItem(window, itemType ? itemType : "shape", 1, parent);
  if (!choice) return nullptr;
  // The call names no item, so its answer is taken right after the open it concerns and passed on
  // as a value.
  const bool alreadyOpen = FilingAlreadyOpen();
  Tower* shape = choice->document;
  // Detaching the document keeps the shape out of reach when the choice is freed.
  choice->document = nullptr;
  FreeStoreItemChoice(choice);
  return AcceptLoadedShape(window, shape, alreadyOpen,
                           "Warning: You are attempting to place a discontinuous shape on a copper layer, do you "
                           "wish to continue?");
}

void SetShapeInsertion(const Tower* shape) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !shape) return;
  FillInsertionArray(shape, &w->PlacementTransform, 1, nullptr);
  // The copy must precede the last two lines, which replace only its translation and keep the rest
  // of the placement.
  w->InsertionTransform = w->PlacementTransform;
  pl3::Point origin{0, 0};
  // A shape without a full 8-byte origin record is held at 0, 0.
  if (const std::uint8_t* stored = ChildPayloadOfAtLeast(shape, Type_Origin, 8))
    origin = {ReadI32(stored, 0), ReadI32(stored, 4)};
  w->CursorOffset = origin;
  w->InsertionOrigin = origin;
  // The translation is the negated origin: an origin of (300, -200) gives tx -300 and ty 200,
  // which without rotation brings that point to zero.
  w->InsertionTransform.tx = -origin.x;
  w->InsertionTransform.ty = -origin.y;
}

Tower* LoadShapeForInsertion(HWND window, const Tower* parent, const char* kind) {
  Tower* shape = LoadShapeDefinition(window, parent, kind);
  if (!shape) {
    // Reached after a cancelled choice as well as a refused shape, so the window is not left in a
    // half-begun insertion.
    CancelCurrentOperation(window, ActiveWindowData);
    return nullptr;
  }
  SetShapeInsertion(shape);
  return shape;
}

void ReloadShapeInsertion(const Tower* shape) { SetShapeInsertion(shape); }

// Net ids differ between the groups, so the name is the link: a plane with id 7, called GND in the
// old group, takes the id GND has in the new one, say 12. The planes changed are those of the
// active design; the groups are only looked up.
void RemapPlaneNets(const Tower* oldGroup, const Tower* newGroup) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  Tower* planes = design ? GetChildTower(design, Type_Plane) : nullptr;
  while (planes && FindNextEntity(planes)) {
    const std::uint32_t id = GetEntityNetId(planes, kNetIdFirst);
    if (!id) continue;
    const char* name = GetNetNameFromIdInTower(id, oldGroup);
    // An id that has no name in the old group becomes 0, the value skipped above as no net.
    const std::uint32_t fresh = name ? GetNetIdFromName(name, newGroup) : 0;
    SetEntityNetIds(planes, kNetIdFirst, fresh, 0);
  }
  ReleaseTower(&planes);
}
