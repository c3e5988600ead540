// "Macro Block..." (2546): dialog 1209 picks a block and its symbols'
// designators, then the block's items go into the design as the paste's
// selection (edit mode 113).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "edit/clipboard_seams.h"
#include "edit/placed_symbol_parts.h"
#include "edit/placing_seams.h"
#include "edit/selection.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/engine_item_seams.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "pcb/ratsnest.h"
#include "pcb/symbol_definitions.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kConsoleGeneral = 6;
constexpr std::uint32_t kRemovedLineFlags = 4;
constexpr char kSymbolItemType[] = "?pcbsymbol";

// The PCB symbol item a block symbol's definition came from: its entry in
// its library ("%s?pcbsymbol"), and the library; empty when either is missing.
struct SymbolItem {
  std::string entry;
  std::string library;
};
SymbolItem SymbolItemOf(const Tower* blockSymbol) {
  const std::string path = PlacedChildText(blockSymbol, kTypeMacroBlockItemPath);
  const std::string library = PlacedChildText(blockSymbol, Type_LibraryName);
  if (path.empty() || library.empty()) return {};
  return {path + kSymbolItemType, library};
}

// The netlist's Imported Symbol of the designator, or null.
Tower* ImportedSymbolOf(const Tower* design, const char* designator) {
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  Tower* imported = netlist ? FindImportedSymbol(netlist, designator) : nullptr;
  ReleaseTower(&netlist);
  return imported;
}

// Whether a newly loaded definition may replace the block symbol's: its PCB
// symbol can be found and, when the netlist knows the designator, has a pad
// for each of that component's pins.
bool CanLoadNewDefinition(const Tower* design, const Tower* blockSymbol, const char* designator) {
  const SymbolItem item = SymbolItemOf(blockSymbol);
  if (item.entry.empty() || !ContainerEntryExists(item.library.c_str(), item.entry.c_str())) return false;
  Tower* imported = ImportedSymbolOf(design, designator);
  if (!imported) return true;
  Tower* scratch = NewScratchEntity();
  Tower* definition = scratch ? FilingSystem_OpenAndLoad(item.library.c_str(), item.entry.c_str(), scratch) : nullptr;
  const bool fits = definition && VerifySymbolCanBeAssigned(definition, imported);
  ReleaseTower(&definition);
  DeleteTopLevelEntity(&scratch);
  ReleaseTower(&imported);
  return fits;
}

// The block symbol's PCB symbol loaded into the design (or the design's copy
// of it): a new Tower on the definition, or null when it cannot be loaded.
Tower* LoadNewDefinition(const Tower* design, const Tower* blockSymbol) {
  const SymbolItem item = SymbolItemOf(blockSymbol);
  if (item.entry.empty()) return nullptr;
  Tower* definition = FilingSystem_OpenAndLoad(item.library.c_str(), item.entry.c_str(), design);
  if (definition && TowerEntity(definition)->typeCode != Type_SymbolDefinition) {
    if (!FilingAlreadyOpen()) DeleteEntity(definition);
    ReleaseTower(&definition);
  }
  if (definition && !FilingAlreadyOpen()) PrepareLoadedSymbolDefinition(definition);
  return definition;
}

const MacroBlockRow* RowOf(const std::vector<MacroBlockRow>& rows, const char* designator) {
  if (!designator) return nullptr;
  for (const MacroBlockRow& row : rows)
    if (row.oldDesignator == designator) return &row;
  return nullptr;
}

// A new selection record becomes a primary one.
void MakePrimary(SelectionInfo* record) {
  if (record) record->flags |= kSelectionPrimary;
}

// A graphic of the block: a temporary original in the design and its
// working copy in the selection.
void AddGraphicItem(HWND view, CurrentWindowData& w, const Tower* graphic) {
  std::vector<Tower*> originals;
  CopyMacroBlockItems({graphic}, w.design, {}, &originals);
  for (Tower*& original : originals) {
    if (!original) continue;
    const pl3::Point handle = GetItemHandlePoint(view, original);
    MakePrimary(AddGraphicToSelection(&w.SelectionList, original, kGrabWhole, &pl3::kIdentityTransform, handle.x,
                                      handle.y));
    ReleaseTower(&original);
  }
}

// A symbol of the block: placed in the design as a temporary original (with
// its nets and pre-routes when it has a designator) and held by its working
// copy, with its moving ratsnest points.
void AddSymbolItem(HWND view, CurrentWindowData& w, const Tower* blockSymbol, const std::vector<MacroBlockRow>& rows) {
  MacroBlockSymbolInfo info{};
  if (!ReadBlockSymbolInfo(blockSymbol, &info)) return;
  const char* own = BlockSymbolDesignator(blockSymbol);
  const MacroBlockRow* row = RowOf(rows, own);
  const std::string designator = row ? row->newDesignator : std::string(own ? own : "");
  Tower* definition = row && row->loadNewDefinition ? LoadNewDefinition(w.design, blockSymbol) : nullptr;
  if (!definition) definition = BlockSymbolDefinition(w.design, blockSymbol);
  if (!definition) return;
  info.definition = NodeRefOf(TowerEntity(definition));
  ReleaseTower(&definition);
  Tower* instance = InsertBlockSymbol(w.design, {0, 0}, designator.c_str(), info, blockSymbol);
  if (!instance) return;
  const bool designated = !designator.empty();
  if (designated) {
    AddSymbolNetMapping(w.design, instance);
    AddPreRoutes(w.design, instance);
  }
  const pl3::Point handle = GetItemHandlePoint(view, instance);
  SelectionInfo* record =
      AddSymbolToSelection(&w.SelectionList, instance, kGrabWhole, &pl3::kIdentityTransform, handle.x, handle.y);
  MakePrimary(record);
  if (record && designated) AddSymbolMovingPoints(instance);
  ReleaseTower(&instance);
}

}  // namespace

