// Query: the collection of the objects at a point, the Select Object dialog
// (1010) that lists them beside the information of the chosen one, and the
// Info dialog (1009) of a single object.
#include "app/object_information.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/core_utilities.h"
#include "edit/picking.h"
#include "edit/pick_hits.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "geometry/view_mapping.h"
#include "objects/dimensioner_seams.h"
#include "objects/frame_seams.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {


// Neither list has LBS_SORT, so rows stay in the order they are added. LBS_NOTIFY on the object
// list is what makes it report LBN_SELCHANGE; without it the information would stay on the first
// object.
const DialogControl kSelectObjectControls[] = {
    {"STATIC", -1, "Objects...", 6, 4, 120, 10, SS_LEFT},
    {"LISTBOX", kSelectObjectList, "", 6, 15, 120, 130,
     LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Info...", 132, 4, 160, 10, SS_LEFT},
    {"LISTBOX", kSelectObjectInfoList, "", 132, 15, 160, 130, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "Close", 122, 152, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSelectObjectDlg{nullptr, kSelectObjectDialogId, "Select Object", 0, 0, 298, 172,
                                      DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kSelectObjectControls};

const DialogControl kInfoControls[] = {
    {"LISTBOX", kInfoList, "", 6, 6, 200, 110, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 78, 122, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kInfoDlg{nullptr, kInfoDialogId, "Info", 0, 0, 212, 142,
                              DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kInfoControls};

// Runs during static initialization, so both templates are registered before a query opens them by
// number. The second is registered only if the first call returns true.
const bool kRegistered = pl3::RegisterDialogTemplate(&kSelectObjectDlg) && pl3::RegisterDialogTemplate(&kInfoDlg);

// The world point of the last collection, which the pad expansion tests.

bool IsVia(const Entity* e) {
  // The length asked for ends just past the flags byte. A null payload therefore counts as no via,
  // and InfoTypeName calls the object a hole.
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), offsetof(pl3::HoleLayout, flags) + 1);
  return p && (p[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia);
}

// "%s - %s" with the first layer's name where the object has one.
void AddObjectLine(HWND list, const Tower* item) {
  const char* name = InfoTypeName(item, false);
  if (!name) return;
  const std::uint16_t code = TowerEntity(item)->typeCode;
  const CurrentWindowData* w = ActiveWindowData;
  const bool schematic = w && (w->editorKind == kEditorSchematic || w->editorKind == kEditorSchematicSymbol);
  char line[kInfoLineLimit + 1];
  std::snprintf(line, sizeof line, "%s", name);
  // Holes, labels and everything in the two schematic editors keep the bare type name. Elsewhere a
  // track on a layer named Top reads "Track - Top".
  if (code != Type_Hole && code != Type_Label && !schematic && w) {
    const int layer = GetInfoFirstLayer(item);
    if (layer >= 0 && layer < static_cast<int>(kLayerCount)) {
      const LayerRecord& r = w->layerTable.layers[layer];
      // The precision bounds the read, since a layer name may fill its array without a terminator.
      std::snprintf(line, sizeof line, "%s - %.*s", name, static_cast<int>(strnlen(r.name, sizeof r.name)), r.name);
    }
  }
  const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  // The row keeps the hit list's own Tower pointer, not a copy, so it is good only while
  // CurrentHitList lives.
  if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
}

// Goes through the row's item data because row numbers do not match hit list positions:
// AddObjectLine adds nothing for a type without a name. Null means that no row is selected.
const Tower* SelectedObject(HWND dialog) {
  HWND list = GetDlgItem(dialog, kSelectObjectList);
  const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  const LRESULT data = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<const Tower*>(data);
}

INT_PTR OpenSelectObject(HWND dialog) {
  HWND list = GetDlgItem(dialog, kSelectObjectList);
  for (const HitEntry* h = CurrentHitList; h; h = h->next)
    if (IsInformativeObject(h->item)) AddObjectLine(list, h->item);
  SetFocus(list);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  FitListBoxExtent(list);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the first object's information has to be filled here.
  if (const Tower* first = SelectedObject(dialog)) FillObjectInfoList(dialog, first, kSelectObjectInfoList, 1);
  // FALSE keeps the focus set above; TRUE would let the dialog manager move it.
  return FALSE;
}

// Every road out frees the hit list, and with it every Tower the list shows.
void CloseSelectObject(HWND dialog) {
  // The rows go first because their item data points into the list freed next.
  SendDlgItemMessageA(dialog, kSelectObjectList, LB_RESETCONTENT, 0, 0);
  CurrentHitList = FreeHitList(CurrentHitList);
  EndDialog(dialog, 0);
}

}  // namespace

// Returns literals, which the caller must not free. The active window's editor decides between
// "Line" and "Track" for code 1, and forTitle changes only the answer for an object without a
// name.
const char* InfoTypeName(const Tower* tower, bool forTitle) {
  const Entity* e = TowerEntity(tower);
  const char* unknown = forTitle ? "Unknown" : nullptr;
  if (!e) return unknown;
  const CurrentWindowData* w = ActiveWindowData;
  const bool schematic = w && (w->editorKind == kEditorSchematic || w->editorKind == kEditorSchematicSymbol);
  switch (e->typeCode) {
    case 1: return schematic ? "Line" : "Track";
    case 2: return "Arc";
    case 3: return "Circle";
    case 4: return "Polygon";
    case 5: return "Text";
    case 6: return "Rectangle";
    case 7: return IsVia(e) ? "Via" : "Hole";
    case 8: return "Plane";
    case 9: return "Plane Cutout";
    case 10: return "Thermal Break";
    case 19: return "Spiral";
    case 20: return "Attribute Locator";
    case 26: return "Pin";
    case 28: return "Wire";
    case 29: return "Bus";
    case 32: return "Schematic Symbol";
    case 35: return "Linked Cut";
    case 37: return "Star Earth Track";
    case 38: return "Arced Outline";
    case 39: return "Straight Outline";
    case 41: return "Polygon Keepout";
    case 42: return "Polygon Via Keepout";
    case 43: return "Polygon Placement Keepout";
    case 44: return "Component Placement Outline";
    case 45: return "Component Body Outline";
    case 46: return "Plated Slot";
    case 47: return "Non Plated Slot";
    case 49: return "Polygon Wiring Keepout";
    case 106: return "Symbol";
    case 111: return "Shape";
    case 116: case 117: case 141: return "Pad";
    case 128: return "Designator";
    case Type_Pl2Symbol: return "PL2 Symbol";
    case 202: return "Label";
    default: return unknown;
  }
}

// Accepts the same codes that InfoTypeName names, and the two must stay in step. A code added only
// here would be counted, yet AddObjectLine would give it no row. The result is exactly 0 or 1
// because CountInformativeObjects sums it.
int IsInformativeObject(const Tower* tower) {
  const Entity* e = TowerEntity(tower);
  if (!e) return 0;
  switch (e->typeCode) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 19: case 20:
    case 26: case 28: case 29: case 32: case 35: case 37: case 38: case 39: case 41: case 42: case 43:
    case 44: case 45: case 46: case 47: case 49: case 106: case 111: case 116: case 117: case 128:
    case 141: case Type_Pl2Symbol: case 202:
      return 1;
    default:
      return 0;
  }
}

int CountInformativeObjects(const HitEntry* list) {
  int count = 0;
  for (const HitEntry* h = list; h; h = h->next) count += IsInformativeObject(h->item);
  return count;
}

void FitListBoxExtent(HWND list) {
  if (!list) return;
  HDC dc = GetDC(list);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0));
  // A fresh DC holds the system font, so the list's own font must be selected or the widths would
  // be wrong. A null font means the list draws with the system font already.
  HGDIOBJ previous = font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) : nullptr;
  int widest = 0;
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  char text[kInfoLineLimit + 1];
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXT takes no buffer size, so the length is checked first. The length excludes the
    // terminator: 4095 characters just fit the 4096 byte buffer, and a longer row is left out of
    // the measurement.
    if (SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) > static_cast<LRESULT>(kInfoLineLimit)) continue;
    const auto length = static_cast<int>(SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                                      reinterpret_cast<LPARAM>(text)));
    SIZE size{};
    if (length > 0 && GetTextExtentPoint32A(dc, text, length, &size) && size.cx > widest) widest = size.cx;
  }
  if (previous) SelectObject(dc, previous);
  ReleaseDC(list, dc);
  // With a widest line of 300 pixels and a metric of 17 the extent becomes 317; an empty list gets
  // the metric alone.
  SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + GetSystemMetrics(SM_CXHSCROLL)), 0);
}

