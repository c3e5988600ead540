// The program's stand-in for the clipboard's unpackaging of a copied
// schematic symbol (edit/clipboard_seams.h) until its owner lands: the copy
// keeps its links.
#include "edit/clipboard_seams.h"

void UnpackageSymbol(const Tower*) {}
