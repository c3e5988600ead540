// Dialog 1061 "Component Bin" (RunComponentBinDialog and ShowDefinitionUsage
// are declared in schematic/symbol_loading.h): its procedure and the painter
// of its owner-drawn definition list.
#pragma once
#include <cstdint>
#include <string>

#include "platform/user.h"

struct Tower;

// One entry of the definition list, owned by the list: freed with its Tower
// when the list deletes the entry.
struct ComponentBinChoice {
  std::uint8_t used = 0;     // some placed symbol of the schematic uses the definition
  std::uint8_t special = 0;  // a special-function symbol
  std::string name;          // the definition's name (its record 214)
  Tower* definition = nullptr;
};

INT_PTR CALLBACK ComponentBinDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// One entry of the definition list: red text for a used definition, green for
// a special-function symbol (green wins), the selection colours when
// selected, a focus rectangle with the focus; drawn for the actions
// draw-entire, select and focus only.
void DrawComponentBinItem(const DRAWITEMSTRUCT* item);
