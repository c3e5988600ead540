// The SPICE dialogs: "Edit Spice Attributes" (1218) for a placed gate,
// "Edit Spice Information" (1220, the gates of a package, with 1219 for one
// gate) and "Configure Spice" (1336) for a schematic's option texts.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/user.h"

struct Tower;
struct ButtonRecord;

constexpr int kSpiceAttributesDialogId = 1218;
constexpr int kSpiceGateDialogId = 1219;
constexpr int kSpiceGateListDialogId = 1220;
constexpr int kConfigureSpiceDialogId = 1336;

constexpr int kSpiceGrid = 3133;
constexpr int kSpiceApply = 480;
constexpr int kSpiceOk = 407;
constexpr int kSpiceCancel = 408;
constexpr int kSpiceComponentTypeCombo = 3513;
constexpr int kSpiceGateNameEdit = 3514;
constexpr int kSpiceGateList = 3515;
constexpr int kSpiceGateNew = 3159;
constexpr int kSpiceGateEdit = 3177;
constexpr int kSpiceGateDelete = 471;
constexpr int kSpiceAnalysisEdit = 3600;
constexpr int kSpicePlotEdit = 3601;

// The column-width set of the "Name" and "Value" grid columns.
constexpr int kSpiceColumnSet = 30014;

// One 8019 gate: its eight field texts (SpiceGateField order).
using SpiceGateRecord = std::array<std::string, 8>;

// The package's 8019 gates in stored order (a missing field is empty).
std::vector<SpiceGateRecord> ReadSpiceGates(const Tower* package);
// Creates the package's 8000 when missing and replaces its gates with these.
void WriteSpiceGates(const Tower* package, const std::vector<SpiceGateRecord>& gates);

// Dialog 1218 for the gate the placed symbol stands for; does nothing when
// the package has no SPICE information, the gate none there or its type is
// not described. Always 0.
int EditSymbolSpiceAttributes(HWND owner, const Tower* packageInstance, const Tower* symbol);
// The same, 1 when OK stored the values.
int RunSymbolSpiceAttributes(HWND owner, const Tower* packageInstance, const Tower* symbol);
// Dialog 1220 over the package's gates; 1 when OK wrote them.
int EditPackageSpiceGates(HWND owner, const Tower* package);
// Dialog 1336 over the schematic's 13204; 1 when OK wrote it.
int ConfigureSpice(HWND owner, const Tower* schematic);
