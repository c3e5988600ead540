// The macro block paste's handlers, in a file of their own: the engine's files
// that call them are linked by tests that bring fakes of the rest.
#include "edit/macro_block_seams.h"

MacroBlockPasteHandlers MacroBlockPaste;
