// Drawing handles: the object registry, stock objects, pens, brushes,
// palettes, device contexts with their attributes, coordinates and clipping,
// and the system colour and metric tables.
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/gdi_internal.h"
#include "platform/reset_hooks.h"

namespace pl3::gdi {
namespace {

// Implements Win32-style drawing objects as heap objects whose handles are accepted only while
// their address is in one registry. Creation functions allocate and register an object, Lookup and
// the typed getters turn a handle back into a pointer, and Destroy unregisters and frees it. A
// context keeps its attributes in a DcState that SaveDC copies and RestoreDC puts back, and
// deletion is refused while a current or saved state refers to the object. Clipping is stored in
// device coordinates and combined with the surface limits on demand. System colours, metrics and
// cached brushes share one resettable table.
std::unordered_set<Object*>& Registry() {
  static std::unordered_set<Object*> registry;
  return registry;
}

// NewDc adds to this list and Destroy removes from it. InUse walks it to find contexts that still
// refer to an object, so a stale entry would make it read freed memory.
std::vector<Dc*>& LiveDcs() {
  static std::vector<Dc*> dcs;
  return dcs;
}

// The kind is compared before the cast, so a live handle of another kind gives null just as an
// unknown one does. T and kind must name the same type, because nothing else checks the
// static_cast.
template <class T>
T* As(const void* handle, Kind kind) {
  Object* o = Lookup(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

// The stock flag makes DeleteObject report success without freeing the object and keeps it out of
// LiveGdiObjectCount. Registration is still needed, or Lookup would reject the handle.
template <class T>
T* MakeStock() {
  T* obj = new T;
  obj->stock = true;
  Register(obj);
  return obj;
}

Pen* StockPen(int style, COLORREF colour) {
  Pen* p = MakeStock<Pen>();
  p->style = style;
  p->colour = colour;
  return p;
}

Brush* StockBrush(UINT style, COLORREF colour) {
  Brush* b = MakeStock<Brush>();
  b->style = style;
  b->colour = colour;
  return b;
}

// At most LF_FACESIZE - 1 characters are copied, and strncpy fills the rest of that range with
// zeros for the short names used here. A negative height asks for a character height rather than a
// cell height, as usual in a LOGFONT.
Font* StockFont(int height, int weight, BYTE pitch, const char* face) {
  Font* f = MakeStock<Font>();
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfPitchAndFamily = pitch;
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

// The order matters beyond this palette: GetSystemPaletteEntries places the first ten colours at
// the bottom of the 256 system slots and the last ten at the top.
Palette* StockPalette() {
  static const BYTE kColours[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  Palette* p = MakeStock<Palette>();
  for (const auto& c : kColours) p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
  return p;
}

// Stock objects live for the whole run.
struct StockObjects {
  // Indexed directly by the stock object constants, with DC_PEN as the highest. A slot the
  // constructor does not fill stays null, and GetStockObject passes that on.
  std::array<Object*, DC_PEN + 1> byIndex{};
  // Has no index of its own; it is the bitmap a new memory context starts with.
  Bitmap* bitmap = nullptr;

  // Runs inside the first call of Stock(), so nothing here may call Lookup or a typed getter:
  // those call Stock() again, and re-entering a static's initialisation is undefined.
  StockObjects() {
    byIndex[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
    byIndex[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
    byIndex[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
    byIndex[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
    byIndex[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
    byIndex[NULL_BRUSH] = StockBrush(BS_NULL, 0);
    byIndex[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
    byIndex[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
    byIndex[NULL_PEN] = StockPen(PS_NULL, 0);
    byIndex[OEM_FIXED_FONT] = StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New");
    byIndex[ANSI_FIXED_FONT] = StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New");
    byIndex[ANSI_VAR_FONT] = StockFont(-13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    byIndex[SYSTEM_FONT] = StockFont(-13, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    byIndex[DEVICE_DEFAULT_FONT] = StockFont(-13, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    byIndex[DEFAULT_PALETTE] = StockPalette();
    byIndex[SYSTEM_FIXED_FONT] = StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New");
    byIndex[DEFAULT_GUI_FONT] = StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    Brush* dcBrush = StockBrush(BS_SOLID, RGB(255, 255, 255));
    // The flag tells this brush apart from an ordinary solid one. SetDCBrushColor stores its
    // colour in the context's state, so this object, shared by all contexts, is not changed by it.
    dcBrush->dcBrush = true;
    byIndex[DC_BRUSH] = dcBrush;
    Pen* dcPen = StockPen(PS_SOLID, 0);
    dcPen->dcPen = true;
    byIndex[DC_PEN] = dcPen;
    bitmap = MakeStock<Bitmap>();
    bitmap->width = bitmap->height = 1;
    bitmap->bitsPerPixel = 1;
    bitmap->strideBytes = 4;
    bitmap->storage.Reset(1);
    bitmap->surface = PixelSurface{bitmap->storage.data(), 1, 1, 1};
  }
};

StockObjects& Stock() {
  static StockObjects stock;
  return stock;
}

// ---------------------------------------------------------------------------
// System colours and metrics

constexpr COLORREF kDefaultSysColours[COLOR_COUNT] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(67, 78, 84),     // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25: unused
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

// A null brush means that GetSysColorBrush has not yet been asked for that index. Once made, a
// brush stays in its slot, and only its colour changes.
struct SystemTables {
  std::array<COLORREF, COLOR_COUNT> colours{};
  std::array<Brush*, COLOR_COUNT> brushes{};
  int screenWidth = 1920;
  int screenHeight = 1080;
};

SystemTables& System() {
  static SystemTables tables;
  return tables;
}

// Restores default colours and screen size but keeps the cached brushes, recolouring them in place
// so that handles already given out stay valid and match the table again.
void ResetSystemTables() {
  SystemTables& s = System();
  std::copy(std::begin(kDefaultSysColours), std::end(kDefaultSysColours), s.colours.begin());
  for (int i = 0; i < COLOR_COUNT; ++i) {
    if (s.brushes[i]) s.brushes[i]->colour = s.colours[i];
  }
  s.screenWidth = 1920;
  s.screenHeight = 1080;
}

// Runs during static initialisation to fill the colour table, which would otherwise hold only
// zeros, and to register the same function for later resets. System() uses a function-local
// static, so the table exists however early this runs.
const bool kResetRegistered = [] {
  ResetSystemTables();
  return pl3::RegisterGlobalReset(&ResetSystemTables);
}();

// Only the screen-sized metrics follow SetScreenSize; the rest are constants. With the default
// 1920 by 1080 screen, SM_CYFULLSCREEN gives 1080 - 23 = 1057, the height left under a 23-pixel
// caption, and SM_CXMAXIMIZED gives 1928. An unknown index gives 0, which is also a valid answer
// for some metrics.
int MetricValue(int index) {
  const SystemTables& s = System();
  switch (index) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXFULLSCREEN: return s.screenWidth;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return s.screenHeight;
    case SM_CYFULLSCREEN: return s.screenHeight - 23;
    case SM_CXMAXIMIZED: return s.screenWidth + 8;
    case SM_CYMAXIMIZED: return s.screenHeight + 8;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: case SM_CMONITORS: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: case SM_CXMINTRACK: return 136;
    case SM_CYMIN: case SM_CYMINTRACK: return 39;
    case SM_CXSIZE: return 36;
    case SM_CYSIZE: return 22;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 19;
    case SM_CXSMSIZE: return 19;
    case SM_CYSMSIZE: return 18;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 19;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 15;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    default: return 0;
  }
}

// Covers the five objects a state holds by pointer. A new selectable pointer in DcState must be
// added here too, or DeleteObject could free an object that is still selected. The clip is missing
// because it is held as a region value, not as a handle.
bool References(const DcState& st, const Object* o) {
  return st.pen == o || st.brush == o || st.font == o || st.bitmap == o || st.palette == o;
}

// Saved states count as well as the current one: RestoreDC puts their pointers back, so an object
// that was saved and then deselected must outlive the save.
bool InUse(const Object* o) {
  for (const Dc* dc : LiveDcs()) {
    if (References(dc->st, o)) return true;
    for (const DcState& s : dc->saved) {
      if (References(s, o)) return true;
    }
  }
  return false;
}

// Fields not set here keep the defaults of DcState itself. A surface context gets no bitmap
// because it draws to the surface passed to CreateSurfaceDC.
DcState DefaultState(bool memory) {
  StockObjects& stock = Stock();
  DcState st;
  st.pen = static_cast<Pen*>(stock.byIndex[BLACK_PEN]);
  st.brush = static_cast<Brush*>(stock.byIndex[WHITE_BRUSH]);
  st.font = static_cast<Font*>(stock.byIndex[SYSTEM_FONT]);
  st.palette = static_cast<Palette*>(stock.byIndex[DEFAULT_PALETTE]);
  st.bitmap = memory ? stock.bitmap : nullptr;
  return st;
}

// The context goes into both the registry, which makes its handle valid, and the live list, which
// protects its selected objects. Destroy undoes both.
Dc* NewDc(bool memory) {
  Dc* dc = new Dc;
  dc->memory = memory;
  dc->st = DefaultState(memory);
  Register(dc);
  LiveDcs().push_back(dc);
  return dc;
}

// Moves a bitmap's ownership along with the context's state.
void AdoptBitmap(Dc& dc, Bitmap* from, Bitmap* to) {
  if (from && !from->stock && from->selectedIn == &dc) from->selectedIn = nullptr;
  if (to && !to->stock) to->selectedIn = &dc;
}

// Gives the drawable area in device coordinates, where (0, 0) is the context's own origin. For a
// surface context with origin (100, 50) and clipRect (100, 50, 300, 200) the result is (0, 0, 200,
// 150).
RECT DeviceBounds(Dc& dc) {
  if (dc.memory) {
    Bitmap* b = dc.st.bitmap;
    return RECT{0, 0, b ? b->width : 0, b ? b->height : 0};
  }
  RECT rc = dc.clipRect;
  OffsetRect(&rc, -dc.origin.x, -dc.origin.y);
  return rc;
}

// An unset clip means no limit, but a region operation needs a real left operand. The whole device
// area stands in for it, so that excluding a rectangle from an unclipped context leaves the rest
// of that area.
Region CurrentClipOrAll(Dc& dc) {
  if (dc.st.clip) return *dc.st.clip;
  RECT b = DeviceBounds(dc);
  return Region::FromRect(b.left, b.top, b.right, b.bottom);
}

// Logical rectangle to device pixels.
RECT ToDevice(const Dc& dc, int left, int top, int right, int bottom) {
  const long long dx = static_cast<long long>(dc.st.viewportOrg.x) - dc.st.windowOrg.x;
  const long long dy = static_cast<long long>(dc.st.viewportOrg.y) - dc.st.windowOrg.y;
  return RECT{ClampCoord(left + dx), ClampCoord(top + dy), ClampCoord(right + dx), ClampCoord(bottom + dy)};
}

// Reports the kind of the effective clip, so the value returned by the clipping calls also
// reflects surface bounds and visible region, not just the region the caller selected.
int ClipResult(Dc& dc) { return EffectiveClip(dc).Kind(); }

BOOL SetPoint(POINT& field, int x, int y, POINT* old) {
  if (old) *old = field;
  field = POINT{x, y};
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry

void Register(Object* obj) { Registry().insert(obj); }

// Removes the handle from the registry first, then deletes through the concrete type so that the
// right destructor runs. It makes no check for stock objects or objects in use; callers such as
// DeleteObject must do that.
void Destroy(Object* obj) {
  Registry().erase(obj);
  switch (obj->kind) {
    case Kind::kPen: delete static_cast<Pen*>(obj); break;
    case Kind::kBrush: delete static_cast<Brush*>(obj); break;
    case Kind::kFont: delete static_cast<Font*>(obj); break;
    case Kind::kBitmap: delete static_cast<Bitmap*>(obj); break;
    case Kind::kRegion: delete static_cast<RegionObject*>(obj); break;
    case Kind::kPalette: delete static_cast<Palette*>(obj); break;
    case Kind::kDc: {
      Dc* dc = static_cast<Dc*>(obj);
      // Clears the bitmap's selectedIn mark, which would otherwise point at a freed context and
      // keep the bitmap from being selected or deleted. The selected objects themselves are not
      // freed.
      AdoptBitmap(*dc, dc->st.bitmap, nullptr);
      std::erase(LiveDcs(), dc);
      delete dc;
      break;
    }
  }
}

// The handle is only compared as an address and is not dereferenced until it is found in the
// registry, so a null or unregistered value gives null instead of a bad read.
Object* Lookup(const void* handle) {
  if (!handle) return nullptr;
  Stock();  // stock objects exist before any handle is checked
  auto& reg = Registry();
  auto it = reg.find(static_cast<Object*>(const_cast<void*>(handle)));
  return it == reg.end() ? nullptr : *it;
}

Dc* GetDc(HDC dc) { return As<Dc>(dc, Kind::kDc); }
Pen* GetPen(HGDIOBJ h) { return As<Pen>(h, Kind::kPen); }
Brush* GetBrush(HGDIOBJ h) { return As<Brush>(h, Kind::kBrush); }
Font* GetFont(HGDIOBJ h) { return As<Font>(h, Kind::kFont); }
Bitmap* GetBitmapObject(HGDIOBJ h) { return As<Bitmap>(h, Kind::kBitmap); }
RegionObject* GetRegionObject(HRGN h) { return As<RegionObject>(h, Kind::kRegion); }
Palette* GetPalette(HPALETTE h) { return As<Palette>(h, Kind::kPalette); }
Font* DefaultFont() { return static_cast<Font*>(Stock().byIndex[SYSTEM_FONT]); }
Bitmap* StockBitmap() { return Stock().bitmap; }

// For a surface context the optional sync callback runs on each call, before the caller reads size
// or pixels. EffectiveClip comes through here, so even a clip query triggers it. Null means there
// is nothing to draw on, as for a bitmap without pixels.
PixelSurface* TargetSurface(Dc& dc) {
  if (!dc.memory) {
    if (dc.windowSurface && dc.windowSurface->sync) dc.windowSurface->sync(*dc.windowSurface);
    return dc.windowSurface;
  }
  Bitmap* b = dc.st.bitmap;
  return b && b->surface.pixels ? &b->surface : nullptr;
}

// Intersects up to four limits in surface coordinates: surface size, clipRect, visible region and
// the selected clip. No target surface gives an empty region. On a 640 by 480 surface with origin
// (100, 50) and clipRect (100, 50, 300, 200), a selected clip of (0, 0, 50, 50) leaves (100, 50,
// 150, 100).
Region EffectiveClip(Dc& dc) {
  PixelSurface* s = TargetSurface(dc);
  if (!s) return Region{};
  RECT bounds{0, 0, s->width, s->height};
  if (!dc.memory) IntersectRect(&bounds, &bounds, &dc.clipRect);
  Region clip = Region::FromRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  if (!dc.memory && dc.visible) clip = CombineRegions(clip, *dc.visible, RegionOp::kAnd);
  if (dc.st.clip) {
    // Works on a copy, because the stored clip must stay in device coordinates; shifting it in
    // place would move it further on each call.
    Region own = *dc.st.clip;
    own.Offset(dc.origin.x, dc.origin.y);
    clip = CombineRegions(clip, own, RegionOp::kAnd);
  }
  return clip;
}

std::uint32_t ColourToPixel(const Dc& dc, COLORREF colour) {
  // A top byte of 1 marks a palette index in the low 16 bits instead of a colour. With the default
  // palette, 0x01000003 selects entry 3, (128, 128, 0), and gives pixel 0x808000. An index past
  // the end gives black.
  if ((colour >> 24) == 1) {
    const Palette* pal = dc.st.palette;
    const WORD index = colour & 0xFFFF;
    if (pal && index < pal->entries.size()) {
      const PALETTEENTRY& e = pal->entries[index];
      return (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    }
    return 0;
  }
  // Any other top byte is dropped, so the value is treated as plain RGB.
  return RgbToPixel(colour & 0x00FFFFFF);
}

}  // namespace pl3::gdi

using namespace pl3::gdi;
using pl3::PixelSurface;

// ---------------------------------------------------------------------------
// Surface contexts

std::size_t pl3::LiveGdiObjectCount() {
  Stock();
  return static_cast<std::size_t>(
      std::count_if(Registry().begin(), Registry().end(), [](const Object* o) { return !o->stock; }));
}

// The context stores the surface pointer and follows it on later drawing and clip calls, so the
// surface must outlive the context. Origin and clip are both in surface coordinates.
HDC pl3::CreateSurfaceDC(PixelSurface* surface, POINT origin, RECT clip) {
  if (!surface) return nullptr;
  Dc* dc = NewDc(false);
  dc->windowSurface = surface;
  dc->origin = origin;
  dc->clipRect = clip;
  return ToHandle<HDC>(dc);
}

// Selected objects, attributes and clip survive the move; the clip follows the new origin because
// it is stored relative to it. The visible region is in surface coordinates and is dropped, so a
// new one must be set after this call, not before it.
void pl3::RetargetSurfaceDC(HDC handle, POINT origin, RECT clip) {
  Dc* dc = GetDc(handle);
  if (!dc || dc->memory) return;
  dc->origin = origin;
  dc->clipRect = clip;
  dc->visible.reset();
}

void pl3::DeleteSurfaceDC(HDC handle) {
  if (Dc* dc = GetDc(handle)) Destroy(dc);
}

// The region is copied into the context, so later changes to the handle's region have no effect
// here. A null or invalid region handle removes the limit.
void pl3::SetSurfaceDCVisibleRegion(HDC handle, HRGN region) {
  Dc* dc = GetDc(handle);
  if (!dc || dc->memory) return;
  RegionObject* r = GetRegionObject(region);
  if (r) {
    dc->visible = r->region;
  } else {
    dc->visible.reset();
  }
}

void pl3::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  System().screenWidth = width;
  System().screenHeight = height;
}

// ---------------------------------------------------------------------------
// Contexts

HDC CreateCompatibleDC(HDC) { return ToHandle<HDC>(NewDc(true)); }

BOOL DeleteDC(HDC handle) {
  Dc* dc = GetDc(handle);
  if (!dc) return FALSE;
  Destroy(dc);
  return TRUE;
}

// Returns the new depth, which is also the level to give RestoreDC: the first save returns 1. Zero
// means a bad handle.
int SaveDC(HDC handle) {
  Dc* dc = GetDc(handle);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  return static_cast<int>(dc->saved.size());
}

// Levels count from 1, and negative ones count back from the latest save. With three saves, -1
// becomes 3 + 1 - 1 = 3, the newest, and -3 becomes 1. Restoring level 1 also discards saves 2 and
// 3.
BOOL RestoreDC(HDC handle, int level) {
  Dc* dc = GetDc(handle);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  if (level < 0) level = depth + 1 + level;
  if (level < 1 || level > depth) return FALSE;
  DcState st = dc->saved[level - 1];
  dc->saved.resize(level - 1);
  if (st.bitmap != dc->st.bitmap) {
    // Selecting another bitmap after the save releases the saved one, and a different context may
    // have taken it since. Restoring it here would give it two owners.
    if (st.bitmap && !st.bitmap->stock && st.bitmap->selectedIn && st.bitmap->selectedIn != dc) return FALSE;
    AdoptBitmap(*dc, dc->st.bitmap, st.bitmap);
  }
  dc->st = std::move(st);
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  if (!GetDc(handle)) return 0;
  const SystemTables& s = System();
  switch (index) {
    case HORZRES: return s.screenWidth;
    case VERTRES: return s.screenHeight;
    // Converts pixels to millimetres at the 96 dots per inch reported below: 25.4 / 96 is written
    // as 254 / 960 to stay in integers. A width of 1920 gives 508, and a height of 1080 gives 285
    // after truncation.
    case HORZSIZE: return s.screenWidth * 254 / 960;
    case VERTSIZE: return s.screenHeight * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    default: return 0;
  }
}

// Returns the object that was replaced, so the caller can select it again later. Regions, palettes
// and contexts are refused; clips go through ExtSelectClipRgn and palettes through SelectPalette.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ obj) {
  Dc* dc = GetDc(handle);
  Object* o = Lookup(obj);
  if (!dc || !o) return nullptr;
  switch (o->kind) {
    case Kind::kPen: return AsObj(std::exchange(dc->st.pen, static_cast<Pen*>(o)));
    case Kind::kBrush: return AsObj(std::exchange(dc->st.brush, static_cast<Brush*>(o)));
    case Kind::kFont: return AsObj(std::exchange(dc->st.font, static_cast<Font*>(o)));
    case Kind::kBitmap: {
      Bitmap* b = static_cast<Bitmap*>(o);
      if (!dc->memory) return nullptr;
      // Must come before the ownership test, which would refuse a bitmap already selected in this
      // same context.
      if (b == dc->st.bitmap) return obj;
      if (!b->stock && b->selectedIn) return nullptr;  // a bitmap lives in one context at a time
      Bitmap* old = dc->st.bitmap;
      AdoptBitmap(*dc, old, b);
      dc->st.bitmap = b;
      return AsObj(old);
    }
    default: return nullptr;
  }
}

// The typed overloads only convert handles. The object's registered kind, not the C++ handle type,
// decides which attribute is replaced.
HPEN SelectObject(HDC dc, HPEN pen) { return reinterpret_cast<HPEN>(SelectObject(dc, AsObj(pen))); }
HBRUSH SelectObject(HDC dc, HBRUSH brush) { return reinterpret_cast<HBRUSH>(SelectObject(dc, AsObj(brush))); }
HFONT SelectObject(HDC dc, HFONT font) { return reinterpret_cast<HFONT>(SelectObject(dc, AsObj(font))); }
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SelectObject(dc, AsObj(bitmap))); }

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  Dc* dc = GetDc(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return AsObj(dc->st.pen);
    case OBJ_BRUSH: return AsObj(dc->st.brush);
    case OBJ_FONT: return AsObj(dc->st.font);
    case OBJ_BITMAP: return AsObj(dc->st.bitmap);
    case OBJ_PAL: return AsObj(dc->st.palette);
    default: return nullptr;
  }
}

// Stock objects report success but stay alive, so callers may delete what GetStockObject or
// GetSysColorBrush gave them. Contexts must go through DeleteDC, and an object that is still
// selected or saved in a context is refused.
BOOL DeleteObject(HGDIOBJ obj) {
  Object* o = Lookup(obj);
  if (!o || o->kind == Kind::kDc) return FALSE;
  if (o->stock) return TRUE;
  if (InUse(o)) return FALSE;
  if (o->kind == Kind::kBitmap && static_cast<Bitmap*>(o)->selectedIn) return FALSE;
  Destroy(o);
  return TRUE;
}

BOOL DeleteObject(HPEN obj) { return DeleteObject(AsObj(obj)); }
BOOL DeleteObject(HBRUSH obj) { return DeleteObject(AsObj(obj)); }
BOOL DeleteObject(HFONT obj) { return DeleteObject(AsObj(obj)); }
BOOL DeleteObject(HBITMAP obj) { return DeleteObject(AsObj(obj)); }
BOOL DeleteObject(HRGN obj) { return DeleteObject(AsObj(obj)); }
BOOL DeleteObject(HPALETTE obj) { return DeleteObject(AsObj(obj)); }

// The range check protects the unchecked array access. An index inside the range but without an
// object gives null.
HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index > DC_PEN) return nullptr;
  return AsObj(Stock().byIndex[index]);
}

DWORD GetObjectType(HGDIOBJ obj) {
  Object* o = Lookup(obj);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::kPen: return OBJ_PEN;
    case Kind::kBrush: return OBJ_BRUSH;
    case Kind::kFont: return OBJ_FONT;
    case Kind::kBitmap: return OBJ_BITMAP;
    case Kind::kRegion: return OBJ_REGION;
    case Kind::kPalette: return OBJ_PAL;
    case Kind::kDc: return static_cast<Dc*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

// Returns the number of bytes written, or the size needed when out is null. A buffer that is too
// small gives 0 and is left untouched.
int GetObjectA(HGDIOBJ obj, int size, void* out) {
  Object* o = Lookup(obj);
  if (!o) return 0;
  auto copyOut = [&](const void* src, int n) {
    if (!out) return n;
    if (size < n) return 0;
    std::memcpy(out, src, n);
    return n;
  };
  switch (o->kind) {
    case Kind::kPen: {
      const Pen* p = static_cast<Pen*>(o);
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->colour};
      return copyOut(&lp, sizeof lp);
    }
    case Kind::kBrush: {
      const Brush* b = static_cast<Brush*>(o);
      // The hatch value is reported only for hatched brushes, and 0 stands in for the other
      // styles.
      LOGBRUSH lb{b->style, b->colour, b->style == BS_HATCHED ? static_cast<std::uintptr_t>(b->hatch) : 0};
      return copyOut(&lb, sizeof lb);
    }
    case Kind::kFont: return copyOut(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
    case Kind::kBitmap: {
      Bitmap* b = static_cast<Bitmap*>(o);
      DIBSECTION ds{};
      ds.dsBm = BITMAP{0, b->width, b->height, b->strideBytes, 1, static_cast<WORD>(b->bitsPerPixel),
                       b->isDib ? b->Bits() : nullptr};
      ds.dsBmih = b->header;
      // A DIB gives the full DIBSECTION only if the buffer can hold it. Otherwise the leading
      // BITMAP part is returned, and a size query with a null buffer reports sizeof(BITMAP) even
      // for a DIB.
      if (b->isDib && out && size >= static_cast<int>(sizeof(DIBSECTION))) return copyOut(&ds, sizeof ds);
      return copyOut(&ds.dsBm, sizeof(BITMAP));
    }
    case Kind::kPalette: {
      // A palette reports only its entry count, as a WORD, not the entries.
      WORD n = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
      return copyOut(&n, sizeof n);
    }
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Attributes

#define PL3_DC_OR(handle, fail) \
  Dc* dc = GetDc(handle);       \
  if (!dc) return fail

namespace {

// Attribute accessors: the previous (or current) value, `fail` for a bad context.
template <class T>
T Exchange(HDC handle, T DcState::*field, T value, T fail) {
  Dc* dc = GetDc(handle);
  return dc ? std::exchange(dc->st.*field, value) : fail;
}

template <class T>
T Read(HDC handle, T DcState::*field, T fail) {
  Dc* dc = GetDc(handle);
  return dc ? dc->st.*field : fail;
}

}  // namespace

// Zero is free to signal failure because it lies below R2_BLACK, the lowest mode. A rejected mode
// leaves the current one unchanged.
int SetROP2(HDC dc, int rop2) {
  return rop2 < R2_BLACK || rop2 > R2_WHITE ? 0 : Exchange(dc, &DcState::rop2, rop2, 0);
}
int GetROP2(HDC dc) { return Read(dc, &DcState::rop2, 0); }
int SetBkMode(HDC dc, int mode) {
  return mode != TRANSPARENT && mode != OPAQUE ? 0 : Exchange(dc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DcState::bkMode, 0); }
// The colour is stored unchecked. CLR_INVALID marks failure because 0 would be black, a possible
// previous colour.
COLORREF SetBkColor(HDC dc, COLORREF c) { return Exchange(dc, &DcState::bkColour, c, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DcState::bkColour, CLR_INVALID); }
COLORREF SetTextColor(HDC dc, COLORREF c) { return Exchange(dc, &DcState::textColour, c, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DcState::textColour, CLR_INVALID); }
int SetPolyFillMode(HDC dc, int mode) {
  return mode != ALTERNATE && mode != WINDING ? 0 : Exchange(dc, &DcState::fillMode, mode, 0);
}
int GetPolyFillMode(HDC dc) { return Read(dc, &DcState::fillMode, 0); }
// Zero is a real alignment, left and top, so failure is reported with all bits set.
UINT SetTextAlign(HDC dc, UINT align) { return Exchange(dc, &DcState::textAlign, align, 0xFFFFFFFFu); }
UINT GetTextAlign(HDC dc) { return Read(dc, &DcState::textAlign, 0xFFFFFFFFu); }
int SetStretchBltMode(HDC dc, int mode) {
  return mode < BLACKONWHITE || mode > HALFTONE ? 0 : Exchange(dc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DcState::stretchMode, 0); }
// The colour belongs to the context state, so SaveDC and RestoreDC carry it along with the other
// attributes.
COLORREF SetDCBrushColor(HDC dc, COLORREF c) { return Exchange(dc, &DcState::dcBrushColour, c, CLR_INVALID); }
COLORREF SetDCPenColor(HDC dc, COLORREF c) { return Exchange(dc, &DcState::dcPenColour, c, CLR_INVALID); }

// ---------------------------------------------------------------------------
// Coordinates

namespace {

// The macro declares dc in this scope and returns early for a bad handle. In relative mode x and y
// are added to the current origin: (10, 20) offset by (5, -5) becomes (15, 15), and old, if given,
// receives (10, 20).
BOOL ChangeOrigin(HDC handle, POINT DcState::*field, int x, int y, bool relative, POINT* old) {
  PL3_DC_OR(handle, FALSE);
  POINT& p = dc->st.*field;
  return SetPoint(p, relative ? p.x + x : x, relative ? p.y + y : y, old);
}

BOOL ReadOrigin(HDC handle, POINT DcState::*field, POINT* out) {
  PL3_DC_OR(handle, FALSE);
  if (!out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}

// Adds sign * (viewport origin - window origin) to each point.
BOOL ShiftPoints(HDC handle, POINT* pts, int count, int sign) {
  PL3_DC_OR(handle, FALSE);
  if (!pts || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x += sign * (dc->st.viewportOrg.x - dc->st.windowOrg.x);
    pts[i].y += sign * (dc->st.viewportOrg.y - dc->st.windowOrg.y);
  }
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return ChangeOrigin(dc, &DcState::viewportOrg, x, y, false, old);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return ChangeOrigin(dc, &DcState::viewportOrg, dx, dy, true, old);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return ChangeOrigin(dc, &DcState::windowOrg, x, y, false, old); }
BOOL GetViewportOrgEx(HDC dc, POINT* out) { return ReadOrigin(dc, &DcState::viewportOrg, out); }
BOOL GetWindowOrgEx(HDC dc, POINT* out) { return ReadOrigin(dc, &DcState::windowOrg, out); }
BOOL LPtoDP(HDC dc, POINT* pts, int count) { return ShiftPoints(dc, pts, count, 1); }
BOOL DPtoLP(HDC dc, POINT* pts, int count) { return ShiftPoints(dc, pts, count, -1); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  return ChangeOrigin(dc, &DcState::brushOrg, x, y, false, old);
}

// ---------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int style, int width, COLORREF colour) {
  const int kind = style & PS_STYLE_MASK;
  if (kind > PS_INSIDEFRAME) return nullptr;
  Pen* p = new Pen;
  p->style = kind;
  p->width = std::max(width, 0);
  p->colour = colour;
  Register(p);
  return ToHandle<HPEN>(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  Brush* b = new Brush;
  b->colour = colour;
  Register(b);
  return ToHandle<HBRUSH>(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  Brush* b = new Brush;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->colour = colour;
  Register(b);
  return ToHandle<HBRUSH>(b);
}

// BS_NULL returns the shared stock brush rather than a new one, so deleting the result has no
// effect. Styles other than null, solid and hatched are refused.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_NULL: return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Clipping

int SelectClipRgn(HDC handle, HRGN rgn) { return ExtSelectClipRgn(handle, rgn, RGN_COPY); }

// The region is taken in device coordinates and copied, so the caller keeps its handle. Without a
// valid region only RGN_COPY is accepted, and it removes the clip. On an unclipped 100 by 100
// bitmap, RGN_DIFF with (0, 0, 50, 100) leaves (50, 0, 100, 100). An unknown mode returns before
// the clip is touched.
int ExtSelectClipRgn(HDC handle, HRGN rgn, int mode) {
  PL3_DC_OR(handle, ERROR);
  RegionObject* r = GetRegionObject(rgn);
  if (!r) {
    if (mode != RGN_COPY) return ERROR;
    dc->st.clip.reset();
    return ClipResult(*dc);
  }
  if (mode == RGN_COPY) {
    dc->st.clip = r->region;
    return ClipResult(*dc);
  }
  RegionOp op;
  switch (mode) {
    case RGN_AND: op = RegionOp::kAnd; break;
    case RGN_OR: op = RegionOp::kOr; break;
    case RGN_XOR: op = RegionOp::kXor; break;
    case RGN_DIFF: op = RegionOp::kDiff; break;
    default: return ERROR;
  }
  dc->st.clip = CombineRegions(CurrentClipOrAll(*dc), r->region, op);
  return ClipResult(*dc);
}

// Returns -1 for a bad context or region, 0 when no clip is set, leaving the region untouched, and
// 1 after copying the clip. Only the selected clip is copied, not the surface bounds or visible
// region.
int GetClipRgn(HDC handle, HRGN out) {
  PL3_DC_OR(handle, -1);
  RegionObject* r = GetRegionObject(out);
  if (!r) return -1;
  if (!dc->st.clip) return 0;
  r->region = *dc->st.clip;
  return 1;
}

int GetClipBox(HDC handle, RECT* out) {
  PL3_DC_OR(handle, ERROR);
  if (!out) return ERROR;
  Region clip = EffectiveClip(*dc);
  *out = clip.Box();
  const POINT shift = SurfaceShift(*dc);
  // EffectiveClip works in surface coordinates, so the shift is taken off again before the box
  // goes to the caller. An empty box is not moved.
  if (!clip.Empty()) OffsetRect(out, -shift.x, -shift.y);
  return clip.Kind();
}

namespace {

// The logical rectangle is converted once and the clip is kept in device coordinates, so changing
// the viewport or window origin afterwards does not move it.
int CombineClipRect(HDC handle, int left, int top, int right, int bottom, RegionOp op) {
  PL3_DC_OR(handle, ERROR);
  const RECT d = ToDevice(*dc, left, top, right, bottom);
  dc->st.clip = CombineRegions(CurrentClipOrAll(*dc), Region::FromRect(d.left, d.top, d.right, d.bottom), op);
  return ClipResult(*dc);
}

}  // namespace

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return CombineClipRect(dc, left, top, right, bottom, RegionOp::kDiff);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return CombineClipRect(dc, left, top, right, bottom, RegionOp::kAnd);
}

// Without a selected clip there is nothing to move, and the call only reports the effective clip.
int OffsetClipRgn(HDC handle, int dx, int dy) {
  PL3_DC_OR(handle, ERROR);
  if (dc->st.clip) dc->st.clip->Offset(dx, dy);
  return ClipResult(*dc);
}

// The point is mapped to surface coordinates because EffectiveClip returns its region in them.
BOOL PtVisible(HDC handle, int x, int y) {
  PL3_DC_OR(handle, FALSE);
  const POINT p = ToSurface(*dc, x, y);
  return EffectiveClip(*dc).Contains(p.x, p.y);
}

BOOL RectVisible(HDC handle, const RECT* rc) {
  PL3_DC_OR(handle, FALSE);
  if (!rc) return FALSE;
  return EffectiveClip(*dc).Intersects(ToSurfaceRect(*dc, *rc));
}

// ---------------------------------------------------------------------------
// Palettes

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300) return nullptr;
  Palette* p = new Palette;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  Register(p);
  return ToHandle<HPALETTE>(p);
}

// The third parameter is ignored. A bad palette handle leaves the current palette selected.
HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL) {
  PL3_DC_OR(handle, nullptr);
  Palette* p = GetPalette(palette);
  if (!p) return nullptr;
  return ToHandle<HPALETTE>(std::exchange(dc->st.palette, p));
}

// Zero means no entries were remapped. ColourToPixel reads the selected palette directly, so there
// is no mapping step to carry out.
UINT RealizePalette(HDC handle) {
  PL3_DC_OR(handle, 0xFFFFFFFF);
  return 0;
}

// A null buffer asks for the total number of entries. Otherwise the count is cut to what remains:
// from 20 entries, start 18 with count 10 copies 2. Checking start first keeps the unsigned
// subtraction from wrapping.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
  Palette* p = GetPalette(palette);
  if (!p) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  if (!out) return size;
  if (start >= size) return 0;
  const UINT n = std::min(count, size - start);
  std::copy_n(p->entries.begin() + start, n, out);
  return n;
}

// Overwrites existing entries but does not grow the palette. Contexts hold the palette by pointer,
// so the change affects their next colour conversion. Stock palettes are refused because all
// contexts start with the default one and GetSystemPaletteEntries reads from it.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  Palette* p = GetPalette(palette);
  if (!p || !entries || p->stock) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  if (start >= size) return 0;
  const UINT n = std::min(count, size - start);
  std::copy_n(entries, n, p->entries.begin() + start);
  return n;
}

UINT GetSystemPaletteEntries(HDC handle, UINT start, UINT count, PALETTEENTRY* out) {
  PL3_DC_OR(handle, 0);
  constexpr UINT kSize = 256;
  if (!out) return kSize;
  if (start >= kSize) return 0;
  const std::vector<PALETTEENTRY>& statics = GetPalette(reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)))->entries;
  const UINT n = std::min(count, kSize - start);
  for (UINT i = 0; i < n; ++i) {
    const UINT slot = start + i;
    // Slots 0 to 9 take static colours 0 to 9, and slots 246 to 255 take 10 to 19, since 246 - 236
    // = 10. The slots between them are reported as black.
    out[i] = slot < 10 ? statics[slot] : slot >= kSize - 10 ? statics[slot - (kSize - 20)] : PALETTEENTRY{0, 0, 0, 0};
  }
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  Palette* p = GetPalette(palette);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so the first entry
  // is accepted. The strict comparison below keeps the lowest index when two entries are equally
  // close.
  int bestDist = 1 << 30;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    const int dr = e.peRed - GetRValue(colour), dg = e.peGreen - GetGValue(colour), db = e.peBlue - GetBValue(colour);
    const int dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
    }
  }
  return best;
}

// Going through the pixel form and back resolves a palette index to the RGB value of its entry.
COLORREF GetNearestColor(HDC handle, COLORREF colour) {
  PL3_DC_OR(handle, CLR_INVALID);
  return PixelToColour(ColourToPixel(*dc, colour));
}

// ---------------------------------------------------------------------------
// System colours and metrics

DWORD GetSysColor(int index) {
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return System().colours[index];
}

// The brush is made on first request and then reused, so repeated calls give the same handle.
// Being a stock object, it survives DeleteObject, which the cached pointer depends on.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= COLOR_COUNT) return nullptr;
  SystemTables& s = System();
  if (!s.brushes[index]) s.brushes[index] = StockBrush(BS_SOLID, s.colours[index]);
  return ToHandle<HBRUSH>(s.brushes[index]);
}

// Indexes out of range are skipped while the other changes still apply, and the call returns TRUE.
BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colours) {
  if (count < 0 || (count > 0 && (!indexes || !colours))) return FALSE;
  SystemTables& s = System();
  for (int i = 0; i < count; ++i) {
    if (indexes[i] < 0 || indexes[i] >= COLOR_COUNT) continue;
    // Clearing the top byte keeps ColourToPixel from later reading the value as a palette index.
    s.colours[indexes[i]] = colours[i] & 0x00FFFFFF;
    // Recolours the cached brush in place, so code that already holds its handle paints with the
    // new colour.
    if (s.brushes[indexes[i]]) s.brushes[indexes[i]]->colour = s.colours[indexes[i]];
  }
  return TRUE;
}

int GetSystemMetrics(int index) { return MetricValue(index); }
