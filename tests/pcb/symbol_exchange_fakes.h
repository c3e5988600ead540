// What the exchange's tests answer in place of the symbol chooser and the
// schematic side: the definition the next "Load" hands back, and the
// netlist's attribute values read straight from the records.
#pragma once
#include <string>

#include "platform/win_types.h"

struct Tower;

namespace exchangetest {

struct Chooser {
  Tower* definition = nullptr;  // what LoadAndInsertSymbolDefinition hands back (a copy), null: nothing chosen
  int calls = 0;
  HWND owner = nullptr;
};
// Reset before every test.
Chooser& SymbolChooser();

}  // namespace exchangetest
