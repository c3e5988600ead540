/*
 * Builds a pop-up whose command ids encode candidate indices, runs it at the mouse and turns the
 * returned id back into an index.
 */
#include "objects/candidate_menu.h"

#include <cstdlib>

#include "objects/item_helper_seams.h"
#include "objects/selection_seams.h"
#include "platform/menus.h"
#include "platform/user.h"

HMENU BuildCandidateMenu(const std::vector<const Tower*>& candidates) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  UINT id = kCandidateMenuFirstId;
  for (const Tower* candidate : candidates) {
    char* text = DescribeObject(candidate);
    if (text) AppendMenuA(menu, MF_STRING, id, text);
    std::free(text);
    // Counted even when no line was added: with candidate 1 undescribed, candidate 2 still gets id
    // 2052.
    ++id;
  }
  return menu;
}

int ChooseCandidate(HWND owner, const std::vector<const Tower*>& candidates) {
  HMENU menu = BuildCandidateMenu(candidates);
  if (!menu) return -1;
  POINT at{};
  GetCursorPos(&at);
  const auto chosen = static_cast<UINT>(TrackOwnerDrawnPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, owner));
  DestroyOwnerDrawnMenu(menu);
  // A dismissed menu returns 0, which is below the first id and so gives -1.
  if (chosen < kCandidateMenuFirstId || chosen - kCandidateMenuFirstId >= candidates.size()) return -1;
  return static_cast<int>(chosen - kCandidateMenuFirstId);
}
