/*
 * Holds the table of built-in commands and enters them, with the zoom levels and the scripts, in
 * the live command table. Apart from the two datasheet commands, a row's handler calls
 * RunBuiltinCommand, which tries the special rules, then a resend chosen by the active window's
 * kind, the row's own resend, the insert tools and last the operation filed under the command's
 * name. The command name alone joins these tables. A handler's result of 0 lets later commands on
 * the same keys run. RegisterCommands rebuilds everything from the start, in an order that
 * matters.
 */
#include "app/builtin_commands.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "app/accelerators_file.h"
#include "app/command_operations.h"
#include "app/command_table.h"
#include "app/core_utilities.h"
#include "app/script_seams.h"
#include "app/settings_block.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "platform/responder.h"
#include "platform/user.h"

namespace {

// Values of the target fields below; SendCommand turns them into the handler's window or
// FrameWindow.
constexpr std::uint8_t kToWindow = 0;
constexpr std::uint8_t kToFrame = 1;

// One registration of a command: its kinds and tool mode. Most commands have
// one; a command that applies in several modes (or in other modes for some
// kinds) has one per group, registered in this order.
struct Registration {
  // One bit for each editor kind, tested against the active window's editorKind. 0x37 is 1 | 2 | 4
  // | 16 | 32, so such a command does not act in kind 8. RegisterScriptCommands shows two of the
  // kinds: 1 for PCB and 32 for Schematic.
  std::uint32_t kindMask;
  // Goes to AddCommand as it is; RunBuiltinCommand never compares it with the active mode. It is
  // signed because rows use -1 and -2 beside mode numbers such as 104.
  std::int32_t toolMode;
};

// A handler that only resends a menu command: WM_COMMAND with this id to the
// window or the frame, with notification code 1 in the high word where set.
// A gated resend first asks the owner whether the window's selection or
// edit mode allows it.
struct Resend {
  std::uint16_t id;
  std::uint8_t target;
  // With 1 here, command 2019 is sent with wParam 0x107E3: 1 in the high word and 0x7E3 in the low
  // word.
  std::uint8_t code1;
  // The check is looked up under the command's own name. A refusal makes the handler return 0, not
  // 1, so another command on the same key can still act.
  std::uint8_t gated;
};

// One row of the command table. The name is the key to everything else: kKindResends,
// kInsertTools, kRefusals, the tests in SpecialCommand and the operations and checks kept
// elsewhere all find the command by this exact text, so a name changed here must be changed in
// each of them.
struct BuiltinCommand {
  const char* name;
  const char* caption;
  // A command's kinds are the union of all its masks (see KindsOf), while each nonzero entry
  // becomes a table record of its own.
  Registration registrations[3];  // ends at a zero kind mask
  // Windows virtual-key codes with the modifiers first: {17, 67} is Ctrl+C and {17, 16, 90} is
  // Ctrl+Shift+Z. The same keys may stand in several rows, told apart by kind, by mode or by a
  // handler that returns 0.
  std::uint16_t keys[3];           // dispatch order; ends at 0
  // Unused places are 0. "tools.performdrc" fills all five, so a reader must also stop at the
  // array's length.
  std::uint16_t menuIds[5];        // ends at 0
  // When this is empty the command goes on to the insert tools and then to its operation.
  Resend resend;                               // id 0: not a plain resend
};

// The built-in commands in registration order.
constexpr BuiltinCommand kBuiltinCommands[] = {
    {"insert.arc.centre", "Insert Arc (Centre)", {{0x37, 0}}, {65}, {254}, {}},
    {"insert.arc.ends", "Insert Arc (Endpoints)", {{0x37, 0}}, {}, {2552}, {}},
    {"insert.autoplacecentroid", "Auto Place Centroid", {{0x4, 0}}, {16, 65}, {2262}, {}},
    {"insert.boardoutline.arc.centre", "Insert Board Outline Arc (Centre)", {{0x5, 0}}, {}, {2549}, {}},
    {"insert.boardoutline.arc.ends", "Insert Board Outline Arc (Endpoints)", {{0x5, 0}}, {}, {2551}, {}},
    {"insert.boardoutline.line", "Insert Board Outline Track", {{0x3, 0}}, {}, {2550}, {}},
    {"insert.bottomsolderresist", "Insert Pad Bottom Solder Resist", {{0x8, 0}}, {16, 82}, {246}, {246, kToWindow, 0, 0}},
    {"insert.bus", "Insert Bus", {{0x20, 0}}, {66}, {2276}, {}},
    {"insert.centroid", "Insert Centroid", {{0x4, 0}}, {16, 67}, {2263}, {}},
    {"insert.circle", "Insert Circle", {{0x37, 0}}, {67}, {256}, {}},
    {"insert.datum", "Insert Datum", {{0x1, 0}}, {68}, {2378}, {}},
    {"insert.dimensioner.angle", "Insert Dimensioner (Angle)", {{0x5, 0}}, {}, {2681}, {}},
    {"insert.dimensioner.delta", "Insert Dimensioner (Delta)", {{0x5, 0}}, {}, {2304}, {}},
    {"insert.dxf", "Insert DXF", {{0x5, 0}}, {17, 16, 90}, {}, {}},
    {"insert.insertvectorisedbitmap", "Insert Vectorised Bitmap", {{0x4, 0}}, {}, {2658}, {}},
    {"insert.ioport", "Insert IO Port", {{0x20, 0}}, {73}, {2292}, {}},
    {"insert.line", "Insert Line", {{0x37, 0}}, {84}, {251}, {}},
    {"insert.linefromend", "Continue Track", {{0x1, 0}}, {16, 87}, {2431}, {}},
    {"insert.linefrompadcentre", "Insert Track From Pad", {{0x1, 0}}, {16, 84}, {2415}, {}},
    {"insert.linkedcut", "Insert Plane Cut (Linked)", {{0x1, 0}}, {16, 86}, {2386}, {}},
    {"insert.macroblock", "Insert Macro Block", {{0x1, 0}}, {}, {2546}, {}},
    {"insert.mechanicalsymbol", "Insert Mechanical Symbol", {{0x1, 0}}, {16, 83}, {2018}, {2018, kToWindow, 0, 0}},
    {"insert.namedioport", "Insert Named IO Port", {{0x3f, 0}}, {16, 73}, {2333}, {}},
    {"insert.netnamelocator", "Insert Net Name Locator", {{0x20, 0}}, {16, 78}, {2291}, {}},
    {"insert.nonplatedhole", "Insert Non Plated Hole", {{0x5, 0}}, {72}, {458}, {}},
    {"insert.nonplatedslot", "Insert Non Plated Slot", {{0x5, 0}}, {}, {2611}, {}},
    {"insert.pad", "Insert Pad", {{0x4, 0}}, {68}, {200}, {}},
    {"insert.padbottomlayer", "Insert Pad Bottom Layer", {{0x8, 0}}, {66}, {239}, {239, kToWindow, 0, 0}},
    {"insert.padinnerlayer", "Insert Pad Inner Layer", {{0x8, 0}}, {73}, {222}, {222, kToWindow, 0, 0}},
    {"insert.pcbdesignatorlocator", "Insert PCB Designator Locator", {{0x4, 0}}, {16, 68}, {206}, {}},
    {"insert.pcbsymbol", "Insert PCB Symbol", {{0x1, 0}}, {83}, {221}, {221, kToWindow, 0, 0}},
    {"insert.pin", "Insert Pin", {{0x10, 0}}, {16, 80}, {2348}, {}},
    {"insert.pinnamelocator", "Insert Pin Name Locator", {{0x10, 0}}, {16, 76}, {2306}, {}},
    {"insert.pinnumberlocator", "Insert Pin Number Locator", {{0x10, 0}}, {16, 78}, {2299}, {}},
    {"insert.platedhole", "Insert Plated Hole", {{0x8, 0}}, {72}, {2605}, {}},
    {"insert.platedslot", "Insert Plated Slot", {{0x9, 0}}, {}, {2607}, {}},
    {"insert.polycut", "Insert Plane Cut (Polygon)", {{0x1, 0}}, {16, 67}, {201}, {}},
    {"insert.polygon", "Insert Polygon", {{0x37, 0}}, {78}, {257}, {}},
    {"insert.polykeepout", "Insert Polygon Keepout", {{0x1, 0}}, {}, {2578}, {}},
    {"insert.polyplane", "Insert Plane", {{0x1, 0}}, {16, 78}, {215}, {}},
    {"insert.rectangle", "Insert Rectangle", {{0x37, 0}}, {82}, {258}, {}},
    {"insert.schematicdesignatorlocator", "Insert Schematic Designator Locator", {{0x10, 0}}, {16, 68}, {2300}, {}},
    {"insert.schematicsymbol", "Insert Schematic Symbol", {{0x20, 0}}, {83}, {2274}, {2274, kToWindow, 0, 0}},
    {"insert.schematicsymbolorigin", "Insert Schematic Symbol Origin", {{0x10, 0}}, {16, 83}, {2368}, {}},
    {"insert.spiral", "Insert Spiral", {{0x5, 0}}, {76}, {2281}, {}},
    {"insert.starearthtrack", "Insert Start Earth Track", {{0x1, 0}}, {}, {2483}, {}},
    {"insert.text", "Insert Text", {{0x35, 0}}, {88}, {265}, {}},
    {"insert.thermalbreak", "Insert Thermal Break", {{0x1, 0}}, {16, 66}, {359}, {}},
    {"insert.toplayer", "Insert Pad Top Layer", {{0x8, 0}}, {84}, {216}, {216, kToWindow, 0, 0}},
    {"insert.toppastemask", "Insert Pad Top Paste Mask", {{0x8, 0}}, {77}, {244}, {244, kToWindow, 0, 0}},
    {"insert.topsolderresist", "Insert Pad Top Solder Resist", {{0x8, 0}}, {82}, {245}, {245, kToWindow, 0, 0}},
    {"insert.userattributelocator", "Insert User Attribute Locator", {{0x30, 0}}, {16, 65}, {2349}, {}},
    {"insert.valuelocator", "Insert Value Locator", {{0x10, 0}}, {16, 86}, {2307}, {}},
    {"insert.via", "Insert Via", {{0x1, 0}, {0x1, 104}, {0x1, 1}}, {86}, {2432, 457}, {}},
    {"insert.wire", "Insert Wire", {{0x20, 0}}, {87}, {2275}, {}},
    {"edit.accept", "Accept", {{0x3f, -1}}, {13}, {425}, {}},
    {"edit.acceptoriginal", "Accept (Original Position)", {{0x3f, -1}}, {16, 13}, {}, {}},
    {"edit.acceptpolygon", "Accept Polygon", {{0x37, -1}}, {27}, {436}, {}},
    {"edit.acceptpolygonpoint", "Accept Polygon Point", {{0x37, -1}}, {13}, {}, {}},
    {"edit.attribute", "Edit Attribute", {{0x30, 39}}, {84}, {2355}, {2355, kToWindow, 0, 1}},
    {"edit.breakline", "Break Track", {{0x7, 0}}, {66}, {2253}, {}},
    {"edit.cancel", "Cancel", {{0x13f, -1}}, {27}, {424}, {}},
    {"edit.copy", "Copy", {{0x3f, -1}}, {17, 67}, {2257}, {}},
    {"edit.cut", "Cut", {{0x3f, -1}}, {17, 88}, {}, {}},
    {"edit.cyclecolour", "Cycle Colour", {{0x30, -1}}, {32}, {2360}, {}},
    {"edit.cyclelayer", "Cycle Layer", {{0x7, -1}}, {32}, {428}, {}},
    {"edit.cyclelineassist", "Cycle Angle Assist", {{0x37, -1}}, {65}, {295}, {}},
    {"edit.cycletypes", "Cycle Type", {{0x20, 71}, {0x20, 39}}, {70}, {2322}, {}},
    {"edit.decrementpadname", "Decrement Pad Name", {{0x4, 42}, {0x4, 32}}, {68}, {}, {}},
    {"edit.delete", "Delete", {{0x3f, -2}}, {46}, {427, 2258}, {}},
    {"edit.designator", "Edit Designator", {{0x1, 39}}, {84}, {}, {4007, kToWindow, 0, 1}},
    {"edit.editpackageattributes", "Edit Package Attributes", {{0x20, 39}, {0x20, 0}}, {119}, {2439}, {}},
    {"edit.editspiceattributes", "Edit Spice Attributes", {{0x20, 0}}, {}, {}, {}},
    {"edit.editsymbolattributes", "Edit Symbol Attributes", {{0x20, 39}, {0x21, 0}}, {118}, {2438}, {}},
    {"edit.export", "Export Object", {{0x2d, -1}}, {69}, {2382}, {}},
    {"edit.findflag", "Find Symbol Flag", {{0x1, 24}, {0x1, 39}}, {70}, {}, {}},
    {"edit.flipdirection", "Flip Direction", {{0x27, -1}}, {70}, {297}, {}},
    {"edit.incrementpadname", "Increment Pad Name", {{0x4, 42}, {0x4, 32}}, {73}, {}, {}},
    {"edit.insert", "Insert", {{0x37, -2}}, {45}, {}, {}},
    {"edit.loadnewshape", "Load New Layer Shape", {{0x8, -2}}, {76}, {}, {241, kToWindow, 0, 1}},
    // Shift+M, shown against "Mirror Symbol", also mirrors the symbol under
    // the cursor in an idle schematic, as that menu item does.
    {"edit.mirror", "Mirror", {{0x35, -1}, {0x20, 0}}, {16, 77}, {2354}, {}},
    {"edit.move", "Move Selection", {{0x37, 39}}, {77}, {426}, {426, kToFrame, 0, 0}},
    {"edit.nameselectedpads", "Name Selected Pads", {{0x4, 39}}, {78}, {462}, {}},
    {"edit.packageglobalnets", "Edit Package Global Nets", {{0x20, 39}, {0x20, 0}}, {16, 118}, {2441}, {}},
    {"edit.paste", "Paste", {{0x3f, -2}}, {17, 86}, {2270}, {}},
    {"edit.polygonaddpoint", "Add Polygon Point", {{0x37, 39}}, {65}, {2004}, {}},
    {"edit.removepolygonpoint", "Remove Polygon Point", {{0x3f, -1}}, {8}, {422}, {}},
    {"edit.ripuptrack", "Rip-up Track", {{0x3f, -1}}, {8}, {2447}, {}},
    {"edit.rotateanticlockwise", "Rotate Anticlockwise", {{0x3d, -1}}, {188}, {2006}, {}},
    {"edit.rotateclockwise", "Rotate Clockwise", {{0x3d, -1}}, {190}, {2005}, {}},
    {"edit.rotatesetangle", "Rotate (Set Angle)", {{0xd, -1}}, {191}, {2041}, {}},
    {"edit.setblindburiedoptions", "Set Blind/Buried Via Options", {{0x1, -1}}, {}, {2603}, {}},
    {"edit.setblockorigin", "Set Block Origin", {{0x37, 39}}, {75}, {437}, {}},
    {"edit.setcentroidangle", "Set Centroid Angle", {{0x4, -1}}, {65}, {2261}, {2261, kToFrame, 0, 1}},
    {"edit.setcolour", "Set Colour", {{0x30, -1}}, {67}, {2362}, {}},
    {"edit.setlargestwidth", "Set Largest Width", {{0x2f, -1}}, {35}, {2028}, {}},
    {"edit.setlayer", "Set Layer", {{0x5, -1}}, {76}, {2032}, {}},
    {"edit.setplanenet", "Set Plane Net", {{0x1, -2}}, {16, 65}, {2287, 2285}, {}},
    {"edit.setsmallestwidth", "Set Smallest Width", {{0x2f, -1}}, {36}, {2027}, {}},
    {"edit.string", "Edit String", {{0x35, 39}}, {84}, {432}, {432, kToWindow, 0, 1}},
    {"edit.toggledesignator", "Toggle Designator", {{0x1, 39}}, {16, 68}, {2003}, {}},
    {"edit.togglesecondaries", "Toggle Secondaries", {{0x37, -1}}, {68}, {2049, 438}, {}},
    {"edit.togglexalignment", "Cycle Alignment (X)", {{0x35, -1}}, {88}, {443}, {}},
    {"edit.toggleyalignment", "Cycle Alignment (Y)", {{0x35, -1}}, {89}, {444}, {}},
    {"edit.unnameselectedpads", "Un-name Selected Pads", {{0x4, 39}}, {82}, {439}, {}},
    {"edit.width", "Edit Size", {{0x3f, -1}}, {87}, {2029}, {}},
    {"tools.activatelinkededitor", "Activate Linked Editor", {{0x21, 0}}, {17, 223}, {2498}, {}},
    {"tools.addnetnode", "Net Editing (Add)", {{0x1, 0}}, {}, {2511}, {}},
    {"tools.centreoncursor", "Centre On Cursor", {{0x3f, -2}}, {80}, {262}, {}},
    {"tools.clearhighlights", "Clear Highlights", {{0xf, 0}}, {16, 118}, {450}, {}},
    {"tools.configuresimulation", "Configure Simulation", {{0x20, 0}}, {}, {2576}, {}},
    {"tools.convertindexedsizes", "Convert Indexed Sizes", {{0x1, 0}}, {}, {2656}, {}},
    {"tools.copyanddecrement", "Copy And Decrement", {{0x30, 0}}, {109}, {}, {}},
    {"tools.copyandincrement", "Copy And Increment", {{0x30, 0}}, {107}, {}, {}},
    {"tools.createnewpage", "Create New Page", {{0x20, 0}}, {17, 33}, {2289}, {2289, kToFrame, 0, 0}},
    {"tools.dalvery", "Launch Datasheet", {{0x21, 0}}, {}, {}, {}},
    {"tools.decreasewidth", "Decrease Width", {{0x3f, -1}}, {109}, {431}, {}},
    {"tools.dodrconnect", "Do DRC On Net", {{0x1, 0}}, {120}, {2288}, {}},
    {"tools.dolinkaction", "Update Link", {{0x21, 0}}, {123}, {2542, 2286}, {}},
    {"tools.findcomplimentaryobject", "Find Complimentary Object", {{0x21, 0}}, {16, 69}, {2396}, {}},
    {"tools.findsymbol", "Find Symbol", {{0x21, -2}}, {16, 70}, {2293, 2395}, {}},
    {"tools.fittowindow", "Fit To Window", {{0x3f, -2}}, {}, {2506}, {2506, kToFrame, 0, 0}},
    {"tools.fixalldatums", "Fix All Datums", {{0x5, 0}}, {}, {2384}, {2384, kToFrame, 1, 0}},
    {"tools.fixallplanes", "Fix All Planes", {{0x1, 0}}, {}, {2019}, {2019, kToFrame, 1, 0}},
    {"tools.fixallsymbols", "Fix All Symbols", {{0x1, 0}}, {}, {453}, {453, kToFrame, 1, 0}},
    {"tools.fixclosestsymbol", "Fix Closest Symbol", {{0x1, 0}}, {118}, {449}, {}},
    {"tools.forcescreenrefresh", "Refresh Screen", {{0x3f, 0}}, {16, 123}, {}, {}},
    {"tools.getsymbol", "Get Symbol", {{0x1, 0}}, {16, 75}, {2413}, {2413, kToWindow, 0, 0}},
    {"tools.gotocentroid", "Goto Centroid", {{0x4, 0}}, {}, {}, {}},
    {"tools.gotodatum", "Goto Datum", {{0x1, -2}}, {16, 68}, {2379}, {}},
    {"tools.gotofirstpage", "Goto First Page", {{0x20, 0}}, {36}, {4002}, {4002, kToWindow, 0, 1}},
    {"tools.gotolastpage", "Goto Last Page", {{0x20, 0}}, {35}, {4003}, {}},
    {"tools.gotonextdrcerror", "Goto Next DRC Error", {{0x3f, 0}}, {190}, {2405}, {}},
    {"tools.gotonextpage", "Goto Next Page", {{0x20, 0}}, {34}, {2344}, {2344, kToWindow, 0, 0}},
    {"tools.gotoorigin", "Goto Origin", {{0x3f, -2}}, {16, 79}, {266}, {}},
    {"tools.gotopadcentre", "Goto Pad Centre", {{0x5, -2}}, {16, 80}, {451}, {}},
    {"tools.gotopoint", "Goto Point", {{0x5, -2}}, {16, 74}, {2380}, {}},
    {"tools.gotopreviousdrcerror", "Goto Previous DRC Error", {{0x3f, 0}}, {188}, {2406}, {}},
    {"tools.gotopreviouspage", "Goto Previous Page", {{0x20, 0}}, {33}, {2345}, {2345, kToWindow, 0, 0}},
    {"tools.hideallratsnest", "Hide All Ratsnests", {{0x1, 0}}, {16, 34}, {2554}, {}},
    {"tools.hideratsnestbysymbol", "Hide Ratsnest By Symbol", {{0x1, 0}}, {33}, {2423}, {}},
    {"tools.hideratsnestnode", "Hide Ratsnest Node", {{0x1, 0}}, {36}, {2421}, {}},
    {"tools.highlightcopper", "Highlight Copper", {{0x1, -2}}, {17, 9}, {2267}, {}},
    {"tools.highlightdestination", "Highlight Destination", {{0x1, -2}}, {9}, {2266}, {}},
    {"tools.highlightnet", "Highlight Net", {{0x1, -2}}, {16, 9}, {2446}, {}},
    {"tools.highlightnetbyname", "Highlight Net By Name", {{0x1, 0}}, {}, {2548}, {2548, kToFrame, 1, 0}},
    {"tools.highlightoffangletracks", "Highlight Off-Angle Tracks", {{0x1, 0}}, {}, {2499}, {2499, kToFrame, 1, 0}},
    {"tools.highlightschematicnet", "Highlight Net (Schematic)", {{0x20, 0}}, {9}, {2267}, {}},
    {"tools.increasewidth", "Increase Width", {{0x3f, -1}}, {107}, {430}, {}},
    {"tools.joinlines", "Join Tracks", {{0xf, 0}}, {74}, {2254}, {}},
    {"tools.measure", "Measure", {{0x3f, 0}}, {16, 72}, {2392}, {}},
    {"tools.modifydatasheet", "Modify Datasheet", {{0x21, 0}}, {}, {}, {}},
    {"tools.movecursordown", "Move Cursor Down", {{0x3f, -2}}, {40}, {}, {}},
    {"tools.movecursorleft", "Move Cursor Left", {{0x3f, -2}}, {37}, {}, {}},
    {"tools.movecursorright", "Move Cursor Right", {{0x3f, -2}}, {39}, {}, {}},
    {"tools.movecursorup", "Move Cursor Up", {{0x3f, -2}}, {38}, {}, {}},
    {"tools.movepagedown", "Move Page Down", {{0x20, 0}}, {16, 34}, {2343}, {2343, kToFrame, 0, 0}},
    {"tools.movepageup", "Move Page Up", {{0x20, 0}}, {16, 33}, {2342}, {2342, kToFrame, 0, 0}},
    {"tools.openfunctioneditor", "Open Function Editor", {{0x10, 0}}, {70}, {470}, {}},
    {"tools.package", "Package Symbol", {{0x20, 0}}, {115}, {2351}, {}},
    {"tools.packageingate", "Package Symbol (In Gate)", {{0x20, 0}}, {16, 115}, {2442}, {}},
    {"tools.performdrc", "Perform DRC", {{0x2f, 0}}, {16, 120}, {441, 2377, 207, 235, 243}, {}},
    {"tools.placefromschematic", "Place From Schematic", {{0x20, 0}}, {16, 80}, {2410}, {}},
    {"tools.query", "Query Object", {{0x3d, -2}}, {81}, {448}, {}},
    {"tools.redo", "Redo", {{0x3f, 0}}, {16, 8}, {2273}, {}},
    {"tools.removeallinfoboxes", "Remove Info Boxes", {{0x3f, 0}}, {16, 119}, {2264}, {}},
    {"tools.removenetnode", "Net Editing (Remove)", {{0x1, 0}}, {}, {2512}, {}},
    {"tools.renamenetnode", "Net Editing (Rename)", {{0x1, 0}}, {}, {2513}, {}},
    {"tools.resetorigin", "Reset Origin", {{0x13d, -2}}, {114}, {461}, {}},
    {"tools.runsimulation", "Run Simulation", {{0x20, 0}}, {}, {2575}, {}},
    {"tools.save", "Save", {{0x7d, -2}}, {113}, {286}, {286, kToWindow, 0, 0}},
    {"tools.select", "Select", {{0x3f, 0}}, {32}, {2256}, {}},
    {"tools.selectgrid", "Select Grid", {{0x3f, -2}}, {71}, {298}, {298, kToFrame, 0, 0}},
    {"tools.setcornerradius", "Set Corner Radius", {{0x1, 0}}, {}, {2539}, {2539, kToFrame, 1, 0}},
    {"tools.setorigin", "Set Origin", {{0x13f, -2}}, {79}, {259}, {}},
    {"tools.settocorvanestandard", "Set To Corvane Standard", {{0x10, 0}}, {16, 74}, {2409}, {}},
    {"tools.showallratsnest", "Show All Ratsnests", {{0x1, 0}}, {16, 33}, {2553}, {}},
    {"tools.showhelp", "Help", {{0x7d, -2}}, {112}, {2043}, {}},
    {"tools.showonlyhighlighted", "Show Only Highlighted", {{0x1, -2}}, {121}, {}, {}},
    {"tools.showratsnestbysymbol", "Show Ratsnest By Symbol", {{0x1, 0}}, {34}, {2422}, {}},
    {"tools.showratsnestnode", "Show Ratsnest Node", {{0x1, 0}}, {35}, {2420}, {}},
    {"tools.togglebodyoutlines", "Toggle Display Body Outlines", {{0x1, 0}}, {}, {2614}, {}},
    {"tools.togglecursor", "Toggle Cursor Style", {{0x3f, -2}}, {}, {}, {}},
    {"tools.togglecursorlockx", "Toggle Mouse Lock (X)", {{0x3f, -2}}, {16, 88}, {}, {}},
    {"tools.togglecursorlocky", "Toggle Mouse Lock (Y)", {{0x3f, -2}}, {16, 89}, {}, {}},
    {"tools.togglegrid", "Toggle Grid", {{0x3f, -2}}, {16, 71}, {}, {}},
    {"tools.togglelinechevrons", "Toggle Line Chevrons", {{0x17, -2}}, {16, 115}, {}, {}},
    {"tools.togglepadtype", "Toggle Pad Type", {{0x8, 0}}, {83}, {}, {}},
    {"tools.toggleplacementoutlines", "Toggle Display Placement Outlines", {{0x1, 0}}, {}, {2616}, {}},
    {"tools.toggleplanes", "Toggle Planes", {{0x1, 0}}, {115}, {2022}, {}},
    {"tools.toggleradius", "Toggle Radius", {{0x1, 0}}, {16, 82}, {2538}, {}},
    {"tools.togglerubberbanding", "Toggle Rubberbanding", {{0x35, 0}}, {}, {}, {}},
    {"tools.togglestatusunits", "Toggle Units", {{0x3f, -2}}, {16, 85}, {}, {}},
    {"tools.tracelength", "Trace Length", {{0x1, 0}}, {}, {2625}, {}},
    {"tools.undo", "Undo", {{0x3f, 0}}, {8}, {2271}, {}},
    {"tools.unfixalldatums", "Unfix All Datums", {{0x5, 0}}, {}, {2385}, {2385, kToFrame, 1, 0}},
    {"tools.unfixallplanes", "Unfix All Planes", {{0x1, 0}}, {}, {2020}, {2020, kToFrame, 1, 0}},
    {"tools.unfixallsymbols", "Unfix All Symbols", {{0x1, 0}}, {}, {454}, {454, kToFrame, 1, 0}},
    {"tools.unfixclosestsymbol", "Unfix Closest Symbol", {{0x1, 0}}, {119}, {2252}, {}},
    {"tools.updateioports", "Update IO Ports", {{0x20, 0}}, {120}, {2331}, {}},
    {"tools.viewpcb3d", "View 3D", {{0x1, 0}}, {}, {2571}, {}},
    {"tools.zoomin", "Zoom In", {{0x13f, -2}}, {90}, {260}, {}},
    {"tools.zoomout", "Zoom Out", {{0x13f, -2}}, {85}, {261}, {}},
    {"windows.minimisemaximise", "Toggle Window Size", {{0x7d, -2}}, {116}, {343}, {343, kToFrame, 0, 0}},
    {"windows.next", "Next Window", {{0x7d, -2}}, {117}, {318}, {318, kToFrame, 0, 0}},
};

// Also the length of kHandlers, so the handlers always match the rows in number.
constexpr std::size_t kBuiltinCount = sizeof kBuiltinCommands / sizeof kBuiltinCommands[0];

// 0 when no window is active; no kind mask contains it, so RunBuiltinCommand then returns before
// doing anything.
std::uint32_t ActiveKind() { return ActiveWindowData ? ActiveWindowData->editorKind : 0; }
// 0 without an active window, which is also a real mode number in the table; test ActiveKind to
// tell the two apart.
std::uint32_t ActiveMode() { return ActiveWindowData ? ActiveWindowData->EditMode : 0; }

// Joins the masks of all registrations whatever their mode: "edit.editsymbolattributes" has 0x20
// and 0x21, which gives 0x21. Unused entries are 0 and add nothing.
std::uint32_t KindsOf(const BuiltinCommand& command) {
  std::uint32_t kinds = 0;
  for (const Registration& r : command.registrations) kinds |= r.kindMask;
  return kinds;
}

// SendMessage returns only after the receiver has dealt with the command, so a caller that goes on
// afterwards sees its effects.
void SendCommand(HWND window, std::uint8_t target, std::uint16_t id, bool code1) {
  SendMessage(target == kToFrame ? FrameWindow : window, WM_COMMAND, MAKEWPARAM(id, code1 ? 1 : 0), 0);
}

bool Is(const BuiltinCommand& command, std::string_view name) { return name == command.name; }

// A refusal shown when the owner reports that the command cannot act.
struct Refusal {
  const char* name;
  const char* text;
  const char* caption;
};
// Each name here needs a check of the same name, which SpecialCommand asks before it starts the
// command. Once allowed, "insert.centroid" starts as an insert tool, as it is also in
// kInsertTools, and the other two run their operations.
constexpr Refusal kRefusals[] = {
    {"insert.centroid", "A centroid has already been placed for this symbol.", "Insert Centroid"},
    {"insert.pcbdesignatorlocator", "A designator locator has already been placed on this symbol.",
     "Insert Designator Locator"},
    {"insert.pin", "Cannot insert pin - no unplaced pins exist.", "Error Inserting Pin"},
};

// Resends that depend on the active window's kind; kinds not listed go to
// the command's owner. `cancelFirst`: the current operation ends first.
struct KindResend {
  const char* name;
  // Editor kind bits, as in Registration::kindMask.
  std::uint32_t kinds;
  std::uint16_t id;
  std::uint8_t target;
  // Set for commands that must not meet a half-finished operation in the window;
  // CancelCurrentOperation then runs before the message is sent.
  std::uint8_t cancelFirst;
};
// Looked up by name and active kind, the first match winning; rows of one name have masks that do
// not overlap. A kind that no row covers falls through: "tools.increasewidth" sends 430 in kinds
// 1, 2 and 4 and 2315 in kinds 16 and 32, but in kind 8 it runs its own operation.
constexpr KindResend kKindResends[] = {
    {"edit.setlargestwidth", 1 | 2 | 4 | 8, 2028, kToFrame, 0},
    {"edit.setlargestwidth", 16 | 32, 2318, kToFrame, 0},
    {"edit.setsmallestwidth", 1 | 2 | 4 | 8, 2027, kToFrame, 0},
    {"edit.setsmallestwidth", 16 | 32, 2317, kToFrame, 0},
    {"tools.increasewidth", 1 | 2 | 4, 430, kToFrame, 0},
    {"tools.increasewidth", 16 | 32, 2315, kToFrame, 0},
    {"tools.decreasewidth", 1 | 2 | 4, 431, kToFrame, 0},
    {"tools.decreasewidth", 16 | 32, 2316, kToFrame, 0},
    {"tools.gotonextdrcerror", 2, 2405, kToFrame, 0},
    {"tools.gotopreviousdrcerror", 2, 2406, kToFrame, 0},
    {"tools.togglepadtype", 8, 229, kToWindow, 1},
    {"tools.toggleplanes", 1, 2022, kToWindow, 1},
    {"tools.performdrc", 1, 441, kToWindow, 0},
    {"tools.gotolastpage", 16 | 32, 4003, kToWindow, 0},
};

// The insert tools: each ends the current operation, then selects its tool
// and starts an item at the cursor. `flag` is the line flag (16 star earth
// track, 32 board outline, 64 plated slot, 128 non-plated slot), the arc
// flag (4 board outline) or the locator kind, 0 for none.
struct InsertTool {
  const char* name;
  // Has a meaning only together with the name, and both go to StartInsertTool: 4 is the board
  // outline for an arc but a locator kind for "insert.pinnamelocator".
  std::uint32_t flag;
};
// A command listed here starts through StartInsertTool and never reaches an operation row of its
// own name. Insert commands that are not listed, such as "insert.pad", are resent or run an
// operation instead.
constexpr InsertTool kInsertTools[] = {
    {"insert.arc.centre", 0},
    {"insert.arc.ends", 0},
    {"insert.boardoutline.arc.centre", 4},
    {"insert.boardoutline.arc.ends", 4},
    {"insert.boardoutline.line", 32},
    {"insert.bus", 0},
    {"insert.centroid", 0},
    {"insert.circle", 0},
    {"insert.ioport", 9},
    {"insert.line", 0},
    {"insert.linkedcut", 0},
    {"insert.namedioport", 15},
    {"insert.netnamelocator", 3},
    {"insert.nonplatedhole", 0},
    {"insert.nonplatedslot", 128},
    {"insert.pinnamelocator", 4},
    {"insert.pinnumberlocator", 1},
    {"insert.platedhole", 0},
    {"insert.platedslot", 64},
    {"insert.polycut", 0},
    {"insert.polygon", 0},
    {"insert.polykeepout", 0},
    {"insert.polyplane", 0},
    {"insert.rectangle", 0},
    {"insert.schematicdesignatorlocator", 6},
    {"insert.spiral", 0},
    {"insert.starearthtrack", 16},
    {"insert.text", 0},
    {"insert.thermalbreak", 0},
    {"insert.valuelocator", 10},
    {"insert.via", 0},
    {"insert.wire", 0},
};

// Null means that the command is no insert tool, which the callers take as the sign to go on to
// its operation.
const InsertTool* FindInsertTool(const char* name) {
  for (const InsertTool& tool : kInsertTools)
    if (std::string_view(name) == tool.name) return &tool;
  return nullptr;
}

// The active window's block: every handler acts on the active window.
CurrentWindowData* Active() { return ActiveWindowData; }

// Runs the operation filed under the name on the active window's block and returns its result. A
// name without a row is told to the user and gives 0; CommandStepsWithoutRow finds such names
// without running anything. The name need not be that of a command: "insert.via.trackend" is only
// a step of "insert.via".
std::uint32_t Operation(const char* name, HWND window, std::uint32_t parameter) {
  CommandOperation run = FindCommandOperation(name);
  if (!run) {
    const std::string text = std::string("Internal Error - command \"") + name + "\" has no operation";
    ShowMessage(window, text.c_str(), "RunBuiltinCommand");
    return 0;
  }
  // An operation takes the block by reference, so it cannot be called when no window is active.
  CurrentWindowData* w = Active();
  return w ? run(window, *w, parameter) : 0;
}

// Whether the active window's state lets the command act.
bool Allowed(const char* check) {
  // A check that is not registered counts as a refusal, and no message tells of it. A misspelt
  // name would therefore switch its command off quietly; CommandStepsWithoutRow lists such names.
  CommandCheck allowed = FindCommandCheck(check);
  CurrentWindowData* w = Active();
  return allowed && w && allowed(*w);
}

// Gives 0, starting nothing, when no window is active; otherwise the result of StartInsertTool is
// the handler's result.
std::uint32_t InsertWithTool(const InsertTool& tool, HWND window) {
  CurrentWindowData* w = Active();
  return w ? StartInsertTool(tool.name, tool.flag, window, *w) : 0;
}

// Commands whose handlers do more than hand the command to its owner.
// Returns -1 when the command has no such rule here.
int SpecialCommand(const BuiltinCommand& c, HWND window, void* view, void* state, std::uint32_t parameter) {
  // Both are read once, before any operation runs, so the tests below all see the state in which
  // the command was called.
  const std::uint32_t kind = ActiveKind();
  const std::uint32_t mode = ActiveMode();
  // Help opens, but later records bound to the same keys still run.
  if (Is(c, "tools.showhelp")) {
    // The operation's result is dropped on purpose: returning it could stop the later records on
    // the same keys.
    Operation(c.name, window, parameter);
    return 0;
  }
  // Windows of kind 256 zoom by their wheel handling instead of the zoom operation. The high word
  // of wParam is the wheel delta: 1 for zooming in, 0 for zooming out.
  if ((Is(c, "tools.zoomin") || Is(c, "tools.zoomout")) && kind == 256) {
    SendMessage(window, WM_MOUSEWHEEL, Is(c, "tools.zoomin") ? 0x10000 : 0, 0);
    return 0;
  }
  if (Is(c, "tools.dolinkaction")) return 1;
  if (Is(c, "insert.namedioport") && kind != 32) return 0;
  if (Is(c, "edit.mirror") && kind == 16) return 0;
  // Kind 32 has the frame do the flip through command 297; the other kinds of this command fall
  // through to its operation.
  if (Is(c, "edit.flipdirection") && kind == 32) {
    SendCommand(window, kToFrame, 297, false);
    return 0;
  }
  // Enter has another meaning in mode 109, where the measure step runs in place of the command's
  // own operation. The 0 returned lets other commands on Enter run too.
  if (Is(c, "edit.acceptpolygonpoint") && mode == 109) {
    Operation("edit.acceptpolygonpoint.measure", window, parameter);
    return 0;
  }
  if (Is(c, "edit.cancel")) {
    // A polygon being entered (or the one selected) leaves Esc to Accept Polygon.
    if (Allowed("edit.cancel.polygon")) return 0;
    // Reached only when no polygon claims the key. The 1 keeps Esc from also reaching
    // "edit.acceptpolygon", which is bound to the same key.
    CancelCurrentOperation(window, state);
    return 1;
  }
  if (Is(c, "tools.addnetnode") || Is(c, "tools.removenetnode") || Is(c, "tools.renamenetnode")) {
    // The three net editing commands share one check. When it refuses, the user gets a beep and a
    // console line, and the command still counts as handled.
    if (!Allowed("netediting")) {
      MessageBeep(MB_ICONEXCLAMATION);
      AddWindowConsoleMessage(window, "You need to enable the net editing option.", 6);
      return 1;
    }
    return static_cast<int>(Operation(c.name, window, parameter));
  }
  if (Is(c, "edit.incrementpadname") || Is(c, "edit.decrementpadname")) {
    // No pad under edit: handled without acting.
    if (!Allowed(c.name)) return 1;
    // A result of 0 here means that the name could not be changed, which is told in a box; the
    // command itself is handled either way, so 1 is returned.
    if (!Operation(c.name, window, parameter))
      ShowMessageEx(FrameWindow,
                    Is(c, "edit.incrementpadname") ? "Can't increment pad name" : "Can't decrement pad name",
                    "Warning", MB_ICONINFORMATION);
    return 1;
  }
  if (Is(c, "tools.gotopadcentre")) {
    if (!Operation(c.name, window, parameter)) MessageBeep(0);  // no pad centre near the cursor
    return 1;
  }
  if (Is(c, "tools.findsymbol")) {
    // The check comes first so that no search starts with nothing to find. The command is
    // registered for kinds 1 and 32 only (0x21), so the second text belongs to kind 32.
    if (!Allowed(c.name)) {
      ShowMessage(window, kind == 1 ? "No symbols have been placed" : "No symbols have been packaged", "Find Symbol");
      return 1;
    }
    return static_cast<int>(Operation(c.name, window, parameter));
  }
  if (Is(c, "tools.runsimulation")) {
    if (!Allowed(c.name)) {
      MessageBox(window, "You must configure spice before running a simulation.", "Pelmora3", 0);
      return 1;
    }
    return static_cast<int>(Operation(c.name, window, parameter));
  }
  // The check must pass before anything is started. An allowed command ends here in all cases, as
  // an insert tool if it is one and through its operation otherwise, and so never reaches the
  // later steps of RunBuiltinCommand.
  for (const Refusal& refusal : kRefusals) {
    if (!Is(c, refusal.name)) continue;
    if (!Allowed(c.name)) {
      ShowMessage(window, refusal.text, refusal.caption);
      return 1;
    }
    if (const InsertTool* tool = FindInsertTool(c.name)) return static_cast<int>(InsertWithTool(*tool, window));
    return static_cast<int>(Operation(c.name, window, parameter));
  }
  // No rule applied; RunBuiltinCommand goes on with its tables.
  return -1;
}

// The road of every built-in command but the datasheet pair; the first step that takes the command
// ends the search. For example "tools.increasewidth" in kind 32 has no special rule, matches the
// second of its two rows in kKindResends, sends 2315 to the frame and returns 1. "insert.pad" in
// kind 4 matches none of the tables and ends at the last line, in its operation.
std::uint32_t RunBuiltinCommand(const BuiltinCommand& c, HWND window, void* view, void* state,
                                std::uint32_t parameter) {
  if (!(KindsOf(c) & ActiveKind())) return 0;
  // Must come before the tables: "insert.centroid" would otherwise start as an insert tool without
  // its check. Any result from 0 up, 0 included, is final.
  const int special = SpecialCommand(c, window, view, state, parameter);
  if (special >= 0) return static_cast<std::uint32_t>(special);
  for (const KindResend& r : kKindResends) {
    if (!Is(c, r.name) || !(r.kinds & ActiveKind())) continue;
    // The cancel has to come before the resend, or it would end what the resent command has just
    // begun.
    if (r.cancelFirst) CancelCurrentOperation(window, state);
    SendCommand(window, r.target, r.id, false);
    return 1;
  }
  if (c.resend.id) {
    // T is bound to "edit.designator", "edit.attribute" and "edit.string", all gated and all in
    // mode 39. The one whose check refuses returns 0 and so leaves the key to the next.
    if (c.resend.gated && !Allowed(c.name)) return 0;
    SendCommand(window, c.resend.target, c.resend.id, c.resend.code1 != 0);
    return 1;
  }
  if (const InsertTool* tool = FindInsertTool(c.name)) {
    // A via while a track is being added goes at the track's end instead.
    if (Is(c, "insert.via") && ActiveMode() != 0) return Operation("insert.via.trackend", window, parameter);
    // A pad stack takes one plated hole.
    if (Is(c, "insert.platedhole") && !Allowed(c.name)) return 0;
    // Reached by every insert tool without a refusal text, once the via and plated hole rules
    // above have let it through.
    return InsertWithTool(*tool, window);
  }
  // The last step: whatever no table claimed must have an operation row, or Operation shows its
  // internal error.
  return Operation(c.name, window, parameter);
}

// These two rows take DatasheetCommand as their handler, so the rules of RunBuiltinCommand do not
// apply to them.
bool IsDatasheetCommand(const BuiltinCommand& c) { return Is(c, "tools.dalvery") || Is(c, "tools.modifydatasheet"); }

// Whether some road of the command's handler hands its work to the
// operation row of its own name.
bool ReachesOperation(const BuiltinCommand& c) {
  // The datasheet pair share the row "tools.dalvery", which CommandStepsWithoutRow asks for by
  // itself; the other two are finished inside SpecialCommand without an operation.
  if (IsDatasheetCommand(c) || Is(c, "tools.dolinkaction") || Is(c, "edit.cancel")) return false;
  if (c.resend.id || FindInsertTool(c.name)) return false;
  // Kinds that are always resent need no operation. "tools.increasewidth" has 0x3f and its rows
  // cover 0x37, so kind 8 is left and a row is needed; "edit.setlargestwidth" has 0x2f, all of it
  // covered, and needs none.
  std::uint32_t resent = 0;
  for (const KindResend& r : kKindResends)
    if (Is(c, r.name)) resent |= r.kinds;
  return (KindsOf(c) & ~resent) != 0;
}

// Whether the handler asks a check of the command's own name.
bool AsksCheck(const BuiltinCommand& c) {
  // Must follow the Allowed(c.name) calls above: a command that gains such a call has to be added
  // here, or a lacking check will not be reported.
  if (c.resend.gated || Is(c, "insert.platedhole")) return true;
  for (const Refusal& refusal : kRefusals)
    if (Is(c, refusal.name)) return true;
  for (const char* name : {"edit.incrementpadname", "edit.decrementpadname", "tools.findsymbol", "tools.runsimulation"})
    if (Is(c, name)) return true;
  return false;
}

// A handler is a plain function pointer and is not told which command it serves, so the row number
// is built into the function: each row gets an instance of its own.
template <std::size_t Row>
std::uint32_t BuiltinCommandHandler(HWND window, void* view, void* state, std::uint32_t parameter) {
  return RunBuiltinCommand(kBuiltinCommands[Row], window, view, state, parameter);
}

// The datasheet commands share one handler: the user parameter picks the
// launch (1) or the modify (0) export.
std::uint32_t DatasheetCommand(HWND window, void* view, void* state, std::uint32_t parameter) {
  // RunBuiltinCommand is passed by, so the kind is tested here. Both commands run the same
  // operation, which can tell them apart only by the parameter set in RegisterBuiltinCommands.
  const std::uint32_t kind = ActiveKind();
  if (kind != 1 && kind != 32) return 0;
  return Operation("tools.dalvery", window, parameter);
}

// Expands to one instance per index in order, so that element n always serves row n of
// kBuiltinCommands.
template <std::size_t... Rows>
constexpr std::array<CommandHandler, kBuiltinCount> MakeHandlers(std::index_sequence<Rows...>) {
  return {&BuiltinCommandHandler<Rows>...};
}
constexpr std::array<CommandHandler, kBuiltinCount> kHandlers = MakeHandlers(std::make_index_sequence<kBuiltinCount>());

// The one place that decides on a row's handler. Registration and FindBuiltinCommandHandler both
// use it, so they cannot disagree about the datasheet commands.
CommandHandler HandlerOf(std::size_t row) {
  return IsDatasheetCommand(kBuiltinCommands[row]) ? &DatasheetCommand : kHandlers[row];
}

// Counts up to the first 0: {16, 65, 0} gives 2. A full row such as {17, 16, 90} has no 0 at its
// end, so the bound of 3 has to be tested before the element is read.
std::size_t CountOf(const std::uint16_t (&codes)[3]) {
  std::size_t n = 0;
  while (n < 3 && codes[n]) ++n;
  return n;
}

// Enters each row once per used registration, all with the same handler, then binds its menu ids.
// "insert.via" gives three records, for modes 0, 104 and 1, and two menu ids, 2432 and 457. The
// keys follow in a second pass, when all the built-in records are in the table.
void RegisterBuiltinCommands() {
  for (std::size_t row = 0; row < kBuiltinCount; ++row) {
    const BuiltinCommand& c = kBuiltinCommands[row];
    // This is the whole difference between launching a datasheet (1) and modifying one (0); no
    // other row uses the parameter.
    const std::uint32_t parameter = Is(c, "tools.dalvery") ? 1 : 0;
    for (const Registration& r : c.registrations)
      if (r.kindMask) AddCommand(c.name, c.caption, r.kindMask, r.toolMode, HandlerOf(row), parameter);
    for (std::uint16_t id : c.menuIds)
      if (id) BindCommandMenuId(c.name, id);
  }
  for (const BuiltinCommand& c : kBuiltinCommands) {
    const std::size_t n = CountOf(c.keys);
    // Rows without default keys are left out, so no empty binding is set for them.
    if (n) SetCommandKeyCodes(&LiveCommandTable, c.name, static_cast<std::uint32_t>(n), c.keys);
  }
}

// Adds ten commands, bound to the digit keys. Level 10 sits on the 0 key, and the parameter is a
// digit character one below the level: i = 1 gives level 1, key '1' and parameter '0'; i = 0 gives
// level 10, key '0' and parameter '9'.
void RegisterZoomLevels() {
  for (int i = 0; i <= 9; ++i) {
    char name[32], caption[32];
    const int level = i ? i : 10;
    std::snprintf(name, sizeof name, "tools.zoomlevel.%d", level);
    std::snprintf(caption, sizeof caption, "Zoom To Level %d", level);
    // 63 is the six kinds 1 to 32 together; kind 256, which zooms by the wheel, is not among them.
    AddCommand(name, caption, 63, kToolModeAny, &ZoomToLevelCommand, static_cast<std::uint32_t>(0x30 + level - 1));
    SetCommandKey(&LiveCommandTable, name, static_cast<std::uint16_t>(0x30 + i));
  }
}

// Makes a command of each script in the list. Its parameter is the script's index, which
// RunScriptCommand looks up again when it runs, so the commands must be registered anew whenever
// the list changes order. A PCB script "tidy tracks" becomes "script.run.PCB.tidy_tracks", while
// its caption keeps the space.
void RegisterScriptCommands() {
  for (std::uint32_t i = 0; i < ScriptListCount(); ++i) {
    std::uint32_t editor = 0;
    const char* fileName = nullptr;
    const char* path = nullptr;
    if (!GetScriptListEntry(i, &editor, &fileName, &path)) break;
    // The script list holds only these two kinds; anything else is skipped.
    if (editor != 1 && editor != 2) continue;
    const char* word = editor == 1 ? "PCB" : "Schematic";
    std::string name = std::string("script.run.") + word + "." + fileName;
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    const std::string caption = std::string("Run ") + word + " Script \"" + fileName + "\"";
    // Editor 1 maps to kind 1, but editor 2 maps to kind 32: the list's editor number is not a
    // kind mask.
    AddCommand(name.c_str(), caption.c_str(), editor == 1 ? 1 : 32, kToolModeIdle, &RunScriptCommand, i);
  }
}

}  // namespace

