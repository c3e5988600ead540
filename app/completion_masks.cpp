// The check settings' masks that a library item's Completion Info keeps:
// errors (10316) and warnings (10315).
#include "app/configuration_options.h"
#include "edit/library_check_seams.h"

std::uint32_t CompletionErrorMask() { return ItemCheckErrorMask; }
std::uint32_t CompletionWarningMask() { return ItemCheckWarningMask; }
