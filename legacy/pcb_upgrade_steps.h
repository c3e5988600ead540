// The PCB's upgrade steps that deal with its netlist, its font sizes and its
// sizes (legacy/pcb_net_upgrade.cpp), called by ConvertPcbLayout.
#pragma once
#include <cstdint>

#include "objects/old_size_records.h"
#include "platform/win_types.h"

struct Tower;

// The modeless "Please wait, updating diagram..." dialog's progress control.
constexpr int kLayoutUpgradeDialogId = 1398;
constexpr int kLayoutUpgradeProgressId = 3363;
constexpr std::uint16_t kTypeImportedValue = 282;  // an Imported Symbol's value text, in earlier releases
constexpr std::uint16_t kTypeOldNetOption = 1013;  // a PCB without a Net Hier Group, in earlier releases

// Step 7: repeated rule Xrefs of the Net Hier Group go, the HWM becomes the largest.
void DropRepeatedRuleXrefs(const Tower* pcb);
// Step 10: nets numbered 1, 2, 3 ... in walk order (0 means no net), planes
// follow their nets (0 for an id no net had), every symbol instance mapped
// again under the dialog's progress control. Returns the highest id given.
std::uint32_t RenumberNets(const Tower* pcb, HWND dialog);
// Step 15: the "Datum Size" font entry and every Datum on it.
void AddDatumFontSize(const Tower* pcb);
// Step 16: instances whose designator the netlist does not list go.
void DropUnlistedInstances(const Tower* pcb);
// Step 19: vias past the end of the stored Vias list take its last entry.
void ClampViaSizes(const Tower* pcb);
// Step 22: an Imported Symbol's old name and value become imported attributes.
void MoveImportedNamesToAttributes(const Tower* pcb);
// Step 24: a PCB of the old netlist layout gets a Net Hier Group listing
// every designator its instances carry.
void BuildNetHierFromInstances(const Tower* pcb);
// Step 27: every instance takes its Imported Symbol's attributes.
void CopyAllImportedAttributes(const Tower* pcb);
// The Designator String of an instance (232 under its 128); "" for none.
// `found` tells whether the instance has a Designator at all.
const char* InstanceDesignator(const Tower* instance, bool* found);
