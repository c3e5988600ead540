// Menu items and keys of commands this system does not have: each refuses
// with a beep and says why in the status bar's first part, changing nothing.
// README.md ("What the system does not do") lists them.
#pragma once
#include "platform/win_types.h"

// "Component Renumber & Update Link...": no command makes or updates a link
// ("Link with PCB...", "Create New Linked PCB" stay grey); links that arrive
// in files are followed by Activate Linked Editor.
constexpr char kNoLinkUpdateText[] = "Component Renumber & Update Link is not available in this system";
// Activate Linked Editor on a design whose project holds no link for it.
constexpr char kBoardNotLinkedText[] = "This board is not linked to a schematic";
constexpr char kSchematicNotLinkedText[] = "This schematic is not linked to a PCB";
// The schematic's "Attribute Control..." dialog (1190) is not built.
constexpr char kNoAttributeControlText[] = "Attribute Control is not available in this system";
// "Convert PL2 Symbols..." (2536): what it would turn the earlier
// generation's symbols into is not defined (the import and "PL2 Ghost..."
// bring them in).
constexpr char kNoPl2SymbolConversionText[] = "Convert PL2 Symbols is not available in this system";

// The beep and the reason.
void RefuseCommand(const char* reason);
// "Component Renumber & Update Link...".
void RefuseLinkUpdateCommand(HWND window);
