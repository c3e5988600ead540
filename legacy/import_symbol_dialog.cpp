// "Import PL2 Symbol": asks whether a symbol with both through and surface
// pads is through-hole or surface-mount, with a preview of its copper.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/box_margins.h"
#include "legacy/pl2_symbols.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/frame_drawing.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "store/tower.h"

// Runs the options dialog that shows a symbol's copper and takes the through-hole or surface-mount
// choice. The caller's ImportSymbolOptions arrives with WM_INITDIALOG and is kept in the dialog's
// user data, so that later messages work on the same object. Initialise stores the preview
// rectangle and the content box in it, Paint derives the scale from these two, and
// DrawPrimitivePreview needs all three to place a shape. OK writes the choice back into the
// object, which therefore has to outlive the dialog.
const char kImportSymbolOptionsTemplate[] = "IMPORTSYMBOLOPTIONSDLG";

namespace {

// Positions and sizes are in dialog units, not pixels. WS_GROUP on the PTH button opens the radio
// group and WS_GROUP on the check box closes it, so a control inserted between them would join the
// group.
const DialogControl kControls[] = {
    {"STATIC", -1, "Symbol:", 7, 9, 30, 8, SS_LEFT},
    {"STATIC", kImportSymbolNameField, "", 40, 9, 120, 8, SS_LEFT},
    {"STATIC", kImportSymbolPreview, "", 7, 22, 236, 120, SS_BLACKFRAME},
    {"BUTTON", kImportSymbolPth, "Symbol is PTH", 7, 148, 120, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kImportSymbolSmd, "Symbol is SMD", 7, 160, 120, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", kImportSymbolUnreferencedAsVias, "Import unreferenced PTH pads as discrete vias", 7, 174, 180, 10,
     BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 193, 170, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{kImportSymbolOptionsTemplate, kImportSymbolOptionsDialogId, "Import PL2 Symbol", 0, 0,
                               250, 191, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Registration is a side effect of initialising this constant. It has to stay below kTemplate,
// because objects in one source file are initialised in the order of their definitions.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

constexpr pl3::Box kNoBox = {-1, -1, 0, 0};

// Gives null until Initialise has stored the pointer, and also when the dialog was started without
// options; the callers handle both.
ImportSymbolOptions* OptionsOf(HWND dialog) {
  return reinterpret_cast<ImportSymbolOptions*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The symbol's outline tracks as line primitives on layer code 0 tied to it.
std::vector<ImportPrimitive> OutlineTracks(const Tower* symbol) {
  std::vector<ImportPrimitive> lines;
  // Without a symbol the tower stays null, the loop is skipped and the list comes back empty.
  Tower* tracks = symbol ? GetChildTower(symbol, Type_Track) : nullptr;
  while (tracks && FindNextEntity(tracks)) {
    const Entity* e = TowerEntity(tracks);
    // A record shorter than a LinePayload is passed over, since the copy below would read beyond
    // its end.
    if (e->payloadSize < sizeof(LinePayload)) continue;
    LinePayload l;
    std::memcpy(&l, EntityPayload(e), sizeof l);
    lines.push_back(MakeImportLine(l.x1, l.y1, l.x2, l.y2, l.width, 0, 0, 0, kImportOnPadLayer, 0));
  }
  ReleaseTower(&tracks);
  return lines;
}

// Calls each for the context's discrete pads that belong to the shown symbol. Without a symbol the
// owner looked for is 0, so the pads with owner 0 are taken; without a context there are none.
template <typename Each>
void ForEachDiscretePad(const ImportSymbolOptions& o, Each each) {
  if (!o.context) return;
  const NodeRef owner = o.symbol ? NodeRefOf(TowerEntity(o.symbol)) : 0;
  for (const Pl2DiscretePad& d : o.context->discretePads)
    if (d.owner == owner) each(d.primitive);
}

void Unite(pl3::Box* box, const ImportPrimitive& p) {
  pl3::Box own = kNoBox;
  ImportPrimitiveBox(p, &own);
  // A primitive that leaves xmin above xmax has no extent and must not stretch the union.
  if (own.xmin <= own.xmax) pl3::UnionBox(box, &own);
}

// Covers the same three sources that Paint draws: the primitives, the discrete pads and the
// outline tracks. A source added to one has to be added to the other, or its shapes may fall
// outside the preview.
pl3::Box ContentBox(const ImportSymbolOptions& o) {
  pl3::Box box = kNoBox;
  for (std::size_t i = 0; i < o.count; ++i) Unite(&box, o.primitives[i]);
  ForEachDiscretePad(o, [&](const ImportPrimitive& p) { Unite(&box, p); });
  for (const ImportPrimitive& line : OutlineTracks(o.symbol)) Unite(&box, line);
  return box;
}

BOOL Initialise(HWND dialog, ImportSymbolOptions* o) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(o));
  if (!o) return TRUE;
  SetDlgItemTextA(dialog, kImportSymbolNameField, o->context ? o->context->currentSymbolName : "");
  HWND frame = GetDlgItem(dialog, kImportSymbolPreview);
  GetWindowRect(frame, &o->preview);
  // GetWindowRect answers in screen coordinates while Paint draws in the dialog's client area. The
  // RECT is converted as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&o->preview), 2);
  // The dialog paints the preview itself, over the frame's place.
  ShowWindow(frame, SW_HIDE);
  o->content = ContentBox(*o);
  // Any choice without the surface-mount bit, 0 included, starts on the PTH button.
  CheckRadioButton(dialog, kImportSymbolPth, kImportSymbolSmd,
                   (o->choice & kChoiceSurfaceMountSplit) ? kImportSymbolSmd : kImportSymbolPth);
  CheckDlgButton(dialog, kImportSymbolUnreferencedAsVias,
                 (o->choice & kChoiceUnreferencedAsVias) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void Paint(HWND dialog, ImportSymbolOptions& o) {
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without it and the matching EndPaint, WM_PAINT
  // would keep coming.
  HDC dc = BeginPaint(dialog, &ps);
  const double width = static_cast<double>(o.preview.right - o.preview.left);
  const double height = static_cast<double>(o.preview.bottom - o.preview.top);
  // One side is widened to double first, so the difference of two far apart coordinates can't
  // overflow an integer.
  const double contentWidth = static_cast<double>(o.content.xmax) - o.content.xmin;
  const double contentHeight = static_cast<double>(o.content.ymax) - o.content.ymin;
  // Stays 1.0 when the content has no extent in either direction, which also keeps the divisions
  // below away from zero.
  o.scale = 1.0;
  if (contentWidth > contentHeight && contentWidth > 0)
    o.scale = (width - 10) / contentWidth;
  else if (contentHeight > 0)
    o.scale = (height - 10) / contentHeight;
  RECT area = o.preview;
  // The background has to be black: copper is merged into it with a bitwise OR, and only black
  // lets a colour come out unchanged.
  FillRect(dc, &area, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT);

  for (std::size_t i = 0; i < o.count; ++i)
    if (o.primitives[i].kind != kImportHole) DrawPrimitivePreview(dc, o.primitives[i], o, 1);
  ForEachDiscretePad(o, [&](const ImportPrimitive& p) { DrawPrimitivePreview(dc, p, o, 1); });
  // With layer 0 and offset 0, PreviewColour switches on -1 and gives the outline its default
  // yellow.
  for (const ImportPrimitive& line : OutlineTracks(o.symbol)) DrawPrimitivePreview(dc, line, o, 0);
  // Holes come last so that their black covers the copper already drawn.
  for (std::size_t i = 0; i < o.count; ++i)
    if (o.primitives[i].kind == kImportHole) DrawPrimitivePreview(dc, o.primitives[i], o, 1);
  EndPaint(dialog, &ps);
}

void Accept(HWND dialog, ImportSymbolOptions* o) {
  if (o) {
    // The choice is rebuilt from the controls, so its earlier bits are gone. One of the two split
    // bits is always set, through-hole unless the SMD button is checked.
    o->choice = (IsDlgButtonChecked(dialog, kImportSymbolUnreferencedAsVias) == BST_CHECKED ? kChoiceUnreferencedAsVias
                                                                                             : 0u) |
                (IsDlgButtonChecked(dialog, kImportSymbolSmd) == BST_CHECKED ? kChoiceSurfaceMountSplit
                                                                             : kChoiceThroughHoleSplit);
  }
  EndDialog(dialog, 1);
}

COLORREF PreviewColour(const ImportPrimitive& p, std::int32_t layerOffset) {
  if (!(p.flags & kImportOnPadLayer)) return RGB(255, 255, 255);
  // The sum is made in 64 bits so that an extreme layer number can't overflow. With the offset 1
  // used for pads, layer 0 gives case 0, blue, and layers 6 and 7 both give red.
  switch (static_cast<std::int64_t>(p.layer) + layerOffset - 1) {
    case 0: return RGB(0, 0, 255);
    case 1: return RGB(255, 0, 255);
    case 2: return RGB(0, 255, 255);
    case 3: return RGB(0, 128, 255);
    case 4: return RGB(128, 128, 128);
    case 5: return RGB(255, 128, 0);
    case 6:
    case 7: return RGB(255, 0, 0);
    default: return RGB(255, 255, 0);
  }
}

}  // namespace

void DrawPrimitivePreview(HDC dc, const ImportPrimitive& primitive, const ImportSymbolOptions& o,
                          std::int32_t layerOffset) {
  // The centre of the content lands on the centre of the preview. With content x from 0 to 7000, a
  // preview from 10 to 370 and scale 0.05, x 7000 becomes 190 + 3500 * 0.05 = 365. Y isn't
  // flipped, so larger values lie lower on the screen.
  const double cx = (static_cast<double>(o.content.xmin) + o.content.xmax) / 2;
  const double cy = (static_cast<double>(o.content.ymin) + o.content.ymax) / 2;
  const double px = (static_cast<double>(o.preview.left) + o.preview.right) / 2;
  const double py = (static_cast<double>(o.preview.top) + o.preview.bottom) / 2;
  auto toX = [&](std::int32_t x) { return static_cast<int>(std::lround(px + (x - cx) * o.scale)); };
  auto toY = [&](std::int32_t y) { return static_cast<int>(std::lround(py + (y - cy) * o.scale)); };
  auto span = [&](std::int32_t r) { return static_cast<int>(std::lround(r * o.scale)); };

  const COLORREF colour = primitive.kind == kImportHole ? RGB(0, 0, 0) : PreviewColour(primitive, layerOffset);
  // The payload's width counts as half the pen's width: 100 at scale 0.05 spans 5 pixels and gives
  // a pen of 10. Thin lines keep at least one pixel.
  const int width = primitive.kind == kImportLine ? std::max(1, span(primitive.as<LinePayload>().width) * 2) : 1;
  HPEN pen = CreatePen(PS_SOLID, width, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN oldPen = SelectObject(dc, pen);
  HBRUSH oldBrush = SelectObject(dc, brush);
  // R2_MERGEPEN ORs the colour into what is there, so blue over red shows as magenta and both
  // layers stay visible. A hole needs R2_COPYPEN, because ORing black changes nothing.
  const int oldMode = SetROP2(dc, primitive.kind == kImportHole ? R2_COPYPEN : R2_MERGEPEN);
  switch (primitive.kind) {
    case kImportLine: {
      const auto& l = primitive.as<LinePayload>();
      MoveToEx(dc, toX(l.x1), toY(l.y1), nullptr);
      LineTo(dc, toX(l.x2), toY(l.y2));
      break;
    }
    case kImportCircle: {
      const auto& c = primitive.as<CirclePayload>();
      const int r = span(c.size);
      Ellipse(dc, toX(c.centreX) - r, toY(c.centreY) - r, toX(c.centreX) + r, toY(c.centreY) + r);
      break;
    }
    case kImportRectangle: {
      const auto& r = primitive.as<RectanglePayload>().rect;
      POINT corners[4];
      // Each corner is mapped by itself, so a rotated rectangle keeps its angle.
      for (int i = 0; i < 4; ++i) corners[i] = {toX(r.corners[i].x), toY(r.corners[i].y)};
      Polygon(dc, corners, 4);
      break;
    }
    case kImportHole: {
      const auto& h = primitive.as<HolePayload>().hole;
      const int r = span(h.size1);
      Ellipse(dc, toX(h.centreX) - r, toY(h.centreY) - r, toX(h.centreX) + r, toY(h.centreY) + r);
      break;
    }
    default: break;
  }
  SetROP2(dc, oldMode);
  // The former objects go back into the device context before the deletes, as GDI objects must not
  // be deleted while selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

INT_PTR CALLBACK ImportSymbolOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, reinterpret_cast<ImportSymbolOptions*>(lParam));
    case WM_PAINT:
      // Without options the message is left unhandled, and the default processing validates the
      // window.
      if (ImportSymbolOptions* o = OptionsOf(dialog)) {
        Paint(dialog, *o);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Accept(dialog, OptionsOf(dialog));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
