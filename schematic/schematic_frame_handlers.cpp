// The handlers the schematic window class sets when it registers
// (schematic/schematic_frame_handlers.h). Each call that uses them sits in a
// file of its own, since tests answer some of them themselves:
// schematic_editor_command.cpp, generate_netlist_call.cpp,
// extra_items_call.cpp, net_highlight_call.cpp, net_name_at_point_call.cpp,
// pin_swap_click_call.cpp, pre_route_click_call.cpp, locator_net_name_call.cpp.
#include "schematic/schematic_frame_handlers.h"

SchematicFrameHandlers SchematicHandlers{};
