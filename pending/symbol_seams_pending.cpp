// The program's stand-ins for what the symbol and pad-stack code asks of the
// editing engine and the library editors (objects/symbol_seams.h) until they
// land: pad naming ends without the library editor's finisher.
#include "objects/symbol_seams.h"

#include "store/tower.h"

void FinishPinPlacement(Tower*) {}
