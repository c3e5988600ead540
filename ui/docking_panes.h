// The docking framework's records and global state: one record type for
// every node of the docking tree (generic pane, splitter, tab group, the
// document area), the one global state of the single docking host (the
// frame), and the messages the pane windows, channel bars and the host
// exchange. The frame sees only app/ui_seams.h; the framework's own files
// (ui/docking*.cpp) and their tests see this.
#pragma once
#include <cstdint>
#include <vector>

#include "app/ui_seams.h"
#include "platform/user.h"
#include "platform/win_types.h"

struct ImageCache;

// Kinds of `DockingPane`.
constexpr std::uint32_t kPaneGeneric = 1;
constexpr std::uint32_t kPaneSplitter = 2;
constexpr std::uint32_t kPaneTabGroup = 3;
constexpr std::uint32_t kPaneDocument = 4;

// States.
constexpr std::uint32_t kPaneHidden = 0;
constexpr std::uint32_t kPaneDocked = 1;
constexpr std::uint32_t kPaneFloating = 2;
constexpr std::uint32_t kPaneTabbed = 4;

// Placement bits: shown in the tree, auto-hidden to one channel bar, shown in
// the slide-out window.
constexpr std::uint32_t kPlacementShown = 1;
constexpr std::uint32_t kPlacementLeft = 2;
constexpr std::uint32_t kPlacementRight = 4;
constexpr std::uint32_t kPlacementTop = 8;
constexpr std::uint32_t kPlacementBottom = 16;
constexpr std::uint32_t kPlacementAutoHide = kPlacementLeft | kPlacementRight | kPlacementTop | kPlacementBottom;
constexpr std::uint32_t kPlacementSlidOut = 32;

// Splitter sides: the edge at which the docked child lies (and which child).
constexpr std::uint32_t kSideTop = 1;     // first on top, height `size`
constexpr std::uint32_t kSideLeft = 2;    // first at the left, width `size`
constexpr std::uint32_t kSideBottom = 4;  // second at the bottom
constexpr std::uint32_t kSideRight = 8;   // second at the right
constexpr std::uint32_t kSideTab = 16;    // a drop behind a tab

// Layout pass modes.
constexpr int kLayoutPlace = 1;     // place the windows
constexpr int kLayoutCommit = 2;    // store the scaled sizes
constexpr int kLayoutResize = 3;    // sizes from the bar positions after a bar drag
constexpr int kLayoutMeasure = 4;   // like placing, without moving windows

constexpr int kSplitterBar = 4;       // the bar's thickness
constexpr int kPaneCaption = 22;      // a pane window's caption strip
constexpr int kTabStripHeight = 24;   // a tab group's strip along the bottom
constexpr int kChannelBarWidth = 20;  // a channel bar's thickness
constexpr int kDefaultPaneSize = 250;

// A floating pane's window.
constexpr DWORD kFloatingStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFloatingExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// Messages between the framework's windows and the host.
constexpr UINT kDockAutoHide = 1025;        // channel bar: auto-hide pane wParam; lParam non-zero: lay out after
constexpr UINT kDockGiveBack = 1026;        // channel bar: give back pane wParam; lParam 0 all, i + 1 member i
constexpr UINT kDockRelayClient = 1027;     // pane window: lay the client out again
constexpr UINT kDockEscape = 1028;          // pane client to pane: wParam 27, Escape in the body
constexpr UINT kDockReplaceButton = 1029;   // channel bar: pane wParam becomes pane lParam; 1 when found
constexpr UINT kDockMemberRemoved = 1030;   // channel bar: member lParam of group wParam went
constexpr UINT kDockFocusBack = 1032;       // host: the framework handed the focus back
constexpr UINT kDockButtonUnderCursor = 1033;  // channel bar: the pane whose button is under the cursor

