// Fonts and text through FreeType.
//
// Face names map to installed TrueType files. Metrics and advances come from
// the font's own tables in font units, scaled with integer arithmetic, and
// glyphs are rendered without hinting with fixed load flags: a string
// measures the same on every run and machine with the same font files.
// Byte strings are read as Windows-1252.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/code_page.h"
#include "platform/gdi_internal.h"
#include "platform/text_case.h"

namespace pl3::gdi {
namespace {

// ---------------------------------------------------------------------------
// Face files

enum class Family { kSans, kSerif, kMono, kDejaVuSans, kDejaVuSerif, kDejaVuMono };

// Paths are relative to kFontRoot.
struct FamilyFiles {
  const char* regular;
  const char* bold;
  const char* italic;
  const char* boldItalic;
};

// Indexed by the enum's value, so the rows must stay in the order of the Family enumerators.
const FamilyFiles& FilesOf(Family f) {
  static const FamilyFiles kFiles[] = {
      {"liberation/LiberationSans-Regular.ttf", "liberation/LiberationSans-Bold.ttf",
       "liberation/LiberationSans-Italic.ttf", "liberation/LiberationSans-BoldItalic.ttf"},
      {"liberation/LiberationSerif-Regular.ttf", "liberation/LiberationSerif-Bold.ttf",
       "liberation/LiberationSerif-Italic.ttf", "liberation/LiberationSerif-BoldItalic.ttf"},
      {"liberation/LiberationMono-Regular.ttf", "liberation/LiberationMono-Bold.ttf",
       "liberation/LiberationMono-Italic.ttf", "liberation/LiberationMono-BoldItalic.ttf"},
      {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf", "dejavu/DejaVuSans-Oblique.ttf",
       "dejavu/DejaVuSans-BoldOblique.ttf"},
      {"dejavu/DejaVuSerif.ttf", "dejavu/DejaVuSerif-Bold.ttf", "dejavu/DejaVuSerif-Italic.ttf",
       "dejavu/DejaVuSerif-BoldItalic.ttf"},
      {"dejavu/DejaVuSansMono.ttf", "dejavu/DejaVuSansMono-Bold.ttf", "dejavu/DejaVuSansMono-Oblique.ttf",
       "dejavu/DejaVuSansMono-BoldOblique.ttf"},
  };
  return kFiles[static_cast<int>(f)];
}

// A known name decides alone; the pitch and family bits are only consulted for other names. The
// table's keys must be lower case, since the name is lowered before the lookup.
Family FamilyOf(const LOGFONTA& lf) {
  static const std::map<std::string, Family> kNames = {
      {"arial", Family::kSans},
      {"ms sans serif", Family::kSans},
      {"microsoft sans serif", Family::kSans},
      {"ms shell dlg", Family::kSans},
      {"ms shell dlg 2", Family::kSans},
      {"tahoma", Family::kSans},
      {"segoe ui", Family::kSans},
      {"helvetica", Family::kSans},
      {"system", Family::kSans},
      {"liberation sans", Family::kSans},
      {"times new roman", Family::kSerif},
      {"times", Family::kSerif},
      {"ms serif", Family::kSerif},
      {"liberation serif", Family::kSerif},
      {"courier new", Family::kMono},
      {"courier", Family::kMono},
      {"fixedsys", Family::kMono},
      {"terminal", Family::kMono},
      {"lucida console", Family::kMono},
      {"consolas", Family::kMono},
      {"liberation mono", Family::kMono},
      {"dejavu sans", Family::kDejaVuSans},
      {"dejavu serif", Family::kDejaVuSerif},
      {"dejavu sans mono", Family::kDejaVuMono},
  };
  // The length is bounded because a name may fill the whole array without a terminator.
  const std::string name = LowerCopy(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
  if (auto it = kNames.find(name); it != kNames.end()) return it->second;
  // The low two bits hold the pitch and the high four the family. Fixed pitch is tested first, so
  // a fixed-pitch font marked FF_ROMAN gets the mono face.
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) return Family::kMono;
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Family::kSerif;
  return Family::kSans;
}

// Ends in a slash because file names are simply appended to it.
constexpr const char* kFontRoot = "/usr/share/fonts/truetype/";

// ---------------------------------------------------------------------------
// FreeType state: the library, open faces and rendered glyphs. Kept for the
// whole run; none of it changes what a call returns.

struct Glyph {
  int left = 0;  // from the pen position to the bitmap's left column
  int top = 0;   // from the baseline up to the bitmap's top row
  int width = 0;
  int rows = 0;
  // width * rows values from 0 to 255, top row first, without padding between rows. Empty for a
  // glyph with no ink.
  std::vector<std::uint8_t> coverage;
};

struct FontSystem {
  // Null when FreeType could not start; Open then returns null for any path.
  FT_Library library = nullptr;
  // Also holds null for files that failed to open, so they are not tried again. Face pointers
  // serve as keys in the glyph and advance caches, so a face must stay open as long as those
  // entries exist.
  std::map<std::string, FT_Face> faces;
  // Keyed by face, ppemX, ppemY, mono and glyph index. Map entries do not move when others are
  // added, so references handed out by GlyphOf stay valid.
  std::map<std::tuple<FT_Face, int, int, bool, FT_UInt>, Glyph> glyphs;

  FontSystem() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }

