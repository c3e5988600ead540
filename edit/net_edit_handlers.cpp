// The net-editing tool's handlers, in a file of their own: the engine's files
// that call them are linked by tests that bring fakes of the rest.
#include "edit/net_edit_seams.h"

NetEditHandlers NetEditTool;