// The one record of the docking tree. `kind` says which fields are used.
struct DockingPane {
  std::uint32_t kind;
  std::uint32_t state;
  DockingPane* parent;  // splitter or tab group; null for the root, floating and hidden panes
  RECT rect;            // host client coordinates, written by the layout pass
  RECT floatRect;       // floating window (screen); the dragged rectangle during a drag
  POINT dragOrigin;
  HWND window;          // the pane's own window; for a floating pane the floating window
  std::int32_t paneHeight;  // slide-out size from a top or bottom bar
  std::int32_t paneWidth;   // slide-out size from a left or right bar
  std::uint32_t active;
  std::uint32_t placement;
  char* caption;        // heap copy; tab groups: none
  // Generic pane: the client's rectangle and visibility while it sits in a
  // slide-out window, the hovered buttons, the capture to restore.
  RECT savedClientRect;
  std::uint32_t savedClientVisible;
  std::uint32_t closeHover;
  std::uint32_t pinHover;
  HWND previousCapture;
  std::uint32_t captureHeld;
  // Generic pane only.
  std::uint32_t paneId;
  HWND client;
  // Where the pane last stood on the screen before it was closed (its
  // window, or its tab group's), empty while it has not stood anywhere, and
  // whether it floated there: the pane menu shows it there again.
  RECT lastPlace;
  std::uint32_t lastFloating;
  // Splitter only.
  std::int32_t size;    // extent of the docked child including the bar
  std::uint32_t side;
  RECT splitRect;       // the rectangle `size` was last committed for
  DockingPane* first;
  DockingPane* second;
  std::int32_t barPos;
  // Tab group only.
  std::vector<DockingPane*> members;
  std::int32_t current;  // index into members, -1 when none
  TabStrip* tabs;
};

// A button on a channel bar: one per auto-hidden pane, or one per member of
// an auto-hidden tab group.
struct ChannelButton {
  DockingPane* pane;
  RECT rect;
  std::int32_t member;  // -1 for a generic pane
  ChannelButton* next;
  ChannelButton* previous;
};

// A channel bar's record (its window's user data).
struct ChannelBar {
  std::uint32_t hoverTimer;
  std::uint32_t edge;  // 2 left, 4 right, 8 top, 16 bottom
  ChannelButton* first;
};

// The slide-out window's record; null while no pane is slid out.
struct DockingSlideOut {
  DockingPane* pane;
  std::uint32_t edge;
  std::int32_t size;
  HWND previousParent;
  HWND window;
  DWORD hideFlags;
  POINT lastCursor;
  std::uint32_t resizing;
};

// A drag in progress: one record for docked panes, one for floating windows.
struct DockingDrag {
  std::uint32_t dragging;
  HBITMAP savedScreen;
  HDC savedDC;
  RECT hostScreenRect;
  RECT preview;
  DockingPane* target;
  std::uint32_t targetSide;
  std::int32_t targetSize;
  std::int32_t code;
  RECT compass[6];
  RECT outer[4];
  DockingPane* under;
  TabStripTab* tab;
};

// Channel bars by position in `DockingState::channelBars`.
constexpr int kBarLeft = 0;
constexpr int kBarRight = 1;
constexpr int kBarTop = 2;
constexpr int kBarBottom = 3;

struct DockingState {
  HWND host;
  RECT dockArea;
  DockingPane* root;
  std::vector<DockingPane*> panes;     // every generic pane, in creation order (owned)
  std::vector<DockingPane*> floating;  // the floating windows' panes
  DockingPane* document;
  HWND channelBars[4];                 // left, right, top, bottom
  ImageCache* targetImages;            // top, right, bottom, left arrow, centre, compass middle
  DockingSlideOut* slideOut;
  DockingDrag paneDrag;
  DockingDrag floatDrag;
  bool classesRegistered;
};

extern DockingState Docking;

// Window classes.
inline constexpr char kGenericPaneClass[] = "Docking_GenericPane";
inline constexpr char kTabbedPaneClass[] = "Docking_TabbedPane";
inline constexpr char kSplitterClass[] = "Docking_Splitter";
inline constexpr char kFloatingPaneClass[] = "Docking_FloatingPane";
inline constexpr char kAutoHideClass[] = "Docking_AutoHideWindow";
inline constexpr char kChannelBarClass[] = "Docking_ChannelBar";

// Resource ids: the resize cursors and the dock-target images.
constexpr std::uint32_t kCursorResizeVertical = 1218;    // over a bar of side 1 or 4
constexpr std::uint32_t kCursorResizeHorizontal = 1219;  // over a bar of side 2 or 8
constexpr std::uint32_t kImageArrowTop = 1229;           // 43 x 30
constexpr std::uint32_t kImageArrowRight = 1227;         // 30 x 43
constexpr std::uint32_t kImageArrowBottom = 1230;        // 43 x 30
constexpr std::uint32_t kImageArrowLeft = 1225;          // 30 x 43
constexpr std::uint32_t kImageCentre = 1232;             // 33 x 33
constexpr std::uint32_t kImageCompass = 1223;            // 43 x 43

// ---- Tree (ui/docking.cpp) ----------------------------------------------------------------------

