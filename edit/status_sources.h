// What the status bar texts read of the editing engine: the selection
// records, the placed and the pending symbols, the shape and the text being
// placed, the grabbed locator, the measurement and the arc in hand. Each is
// a source of StatusSources (edit/status_bar.h); RegisterEngineStatusSources
// puts them in at start-up, beside the frame's corner radius and the board
// editor's net-editing text (app/status_sources.cpp).
#pragma once
#include <cstdint>

struct CurrentWindowData;
struct SelectionInfo;
struct StatusItem;
struct StatusMeasurement;
struct StatusSymbol;
struct StatusTextSize;
struct Tower;

// The item of a selection record: its type as the status bar counts it (a
// via as 17, a pin, a schematic symbol and an earlier-generation symbol by
// their status codes), its layer (a placed symbol or pad its side's copper
// layer), its size and whether the size is the table's or imported, the
// kind and size of a locator, and whether the record is primary.
int ReadSelectionItem(const SelectionInfo* record, StatusItem* item);
// A placed symbol (106): its designator, its definition's mechanical flag
// and its side. A definition being placed (105): the designator it will
// receive (the one the placing was begun with, else the one the designator
// question will offer), mechanical, and the side it goes on.
int ReadStatusSymbol(const Tower* symbol, StatusSymbol* out);
// An earlier-generation symbol (163): the text of its first text record as
// its name, and whether it is mirrored.
int ReadStatusPl2Symbol(const Tower* symbol, StatusSymbol* out);
// The name record (214) of the shape in hand, or null.
const char* ReadShapeName(const Tower* selection);
// The size of the text being moved or placed: the designator (33), the
// attribute text (110) or the pad name (32, 42). 0 in other modes.
int ReadPendingTextSize(const CurrentWindowData& block, StatusTextSize* out);
// 1 when the pending record's size is not the table's: an imported size.
int PendingRecordImportedSize(const CurrentWindowData& block);
// The locator kind of the record's item when it is an attribute locator.
int ReadGrabbedLocatorKind(const SelectionInfo* record);
// The measuring tape in hand (mode 87) in the active window.
int ReadStatusMeasurement(StatusMeasurement* out);
// The radius of the arc being drawn through its two ends (mode 108): the
// pending arc's, which follows the cursor.
int ReadArcToolRadius(std::int32_t* radius);

// Puts the sources above into StatusSources.
void RegisterEngineStatusSources();
