// What the library editors' check asks of the design rule checker, which
// lies above the editing engine: the check of the edited item of each kind
// (each returns its failure bits) and the two masks of the check settings
// that a Completion Info keeps. The checks are defined by the rule checker
// (drc/library_item_checks.cpp). The masks are defined in
// app/completion_masks.cpp.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

std::uint32_t CheckSchematicSymbolItem();
std::uint32_t CheckPCBSymbolItem();
std::uint32_t CheckShapeItem();
std::uint32_t CheckPadStackItem();

// The "Symbol DRC Options" page (dialog 157): its three rows of radio
// buttons from and into the check settings' masks (drc/item_check_results.cpp).
void LoadSymbolDRCOptions(HWND page);
void SaveSymbolDRCOptions(HWND page);

std::uint32_t CompletionErrorMask();
std::uint32_t CompletionWarningMask();
