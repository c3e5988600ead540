// 2548 Highlight Net By Name (the Select Net dialog, then the highlight) and
// 2427 Via Resist Options. Kept apart so that the frame's tests can record
// the command instead.
#include <cstdint>

#include "app/frame_dialogs.h"
#include "app/frame_operation_seams.h"
#include "app/net_highlight_seams.h"
#include "app/select_net_dialog.h"
#include "edit/window_data.h"

int RunSelectNetCommand(UINT id, HWND child) {
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  if (!w) return 0;
  if (id == 2427) {
    ShowViaResistOptions();
    return 1;
  }
  if (id != 2548 || w->editorKind != kEditorPcb) return 0;
  std::uint32_t netId = 0;
  if (ShowSelectNetDialog(child, &netId) != 1) return 0;
  HighlightNetById(netId);
  return 1;
}
