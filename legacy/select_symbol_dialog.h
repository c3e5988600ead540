// "Select Symbol Definition": the user picks one symbol definition of an
// earlier-generation file. The dialog's parameter is the import context.
#pragma once
#include "platform/user.h"

constexpr int kSelectSymbolDefinitionList = 3210;
extern const char kSelectSymbolDefinitionTemplate[];  // "SELECTSYMBOLDEFINITIONDLG"

// Lists every symbol-definition name in record order with the record index
// as item data; OK or a double click ends with the selected index (OK with
// nothing selected beeps and stays), Cancel and closing with -1.
INT_PTR CALLBACK SelectSymbolDefinitionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
