// The frame's Configuration command (459): the sheet over the frame.
#include "app/frame_operation_seams.h"
#include "ui/configuration_sheet.h"

int RunConfigurationSheet(UINT, HWND) { return ShowConfigurationSheet(); }
