/*
 * Builds the program's toolbars from static tables, each a Windows toolbar control inside the
 * client window of a command bar, and handles their clicks, tooltips, drawing, button states and
 * layout. CreateToolbar attaches a ToolbarRecord to that client window, the holder, as a window
 * property and puts HolderProc in front of its procedure, so a message finds its record through
 * the window. `ToolbarList` links the holders for the loops over all bars. CreateAllToolbars sets
 * up the command bars and the arrow image before it makes a toolbar, and applies the layout file
 * last. Records die with their holder windows, while list entries are freed separately by
 * ForgetToolbars.
 */
#include "ui/toolbars.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "app/core_utilities.h"
#include "app/start_values.h"
#include "app/owner_drawn_menus.h"
#include "app/ui_seams.h"
#include "draw/image_cache.h"
#include "draw/ui_colours.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/datums.h"
#include "objects/grid_sets.h"
#include "objects/item_helper_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/frame_drawing.h"
#include "platform/kernel_files.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "ui/command_bars.h"
#include "ui/desktop_fit.h"
#include "ui/themed_drawing.h"
#include "ui/toolbar_seams.h"

// The list runs in order of creation, not of id. BuildToolbarsMenu numbers its items by position
// in it and ToggleToolbarShown counts the same positions, so the order must not change while that
// menu is open.
ToolbarListEntry* ToolbarList = nullptr;

