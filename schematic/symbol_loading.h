// Placing a schematic symbol: its definition (25) loaded under the Schematic
// from a library item, checked, and a placed symbol (30) built from it on a
// page and handed to the editing engine as the selection that follows the
// cursor (mode 70 "Add New Symbol") until a click places it.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct Tower;
struct StoreItemChoice;

// The item chooser that loads a "schematicsymbol" item under the Schematic
// (the store's ChooseAndOpenStoreItem); tests replace it.
using SchematicSymbolChooser = StoreItemChoice* (*)(HWND parent, const char* filter, int mode,
                                                   const Tower* loadingParent);
extern SchematicSymbolChooser SymbolDefinitionChooser;

// The caption of the loading messages.
inline constexpr const char* kLoadSymbolCaption = "Load And Insert Schematic Symbol Definition";

// Places a definition on the page: with no definition the item chooser loads
// one under the page's Schematic first (checked, frozen and added to the
// Component Bin pane; one that fails its check leaves the schematic again
// unless it was there before). A net-name graphic definition is refused with
// a message. Returns 1 when the insertion has begun. The caller keeps its
// Tower.
int LoadAndInsertSymbol(HWND window, const Tower* page, const Tower* definition);

// The definition chosen with the item chooser and loaded under the
// Schematic, ready to place: checked, sizes frozen, window data (242)
// deleted and added to the Component Bin pane. Null when the user cancels,
// nothing loads, the check fails or a net-name graphic was chosen (then the
// message is shown and a definition the pick loaded is deleted again). The
// caller releases it.
Tower* ChooseSymbolDefinition(HWND owner, const Tower* schematic);

// Builds the placed symbol (30) of the definition under the page with its
// version record, symbol record (32, taking the Schematic's serial counter),
// identity transform, pins, the copied locators and the user attributes.
// The caller releases it; null when the page or definition is missing.
Tower* BuildPlacedSymbol(const Tower* schematic, const Tower* page, const Tower* definition);

// The definition's origin (11028), created at 27.5 inches on both axes when
// it has none, else snapped in place to the 1/20-inch grid about that point.
void FindOrCreateSymbolOrigin(const Tower* definition, std::int32_t* x, std::int32_t* y);

// Dialog 1061 "Component Bin" over the schematic's definitions: a new Tower
// on the chosen definition (the caller releases it), or null for Cancel.
Tower* RunComponentBinDialog(HWND owner, const Tower* schematic);

// Dialog 1141 "Definition Usage": the designator of each placed symbol of
// the schematic that uses the definition, or "Unpackaged (Page %d)".
void ShowDefinitionUsage(HWND owner, const Tower* schematic, const Tower* definition);
