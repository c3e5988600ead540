// "Find Symbol Flag": the symbol being placed, or the one symbol instance
// being edited, is brought to the flag an import "With Symbol Flags" left
// for its designator.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

// Looks for the info box of the kind carrying the symbol's designator and
// centres the view and the cursor on its first point; a symbol that is not
// electrical (options bit 0) is left alone without a word.
void FindSymbolFlag(HWND window, const char* arguments, std::int32_t kind);