namespace {

// Setting, reading and removing the property must use the same name, so it is kept in one place.
constexpr char kRecordProperty[] = "ToolbarRecord";
// A provisional length for the frame and the control; CreateToolbar replaces it once the buttons
// can be measured.
constexpr int kDefaultLength = 200;
constexpr std::uint32_t kArrowBitmap = 1298;
constexpr std::uint32_t kArrowKey = 0xC0C0C0;
constexpr int kIconSize = 16;

// One button of a bar's definition.
struct ButtonDef {
  // Serves as the command sent on a click, as the resource number of the icon and as the key into
  // the program's icon cache.
  int command;
  const char* tooltip;
  // A mask of the editor kinds the button works in, tested by ToolbarButtonState. Zero means no
  // limit, so Open stays enabled with no document.
  std::uint32_t kinds;
  BYTE style;
};

constexpr BYTE kDropStyle = BTNS_DROPDOWN;
constexpr BYTE kCheckStyle = BTNS_CHECK;

// The order in a table is the order on the bar. The position also becomes the button's image
// index, through which IconOf finds the tooltip and the kinds.
const ButtonDef kStandard[] = {{4013, "Open", 0, 0},      {286, "Save", 0x7f, 0},  {4004, "Save All", 0x7f, 0},
                               {336, "Print", 0x3f, 0},   {2271, "Undo", 0x3f, 0}, {2273, "Redo", 0x3f, 0}};
const ButtonDef kPrimitives[] = {{251, "Insert Straight Track", 0x37, 0}, {254, "Insert Arced Track", 0x37, 0},
                                 {256, "Insert Circle", 0x37, 0},         {257, "Insert Polygon", 0x37, 0},
                                 {258, "Insert Rectangle", 0x37, 0},      {265, "Insert Text", 0x37, 0},
                                 {2281, "Insert Spiral", 0x1, 0}};
const ButtonDef kPlanes[] = {{215, "Insert Poly Plane", 0x1, 0}, {201, "Insert Poly Cut", 0x1, 0},
                             {359, "Insert Thermal Break", 0x1, 0}, {2386, "Insert Linked Cut", 0x1, 0}};
const ButtonDef kPcbTools[] = {{458, "Insert Non Plated Through Hole", 0x1, 0},
                               {2607, "Insert Plated Through Slot", 0x1, 0},
                               {2611, "Insert Non Plated Through Slot", 0x1, 0},
                               {457, "Insert Via", 0x1, 0},
                               {221, "Place Symbol", 0x1, 0},
                               {2018, "Insert Mechanical Symbol", 0x1, 0},
                               {2392, "Measurement Tool", 0x3f, 0}};
// OnDropDown answers for the two drop-down commands here, 2379 and 461. Another drop-down button
// would need its own case there, or its arrow would do nothing.
const ButtonDef kNavigation[] = {{260, "Zoom In", 0x3f, 0},     {261, "Zoom Out", 0x3f, 0},
                                 {262, "Pan", 0x3f, 0},         {2378, "Insert Datum", 0x5, 0},
                                 {2379, "Goto Datum", 0x5, kDropStyle}, {2380, "Goto Point", 0x3f, 0},
                                 {259, "Set Origin", 0x3f, 0},  {266, "Goto Origin", 0x3f, 0},
                                 {461, "Reset Origin To Master Datum", 0x3f, kDropStyle}};
// The check mark of 1115 is not left to the control: ApplyToolbarStates sets it from the snap flag
// of the active window's grid set.
const ButtonDef kGrids[] = {{298, "Select Grid", 0x3f, 0}, {1115, "Snap To Grid", 0x3f, kCheckStyle}};
const ButtonDef kFind[] = {{2395, "Find Schematic Symbol", 0x3f, 0}, {2293, "Find PCB Symbol", 0x3f, 0},
                           {448, "Query Object", 0x3f, 0}};
const ButtonDef kSchematicObjects[] = {{2274, "Insert Schematic Symbol", 0x20, 0},
                                       {2332, "Insert Graphical Net Name", 0x20, 0},
                                       {2291, "Insert Net Name", 0x20, 0},
                                       {2275, "Insert Wire", 0x20, 0},
                                       {2276, "Insert Bus", 0x20, 0},
                                       {2292, "Insert IO Port", 0x20, 0},
                                       {2333, "Insert Named IO Port", 0x20, 0},
                                       {2349, "Insert User Attribute Locator", 0x30, 0}};
const ButtonDef kSchematicNavigation[] = {{4002, "First Page", 0x20, 0}, {2345, "Previous Page", 0x20, 0},
                                          {2344, "Next Page", 0x20, 0},  {4003, "Last Page", 0x20, 0}};
const ButtonDef kSymbolTools[] = {{2368, "Set Symbol Origin", 0x10, 0}, {2263, "Place Centroid", 0x4, 0}};

struct BarDef {
  const char* caption;
  const ButtonDef* buttons;
  std::size_t count;
};

// The array's length is deduced, so adding a button to a table needs no count changed elsewhere.
template <std::size_t N>
constexpr BarDef Bar(const char* caption, const ButtonDef (&buttons)[N]) {
  return BarDef{caption, buttons, N};
}

// The index is the toolbar id, and layout records name bars by it. Reordering this array would
// make an existing layout file move the wrong bars.
const BarDef kBars[kToolbarCount] = {Bar("Standard", kStandard),
                                     Bar("Primatives", kPrimitives),
                                     Bar("Planes", kPlanes),
                                     Bar("PCB Tools", kPcbTools),
                                     Bar("Navigation", kNavigation),
                                     Bar("Grids", kGrids),
                                     Bar("Find", kFind),
                                     Bar("Schematic Objects", kSchematicObjects),
                                     Bar("Schematic Navigation", kSchematicNavigation),
                                     Bar("Symbol Tools", kSymbolTools)};

// The tables in the toolbar's layout, made once from the definitions.
struct BarTables {
  // The two vectors run in parallel: entry i of `buttons` has image index i and points at entry i
  // of `icons`.
  std::vector<TBBUTTON> buttons;
  std::vector<ToolbarIcon> icons;
};

// Built on the first call and not changed afterwards, so the pointers handed out, such as a
// record's `icons`, stay valid. The id is not checked here; the public functions test its range
// first.
const BarTables& Tables(int id) {
  static const std::vector<BarTables> tables = [] {
    std::vector<BarTables> all(kToolbarCount);
    for (int i = 0; i < kToolbarCount; ++i) {
      for (std::size_t b = 0; b < kBars[i].count; ++b) {
        const ButtonDef& d = kBars[i].buttons[b];
        all[i].buttons.push_back(TBBUTTON{static_cast<int>(b), d.command, TBSTATE_ENABLED, d.style, {}, 0, 0});
        all[i].icons.push_back(ToolbarIcon{static_cast<std::uint32_t>(d.command), d.tooltip, d.kinds, 0});
      }
      // Each table ends in a marker that ButtonCount and IconCount stop at: image index -1, and an
      // icon id with all bits set. The Grids bar thus has two buttons and three entries.
      all[i].buttons.push_back(TBBUTTON{-1, 0, 0, 0, {}, 0, 0});
      all[i].icons.push_back(ToolbarIcon{0xFFFFFFFFu, nullptr, 0, 0});
    }
    return all;
  }();
  return tables[static_cast<std::size_t>(id)];
}

ImageCache* gArrowCache = nullptr;
// Stays -1 when the arrow bitmap could not be added, and DrawButtonIcon then draws no arrow.
int gArrowIndex = -1;
// The client windows' procedure from before HolderProc. One variable serves all holders, so they
// must all have had the same procedure.
WNDPROC gClientProc = nullptr;

// The end marker is not counted, and a null table counts as empty.
int ButtonCount(const TBBUTTON* buttons) {
  int n = 0;
  while (buttons && buttons[n].iBitmap != -1) ++n;
  return n;
}

int IconCount(const ToolbarIcon* icons) {
  int n = 0;
  while (icons && icons[n].iconId != 0xFFFFFFFFu) ++n;
  return n;
}

// An index outside the table gives null, so callers must allow for a button without an icon entry.
const ToolbarIcon* IconOf(const ToolbarRecord& r, const TBBUTTON& b) {
  return b.iBitmap >= 0 && b.iBitmap < IconCount(r.icons) ? &r.icons[b.iBitmap] : nullptr;
}

// Null means the command is not on this bar.
const TBBUTTON* ButtonOf(const ToolbarRecord& r, int command) {
  for (const TBBUTTON* b = r.buttons; b && b->iBitmap != -1; ++b)
    if (b->idCommand == command) return b;
  return nullptr;
}

HWND ActiveDocument() {
  // The handle may still be set after its window has gone, so it is checked before a message is
  // sent to it.
  if (!MDIClientWindow || !IsWindow(MDIClientWindow)) return nullptr;
  return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
}

// Zero stands for no active editor; it matches no mask of kinds, so buttons limited to certain
// kinds are disabled.
std::uint32_t ActiveKind() { return ActiveWindowData ? ActiveWindowData->editorKind : 0; }

bool AnyWindowHasUnsavedChanges() {
  if (!MDIClientWindow || !IsWindow(MDIClientWindow)) return false;
  // Walks the MDI client's direct children and stops at the first one with changes.
  for (HWND child = GetWindow(MDIClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (WindowHasUnsavedChanges(child)) return true;
  return false;
}

bool SnapIsOn() {
  if (!ActiveWindowData) return false;
  const GridSet* set = WindowGridSet(*ActiveWindowData);
  return set && (set->flags & kGridSnap);
}

// ---- Holder messages ------------------------------------------------------------------------

void ApplyButtonStyles(const ToolbarRecord& r) {
  // On a vertically docked bar the buttons lose their drop-down part. The table in the record
  // keeps the full style, so the part comes back when the bar is docked horizontally or floats
  // again.
  const bool vertical = r.bar && r.bar->state == kBarDockedVertical;
  for (const TBBUTTON* b = r.buttons; b && b->iBitmap != -1; ++b) {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    // With this mask the control changes the style alone and keeps the button's state, image and
    // command.
    info.dwMask = TBIF_STYLE;
    info.fsStyle = vertical ? static_cast<BYTE>(b->fsStyle & ~BTNS_DROPDOWN) : b->fsStyle;
    SendMessageA(r.toolbar, TB_SETBUTTONINFOA, static_cast<WPARAM>(b->idCommand), reinterpret_cast<LPARAM>(&info));
  }
}

int BarLength(const ToolbarRecord& r) {
  // Styles come first because the drop-down part makes a button wider, and the lengths below must
  // be those of the current orientation.
  ApplyButtonStyles(r);
  const bool vertical = r.bar && r.bar->state == kBarDockedVertical;
  const int count = static_cast<int>(SendMessageA(r.toolbar, TB_BUTTONCOUNT, 0, 0));
  int length = 0;
  for (int i = 0; i < count; ++i) {
    // The rectangle starts empty, so a button whose rectangle the control does not report adds
    // nothing. Three buttons 23 pixels wide give a length of 69.
    RECT rc{};
    SendMessageA(r.toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rc));
    length += vertical ? rc.bottom - rc.top : rc.right - rc.left;
  }
  return length;
}

// ---- Commands -------------------------------------------------------------------------------

void SendToFrame(int command, HWND toolbar) {
  // The command is sent, not posted, so the frame has handled it when this returns.
  if (FrameWindow) SendMessageA(FrameWindow, WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(toolbar));
}

void OnButtonCommand(ToolbarRecord& r, int command) {
  const std::uint32_t kind = ActiveKind();
  switch (command) {
    // Snap is switched here and not passed to the frame. Setting the states afterwards brings the
    // check mark in line with the flag whatever the control did on the click; with no active
    // window the button ends up disabled and unchecked.
    case 1115:
      if (ActiveWindowData)
        if (GridSet* set = WindowGridSet(*ActiveWindowData)) set->flags ^= kGridSnap;
      ApplyToolbarStates(kind);
      return;
    // The two find buttons depend on the editor. Each sends its own command when the symbol it
    // seeks belongs to the active editor's kind and 2396 when it belongs to the other: 2293 goes
    // out as 2293 from the PCB editor and as 2396 from the schematic editor. Other editors send
    // nothing.
    case 2293:
      if (kind == kEditorPcb) SendToFrame(2293, r.toolbar);
      else if (kind == kEditorSchematic) SendToFrame(2396, r.toolbar);
      return;
    case 2395:
      if (kind == kEditorPcb) SendToFrame(2396, r.toolbar);
      else if (kind == kEditorSchematic) SendToFrame(2395, r.toolbar);
      return;
    default:
      // The focus goes back to the document before the command is sent, so keys typed afterwards
      // reach the document and not the toolbar.
      if (HWND active = ActiveDocument()) SetFocus(active);
      SendToFrame(command, r.toolbar);
      return;
  }
}

// ---- Notifications --------------------------------------------------------------------------

LRESULT OnInfoTip(ToolbarRecord& r, NMTBGETINFOTIPA* tip) {
  if (!tip->pszText || tip->cchTextMax <= 0) return 0;
  // Clearing the text first makes each early return below mean no tooltip: while the bar is
  // dragged, for an unknown button and for a disabled one.
  tip->pszText[0] = '\0';
  if (r.bar && r.bar->dragging) return 0;
  const TBBUTTON* b = ButtonOf(r, tip->iItem);
  if (!b) return 0;
  const LRESULT state = SendMessageA(r.toolbar, TB_GETSTATE, static_cast<WPARAM>(tip->iItem), 0);
  // TB_GETSTATE answers -1 for an unknown command. As a bit pattern that would look enabled, so
  // the sign is tested first.
  if (state < 0 || !(state & TBSTATE_ENABLED)) return 0;
  const ToolbarIcon* icon = IconOf(r, *b);
  if (!icon || !icon->tooltip) return 0;
  // strncpy writes no terminator when it cuts the text, so the last character is set by hand. A
  // buffer of 5 gets "Prin" from "Print".
  std::strncpy(tip->pszText, icon->tooltip, static_cast<std::size_t>(tip->cchTextMax) - 1);
  tip->pszText[tip->cchTextMax - 1] = '\0';
  return 0;
}

// The datums of the active design, in search order.
std::vector<Tower*> ActiveDatums() {
  // The caller must release each tower in the result, as OnDropDown does; the search list itself
  // is released here.
  std::vector<Tower*> datums;
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  Tower* list = design ? GetChildTower(design, Type_Datum) : nullptr;
  while (list) {
    Entity* e = FindNextEntity(list);
    if (!e) break;
    // An entity that yields no tower is skipped, so positions in the result need not match
    // positions in the design.
    if (Tower* t = EntityToTower(design, e, -1)) datums.push_back(t);
  }
  ReleaseTower(&list);
  return datums;
}

// Command 461 makes the datum the origin; otherwise, as for 2379, the cursor jumps to it.
void TakeDatum(int command, const Tower* datumTower) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  HWND window = static_cast<HWND>(w->Window);
  const auto* datum = reinterpret_cast<const DatumPayload*>(TowerPayload(datumTower));
  if (!datum) return;
  if (command == 461) {
    SetOriginToDatum(window, DatumName(datum).c_str());
    return;
  }
  MoveCursorToPoint(window, {datum->x, datum->y});
  // The mouse-move and status-bar routines are called directly, so neither has to wait for the
  // next real mouse move.
  DoMouseMove(window, &w->Button, &w->PendingRecord, 1);
  UpdateStatusBar(window);
}

LRESULT OnDropDown(ToolbarRecord& r, const NMTOOLBARA* nm) {
  if (nm->iItem != 2379 && nm->iItem != 461) return 0;
  std::vector<Tower*> datums = ActiveDatums();
  HMENU menu = CreatePopupMenu();
  // Items are numbered from 1 because the menu returns 0 when nothing is chosen. A datum without a
  // payload still gets an item, with an empty caption, which keeps item n on datums[n - 1].
  for (std::size_t i = 0; i < datums.size(); ++i) {
    const auto* datum = reinterpret_cast<const DatumPayload*>(TowerPayload(datums[i]));
    AppendMenuA(menu, MF_STRING, i + 1, datum ? DatumName(datum).c_str() : "");
  }
  RECT button = nm->rcButton;
  // The button's rectangle arrives in toolbar coordinates while the menu wants screen ones. The
  // RECT is converted as two points, its top-left and bottom-right corners.
  MapWindowPoints(r.toolbar, nullptr, reinterpret_cast<POINT*>(&button), 2);
  // The area the menu must keep clear: near the bottom of the screen it opens above the button and
  // does not cover it.
  TPMPARAMS params{sizeof(TPMPARAMS), button};
  // DrawButtonIcon leaves out the arrows of this bar while the flag is set, hence the repaint here
  // and again after the menu closes.
  r.menuOpen = true;
  InvalidateRect(r.toolbar, nullptr, TRUE);
  // The menu runs its own message loop, during which the holder may be destroyed and `r` deleted
  // with it. The handle is copied beforehand and the record looked up again afterwards; `r` is
  // written to only if it is still the one attached.
  HWND toolbar = r.toolbar;
  const int chosen = TrackOwnerDrawnPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_VERTICAL,
                                                button.left, button.bottom, r.toolbar, &params);
  if (ToolbarRecordOf(GetParent(toolbar)) == &r) {
    r.menuOpen = false;
    InvalidateRect(toolbar, nullptr, TRUE);
  }
  DestroyOwnerDrawnMenu(menu);
  // Runs before the towers are released, since TakeDatum reads the payload of the chosen one. Item
  // 3 takes datums[2].
  if (chosen > 0 && static_cast<std::size_t>(chosen) <= datums.size()) TakeDatum(nm->iItem, datums[chosen - 1]);
  for (Tower*& t : datums) ReleaseTower(&t);
  return 0;
}

