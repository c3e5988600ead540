// The program's stand-in for draw/text_layout_seams.h until the schematic
// fields land: texts are measured as written.
#include <cstdlib>
#include <cstring>

#include "draw/text_layout_seams.h"

char* ExpandTextFields(const Tower*, const char* text) { return text ? strdup(text) : nullptr; }
