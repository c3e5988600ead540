// The display list left out of the walker tests: undo replays put items back
// on a window's list, which these tests do not draw.
#include "objects/display_list_seams.h"
#include "tests/support/remove_each_fake.h"

void PutEntityOnDisplayList(void*, const Tower*) {}
void* RemoveFromDisplayList(void*, const Tower*) { return nullptr; }
