// "Board Setup" ("PCBDIMENSIONSDLG"): the number of copper layers and the
// board's thickness, and two pages in a tab control: "Drill Pairs" (dialog
// 1349, the layer spans vias may take) and "Layer Stackup" (dialog 1350, the
// LAYERSTACKUP control over the block's stack-up). PCBDimensionsDlg
// (pcb/pcb_command_seams.h) runs it on a BoardSetupBlock.
#pragma once
#include "platform/user.h"

constexpr char kBoardSetupDialogName[] = "PCBDIMENSIONSDLG";
constexpr int kBoardCopperLayersField = 90;
constexpr int kBoardThicknessField = 91;
constexpr int kBoardSetupTabs = 3457;

constexpr int kDrillPairsPageId = 1349;
constexpr int kDrillPairsList = 3595;
constexpr int kDrillPairsAdd = 3592;
constexpr int kDrillPairsEdit = 3593;
constexpr int kDrillPairsDelete = 3594;

constexpr int kLayerStackupPageId = 1350;
constexpr int kLayerStackupControl = 3375;

// What the dialog says to its pages and what the stack-up control says.
constexpr UINT kPageStoreRequest = WM_USER + 1;      // a page writes its part of the block; answers 1
constexpr UINT kStackupSetMessage = WM_USER + 1;     // to the control: lParam the stack-up to show
constexpr UINT kStackupGetMessage = WM_USER + 2;     // to the control: a new copy of its stack-up (std::free)
constexpr UINT kStackupValidityNotice = WM_USER + 200;  // from the control: wParam 1 valid, 0 not

INT_PTR CALLBACK PCBDimensionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DrillPairsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LayerStackupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
