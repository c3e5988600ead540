// The Swap Single Pins tool of a board (edit mode 97): a click on a pad
// lists the pins of the same component that the imported netlist lets it be
// exchanged with. The netlist's swap groups are read only: choosing a pin
// beeps and changes nothing, since what an exchange would do to the nets,
// the pads and the undo history is not defined.
//
// BeginPinSwap (pcb/pcb_command_seams.h, menu id 2444) arms the tool and the
// engine's picking-tool click reaches PinSwapAtCursor (edit/picking_tool_seams.h);
// each sits in a file of its own (pin_swap_start.cpp, pin_swap_tool.cpp) for
// the tests that answer them with fakes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct Tower;

// Swap groups under an Imported Symbol (243): each holds pin-name records,
// NUL-terminated texts, whose pins may be exchanged with each other.
constexpr std::uint16_t kTypeSwapGroup = 12000;
constexpr std::uint16_t kTypeSwapPinName = 12001;

// The first command id of the pin swap menu; items are numbered from it
// across the whole menu, submenus included.
constexpr UINT kPinSwapFirstId = 10;

// What GetSwappablePins gives a pad: its component's designator, its pin
// name and the other pins of its swap group in group order. The partners
// point at the design's own texts, valid while the design is unchanged.
struct SwappablePins {
  std::string designator;
  std::string pinName;
  std::vector<const char*> partners;
};

// Fills `result` for a placed pad (117) of the active window's design: the
// designator of its Symbol Instance, the Label of its definition pad, and
// the pins beside it in the first swap group that names it, of the Imported
// Symbol of exactly that designator. Returns the partner count, 0 when the
// pad has no such group or no partner (texts without their terminator
// within the record are taken as absent).
std::size_t GetSwappablePins(const Tower* pad, SwappablePins* result);

// The click of the tool at the window's mouse point: the pads under it.
// None, no group or no partner: an exclamation beep. One pad with one
// partner: a plain beep. One pad with more: a menu titled "Swap pin %s on %s
// with..." of the partners. Several pads: a menu titled "Pin swapping" with
// an item or a submenu per pad that has partners (an exclamation beep when
// none has). A chosen entry gives a plain beep.
void PinSwapClick(HWND view);
