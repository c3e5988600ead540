// The program's stand-in for the pad expansion of a pick (app/symbol_pad_seams.h)
// until the object information lands: the hit list keeps the placed symbols
// alone, so a probe over a pad finds no pad.
#include "app/symbol_pad_seams.h"

void ExpandSymbolPads() {}
