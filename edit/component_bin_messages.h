// The messages the Component Bin pane hears from the editors, and the record
// 1125 carries. The senders (edit/component_bin_senders.cpp,
// edit/component_bin_additions.cpp) sit in the engine, which tells the pane of
// placed marks and additions; the pane itself is ui/component_bin.h.
#pragma once
#include "platform/user.h"

struct Tower;

// Messages of the pane.
// 1030: rebuild for the active window (wParam: its CurrentWindowData, or null).
constexpr UINT kBinRebuild = 1030;
// 1124: wParam the designator text, lParam the placed state (0 or 1).
constexpr UINT kBinSetPlaced = 1124;
// 1125: wParam a ComponentBinAddition.
constexpr UINT kBinAdd = 1125;
// 1126: lParam kBinRemoveByDesignator with wParam a designator text, or
// kBinRemoveByDefinition with wParam a Tower on a symbol definition.
constexpr UINT kBinRemove = 1126;
constexpr LPARAM kBinRemoveByDesignator = 0;
constexpr LPARAM kBinRemoveByDefinition = 1;
// What 1125 adds: the component (an Imported Symbol 243, or a schematic symbol
// definition 25) whose fields the entry takes, or, with no component, the
// three texts themselves.
struct ComponentBinAddition {
  const Tower* component;
  const char* designator;
  const char* value;
  const char* name;
};