void DrawButtonIcon(const ToolbarRecord& r, HDC dc, const TBBUTTON& b, const RECT& rc, UINT state) {
  const bool dropDown = (b.fsStyle & BTNS_DROPDOWN) && !(r.bar && r.bar->state == kBarDockedVertical);
  // A drop-down button has its icon near the top-left corner, leaving the right side to the arrow;
  // other icons are centred. In a button from 0 to 24, x is (0 + 24 - 16) / 2 = 4.
  int x = dropDown ? rc.left + 3 : (rc.left + rc.right - kIconSize) / 2;
  int y = dropDown ? rc.top + 3 : (rc.top + rc.bottom - kIconSize) / 2;
  // The icon of a pressed button moves one pixel right and down.
  if (state & CDIS_SELECTED) ++x, ++y;
  const bool disabled = state & CDIS_DISABLED;
  // The lookup result is used as a position counted from 1, with 0 or less meaning not found,
  // hence the `cached - 1` when drawing. An image missing from the cache is drawn from the icon
  // resource instead.
  const int cached = ProgramIconCache ? FindCachedImage(ProgramIconCache, static_cast<std::uint32_t>(b.idCommand),
                                                        kIconSize, kIconSize)
                                      : 0;
  if (cached > 0) {
    DrawCachedImage(ProgramIconCache, dc, x, y, cached - 1,
                    disabled ? kImageDisabled : (state & CDIS_HOT) ? kImageHighlighted : kImageNormal);
  } else if (HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(b.idCommand))) {
    // The resource icon has no highlighted form: a hot button shows it unchanged, and a disabled
    // one has it greyed by DrawState.
    if (disabled)
      DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, kIconSize, kIconSize,
                 DST_ICON | DSS_DISABLED);
    else
      DrawIconEx(dc, x, y, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  }
  // The arrow starts just right of the separator line that DrawToolbarButtonBackground puts 14
  // pixels from the edge. Unlike `cached`, gArrowIndex already counts from 0.
  if (dropDown && !r.menuOpen && gArrowCache && gArrowIndex >= 0)
    DrawCachedImage(gArrowCache, dc, rc.right - 12, (rc.top + rc.bottom) / 2 - 3, gArrowIndex, kImageNormal);
}

