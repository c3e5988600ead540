// The symbol drop's start of placing a loaded definition. A file of its own,
// since the PCB window's tests answer this call themselves.
#include "pcb/pcb_window_seams.h"
#include "pcb/symbol_mapping.h"

int BeginPlaceSymbolDefinition(HWND window, const Tower*, Tower* definition) {
  return StartSymbolPlacement(window, definition, nullptr);
}
