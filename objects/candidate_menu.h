// The pop-up of candidates shared by every "which of these did you mean"
// choice: the overlapping items of an area pick, the hits of a click, the
// planes or copper groups under the cursor. Line i describes candidate i.
#pragma once
#include <vector>

#include "platform/win_types.h"

struct Tower;

// The first command id of a candidate pop-up: candidate i has id 2050 + i.
constexpr UINT kCandidateMenuFirstId = 2050;

// A pop-up whose line i is the description of candidate i with id 2050 + i
// (a candidate without a description keeps its id but gets no line). Null
// when no menu could be made; the caller destroys it.
HMENU BuildCandidateMenu(const std::vector<const Tower*>& candidates);

// Offers the candidates in that pop-up at the mouse, owned by `owner`, and
// destroys it. The index of the chosen candidate, or -1 when the pop-up was
// dismissed or could not be made.
int ChooseCandidate(HWND owner, const std::vector<const Tower*>& candidates);