// The level is taken about the window's cursor, as the wheel zooms.
std::uint32_t ZoomToLevelCommand(HWND window, void*, void*, std::uint32_t parameter) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // Zeroed first, so that only the world point is given and ZoomToLevel gets no stray screen
  // position or button state.
  MouseRecord atCursor{};
  atCursor.hasWorldPoint = 1;
  atCursor.world = w->Cursor;
  // The parameter is the character '0' to '9' stored by RegisterZoomLevels, which is why it fits a
  // char.
  ZoomToLevel(window, atCursor, static_cast<char>(parameter));
  return 1;
}

std::uint32_t RunScriptCommand(HWND, void*, void*, std::uint32_t parameter) {
  std::uint32_t editor = 0;
  const char* fileName = nullptr;
  const char* path = nullptr;
  // The path is fetched at the time of the run, not kept at registration. An index that the list
  // no longer has runs nothing, and the command still counts as handled.
  if (GetScriptListEntry(parameter, &editor, &fileName, &path)) RunScript(path);
  return 1;
}

// Lists the operations and checks that the handlers would ask for but that nobody has registered;
// an empty list means that the tables agree. It only looks names up and runs no command, so it
// needs no active window.
std::vector<std::string> CommandStepsWithoutRow() {
  std::vector<std::string> missing;
  // Steps asked for by a fixed name rather than by the running command's own, which the loop over
  // the rows cannot work out; a new one must be added by hand.
  for (const char* step : {"edit.acceptpolygonpoint.measure", "insert.via.trackend", "tools.dalvery"})
    if (!FindCommandOperation(step)) missing.push_back(step);
  for (const char* check : {"edit.cancel.polygon", "netediting"})
    if (!FindCommandCheck(check)) missing.push_back(check);
  for (const BuiltinCommand& c : kBuiltinCommands) {
    if (ReachesOperation(c) && !FindCommandOperation(c.name)) missing.push_back(c.name);
    // The suffix tells a lacking check from a lacking operation, as one command may need both.
    if (AsksCheck(c) && !FindCommandCheck(c.name)) missing.push_back(std::string(c.name) + " (check)");
  }
  return missing;
}

