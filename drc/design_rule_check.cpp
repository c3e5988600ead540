#include "drc/design_rule_check.h"

#include <unordered_set>

#include "app/check_progress.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/board_checks.h"
#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_options.h"
#include "drc/drc_progress_dialog.h"
#include "drc/net_connectivity.h"
#include "edit/ratsnest_seams.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/info_boxes.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/pcb_command_seams.h"
#include "platform/dialogs.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// Console flags of the run's lines.
constexpr std::uint32_t kLineFailed = 1;
constexpr std::uint32_t kLineSkipped = 2;
constexpr std::uint32_t kLinePassed = 4;
constexpr std::uint32_t kLineRunEnd = 1028;        // start and end of a run: information
constexpr std::uint32_t kLineRunIncomplete = 1026;  // end of a run with a check skipped

constexpr std::uint16_t kOptionClearances = 1007;
constexpr std::uint16_t kOptionPlacements = 1018;
constexpr std::uint16_t kOptionKeepouts = 1019;

constexpr std::uint32_t kMarkerKind = 1;


bool IsCopperType(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 10: case 19: case 37: case 38: case 39: case 46: case 47:
      return true;
    default:
      return false;
  }
}

// Copper that the unrouted pass looks at besides holes.
bool IsRoutableType(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 10: case 19:
      return true;
    default:
      return false;
  }
}

bool IsUnroutedCopper(const Tower* child, std::uint16_t code) {
  Entity* e = TowerEntity(child);
  if (GetEntityNetId(child, kNetIdFirst) != 0) return false;
  if (code == Type_Hole) {
    const std::uint8_t* p = PayloadOfAtLeast(e, offsetof(pl3::HoleLayout, flags) + 1);
    return p && (p[offsetof(pl3::HoleLayout, flags)] & kHoleVia);
  }
  const std::uint8_t* p = PayloadOfAtLeast(e, 1);
  return p && p[0] >= 1 && p[0] <= 32;
}

// The run's state: its dialog, its cancel flag and the design.
struct Run {
  HWND view;
  HWND dialog;
  CurrentWindowData* window;
  const Tower* design;
  volatile std::uint32_t cancel = 0;
  std::uint32_t outcome = DRCOutcome_Passed;
};

ConsolePane* PaneOf(const Run& run) { return static_cast<ConsolePane*>(run.window->Console); }

void Log(const Run& run, std::uint32_t flags, const char* text) {
  AddConsoleMessage(PaneOf(run), kConsoleDRC, 0, 0, 0, flags, "%s", text);
}
void Status(const Run& run, const char* text) {
  if (run.dialog) SendAndPump(run.dialog, kProgressSetStatus, reinterpret_cast<WPARAM>(text), 0);
}
void Report(const Run& run, const char* text) {
  if (run.dialog && text) SendReportLine(run.dialog, "%s", text);
}
// A line for the console and the same for the report.
void LogAndReport(const Run& run, std::uint32_t flags, const char* text) {
  Log(run, flags, text);
  Report(run, text);
}
bool Cancelled(const Run& run) { return run.cancel != 0; }

// The nets the checks gave the items in an earlier run: the connection check
// of this one gives pads without a net theirs afresh.
void ForgetItemNets(DisplayList* list) {
  if (!list) return;
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_Planes, DisplayList_General})
    for (DisplayNode* n = list->lists[index]; n; n = n->next)
      if (n->item) n->item->work[0] = n->item->work[1] = 0;
}

// Step 3: the nets and the markers of an earlier run gone, the index and the
// node table built afresh.
void Prepare(Run& run) {
  InitNetConnectivity(run.design);
  // Only the markers checks leave (kind 1, and boxes without a kind): import
  // and pin flags of other kinds are the user's to keep.
  DeleteInfoBoxes(run.design, kMarkerKind);
  ClearCopperNets(run.design);
  FreeDRCBins();
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(run.window->Display), &run.window->layerTable);
  ForgetItemNets(static_cast<DisplayList*>(run.window->Display));
  BuildNetNodeTable();
  ResetViolationMarkers();
  ReportMissingMasks(run.dialog, run.design);
}

void FreeRunState() {
  FreeNetNodeTable();
  FreeDRCBins();
}

// A check's verdict: its console line (a failure logged as one) and its
// report line; a failure makes the run's outcome "a later check failed".
void Verdict(Run& run, int passed, const char* passedLog, const char* passedReport, const char* failedLog,
             const char* failedReport) {
  Log(run, passed ? kLinePassed : kLineFailed, passed ? passedLog : failedLog);
  Report(run, passed ? passedReport : failedReport);
  if (!passed) run.outcome = DRCOutcome_CheckFailed;
}

