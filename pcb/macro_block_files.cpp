// Macro blocks leave and enter a design as items of type "macroblock" in a
// library or project: Save... writes a copy of the block with the symbol
// definitions its symbols use; Load... copies a saved block in, matching
// each of its definitions with the design's definition of the same item.
#include <algorithm>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "pcb/pcb_save.h"
#include "pcb/symbol_definitions.h"
#include "platform/responder.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/container_store.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

namespace {

constexpr char kCaption[] = "Pelmora3";
constexpr char kItemType[] = "macroblock";
constexpr char kItemFilter[] = "macroblock:";
constexpr std::uint16_t kRecordIdentity = 209;
constexpr std::uint32_t kDefinitionOffset = offsetof(MacroBlockSymbolInfo, definition);

NodeRef ItemRef(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

std::uint16_t CodeOf(const Tower* t) {
  const Entity* e = TowerEntity(t);
  return e ? e->typeCode : 0;
}

void ReleaseAll(std::vector<Tower*>& towers) {
  for (Tower*& t : towers) ReleaseTower(&t);
  towers.clear();
}

// The records a loaded block brings into the design: its own, its graphics
// and symbols, and what names the item it came from.
bool IsBlockRecord(std::uint16_t code) {
  switch (code) {
    case kTypeMacroBlockOrigin: case kTypeMacroBlockName: case kTypeMacroBlockSymbol: case kRecordIdentity:
    case kRecordFileName: case kRecordLibraryName: case kTypeMacroBlockItemPath:
      return true;
    default:
      return IsMacroBlockGraphicType(code);
  }
}

// The distinct Symbol Definitions of the design the block's symbols name.
std::vector<Tower*> DefinitionsUsed(const Tower* design, const Tower* block) {
  std::vector<Tower*> used;
  Tower* symbols = GetChildTower(block, kTypeMacroBlockSymbol);
  while (symbols && FindNextEntity(symbols)) {
    Tower* definition = BlockSymbolDefinition(design, symbols);
    const bool known = definition && std::any_of(used.begin(), used.end(), [&](const Tower* t) {
                         return TowerEntity(t) == TowerEntity(definition);
                       });
    if (definition && !known) used.push_back(definition);
    else ReleaseTower(&definition);
  }
  ReleaseTower(&symbols);
  return used;
}

// Every block symbol's definition reference that is not one of the design's
// definitions the load matched becomes 0: a reference the item could not
// name (a damaged or foreign one) never reaches into the design.
void ForgetUnmatchedReferences(const Tower* block, const std::vector<RepointEntry>& matched) {
  Tower* symbols = GetChildTower(block, kTypeMacroBlockSymbol);
  while (symbols && FindNextEntity(symbols)) {
    Tower* infos = GetChildTower(symbols, kTypeMacroBlockSymbolInfo);
    while (infos) {
      Entity* e = FindNextEntity(infos);
      if (!e) break;
      std::uint8_t* p = PayloadOfAtLeast(e, kDefinitionOffset + 4);
      if (!p) continue;
      const std::uint32_t reference = ReadU32(p, kDefinitionOffset);
      const bool known = std::any_of(matched.begin(), matched.end(),
                                     [&](const RepointEntry& m) { return m.node == reference; });
      if (!known) WriteU32(p, kDefinitionOffset, 0);
    }
    ReleaseTower(&infos);
  }
  ReleaseTower(&symbols);
}

void Fail(HWND owner, const std::string& text) { MessageBox(owner, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION); }

// Writes the block's item into the open container under the data path.
int WriteBlockItem(HWND owner, ContainerRecord* record, const std::string& dataPath, const Tower* design,
                   const Tower* block) {
  Tower* scratch = NewScratchEntity();
  Tower* item = scratch ? BuildMacroBlockItem(scratch, design, block) : nullptr;
  int saved = 0;
  if (item && FilingSystem_OpenFileForEditing(record, dataPath.c_str()) >= 0) {
    saved = FilingSystem_SaveDocument(record, dataPath.c_str(), item);
    const std::uint32_t error = NetFS_GetLastError(), system = NetFS_GetLastSaveSystemError();
    FilingSystem_CloseFile(record, dataPath.c_str());
    if (!saved) {
      const std::string what = "Unable to save " + MacroBlockName(block);
      Fail(owner, FileFailureText(what.c_str(), record->handle ? record->handle->fullPath.c_str() : "",
                                  SaveFailureText(error, system)));
    }
  }
  ReleaseTower(&item);
  DeleteTopLevelEntity(&scratch);
  return saved;
}

}  // namespace

void CopyMacroBlockItems(const std::vector<const Tower*>& sources, const Tower* destination,
                         const std::vector<RepointEntry>& extra, std::vector<Tower*>* copies) {
  std::uint32_t room = static_cast<std::uint32_t>(extra.size());
  for (const Tower* source : sources) room += CountSubtree(source);
  RepointTable* table = CreateRepointTable(std::max<std::uint32_t>(room, 1));
  for (const RepointEntry& entry : extra) AddRepointEntry(table, entry.savedAddress, entry.node);
  // A new entity goes to the head of its code's list: copying the last first
  // keeps the sources' order.
  std::vector<Tower*> made(sources.size(), nullptr);
  for (std::size_t i = sources.size(); i-- > 0;) made[i] = CopySubtree(destination, sources[i], table);
  for (Tower* copy : made) RepointSubtree(copy, table);
  FreeRepointTable(table);
  if (copies) copies->insert(copies->end(), made.begin(), made.end());
  else ReleaseAll(made);
}

Tower* BuildMacroBlockItem(const Tower* parent, const Tower* design, const Tower* block) {
  Tower* item = InsertEmptyEntity(parent, kTypeMacroBlock);
  if (!item) return nullptr;
  std::vector<Tower*> records = ChildItems(block);
  std::vector<Tower*> definitions = DefinitionsUsed(design, block);
  std::vector<const Tower*> sources(records.begin(), records.end());
  sources.insert(sources.end(), definitions.begin(), definitions.end());
  CopyMacroBlockItems(sources, item, {}, nullptr);
  ReleaseAll(records);
  ReleaseAll(definitions);
  DeleteChildEntities(item, Type_StoredJpegImage);
  DeleteChildEntities(item, Type_StoredPngImage);
  Tower* copied = GetChildTower(item, Type_SymbolDefinition);
  while (copied && FindNextEntity(copied)) {
    DeleteChildEntities(copied, Type_StoredJpegImage);
    DeleteChildEntities(copied, Type_StoredPngImage);
  }
  ReleaseTower(&copied);
  return item;
}

Tower* AddLoadedMacroBlock(const Tower* design, const Tower* loaded) {
  if (!TowerEntity(design) || !TowerEntity(loaded)) return nullptr;
  std::vector<Tower*> children = ChildItems(loaded);
  // Definitions: the design's own of the same item, or a copy of the loaded one.
  std::vector<RepointEntry> matched;
  std::vector<const Tower*> newDefinitions;
  for (const Tower* child : children) {
    if (CodeOf(child) != Type_SymbolDefinition) continue;
    if (Tower* own = FindDesignDefinitionByItem(design, child)) {
      matched.push_back({ItemRef(child), ItemRef(own)});
      ReleaseTower(&own);
    } else {
      newDefinitions.push_back(child);
    }
  }
  std::vector<Tower*> copied;
  CopyMacroBlockItems(newDefinitions, design, {}, &copied);
  for (std::size_t i = 0; i < copied.size(); ++i) {
    if (!copied[i]) continue;
    matched.push_back({ItemRef(newDefinitions[i]), ItemRef(copied[i])});
    PrepareLoadedSymbolDefinition(copied[i]);
  }
  ReleaseAll(copied);
  // The block, its symbols naming the design's definitions.
  Tower* block = InsertEmptyEntity(design, kTypeMacroBlock);
  std::vector<const Tower*> records;
  for (const Tower* child : children)
    if (IsBlockRecord(CodeOf(child))) records.push_back(child);
  std::vector<Tower*> items;
  if (block) CopyMacroBlockItems(records, block, matched, &items);
  for (Tower* item : items) MarkExplicitSize(item);
  ReleaseAll(items);
  ReleaseAll(children);
  if (block) ForgetUnmatchedReferences(block, matched);
  return block;
}

int SaveMacroBlock(HWND owner, const Tower* design, const Tower* block) {
  if (!TowerEntity(block)) return 0;
  ExplorerResult* chosen = BrowseContainerFile(owner, 2, 0, kItemFilter, "Administrator", "", nullptr);
  if (!chosen || !chosen->containerPath || !chosen->itemPath || !*chosen->itemPath) {
    FreeExplorerResult(chosen);
    return 0;
  }
  const std::string container = chosen->containerPath;
  std::string itemPath = chosen->itemPath;
  FreeExplorerResult(chosen);
  if (const std::size_t question = itemPath.find('?'); question != std::string::npos) itemPath.resize(question);
  const std::string dataPath = itemPath + "?" + kItemType + "\\data";

  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  ContainerRecord* record = FilingSystem_OpenContainer(container.c_str(), "Administrator", "");
  if (!record) {
    Fail(owner, FileFailureText("Unable to open file", container.c_str(), NetFS_GetLastErrorText()));
    return 0;
  }
  int saved = 0;
  if (!FilingSystem_FileExists(record, dataPath.c_str()) ||
      MessageBox(owner, "A file with this name already exists, do you want to overwrite it?", kCaption,
                 MB_YESNO | MB_ICONQUESTION) == IDYES)
    saved = WriteBlockItem(owner, record, dataPath, design, block);
  CloseIfOpenedHere(record, before);
  return saved;
}

Tower* LoadMacroBlock(HWND owner, const Tower* design, bool* existing) {
  if (existing) *existing = false;
  StoreItemChoice* choice = ChooseAndOpenStoreItem(owner, kItemFilter, 0, design);
  if (!choice || !choice->document) {
    FreeStoreItemChoice(choice);
    return nullptr;
  }
  Tower* block = nullptr;
  if (FilingAlreadyOpen()) {
    // The design holds this item already: the block it became.
    if (existing) *existing = true;
    block = DuplicateTower(choice->document);
  } else {
    block = AddLoadedMacroBlock(design, choice->document);
    DeleteEntity(choice->document);
  }
  FreeStoreItemChoice(choice);
  return block;
}
