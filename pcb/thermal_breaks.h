// Plane nets and automatic thermal breaks.
//
// A plane (8) is a copper area of one net, its net id the first net field of
// its record. "Assign Plane Net" (dialog 1026, app/plane_net_dialog.h) sets it
// on the selected plane, on the plane or cut-out being entered, or on the
// plane under a click. "Auto Thermal Break" (dialog 1153) gives every pad and
// via of the chosen nets that reaches one of the net's planes short tracks
// from its centre out into the plane ("prongs", Thermal Breaks of type 10,
// marked with kEntityAutoThermal) at angles where each prong keeps its
// clearances and lands on plane copper; "Delete Auto Thermal Breaks" takes
// the marked ones away again.
//
// AutoThermalBreak and DeleteAutoThermalBreaks are declared in
// pcb/pcb_command_seams.h, SetPlaneNetAtPoint in edit/engine_seams.h and
// RunPlaneNetCommand (2285) in app/frame_operation_seams.h; each is a file of
// its own (thermal_command.cpp, thermal_delete.cpp, plane_net_at_point.cpp,
// plane_net_command.cpp) for the tests that fake it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "platform/user.h"

struct Tower;
struct DisplayItem;
struct DisplayList;
struct CurrentWindowData;

// The mark of a thermal break placed by Auto Thermal Break (a node flag of
// the entity, kept when the board is saved).
constexpr std::uint16_t kEntityAutoThermal = 0x4000;

// ---- Plane nets ------------------------------------------------------------------------------

// With exactly one plane selected in Edit Selection: dialog 1026 on the
// plane's net id, and after OK the id written into the selected plane (its
// working copy and the plane in the design) and the design marked changed.
// The dialog's result; 0 when the selection is not one plane.
int SetSelectedPlaneNet(HWND window);
// While a plane or plane cut-out is being entered: the same on the record
// being entered.
int SetInsertionPlaneNet(HWND window);
// The plane of the active board at the world point: hit-tested within the
// pick aperture (several hits: a pop-up menu at the mouse chooses one; none
// chosen: null); without a hit, the first plane whose outline holds the
// point. A new Tower the caller releases, or null.
Tower* FindPlaneAtPoint(HWND window, std::int32_t x, std::int32_t y);
// The plane at the point through dialog 1026: after OK a changed id is
// stored, the plane's display items rebuilt, the view redrawn and the design
// marked changed. The dialog's result; 0 (with a beep) when no plane is there.
// SetPlaneNetAtPoint (mode 73's click) calls it at the button's cursor.
int AssignPlaneNetAtPoint(HWND window, std::int32_t x, std::int32_t y);

// ---- The thermal settings record (5100) ------------------------------------------------------

constexpr std::uint16_t Type_ThermalSettings = 5100;

#pragma pack(push, 1)
// Angles count in steps of 15 degrees: index k is k x 15 degrees.
struct ThermalSettings {
  std::uint32_t preferredStep;   // 1, 3 or 6
  std::uint32_t acceptableStep;  // 1, 3 or 6
  std::uint32_t minimumAngle;    // 3 to 6
  std::uint32_t minimumProngs;   // 2 to 4
  std::uint32_t widthIndex;      // into the window's line sizes
};
#pragma pack(pop)
static_assert(sizeof(ThermalSettings) == 20);
static_assert(offsetof(ThermalSettings, widthIndex) == 16);

constexpr ThermalSettings kDefaultThermalSettings{6, 3, 3, 4, 0};

// The design's settings: its newest 5100 record when it holds all 20 bytes,
// else a new record with the defaults (a shorter record counts as missing).
// Null without a design. The pointer names stored memory: it is good only
// until the next insertion into the store.
ThermalSettings* GetThermalSettingsRecord(const Tower* design);
// The values a run works with: each field outside its choices takes its
// default (a width index is checked against the size table by the run).
ThermalSettings CheckedThermalSettings(const ThermalSettings& stored);

// ---- Dialog 1153 "Auto Thermal Break" ---------------------------------------------------------

