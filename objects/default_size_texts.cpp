// The built-in size texts, one per editor kind, used when an editor kind's
// size file cannot be opened or lacks a list the editor needs. They are size
// files like any other: values with their units, "D" for a list's default,
// every other entry on, names only where a list names its entries. Editor
// kinds that share a list share its section text.
#include <string>

#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/size_text.h"

namespace {

// Each row has six tab-separated columns: a size, a second size, the unit, an empty quoted field,
// the flag and the name. One-size lists leave the second column bare, hence the two tabs before
// the unit; dropping one would shift the later columns. There are 11 widths in thou and then 25 in
// mm, grouped by unit and not by width, so 50 thou (1.27 mm) is followed by 0.2 mm. The default is
// the third row, 8 thou.
const char kPCBLines[] =
    "[Lines]\r\n"
    "\"4.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"6.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"8.000\"\t\t\"Thou\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"10.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"12.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"15.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"20.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"25.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"30.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"40.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"50.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// Holds 32 sizes: 0.3 to 3.0 mm in steps of 0.1, then 3.5 to 5.0 in steps of 0.5, with the
// smallest as default. The board and shape editors both join this section, so a row changed here
// changes both.
const char kPCBCircles[] =
    "[Circles]\r\n"
    "\"0.300\"\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// Rectangles need two sides, so the second column is filled and a single tab parts the pair. The
// sides agree in each row, which makes the built-in choices squares; they follow the 32 steps of
// the circles above. The board and shape editors share this list too.
const char kPCBRectangles[] =
    "[Rectangles]\r\n"
    "\"0.300\"\t\"0.300\"\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.400\"\t\"0.400\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\"0.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\"0.600\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\"0.700\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\"0.800\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\"0.900\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\"1.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\"1.100\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\"1.200\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\"1.300\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\"1.400\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\"1.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\"1.600\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\"1.700\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\"1.800\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\"1.900\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\"2.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.100\"\t\"2.100\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.200\"\t\"2.200\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.300\"\t\"2.300\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.400\"\t\"2.400\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.500\"\t\"2.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.600\"\t\"2.600\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.700\"\t\"2.700\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.800\"\t\"2.800\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.900\"\t\"2.900\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.000\"\t\"3.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.500\"\t\"3.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.000\"\t\"4.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.500\"\t\"4.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.000\"\t\"5.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// Holds 43 sizes: 0.2 to 3.0 mm by 0.1, then up to 10.0 by 0.5. The default is well down the list,
// 2.5 mm in the 24th row, and not the first row as in the other two hole lists.
const char kPCBHoles[] =
    "[Holes]\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.500\"\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"2.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"6.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"6.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"7.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"7.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"8.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"8.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"9.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"9.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"10.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// The first size is smaller than the second in each of the eight rows, by 0.3 mm at the default
// (0.4 and 0.7) and by 1.1 mm at the last. Neither column identifies a row alone: 0.4 and 0.7 each
// occur twice in the first and 0.7 twice in the second, so a look-up must compare both.
const char kPCBVias[] =
    "[Vias]\r\n"
    "\"0.300\"\t\"0.700\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.400\"\t\"0.700\"\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.400\"\t\"0.800\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\"0.900\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\"1.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\"1.300\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\"1.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\"2.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// Font rows give no unit: the second size and the unit are both bare, which is why three tabs
// follow the value. The name separates equal sizes: 32 and 64 are listed once as Designator and
// once as Board Label, and merging them would lose that choice. The default is 16, the fourth row.
const char kPCBFonts[] =
    "[Fonts]\r\n"
    "\"8\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"10\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"12\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"16\"\t\t\t\"\"\t\"D\"\t\"Designator\"\r\n"
    "\"20\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"24\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"32\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"64\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"32\"\t\t\t\"\"\t\"Y\"\t\"Board Label\"\r\n"
    "\"64\"\t\t\t\"\"\t\"Y\"\t\"Board Label\"\r\n"
    "\r\n";

// Twelve widths, millimetres first and thou last, the reverse of the board's list. The ranges
// overlap: 10 thou is 0.254 mm and 20 thou 0.508 mm, so the thou rows fall between metric rows
// rather than beyond them.
const char kShapeLines[] =
    "[Lines]\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"10.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"15.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"20.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// Has the same widths and default as the shape editor's lines, but the first row is named Symbol
// Outline. The two lists are separate texts, so a width added to one has to be added to the other
// by hand. The PCB symbol and schematic symbol editors both join this section.
const char kPCBSymbolLines[] =
    "[Lines]\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"D\"\t\"Symbol Outline\"\r\n"
    "\"0.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"10.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"15.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"20.000\"\t\t\"Thou\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// These are the board's circle sizes without 0.3 and 0.4 mm, which leaves 30 rows and makes 0.5 mm
// the default. Despite the name it is not for PCB symbols alone: the schematic symbol and
// schematic editors use it as well, so an edit reaches three editor kinds.
const char kPCBSymbolCircles[] =
    "[Circles]\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// Squares again, with the 30 steps of the symbol circles and the same three editor kinds as users.
// An oblong row would carry two different values, as the via rows do.
const char kPCBSymbolRectangles[] =
    "[Rectangles]\r\n"
    "\"0.500\"\t\"0.500\"\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.600\"\t\"0.600\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\"0.700\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\"0.800\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\"0.900\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\"1.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\"1.100\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\"1.200\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\"1.300\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\"1.400\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\"1.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\"1.600\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\"1.700\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\"1.800\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\"1.900\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\"2.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.100\"\t\"2.100\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.200\"\t\"2.200\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.300\"\t\"2.300\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.400\"\t\"2.400\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.500\"\t\"2.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.600\"\t\"2.600\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.700\"\t\"2.700\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.800\"\t\"2.800\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.900\"\t\"2.900\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.000\"\t\"3.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.500\"\t\"3.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.000\"\t\"4.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.500\"\t\"4.500\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.000\"\t\"5.000\"\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

const char kPCBSymbolHoles[] =
    "[Holes]\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// The sizes match the first 33 rows of the board's holes, 0.2 to 5.0 mm, but the default is 0.2 mm
// here and 2.5 mm there. Sharing one section would therefore change the default of one editor.
const char kPadStackHoles[] =
    "[Holes]\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n"
    "\"0.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"0.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"1.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.100\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.300\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.700\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"2.900\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"3.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"4.500\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\"5.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n"
    "\r\n";

// Fonts are told apart by purpose as well as by size: Designator and Value are both 32, in
// separate rows. Otherwise the sizes double from 8 to 128. The schematic symbol and schematic
// editors share the list, so both offer the same names in the same order.
const char kSchematicSymbolFonts[] =
    "[Fonts]\r\n"
    "\"8\"\t\t\t\"\"\t\"Y\"\t\"Small Text\"\r\n"
    "\"16\"\t\t\t\"\"\t\"Y\"\t\"Pin Name\"\r\n"
    "\"32\"\t\t\t\"\"\t\"Y\"\t\"Designator\"\r\n"
    "\"32\"\t\t\t\"\"\t\"Y\"\t\"Value\"\r\n"
    "\"64\"\t\t\t\"\"\t\"Y\"\t\"Medium Text\"\r\n"
    "\"128\"\t\t\t\"\"\t\"Y\"\t\"Large Text\"\r\n"
    "\r\n";

// Three groups of three: lines, wires and buses. The names tell the rows apart, since 0.8 mm
// appears in each group, as Thick Line, Thick Wire and Medium Bus. The default is Thin Line; the
// wire of equal width is a row of its own and does not carry the flag.
const char kSchematicLines[] =
    "[Lines]\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"D\"\t\"Thin Line\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Medium Line\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Thick Line\"\r\n"
    "\"0.200\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Standard Wire\"\r\n"
    "\"0.400\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Medium Wire\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Thick Wire\"\r\n"
    "\"0.600\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Standard Bus\"\r\n"
    "\"0.800\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Medium Bus\"\r\n"
    "\"1.000\"\t\t\"mm\"\t\"\"\t\"Y\"\t\"Thick Bus\"\r\n"
    "\r\n";

// Builds a text once, in the order the sections are given, and keeps it in the caller's string.
// The result refers to that same string, which must therefore outlive it; the callers below pass
// static ones. No separators are added, since each literal ends with its own blank line.
const std::string& Joined(std::initializer_list<const char*> sections, std::string& text) {
  // An empty string means not built yet. Without this test each call would append the sections
  // again, and a reallocation could leave pointers handed out earlier dangling.
  if (text.empty())
    for (const char* s : sections) text += s;
  return text;
}

}  // namespace

