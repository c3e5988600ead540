// The sort arrows of the panes' report lists (the Grids pane, the Component
// Bin): a grey triangle on the key colour 0xC0C0C0, ascending (image 0,
// pointing up) and descending, shown on the right of the sort column's header.
#pragma once
#include "platform/commctrl.h"

// A new image list of the two arrows, each `width` x `height`; the caller
// destroys it. Null when it cannot be made.
HIMAGELIST MakeSortArrowImages(int width, int height);
// The header of the list shows the arrow (descending or not) on the sort
// column, text only on the others.
void ShowHeaderSortArrow(HWND list, int columnCount, int sortColumn, int descending);