constexpr int kAutoThermalDialogId = 1153;

// One entry per net id.
struct ThermalNetChoice {
  std::uint8_t hasPlane = 0;
  std::uint8_t selected = 0;
};
// What the dialog shows and edits: entries 1 to netCount of `nets`, the
// settings (stored memory) and the window whose line sizes the width
// combo lists.
struct ThermalDialogBlock {
  std::vector<ThermalNetChoice> nets;
  ThermalSettings* settings = nullptr;
  std::uint32_t netCount = 0;
  const CurrentWindowData* window = nullptr;
};

// "Run" stores the buttons, the width and the chosen nets and ends with
// IDOK; Cancel and closing end with 0 and change nothing.
INT_PTR CALLBACK AutoThermalDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Acceptable 15 degrees: every preferred and minimum-angle button enabled.
// Acceptable 45: preferred 15 disabled (a ticked 15 moves to 45). Acceptable
// 90: preferred and minimum angle forced to 90, the others of both groups
// disabled.
void UpdateThermalDialogEnables(HWND dialog);

// ---- Choosing the prong angles ----------------------------------------------------------------

// The directions a prong may take: index k is k x 15 degrees.
constexpr int kProngAngles = 24;

// The angle rules of a run, in 15-degree steps.
struct ProngRules {
  int acceptable = 3;
  int preferred = 6;
  int minimumAngle = 3;
  int minimumProngs = 4;
};

// From `start`, depth first: n angles, each allowed, the next one
// max(preferred, minimum angle) on (or, with anyStep, any step from
// 24 - (n - 1) x minimum angle down to the minimum angle), none past
// min(23, start + 24 - minimum angle). 1 with the angles written, else 0.
int FindProngSet(const bool allowed[kProngAngles], const ProngRules& rules, int start, int n, bool anyStep,
                 std::uint8_t angles[4]);
// The set of 4, then 3, then 2 prongs (never below the minimum) that the
// first start of the four orders yields; none when fewer angles than the
// minimum are allowed. The number of angles written.
int ChooseProngAngles(const bool allowed[kProngAngles], const ProngRules& rules, std::uint8_t angles[4]);

// ---- The run --------------------------------------------------------------------------------------

// A layer entry of one pad or via: how many round and other items of the
// object lie on the layer, the round one's centre and radius, and the angles
// chosen there.
struct ThermalLayerEntry {
  std::uint8_t roundCount = 0;
  std::uint32_t otherCount = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t radius = 0;
  std::uint8_t layer = 0;
  std::uint8_t angles[4] = {};
  std::uint8_t prongCount = 0;
};

// One pad or via of the group being placed.
struct ThermalObject {
  const Tower* entity = nullptr;     // the entity of its first item (not owned)
  const DisplayItem* item = nullptr; // its first item
  ThermalLayerEntry layers[33];
  std::vector<std::uint8_t> candidates;  // layers with one round item and nothing else
};

// The plane layers of one net rasterised at the run's resolution, one bit
// per pixel and layer; see thermal_raster.cpp.
struct ThermalRaster {
  pl3::Box extent{};            // world box the raster covers
  std::uint32_t resolution = 0; // world units per pixel
  std::uint32_t factor = 0;     // the kernel's scale factor of that resolution
  std::int32_t originX = 0;     // the extent's low corner, scaled
  std::int32_t originY = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t stride = 0;     // 64-bit words per row of a layer's bits
  std::vector<std::uint32_t> words;              // the kernel's plane while a layer is drawn
  std::vector<std::uint64_t> layerBits[33];
  std::uint64_t netLayers = 0;  // bit n: layer n of the current net holds a plane
};

// The largest raster a run allocates, in pixels; a finer resolution that
// would pass it is coarsened by doubling.
constexpr std::uint64_t kMaxThermalRasterPixels = 16u << 20;

