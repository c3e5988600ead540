// Whether the net names that net-name locators show follow a change of the
// schematic's wires, buses or locators at once: the frame's IO Port Update
// setting (app/io_port_update_mode.cpp). Kept in a file of its own so that
// tests answering for it link their own.
#include "app/frame_menus.h"
#include "objects/attribute_locators.h"

int NetNameUpdateOption() { return IOPortUpdateMode != 0 ? 1 : 0; }
