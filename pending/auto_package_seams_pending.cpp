// The program's stand-in for the schematic editor's packaging of new symbols
// after an accept (edit/selection_services.h) until it lands: symbols stay
// unpackaged until the user packages them.
#include "edit/selection_services.h"

void AutoPackageSymbols() {}
