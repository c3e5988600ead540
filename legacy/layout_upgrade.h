// The layout upgrade on load: document filing hands every item it loads to
// ConvertPl2ProjectTree (declared for the store in store/filing_seams.h),
// which brings each versioned record, one numbered step at a time, up to the
// final version of its kind (objects/version_records.h) before any editor
// sees it. A record without a Version record (10002) is at version 1; one at
// or above its final version is left alone.
#pragma once
#include <cstdint>

struct Tower;

// ---- The walk and the version loop (legacy/layout_upgrade.cpp) -------------------------

// Upgrades the item at the Tower by its type code, then walks on into its
// children as its kind asks, under the wait cursor.
void ConvertPl2ProjectTree(Tower* document);

// One step of a kind: brings the record at the Tower from `version` to
// version + 1.
using LayoutStep = void (*)(const Tower* item, std::uint32_t version);

// The version loop of one record: reads its Version record (inserting one
// holding 1 when there is none, after deleting the old ones when
// `replaceMissing` asks), runs `step` for every version below the final one
// of `code`, and stores the final version. A Version record shorter than 4
// bytes is read as final: nothing runs, one line is logged. Returns the
// version the record started at.
std::uint32_t RunLayoutSteps(const Tower* item, std::uint16_t code, LayoutStep step);

// The Version record's number of the item, 1 without one (a short one reads
// as the final version of `code`).
std::uint32_t ReadLayoutVersion(const Tower* item, std::uint16_t code);

// ---- Shorthands the step lists share (legacy/layout_upgrade_steps.cpp) ------------------

// In the item's Library Name (219), when present, ".lib" becomes ".p3l".
void RenameLibraryReference(const Tower* item, const char* oldText = ".lib", const char* newText = ".p3l");
// Deletes every child of the codes 30050 and 30053.
void DropObsoleteRecords(const Tower* item);
// Stores the size table of the item's kind into the item when it has a Don't
// Reload Group (242) and does not lie inside a design of `outsideCode` (0:
// wherever it lies).
void StoreItemSizeTable(const Tower* item, std::uint16_t outsideCode);
// Writes a log line of the upgrade (earlier-generation kind, flags "skipped").
void LogLayoutUpgrade(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- The saved window state (legacy/saved_state_upgrade.cpp) ----------------------------

enum class SavedStateKind { Shape, PadStack, SymbolDefinition, Pcb };
// The size of the old raw block of a kind: 28,340 (shapes), 28,368 (pad
// stacks and symbol definitions), 32,468 (PCBs).
std::uint32_t SavedStateBlockSize(SavedStateKind kind);
// Replaces the Don't Reload Group's Saved State node (20000) by one filled
// from the old block. A block shorter than its kind's size converts nothing:
// false.
bool ConvertSavedState(const Tower* group, const std::uint8_t* block, std::uint32_t size, SavedStateKind kind);
// The shorthand: when the item's Don't Reload Group holds a Window Info
// (210), converts its block and deletes the Window Info records; a block too
// short is left as it was with one log line.
void ConvertItemWindowInfo(const Tower* item, SavedStateKind kind);

// ---- Schematics and PCBs (legacy/schematic_upgrade.cpp, legacy/pcb_upgrade.cpp) ---------

void ConvertSchematicLayout(const Tower* schematic);
void ConvertPcbLayout(const Tower* pcb);
