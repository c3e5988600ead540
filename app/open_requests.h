// What a front end that opens a document tells the editor window it creates:
// the request bits and the item the window takes. Set by the frame's open
// commands and document filing, read by the editor windows' WM_CREATE.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct Tower;

// Request bits of OpenRequestFlags.
constexpr std::uint8_t kOpenTakePendingItem = 0x1;  // the window takes PendingItemTower
constexpr std::uint8_t kOpenAlreadyOpen = 0x2;      // filing found the item open in a window
constexpr std::uint8_t kOpenNamedOrImport = 0x4;    // a pending path is named, or a PCB window for an import
constexpr std::uint8_t kOpenNewSchematic = 0x8;     // a schematic window built from the New Schematic answer

extern std::uint8_t OpenRequestFlags;
// The earlier-generation board a PCB window is created for (with
// kOpenNamedOrImport and without kOpenTakePendingItem), or null.
extern const char* PendingImportPath;
// The Tower of the item the next editor window takes (bit 0), or null.
extern Tower* PendingItemTower;
// The pending container file and item ("name?type"); null when none.
extern const char* PendingContainerPath;
extern const char* PendingItemPath;

// Sends the frame the open command of an item type (280, 282 or 464) with
// the opening-from-tree flags and the pending paths set, and clears them when
// it returns; what the command answered (the window made by 280 and 282), 0
// for a type that nothing opens.
LRESULT SendOpenCommand(HWND frame, const char* container, const char* itemPath, std::uint16_t type);
// The open command of an item type code (280, 282 or 464), 0 for none.
UINT OpenCommandOfType(std::uint16_t typeCode);
