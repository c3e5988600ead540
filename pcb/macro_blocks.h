// Macro blocks: named, reusable pieces of a board kept inside the design
// (tracks, shapes, cut-outs and placed symbols with their designators).
// "Create Macro Block" (2545) turns the selection into a block and names it
// in dialog 1208; "Macro Block..." (2546) picks a block in dialog 1209 (where
// blocks are also deleted, saved into a library and loaded from one) and
// pastes it: the block follows the cursor in edit mode 113 until a click
// places it as one undo step, "Paste Macro Block".
//
// Records, under the design:
//   320 Macro Block
//     321 origin {block origin x, y; original block origin x, y}
//     324 name (text)
//     graphic items (1 to 10, 19, 35, 41 to 45, 49) with explicit sizes
//     322 Macro Block Symbol
//       323 MacroBlockSymbolInfo (80 bytes; word 7 names the Symbol Definition)
//       232 Designator String, 20037 the definition's item path, 219 its
//       library, 306 attribute groups (307 name, 308 value, 309 shown copies)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/display_preview.h"
#include "geometry/types.h"
#include "objects/designators.h"
#include "platform/user.h"
#include "store/item_stream.h"

struct Tower;
struct DisplayList;
struct DisplayNode;
struct EntityRecord;
struct ConsolePane;
struct SelectionInfo;

constexpr std::uint16_t kTypeMacroBlock = 320;
constexpr std::uint16_t kTypeMacroBlockOrigin = 321;
constexpr std::uint16_t kTypeMacroBlockSymbol = 322;
constexpr std::uint16_t kTypeMacroBlockSymbolInfo = 323;
constexpr std::uint16_t kTypeMacroBlockName = 324;
// The item path (without its type) of the PCB symbol a block symbol's
// definition came from.
constexpr std::uint16_t kTypeMacroBlockItemPath = 20037;

#pragma pack(push, 1)
struct MacroBlockOrigin {
  std::int32_t x, y;                  // the block origin
  std::int32_t originalX, originalY;  // the original block origin
};
struct MacroBlockSymbolInfo {
  pl3::Transform transform;            // the instance's placement
  std::uint32_t flags;                 // its Symbol Instance Info flags
  std::uint32_t definition;            // its Symbol Definition, 0 when that is gone
  pl3::Transform designatorTransform;  // its designator copy's placement
  DesignatorInfo designatorInfo;       // the copy's info, never indexed
  std::uint32_t zero;
};
#pragma pack(pop)
static_assert(sizeof(MacroBlockOrigin) == 16);
static_assert(sizeof(MacroBlockSymbolInfo) == 80);
static_assert(offsetof(MacroBlockSymbolInfo, flags) == 24);
static_assert(offsetof(MacroBlockSymbolInfo, definition) == 28);
static_assert(offsetof(MacroBlockSymbolInfo, designatorTransform) == 32);
static_assert(offsetof(MacroBlockSymbolInfo, designatorInfo) == 56);
static_assert(offsetof(MacroBlockSymbolInfo, zero) == 76);

// The dialogs and their controls.
constexpr int kNewMacroBlockDialog = 1208;
constexpr int kInsertMacroBlockDialog = 1209;
constexpr int kMacroBlockNameField = 414;
constexpr int kMacroBlockPreview = 3481;
constexpr int kMacroBlockGrid = 3483;
constexpr int kMacroBlockOk = 3484;
constexpr int kMacroBlockList = 3485;
constexpr int kMacroBlockLoad = 3487;
constexpr int kMacroBlockSave = 3488;
constexpr int kMacroBlockDelete = 471;
constexpr int kMacroBlockCancel = 408;
// Sent by dialog 1209 to itself: lParam the block entity to show, -1 for none.
constexpr UINT kShowMacroBlockMessage = WM_USER + 100;
// The longest block name and designator the dialogs take.
constexpr int kMacroBlockTextMax = 255;

// A new Tower standing on the entity a search has just found.
Tower* FoundItemTower(const Tower* search);
// The children of t's entity in store order, each a new Tower (the caller
// releases them).
std::vector<Tower*> ChildItems(const Tower* t);

// The graphic types a block keeps: 1 to 10, 19, 35, 41 to 45 and 49.
bool IsMacroBlockGraphicType(std::uint16_t type);
// Gives a graphic of the kinds a block keeps an explicit size: its indexed
// bit cleared, its custom bit set. Other items are left alone.
void MarkExplicitSize(const Tower* item);
// The block's name, "" when it has none.
std::string MacroBlockName(const Tower* block);
// Replaces the block's name record.
void SetMacroBlockName(const Tower* block, const char* name);
// The Designator String of a block symbol, or null (never read past its record).
const char* BlockSymbolDesignator(const Tower* blockSymbol);
// Reads a block symbol's info record; 0 when it is missing or shorter than 80 bytes.
int ReadBlockSymbolInfo(const Tower* blockSymbol, MacroBlockSymbolInfo* info);
// The Symbol Definition (105) of the design a block symbol names, or null.
Tower* BlockSymbolDefinition(const Tower* design, const Tower* blockSymbol);

// ---- Creating (pcb/macro_block_create.cpp) ---------------------------------------------------

// The "Create Macro Block" command: the window's selection becomes a new
// block, named in dialog 1208 (deleted again when it is cancelled); the
// current operation ends.
void CreateMacroBlock(HWND view);
// Dialog 1208's parameter.
struct NewMacroBlockParameter {
  DisplayList* preview;
  const Tower* block;
};
INT_PTR CALLBACK NewMacroBlockDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- The preview (pcb/macro_block_preview.cpp; drawn by draw/display_preview.h) -----------

