// The small dialogs the frame runs on the active window's options and
// selection: names in pads (1137), the blind and buried span of vias, the
// solder-resist tenting of vias (1138), the editing of a datum (1059) and
// the way an earlier-generation board is imported (1166).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/user.h"

struct EntityRecord;
struct SelectionInfo;
struct Tower;

constexpr int kNamesInPadsDialogId = 1137;
constexpr int kViaResistDialogId = 1138;
constexpr int kImportPl2PcbDialogId = 1166;

// ---- Names in pads ------------------------------------------------------------------------

constexpr int kShowNetNamesCheck = 3225;
constexpr int kShowPinNamesCheck = 3226;
constexpr int kNamesDistanceField = 3227;
constexpr int kNamesZoomTrackbar = 3231;
constexpr int kHideN0NetsCheck = 3232;
constexpr int kHideUnconnectedCheck = 3233;
constexpr int kLayerColourNamesCheck = 3234;

// Flags: bit 0 net names, bit 1 pin names, bit 2 hide nets named "N0", bit 3
// hide unconnected pins, bit 4 not in the layer colour; the deepest zoom
// level that shows names (1 to 7); the least distance in pixels (0 to 50).
struct NamesInPadsBlock {
  std::uint32_t flags;
  std::uint32_t zoomLevel;
  std::uint32_t distance;
};

// Ends with 0 after OK (the block written), -1 after Cancel or closing.
INT_PTR CALLBACK NamesInPadsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs it on the active window's paint options; 1 when OK changed them.
int ShowNamesInPadsDialog(HWND owner);

// ---- Vias -------------------------------------------------------------------------------

// A stored via: a hole (type 7) with the via flag, whose payload reaches the
// tenting word. Null for anything else.
std::uint8_t* ViaPayloadOf(const Tower* item);
// The item a selection record stands for: its working copy, else the item.
const Tower* SelectionItem(const SelectionInfo* s);

// The span of the first selected via, or of the window's default via with
// nothing selected, through "Edit Via"; OK writes it into every selected via
// or the default via. Nothing when the selection holds no via.
void EditBlindBuriedVias();

// Tenting word bits: 1 top always, 2 top never, 4 bottom always, 8 bottom
// never; 16 and 32 mark a side whose setting differs across the selection.
constexpr std::uint32_t kViaTopMixed = 16;
constexpr std::uint32_t kViaBottomMixed = 32;
constexpr int kViaTopGlobal = 3248, kViaTopAlways = 3249, kViaTopNever = 3250;
constexpr int kViaBottomGlobal = 3252, kViaBottomAlways = 3253, kViaBottomNever = 3254;

// The selected vias' common setting per side (the most frequent, ties to
// "always", then "never", then global) with the mixed bits; 0 without a
// selection.
std::uint32_t GetSelectionViaResistState();
// How a radio button of the dialog looks for the word: 1 checked, 2 pushed
// (checked while its side is mixed); 0 for an id that is no such button.
int ViaResistButtonLook(std::uint32_t word, int id);
// The parameter is the tenting word, changed in place; OK ends with 1,
// Cancel and closing with 0.
INT_PTR CALLBACK ViaResistDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int ShowViaResistDialog(HWND owner, std::uint32_t* word);
// The Via Resist Options command on the via being placed, the default via,
// or every selected via.
void ShowViaResistOptions();

// ---- Datums -----------------------------------------------------------------------------

// Runs "Edit Datum" on a copy of the stored datum; on OK, unless another
// datum has the new name ("A datum of this name already exists."), the old
// record is replaced by the edited one. The new datum's Tower (the caller
// releases it), or null when nothing changed.
Tower* EditDatum(HWND owner, Tower* datum);
// The same for a working datum record not yet stored: a new copy of the
// edited record, or null after Cancel or a name in use.
std::unique_ptr<EntityRecord> EditNewDatum(HWND owner, const EntityRecord* datum);

// ---- Import of an earlier-generation board -----------------------------------------------

constexpr int kImportWithGeneratedSymbols = 3449;
constexpr int kImportWithGhostSymbols = 3450;
constexpr int kImportWithSymbolFlags = 3451;

// The parameter is a UINT that OK fills with the command to run (4012, 2411
// or 2014); OK ends with 1, Cancel and closing with 0.
INT_PTR CALLBACK ImportPL2PCBDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
