// The replay's handlers, in a file of their own: the schematic editor fills
// them, and tests of the replay link them empty or with fakes.
#include "edit/undo_replay_handlers.h"

UndoReplayHandlers UndoReplayHooks;