LRESULT OnCustomDraw(ToolbarRecord& r, NMTBCUSTOMDRAW* cd) {
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: {
      HBRUSH back = GetUIColourBrush(15);
      FillRect(cd->nmcd.hdc, &cd->nmcd.rc, back ? back : GetSysColorBrush(COLOR_BTNFACE));
      // Without this answer the control would not ask about single buttons, and the item stage
      // below would never be reached.
      return CDRF_NOTIFYITEMDRAW;
    }
    case CDDS_ITEMPREPAINT: {
      const TBBUTTON* b = ButtonOf(r, static_cast<int>(cd->nmcd.dwItemSpec));
      if (!b) return CDRF_DODEFAULT;
      const bool vertical = r.bar && r.bar->state == kBarDockedVertical;
      // The same masking as in ApplyButtonStyles, so no separator line is drawn on a button whose
      // drop-down part has been taken away.
      const BYTE style = vertical ? static_cast<BYTE>(b->fsStyle & ~BTNS_DROPDOWN) : b->fsStyle;
      DrawToolbarButtonBackground(cd->nmcd.hdc, &cd->nmcd.rc, cd->nmcd.uItemState, style);
      DrawButtonIcon(r, cd->nmcd.hdc, *b, cd->nmcd.rc, cd->nmcd.uItemState);
      // Background and icon are both done, so the control must not draw its own over them.
      return CDRF_SKIPDEFAULT;
    }
    default: return CDRF_DODEFAULT;
  }
}

