// What the panes' list views need to show their content, for the answers to
// the panes' fit-size message (kPaneFitSizeMessage, app/pane_clients.h): a
// pane shown from the pane menu floats at the size its client answers.
#pragma once
#include "app/pane_clients.h"
#include "platform/win_types.h"

// The client size of a pane's report list view that shows every column
// whole, its header, and `rows` rows (held to kPaneFitRowsLeast and
// kPaneFitRowsMost), with the vertical scroll bar beside them; a row is as
// high as the list lays out its first item. `list` is the pane's list; a
// pane without a list, or whose list holds no item, passes a list it `made`
// for the purpose as well, which is measured with one item in place of the
// pane's and then destroyed.
SIZE ListViewFitSize(HWND list, HWND made, int rows);
