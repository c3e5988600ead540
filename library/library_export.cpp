// A design's copy of a library item turned into an item of its own: seeded,
// handed to its editor window (or, for the export, to a library container),
// and the design's copy put back as it was. Also "edit.export" on the
// selection and the package behind a selected schematic symbol.
#include "library/library_export.h"

#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/core_utilities.h"
#include "app/document_open.h"
#include "app/editor_window_rows.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/saved_state.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "library/library_export_steps.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "objects/window_state.h"
#include "platform/responder.h"
#include "schematic/package_records.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kPlacedSchematicSymbol = 30;

// The name records the preparation puts back newest in their groups.
constexpr std::uint16_t kNameRecords[] = {kRecordFileName, kRecordItemPath, kRecordLibraryName};

// A name record as it stood before the preparation. The flag tells a missing record from one with
// empty text, so putting names back does not create a record the item never had.
struct KeptName {
  std::uint16_t code;
  bool present;
  std::string text;
};

std::vector<KeptName> KeepNames(const Tower* item) {
  std::vector<KeptName> kept;
  for (std::uint16_t code : kNameRecords)
    kept.push_back({code, GetEntityData(item, code) != nullptr, DocumentText(item, code)});
  return kept;
}

// Deleting before inserting leaves one record for each kept code, now the newest. A code that was
// absent at the start is skipped, so its records are left as they are.
void PutNamesBack(const Tower* item, const std::vector<KeptName>& kept) {
  for (const KeptName& name : kept) {
    if (!name.present) continue;
    DeleteChildEntities(item, name.code);
    // The size counts the closing zero: "abc" is stored as four bytes.
    Tower* t = InsertEntity(item, static_cast<std::uint32_t>(name.text.size() + 1), name.code, name.text.c_str());
    ReleaseTower(&t);
  }
}

// The retrieve function of each editor kind.
CurrentWindowData* RetrieveOfKind(std::uint32_t kind, HWND window, Tower* design) {
  switch (kind) {
    case kEditorShape: return RetrieveShapeData(window, design);
    case kEditorPadStack: return RetrievePadStackData(window, design);
    case kEditorPcbSymbol: return RetrieveSymbolData(window, design);
    case kEditorSchematicSymbol: return RetrieveSchematicSymbolData(window, design);
    default: return nullptr;
  }
}

// A copy of the item as a document of its own, for a window that deletes
// what it shows when it closes.
Tower* StandAloneCopy(const Tower* item) {
  // Going through a serialised stream gives the copy entities of its own, so deleting it cannot
  // reach the design. It is parsed under ProgramTower, and the caller must delete the entity as
  // well as release the Tower unless a window takes it over.
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(item), RecordsOfTheRun());
  Tower* copy = ParseRecordStream(stream.data(), stream.size(), ProgramTower);
  if (copy) PrepareLoadedDocument(copy);
  return copy;
}

// The preparation answers only 1 or 0, so the window comes out through the captured variable. It
// stays null when no block could be built and the step never ran.
HWND PrepareAndOpen(std::uint32_t kind, HWND window, const Tower* item) {
  HWND opened = nullptr;
  PrepareLibraryItem(kind, window, item, [&opened](const Tower* seeded) {
    opened = OpenItemInEditor(seeded);
    return opened != nullptr;
  });
  return opened;
}

// The single primary selection of the block, or null.
const SelectionInfo* SingleSelection(const CurrentWindowData& w) {
  const SelectionInfo* found = nullptr;
  for (const SelectionInfo* s = w.SelectionList; s; s = s->next) {
    if (!(s->flags & 1)) continue;
    // A second primary entry makes the choice ambiguous, which counts as no selection.
    if (found) return nullptr;
    found = s;
  }
  return found;
}

// Answers 0 for a null selection or one without an original, so callers can pass the result of
// SingleSelection straight in.
std::uint16_t OriginalType(const SelectionInfo* s) {
  const Entity* e = s && s->original ? TowerEntity(s->original) : nullptr;
  return e ? e->typeCode : 0;
}

// The definition a placed item's info record names (a Symbol Instance's 113,
// a schematic symbol's 32: both carry flags, then the reference).
Tower* DefinitionOfPlacedItem(const Tower* placed, std::uint16_t infoCode) {
  const auto* info = static_cast<const std::uint8_t*>(GetEntityData(placed, infoCode));
  return info ? GetInfoSymbolDef(info) : nullptr;
}

