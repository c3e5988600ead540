// Editing a board's netlist by hand: new nets, nodes added to and taken out
// of nets, nets deleted and renumbered, designators renamed, symbols and the
// whole netlist removed. Every change keeps the netlist records (the "Net Hier
// Group" 130 with its nets 119 and "Imported Symbol" records 243), the
// placed pins (117) and the pad items of the active window's display list in
// step. All of them work on the active PCB window's design.
//
// Net ids are dense (1 to the number of nets): a new net takes the count plus
// one and a deleted net's id goes to the net holding the highest id. Node ids
// are dense within a net: a new node takes the count plus one and removing
// node k lowers the ids above k.
#pragma once
#include <cstdint>

// The console log kind and level of the lines that record a netlist change.
constexpr std::uint32_t kNetChangeKind = 5;
constexpr std::uint32_t kLogNotice = 4;

struct Tower;
struct PinLabelItem;

// The first free name "N%.6d" (1, 2, 3 ...) among the design's nets, as a new
// heap string the caller frees.
char* NewNetName();
// Creates an empty net with a new name (the netlist group made when
// missing); returns its name (a heap string the caller frees) and its id in
// *netId. Null when no design is active.
char* NewNet(std::uint32_t* netId);
// Adds the node {designator, pad name} to the named net, and to the
// designator's Imported Symbol (made when missing); returns the new node id,
// 0 when the net is not found.
std::uint32_t AddNodeToNet(const char* netName, const char* designator, const char* padName);
// Takes the node {designator, pad name} out of the named net; the net is
// deleted when fewer than two nodes remain. 1 when the net was deleted or
// there is no netlist, else 0.
int RemoveNodeFromNet(const char* netName, const char* designator, const char* padName);
// Deletes the net: its imported nodes go, its pins lose their net, and the
// net holding the highest id takes its id.
void DeleteNet(const Tower* netlist, const Tower* net);
// Every placed pin and pad item of net `oldId` gets `newId`; with 0 they lose
// their node id and net name too.
void RenumberNetId(std::uint32_t oldId, std::uint32_t newId);
// Removes every Imported Net Node Hier (254) that names the net from the
// Imported Symbol records.
void RemoveImportedNodesOfNet(const Tower* netlist, const char* netName);
// The imported nodes that carried the old net name carry the new one.
void RenameImportedNodesOfNet(const Tower* netlist, const char* oldName, const char* newName);
// Replaces the designator in every node of every net and in the Imported
// Symbol records.
void RenameDesignatorInNetlist(const char* oldDesignator, const char* newDesignator);
// Takes every node of the designator out of its net, the component out of
// the component bin and its Imported Symbol out of the netlist; logged, and
// the undo history cleared.
void RemoveSymbolFromNetlist(const char* designator);

// ---- Shared with the tool and the rename dialog -----------------------------------------

// A new Tower on the design's netlist group, or null.
Tower* OpenNetlist(const Tower* design);
// A new Tower on the net of that name under the netlist, or null.
Tower* FindNetByName(const Tower* netlist, const char* name);
// The net's name (its newest Net Name), or null.
const char* NetNameOfNet(const Tower* net);
// The number of nets under the netlist.
std::uint32_t CountNets(const Tower* netlist);
// Gives the pad item the net: its ids and an owned copy of the name (null
// name: none).
void SetPadItemNet(PinLabelItem* pad, std::uint32_t netId, std::uint32_t nodeId, const char* netName);
// Writes both ids into the placed pin (117).
void SetPinNet(const Tower* pin, std::uint32_t netId, std::uint32_t nodeId);