void CheckClearanceStep(Run& run) {
  if (!IsDRCOptionOn(run.design, kOptionClearances)) {
    LogAndReport(run, kLineSkipped, "Clearance check skipped.");
    run.outcome = DRCOutcome_Incomplete;
    return;
  }
  const int passed = CheckClearances(run.dialog, &run.cancel);
  LogAndReport(run, passed ? kLinePassed : kLineFailed, passed ? "Clearance check passed." : "Clearance check failed.");
  if (!passed) run.outcome = DRCOutcome_CheckFailed;
}

void CheckRoutingStep(Run& run) {
  Status(run, "Testing fully routed...");
  Verdict(run, CheckNetsFullyRouted(run.dialog, &run.cancel), "All nets have been routed.", "All nets routed",
          "Not all routes have been completed.", nullptr);
  Status(run, "Testing unrouted...");
  if (MarkUnroutedCopper(run.design, run.window->Display) > 0) {
    Report(run, "Unrouted copper exists");
    Report(run, "and has been highlighted");
  }
}

void CheckKeepoutsStep(Run& run) {
  if (Cancelled(run) || !IsDRCOptionOn(run.design, kOptionKeepouts)) return;
  Status(run, "Checking keepouts...");
  int passed = CheckObjectKeepouts(run.dialog);
  passed &= CheckViaKeepouts(run.dialog);
  passed &= CheckWiringKeepouts(run.dialog);
  passed &= CheckPlacementKeepouts(run.dialog);
  if (!passed) run.outcome = DRCOutcome_CheckFailed;
}

void CheckViasStep(Run& run) {
  if (Cancelled(run)) return;
  Status(run, "Checking vias...");
  Verdict(run, CheckViaLayerPairs(run.dialog), "Via check passed.", "Via check passed", "Via check failed.",
          "Via check failed");
}

void CheckPlacementStep(Run& run) {
  if (Cancelled(run) || !IsDRCOptionOn(run.design, kOptionPlacements)) return;
  Status(run, "Checking placements...");
  Verdict(run, CheckPlacementConflicts(run.dialog), "Placement check passed.", "Placement  passed",
          "Placement check failed.", "Placement check failed");
}

void CheckNetlistStep(Run& run) {
  if (!CheckAllSymbolsPlaced()) {
    Report(run, "Not all symbols in the netlist have been placed.");
    run.outcome = DRCOutcome_CheckFailed;
  }
  if (CheckPlacedSymbolsInNetlist()) {
    Report(run, "Symbols have been placed which do not appear in the netlist.");
    run.outcome = DRCOutcome_CheckFailed;
  }
}

// Steps 4 to 10: the checks in their order.
void RunChecks(Run& run) {
  Status(run, "Checking connections...");
  if (!CheckConnections(run.dialog, &run.cancel)) {
    LogAndReport(run, kLineFailed, "Connection check failed.");
    FreeRunState();
    run.outcome = DRCOutcome_Failed;
    return;
  }
  LogAndReport(run, kLinePassed, "Connection check passed.");
  Status(run, "Checking planes...");
  if (!Cancelled(run)) {
    LogAndReport(run, kLineSkipped, "Plane check skipped.");
    run.outcome = DRCOutcome_Incomplete;
  }
  Status(run, "Checking clearances...");
  if (!Cancelled(run)) {
    CheckClearanceStep(run);
    if (!Cancelled(run)) {
      CheckRoutingStep(run);
      CheckKeepoutsStep(run);
      CheckViasStep(run);
    }
    CheckPlacementStep(run);
    CheckNetlistStep(run);
  }
  ReportStarEarthNets(run.dialog);
  FreeRunState();
}

void ReportOutcome(const Run& run) {
  if (Cancelled(run)) {
    Status(run, "DRC Halted");
    Log(run, kLineRunEnd, "Design rule check was stopped.");
  } else if (run.outcome == DRCOutcome_Passed) {
    Status(run, "DRC Passed");
    Log(run, kLineRunEnd, "Design rule check has passed.");
  } else if (run.outcome == DRCOutcome_Failed) {
    Status(run, "DRC Failed");
    Log(run, kLineRunEnd, "Design rule check has failed.");
  } else {
    Status(run, "DRC Incomplete");
    Log(run, kLineRunIncomplete, "Design rule check was incomplete.");
  }
}

