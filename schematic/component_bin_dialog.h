// Dialog 1061 "Component Bin" (RunComponentBinDialog and ShowDefinitionUsage
// are declared in schematic/symbol_loading.h): its procedure and the painter
// of its owner-drawn definition list.
#pragma once
#include "platform/user.h"

INT_PTR CALLBACK ComponentBinDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// One entry of the definition list: red text for a used definition, green for
// a special-function symbol (green wins), the selection colours when
// selected, a focus rectangle with the focus; drawn for the actions
// draw-entire, select and focus only.
void DrawComponentBinItem(const DRAWITEMSTRUCT* item);
