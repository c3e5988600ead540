// What a library item check's failure word means to the user: the 26
// failure texts, which bits are errors or warnings, the "DRC Results" list
// (dialog "SaveDRCInfoDlg") and the "Symbol DRC Options" choices.
#pragma once
#include <cstdint>

#include "objects/item_helpers.h"
#include "platform/user.h"

struct CompletionInfoRecord;
struct Tower;

constexpr int kItemCheckFailureCount = 26;
constexpr const char* kItemCheckFailedText = "The DRC was failed on the following points:";
extern const char* const ItemCheckFailureTexts[kItemCheckFailureCount];
// The bits that are listed as errors whatever the masks hold.
constexpr std::uint32_t kItemCheckAlwaysErrors = kCompletionAlwaysChecked;

enum class ItemCheckSeverity { None, Warning, Error };
ItemCheckSeverity ItemCheckBitSeverity(int bit, std::uint32_t errorMask, std::uint32_t warningMask);

// "SaveDRCInfoDlg": list 40, statics 61 and 79.
constexpr int kItemCheckResultList = 40;
constexpr int kItemCheckFirstText = 61;
constexpr int kItemCheckSecondText = 79;

// How many of the record's failures the list shows: those that are errors or
// warnings by the record's masks.
int CountListedItemCheckFailures(const CompletionInfoRecord& record);
// The heading over the list: kItemCheckFailedText when the list shows a
// failure, null when it shows "DRC Passed" alone.
const char* ItemCheckHeading(const CompletionInfoRecord& record);
// Fills the list with "Error \t- ..." and "Warning \t- ..." lines, or "DRC
// Passed", and sets its horizontal extent to the longest line.
void FillItemCheckResultList(HWND dialog, HWND list, const CompletionInfoRecord& record);
// The procedure of "SaveDRCInfoDlg"; its parameter is the block below.
struct ItemCheckResultBlock {
  const char* firstText;
  const char* secondText;
  const CompletionInfoRecord* record;
};
INT_PTR CALLBACK ItemCheckResultDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows "DRC Results" over the record, owned by the active document window;
// 1 for OK, 0 for Cancel. A null second text leaves static 79 empty.
int ShowItemCheckResults(const CompletionInfoRecord& record, const char* firstText, const char* secondText);

// The "Symbol DRC Options" rows: bits 6, 5 and 3, each with its Ignore,
// Warning and Error buttons.
struct SymbolDRCOptionRow {
  std::uint32_t bit;
  int ignore, warning, error;
};
extern const SymbolDRCOptionRow kSymbolDRCOptionRows[3];
