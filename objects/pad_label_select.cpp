// The pad-label check of a pad picked for the selection. A pad's label is
// drawn with the pad by the PCB-symbol editor's label pass, but the pad's
// selection ghost carries only its copper: the label stays on the screen
// where it was until the view is redrawn. Kept in a file of its own so that
// tests answering for it link their own.
#include "edit/window_data.h"
#include "objects/pad_names.h"

int CheckPadLabelOnSelect(const Tower* padStack) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !padStack || w->editorKind != kEditorPcbSymbol || !w->ShowLabels) return 0;
  return GetPadStackInstanceLabel(padStack) ? 1 : 0;
}
