/*
 * Runs the pad-stack editing window on top of the shared library window procedure, which calls
 * back through a table of hooks. Surface mount is held twice, as bit 0 in the window's block and
 * as bit 0 of the 118 record in the design: the record fills the block after creation, and the
 * block is written back when a command changes it and before the saves made here. Layer commands
 * are looked up by the pad stack's kind before the other commands. A shape dropped from the
 * project tree is remembered first and then goes through those same layer commands.
 */
#include "library/pad_stack_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/command_seams.h"
#include "app/core_utilities.h"
#include "app/document_information.h"
#include "app/frame_hub_seams.h"
#include "app/frame_menus.h"
#include "app/library_window_seams.h"
#include "edit/engine_seams.h"
#include "edit/insertion_array.h"
#include "edit/item_selection_commands.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/library_window.h"
#include "library/new_item_window.h"
#include "library/pad_stack_seams.h"
#include "library/shape_loading.h"
#include "objects/design_walks.h"
#include "objects/editor_seams.h"
#include "objects/new_documents.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

ATOM PadStackWindowClass = 0;

namespace {

void ResetPadStackWindowGlobals() { PadStackWindowClass = 0; }
const bool gPadStackWindowReset = pl3::RegisterGlobalReset(&ResetPadStackWindowGlobals);

constexpr std::uint32_t kPlaceShapeCursor = 8;
constexpr LibraryItemKind kPadStackItem{kItemPadStack, "Save Pad Stack As", "Enter pad stack name", "PadStack"};

// The pad stack's kind record (118): flags (bit 0 surface mount), three
// spare bytes and a transform.
struct PadStackKindRecord {
  std::uint8_t flags;
  std::uint8_t spare[3];
  pl3::Transform transform;
};
static_assert(sizeof(PadStackKindRecord) == 28);

bool IsSurfaceMount(const CurrentWindowData& block) { return (block.SurfaceMount & 1) != 0; }

// The block's flag written into the design's 118, which whoever places the
// pad stack reads; the record is made when missing.
void StoreSurfaceMountRecord(const CurrentWindowData& block) {
  if (!block.design) return;
  Tower* record = OpenChildTower(block.design, Type_PadStackDefinitionInfo);
  // Only a record of full size is changed in place, and only in bit 0, so its other flags and its
  // transform survive.
  if (record && TowerEntity(record)->payloadSize >= sizeof(PadStackKindRecord)) {
    auto* payload = static_cast<std::uint8_t*>(TowerPayload(record));
    payload[0] = static_cast<std::uint8_t>((payload[0] & ~1u) | (block.SurfaceMount & 1u));
    ReleaseTower(&record);
    return;
  }
  // A record too short to hold the whole structure is deleted, so the fresh one does not become a
  // second 118 beside it.
  if (record) DeleteEntity(record);
  ReleaseTower(&record);
  PadStackKindRecord fresh{static_cast<std::uint8_t>(block.SurfaceMount & 1u), {}, pl3::kIdentityTransform};
  Tower* made = InsertEntity(block.design, sizeof fresh, Type_PadStackDefinitionInfo, &fresh);
  ReleaseTower(&made);
}

void ReadSurfaceMountRecord(CurrentWindowData& block) {
  Tower* record = block.design ? OpenChildTower(block.design, Type_PadStackDefinitionInfo) : nullptr;
  // Reading needs just the first byte, so a short record still counts here although a store would
  // replace it. With no record the block keeps the value it had.
  if (record && TowerEntity(record)->payloadSize >= 1)
    block.SurfaceMount = static_cast<std::uint8_t>(static_cast<const std::uint8_t*>(TowerPayload(record))[0] & 1u);
  ReleaseTower(&record);
}

// Both Towers belong to the block, so they are released before the window goes.
void ReleaseShapeTowers(CurrentWindowData& block) {
  ReleaseTower(&block.Selection);
  ReleaseTower(&block.RememberedShape);
}

bool PadStackHasChild(const Tower* design, std::uint16_t code) { return GetEntityData(design, code) != nullptr; }

bool HasHole(const Tower* design) {
  return PadStackHasChild(design, Type_Hole) || PadStackHasChild(design, Type_PlatedSlot) || PadStackHasChild(design, Type_NonPlatedSlot);
}

void ShowSurfaceMountRefusal(HWND window, const char* text) {
  MessageBox(window, text, "Surface Mount", MB_OK | MB_ICONEXCLAMATION);
}

void SetSurfaceMount(CurrentWindowData& block, bool on) {
  // Bits other than bit 0 are kept. The design's record is written at once, so the two copies
  // agree before the menu changes.
  block.SurfaceMount = static_cast<std::uint8_t>(on ? (block.SurfaceMount | 1u) : (block.SurfaceMount & ~1u));
  StoreSurfaceMountRecord(block);
  ChangeMenu(1);
}

// 2045: a plated-through pad stack becomes surface mount unless it has
// copper below the top layer or a hole.
void MakeSurfaceMount(HWND window, CurrentWindowData& block) {
  if (IsSurfaceMount(block)) return;
  // Without copper the summary gives 255 and 0, low is above high, and the layer check passes.
  // With top 1, copper on top alone gives 1 and 1 and passes too, while an inner layer makes high
  // 2 and is refused.
  std::uint8_t low = 255, high = 0;
  GetPadStackLayerSummary(block.design, block.TopLayer, block.BottomLayer, &low, &high);
  if (low <= high && high != block.TopLayer) {
    ShowSurfaceMountRefusal(window, "Unable to reset surface mount - other layers exist");
    return;
  }
  if (HasHole(block.design)) {
    ShowSurfaceMountRefusal(window, "Unable to reset surface mount - holes exist");
    return;
  }
  SetSurfaceMount(block, true);
}

void PlaceLayerShape(HWND window, CurrentWindowData& block, std::uint8_t layer) {
  CancelCurrentOperation(window, &block);
  // An edit mode still set after the cancel means an operation is going on, so no layer is chosen
  // over it.
  if (block.EditMode != 0) return;
  SetEditCursor(kPlaceShapeCursor);
  SelectPadStackLayer(window, layer);
}

void LoadNewShape(HWND window, CurrentWindowData& block) {
  if (!block.Selection) return;
  GhostInsertion(window);
  LoadShapeIntoWindow(window);
  GhostInsertion(window);
}

void ShowPadStackInformation(HWND window, CurrentWindowData& block) {
  CancelCurrentOperation(window, &block);
  // The dialog works on a Tower of its own, released here, so the block's design Tower is not the
  // one handed over.
  Tower* copy = DuplicateTower(block.design);
  GetInfoDlg(window, copy, kInfoPadStack, 0);
  ReleaseTower(&copy);
}

// Adds the view origin to the client pixel and multiplies by the zoom: pixel 100 with origin 50
// and zoom 1000 gives 150000. The sum is made in double, so it cannot overflow 32 bits before
// scaling.
pl3::Point DropWorldPoint(const CurrentWindowData& block, std::int32_t x, std::int32_t y) {
  const auto world = [&](std::int32_t pixel, std::int32_t origin) {
    return static_cast<std::int32_t>(std::llround((static_cast<double>(pixel) + origin) * block.Zoom));
  };
  return {world(x, block.ViewOriginX), world(y, block.ViewOriginY)};
}

// Takes what follows the last question mark, so "pad?shape" gives "shape". A null path or one
// without the mark gives an empty view, which matches no type.
std::string_view DroppedType(const char* itemPath) {
  const std::string_view path(itemPath ? itemPath : "");
  const std::size_t mark = path.rfind('?');
  return mark == std::string_view::npos ? std::string_view{} : path.substr(mark + 1);
}

// The layer pop-up holds only the layers of the pad stack's kind.
HMENU LoadLayerPopup(bool surfaceMount) {
  HMENU menu = LoadMenuA(nullptr, "PAD_LAYER_POPUP");
  if (!menu) return nullptr;
  // Asking the same function that the command handler asks keeps menu and commands in step:
  // surface mount loses 222, 239 and 246, a through pad stack loses 244.
  for (UINT id : {216u, 222u, 239u, 244u, 245u, 246u})
    if (!PadStackCommandLayer(id, surfaceMount)) DeleteMenu(menu, id, MF_BYCOMMAND);
  if (surfaceMount) {
    // With a single copper and a single resist entry left, the labels need not tell top from
    // bottom.
    ModifyMenuA(menu, 216, MF_BYCOMMAND | MF_STRING, 216, "Copper");
    ModifyMenuA(menu, 245, MF_BYCOMMAND | MF_STRING, 245, "Solder Resist");
  }
  return menu;
}

// WM_USER + 3: a shape from the project tree placed on a layer chosen from
// the pop-up; any other item beeps.
void DropOnPadStack(HWND window, CurrentWindowData* block, const LibraryItemDrop* drop) {
  if (!block || !block->design) return;
  CancelCurrentOperation(window, block);
  MakePadStackWindowCurrent(block);
  if (!drop || !pl3::EqualsNoCase(DroppedType(drop->itemPath), "shape")) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  Tower* loaded = FilingSystem_OpenAndLoad(drop->containerFile ? drop->containerFile : "", drop->itemPath,
                                           block->design);
  Tower* shape = AcceptLoadedShape(
      window, loaded, FilingAlreadyOpen(),
      "Warning: You are attempting to load a discontinuous shape, do you wish to continue?");
  if (!shape) return;
  block->Cursor = DropWorldPoint(*block, drop->x, drop->y);
  // The drop arrives in client coordinates, while the cursor and the pop-up need screen ones.
  POINT screen{drop->x, drop->y};
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  // The layer command places the remembered shape rather than asking for one.
  ReleaseTower(&block->RememberedShape);
  // The block gets its own duplicate, since the Tower in shape is released at the end of this
  // function.
  block->RememberedShape = DuplicateTower(shape);
  SetShapeInsertion(shape);
  UINT chosen = 0;
  // The identifier comes back as the return value instead of being posted. It stays 0 when the
  // menu is dismissed or cannot be loaded, and then no layer command runs.
  if (HMENU popup = LoadLayerPopup(IsSurfaceMount(*block))) {
    chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN, screen.x, screen.y, 0, window,
                                              nullptr));
    DestroyMenu(popup);
  }
  // Sent rather than posted, so the layer command has finished before the shape's Tower is
  // released below.
  if (chosen) SendMessageA(window, WM_COMMAND, chosen, 0);
  SetShapeInsertion(shape);
  ReleaseTower(&shape);
  RecordDesignChange();
  SetFocus(window);
}

