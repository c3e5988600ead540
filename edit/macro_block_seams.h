// What the editing engine calls of the board editor while a macro block is
// being pasted (edit mode 113, the insertion record of type 320 in the
// window's pending record). The board editor fills the table when the paste
// starts, so that the engine links nothing of it; an empty slot is passed
// over (the ghost then draws nothing and a click places nothing).
#pragma once
#include "geometry/types.h"
#include "platform/win_types.h"

struct EntityRecord;

struct MacroBlockPasteHandlers {
  // Draws the block's ghost (with its ratsnest lines) in XOR; drawing it
  // again erases it.
  void (*ghost)(HDC dc, EntityRecord* insertion) = nullptr;
  // The cursor moved: the block follows it.
  void (*mouseMove)(HDC dc, EntityRecord* insertion, pl3::Point cursor) = nullptr;
  // The click: the block is placed, the insertion record freed and the
  // window returns to idle.
  void (*place)(HWND view, EntityRecord* insertion) = nullptr;
  // The paste is ended: the ghost goes, what the block holds is deleted and
  // the window returns to idle. The caller frees the insertion record.
  void (*cancel)(HWND view, EntityRecord* insertion) = nullptr;
  // Turns the block by the step about its block origin.
  void (*rotate)(HWND view, EntityRecord* insertion, const pl3::Transform* step) = nullptr;
};
// The one table (edit/macro_block_handlers.cpp).
extern MacroBlockPasteHandlers MacroBlockPaste;
