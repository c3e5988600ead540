// The Grids pane's control ("GRIDCONTROLCLASS"): the grids of the active
// editor window in an owner-drawn virtual report list, sortable by column,
// whose double click makes a grid current. The frame registers the class
// through app/ui_seams.h; the rows are drawn as the "Select Grid" dialog's
// (app/grid_rows.h).
#pragma once
#include "app/grid_rows.h"
#include "app/ui_seams.h"
#include "platform/user.h"

constexpr char kGridControlClass[] = "GRIDCONTROLCLASS";
// Messages of the control: rebuild for a window state (lParam, may be null;
// wParam 0) and repaint. Escape sends kGridControlEscape (wParam 27) to the
// control's parent, and so does a double click that made a grid current (the
// pane then hands the keys back to the view).
constexpr UINT kGridControlRebuild = 1030;
constexpr UINT kGridControlRepaint = 1031;
constexpr UINT kGridControlEscape = 1028;
// The list view inside the control.
constexpr int kGridControlListId = 1;