// A Yes to the close question saves: the kind the engine may have changed (a
// hole stored clears surface mount) goes with it.
int StoreKindBeforeClose(HWND, CurrentWindowData* block, UINT message) {
  // Done while the block and its design still exist; messages other than WM_CLOSE change nothing
  // here.
  if (message == WM_CLOSE && block && block->design) StoreSurfaceMountRecord(*block);
  return 0;
}

const LibraryWindowKind kPadStackWindow{
    .editorKind = kEditorPadStack, .createNew = &CreatePadStackData, .retrieve = &RetrievePadStackData,
    .makeCurrent = &MakePadStackWindowCurrent, .afterCreate = &ReadSurfaceMountRecord,
    .beforeDestroy = &ReleaseShapeTowers, .item = &kPadStackItem,
    .command = [](HWND window, WPARAM wParam, LPARAM) { return PadStackCommand(window, wParam); },
    .drop = &DropOnPadStack, .takeMessage = &StoreKindBeforeClose};

}  // namespace

// Zero means the command is no layer command for this kind. For example 222 gives the inner copper
// on a through pad stack but 0 on a surface mount one, where the command then does nothing.
std::uint8_t PadStackCommandLayer(UINT id, bool surfaceMount) {
  switch (id) {
    case 216: return kPadLayerTopCopper;
    case 222: return surfaceMount ? 0 : kPadLayerInnerCopper;
    case 239: return surfaceMount ? 0 : kPadLayerBottomCopper;
    case 244: return surfaceMount ? kPadLayerPasteMask : 0;
    case 245: return kPadLayerTopResist;
    case 246: return surfaceMount ? 0 : kPadLayerBottomResist;
    case 499: return kPadLayerOther;
    default: return 0;
  }
}