int ShowObjectInformationAt(HWND window, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 1;
  // Both flag words are put back after the collection, so whatever the calls in between do to them
  // does not outlast the query.
  const std::uint32_t savedView = w->ViewFlags;
  const std::uint32_t savedWalk = w->WalkFlags;
  UpdateViewGlobals();
  // The copies are converted for CollectHitsAt, while point itself stays in world units for
  // ExpandSymbolPads and FindItemsNearPoint.
  std::int32_t x = point.x, y = point.y;
  pl3::WorldToView(x, y);
  CurrentHitList = FreeHitList(CurrentHitList);
  ClearFoundFlags(w->design);
  FillNetFlagTable(1);
  CurrentHitList = CollectHitsAt(x, y);
  // Must come before the count: one symbol with one of its pads under the point makes two
  // informative hits, and so opens the list dialog.
  ExpandSymbolPads(point);
  w->ViewFlags = savedView;
  w->WalkFlags = savedWalk;

  // Only informative hits count, so a track beside an object of an unlisted type still takes the
  // single object path. On this branch the hit list stays alive for the dialog, and
  // CloseSelectObject frees it and ends with 0.
  if (CountInformativeObjects(CurrentHitList) > 1)
    return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kSelectObjectDialogId), window, &SelectObjectDlgProc, 0) != 0;
  // The one object the collection found stands in when the nearest-item
  // search reaches nothing (its aperture test differs from the collection's).
  Tower* collected = nullptr;
  // The copy is needed because the hit list is freed right after the loop.
  for (const HitEntry* h = CurrentHitList; h && !collected; h = h->next)
    if (IsInformativeObject(h->item)) collected = DuplicateTower(h->item);
  CurrentHitList = FreeHitList(CurrentHitList);
  Tower* nearest = FindItemsNearPoint(point.x, point.y, 1, 1);
  // After the swap collected is null; otherwise the spare copy is released below. Either way one
  // Tower at most is left to show and release.
  if (!nearest) std::swap(nearest, collected);
  ReleaseTower(&collected);
  if (IsInformativeObject(nearest)) {
    // The block can live on the stack and borrow the Tower because the dialog is modal: the call
    // returns only when it has ended, and the Tower is released after that.
    InfoDialogBlock block{0, nearest};
    DialogBoxParamA(nullptr, MAKEINTRESOURCE(kInfoDialogId), window, &InfoDlgProc, reinterpret_cast<LPARAM>(&block));
  }
  ReleaseTower(&nearest);
  return 1;
}