// The resolution of a design's runs in world units per pixel: the entry of
// the rule checker's resolution option (1010: 1 to 6 for 1, 2, 0.5, 0.2, 0.1
// and 0.05 thou) when present, else 2 thou.
std::uint32_t ThermalRasterResolution(const Tower* design);
// Sizes the raster to cover the extent at the resolution (coarsened to stay
// within kMaxThermalRasterPixels) and allocates its buffers; false when the
// extent is empty or memory runs out.
bool PrepareThermalRaster(ThermalRaster& raster, const pl3::Box& extent, std::uint32_t resolution);
// The layers 1 to 32 of the list that hold a plane of the net, as bits
// (bit n: layer n).
std::uint64_t PlaneLayersOfNet(const DisplayList* list, std::uint32_t net);
// Renders the planes of the net, layer by layer, with every copper item of
// the layer (the net's own pads too) cut out of them by its plane clearance
// (the plane cutting paint of the active PCB window's list), into the
// layers' bits. The window's view
// and the kernel's binding are put back before it returns.
void RasterisePlanesOfNet(ThermalRaster& raster, DisplayList* list, std::uint32_t net);
// The plane pixels of the layer under the world box.
std::uint32_t CountPlanePixels(const ThermalRaster& raster, int layer, const pl3::Box& box);

// The run of Auto Thermal Break after its dialog, on the active PCB window:
// steps 3 to 9 (check, raster, every chosen net's node groups). 1 when it
// ran to the end, 0 when it refused (the message shown) or could not start
// (a beep: no PCB window with a display list, or no memory for the raster),
// or when the session ended (SIGTERM, SIGHUP) part-way: it stops after the
// node group it was at, keeps what it placed as a change and leaves the end
// to the program's loop.
int RunAutoThermalBreak(HWND window, const ThermalDialogBlock& block);

// ---- The log of the pads left without thermal breaks -------------------------------------------

// Why a pad of a chosen net got no thermal break in a run.
enum class ThermalSkip {
  JoinedToPad,   // its copper joins another pad of its net, which got them
  JoinedToVia,   // its copper joins a via of its net, which got them
  JoinedBefore,  // its copper reaches the plane through a thermal break already there
  NoPlaneLayer,  // no plane of its net lies on its layers
  NotRound,      // its copper on the plane's layer is not one round pad
  NotReached,    // no prong from it lands on plane copper
  TooFewProngs,  // fewer than the minimum fit, or they are not far enough apart
};
struct ThermalSkipNote {
  ThermalSkip why = ThermalSkip::NotReached;
  const DisplayItem* other = nullptr;  // JoinedToPad: the pad that got them
  int fit = 0;     // TooFewProngs: directions that keep their clearances and land on the plane
  int tried = 0;   // the directions tried
  int needed = 0;  // the minimum number of prongs
};
// One warning line in the active board's log (kind 6, at the pad's centre):
// No thermal break on "C1" pin "1" (net "GND"): <the reason>.
void LogPadWithoutThermal(const DisplayItem* pad, std::uint32_t net, const ThermalSkipNote& note);

// The modeless progress dialog of a run (1037): "Processing net:" (3109)
// and "Node:" (3110). Open shows "Initialising..." as the net; each step
// sets the net (unless null) and "group of count" (empty for count 0) and
// lets waiting messages (paints, the dialog's own) run.
constexpr int kThermalProgressDialogId = 1037;
constexpr int kThermalProgressNet = 3109;
constexpr int kThermalProgressNode = 3110;
HWND OpenThermalProgress(HWND owner);
void ShowThermalProgress(HWND dialog, const char* net, std::uint32_t group, std::uint32_t count);
void CloseThermalProgress(HWND dialog);

// The prong of a layer entry at angle index k: from the centre, of length
// radius + clearance, the given half width, on the entry's layer; ends taken
// as unsigned and truncated.
struct Prong {
  std::uint8_t layer = 0;
  std::int32_t halfWidth = 0;
  pl3::Point from{};
  pl3::Point to{};
  pl3::Box box{};  // the ends' box grown by the half width
};
Prong MakeProng(const ThermalLayerEntry& entry, std::int32_t clearance, std::int32_t halfWidth, int k);