  FT_Face Open(const std::string& path) {
    if (!library) return nullptr;
    if (auto it = faces.find(path); it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
    faces[path] = face;
    return face;
  }
};

FontSystem& Fonts() {
  static FontSystem fonts;
  return fonts;
}

// A font resolved to a face and pixel sizes.
struct Sized {
  FT_Face face = nullptr;
  // Pixels per em across and down. They differ only when the font asks for its own character
  // width.
  int ppemX = 0;
  int ppemY = 0;
  // Font units per em, the divisor in Scale and ScaleUp, so it must not be zero.
  int upem = 2048;
  // Glyphs are rendered with one bit per pixel, without grey edges.
  bool mono = false;
  TEXTMETRICA tm{};
  int underlineOffset = 1;  // below the baseline
  int underlineThickness = 1;
  int strikeOffset = 0;  // above the baseline
};

// Outline fonts are made 2048 high; nothing larger is asked for.
constexpr int kMaxPixelsPerEm = 4096;

// Scale rounds to nearest for values from zero up, ScaleUp to the next whole pixel. 1050 units at
// 16 pixels and 2048 units per em are 8.2 pixels: Scale gives 8, ScaleUp gives 9.
int Scale(long units, int ppem, int upem) { return static_cast<int>((units * ppem + upem / 2) / upem); }
int ScaleUp(long units, int ppem, int upem) { return static_cast<int>((units * ppem + upem - 1) / upem); }

FT_Face OpenFaceFor(const LOGFONTA& lf) {
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  // Tries the wanted style, then the family's regular file, and only then DejaVu Sans in the same
  // two steps. A missing bold file therefore gives the regular face of the right family rather
  // than another family.
  for (Family f : {FamilyOf(lf), Family::kDejaVuSans}) {
    const FamilyFiles& files = FilesOf(f);
    const char* name = bold ? (italic ? files.boldItalic : files.bold) : (italic ? files.italic : files.regular);
    if (FT_Face face = Fonts().Open(std::string(kFontRoot) + name)) return face;
    if (FT_Face face = Fonts().Open(std::string(kFontRoot) + files.regular)) return face;
  }
  return nullptr;
}

// Turns a LOGFONT into a face, pixel sizes and metrics, and remembers the answer. Later measuring
// and drawing read only the Sized it fills in, so they agree on the numbers.
bool Resolve(const LOGFONTA& lf, Sized& out) {
  static std::map<std::tuple<std::string, int, int, int, int, int>, Sized> cache;
  // Quality and pitch are bytes, so multiplying one by 256 packs both into an int without
  // collisions.
  const auto key = std::make_tuple(LowerCopy(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE))),
                                   static_cast<int>(lf.lfHeight), static_cast<int>(lf.lfWidth),
                                   static_cast<int>(lf.lfWeight), lf.lfItalic * 4 + lf.lfUnderline * 2 + lf.lfStrikeOut,
                                   lf.lfQuality * 256 + lf.lfPitchAndFamily);
  if (auto it = cache.find(key); it != cache.end()) {
    out = it->second;
    // A remembered failure has a null face and fails again without touching the disk.
    return out.face != nullptr;
  }
  Sized s;
  s.face = OpenFaceFor(lf);
  if (s.face) {
    FT_Face face = s.face;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    s.upem = face->units_per_EM ? face->units_per_EM : 2048;
    // Without an OS/2 table the face's own values are used. FreeType gives the descender as a
    // negative number, hence the sign change.
    const long winAscent = os2 ? os2->usWinAscent : face->ascender;
    const long winDescent = os2 ? os2->usWinDescent : -face->descender;
    // Kept at 1 or more because it is a divisor below.
    const long cell = std::max(winAscent + winDescent, 1L);
    int ppem = 0;
    // A negative height is the em size itself; a positive one is the whole cell, and zero takes a
    // cell of 16. With a cell of 2288 units and 2048 per em, a height of 16 gives (16 * 2048 +
    // 1144) / 2288 = 14 pixels per em.
    if (lf.lfHeight < 0) {
      ppem = -lf.lfHeight;
    } else {
      const int cellPx = lf.lfHeight > 0 ? lf.lfHeight : 16;
      ppem = static_cast<int>((static_cast<long>(cellPx) * s.upem + cell / 2) / cell);
    }
    s.ppemY = std::clamp(ppem, 1, kMaxPixelsPerEm);
    const long avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : s.upem / 2;
    // lfWidth is the wanted average character width. With an average of 1024 units in an em of
    // 2048, a width of 8 needs 16 pixels per em across. Zero or less keeps the font's natural
    // proportions.
    s.ppemX = lf.lfWidth > 0 ? std::clamp(static_cast<int>((lf.lfWidth * s.upem + avgUnits / 2) / avgUnits), 1, kMaxPixelsPerEm)
                             : s.ppemY;
    s.mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    TEXTMETRICA& tm = s.tm;
    // The ascent is rounded up so that the tallest row is not cut off.
    tm.tmAscent = ScaleUp(winAscent, s.ppemY, s.upem);
    tm.tmDescent = Scale(winDescent, s.ppemY, s.upem);
    // Gives the descent what the ascent leaves, so that the cell has exactly the height asked for
    // in spite of rounding. With the sizes above and an ascent of 1854 units, 14 pixels per em
    // give 13 rows, and 16 - 13 leaves 3. The second test keeps the descent from going negative.
    if (lf.lfHeight > 0 && lf.lfHeight >= tm.tmAscent) tm.tmDescent = lf.lfHeight - tm.tmAscent;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - s.ppemY);
    // The part of the hhea line height that the cell does not already include. It can be negative,
    // hence the floor at zero below.
    const long lineGap = hhea ? (hhea->Ascender - hhea->Descender + hhea->Line_Gap) - cell : 0;
    tm.tmExternalLeading = std::max(0, Scale(lineGap, s.ppemY, s.upem));
    tm.tmAveCharWidth = Scale(avgUnits, s.ppemX, s.upem);
    tm.tmMaxCharWidth = Scale(face->bbox.xMax - face->bbox.xMin, s.ppemX, s.upem);
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // Bit 0 set means variable pitch; 2 and 4 mark a scalable TrueType face.
    tm.tmPitchAndFamily = static_cast<BYTE>((FT_IS_FIXED_WIDTH(face) ? 0 : 1) | 2 | 4 | (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet;
    // FreeType's underline position is negative below the baseline, so it is negated into a
    // distance downward. At least one pixel keeps the line visible and off the baseline at small
    // sizes.
    s.underlineOffset = std::max(1, Scale(-face->underline_position, s.ppemY, s.upem));
    s.underlineThickness = std::max(1, Scale(face->underline_thickness, s.ppemY, s.upem));
    s.strikeOffset = os2 ? Scale(os2->yStrikeoutPosition, s.ppemY, s.upem) : tm.tmAscent / 3;
  }
  // Stored on failure too, with a null face.
  cache[key] = s;
  out = s;
  return s.face != nullptr;
}

// Without a selected font the default font is used, so measuring and drawing work on a fresh
// device context.
bool ResolveDc(const Dc& dc, Sized& out) {
  const Font* font = dc.st.font ? dc.st.font : DefaultFont();
  return Resolve(font->lf, out);
}

FT_ULong CodePoint(unsigned char c) { return AnsiToCodePoint(c); }

// The cache holds the advance in font units, so one entry per face and byte serves every size;
// scaling happens on the way out. A glyph whose advance cannot be read counts as zero wide.
int Advance(const Sized& s, unsigned char c) {
  static std::map<std::tuple<FT_Face, unsigned char>, FT_Fixed> units;
  const auto key = std::make_tuple(s.face, c);
  auto it = units.find(key);
  if (it == units.end()) {
    FT_Fixed adv = 0;
    const FT_UInt index = FT_Get_Char_Index(s.face, CodePoint(c));
    if (FT_Get_Advance(s.face, index, FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
    it = units.emplace(key, adv).first;
  }
  return Scale(static_cast<long>(it->second), s.ppemX, s.upem);
}

// A line-end character (the carriage return a "\r\n" line end or a lone
// "\r" leaves at the end of a line, a line feed) has no ink: its cell stays
// blank, as a font's non-marking return leaves it, where a font without one
// would draw its missing-glyph box. Other control characters keep the box
// (an unexpanded tab shows as one).
bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

const Glyph& GlyphOf(const Sized& s, unsigned char c) {
  // Static, because the function returns a reference.
  static const Glyph kNoInk{};
  if (IsLineEnd(c)) return kNoInk;
  const FT_UInt index = FT_Get_Char_Index(s.face, CodePoint(c));
  auto& cache = Fonts().glyphs;
  const auto key = std::make_tuple(s.face, s.ppemX, s.ppemY, s.mono, index);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Glyph g;
  FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  if (s.mono) flags |= FT_LOAD_TARGET_MONO;
  // The size is set before each load because one face is shared by all sizes of a font. If a step
  // fails, the empty glyph is stored and the character draws nothing.
  if (FT_Set_Pixel_Sizes(s.face, s.ppemX, s.ppemY) == 0 && FT_Load_Glyph(s.face, index, flags) == 0 &&
      FT_Render_Glyph(s.face->glyph, s.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
    const FT_GlyphSlot slot = s.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
    for (int y = 0; y < g.rows; ++y) {
      // Rows are stepped by pitch, not by width, since FreeType may pad them.
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        // A one-bit row holds its leftmost pixel in the highest bit. Column 10 is bit 5 of byte 1:
        // 10 >> 3 is 1 and 7 - (10 & 7) is 5. Set bits become 255, so DrawGlyph handles both kinds
        // alike.
        const std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0)
                                                                   : row[x];
        g.coverage[static_cast<std::size_t>(y) * g.width + x] = v;
      }
    }
  }
  return cache.emplace(key, std::move(g)).first->second;
}

// ---------------------------------------------------------------------------
// Measuring and drawing one run of text

std::vector<int> Advances(const Sized& s, std::string_view text, const INT* dx) {
  // One advance per byte of text. A given `dx` must therefore hold at least text.size() entries,
  // and it replaces the font's own advances completely.
  std::vector<int> out(text.size());
  // Caller-given advances are held to a sane range so that sums stay in int.
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = dx ? std::clamp<INT>(dx[i], -65536, 65536) : Advance(s, static_cast<unsigned char>(text[i]));
  }
  return out;
}

// Sums the font's own advances, with no kerning between characters. DrawRunOn moves its pen by the
// same numbers, so measured and drawn widths match unless the caller passes `dx`.
int Width(const Sized& s, std::string_view text) {
  int w = 0;
  for (char c : text) w += Advance(s, static_cast<unsigned char>(c));
  return w;
}

// Mixes the three low bytes separately and leaves the top byte 0. Adding 127 rounds the division
// by 255: with d = 0, t = 255 and a = 128 it is 32767 / 255 = 128. An `a` of 0 gives d and 255
// gives t exactly.
std::uint32_t Blend(std::uint32_t d, std::uint32_t t, unsigned a) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned dc = (d >> shift) & 0xFF, tc = (t >> shift) & 0xFF;
    out |= ((dc * (255 - a) + tc * a + 127) / 255) << shift;
  }
  return out;
}