// Step 13: the report stays up until Close is pressed, unless the run was
// stopped; a quit ends the wait and is left for the program's loop.
void WaitForClose(Run& run) {
  if (!run.dialog) return;
  HWND button = GetDlgItem(run.dialog, kDRCButton);
  SetWindowTextA(button, "Close");
  SetFocus(button);
  while (!Cancelled(run) && IsWindow(run.dialog)) {
    MSG message{};
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsDialogMessageA(run.dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The console's list holds its painting while the run logs: each line would
// otherwise repaint the list's bars at once, for thousands of lines (on the
// real window more than the checks themselves). It is drawn once, whole,
// before the run waits for Close.
class HeldConsole {
 public:
  explicit HeldConsole(const ConsolePane* pane) : list_(pane ? pane->list : nullptr) {
    if (list_) SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
  }
  ~HeldConsole() { Show(); }
  void Show() {
    if (!list_) return;
    if (IsWindow(list_)) {
      SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
      RedrawWindow(list_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
    }
    list_ = nullptr;
  }
  HeldConsole(const HeldConsole&) = delete;
  HeldConsole& operator=(const HeldConsole&) = delete;

 private:
  HWND list_;
};

bool HasNetlist(const Tower* design) {
  Tower* nets = design ? GetAllNetsTower(design) : nullptr;
  const bool any = nets && FindNextEntity(nets);
  ReleaseTower(&nets);
  return any;
}

}  // namespace

LRESULT SendAndPump(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = SendMessageA(dialog, message, wParam, lParam);
  PumpDialogMessages(dialog);
  return result;
}

void ClearCopperNets(const Tower* design) {
  Tower* children = design ? GetAllChildrenTower(design) : nullptr;
  while (children && FindNextEntity(children)) {
    if (!IsCopperType(TowerEntity(children)->typeCode)) {
      SkipToNextType(children);
      continue;
    }
    SetEntityNetIds(children, kNetIdFirst | kNetIdSecond, 0, 0);
  }
  ReleaseTower(&children);
}

int MarkUnroutedCopper(const Tower* design, void* displayList) {
  std::unordered_set<const Entity*> unrouted;
  Tower* children = design ? GetAllChildrenTower(design) : nullptr;
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = TowerEntity(children)->typeCode;
    if (code != Type_Hole && !IsRoutableType(code)) {
      SkipToNextType(children);
      continue;
    }
    if (!IsUnroutedCopper(children, code)) continue;
    Entity* e = TowerEntity(children);
    e->flags |= kEntityHighlighted;
    unrouted.insert(e);
  }
  ReleaseTower(&children);
  // One pass over the list for all of them.
  auto* list = static_cast<DisplayList*>(displayList);
  if (list && !unrouted.empty()) {
    for (DisplayListIndex index : {DisplayList_Holes, DisplayList_General})
      for (DisplayNode* n = list->lists[index]; n; n = n->next)
        if (n->item && unrouted.count(TowerEntity(n->item->entity))) HighlightDisplayItem(n->item);
  }
  return static_cast<int>(unrouted.size());
}

void RunDesignRuleCheck(HWND view) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  Run run{view, nullptr, w, w->design};
  if (!HasNetlist(run.design)) {
    MessageBeep(MB_ICONEXCLAMATION);
    Log(run, kLineRunEnd, "No netlist, DRC aborted.");
    return;
  }
  run.dialog = CreateDRCProgressDialog(view);
  if (view) EnableWindow(view, FALSE);
  if (FrameWindow) EnableWindow(FrameWindow, FALSE);
  if (run.dialog) SendMessageA(run.dialog, kProgressSetCancelFlag, reinterpret_cast<WPARAM>(&run.cancel), 0);
  Log(run, kLineRunEnd, "Design rule check started.");
  Status(run, "Initialising...");
  if (run.dialog) {
    ShowWindow(run.dialog, SW_SHOW);
    PumpDialogMessages(run.dialog);
  }
  HeldConsole console(PaneOf(run));
  Prepare(run);
  RunChecks(run);
  RebuildNetMembers();
  ReportOutcome(run);
  console.Show();
  WaitForClose(run);
  if (view) EnableWindow(view, TRUE);
  if (FrameWindow) EnableWindow(FrameWindow, TRUE);
  if (run.dialog && IsWindow(run.dialog)) DestroyWindow(run.dialog);
  // A large board's drawing is not worth its time once the program is ending.
  if (!pl3::SessionEndRequested()) RedrawView(view);
}
