// "Configure Design Rules" (dialog 1155): which checks the design rule check
// runs, the plane check's resolution, the plane clearance of each copper
// layer and, through "Edit Rules...", the rule editor; and "Plane
// Clearances" (dialog 1156), the plane clearances alone. Both store into the
// active window's design: option records, the plane clearance table (279)
// and the layers' display units (PlaneUnitHier).
#pragma once
#include <cstdint>

#include "platform/user.h"

struct Tower;

constexpr int kConfigureDesignRulesDialog = 1155;
constexpr int kPlaneClearancesDialog = 1156;

// Controls of both dialogs' plane list.
constexpr int kPlaneList = 3351;
constexpr int kPlaneClearanceEdit = 3352;
constexpr int kPlaneSetHidden = 3358;  // "Button1": Enter released in the edit
constexpr int kPlaneOkButton = 3357;
constexpr int kPlaneThouRadio = 3361;
constexpr int kPlaneMillimetreRadio = 3362;
// Controls of "Configure Design Rules" alone.
constexpr int kConfigureSetButton = 3431;
constexpr int kConfigureEditRulesButton = 3356;
constexpr int kResolutionSlider = 382;
constexpr int kCheckPlanesBox = 3349;
constexpr int kCheckClearancesBox = 3350;
constexpr int kAllowUnnamedPinsBox = 3452;
constexpr int kOutlineLayerClearanceBox = 3496;
constexpr int kCheckPlacementBox = 3497;
constexpr int kCheckKeepoutBox = 3498;

// The option codes the dialog owns: the six boxes and the slider's.
constexpr std::uint16_t kResolutionOption = 1010;
struct DRCOptionBox {
  std::uint16_t optionCode;
  int box;
};
constexpr DRCOptionBox kDRCOptionBoxes[6] = {{1008, kCheckPlanesBox},     {1007, kCheckClearancesBox},
                                             {1018, kCheckPlacementBox},  {1019, kCheckKeepoutBox},
                                             {1016, kAllowUnnamedPinsBox}, {1017, kOutlineLayerClearanceBox}};

// The display unit of each listed layer's clearance: a PlaneUnitHier (7100,
// no payload) under the design holding one PlaneUnitEntry (7101) per layer.
constexpr std::uint16_t Type_PlaneUnitHier = 7100;
constexpr std::uint16_t Type_PlaneUnitEntry = 7101;
constexpr std::uint32_t kPlaneUnitThou = 0;
constexpr std::uint32_t kPlaneUnitMillimetre = 5;
#pragma pack(push, 1)
struct PlaneUnitEntry {
  std::uint32_t layer;
  std::uint32_t unit;      // kPlaneUnit...
  std::uint32_t reserved;  // 0
};
#pragma pack(pop)
static_assert(sizeof(PlaneUnitEntry) == 12);

// One line of the plane list (the list's item data, owned by the list).
struct PlaneListItem {
  std::uint32_t clearance;  // world units
  std::uint32_t unit;       // kPlaneUnit...
  std::uint32_t layer;
};

// Runs "Configure Design Rules" over the view's design; after OK rebuilds the
// window's display list, redraws the view and marks the design changed.
// Returns the dialog's result.
INT_PTR ConfigureDesignRules(HWND view);
INT_PTR CALLBACK ConfigureDRCDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PlaneClearancesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when the text of the edit is a number above 0 and below 500: item
// `index` of the plane list then takes it in its unit and the list is
// repainted. 0 otherwise, the item keeping its value.
int ApplyPlaneClearanceText(HWND dialog, int index);

// The plane list's part of both dialogs: filling it, the commands of its
// controls, its drawing, and the storing of the clearances on OK.
void SetUpPlaneList(HWND dialog);
bool HandlePlaneListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);
void StorePlaneClearances(HWND dialog);
void DrawPlaneClearanceItem(const DRAWITEMSTRUCT* item);
