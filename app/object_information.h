// Query: what the object under the cursor is. The objects under the point
// are collected into the hit list; several go to "Select Object" (1010),
// which lists them and shows the information of the chosen one, a single
// one to "Info" (1009). The information is a list of text lines, one
// property per line, built by the object's type code.
#pragma once
#include <cstddef>
#include <cstdint>

#include "geometry/types.h"
#include "platform/user.h"

struct HitEntry;
struct Tower;

constexpr int kSelectObjectDialogId = 1010;
constexpr int kSelectObjectList = 3053;  // the objects
constexpr int kSelectObjectInfoList = 3091;
constexpr int kInfoDialogId = 1009;
constexpr int kInfoList = 352;

// The longest information line (the list's line buffer less its terminator).
constexpr std::size_t kInfoLineLimit = 4095;

// The query mode's edit mode.
constexpr std::uint8_t kQueryMode = '+';

// The parameter block of the Info dialog.
struct InfoDialogBlock {
  std::uint32_t reserved;  // always 0
  const Tower* object;
};

// Collects the objects at the world point into the hit list (pads of the
// symbols hit added), then runs Select Object when more than one is
// informative (0), else opens Info for the nearest informative object (1).
int ShowObjectInformationAt(HWND window, pl3::Point point);
// The active window enters the query mode with the help cursor, unless a mode
// is already active.
void EnterQueryMode();

INT_PTR CALLBACK SelectObjectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "Query %s" with the object's type name as the title, the list filled.
void InitInfoDialog(HWND dialog, const InfoDialogBlock* block);

// The information lines of the object into the dialog's list `listId`; with
// the type line first when withType is set (the Select Object list).
void FillObjectInfoList(HWND dialog, const Tower* tower, int listId, int withType);
// The object's size as the size table names it: a new heap string, or null
// for a type without a size or a payload too short to hold one.
char* DescribeSize(const Tower* tower);
// A heap copy of the object's net name (PCB windows), "(none)" otherwise.
char* GetInfoNetName(const Tower* tower);
// The name of a placed pad's label, inside the design, or null.
const char* GetInfoPadName(const Tower* tower);
// The layer the object is shown on, -1 when none.
int GetInfoFirstLayer(const Tower* tower);
// Widens the list's horizontal extent to its widest line and a scroll bar.
void FitListBoxExtent(HWND list);
int CountInformativeObjects(const HitEntry* list);
int IsInformativeObject(const Tower* tower);
// Adds to the hit list the pads of every symbol instance it holds that lie
// under the point (world units); the query and the probe share it.
void ExpandSymbolPads(pl3::Point at);

// The type name of the object: in the Select Object list (null for a code
// without one) or in the Info dialog's title ("Unknown").
const char* InfoTypeName(const Tower* tower, bool forTitle);