LRESULT CALLBACK HolderProc(HWND holder, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null once WM_DESTROY has removed the property. Messages then go straight to the earlier
  // procedure.
  ToolbarRecord* r = ToolbarRecordOf(holder);
  if (r) {
    switch (message) {
      case kApplyButtonStyles: ApplyButtonStyles(*r); return 0;
      case kAskBarLength: return BarLength(*r);
      case WM_SIZE:
        // A new size may come with a new orientation, so the styles are set again before the
        // control is fitted to the holder.
        ApplyButtonStyles(*r);
        MoveWindow(r->toolbar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
      case WM_COMMAND:
        // Commands from other windows fall through to the earlier procedure.
        if (reinterpret_cast<HWND>(lParam) == r->toolbar) {
          OnButtonCommand(*r, LOWORD(wParam));
          return 0;
        }
        break;
      case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr || hdr->hwndFrom != r->toolbar) break;
        if (hdr->code == NM_CUSTOMDRAW) return OnCustomDraw(*r, reinterpret_cast<NMTBCUSTOMDRAW*>(lParam));
        if (hdr->code == TBN_GETINFOTIPA) return OnInfoTip(*r, reinterpret_cast<NMTBGETINFOTIPA*>(lParam));
        if (hdr->code == TBN_DROPDOWN) return OnDropDown(*r, reinterpret_cast<NMTOOLBARA*>(lParam));
        break;
      }
      case WM_DESTROY:
        // Child windows are destroyed after this message reaches their parent. With the property
        // gone first, whatever the toolbar still sends cannot reach the deleted record.
        RemovePropA(holder, kRecordProperty);
        if (r->images) ImageList_Destroy(r->images);
        // The button array is the record's own copy. The icon table is not freed, since the record
        // merely points at the one it was given.
        delete[] r->buttons;
        delete r;
        break;
      default: break;
    }
  }
  return CallWindowProcA(gClientProc ? gClientProc : &DefWindowProcA, holder, message, wParam, lParam);
}

// Null covers a missing entry as well as a holder whose record is gone, so callers need one test.
CommandBar* BarOf(const ToolbarListEntry* e) {
  const ToolbarRecord* r = e ? ToolbarRecordOf(e->holder) : nullptr;
  return r ? r->bar : nullptr;
}

// Docked placements use the same numbers as the edges. ApplyRecord relies on this in the other
// direction when it passes a placement on as an edge.
std::uint32_t PlacementOfEdge(int edge) { return static_cast<std::uint32_t>(edge); }

// A floating or hidden frame's top-left inside the virtual screen, whatever
// the file said.
POINT InsideScreen(HWND window, int left, int top) {
  RECT r{};
  if (window) GetWindowRect(window, &r);
  // A missing window measures zero; at least 1 keeps the rectangle from being empty.
  const LONG width = std::max<LONG>(r.right - r.left, 1), height = std::max<LONG>(r.bottom - r.top, 1);
  // A file's position near the end of the number range would overflow its right or bottom edge.
  const LONG x = std::min<LONG>(left, std::numeric_limits<LONG>::max() - width);
  const LONG y = std::min<LONG>(top, std::numeric_limits<LONG>::max() - height);
  const RECT placed = WhollyOnDesktop(RECT{x, y, x + width, y + height});
  return POINT{placed.left, placed.top};
}

// How far along a dock's edge a bar may start: the desktop's width for the
// top and bottom docks, its height for the side docks. A file's position past
// it would only overflow the dock's arithmetic; the dock's reflow moves a
// bar past the strip's end to the next row in any case.
int DesktopExtent(std::uint32_t placement) {
  const bool side = placement == kPlaceLeft || placement == kPlaceRight;
  return std::max(0, GetSystemMetrics(side ? SM_CYVIRTUALSCREEN : SM_CXVIRTUALSCREEN));
}

void ApplyRecord(const ToolbarLayoutRecord& rec) {
  // Records can come from a file, so an id out of range is ignored and does not index anything.
  if (rec.id < 0 || rec.id >= kToolbarCount) return;
  ToolbarRecord* r = ToolbarRecordOf(ToolbarHolder(rec.id));
  CommandBar* bar = r ? r->bar : nullptr;
  if (!bar) return;
  // The two position fields change meaning with the placement: row and offset along the edge for a
  // docked bar, top and left on the screen for a floating or hidden one.
  switch (rec.placement) {
    case kPlaceLeft:
    case kPlaceRight:
    case kPlaceTop:
    case kPlaceBottom:
      // A negative row or offset leaves the bar where it is.
      if (rec.rowOrTop < 0 || rec.offsetOrLeft < 0) return;
      DockCommandBar(bar, static_cast<int>(rec.placement), rec.rowOrTop,
                     std::min(rec.offsetOrLeft, DesktopExtent(rec.placement)));
      return;
    case kPlaceFloating: {
      // A docked bar is first floated without being shown, so that InsideScreen measures it as a
      // floating frame. The second call then places and shows it.
      if (bar->state != kBarFloating && bar->state != kBarHidden) FloatCommandBar(bar, 0, 0, SW_HIDE);
      const POINT at = InsideScreen(bar->window, rec.offsetOrLeft, rec.rowOrTop);
      FloatCommandBar(bar, at.x, at.y, SW_SHOW);
      return;
    }
    case kPlaceHidden: {
      // The position matters for a hidden bar too: GetToolbarLayout reads it back from the window.
      const POINT at = InsideScreen(bar->window, rec.offsetOrLeft, rec.rowOrTop);
      FloatCommandBar(bar, at.x, at.y, SW_HIDE);
      return;
    }
    default: return;
  }
}

void ShowEveryFloatingBar() {
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next)
    if (CommandBar* bar = BarOf(e))
      if (bar->state == kBarFloating && bar->window) ShowWindow(bar->window, SW_SHOWNOACTIVATE);
}

void ForgetToolbars() {
  // The handler goes first because ApplyToolbarStates walks the list that is deleted next.
  SetToolbarStatesHandler(nullptr);
  while (ToolbarList) {
    // The next entry is read before the current one is deleted.
    ToolbarListEntry* next = ToolbarList->next;
    delete ToolbarList;
    ToolbarList = next;
  }
  if (gArrowCache) DestroyImageCache(gArrowCache);
  gArrowCache = nullptr;
  gArrowIndex = -1;
}
const bool kToolbarsResetRegistered = pl3::RegisterGlobalReset(&ForgetToolbars);

}  // namespace