// x is the pen position and `baseline` a surface row. The clip is the only limit on the writes, so
// its rectangles must lie inside the surface. They must not overlap either, or grey edges would be
// blended twice.
void DrawGlyph(PixelSurface& surf, const Region& clip, const Glyph& g, int x, int baseline, std::uint32_t colour) {
  const RECT box{x + g.left, baseline - g.top, x + g.left + g.width, baseline - g.top + g.rows};
  for (const RECT& c : clip.rects) {
    RECT part;
    if (!IntersectRect(&part, &c, &box)) continue;
    NoteDamage(surf, part);
    for (int y = part.top; y < part.bottom; ++y) {
      std::uint32_t* row = surf.pixels + static_cast<std::ptrdiff_t>(y) * surf.stride;
      // Shifted back by box.left so that a surface column can index the coverage row directly.
      const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(y - box.top) * g.width - box.left;
      for (int px = part.left; px < part.right; ++px) {
        const unsigned a = cov[px];
        // Full coverage needs no mixing and zero leaves the pixel alone; only edge pixels pay for
        // Blend.
        if (a == 255) {
          row[px] = colour;
        } else if (a) {
          row[px] = Blend(row[px], colour, a);
        }
      }
    }
  }
}

// Like DrawGlyph, relies on the clip staying inside the surface. An empty or crossed `rc` meets no
// clip rectangle and draws nothing.
void FillSurfaceRect(PixelSurface& s, const Region& clip, RECT rc, std::uint32_t pixel) {
  for (const RECT& c : clip.rects) {
    RECT part;
    if (!IntersectRect(&part, &c, &rc)) continue;
    NoteDamage(s, part);
    for (int y = part.top; y < part.bottom; ++y) {
      std::fill_n(s.pixels + static_cast<std::ptrdiff_t>(y) * s.stride + part.left, part.right - part.left, pixel);
    }
  }
}

// The pointers are borrowed: the rectangles and advances must outlive the drawing call.
struct RunOptions {
  const RECT* opaqueRect = nullptr;  // surface pixels: filled with the background first
  const RECT* clipRect = nullptr;    // surface pixels: text stays inside
  bool cellBackground = false;       // fill the text's cell (OPAQUE background mode)
  int prefixIndex = -1;              // character to underline
  // One advance per byte of text, or null for the font's own.
  const INT* dx = nullptr;
};

// Already converted to the target's pixel form, so the drawing code below needs no device context.
struct RunColours {
  std::uint32_t text;
  std::uint32_t background;
};

// Draws text with its cell's top-left corner at (x, top) of a surface.
void DrawRunOn(PixelSurface& surf, Region clip, const Sized& s, std::string_view text, int x, int top,
               const RunOptions& opt, RunColours colours) {
  // Drawn before clipRect narrows the clip, so the fill is limited by the device's clip alone.
  // Backgrounds have to come first, as later steps paint over them. `clip` is a copy, and
  // narrowing it does not affect the caller.
  if (opt.opaqueRect) FillSurfaceRect(surf, clip, *opt.opaqueRect, colours.background);
  if (opt.clipRect) {
    clip = CombineRegions(clip, Region::FromRect(opt.clipRect->left, opt.clipRect->top, opt.clipRect->right,
                                                 opt.clipRect->bottom),
                          RegionOp::kAnd);
  }
  const std::vector<int> adv = Advances(s, text, opt.dx);
  int width = 0;
  for (int a : adv) width += a;
  if (opt.cellBackground) FillSurfaceRect(surf, clip, RECT{x, top, x + width, top + s.tm.tmHeight}, colours.background);
  const std::uint32_t colour = colours.text;
  // GlyphOf measures its top from the baseline, so the cell's top edge is moved down by the
  // ascent.
  const int baseline = top + s.tm.tmAscent;
  int pen = x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    DrawGlyph(surf, clip, GlyphOf(s, static_cast<unsigned char>(text[i])), pen, baseline, colour);
    // The default index of -1 matches no character.
    if (static_cast<int>(i) == opt.prefixIndex) {
      const int uy = baseline + s.underlineOffset;
      FillSurfaceRect(surf, clip, RECT{pen, uy, pen + adv[i], uy + s.underlineThickness}, colour);
    }
    pen += adv[i];
  }
  // One line from the start to the final pen position, so that it has no gaps between characters.
  if (s.tm.tmUnderlined) {
    const int uy = baseline + s.underlineOffset;
    FillSurfaceRect(surf, clip, RECT{x, uy, pen, uy + s.underlineThickness}, colour);
  }
  if (s.tm.tmStruckOut) {
    // The strike offset counts upward, so it is subtracted where the underline offset was added.
    const int sy = baseline - s.strikeOffset;
    FillSurfaceRect(surf, clip, RECT{x, sy, pen, sy + s.underlineThickness}, colour);
  }
}

RunColours ColoursOf(const Dc& dc) {
  return RunColours{ColourToPixel(dc, dc.st.textColour), ColourToPixel(dc, dc.st.bkColour)};
}

// Without a target surface nothing is drawn and no error is reported; callers that must fail check
// TargetSurface themselves.
void DrawRun(Dc& dc, const Sized& s, std::string_view text, int x, int top, const RunOptions& opt) {
  if (PixelSurface* surf = TargetSurface(dc)) DrawRunOn(*surf, EffectiveClip(dc), s, text, x, top, opt, ColoursOf(dc));
}

// ---------------------------------------------------------------------------
// Rotated text (lfEscapement, tenths of a degree counter-clockwise)
//
// The run is drawn upright into a scratch surface that first receives the
// pixels it will land on, then each destination pixel takes the scratch
// pixel under its centre turned back. Quarter turns use exact integer
// arithmetic, so they move upright pixels one for one.