// Searches the fixed table, not the live one, so it works before RegisterCommands has run; zoom
// level and script commands are not found here. An unknown or null name gives null, and the null
// test comes first because a string_view cannot be made from a null pointer.
BuiltinHandler FindBuiltinCommandHandler(const char* name) {
  for (std::size_t row = 0; row < kBuiltinCount; ++row)
    if (name && std::string_view(name) == kBuiltinCommands[row].name) return HandlerOf(row);
  return nullptr;
}

// Builds the command tables from nothing, so it can be called again. The old tables are freed
// first, or every command would be entered twice; the bindings file is read only when the commands
// and their default keys are in place; the menu index is built last, from the sorted table.
void RegisterCommands() {
  FreeCommandTables();
  RegisterBuiltinCommands();
  RegisterZoomLevels();
  RegisterScriptCommands();
  // The bindings file lies in the configuration folder, which goes with the
  // settings; without one there is no file to read or keep.
  const char* folder = ConfigurationFolderPath();
  if (folder && *folder) {
    const std::string path = std::string(folder) + "\\accelerators.txt";
    ReadAcceleratorsFile(path.c_str());
    // Written straight after the read, so that the file on disk matches the table now in force,
    // commands added since the last run included.
    WriteAcceleratorsFile(&LiveCommandTable, path.c_str());
  }
  SortCommandTable();
  BuildCommandMenuIndex();
  SortCommandMenuIndex();
}
