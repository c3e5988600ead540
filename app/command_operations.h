// The work of the built-in commands beyond resending a menu command: one row
// per command name, each reaching the operation in the subsystem that owns
// it, or that owner's declared seam (app/command_seams.h and the seams of the
// frame's operations) while the owner is not built. Nothing is handed on by
// name alone: a name without a row has no operation.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct CurrentWindowData;

// A command's operation on the active window's block (the view is its
// window): non-zero when handled, zero to let the key go on to the next
// matching record.
using CommandOperation = std::uint32_t (*)(HWND view, CurrentWindowData& w, std::uint32_t parameter);
// The operation of the command, or of a step a handler names
// ("edit.acceptpolygonpoint.measure", "insert.via.trackend"); null for a name
// without one.
CommandOperation FindCommandOperation(const char* name);

// A check a handler makes before it acts, by the command's name: whether the
// active window's state lets the command act. Null for a name without one.
using CommandCheck = bool (*)(const CurrentWindowData& w);
CommandCheck FindCommandCheck(const char* name);

// The insert tools: the current operation ends, the command's tool is armed
// with its flag (line or arc flag, or locator kind; 0 for none) and, for the
// tools that begin at once (circle, rectangle, text, via, holes, centroid,
// spiral, locators, wire), the item begins at the cursor. 1 when handled.
std::uint32_t StartInsertTool(const char* name, std::uint32_t flag, HWND view, CurrentWindowData& w);

// A line in the log pane of the window's block (dropped when it has none).
void AddWindowConsoleMessage(HWND window, const char* text, std::uint32_t kind);
