// The program's stand-in for saving the list views' column layouts
// (app/ui_seams.h), until it lands.
#include "app/ui_seams.h"
#include "platform/user.h"

void SaveListViewColumnLayouts() {}