const char* ToolbarCaption(int id) { return id >= 0 && id < kToolbarCount ? kBars[id].caption : nullptr; }
const TBBUTTON* ToolbarButtons(int id) {
  return id >= 0 && id < kToolbarCount ? Tables(id).buttons.data() : nullptr;
}
const ToolbarIcon* ToolbarIcons(int id) { return id >= 0 && id < kToolbarCount ? Tables(id).icons.data() : nullptr; }

// Also tells whether a toolbar is still alive: after the holder's WM_DESTROY the property is gone
// and the result is null, which OnDropDown relies on.
ToolbarRecord* ToolbarRecordOf(HWND window) {
  return window ? static_cast<ToolbarRecord*>(GetPropA(window, kRecordProperty)) : nullptr;
}

HWND ToolbarHolder(int id) {
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next)
    if (e->id == id) return e->holder;
  return nullptr;
}

// Returns the holder, or null when the command bar could not be made. The buttons are copied into
// the record, but only the pointer to the icons is kept, so that table must outlive the toolbar.
HWND CreateToolbar(int id, const char* caption, const TBBUTTON* buttons, const ToolbarIcon* icons) {
  const int count = ButtonCount(buttons);
  CommandBar* bar = CreateFloatingCommandBar(caption, CW_USEDEFAULT, CW_USEDEFAULT, kDefaultLength, SW_HIDE);
  if (!bar || !bar->window || !bar->client) return nullptr;
  auto* r = new ToolbarRecord{};
  r->id = id;
  r->bar = bar;
  r->icons = icons;
  r->frame = bar->window;
  // One more than the count leaves room for the end marker, which the loop below copies too; loops
  // over a record's buttons stop at it.
  r->buttons = new TBBUTTON[static_cast<std::size_t>(count) + 1];
  for (int i = 0; i <= count; ++i) r->buttons[i] = buttons[i];
  for (int i = 0; i < count; ++i) r->buttons[i].dwData = static_cast<DWORD_PTR>(i);
  r->images = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, IconCount(icons), 0);
  for (int i = 0; i < IconCount(icons); ++i)
    if (HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(icons[i].iconId))) ImageList_AddIcon(r->images, icon);
  HWND holder = bar->client;
  r->toolbar = CreateWindowExA(0, TOOLBARCLASSNAME, "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_TRANSPARENT |
                                   TBSTYLE_FLAT | TBSTYLE_WRAPABLE | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE,
                               0, 0, kDefaultLength, kRowThickness, holder, nullptr, nullptr, nullptr);
  SendMessageA(r->toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  // The control needs the structure size before it is given buttons, so this must come ahead of
  // TB_ADDBUTTONS. The image list and bitmap size are also set first, so the buttons are laid out
  // for 16-pixel icons.
  SendMessageA(r->toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(r->toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(r->images));
  SendMessageA(r->toolbar, TB_SETBITMAPSIZE, 0, MAKELONG(kIconSize, kIconSize));
  if (HWND tip = CommandBarTooltip()) SendMessageA(r->toolbar, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip), 0);
  SendMessageA(r->toolbar, TB_ADDBUTTONSA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(r->buttons));
  // The record is attached before HolderProc is installed, so the first message that arrives there
  // already finds it.
  SetPropA(holder, kRecordProperty, r);
  WNDPROC base = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(holder, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HolderProc)));
  // Keeping HolderProc as its own predecessor would make it call itself without end.
  if (base != &HolderProc) gClientProc = base;
  auto* entry = new ToolbarListEntry{holder, id, nullptr, nullptr};
  // The entry goes to the end of the list, so menu positions follow the order of creation.
  ToolbarListEntry* last = ToolbarList;
  while (last && last->next) last = last->next;
  entry->previous = last;
  if (last) last->next = entry;
  else ToolbarList = entry;
  // HolderProc answers this message by measuring the buttons, so it must be installed and the
  // buttons added by now.
  bar->length = static_cast<std::int32_t>(SendMessageA(holder, kAskBarLength, 0, 0));
  // The frame is the bar plus a border on each side: a length of 138 with borders of 4 gives 146.
  const int width = bar->length + 2 * GetSystemMetrics(SM_CXFRAME);
  const int height = GetSystemMetrics(SM_CYSMCAPTION) + kRowThickness + GetSystemMetrics(SM_CYFRAME);
  SetWindowPos(bar->window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The holder takes its measured size and passes it on to the toolbar through WM_SIZE.
  MoveWindow(holder, 0, 0, bar->length, kRowThickness, TRUE);
  return holder;
}

