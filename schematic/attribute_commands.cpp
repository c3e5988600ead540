/*
 * Runs the schematic's edit dialogs on the symbol under a click. The package commands share
 * CheckedPackageAtClick, which yields a symbol and its package together or neither, so each needs
 * one early return and releases both at its end. The symbol command needs no package and skips
 * that check. The global pin and spice commands record the design change themselves, while the two
 * attribute commands hand the edit to helpers.
 */
#include "schematic/attribute_commands.h"

#include "app/attribute_dialogs.h"
#include "app/command_seams.h"
#include "app/core_utilities.h"
#include "app/frame_operation_seams.h"
#include "app/global_nets_dialog.h"
#include "app/symbol_attribute_commands.h"
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/item_picking.h"
#include "objects/view_seams.h"
#include "schematic/schematic_records.h"
#include "schematic/spice_dialogs.h"
#include "schematic/symbol_under_pointer.h"
#include "store/tower.h"

namespace {

// The package instance of the symbol under the click after the checks of
// CheckedPackageOfSymbol, with the symbol; null when refused or no symbol.
Tower* CheckedPackageAtClick(const ButtonRecord* click, bool needsGlobalNets, Tower** symbol) {
  *symbol = ActiveWindowData ? PlacedSymbolAtClick(click) : nullptr;
  if (!*symbol) return nullptr;
  // A symbol was found, so ActiveWindowData cannot be null here.
  Tower* package = CheckedPackageOfSymbol(*symbol, ActiveWindowData->design, needsGlobalNets);
  // Callers return at once on a null package, so a refused symbol has to be released here or it
  // would leak.
  if (!package) ReleaseTower(symbol);
  return package;
}

void RunGlobalPinEditor(HWND window, ButtonRecord* click, bool needsGlobalNets) {
  Tower* symbol = nullptr;
  Tower* package = CheckedPackageAtClick(click, needsGlobalNets, &symbol);
  if (!package) return;
  // Any result but 1 skips the change mark and the redraw, yet still reaches the releases below.
  if (ShowEditGlobalNetsDialog(FrameWindow, "Global Pin Editor", symbol) == 1) {
    RecordDesignChange();
    RedrawView(window);
  }
  ReleaseTower(&package);
  ReleaseTower(&symbol);
}

}  // namespace

Tower* PlacedSymbolAtClick(const ButtonRecord* click) {
  return click ? FindSymbolUnderPointer(click->MouseWorld, click->Cursor).symbol : nullptr;
}

void EditSymbolInstanceAttributes(HWND window, ButtonRecord* click) {
  CurrentWindowData* w = ActiveWindowData;
  Tower* symbol = w ? PlacedSymbolAtClick(click) : nullptr;
  if (!symbol) return;
  EditSymbolAttributesWithUndo(window, w, symbol);
  ReleaseTower(&symbol);
}

void EditPackageInstanceAttributes(HWND window, ButtonRecord* click) {
  Tower* symbol = nullptr;
  Tower* package = CheckedPackageAtClick(click, false, &symbol);
  if (!package) return;
  // The symbols of the instance carry what it says, in one undo step.
  if (EditPackageAttributesWithUndo(FrameWindow, package, "Edit Package Instance Attributes")) RedrawView(window);
  ReleaseTower(&package);
  ReleaseTower(&symbol);
}

void EditGlobalPins(HWND window, ButtonRecord* click) { RunGlobalPinEditor(window, click, true); }

void EditGlobalPinsOfSymbol(HWND window, ButtonRecord* click) { RunGlobalPinEditor(window, click, false); }

// The picking tool's "Edit Package Global Nets By Symbol".
void EditPackageGlobalNets(HWND window, ButtonRecord* click) { EditGlobalPins(window, click); }

void EditPackageSpiceInformation(HWND window, ButtonRecord* click) {
  Tower* symbol = nullptr;
  Tower* package = CheckedPackageAtClick(click, false, &symbol);
  if (!package) return;
  // Unlike the pin editor, this records the change without redrawing the view.
  if (RunSymbolSpiceAttributes(FrameWindow, package, symbol)) RecordDesignChange();
  ReleaseTower(&package);
  ReleaseTower(&symbol);
}

// The command "Edit Spice Attributes" at the window's cursor.
void EditSpiceAttributes(HWND window) {
  // The window's own button record serves as the click, so its MouseWorld and Cursor choose the
  // symbol.
  if (ActiveWindowData) EditPackageSpiceInformation(window, &ActiveWindowData->Button);
}
