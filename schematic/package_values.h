// One value per part. A packaged symbol draws the user attributes of its
// package instance (its value among them), while the symbol keeps copies of
// its own: the ones its attribute dialog shows, a copy carries and the undo
// history keeps. These calls keep the copies in step with the instance, so
// that what is drawn, edited, copied and undone is one value.
//
// The rule kept: a packaged symbol holds each user attribute its instance
// passes on, with the instance's value. So two versions of a symbol that the
// undo history keeps also tell what its instance held then.
#pragma once
#include <string>
#include <vector>

struct Tower;

// The symbol takes each user attribute the instance passes on (a new one
// where it has none), with the instance's value, and loses those of the
// names `removed` (names the instance no longer has). True when the symbol
// changed.
bool SymbolTakesPackageValues(const Tower* symbol, const Tower* instance,
                              const std::vector<std::string>& removed = {});

// What changed between two versions of a symbol in the user attributes it
// passes on goes to the instance: values set or changed are set, names that
// went are removed from the instance. True when the instance changed.
bool PackageTakesSymbolChanges(const Tower* instance, const Tower* before, const Tower* after);

// How the symbols that follow an instance are kept for Undo.
enum class FollowMode {
  Record,      // the active window's page: entries of the window's undo step
  Replay,      // an undo or redo under way, which restores that page itself
  Unrecorded,  // a change no step keeps
};
// Every placed symbol of the schematic that is a gate of the instance, but
// those `except` names, takes the instance's values (SymbolTakesPackageValues). A page
// whose symbols changed loses its undo history (its steps hold the old
// values; undone, they would hand them back to the instance), but for the
// active window's page when `mode` records there (its symbols recorded in
// the window's undo step first, each changed in place) or replays there.
// Returns the number recorded.
int SymbolsTakePackageValues(const Tower* instance, const std::vector<const Tower*>& except, FollowMode mode,
                             const std::vector<std::string>& removed = {});

// Every packaged symbol of the schematic takes its instance's values: the
// values a schematic saved before they were kept in step draws.
void TakePackageValuesOnOpen(const Tower* schematic);

// Undo and Redo replace a version of a placed symbol by another: what the
// symbol's attributes change by goes to its package instance, and the
// instance's other symbols follow (edit/undo_replay_handlers.h).
void PackagedSymbolReplaced(const Tower* leaving, const Tower* coming);