// A new preview of a block of the design: each block symbol built as a
// placed symbol and each graphic copied into a scratch design, put on the list
// and removed again. *designated (when given) counts the block's symbols with
// a designator. FreeDisplayList frees it.
DisplayList* BuildMacroBlockPreview(const Tower* design, const Tower* block, int* designated);

// ---- Placed symbols and the paste (pcb/macro_block_symbol.cpp, macro_block_paste.cpp) -------

// Builds a Symbol Instance under the target from a block symbol's info: its
// version record, info and placement moved by the position, its placed pads,
// its designator (none for null or "") and the attribute groups of `source`
// whose values the design's netlist has for the designator. A new Tower.
Tower* InsertBlockSymbol(const Tower* target, pl3::Point position, const char* designator,
                         const MacroBlockSymbolInfo& info, const Tower* source);
// Makes the macro block tool current when the window is idle.
void SelectMacroBlockTool();
// The paste's insertion record (type 320): its selection array of working
// copies, each with its temporary original, held apart from the window's.
EntityRecord* NewMacroBlockInsertion(const pl3::Transform& transform);
SelectionInfo** MacroBlockSelection(EntityRecord* insertion);
// Enters edit mode 113 with the insertion as the pending record, and draws
// the ghost.
void BeginMacroBlockPaste(HWND view, EntityRecord* insertion);
// Hands the engine the paste's handlers (MacroBlockPaste): when the board
// window's class is registered.
void InstallMacroBlockPasteHandlers();
// The paste's handlers (edit/macro_block_seams.h).
void DrawMacroBlockGhost(HDC dc, EntityRecord* insertion);
void MoveMacroBlock(HDC dc, EntityRecord* insertion, pl3::Point point);
void RedrawMacroBlockGhost(HWND view, EntityRecord* insertion, const pl3::Box* box);
void PlaceMacroBlock(HWND view, EntityRecord* insertion);
void CancelMacroBlockPaste(HWND view, EntityRecord* insertion);
void RotateMacroBlock(HWND view, EntityRecord* insertion, const pl3::Transform* step);

// ---- Inserting (pcb/macro_block_insert.cpp, macro_block_dialog.cpp) ---------------------------

// One row of dialog 1209: a block symbol with a designator.
struct MacroBlockRow {
  std::string oldDesignator;
  std::string newDesignator;
  std::uint32_t state = kRowCompatible;  // kRowInNetlist, kRowCompatible
  std::uint32_t loadNewDefinition = 0;
  std::uint32_t loadEnabled = 0;  // the Load New Definition cell may be checked
  static constexpr std::uint32_t kRowInNetlist = 1;
  static constexpr std::uint32_t kRowCompatible = 2;
};
// Dialog 1209's answer.
struct InsertMacroBlockResult {
  Tower* block = nullptr;  // owned by the result
  std::vector<MacroBlockRow> rows;
};
INT_PTR CALLBACK InsertMacroBlockDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs dialog 1209 and, on OK, starts pasting the chosen block; 1 when pasting.
int InsertMacroBlock(HWND view);
// Puts the chosen block into the design as the paste's selection: the undo
// history is emptied, the block's items copied in (symbols renamed by the
// rows, with a newly loaded definition where asked) and edit mode 113 begun.
int StartMacroBlockPaste(HWND view, const InsertMacroBlockResult& result);
// Deletes every block symbol of the design's blocks whose definition is gone
// (its reference 0, naming no definition, or its info record short or
// missing), logging "Component %s has been removed from macro block %s";
// the number deleted.
int DropOrphanedBlockSymbols(const Tower* design, ConsolePane* pane);
// The rows of a block, sorted by designator (old and new the same, Load New
// Definition enabled where its PCB symbol can be loaded and fits the netlist).
std::vector<MacroBlockRow> MacroBlockRows(const Tower* design, const Tower* block);

// ---- Saving and loading (pcb/macro_block_files.cpp) --------------------------------------------

// Copies each source entity, with everything under it, under the destination
// and re-points the references the copies hold through one table sized from
// the sources: a reference to a copied node names its copy, one listed in
// `extra` the node given there; the rest stay. The copies (null where one
// failed) are appended to *copies when given.
void CopyMacroBlockItems(const std::vector<const Tower*>& sources, const Tower* destination,
                         const std::vector<RepointEntry>& extra, std::vector<Tower*>* copies);
// The temporary item Save... writes: a new block under the parent holding a
// copy of every record of the block and of each Symbol Definition its
// symbols use, the symbols naming the copies, without thumbnails (30050,
// 30053). A new Tower.
Tower* BuildMacroBlockItem(const Tower* parent, const Tower* design, const Tower* block);
// Load...'s copy of a loaded item into the design: each of its Symbol
// Definitions matched with the design's definition of the same item or copied
// in, then the block copied in with its symbols naming the design's
// definitions. A new Tower on the new block, or null.
Tower* AddLoadedMacroBlock(const Tower* design, const Tower* loaded);
// Save... and Load... of dialog 1209, with the user's answers; Save... 1 when
// written, Load... a new Tower on the block now in the design (and *existing
// set when it was there already), or null.
int SaveMacroBlock(HWND owner, const Tower* design, const Tower* block);
Tower* LoadMacroBlock(HWND owner, const Tower* design, bool* existing);