// The pointer returned looks into a static string, so the caller must neither free it nor write to
// it, and it stays good for later calls. A text is put together only when its kind is first asked
// for.
const char* DefaultSizeText(std::uint32_t editorKind) {
  // Each kind has its own string because Joined fills a string once and then ignores the sections
  // passed: two kinds sharing one would both get the text of whichever was asked for first.
  static std::string pcbText;
  static std::string shapeText;
  static std::string pcbSymbolText;
  static std::string padStackText;
  static std::string schematicSymbolText;
  static std::string schematicText;
  switch (editorKind) {
    case kEditorPcb:
      // The board is the only kind with all six sections, 161 size rows together, and the only one
      // with vias.
      return Joined({kPCBLines, kPCBCircles, kPCBRectangles, kPCBHoles, kPCBVias, kPCBFonts}, pcbText).c_str();
    case kEditorShape:
      // Shapes get no holes, vias or fonts: 12 lines, then the board's 32 circles and 32
      // rectangles.
      return Joined({kShapeLines, kPCBCircles, kPCBRectangles}, shapeText).c_str();
    case kEditorPcbSymbol:
      // The symbol's designator locator and its strings are text: a PCB
      // symbol needs the fonts a board has, or nothing it writes can be sized.
      return Joined({kPCBSymbolLines, kPCBSymbolCircles, kPCBSymbolRectangles, kPCBSymbolHoles, kPCBFonts},
                    pcbSymbolText)
          .c_str();
    case kEditorPadStack:
      // A single section still goes through Joined, so its text is kept in a static string like
      // the others.
      return Joined({kPadStackHoles}, padStackText).c_str();
    case kEditorSchematicSymbol:
      // Only the fonts differ from the PCB symbol's sections, apart from the holes, which are left
      // out.
      return Joined({kPCBSymbolLines, kPCBSymbolCircles, kPCBSymbolRectangles, kSchematicSymbolFonts}, schematicSymbolText).c_str();
    case kEditorSchematic:
      // Differs from the schematic symbol in its lines alone: named wires and buses replace the
      // plain widths.
      return Joined({kSchematicLines, kPCBSymbolCircles, kPCBSymbolRectangles, kSchematicSymbolFonts}, schematicText).c_str();
    default:
      // Nothing is built for an unknown kind, so the caller has to test for null before reading.
      return nullptr;
  }
}