void CreateAllToolbars(HWND frame) {
  // Must come first: CreateToolbar asks for command bars and their shared tooltip.
  InitCommandBars(frame);
  gArrowCache = NewImageCache();
  if (AddBitmapToImageCache(gArrowCache, kArrowBitmap, 9, 5, kArrowKey, 1.0)) {
    PrepareImageCache(gArrowCache);
    // The arrow was added last, so it is the last entry of the cache.
    gArrowIndex = static_cast<int>(gArrowCache->entries.size()) - 1;
  }
  SetToolbarStatesHandler(&ApplyToolbarStates);
  // Until a layout is saved the floating frames stand in rows below the
  // frame, clear of its menus and views, as far as the screen has room.
  RECT at{};
  // Without a frame the rectangle stays empty, and the rows start near the screen's origin.
  if (frame) GetWindowRect(frame, &at);
  const int screenRight = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int screenBottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  int x = at.left, y = at.bottom + 2, rowHeight = 0;
  // Standard, id 0, is made last and so comes last in the list and in the toolbars menu.
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    ToolbarRecord* r = ToolbarRecordOf(CreateToolbar(id, ToolbarCaption(id), ToolbarButtons(id), ToolbarIcons(id)));
    if (!r || !r->bar || !r->bar->window) continue;
    RECT own{};
    GetWindowRect(r->bar->window, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // A bar that would pass the right edge starts a new row: at x 1800 with width 200 and an edge
    // of 1920 it wraps. The first test keeps a bar wider than the screen from leaving an empty row
    // behind.
    if (x > at.left && x + width > screenRight) x = at.left, y += rowHeight + 2, rowHeight = 0;
    // A bar too low is moved up until its bottom fits, but not above 0.
    const int top = std::max(0, std::min(y, screenBottom - height));
    SetWindowPos(r->bar->window, nullptr, x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += width + 2;
    rowHeight = std::max(rowHeight, height);
  }
  // Loaded last, since ApplyRecord finds bars through the list and skips those not yet made.
  const std::string path = std::string(DirectoryBuffer(ConfigurationFolder)) + "\\Toolbars.CFG";
  LoadToolbarLayoutFile(path.c_str());
}

// Returns a malloc block that the caller must free. With no toolbars, or no memory, the result is
// null and the count 0.
ToolbarLayoutRecord* GetToolbarLayout(std::uint32_t* count) {
  std::vector<ToolbarLayoutRecord> out;
  auto idOf = [](const CommandBar* bar) {
    for (ToolbarListEntry* e = ToolbarList; e; e = e->next)
      if (BarOf(e) == bar) return e->id;
    // A command bar that is not in the toolbar list gets -1 and is left out of the layout.
    return -1;
  };
  for (int edge : {kEdgeTop, kEdgeBottom, kEdgeLeft, kEdgeRight}) {
    const CommandBarDock* dock = CommandBarDockOf(edge);
    // Rows are numbered from 1 outward from the dock's first row, and one without toolbars still
    // counts, so the numbers match the rows as they stand.
    int row = 1;
    for (const CommandBarRow* r = dock ? dock->first : nullptr; r; r = r->next, ++row)
      for (const CommandBar* bar = r->first; bar; bar = bar->next)
        if (const int id = idOf(bar); id >= 0) out.push_back({id, PlacementOfEdge(edge), row, bar->offset, 0});
  }
  // Docked bars were recorded above, so this pass takes only floating and hidden ones, with their
  // screen position in the same two fields.
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next) {
    const CommandBar* bar = BarOf(e);
    if (!bar || (bar->state != kBarFloating && bar->state != kBarHidden)) continue;
    RECT r{};
    if (bar->window) GetWindowRect(bar->window, &r);
    out.push_back({e->id, bar->state == kBarFloating ? kPlaceFloating : kPlaceHidden, r.top, r.left, 0});
  }
  if (count) *count = static_cast<std::uint32_t>(out.size());
  if (out.empty()) return nullptr;
  auto* records = static_cast<ToolbarLayoutRecord*>(std::malloc(out.size() * sizeof(ToolbarLayoutRecord)));
  if (records) std::memcpy(records, out.data(), out.size() * sizeof(ToolbarLayoutRecord));
  else if (count) *count = 0;
  return records;
}

// No records means no saved layout: the bars were created hidden, and are now shown where
// CreateAllToolbars put them.
void ApplyToolbarLayout(const ToolbarLayoutRecord* records, std::uint32_t count) {
  if (!records || count == 0) {
    ShowEveryFloatingBar();
    RelayoutCommandBars();
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) ApplyRecord(records[i]);
  // A bar the file does not name stays where it was made, floating and shown.
  ShowEveryFloatingBar();
  // Done once after all records are applied, when each bar has its final place.
  RelayoutCommandBars();
}

std::vector<ToolbarLayoutRecord> ParseToolbarLayout(const std::uint8_t* bytes, std::size_t size) {
  std::vector<ToolbarLayoutRecord> records;
  if (!bytes || size < 4) return records;
  std::uint32_t count = 0;
  std::memcpy(&count, bytes, 4);
  // The count in the file is not relied on: the smaller of it and the whole records present is
  // used. A count of 1000 over bytes for three and a half records gives 3.
  const std::size_t held = (size - 4) / sizeof(ToolbarLayoutRecord);
  records.resize(std::min<std::size_t>(count, held));
  if (!records.empty()) std::memcpy(records.data(), bytes + 4, records.size() * sizeof(ToolbarLayoutRecord));
  return records;
}

