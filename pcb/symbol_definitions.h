// The symbol definitions (105) a board carries for its placed symbols (106):
// which definitions are in use, whether two definitions carry the same pins,
// the exchange of a placed symbol's definition for another, the clean-up of
// definitions nothing uses, the netlist's field and attribute helpers, and
// sub-tree copies with re-pointed references.
//
// A Symbol Instance names its definition through its Symbol Instance Info
// (113); an Imported Symbol (243) of the netlist names the definition it is
// placed with through its mapping (283), whose first word is the reference;
// a mapping reference of 0 or 0xFFFFFFFF is dangling.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "platform/win_types.h"

struct Tower;
struct RepointTable;
struct DisplayList;

// An Imported Symbol's mapping to the definition it is placed with.
constexpr std::uint16_t kTypeDefinitionMapping = 283;
// A definition's symbol options word: bit 0, a mechanical symbol without
// electrical pins.
constexpr std::uint32_t kSymbolOptionMechanical = 0x1;
// The Designator Info flag a loaded definition's designator is marked with.
constexpr std::uint16_t kDesignatorLoadedMark = 0x2;

// ---- Which definitions are used ------------------------------------------------------

// 1 when a Symbol Instance of the design carries the designator as its
// Designator String (exact comparison), else 0.
int IsDesignatorPlaced(const Tower* design, const char* designator);
// Orders designators by their text part in byte order, then by the value of
// their trailing decimal number ("R2" before "R10"); <0, 0 or >0.
int CompareDesignatorNames(const char* a, const char* b);
// The number of Symbol Instances whose Symbol Instance Info refers to the
// definition entity.
std::uint32_t CountInstancesOfDefinition(const Tower* design, const Tower* definition);
// 1 when every pin (254 with its 255) of the Imported Symbol has a pad of that
// name (ignoring case) in the definition, also for a symbol without pins; 0
// at the first pin without one, or without a definition. A pin without its
// name is reported and passed over.
int VerifySymbolCanBeAssigned(const Tower* definition, const Tower* importedSymbol);
// A new Tower on the next pad (141) of the definition whose label equals the
// name ignoring case, after the pad the resume Tower stands on (from the
// first pad when it is null); null when none is left.
Tower* FindPadByName(const Tower* definition, const char* padName, const Tower* resume);
// The placed pin (117) of the instance that stands for the next pad of its
// definition with that name (FindPadByName resuming from *resume): a new
// Tower, or null when that pad has no pin or no pad is left. *resume is
// released and takes the pad found (null when none), so that repeated calls
// walk every pad of the name once; a null `resume` starts from the first pad.
Tower* FindInstancePinForPadName(const Tower* instance, const char* padName, Tower** resume);
// Deletes the definition from its design when no Symbol Instance, no entry of
// the undo history and no netlist mapping refers to it. Null does nothing.
void DeleteSymbolDefinitionIfUnused(const Tower* design, const Tower* definition);
// The same test over every Symbol Definition of the design.
void DeleteUnusedSymbolDefinitions(const Tower* design);
// Deletes the mapping (283) of every Imported Symbol whose reference is 0 or
// 0xFFFFFFFF.
void DropInvalidDefinitionLinks(const Tower* design);
// What a definition freshly loaded into a board goes through before it is
// used: its designator's info marked (kDesignatorLoadedMark), its unused
// pad-stack definitions deleted and its sizes frozen.
void PrepareLoadedSymbolDefinition(const Tower* definition);
// Admits a definition just loaded into the design: an item that is no symbol
// definition is deleted again with a beep; one that failed its check is
// deleted again when unused and "Symbol has not passed the Symbol DRC. Unable
// to continue with load" is shown (owner the given window); a good one is
// prepared (PrepareLoadedSymbolDefinition). 1 when admitted.
int AdmitLoadedSymbolDefinition(HWND owner, const Tower* design, const Tower* definition);

// ---- Whether two definitions are the same footprint ---------------------------------

// 1 when two definitions hold the same records: the same codes in the same
// order with the same payloads, each reference naming the node in the same
// place of its own tree. What says nothing of the footprint is passed over:
// the records of the run and of where the item was loaded from, its identity,
// history, check result and datums, the designator's text and loaded mark,
// the records preparing a loaded definition deletes, and pad-stack
// definitions no pad uses. 0 when either is missing.
int SameDefinitionRecords(const Tower* a, const Tower* b);
// 1 when the two are one footprint: the same entity; by their identity
// records (209) when both carry one; else by SameDefinitionRecords.
int SameSymbolDefinition(const Tower* a, const Tower* b);

// ---- Pins -------------------------------------------------------------------------

// One pad of a definition: its label text (in the store; null for a pad
// without a label) and a used flag for matching.
struct PadLabelEntry {
  const char* label;
  std::uint32_t used;
};
// One entry per pad (141) of the definition, in store order, a new array
// (std::free) with the count in *count; null with *count 0 when it has none.
PadLabelEntry* GetDefinitionPadLabels(const Tower* definition, std::uint32_t* count);
// 1 when the two definitions carry the same pins: two mechanical symbols; or
// two electrical ones with as many pads whose labels are the same multiset
// (exact texts, an unlabelled pad matching only an unlabelled one).
int SamePadLabels(const Tower* a, const Tower* b);

// ---- The exchange of a placed symbol's definition ------------------------------------

// Gives the instance, or every instance of the old definition, the new one:
// refused (0, a line in the log) when the design has nets and the two carry
// different pins; with several instances the user is asked whether all of
// them change (Cancel: 0). Each instance keeps its origin, designator and
// attribute texts where they stood, its pads are made anew from the new
// definition and take their nets, and the netlist's mappings of the changed
// components name the new definition. 1 when done.
int ExchangeSymbolDefinition(const Tower* design, const Tower* oldDefinition, const Tower* newDefinition,
                             const Tower* instance);
// The same for the one instance, without a question, nets or mappings, as the
// netlist import remaps a placed symbol; 0 (silently) when refused.
int ExchangeInstanceDefinition(const Tower* design, const Tower* oldDefinition, const Tower* newDefinition,
                               const Tower* instance);
// What the window shows after an exchange in the active window's design:
// with one done (non-zero) the display list is rebuilt, the changed nets'
// ratsnest updated and the view redrawn; a refused one beeps.
void ShowSymbolExchange(int exchanged);
// "Update Definition..." on a placed symbol (a copy the callee releases): a
// PCB symbol chosen by the user takes the place of its definition, or a beep
// when none was taken.
void UpdateSymbolDefinition(Tower* instance);
// Deletes the definitions neither placed nor mapped by the netlist, and the
// mappings that name no definition: a board being opened.
void PurgeUnusedSymbolDefinitions(const Tower* design);

// ---- Sub-tree copies ----------------------------------------------------------------

// 1 plus the number of entities under the Tower's entity, at every depth.
std::uint32_t CountSubtree(const Tower* t);
// Inserts under the target a copy of the source entity and of everything
// under it (same codes, lengths and payloads), recording each (old node, new
// node) pair in the table; a new Tower on the copy, or null.
Tower* CopySubtree(const Tower* target, const Tower* source, RepointTable* table);
// Re-points the references held by every entity of the sub-tree through the
// table (sorted first when it is not); references the table does not hold stay.
void RepointSubtree(const Tower* t, RepointTable* table);