void GetPadStackLayerSummary(const Tower* padStack, std::uint8_t top, std::uint8_t bottom, std::uint8_t* low,
                             std::uint8_t* high) {
  // The starting values are crossed on purpose: if no copper entry is found, low stays above high,
  // and callers can tell that from a real range.
  std::uint8_t lowest = 255, highest = 0;
  Tower* entries = padStack ? GetChildTower(padStack, Type_PadStackLayerInfo) : nullptr;
  while (entries) {
    Entity* e = FindNextEntity(entries);
    if (!e) break;
    // Skipping is enough to go on, because the loop head fetches the next entry.
    if (e->payloadSize < sizeof(PadStackLayerRecord)) continue;
    const std::uint8_t code = static_cast<const std::uint8_t*>(EntityPayload(e))[offsetof(PadStackLayerRecord, layer)];
    std::uint8_t index = 0;
    // Inner copper counts as the layer just below the top, whatever the number of layers: top 1
    // and bottom 16 give 1, 2 and 16. Entries on resist, paste or other layers do not count.
    if (code == kPadLayerTopCopper) index = top;
    else if (code == kPadLayerInnerCopper) index = static_cast<std::uint8_t>(top + 1);
    else if (code == kPadLayerBottomCopper) index = bottom;
    else continue;
    lowest = std::min(lowest, index);
    highest = std::max(highest, index);
  }
  ReleaseTower(&entries);
  *low = lowest;
  *high = highest;
}

