// "Insert Pin" (dialog 1041) of the schematic symbol library editor: the
// symbol's pins that are not placed yet, by name, gates and function; the
// chosen pin is placed at the editing cursor. RunInsertPinDialog and
// HasUnplacedPins are declared in edit/insert_pin_seams.h.
#pragma once
#include <cstdint>

#include "edit/insert_pin_seams.h"
#include "platform/user.h"

constexpr int kInsertPinDialogId = 1041;
constexpr int kInsertPinList = 3143;
constexpr int kInsertPinHeader = 322;
// The remembered widths of the list's columns.
constexpr int kInsertPinColumnSet = 30009;

// One line of the list (its item data): the pin and its reference number.
struct InsertPinRow {
  Tower* pin;
  std::uint32_t number;
  std::uint32_t zero;
};

// Adds a line for every pin of the symbol with a reference number (270) and
// no Origin (112), ordered by GetPinSortText with CompareDesignatorNames
// (lines without a sort text last); the number of lines.
int FillUnplacedPinList(HWND dialog, const Tower* symbol);
// A heap copy of the function (attribute kind 5) of the active design's pin
// with that reference number, or null.
char* GetPinSortText(std::uint32_t number);
// The values of the pin's gate-name attributes (kind 7), sorted, joined by
// ", "; a heap string, or null when the pin has none.
char* JoinGateNames(const Tower* pin);
// The list's header (322) over the list, with the remembered widths.
bool CreatePinListHeader(HWND dialog);
void DrawInsertPinItem(HWND dialog, const DRAWITEMSTRUCT* item);

// The parameter is the symbol (a Tower). Without it: "InsertPinDlgProc called
// without LParam" under "Error", ending with 0.
INT_PTR CALLBACK InsertPinDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