int DropOrphanedBlockSymbols(const Tower* design, ConsolePane* pane) {
  int dropped = 0;
  Tower* blocks = TowerEntity(design) ? GetChildTower(design, kTypeMacroBlock) : nullptr;
  while (blocks && FindNextEntity(blocks)) {
    const std::string name = MacroBlockName(blocks);
    std::vector<Tower*> orphans;
    Tower* symbols = GetChildTower(blocks, kTypeMacroBlockSymbol);
    while (symbols && FindNextEntity(symbols)) {
      Tower* definition = BlockSymbolDefinition(design, symbols);
      if (!definition) orphans.push_back(FoundItemTower(symbols));
      ReleaseTower(&definition);
    }
    ReleaseTower(&symbols);
    for (Tower*& orphan : orphans) {
      const char* designator = BlockSymbolDesignator(orphan);
      AddConsoleMessage(pane, kConsoleGeneral, 0, 0, 0, kRemovedLineFlags,
                        "Component %s has been removed from macro block %s", designator ? designator : "",
                        name.c_str());
      DeleteEntity(orphan);
      ReleaseTower(&orphan);
      ++dropped;
    }
  }
  ReleaseTower(&blocks);
  return dropped;
}

std::vector<MacroBlockRow> MacroBlockRows(const Tower* design, const Tower* block) {
  std::vector<MacroBlockRow> rows;
  Tower* symbols = TowerEntity(block) ? GetChildTower(block, kTypeMacroBlockSymbol) : nullptr;
  while (symbols && FindNextEntity(symbols)) {
    const char* designator = BlockSymbolDesignator(symbols);
    if (!designator || !*designator) continue;
    MacroBlockRow row;
    row.oldDesignator = row.newDesignator = designator;
    row.loadEnabled = CanLoadNewDefinition(design, symbols, designator) ? 1 : 0;
    rows.push_back(row);
  }
  ReleaseTower(&symbols);
  std::stable_sort(rows.begin(), rows.end(), [](const MacroBlockRow& a, const MacroBlockRow& b) {
    return CompareDesignatorNames(a.oldDesignator.c_str(), b.oldDesignator.c_str()) < 0;
  });
  return rows;
}

int StartMacroBlockPaste(HWND view, const InsertMacroBlockResult& result) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !TowerEntity(result.block)) return 0;
  ClearUndoHistory(w->design);
  MacroBlockOrigin origin{};
  if (const std::uint8_t* p = ChildPayloadOfAtLeast(result.block, kTypeMacroBlockOrigin, sizeof origin))
    std::memcpy(&origin, p, sizeof origin);
  w->BlockOrigin = {origin.x, origin.y};
  std::free(w->OriginalBlockOrigin);
  w->OriginalBlockOrigin = static_cast<pl3::Point*>(std::malloc(sizeof(pl3::Point)));
  if (w->OriginalBlockOrigin) *w->OriginalBlockOrigin = {origin.originalX, origin.originalY};

  EntityRecord* insertion = NewMacroBlockInsertion(w->BaseTransform);
  SelectionInfo** held = MacroBlockSelection(insertion);
  if (!held) return 0;
  // The block's records are built with the block's selection in the window's
  // slot, where the selection and ratsnest calls look for it.
  SelectionInfo* saved = w->SelectionList;
  w->SelectionList = nullptr;
  for (Tower* item : ChildItems(result.block)) {
    const std::uint16_t code = TowerEntity(item)->typeCode;
    if (IsMacroBlockGraphicType(code)) AddGraphicItem(view, *w, item);
    else if (code == kTypeMacroBlockSymbol) AddSymbolItem(view, *w, item, result.rows);
    ReleaseTower(&item);
  }
  *held = w->SelectionList;
  w->SelectionList = saved;
  BeginMacroBlockPaste(view, insertion);
  return 1;
}

int InsertMacroBlock(HWND view) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || w->editorKind != kEditorPcb) {
    MessageBeep(0);
    return 0;
  }
  InsertMacroBlockResult result;
  const INT_PTR answer = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kInsertMacroBlockDialog), FrameWindow,
                                         &InsertMacroBlockDlgProc, reinterpret_cast<LPARAM>(&result));
  const int started = answer == 1 ? StartMacroBlockPaste(view, result) : 0;
  ReleaseTower(&result.block);
  return started;
}
