// Menu items and keys of commands this system does not have: each refuses
// with a beep and says why in the status bar's first part, changing nothing.
// README.md ("What the system does not do") lists them.
#pragma once
#include "platform/win_types.h"

// Boards and schematics are not linked to each other: no command makes a
// link ("Link with PCB...", "Create New Linked PCB" stay grey).
constexpr char kNoLinkedDocumentsText[] = "Boards and schematics are not linked in this system";
// The schematic's "Attribute Control..." dialog (1190) is not built.
constexpr char kNoAttributeControlText[] = "Attribute Control is not available in this system";
// "Convert PL2 Symbols..." (2536): what it would turn the earlier
// generation's symbols into is not defined (the import and "PL2 Ghost..."
// bring them in).
constexpr char kNoPl2SymbolConversionText[] = "Convert PL2 Symbols is not available in this system";

// The beep and the reason.
void RefuseCommand(const char* reason);
// "Activate Linked Editor" and "Component Renumber & Update Link...".
void RefuseLinkedDocumentCommand(HWND window);
