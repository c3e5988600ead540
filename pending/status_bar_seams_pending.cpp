// The program's stand-in for what the status bar texts ask of the netlist
// (edit/status_seams.h) until it lands: no imported symbol has attribute
// values. The frame's status bar itself is ui/frame_status_bar.cpp.
#include "edit/status_seams.h"

const char* GetImportedSymbolValue(const Tower*, const char*) { return nullptr; }
