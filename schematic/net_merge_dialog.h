// The schematic's net merge list (11034 > 11035 first name > 11036 further
// names), edited in dialog 1183 "User Merged Nets": one owner-drawn row per
// group, its names joined by ", ".
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

struct Tower;

constexpr int kNetMergeListDialogId = 1183;
constexpr int kNetMergeList = 281;
constexpr int kNetMergeNew = 3159;
constexpr int kNetMergeEdit = 3177;
constexpr int kNetMergeDelete = 471;

using NetMergeGroup = std::vector<std::string>;

// The groups in stored order, each with its first name then the others.
std::vector<NetMergeGroup> ReadNetMergeList(const Tower* schematic);
// Replaces the merge list: no 11034 at all when there are no groups.
void WriteNetMergeList(const Tower* schematic, const std::vector<NetMergeGroup>& groups);
// The names of a merge entry, read as the merge-nets dialog reads them
// (`ParseMergeNetNames`); a refusal is shown (caption "Pelmora3") and gives 0.
int ParseNetMergeText(HWND owner, const char* text, NetMergeGroup* names);
// Dialog 1183 on the schematic's list; OK writes it back and marks the
// design changed (an emptied list too). 1 after OK.
int EditNetMergeList(HWND owner, const Tower* schematic);
