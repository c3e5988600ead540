#pragma once
// The contour (milling) view: an MDI child of document kind 257 that shows a
// board's copper merged per side and its drills by size in drilling order.
// Each side is drawn into an off-screen bitmap of its own (top red, bottom
// blue); the top is ORed onto the bottom and the result copied to the
// window. The window's state block (CurrentWindowData, GWLP_USERDATA) holds
// the view's ContourState in its Contour field.
#include <cstdint>
#include <vector>

#include "output/contour_state.h"
#include "platform/user.h"

struct CurrentWindowData;
struct DisplayList;
struct Tower;

// ---- The window class and its creation -----------------------------------------------

// Registers "CONTOUR_CHILD" (CS_OWNDC | CS_BYTEALIGNCLIENT, 4 bytes of window
// data, icon 1331, no cursor, no background brush); 0 on failure.
ATOM RegisterContourViewClass(HINSTANCE instance);
// Opens a contour view of the display list through the MDI client (maximised
// when the active child is). Unless a stored item is being opened, the view's
// document is a duplicate of `source` or, without one, a new empty contour
// item under the store's root. The new window, or null.
HWND CreateContourView(HINSTANCE instance, const Tower* source, const DisplayList* list);
LRESULT CALLBACK ContourViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What CreateContourView hands the window with WM_MDICREATE.
struct ContourViewCreation {
  Tower* document;  // taken by the window (set to null when taken)
  const DisplayList* list;
};

// The state block of a new view from the creation record (document kind 257,
// defaults, the ten layers), initialised and stamped; null when it cannot be
// made. OpenContourWindowData is the same for a stored item: no groups, no
// drill groups, no source list.
CurrentWindowData* CreateContourWindowData(HWND window, ContourViewCreation* creation);
CurrentWindowData* OpenContourWindowData(HWND window, HDC dc, Tower* document);
// Frees the block made by either of the above with its ContourState.
void FreeContourWindowData(CurrentWindowData* block);

// The view's state: the block's ContourState, or null for a window that is
// not a contour view.
ContourState* ContourStateOf(const CurrentWindowData* block);
ContourState* ContourViewState(HWND window);

// ---- Fitting, zooming and scrolling ----------------------------------------------------

// Fits the top side's copper groups into the client area: the board box
// becomes the box of their vertices (empty when there are none, fitted as a
// width and height of 1), scroll 0, view flags 0, 1, 1, 1.
void FitContourView(HWND window, ContourState* state);
// The wheel: zoom by 1.2 (delta > 0) or by 1 / 1.2 about the client point,
// which the view and the mouse cursor then centre. The scale stops where one
// world unit would span more than 2^27 pixels or the board less than one.
void ZoomContourView(HWND window, ContourState* state, int delta, POINT cursor);
// The largest and smallest scale a wheel step may reach for the state's board.
constexpr double kContourMaxScale = 134217728.0;  // 2^27 pixels per world unit
bool ContourScaleAllowed(const ContourState& state, double scale);
// Horizontal range 0 .. (board width + 144000) x scale, page the client
// width, position scroll x; vertical likewise.
void UpdateContourScrollBars(HWND window, const ContourState* state);
// WM_HSCROLL and WM_VSCROLL: lines are a tenth of the page, pages nine
// tenths, the thumb its position; other codes change nothing.
void ScrollContourView(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ContourState* state);
// Replaces both sides' memory contexts and bitmaps by new ones of the client size.
void CreateContourBitmaps(HWND window, ContourState* state);
// Deselects and deletes both sides' bitmaps and contexts.
void FreeContourBitmaps(ContourState* state);

// ---- Painting ----------------------------------------------------------------------------

// World to pixels: (world - board corner) x scale + half the isolation gap
// in pixels - scroll, truncated and held within the platform's +-2^27.
struct ContourMapping {
  double x1;  // board corner, world units read as unsigned
  double y1;
  double scale;
  double half;  // gap x scale / 2
  double scrollX;
  double scrollY;
};
ContourMapping ContourMappingOf(const ContourState& state);
double ContourPixelX(const ContourMapping& map, double worldX);
double ContourPixelY(const ContourMapping& map, double worldY);
POINT ContourPixel(const ContourMapping& map, double worldX, double worldY);
// The world box the client rectangle shows.
pl3::Box ContourVisibleBox(const ContourState& state, const RECT& client);

// WM_PAINT: both sides drawn and combined into the window; 1.
int PaintContourView(HWND window, ContourState* state);
// Draws both sides into their bitmaps and combines them in the bottom one,
// which then holds the window's picture (PaintContourView copies it out).
void ComposeContourSides(ContourState* state, const RECT& rect);
// One side: its background (when the fill flag is set), copper, isolation
// strokes and isolation path, by the four layer indexes.
void DrawContourSide(HDC dc, const ContourState* state, const RECT& rect, const CopperGroup* groups,
                     COLORREF sideColour, std::uint32_t backgroundLayer, std::uint32_t traceLayer,
                     std::uint32_t isolationLayer, std::uint32_t pathLayer);
// Each contour filled as one GDI polygon, through the shared point buffer.
void FillPolygonContours(HDC dc, const ClipPolygon& polygon, const ContourMapping& map, std::vector<POINT>& buffer);
// Each contour drawn closed.
void DrawPolygonOutlines(HDC dc, const ClipPolygon& polygon, const ContourMapping& map);
// The drills of every group (black under R2_BLACK) and the dashed drilling path.
void DrawDrills(HDC dc, const ContourState* state, const RECT& rect);
// The direction arrow at the middle of a path segment (pixels).
void DrawPathArrow(HDC dc, double x1, double y1, double x2, double y2, double scale);
// The direction of the segment in degrees, 0 to 360 (0 for a point).
double SegmentAngle(double x1, double y1, double x2, double y2);
