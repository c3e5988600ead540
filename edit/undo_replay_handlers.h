// What Undo and Redo tell an editor of the items a replay puts in the place
// of others. An item of a page may stand for records the history cannot
// keep (a placed schematic symbol's package instance lives beside the pages,
// under the Schematic): the editor brings those up to the version that comes
// back. The schematic editor fills `itemReplaced` when its window class
// registers, the board editor `symbolReplaced`; an empty slot is passed over.
#pragma once

struct Tower;

struct UndoReplayHandlers {
  // A modified item's version `leaving` is about to be replaced by
  // `coming`; both are still in the design.
  void (*itemReplaced)(const Tower* leaving, const Tower* coming) = nullptr;
  // The same, told to the board editor: a placed symbol's component in the
  // board's netlist follows the attribute values the step changed.
  void (*symbolReplaced)(const Tower* leaving, const Tower* coming) = nullptr;
};
// The one table (edit/undo_replay_handlers.cpp).
extern UndoReplayHandlers UndoReplayHooks;
