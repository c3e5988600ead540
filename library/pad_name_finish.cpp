// The end of naming one pad in the PCB symbol editor: the pad's Label Hier,
// marked while its name was edited, is let go and the view drawn again
// without the mark.
#include "edit/window_data.h"
#include "objects/symbol_seams.h"
#include "platform/user.h"
#include "store/tower.h"

void FinishPinPlacement(Tower* temporary) {
  Entity* hier = TowerEntity(temporary);
  if (!hier) return;
  hier->flags &= static_cast<std::uint16_t>(~(kEntitySelected | kEntitySelectedPart));
  if (const CurrentWindowData* w = ActiveWindowData; w && w->Window)
    InvalidateRect(static_cast<HWND>(w->Window), nullptr, FALSE);
}