// The pad-stack definition a pad (141) names through its Pad-Stack Info.
Tower* PadStackDefinitionOfPad(const Tower* pad, const Tower* design) {
  Tower* info = OpenChildTower(pad, Type_PadStackInfo);
  const Entity* e = TowerEntity(info);
  Tower* definition = nullptr;
  // The size is checked before the cast, since a shorter payload would be read past its end.
  if (e && e->payloadSize >= sizeof(PadStackInfoRecord)) {
    const auto* record = reinterpret_cast<const PadStackInfoRecord*>(EntityPayload(e));
    definition = ResolveReferenceUnder(design, record->definition);
  }
  ReleaseTower(&info);
  return definition;
}

// The placed schematic symbol (30) a selection stands for: the symbol itself,
// or the symbol above its symbol record (32). Null for anything else.
Tower* SelectedSchematicSymbol(const SelectionInfo* s) {
  // Either way the caller gets a Tower of its own to release. For a symbol record at level 3 the
  // copy stops at level 2, the symbol that holds it; a record at level 0 has nothing above it and
  // gives null.
  const std::uint16_t type = OriginalType(s);
  if (type == kPlacedSchematicSymbol) return DuplicateTower(s->original);
  if (type == Type_SchematicSymbol && s->original->lastLevel > 0)
    return DuplicateTowerToLevel(s->original, static_cast<std::uint8_t>(s->original->lastLevel - 1));
  return nullptr;
}

// The definitions are gathered before the current operation is cancelled, so the loop that opens
// them no longer depends on the selection list. Each one is released here after its window was
// tried.
int ExportFromPcb(HWND window, CurrentWindowData& w) {
  std::vector<Tower*> definitions;
  for (const SelectionInfo* s = w.SelectionList; s; s = s->next)
    if ((s->flags & 1) && OriginalType(s) == Type_SymbolInstance)
      if (Tower* d = DefinitionOfPlacedItem(s->original, Type_SymbolInstanceInfo)) definitions.push_back(d);
  CancelCurrentOperation(window, &w);
  int opened = 0;
  for (Tower*& d : definitions) {
    if (PreparePCBSymbolItem(window, nullptr, d)) ++opened;
    ReleaseTower(&d);
  }
  return opened;
}

// Takes over the item and releases it. Callers work the item out as an argument, so it is found
// before the cancel changes the selection or the temporary entity. A null item still cancels the
// operation, then counts as nothing opened.
int ExportOne(HWND window, CurrentWindowData& w, Tower* item, HWND (*prepare)(HWND, void*, const Tower*)) {
  CancelCurrentOperation(window, &w);
  if (!item) return 0;
  const int opened = prepare(window, nullptr, item) ? 1 : 0;
  ReleaseTower(&item);
  return opened;
}

}  // namespace

// Works on the design's own item in place, not on a copy. What is seeded exists only while the
// step runs, so the step must finish copying or saving the item before it returns. The clean-up
// runs whether the step succeeds, fails or is skipped for want of a block.
int PrepareLibraryItem(std::uint32_t kind, HWND window, const Tower* item, const LibraryItemStep& step) {
  if (!TowerEntity(item)) return 0;
  const std::vector<KeptName> names = KeepNames(item);
  Tower* windowData = SeedDefaultSizes(item);
  SeedDefaultViewState(window, windowData, kind);

  CurrentWindowData* previous = ActiveWindowData;
  HDC dc = GetViewDC(window);
  // The block gets a Tower of its own, released through block->design below, so the caller's item
  // Tower stays valid.
  CurrentWindowData* block = RetrieveOfKind(kind, window, DuplicateTower(item));
  ReleaseViewDC(window, dc);
  int done = 0;
  if (block) {
    block->Window = ActiveMDIChild() ? ActiveMDIChild() : window;
    // The view globals are updated after each switch of the active block, here and again when the
    // previous one returns.
    ActiveWindowData = block;
    UpdateViewGlobals();
    done = step(item) ? 1 : 0;
  }

  // Deleting the entity takes the seeded sizes and view state out of the design; releasing the
  // Tower only gives up the handle to it.
  if (windowData) DeleteEntity(windowData);
  ReleaseTower(&windowData);
  PutNamesBack(item, names);
  if (kind == kEditorSchematicSymbol) DeleteChildEntities(item, kRecordContainerRecord);

  // ActiveWindowData still points at this block until the assignment below, so nothing that reads
  // it may be placed after the delete.
  if (block) {
    ReleaseTower(&block->design);
    FreeWindowData(*block);
    delete block;
  }
  ActiveWindowData = previous;
  UpdateViewGlobals();
  return done;
}

