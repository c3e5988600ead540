// The "LAYERSTACKUP" control: a board's stack-up drawn as its cores, foils
// and prepregs with their thicknesses, scrolled by a scroll bar of its own,
// where a right click inserts, deletes or edits an entry through the "Set
// Layer Properties" dialog. Board Setup's "Layer Stackup" page holds one.
#pragma once
#include <cstdint>
#include <string>

#include "app/ui_seams.h"
#include "platform/user.h"
#include "ui/layer_stackup.h"

constexpr char kLayerStackupClass[] = "LAYERSTACKUP";
// To the control: lParam a LayerStackup to show (a copy is taken).
constexpr UINT kLayerStackupSet = 1025;
// To the control: a new copy of its stack-up (std::free), or null.
constexpr UINT kLayerStackupGet = 1026;
// To the parent after each change the user makes: wParam 1 valid, 0 not.
constexpr UINT kLayerStackupChanged = 1224;

// The entry pop-up and its commands.
constexpr int kLayerStackupMenu = 1367;
constexpr UINT kStackupSetProperties = 2632;
constexpr UINT kStackupDelete = 2258;
constexpr UINT kStackupInsertAbove = 2639;
constexpr UINT kStackupInsertBelow = 2640;

// The "Set Layer Properties" dialog and its fields.
constexpr int kLayerPropertiesDialog = 1369;
constexpr int kLayerTypeField = 3615;
constexpr int kMaterialHeightField = 3616;
constexpr int kTopCopperHeightField = 3617;
constexpr int kBottomCopperHeightField = 3618;
constexpr int kLayerDetailsField = 393;

// The drawing: a band per entry (30 pixels for a core or foil, 15 for a
// prepreg) from 29 pixels down, and 74 pixels more below the last.
constexpr int kStackupTopMargin = 29;
constexpr int kStackupMargins = 103;
int StackupBandHeight(std::uint32_t type);
// The height of the whole drawing.
int StackupDrawingHeight(const LayerStackup* stackup);

// Sends kLayerStackupSet to the dialog's control.
void SetLayerStackupControl(HWND dialog, int controlId, const LayerStackup* stackup);

// An entry with a name of its own, as the dialog edits it.
struct EditedStackupEntry {
  StackupEntry entry;  // entry.name is not used
  std::string name;
};
// A length the dialog takes: it parses, and it is at most 100 mm.
bool ParseStackupLength(const char* text, pl3::LengthValue* length);
// Dialog 1369 on one entry; non-zero after OK, the entry then edited.
int ShowLayerPropertiesDialog(HWND owner, EditedStackupEntry* entry);
