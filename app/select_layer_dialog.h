// "SELECTLAYERDLG" ("Select Layer"): picks a layer from a private copy of the
// window's layer table, so that Cancel never changes the design.
#pragma once
#include <cstdint>

#include "edit/frame_seams.h"
#include "objects/layer_table.h"
#include "platform/gdi.h"
#include "platform/user.h"

struct NMHDR;

constexpr int kSelectLayerList = 51;
constexpr int kLayerListHeader = 52;  // the header over the layer list
// The width of the layer lists of Select Layer and Configure Layers, in dialog
// units: the Name column (a fifth) holds "Bottom Solder Resist" whole.
constexpr int kLayerListWidth = 370;

// The remembered column widths of the two layer lists.
constexpr int kSelectLayerColumnSet = 30001;
constexpr int kAdvancedLayerColumnSet = 30002;
constexpr int kShapeLayerColumnSet = 30006;

// The three layer lists: Select Layer and Configure Layers show name, colour,
// kind, partner, active state and key; the shape colour list leaves out the
// kind and the partner. Each remembers its own column widths.
enum class LayerListKind { Select, Advanced, Shape };
// The column-width set a list kind remembers.
int LayerListColumnSet(LayerListKind kind);

// The name of a layer kind ("Undefined" for kinds past the table).
const char* LayerKindName(std::uint16_t kind);
// Empties the list and adds a row per record in use that has every bit of
// mask (and the block's kind, when it names one); each row's data is the
// layer index and the chosen layer's row is selected. Returns the row count.
int FillLayerList(HWND dialog, int listId, const SelectLayerBlock* block, std::uint32_t mask);
// Puts the header headerId over the list with the columns "Name", "Colour",
// "Type", "Next", "Active" and "Key": the widths remembered for the list's
// kind, else 0.2, 0.15, 0.2, 0.2 and 0.15 of the list's width and the rest
// (then remembered). The shape list has "Name", "Colour", "Active" and "Key"
// at 0.3, 0.3, 0.2 and the rest. False without the list.
bool CreateLayerListHeader(HWND dialog, int listId, int headerId, LayerListKind kind);
// A header's notification that a divider moved: the new widths go into the
// remembered set and the list is repainted. False for any other notification.
bool OnLayerListHeaderNotify(HWND dialog, const NMHDR* note, int listId, int headerId, LayerListKind kind);
// The layer a row's "Next" column names: where a next-layer step from the
// layer goes, past the layers the document does not have (a board of two
// copper layers steps from the top layer to the bottom one, whatever the
// link of the top layer says); -1 ("N/A") when the layer is not enabled.
int LayerRowPartner(const LayerTable& table, std::size_t layer);
// One owner-drawn row in the columns of the dialog's header headerId: name,
// colour stroke, kind, partner ("N/A" when the layer is not enabled), active
// state and key letter (the shape list without kind and partner). A stored
// key letter that is not a letter or digit is cleared in the block.
void DrawLayerListItem(HWND dialog, int headerId, const DRAWITEMSTRUCT* item, SelectLayerBlock* block,
                       LayerListKind kind = LayerListKind::Select);
// The colour a plane bit is drawn in: from the active window's colour table,
// or the program's layer colours for a window without one.
COLORREF LayerBitColour(std::uint32_t planeBit);
// A 4-pixel line across the cell in the active window's colour of the plane bit.
void DrawColourStroke(HDC dc, const RECT& cell, std::uint32_t planeBit);
// Configure Layers on the block; 1 on OK (app/layer_dialogs.cpp).
int RunAdvancedLayerDialog(HWND owner, SelectLayerBlock* block);

// PrepareSelectLayerBlock and ShowSelectLayerDialog, with the block, are
// declared in edit/frame_seams.h for the editing commands that ask for a layer.
INT_PTR CALLBACK SelectLayerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
