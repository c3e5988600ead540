// pl3_projectgen's modes for library items: a footprint library for the
// PCB symbol editor's window checks, and the listings that read back what
// the three library editors saved, item by item, so that a check compares
// an item before and after an edit.
//
//   footprint <lib.p3l> <item>   a new library holding the pad stack "Round"
//       (checked) and the PCB symbol <item>: six pads "1" to "6" of that
//       stack in two rows of three (3 mm pitch, rows 8 mm apart, all on the
//       editor's 1 mm grid) about the symbol's origin at 698 mm on both axes
//       (next to the world's middle, where a new symbol's editor starts), a
//       silkscreen outline, no designator, its view about them and the
//       sizes an earlier release saved it with (no fonts); prints
//       "view <zoom> <origin x> <origin y>", then lists the symbol as `pads`
//       does.
//   symbol <lib.p3l> <item>      a new library holding the schematic symbol
//       <item>: a box 0.4 inch square right of its origin (27.5 inches on both
//       axes), four pins numbered 1 to 4 and named IN1, IN2 (left), OUT and
//       GND (right), their ends 0.1 inch out on the 1/20 inch grid, each
//       joined to the box by a line and labelled with its name and number,
//       its check passed, its view about it at 1/200 inch a pixel; prints
//       the view, then lists the symbol as `pins` does.
//   pads <lib.p3l> <item>        the PCB symbol: "pads <count>", then per pad
//       "pad <x> <y> name <name> stack <pad stack> turn <degrees> side
//       <top|bottom>" (x and y where the pad stands: its pad stack's origin
//       through the pad's transform), per designator locator "designator <x> <y> turn
//       <degrees> layer <layer>", per straight line "line <layer> <x1> <y1>
//       <x2> <y2>", per arc "arc <layer> <centre x> <centre y> <radius> start
//       <x> <y> end <x> <y> sweep <degrees>" (the end vectors from the centre;
//       the sweep goes from the start toward the end as the arc is drawn,
//       360 for a whole circle).
//   pins <lib.p3l> <item>        the schematic symbol: per pin "pin <number>
//       <x> <y>" (or "pin <number> unplaced") followed by "name <name>
//       function <function> groups <groups>", per line "line <x1> <y1> <x2>
//       <y2>", per arc as `pads` does without the layer, per locator "locator
//       <kind> <x> <y>".
//   padstack <lib.p3l> <item>    the pad stack: "origin <x> <y>" (or "origin
//       -"), "stored box <x1> <y1> <x2> <y2>" when it has a Bounding Box, and
//       per layer entry "layer <layer> at <tx> <ty> box <x1> <y1> <x2> <y2>"
//       (its shape's drawn records under the entry's transform).
//   footprintbox <lib.p3l> <item>  the footprint's "stored box <x1> <y1> <x2>
//       <y2>" (its Bounding Box), or "stored box -" without one.
//   package <lib.p3l> <item>     the package: "package <NAME> designator
//       <designator> footprint <FOOTPRINT>", then per pin record, in record
//       order, "row <n> pin <pin> function <function> gates <gates> net
//       <global net>", n from 1.
//
// Each listing ends with "check <failure text>" for every failure the item's
// last check recorded (its Completion Info). Coordinates are world units; an
// empty text prints as "-".
#pragma once

struct Tower;

namespace projectgen {

// True when argv names one of the modes above; *status is then its exit
// status (0, 1 after a message, 2 for a wrong count of arguments).
bool RunLibraryItemMode(int argc, char** argv, int* status);

// The arcs and thin arcs of an item (a symbol or a board), oldest first, one
// "arc <layer> <centre x> <centre y> <radius> start <x> <y> end <x> <y>
// sweep <degrees>" line each.
void PrintItemArcs(const Tower* item);

}  // namespace projectgen