// The layout pass over the node and its subtree in one of the four modes.
void Docking_Layout(DockingPane* node, const RECT* rect, int mode);
// Lays the whole tree out in the dock area (mode 1) and repaints the host.
void Docking_LayoutAll();
DockingPane* Docking_FindPaneById(std::uint32_t paneId);
// Sends to a generic pane's client; 0 without sending for other kinds.
LRESULT Docking_SendPaneClient(DockingPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
void Docking_BroadcastToPanes(UINT message, WPARAM wParam, LPARAM lParam);
void Docking_RemoveFromTabGroup(DockingPane* group, TabStripTab* tab);
void Docking_ClosePane(DockingPane* pane);
void Docking_ShowPaneFloating(DockingPane* pane);
// A pane floated for the first time: its client's fit size 30 pixels in from
// the host's corner (screen coordinates).
RECT Docking_FirstFloatRect(const DockingPane* pane);
// Where Docking_ShowPaneFloating floats a pane (screen coordinates): a pane
// that floated comes back as its window stood, a pane that was docked at its
// fit size with its corner where the docked pane's was, a pane that never
// stood anywhere as a first float; each moved on down and right by
// kPaneCascadeStep while a floating pane's corner stands that near, so that
// no pane shown again hides another's caption.
RECT Docking_ShowAgainRect(const DockingPane* pane);
constexpr int kPaneCascadeStep = 30;
// A floating pane (or a member of a floating tab group, then made its
// current tab) that a new document sent behind the host comes in front and
// is kept on top again; false when it is no such pane.
bool Docking_BringFloatingPaneForward(DockingPane* pane);

// Visible for the layout: a generic pane or tab group with placement bit 0,
// a splitter with a visible child, the document area always.
bool Docking_IsVisible(const DockingPane* node);
// True when the document area lies in the node's subtree.
bool Docking_HoldsDocument(const DockingPane* node);
// Takes a docked pane out of the tree: its parent splitter is replaced in
// its own parent (or as the root) by the pane's sibling and freed.
void Docking_DetachFromTree(DockingPane* pane);
// Makes `replacement` stand where `old` stood: in its parent splitter's
// child slot or as the tree root.
void Docking_ReplaceInParent(DockingPane* old, DockingPane* replacement);
// A new generic-pane or tab-group window for the pane, a child of the host,
// with the pane's record as its user data; its client is moved into it.
HWND Docking_CreatePaneWindow(DockingPane* pane, bool visible);
// Hides a client leaving its pane and makes it a child of the host.
void Docking_ParkClient(HWND client);
// Frees a record that the framework no longer holds (not a generic pane,
// which stays in the pane array until shutdown).
void Docking_FreeRecord(DockingPane* pane);
// Makes member `index` of a tab group current: its client shown, the others hidden.
void Docking_SelectTab(DockingPane* group, int index);
// Divides a splitter's rectangle for a docked extent into the first child,
// the bar and the second child, and gives the bar position.
void Docking_DivideSplit(const DockingPane* node, const RECT& r, long size, RECT* first, RECT* bar, RECT* second,
                         std::int32_t* barPos);

// ---- Pane, tab group and splitter windows (ui/docking_windows.cpp) -----------------------------

LRESULT CALLBACK Docking_PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Docking_SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Moves: auto-hide, drag-and-dock and floating (ui/docking_autohide.cpp,
// ui/docking_drag.cpp, ui/docking_float.cpp) -----------------------------------------------------

LRESULT CALLBACK Docking_ChannelBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Docking_AutoHideProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Docking_FloatingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The channel bar (kBarLeft ..) of the edge a docked pane auto-hides to: the
// first splitter up the tree with the document area in one child names it.
int Docking_AutoHideBar(const DockingPane* pane);
// Floats the pane (a tab group: all its members) in a floating window at the
// screen rectangle; state 2.
void Docking_FloatPane(DockingPane* pane, const RECT* rect);
// A press in a pane's caption or on a tab at a client point of the pane's
// window: arms a drag that starts once the pointer moves more than 3 pixels.
// False when the press starts no drag.
bool Docking_PaneDragPress(DockingPane* pane, POINT client, TabStripTab* tab);
// The pane window's mouse moves and release while a drag is armed or under
// way; true when the drag took the message.
bool Docking_PaneDragMessage(DockingPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
// True while a drag is under way.
bool Docking_Dragging();
// Closes the slide-out window: the pane goes back to its own window, hidden.
void Docking_DestroySlideOut();
