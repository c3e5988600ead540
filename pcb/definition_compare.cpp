// Whether two symbol definitions of a board are the same footprint: one the
// board holds and one loaded again from the library, when a netlist comes
// again. Library items carry an identity record only when something gave
// them one, so without it the two are compared by what they hold.
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "objects/designators.h"
#include "objects/id_info.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/symbol_definitions.h"
#include "store/child_records.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

// Records that say nothing of the footprint, left out wherever they stand:
// what loading a definition into a board deletes again.
bool LeftOutAnywhere(std::uint16_t code) {
  switch (code) {
    case Type_DontReloadGroup: case Type_RepointTableWas: case Type_RepointTableIs: case Type_RepointTableXref:
      return true;
    default:
      return false;
  }
}

// The same directly under the definition: what filing keeps of the run and
// of where the item came from, its identity and history, the result of its
// check, and the datums that placing a symbol takes out of its definition.
bool LeftOutOfTop(std::uint16_t code) {
  switch (code) {
    case kRecordDocumentWindow: case kRecordContainerRecord: case kRecordRecovered: case kRecordModifiedNote:
    case kRecordConsoleLog: case kRecordItemPath: case Type_FileName: case Type_LibraryName: case Type_IDInfo:
    case Type_CompletionInfo: case Type_UndoHistory: case Type_Datum:
      return true;
    default:
      return false;
  }
}

// The pad-stack definitions the definition's pads use: loading a definition
// through the window deletes the others, an import keeps them.
std::unordered_set<NodeRef> UsedPadStacks(const Entity* definition) {
  std::unordered_set<NodeRef> used;
  for (NodeRef g = definition->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (group->typeCode != Type_PadStackInstanceHier) continue;
    for (NodeRef e = group->firstChild; e; e = NodeAt<Entity>(e)->next)
      if (const std::uint8_t* info = PayloadOfAtLeast(NewestChildOf(NodeAt<Entity>(e), Type_PadStackInfo), 12))
        used.insert(ReadU32(info, 8));
  }
  return used;
}

struct Side {
  const Entity* top;
  std::unordered_set<NodeRef> usedStacks;
};

// The children of one entity that are compared, in store order.
std::vector<const Entity*> Compared(const Side& side, const Entity* parent) {
  std::vector<const Entity*> kept;
  const bool top = parent == side.top;
  for (NodeRef g = parent->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    const std::uint16_t code = group->typeCode;
    if (LeftOutAnywhere(code) || (top && LeftOutOfTop(code))) continue;
    // The designator's text is the prefix the next placing proposes, which
    // placing may change; its place and style count.
    if (code == Type_DesignatorString && parent->typeCode == Type_Designator) continue;
    for (NodeRef e = group->firstChild; e; e = NodeAt<Entity>(e)->next) {
      if (top && code == Type_PadStackDefinition && !side.usedStacks.count(e)) continue;
      kept.push_back(NodeAt<Entity>(e));
    }
  }
  return kept;
}

// The payload as compared: its reference word (checked by where it points)
// and the mark a loaded designator gets cleared.
std::vector<std::uint8_t> ComparedPayload(const Entity* e) {
  const std::uint8_t* payload = EntityPayload(e);
  std::vector<std::uint8_t> bytes(payload, payload + e->payloadSize);
  if (const std::uint8_t* word = StoredReferenceWord(e)) std::memset(bytes.data() + (word - payload), 0, 4);
  if (e->typeCode == Type_DesignatorInfo && bytes.size() >= sizeof(DesignatorInfo)) {
    std::uint16_t flags = 0;
    std::memcpy(&flags, bytes.data() + offsetof(DesignatorInfo, flags), sizeof flags);
    flags = static_cast<std::uint16_t>(flags & ~kDesignatorLoadedMark);
    std::memcpy(bytes.data() + offsetof(DesignatorInfo, flags), &flags, sizeof flags);
  }
  return bytes;
}

struct Comparison {
  Side a, b;
  std::unordered_map<NodeRef, NodeRef> pairs;                      // a's node -> b's
  std::vector<std::pair<const Entity*, const Entity*>> referring;  // nodes naming another
};

bool SameSubtree(Comparison& c, const Entity* a, const Entity* b) {
  if (a->typeCode != b->typeCode || ComparedPayload(a) != ComparedPayload(b)) return false;
  c.pairs[NodeRefOf(a)] = NodeRefOf(b);
  if (StoredReferenceWord(a) || StoredReferenceWord(b)) c.referring.emplace_back(a, b);
  const std::vector<const Entity*> ours = Compared(c.a, a);
  const std::vector<const Entity*> theirs = Compared(c.b, b);
  if (ours.size() != theirs.size()) return false;
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (!SameSubtree(c, ours[i], theirs[i])) return false;
  return true;
}

// A reference names the node that stands in the same place of the other
// tree; one out of the definition names the same node.
bool SameReferences(const Comparison& c) {
  for (const auto& [a, b] : c.referring) {
    const std::uint8_t* wa = StoredReferenceWord(a);
    const std::uint8_t* wb = StoredReferenceWord(b);
    if (!wa || !wb) return false;
    const NodeRef ra = ReadU32(wa, 0), rb = ReadU32(wb, 0);
    const auto paired = c.pairs.find(ra);
    if (paired != c.pairs.end() ? paired->second != rb : ra != rb) return false;
  }
  return true;
}

}  // namespace

int SameDefinitionRecords(const Tower* a, const Tower* b) {
  const Entity* ea = TowerEntity(a);
  const Entity* eb = TowerEntity(b);
  if (!ea || !eb) return 0;
  if (ea == eb) return 1;
  Comparison c{{ea, UsedPadStacks(ea)}, {eb, UsedPadStacks(eb)}, {}, {}};
  return SameSubtree(c, ea, eb) && SameReferences(c) ? 1 : 0;
}

int SameSymbolDefinition(const Tower* a, const Tower* b) {
  if (!TowerEntity(a) || !TowerEntity(b)) return 0;
  if (TowerEntity(a) == TowerEntity(b)) return 1;
  const std::uint8_t* ia = IdInfoOf(a);
  const std::uint8_t* ib = IdInfoOf(b);
  if (ia && ib) return SameIdInfo(ia, ib);
  return SameDefinitionRecords(a, b);
}