void EnterQueryMode() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != 0) return;
  w->EditMode = kQueryMode;
  SetCursor(LoadCursor(nullptr, IDC_HELP));
}

INT_PTR CALLBACK SelectObjectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OpenSelectObject(dialog);
    case WM_COMMAND:
      if (LOWORD(wParam) == kSelectObjectList && HIWORD(wParam) == LBN_SELCHANGE) {
        if (const Tower* item = SelectedObject(dialog)) FillObjectInfoList(dialog, item, kSelectObjectInfoList, 1);
        return TRUE;
      }
      // Esc arrives as IDCANCEL although the template has no such button.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        CloseSelectObject(dialog);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      CloseSelectObject(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

void InitInfoDialog(HWND dialog, const InfoDialogBlock* block) {
  const Tower* object = block ? block->object : nullptr;
  char title[kInfoLineLimit + 1];
  // A hole with the via flag gives "Query Via", and a code without a name gives "Query Unknown".
  std::snprintf(title, sizeof title, "Query %s", InfoTypeName(object, true));
  SetWindowTextA(dialog, title);
  // The type line is left out because the title already carries it.
  FillObjectInfoList(dialog, object, kInfoList, 0);
  SetFocus(GetDlgItem(dialog, IDOK));
}

INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!lParam) {
        ShowMessage(dialog, "InfoDlg called without LParam", "Error");
        // Ending the dialog during WM_INITDIALOG closes it before it is ever shown.
        EndDialog(dialog, 0);
        return TRUE;
      }
      InitInfoDialog(dialog, reinterpret_cast<const InfoDialogBlock*>(lParam));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}
