// The dialogs that edit a private copy of a window's layer table (the
// 24,592-byte SelectLayerBlock): Configure Layers ("ADVANCEDLAYERDLG") with
// its Edit Layer ("LAYEROPTIONSDLG"), Configure Shape colours
// ("LAYERCOLOURDLG") with its Edit Layer ("SUBLAYEROPTIONSDLG"), and Edit
// Shape Colour ("COLOUROPTIONSDLG"). Each ends with 1 on OK and 0 on Cancel;
// only OK writes into the block, so Cancel leaves the caller's copy alone.
#pragma once
#include <cstdint>

#include "app/select_layer_dialog.h"
#include "platform/user.h"

constexpr int kLayerTableList = 46;       // the list of Configure Layers and Configure Shape colours
constexpr int kLayerTableHeader = 52;     // the header over it
constexpr int kEditLayerButton = 67;      // "Edit Layer" / "Edit Colour"
constexpr int kLayerKindText = 45;        // "Type:" of Edit Layer
constexpr int kLayerNameField = 87;
constexpr int kLayerActiveCheck = 118;
constexpr int kLayerKeyField = 50;
constexpr int kLayerColourCombo = 70;     // owner-drawn colour swatches, item data the colour bit
constexpr int kNextLayerCombo = 109;      // item data the layer index

// The longest layer name these dialogs store.
constexpr std::size_t kEditedLayerNameLength = 63;

// The dialog procedures; each takes the block as its parameter.
INT_PTR CALLBACK AdvancedLayerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LayerOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LayerColourDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SubLayerOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColourOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Each runs its dialog on the block (1 on OK, else 0). Edit Layer and its
// shape twin edit the block's chosen layer; Edit Shape Colour likewise.
int RunLayerOptionsDialog(HWND owner, SelectLayerBlock* block);
int RunLayerColourDialog(HWND owner, SelectLayerBlock* block);
int RunSubLayerOptionsDialog(HWND owner, SelectLayerBlock* block);
int RunColourOptionsDialog(HWND owner, SelectLayerBlock* block);

// A one-pixel frame around the rectangle in the colour, nothing inside.
void DrawHollowRectangle(HDC dc, const RECT& rect, COLORREF colour);