struct Rotation {
  // `ic` and `is` are meant to be read only when `quarter` is set. The sines are for
  // counter-clockwise angles on a surface whose y grows downward.
  int tenths;  // 0 to 3599
  double c;
  double s;
  bool quarter;
  int ic;  // cos and sin of a quarter turn
  int is;
};

Rotation RotationOf(int escapement) {
  Rotation r{};
  // The remainder of a negative number is negative in C++, so 3600 is added and the remainder
  // taken again: -900 becomes 2700.
  r.tenths = ((escapement % 3600) + 3600) % 3600;
  const double radians = r.tenths * 3.14159265358979323846 / 1800.0;
  r.c = std::cos(radians);
  r.s = std::sin(radians);
  r.quarter = r.tenths % 900 == 0;
  // At 900 tenths this picks cosine 0 and sine 1 exactly, where std::cos would leave a tiny
  // remainder.
  static const int kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
  r.ic = kCos[r.tenths / 900 % 4];
  r.is = kSin[r.tenths / 900 % 4];
  return r;
}

// Halves and rounds toward minus infinity. Plain division would turn -3 into -1; here it is -((3 +
// 1) / 2) = -2. Pixels left of or above the reference need this to land in the right cell.
long long FloorHalf(long long twice) { return twice >= 0 ? twice / 2 : -((-twice + 1) / 2); }

// The upright pixel (relative to the reference point) whose area holds the
// centre of destination pixel (dx, dy), also relative to the reference.
POINT UprightPixel(const Rotation& r, int dx, int dy) {
  if (r.quarter) {
    // Twice the pixel centre, so that dx + 0.5 stays an integer. At 900 tenths, destination (0,-5)
    // gives a2 = 1 and b2 = -9, hence upright pixel (FloorHalf(9), FloorHalf(1)) = (4,0): the text
    // runs upward.
    const long long a2 = 2LL * dx + 1, b2 = 2LL * dy + 1;
    return POINT{static_cast<LONG>(FloorHalf(a2 * r.ic - b2 * r.is)),
                 static_cast<LONG>(FloorHalf(a2 * r.is + b2 * r.ic))};
  }
  // Other angles turn the centre back in floating point. Two destination pixels may then share one
  // upright pixel.
  const double a = dx + 0.5, b = dy + 0.5;
  return POINT{static_cast<LONG>(std::floor(a * r.c - b * r.s)), static_cast<LONG>(std::floor(a * r.s + b * r.c))};
}

// The destination box (relative to the reference) that an upright box turns into.
RECT TurnedBox(const Rotation& r, const RECT& box) {
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (double u : {static_cast<double>(box.left), static_cast<double>(box.right)})
    for (double v : {static_cast<double>(box.top), static_cast<double>(box.bottom)}) {
      // The forward turn, the reverse of UprightPixel. At 900 tenths the corner (10,0) goes to
      // (0,-10), ten rows up.
      const double x = u * r.c + v * r.s, y = -u * r.s + v * r.c;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  // A pixel more each way for other angles, whose pixel centres round either way.
  const LONG margin = r.quarter ? 0 : 1;
  // The nudge of 1e-9 absorbs rounding noise in the corners, which would otherwise push an exact
  // edge out by a whole pixel.
  return RECT{static_cast<LONG>(std::floor(minX + 1e-9)) - margin, static_cast<LONG>(std::floor(minY + 1e-9)) - margin,
              static_cast<LONG>(std::ceil(maxX - 1e-9)) + margin, static_cast<LONG>(std::ceil(maxY - 1e-9)) + margin};
}

// (left, top): the upright cell's corner relative to the reference point `ref` (surface pixels).
void DrawTurnedRun(Dc& dc, const Sized& s, std::string_view text, POINT ref, int left, int top, RunOptions opt,
                   int escapement) {
  PixelSurface* surf = TargetSurface(dc);
  if (!surf) return;
  const RunColours colours = ColoursOf(dc);
  Region clip = EffectiveClip(dc);
  // The rectangle options of ExtTextOut stay unturned.
  if (opt.opaqueRect) FillSurfaceRect(*surf, clip, *opt.opaqueRect, colours.background);
  if (opt.clipRect) {
    clip = CombineRegions(
        clip, Region::FromRect(opt.clipRect->left, opt.clipRect->top, opt.clipRect->right, opt.clipRect->bottom),
        RegionOp::kAnd);
  }
  // Both were applied above in surface pixels. Passed on, they would be read as scratch
  // coordinates by DrawRunOn.
  opt.opaqueRect = opt.clipRect = nullptr;
  // The upright box: the cell and every glyph's ink.
  const std::vector<int> adv = Advances(s, text, opt.dx);
  int pen = left;
  RECT box{left, top, left, top + s.tm.tmHeight};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = GlyphOf(s, static_cast<unsigned char>(text[i]));
    const int baseline = top + s.tm.tmAscent;
    // The pen itself and the ink are both counted: a glyph may reach left of its pen, and negative
    // advances in `dx` can move the pen back.
    box.left = std::min<LONG>(box.left, std::min(pen, pen + g.left));
    box.right = std::max<LONG>(box.right, std::max(pen + adv[i], pen + g.left + g.width));
    box.top = std::min<LONG>(box.top, baseline - g.top);
    box.bottom = std::max<LONG>(box.bottom, baseline - g.top + g.rows);
    pen += adv[i];
  }
  // The last pen position belongs in the box as well, since underline and strike-out run up to it.
  box.left = std::min<LONG>(box.left, pen);
  box.right = std::max<LONG>(box.right, pen);
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;
  // Upright pixels with no counterpart on the surface keep the background colour.
  std::vector<std::uint32_t> scratch(static_cast<std::size_t>(w) * h, colours.background);
  const Rotation r = RotationOf(escapement);
  RECT turned = TurnedBox(r, box);
  OffsetRect(&turned, ref.x, ref.y);
  RECT onSurface{0, 0, surf->width, surf->height};
  // After this `turned` lies inside the surface, which the direct pixel reads and writes below
  // depend on.
  if (!IntersectRect(&turned, &turned, &onSurface)) return;
  auto scratchIndex = [&](int x, int y) -> std::ptrdiff_t {
    const POINT u = UprightPixel(r, x - ref.x, y - ref.y);
    // A turned box also encloses corners that the upright box does not cover; -1 marks those
    // pixels, and they are skipped.
    if (u.x < box.left || u.x >= box.right || u.y < box.top || u.y >= box.bottom) return -1;
    return static_cast<std::ptrdiff_t>(u.y - box.top) * w + (u.x - box.left);
  };
  for (int y = turned.top; y < turned.bottom; ++y)
    for (int x = turned.left; x < turned.right; ++x)
      if (const std::ptrdiff_t i = scratchIndex(x, y); i >= 0)
        scratch[i] = surf->pixels[static_cast<std::ptrdiff_t>(y) * surf->stride + x];
  // Compared against after drawing, so that only pixels the text changed are written back. Where
  // several destination pixels share a scratch pixel, copying everything would smear the old
  // picture.
  const std::vector<std::uint32_t> before = scratch;
  PixelSurface upright{scratch.data(), w, h, w};
  // Drawn at an offset because box.left, box.top is pixel 0,0 of the scratch surface. The cell
  // background, underline and strike-out turn with the text this way.
  DrawRunOn(upright, Region::FromRect(0, 0, w, h), s, text, left - box.left, top - box.top, opt, colours);
  for (const RECT& c : clip.rects) {
    RECT part;
    // Reading used the whole turned box, but writing is held to the clip.
    if (!IntersectRect(&part, &c, &turned)) continue;
    NoteDamage(*surf, part);
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x)
        if (const std::ptrdiff_t i = scratchIndex(x, y); i >= 0 && scratch[i] != before[i])
          surf->pixels[static_cast<std::ptrdiff_t>(y) * surf->stride + x] = scratch[i];
  }
}

