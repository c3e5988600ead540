// The program's stand-ins for the editing engine's services to the locator
// placing code (objects/attribute_locators.h) until the engine lands: the Edit
// Selection test never passes (a plain kind's ghost shows no name in mode 39)
// and net names are not updated after locator changes (the option has no home
// in the settings yet). The menu rebuild has its own stand-in file.
#include "objects/attribute_locators.h"

int EditSelectionTestPasses() { return 0; }
int NetNameUpdateOption() { return 0; }
