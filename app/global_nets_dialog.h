// "Edit Global Nets" (dialog 1045): the global net of each pin of a packaged
// schematic symbol's package instance, edited in a two-column grid; the frame
// opens it as the global pin editor (2356).
#pragma once
#include <cstdint>

#include "platform/user.h"

struct Tower;

constexpr int kGlobalNetsDialogId = 1045;
constexpr int kGlobalNetsGrid = 3147;
constexpr int kGlobalNetsOk = 407;
constexpr std::size_t kGlobalNetsCaptionSize = 1024;

// The dialog's parameter: its caption and the symbol (the caller's Tower).
struct GlobalNetsBlock {
  char caption[kGlobalNetsCaptionSize];
  const Tower* symbol;
};

// The first row whose "pin name" equals the name without regard to case, or -1.
int FindGlobalNetCell(HWND dialog, const char* pinName);
// Gives the package pin record's global net attribute (kind 8) the text as
// its value, making the attribute when the record has none.
void SetGlobalNetAttribute(const Tower* record, const char* text);

// OK writes each changed global net (a change of letter case alone is kept
// as it was) and ends with 1; Cancel ends with 0. Without a parameter:
// "EditGlobalNetsDlgProc called without LParam" under "Error", ending with 0.
INT_PTR CALLBACK EditGlobalNetsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog captioned `caption` on the symbol; its result.
INT_PTR ShowEditGlobalNetsDialog(HWND owner, const char* caption, const Tower* symbol);