// A negative count means the text ends at its terminator. Null gives an empty view whatever the
// count.
std::string_view TextOf(LPCSTR text, int count) {
  if (!text) return {};
  return count < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(count));
}


// ---------------------------------------------------------------------------
// DrawText layout

struct Line {
  std::string text;
  // Index into `text` after the prefixes are gone, or -1 for no underline.
  int prefixIndex = -1;
};

// Removes '&' prefixes: "&&" is a literal '&', "&x" underlines x.
Line StripPrefix(std::string_view in, bool underline) {
  Line line;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // "E&xit && go" becomes "Exit & go" with index 1. When several characters are marked, the last
    // one gets the underline.
    if (in[i] == '&' && i + 1 < in.size()) {
      ++i;
      // The character has not been appended yet, so the current size is its future index.
      if (in[i] != '&' && underline) line.prefixIndex = static_cast<int>(line.text.size());
    } else if (in[i] == '&') {
      // A single '&' at the very end marks nothing and is dropped.
      continue;
    }
    line.text.push_back(in[i]);
  }
  return line;
}

// "\r\n" counts as one break, a lone '\r' or '\n' as one each. The last piece is added even when
// empty, so empty text gives one empty line and a trailing break gives an empty line after it.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(text[i]);
    }
  }
  lines.push_back(cur);
  return lines;
}

