// The schematic's net check run ("Perform DRC..." and "Run Simulation"): the
// nets of every page built in memory, checked, every problem reported in the
// run's progress dialog, marked on its page and logged; then the nets are
// freed. Only the markers stay in the design.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/user_constants.h"
#include "platform/win_types.h"

struct Tower;
struct SchematicNetList;
struct SchematicNet;
struct NetItem;

// ---- Dialog 1052 "Output Netlist" (schematic/output_netlist_dialog.cpp) -------------------

constexpr int kOutputNetlistDialogId = 1052;
constexpr int kNetRunReportList = 281;
constexpr int kNetRunStatus = 3061;
constexpr int kNetRunProgress = 3363;
constexpr int kNetRunButton = 2;  // Cancel while running, "OK" at the end
// Messages the run sends the dialog. Progress messages: wParam the control id,
// lParam the position (the range's top for kNetRunSetRange).
constexpr UINT kNetRunAddLine = WM_USER + 1;      // wParam: the text
constexpr UINT kNetRunSetProgress = WM_USER + 2;
constexpr UINT kNetRunSetStatus = WM_USER + 5;    // lParam: the text
constexpr UINT kNetRunStoppedFlag = WM_USER + 6;  // lParam: int* set to 1 by the button
constexpr UINT kNetRunSetRange = WM_USER + 7;

// The modeless dialog over the owner, hidden until shown.
HWND OpenOutputNetlistDialog(HWND owner);
// 1 once the dialog's button (or its close box) was pressed.
int OutputNetlistButtonPressed(HWND dialog);

// ---- The run (schematic/net_generate.cpp) --------------------------------------------------

constexpr std::uint32_t kNetCheckMode = 0;
constexpr std::uint32_t kNetSimulationMode = 3;
// 0 while a run builds nets, 1 otherwise.
extern int NetBuildIdle;

// Every step of the run, its lines and status going to the dialog (none:
// headless). The stopped flag is the one the dialog's button sets. With
// `keep` the nets the run ended with are moved there instead of freed.
// 1 when nothing was wrong and the run was not stopped.
int RunNetChecks(const Tower* schematic, std::uint32_t mode, HWND dialog, int* stopped, SchematicNetList* keep);
// The run with dialog 1052 over the disabled frame, left up until its OK
// unless stopped ("Perform DRC...", "Run Simulation": GenerateNetlist).
void RunNetChecksWithDialog(const Tower* schematic, std::uint32_t mode);

// The trace of a net from one item of the page's list: the start and every
// unvisited wire, pin and label it reaches by contact (buses aside) are
// marked visited, each pin adding its members to the net and each label
// naming it (a named IO port makes it an IO-port net), in the order a
// depth-first walk over the list meets them. An explicit stack: chains of any
// length are safe.
void TraceWireNet(const Tower* page, NetItem* items, NetItem* start, SchematicNet* net, SchematicNetList* list);

// One net met on a bus: its name ("SYSTEMNET" with flag 1 while no label
// names it), the pins it reaches, where it meets the bus and its first pin.
constexpr std::uint32_t kBusMemberUnnamed = 0x1;
struct NetGroupMember {
  std::string name = "SYSTEMNET";
  std::uint32_t nodeCount = 0;
  std::uint32_t flags = kBusMemberUnnamed;
  std::int32_t index = -1;
  std::int32_t x = 0, y = 0;          // on the bus
  std::int32_t nodeX = 0, nodeY = 0;  // its first pin
  std::uint32_t pageEntity = 0;
};
// The nets one bus (and the buses it touches) carries on a page.
constexpr std::uint32_t kNetGroupIoPort = 0x1;  // an IO port touches the bus
struct NetGroup {
  std::vector<NetGroupMember> members;
  std::uint32_t flags = 0;
  std::uint32_t owner = 0;  // the page's net owner
  NetGroup* next = nullptr;
};
// Nets of the list named as a member of a group an IO port touches (same
// owner and name) become IO-port nets.
void PropagatePortFlags(const NetGroup* groups, SchematicNetList* list);
void FreeNetGroups(NetGroup* groups);