void MakePadStackWindowCurrent(CurrentWindowData* block) {
  // Set before the view globals are updated, as that call takes no block. Null is allowed and
  // leaves no window current.
  ActiveWindowData = block;
  if (block) {
    UpdateViewGlobals();
    // Points into the block itself, so it holds only as long as the block does.
    block->KindOptions = &block->SurfaceMount;
  }
  ResetExtentsBox();
}

ATOM RegisterPadStackWindowClass(HINSTANCE instance) {
  (void)gPadStackWindowReset;
  PadStackWindowClass = RegisterLibraryWindowClass(instance, "PAD_STACK_CHILD", &PadStackWindowProc, CS_OWNDC, 1334);
  return PadStackWindowClass;
}

HWND NewPadStackWindow(HINSTANCE instance) {
  return NewLibraryItemWindow(instance, "PAD_STACK_CHILD", "Create New Padstack", "New Pad Stack");
}

// The frame's document commands reach the pad-stack editor under this name.
HWND CreatePadStackWindow(HINSTANCE instance) { return NewPadStackWindow(instance); }

LRESULT PadStackCommand(HWND window, WPARAM wParam) {
  const UINT id = LOWORD(wParam);
  CurrentWindowData* block = LibraryWindowData(window);
  if (!block || !block->design) return 0;
  // Tested before the switch, so a layer identifier valid for this kind never reaches it.
  if (const std::uint8_t layer = PadStackCommandLayer(id, IsSurfaceMount(*block))) {
    PlaceLayerShape(window, *block, layer);
    return 0;
  }
  switch (id) {
    // Toggles the kind, whereas 2045 and 2046 each go one way. Turning surface mount on can be
    // refused; turning it off has no check.
    case 229:
      if (IsSurfaceMount(*block))
        SetSurfaceMount(*block, false);
      else
        MakeSurfaceMount(window, *block);
      break;
    case 234:
      // Places nothing yet: it sets what is to be inserted and starts the clicks from zero.
      block->InsertType = Type_Hole;
      block->ClickState = 0;
      break;
    case 241: LoadNewShape(window, *block); break;
    case 243:
      CancelCurrentOperation(window, block);
      ShowDocumentDRCFailures(window, block->design);
      break;
    case 286:
      // The record goes first so that the saved design carries the block's current kind.
      StoreSurfaceMountRecord(*block);
      SaveLibraryItemWindow(window, *block, kPadStackItem);
      break;
    case 334:
      StoreSurfaceMountRecord(*block);
      SaveLibraryItemWindowAs(window, *block, kPadStackItem);
      break;
    case 2007: ShowPadStackInformation(window, *block); break;
    case 2045:
      CancelCurrentOperation(window, block);
      MakeSurfaceMount(window, *block);
      break;
    case 2046:
      CancelCurrentOperation(window, block);
      if (IsSurfaceMount(*block)) SetSurfaceMount(*block, false);
      break;
    case 2373:
      CancelCurrentOperation(window, block);
      if (RunExtraClearanceDialog(window, block->design)) RecordDesignChange();
      break;
    default: break;
  }
  return 0;
}

int SaveChangedPadStackWindow(HWND window) {
  CurrentWindowData* block = LibraryWindowData(window);
  // Nothing to save counts as success and gives 1; otherwise the result is that of the save.
  if (!block || !block->design || !LibraryItemChanged(*block)) return 1;
  StoreSurfaceMountRecord(*block);
  return SaveLibraryItemWindow(window, *block, kPadStackItem);
}

LRESULT CALLBACK PadStackWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return LibraryWindowProc(window, message, wParam, lParam, kPadStackWindow);
}