void LoadToolbarLayoutFile(const char* path) {
  HANDLE file = path ? CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                     : INVALID_HANDLE_VALUE;
  // A missing file, or a null path, means the default places.
  if (file == INVALID_HANDLE_VALUE) {
    ApplyToolbarLayout(nullptr, 0);
    return;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  // At the end of the file ReadFile succeeds with 0 bytes, so both its result and `read` are
  // tested.
  DWORD read = 0;
  // The file is small; a larger one is read only as far as records could matter.
  while (bytes.size() < (1u << 20) && ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
    bytes.insert(bytes.end(), chunk, chunk + read);
  CloseHandle(file);
  const std::vector<ToolbarLayoutRecord> records = ParseToolbarLayout(bytes.data(), bytes.size());
  // Too short to hold even the count, so it is treated like a missing file.
  if (bytes.size() < 4) {
    ApplyToolbarLayout(nullptr, 0);
    return;
  }
  if (records.empty()) {
    ShowEveryFloatingBar();
    RelayoutCommandBars();
    return;
  }
  ApplyToolbarLayout(records.data(), static_cast<std::uint32_t>(records.size()));
}

// Works from its arguments alone, so the caller can collect the facts once and ask for each button
// in turn.
BYTE ToolbarButtonState(int command, std::uint32_t kinds, std::uint32_t kind, bool activeUnsaved, bool anyUnsaved,
                        bool snap) {
  // A mask of 0x37 lacks bit 0x08, so such a button is disabled in an editor of kind 0x08 and
  // enabled in one of kind 0x01.
  const bool kindFits = kinds == 0 || (kind != 0 && (kind & kinds));
  switch (command) {
    case 336: return 0;
    // Save needs an active editor of a fitting kind with changes of its own, whereas Save All
    // looks past the kind and is enabled by changes in any window.
    case 286: return kindFits && kind != 0 && activeUnsaved ? TBSTATE_ENABLED : 0;
    case 4004: return anyUnsaved ? TBSTATE_ENABLED : 0;
    default: break;
  }
  if (!kindFits) return 0;
  BYTE state = TBSTATE_ENABLED;
  // The check mark is added only to an enabled button; one that does not fit the editor has
  // already returned 0.
  if (command == 1115 && snap) state |= TBSTATE_CHECKED;
  return state;
}

void ApplyToolbarStates(std::uint32_t kind) {
  // The facts below are the same for each button, so they are gathered once before the loop.
  HWND active = ActiveDocument();
  const bool activeUnsaved = active && WindowHasUnsavedChanges(active);
  const bool anyUnsaved = AnyWindowHasUnsavedChanges();
  const bool snap = kind != 0 && SnapIsOn();
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next) {
    ToolbarRecord* r = ToolbarRecordOf(e->holder);
    if (!r) continue;
    for (const TBBUTTON* b = r->buttons; b && b->iBitmap != -1; ++b) {
      const ToolbarIcon* icon = IconOf(*r, *b);
      const BYTE state =
          ToolbarButtonState(b->idCommand, icon ? icon->kinds : 0, kind, activeUnsaved, anyUnsaved, snap);
      // TB_SETSTATE replaces the whole state, so a button no longer checked or enabled loses that
      // bit here.
      SendMessageA(r->toolbar, TB_SETSTATE, static_cast<WPARAM>(b->idCommand), state);
    }
    HWND parent = GetParent(e->holder);
    RECT rc{};
    if (parent) GetClientRect(e->holder, &rc);
    // The holder is sent its own current size, which makes HolderProc set the styles again and
    // refit the toolbar.
    SendMessageA(e->holder, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
  }
}

// The windows are shown or hidden without touching the bar's state, so a later call with TRUE
// brings back the same floating bars and not those the user had hidden.
void ShowFloatingToolbars(BOOL show) {
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next)
    if (CommandBar* bar = BarOf(e))
      if (bar->state == kBarFloating && bar->window) ShowWindow(bar->window, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

HMENU BuildToolbarsMenu() {
  HMENU menu = CreatePopupMenu();
  int id = 1;
  // Toolbar items are numbered from 1 by list position and pane items from kFirstPaneItem, so the
  // number of toolbars must stay below that value.
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next, ++id) {
    const CommandBar* bar = BarOf(e);
    AppendMenuA(menu, MF_STRING | (bar && bar->state != kBarHidden ? MF_CHECKED : 0), static_cast<UINT_PTR>(id),
                bar && bar->name ? bar->name : "");
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  HMENU panes = CreatePopupMenu();
  const char* caption = nullptr;
  bool shown = false;
  // The panes are asked for one by one until the first index past the last.
  for (int i = 0; Docking_PaneMenuItem(i, &caption, &shown); ++i)
    AppendMenuA(panes, MF_STRING | (shown ? MF_CHECKED : 0), static_cast<UINT_PTR>(kFirstPaneItem + i),
                caption ? caption : "");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(panes), "Windows");
  return menu;
}

void ShowToolbarsMenu(HWND owner, POINT screen) {
  HMENU menu = BuildToolbarsMenu();
  const int chosen = TrackOwnerDrawnPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, screen.x, screen.y,
                                              owner ? owner : FrameWindow);
  DestroyOwnerDrawnMenu(menu);
  // Pane items are also above 0, so they are tested first; below them, item 3 means list position
  // 2.
  if (chosen >= kFirstPaneItem) {
    Docking_TogglePaneShown(chosen - kFirstPaneItem);
    return;
  }
  if (chosen > 0) ToggleToolbarShown(chosen - 1, screen);
}

void ToggleToolbarShown(int position, POINT screen) {
  ToolbarListEntry* e = ToolbarList;
  // A position past the end leaves a null entry, for which BarOf gives null, and nothing happens.
  for (int i = 0; e && i < position; ++i) e = e->next;
  CommandBar* bar = BarOf(e);
  if (!bar) return;
  if (bar->state == kBarHidden) {
    RECT r{};
    if (bar->window) GetWindowRect(bar->window, &r);
    // The bar appears centred on the pointer, with the middle of its caption at the pointer's
    // height. At x 500, a window 200 wide and borders of 4 put the left edge at 396.
    const int x = screen.x - (r.right - r.left) / 2 - GetSystemMetrics(SM_CXFRAME);
    const int y = screen.y - GetSystemMetrics(SM_CYSMCAPTION) / 2 - GetSystemMetrics(SM_CYFRAME);
    FloatCommandBar(bar, x, y, SW_SHOW);
  } else {
    // A floating or docked bar is hidden at the place its window has now, which is then the
    // position a layout records for it.
    RECT r{};
    if (bar->window) GetWindowRect(bar->window, &r);
    FloatCommandBar(bar, r.left, r.top, SW_HIDE);
  }
  RelayoutCommandBars();
}

void FreeToolbars() {
  // State updates are switched off before the bars go, and the list is deleted after them.
  SetToolbarStatesHandler(nullptr);
  FreeCommandBars();
  ForgetToolbars();
}

// ---- The frame's seams ----------------------------------------------------------------------

void CreateToolbars(HWND frame) { CreateAllToolbars(frame); }
void Toolbars_ActivateApp(BOOL active) { ShowFloatingToolbars(active); }
// Passes on the malloc block, so the duty to free it passes to the caller as well.
void* GetToolbarLayoutRecords(std::uint32_t* count) { return GetToolbarLayout(count); }
void ShowToolbarContextMenu(HWND owner, POINT screen) { ShowToolbarsMenu(owner, screen); }