// Ownership of the copy turns on the window: once one is made it keeps the copy, otherwise the
// copy is deleted here. A type without an open command takes the second path too.
HWND OpenItemInEditor(const Tower* item) {
  Tower* copy = StandAloneCopy(item);
  if (!copy) return nullptr;
  const UINT command = OpenCommandOfType(TowerEntity(copy)->typeCode);
  HWND window = command ? CreateDocumentWindow(command, copy, nullptr) : nullptr;
  if (window) return window;  // the window's block holds the copy's Tower from now on
  DeleteEntity(copy);
  ReleaseTower(&copy);
  return nullptr;
}

HWND PrepareShapeItem(HWND window, void*, const Tower* item) { return PrepareAndOpen(kEditorShape, window, item); }
HWND PreparePadStackItem(HWND window, void*, const Tower* item) {
  return PrepareAndOpen(kEditorPadStack, window, item);
}
HWND PreparePCBSymbolItem(HWND window, void*, const Tower* item) {
  return PrepareAndOpen(kEditorPcbSymbol, window, item);
}
HWND PrepareSchematicSymbolItem(HWND window, void*, const Tower* item) {
  return PrepareAndOpen(kEditorSchematicSymbol, window, item);
}

// Each editor kind offers its own sort of item: symbol instances on a board, a pad's stack in a
// PCB symbol, a shape in a pad stack, a symbol in a schematic. Other kinds and modes give 0, but
// the frame is still redrawn.
int ExportSelectedObject(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  int opened = 0;
  switch (w->editorKind) {
    case kEditorPcb:
      if (w->EditMode == Mode_EditSelection) opened = ExportFromPcb(window, *w);
      break;
    case kEditorPcbSymbol:
      if (w->EditMode == Mode_EditSelection) {
        const SelectionInfo* s = SingleSelection(*w);
        // The type test also guards the pointer: a null selection has type 0, so s->original is
        // read only for a real pad.
        if (OriginalType(s) == Type_PadStackInstanceHier)
          opened = ExportOne(window, *w, PadStackDefinitionOfPad(s->original, w->design), &PreparePadStackItem);
      }
      break;
    case kEditorPadStack:
      // The shape being added or placed.
      if ((w->EditMode == 26 || w->EditMode == 27) && w->TemporaryEntity &&
          TowerEntity(w->TemporaryEntity)->typeCode == Type_ShapeDefinition)
        opened = ExportOne(window, *w, DuplicateTower(w->TemporaryEntity), &PrepareShapeItem);
      break;
    case kEditorSchematic:
      if (w->EditMode == Mode_EditSelection) {
        // This Tower is the placed symbol and is released here; the definition found from it is a
        // separate one that ExportOne releases.
        Tower* symbol = SelectedSchematicSymbol(SingleSelection(*w));
        if (symbol)
          opened = ExportOne(window, *w, DefinitionOfPlacedItem(symbol, Type_SchematicSymbol),
                             &PrepareSchematicSymbolItem);
        ReleaseTower(&symbol);
      }
      break;
    default:
      break;
  }
  if (FrameWindow) InvalidateRect(FrameWindow, nullptr, TRUE);
  return opened;
}

int OpenPackageOfSymbol(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorSchematic || w->EditMode != Mode_EditSelection) return 0;
  // A duplicate, so it remains usable after the cancel below has dealt with the selection.
  Tower* symbol = SelectedSchematicSymbol(SingleSelection(*w));
  if (!symbol) return 0;
  CancelCurrentOperation(window, w);
  HWND opened = nullptr;
  if (!IsSymbolPackaged(symbol)) {
    MessageBox(window, "This symbol has not been packaged yet.", "Error", MB_OK | MB_ICONEXCLAMATION);
  } else {
    // The search goes from symbol to package schematic, to the package instance, to its
    // definition. A gap at any point skips the later lookups and ends in the same message.
    Tower* schematic = PackageSchematicOf(symbol);
    Tower* instance = schematic ? FindSymbolPackageInstance(symbol, schematic) : nullptr;
    Tower* definition = instance ? GetPackageDefinition(instance) : nullptr;
    if (definition) opened = OpenItemInEditor(definition);
    else MessageBox(window, "The package of this symbol cannot be found.", "Error", MB_OK | MB_ICONEXCLAMATION);
    ReleaseTower(&definition);
    ReleaseTower(&instance);
    ReleaseTower(&schematic);
  }
  ReleaseTower(&symbol);
  return opened ? 1 : 0;
}