// Breaks a line at blanks so that each piece fits `width` where it can; a
// word wider than the box stays whole on its own line.
std::vector<std::string> WrapLine(const Sized& s, const std::string& line, int width) {
  std::vector<std::string> out;
  std::string current;
  std::size_t pos = 0;
  // Runs up to and including line.size(), so that an empty line still passes through once. For "ab
  // cd" pos goes 0, 3, 6 and stops.
  while (pos <= line.size()) {
    std::size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(pos, end - pos);
    pos = end + 1;
    // Skips the empty words between neighbouring blanks, so a run of blanks becomes a single one
    // in the rebuilt line.
    if (word.empty() && end < line.size()) continue;
    const std::string candidate = current.empty() ? word : current + " " + word;
    // An empty `current` takes the word whatever its width, which is how a word too wide for the
    // box gets a line to itself.
    if (current.empty() || Width(s, candidate) <= width) {
      current = candidate;
    } else {
      out.push_back(current);
      current = word;
    }
  }
  out.push_back(current);
  return out;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Shortens a line that is wider than `width`, ending it (or, for paths,
// breaking its middle) with "...". Word ellipsis cuts after a whole word
// while one fits.
std::string Ellipsize(const Sized& s, const std::string& line, int width, UINT format) {
  // Text that fits comes back unchanged; DrawTextA compares the strings to see whether anything
  // was cut.
  if (Width(s, line) <= width) return line;
  const std::string dots = "...";
  if (format & DT_PATH_ELLIPSIS) {
    const std::size_t sep = line.find_last_of("\\/");
    if (sep != std::string::npos && sep > 0) {
      // The last separator and the file name are kept, and the part before them loses characters
      // from its end: "C:\dir\file.txt" may become "C:\d...\file.txt".
      const std::string tail = line.substr(sep);
      for (std::size_t keep = sep; keep-- > 0;) {
        const std::string candidate = line.substr(0, keep) + dots + tail;
        if (Width(s, candidate) <= width) return candidate;
      }
      // Even "..." and the file name are too wide, so the end is cut as well. Passing only
      // DT_END_ELLIPSIS keeps the call from coming back to this branch.
      return Ellipsize(s, dots + tail, width, DT_END_ELLIPSIS);
    }
  }
  if (format & DT_WORD_ELLIPSIS) {
    // Tries the blanks from right to left. Since cut is above 0 here, cut - 1 cannot wrap around.
    for (std::size_t cut = line.rfind(' '); cut != std::string::npos && cut > 0; cut = line.rfind(' ', cut - 1)) {
      const std::string head = TrimRight(line.substr(0, cut));
      if (!head.empty() && Width(s, head + dots) <= width) return head + dots;
    }
  }
  // Used for the end ellipsis, and also when no whole word or path separator helped. Blanks before
  // the dots are trimmed, and the last try is the dots alone.
  for (std::size_t keep = line.size(); keep-- > 0;) {
    const std::string head = TrimRight(line.substr(0, keep));
    if (Width(s, head + dots) <= width) return head + dots;
  }
  // Returned even when the box is narrower than the dots.
  return dots;
}

// ---------------------------------------------------------------------------
// Native outlines: FreeType's contours in the TrueType record form

// Font units to 16.16 at the font's pixel size, rounded to nearest.
POINTFX ToFixed(const Sized& s, FT_Vector v, int ppemX, int ppemY) {
  auto fix = [&](long units, int ppem) {
    // 64 bits, because units times pixels times 65536 soon exceeds 32.
    const long long scaled = static_cast<long long>(units) * ppem * 65536;
    const long long half = s.upem / 2;
    const long long value = scaled >= 0 ? (scaled + half) / s.upem : -((-scaled + half) / s.upem);
    FIXED f;
    // The fraction counts upward from the whole part, for negative numbers too. -100 units at 16
    // pixels and 2048 per em give -51200, stored as value -1 and fract 14336, which is -0.78125.
    f.fract = static_cast<WORD>(value & 0xFFFF);
    f.value = static_cast<short>(value >> 16);
    return f;
  };
  return {fix(v.x, ppemX), fix(v.y, ppemY)};
}

// Copies the bytes as they lie in memory, so the structures passed in must already have the layout
// of the record format.
void Append(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// Writes curve records to the end of `out`, starting a new one when the point type changes.
// Nothing else may be appended between its points, since a record's points must follow each other.
struct CurveBuilder {
  std::vector<std::uint8_t>& out;
  // An offset rather than a pointer, because `out` may reallocate as it grows.
  std::size_t curveAt = 0;
  WORD type = 0;
  // Points in the open record; 0 means that none is open.
  WORD count = 0;

  void Point(WORD wanted, const POINTFX& p) {
    if (count == 0 || type != wanted) Start(wanted);
    Append(out, &p, sizeof p);
    ++count;
    // The count is the second 16-bit word of the record and is updated after each point, so the
    // bytes are complete at any moment. memcpy is used because the offset need not be aligned.
    std::memcpy(out.data() + curveAt + 2, &count, 2);
  }
  void Start(WORD wanted) {
    curveAt = out.size();
    type = wanted;
    count = 0;
    const WORD head[2] = {wanted, 0};
    Append(out, head, sizeof head);
  }
  // Only forgets the record. The next point starts a new one, even if it has the same type.
  void End() { count = 0; }
};

// One contour as a polygon header and its curve records. The polygon starts
// on an on-curve point; a run of on-curve points is a line record and a run
// of off-curve points with the on-curve point ending it a quadratic record.
// The closing line back to the start is implied; a closing curve is written.
void AppendContour(std::vector<std::uint8_t>& out, const Sized& s, const FT_Outline& o, int first, int last,
                   int ppemX, int ppemY) {
  const int n = last - first + 1;
  // A single point outlines no area and gets no header.
  if (n < 2) return;
  auto on = [&](int k) { return (FT_CURVE_TAG(o.tags[first + k]) & FT_CURVE_TAG_ON) != 0; };
  auto cubic = [&](int k) { return FT_CURVE_TAG(o.tags[first + k]) == FT_CURVE_TAG_CUBIC; };
  auto at = [&](int k) { return o.points[first + k]; };
  int start = -1;
  for (int k = 0; k < n; ++k)
    if (on(k)) {
      start = k;
      break;
    }
  FT_Vector startPoint;
  int begin = 0;  // the first point after the start, in contour order
  if (start < 0) {
    // Every point off the curve: the start is the implied midpoint of the last and first.
    startPoint = {(at(n - 1).x + at(0).x) / 2, (at(n - 1).y + at(0).y) / 2};
    begin = 0;
  } else {
    startPoint = at(start);
    begin = start + 1;
  }
  const std::size_t headerAt = out.size();
  // The size field is 0 for now and filled in at the end, once the curves are written.
  TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, ToFixed(s, startPoint, ppemX, ppemY)};
  Append(out, &header, sizeof header);
  CurveBuilder curve{out};
  // An on-curve start is already in the header and is left out of the walk. An implied midpoint is
  // not a point of the contour, so all n points remain.
  const int steps = start < 0 ? n : n - 1;
  for (int j = 0; j < steps; ++j) {
    const int k = (begin + j) % n;
    const WORD type = on(k) ? TT_PRIM_LINE : (cubic(k) ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE);
    const bool afterCurve = curve.count > 0 && curve.type != TT_PRIM_LINE;
    // For the points on A, off B, on C, on D the header holds A, B opens a quadratic record, C
    // ends it, and D goes into a line record. The record takes the type of the open curve, as C
    // itself is an on-curve point.
    if (on(k) && afterCurve) {
      curve.Point(curve.type, ToFixed(s, at(k), ppemX, ppemY));  // the curve's end point
      curve.End();
      continue;
    }
    curve.Point(type, ToFixed(s, at(k), ppemX, ppemY));
  }
  // A curve still open ends at the start point.
  if (curve.count > 0 && curve.type != TT_PRIM_LINE) curve.Point(curve.type, header.pfxStart);
  // The size covers the header and all curve records of this contour, so a reader can step to the
  // next one.
  const DWORD cb = static_cast<DWORD>(out.size() - headerAt);
  std::memcpy(out.data() + headerAt, &cb, sizeof cb);
}

// Loads the glyph of a code point unscaled and unhinted; null when the face has none to give.
const FT_Outline* LoadOutline(const Sized& s, FT_ULong codePoint) {
  // A character that the font does not map has index 0, which loads the missing-glyph shape
  // instead of failing.
  const FT_UInt index = FT_Get_Char_Index(s.face, codePoint);
  if (FT_Load_Glyph(s.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  if (s.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  // Points into the face's single glyph slot, so the outline and the slot's metrics last only
  // until the next glyph is loaded from this face.
  return &s.face->glyph->outline;
}

// The glyph's contours in record form; `loaded` tells whether the face gave
// the glyph at all (its slot then holds the glyph's metrics).
std::vector<std::uint8_t> NativeOutline(const Sized& s, FT_ULong codePoint, bool& loaded) {
  std::vector<std::uint8_t> out;
  const FT_Outline* o = LoadOutline(s, codePoint);
  loaded = o != nullptr;
  if (!o) return out;
  int first = 0;
  for (int c = 0; c < o->n_contours; ++c) {
    // FreeType stores the index of each contour's last point, so the next contour begins one after
    // it.
    const int last = o->contours[c];
    AppendContour(out, s, *o, first, last, s.ppemX, s.ppemY);
    first = last + 1;
  }
  return out;
}

}  // namespace

// `out` is written only on success.
bool FontMetrics(Dc& dc, TEXTMETRICA* out) {
  Sized s;
  if (!ResolveDc(dc, s)) return false;
  *out = s.tm;
  return true;
}

}  // namespace pl3::gdi

using namespace pl3::gdi;
using pl3::PixelSurface;

// ---------------------------------------------------------------------------
// Fonts

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  Font* f = new Font;
  f->lf = *lf;
  // The caller's name may fill the whole array; GetTextFaceA and Resolve bound their reads, and
  // this ends the string for other readers.
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  Register(f);
  return ToHandle<HFONT>(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  // Zeroed first, so the strncpy below, which stops one short of the array's size, leaves a
  // terminated name. A null `face` leaves it empty, and FamilyOf then goes by pitch and family.
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Reduced to 0 or 1 because Resolve packs the three style flags into one number with weights 4,
  // 2 and 1.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// ---------------------------------------------------------------------------
// Glyph outlines and exact widths

DWORD GetGlyphOutlineW(HDC handle, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* matrix) {
  Dc* dc = GetDc(handle);
  Sized s;
  if (!dc || format != GGO_NATIVE || !matrix || !ResolveDc(*dc, s)) return GDI_ERROR;
  bool loaded = false;
  // Has to come before the metrics are read: it leaves the glyph in the face's slot, unscaled.
  const std::vector<std::uint8_t> outline = NativeOutline(s, ch, loaded);
  // Cleared even when the glyph could not be loaded, so the caller does not see old values.
  if (metrics) *metrics = GLYPHMETRICS{};
  if (metrics && loaded) {
    const FT_Glyph_Metrics& m = s.face->glyph->metrics;
    // The glyph was loaded in font units, so its metrics still need scaling, across by ppemX and
    // down by ppemY.
    metrics->gmBlackBoxX = static_cast<UINT>(Scale(m.width, s.ppemX, s.upem));
    metrics->gmBlackBoxY = static_cast<UINT>(Scale(m.height, s.ppemY, s.upem));
    metrics->gmptGlyphOrigin = {Scale(m.horiBearingX, s.ppemX, s.upem), Scale(m.horiBearingY, s.ppemY, s.upem)};
    metrics->gmCellIncX = static_cast<short>(Scale(m.horiAdvance, s.ppemX, s.upem));
  }
  // Without a buffer the call reports the bytes needed. A glyph with no contours, such as a blank,
  // reports 0, which is not an error.
  if (!buffer || size == 0) return static_cast<DWORD>(outline.size());
  if (size < outline.size()) return GDI_ERROR;
  if (!outline.empty()) std::memcpy(buffer, outline.data(), outline.size());
  return static_cast<DWORD>(outline.size());
}

BOOL GetCharABCWidthsFloatA(HDC handle, UINT first, UINT last, ABCFLOAT* out) {
  Dc* dc = GetDc(handle);
  Sized s;
  if (!dc || !out || last < first || last > 0xFF || !ResolveDc(*dc, s)) return FALSE;
  // Widths here keep their fractions, unlike Advance, which rounds to whole pixels.
  const float scale = static_cast<float>(s.ppemX) / static_cast<float>(s.upem);
  for (UINT c = first; c <= last; ++c) {
    ABCFLOAT& abc = out[c - first];
    abc = ABCFLOAT{};
    // A character that cannot be loaded keeps zero widths, and the rest of the range is still
    // filled.
    if (!LoadOutline(s, CodePoint(static_cast<unsigned char>(c)))) continue;
    const FT_Glyph_Metrics& m = s.face->glyph->metrics;
    abc.abcfA = static_cast<float>(m.horiBearingX) * scale;
    abc.abcfB = static_cast<float>(m.width) * scale;
    // What remains of the advance, so A + B + C is the full advance. A bearing of 100, a width of
    // 900 and an advance of 1100 leave 100; ink that hangs over the cell makes it negative.
    abc.abcfC = static_cast<float>(m.horiAdvance - m.horiBearingX - m.width) * scale;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Enumeration

namespace {

struct CatalogueFace {
  const char* name;
  BYTE pitchAndFamily;
};

// Faces the mapping above knows by name, in name order.
constexpr CatalogueFace kCatalogue[] = {
    {"Arial", VARIABLE_PITCH | FF_SWISS},           {"Courier New", FIXED_PITCH | FF_MODERN},
    {"DejaVu Sans", VARIABLE_PITCH | FF_SWISS},     {"DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},    {"Liberation Mono", FIXED_PITCH | FF_MODERN},
    {"Liberation Sans", VARIABLE_PITCH | FF_SWISS}, {"Liberation Serif", VARIABLE_PITCH | FF_ROMAN},
    {"MS Sans Serif", VARIABLE_PITCH | FF_SWISS},   {"Tahoma", VARIABLE_PITCH | FF_SWISS},
    {"Times New Roman", VARIABLE_PITCH | FF_ROMAN},
};

void CopyName(BYTE* out, std::size_t size, const std::string& name) {
  // Clearing the field first supplies the terminator, as at most size - 1 bytes are copied.
  std::memset(out, 0, size);
  std::memcpy(out, name.data(), std::min(name.size(), size - 1));
}

}  // namespace

int EnumFontFamiliesExA(HDC, LOGFONTA* font, FONTENUMPROCA proc, LPARAM param, DWORD) {
  if (!font || !proc) return 0;
  // Only Western text is offered. For other character sets the callback is not called, and the
  // result is 1.
  if (font->lfCharSet != DEFAULT_CHARSET && font->lfCharSet != ANSI_CHARSET) return 1;
  const std::string asked(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
  struct Style {
    const char* name;
    LONG weight;
    BYTE italic;
    DWORD flags;
  };
  static const Style kStyles[] = {{"Regular", FW_NORMAL, 0, NTM_REGULAR},
                                  {"Bold", FW_BOLD, 0, NTM_BOLD},
                                  {"Italic", FW_NORMAL, 1, NTM_ITALIC},
                                  {"Bold Italic", FW_BOLD, 1, NTM_BOLD | NTM_ITALIC}};
  int result = 1;
  for (const CatalogueFace& face : kCatalogue) {
    if (!asked.empty() && !pl3::EqualsNoCase(asked, face.name)) continue;
    for (const Style& style : kStyles) {
      ENUMLOGFONTEXA elf{};
      LOGFONTA& lf = elf.elfLogFont;
      lf.lfWeight = style.weight;
      lf.lfItalic = style.italic;
      lf.lfCharSet = ANSI_CHARSET;
      lf.lfOutPrecision = 3;  // OUT_STROKE_PRECIS, as TrueType faces report
      lf.lfClipPrecision = 2;
      lf.lfQuality = 1;
      lf.lfPitchAndFamily = face.pitchAndFamily;
      std::strncpy(lf.lfFaceName, face.name, LF_FACESIZE - 1);
      const std::string full = style.flags == NTM_REGULAR ? face.name : std::string(face.name) + " " + style.name;
      CopyName(elf.elfFullName, sizeof elf.elfFullName, full);
      CopyName(elf.elfStyle, sizeof elf.elfStyle, style.name);
      CopyName(elf.elfScript, sizeof elf.elfScript, "Western");
      NEWTEXTMETRICEXA ntm{};
      Sized sized;
      // When no font file opens, the face is still reported, with zero metrics.
      if (Resolve(lf, sized)) {
        ntm.ntmTm.tm = sized.tm;
        ntm.ntmTm.ntmSizeEM = static_cast<UINT>(sized.upem);
        ntm.ntmTm.ntmCellHeight = static_cast<UINT>(sized.tm.tmHeight);
        ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(sized.tm.tmAveCharWidth);
      }
      // Replaces the value taken from the file, so the reported pitch and family follow the
      // catalogue even when a substitute face was opened.
      ntm.ntmTm.tm.tmPitchAndFamily = static_cast<BYTE>((face.pitchAndFamily & FIXED_PITCH ? 0 : 1) | 2 | 4 |
                                                        (face.pitchAndFamily & 0xF0));
      ntm.ntmTm.ntmFlags = style.flags;
      ntm.ntmFontSig.fsCsb[0] = 1;  // Latin 1
      // The log font is the first member of the larger structure, so a callback can reach the full
      // name and style through the same pointer.
      result = proc(&elf.elfLogFont, &ntm.ntmTm.tm, TRUETYPE_FONTTYPE, param);
      // A callback ends the enumeration by returning 0. Otherwise the result is what the last call
      // returned.
      if (result == 0) return 0;
      // Without a name each family is reported once, as Regular; with a name all four styles are.
      if (asked.empty()) break;  // one entry per family
    }
  }
  return result;
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* out) {
  Dc* dc = GetDc(handle);
  if (!dc || !out) return FALSE;
  return FontMetrics(*dc, out);
}

int GetTextFaceA(HDC handle, int size, LPSTR out) {
  Dc* dc = GetDc(handle);
  if (!dc) return 0;
  // Reports the name the font was created with, not the installed file that stands in for it.
  const Font* f = dc->st.font ? dc->st.font : DefaultFont();
  const int len = static_cast<int>(strnlen(f->lf.lfFaceName, LF_FACESIZE));
  // The length asked for includes the terminator, but the count returned after copying does not.
  // "Arial" gives 6 without a buffer, 5 with enough room, and 3 for a size of 4, which holds
  // "Ari".
  if (!out) return len + 1;
  if (size <= 0) return 0;
  const int n = std::min(len, size - 1);
  std::memcpy(out, f->lf.lfFaceName, n);
  out[n] = '\0';
  return n;
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int count, SIZE* out) {
  Dc* dc = GetDc(handle);
  Sized s;
  if (!dc || !out || (count > 0 && !text) || !ResolveDc(*dc, s)) return FALSE;
  // A negative count is raised to 0 here, because TextOf would take it to mean reading up to the
  // terminator.
  out->cx = Width(s, TextOf(text, std::max(count, 0)));
  out->cy = s.tm.tmHeight;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Text output

BOOL ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const INT* dx) {
  Dc* dc = GetDc(handle);
  Sized s;
  if (!dc || (count > 0 && !text) || !ResolveDc(*dc, s)) return FALSE;
  // Checked before the current position is touched, so a call that fails does not move it.
  if (!TargetSurface(*dc)) return FALSE;
  const std::string_view str = TextOf(text, static_cast<int>(count));
  int width = 0;
  for (int a : Advances(s, str, dx)) width += a;
  const UINT align = dc->st.textAlign;
  // The stored position replaces the caller's x and y.
  if (align & TA_UPDATECP) {
    x = dc->st.position.x;
    y = dc->st.position.y;
  }
  // Held in 64 bits so that subtracting the width or height from an extreme coordinate cannot
  // overflow.
  long long left = x;
  // TA_CENTER contains the bit of TA_RIGHT, so it must be compared whole and tested first. The
  // same goes for TA_BASELINE and TA_BOTTOM below.
  if ((align & TA_CENTER) == TA_CENTER) {
    left = static_cast<long long>(x) - width / 2;
  } else if (align & TA_RIGHT) {
    left = static_cast<long long>(x) - width;
  }
  long long top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top = static_cast<long long>(y) - s.tm.tmAscent;
  } else if (align & TA_BOTTOM) {
    top = static_cast<long long>(y) - s.tm.tmHeight;
  }
  const Font* font = dc->st.font ? dc->st.font : DefaultFont();
  const int escapement = font->lf.lfEscapement % 3600;
  if (align & TA_UPDATECP) {
    // Centred text leaves the position where it was; right-aligned text moves it backwards.
    if ((align & TA_CENTER) != TA_CENTER) {
      // The current position moves along the (turned) baseline.
      const long long along = (align & TA_RIGHT) ? -width : width;
      const Rotation r = RotationOf(escapement);
      dc->st.position.x = ClampCoord(x + std::llround(along * r.c));
      // Subtracted because y grows downward while the angle runs counter-clockwise. A run 40 wide
      // at 900 tenths leaves x alone and lowers y by 40.
      dc->st.position.y = ClampCoord(y - std::llround(along * r.s));
    }
  }
  RECT surfaceRc{};
  if (rc) surfaceRc = ToSurfaceRect(*dc, *rc);
  RunOptions opt;
  // Both options share one rectangle, and `surfaceRc` lives until the drawing below is done.
  opt.opaqueRect = (rc && (options & ETO_OPAQUE)) ? &surfaceRc : nullptr;
  opt.clipRect = (rc && (options & ETO_CLIPPED)) ? &surfaceRc : nullptr;
  opt.cellBackground = dc->st.bkMode == OPAQUE;
  opt.dx = dx;
  // A full turn has become 0 above and takes the direct path, which needs no scratch surface.
  if (escapement != 0) {
    const POINT ref = ToSurface(*dc, x, y);
    // The text turns about (x, y), so the cell's corner is passed as an offset from that point and
    // alignment is applied before the turn.
    DrawTurnedRun(*dc, s, str, ref, static_cast<int>(left - x), static_cast<int>(top - y), opt, escapement);
    return TRUE;
  }
  const POINT p = ToSurface(*dc, left, top);
  DrawRun(*dc, s, str, p.x, p.y, opt);
  return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  // A negative count would become a huge number in the cast to UINT.
  if (count < 0) return FALSE;
  return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextA(HDC handle, LPCSTR text, int count, RECT* rc, UINT format) {
  Dc* dc = GetDc(handle);
  Sized s;
  if (!dc || !rc || !text || !ResolveDc(*dc, s)) return 0;
  const std::string_view str = TextOf(text, count);
  // 64-bit arithmetic before the clamp, since right - left may not fit in an int.
  const int boxWidth = ClampCoord(static_cast<long long>(rc->right) - rc->left);
  const int lineHeight = s.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? s.tm.tmExternalLeading : 0);
  const bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);

  std::vector<std::string> raw;
  if (format & DT_SINGLELINE) {
    raw.emplace_back(str);
    // Line breaks turn into blanks, one per character, so "\r\n" leaves two.
    for (char& c : raw.back()) {
      if (c == '\r' || c == '\n') c = ' ';
    }
  } else {
    raw = SplitLines(str);
  }
  std::vector<Line> lines;
  for (const std::string& r : raw) {
    std::string expanded;
    for (char c : r) {
      if (c == '\t' && (format & DT_EXPANDTABS)) {
        // A tab becomes eight blanks wherever it stands; there are no tab stops. This comes before
        // measuring, so the widths include it.
        expanded += "        ";
      } else {
        expanded.push_back(c);
      }
    }
    const bool prefixes = !(format & DT_NOPREFIX);
    // DT_HIDEPREFIX still removes the '&' characters but records no underline. With DT_NOPREFIX
    // they stay in the text.
    Line stripped = prefixes ? StripPrefix(expanded, !(format & DT_HIDEPREFIX)) : Line{expanded, -1};
    std::vector<std::string> pieces;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) pieces = WrapLine(s, stripped.text, boxWidth);
    // A line that needed no break is taken from `stripped`, not from WrapLine, which also
    // preserves its runs of blanks.
    if (pieces.size() > 1) {
      for (std::string& piece : pieces) lines.push_back(Line{std::move(piece), -1});
    } else {
      lines.push_back(std::move(stripped));  // unbroken: keeps its mnemonic underline
    }
  }
  int widest = 0;
  for (Line& line : lines) {
    if (ellipsis) {
      const std::string shortened = Ellipsize(s, line.text, boxWidth, format);
      // A cut line drops its underline, since the index may no longer point at the same character.
      if (shortened != line.text) line = Line{shortened, -1};
    }
    widest = std::max(widest, Width(s, line.text));
  }
  const int total = lineHeight * static_cast<int>(lines.size());
  // Only right and bottom are changed and nothing is drawn. This comes before the surface check,
  // so measuring works without a target.
  if (format & DT_CALCRECT) {
    rc->right = ClampCoord(static_cast<long long>(rc->left) + widest);
    rc->bottom = ClampCoord(static_cast<long long>(rc->top) + total);
    return total;
  }
  long long top = rc->top;
  // Vertical placement applies to single lines only; other text starts at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      // A box 30 high and a line of 16 start it 7 below the top. A line taller than the box starts
      // above it, and the clip then cuts both ends.
      top = rc->top + (static_cast<long long>(rc->bottom) - rc->top - lineHeight) / 2;
    } else if (format & DT_BOTTOM) {
      top = static_cast<long long>(rc->bottom) - lineHeight;
    }
  }
  if (!TargetSurface(*dc)) return 0;
  const RECT clipRc = ToSurfaceRect(*dc, *rc);
  for (const Line& line : lines) {
    const int w = Width(s, line.text);
    long long left = rc->left;
    if (format & DT_CENTER) {
      // A box 100 wide and a line of 40 leave 30 on the left. The offset is negative when the line
      // is wider than the box.
      left = rc->left + (static_cast<long long>(boxWidth) - w) / 2;
    } else if (format & DT_RIGHT) {
      left = static_cast<long long>(rc->right) - w;
    }
    RunOptions opt;
    // `clipRc` is declared outside the loop, so the pointer is valid for all lines.
    opt.clipRect = (format & DT_NOCLIP) ? nullptr : &clipRc;
    opt.cellBackground = dc->st.bkMode == OPAQUE;
    opt.prefixIndex = line.prefixIndex;
    const POINT p = ToSurface(*dc, left, top);
    DrawRun(*dc, s, line.text, p.x, p.y, opt);
    top += lineHeight;
  }
  // `top` has moved past the last line by now, so this is the distance from the rectangle's top to
  // the text's bottom. In the example of 7 above 16 it is 23, where `total` would be 16.
  if (format & (DT_VCENTER | DT_BOTTOM)) return static_cast<int>(std::clamp(top - rc->top, -kCoordLimit, kCoordLimit));
  return total;
}
