// The Attribute records (type 31) of schematics and symbol definitions and
// the look-ups the design objects make on them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "schematic/attribute_records.h"
#include "schematic/current_size.h"
#include "schematic/package_records.h"
#include "schematic/schematic_attributes.h"
#include "store/tower.h"

// Looks up, inserts, renumbers and deletes the attribute records below a design object and reads
// the texts stored under them. Look-ups by id or kind go through FindAttribute, which returns a
// tower standing on the match; user attributes go through ForEachUserAttribute, which splits the
// stored text into name and value. A locator names its attribute by an id, so ids come from one
// counter per schematic and RenumberAttributeIds changes both sides. Walks collect node references
// and delete only once the walk is over. Returned towers and char copies are the caller's to
// release, while GetAttributeValue and FindLocatorOfKind hand out pointers into the stored record.
int IOPortOrientationOption = 0;

namespace {

void ResetAttributeGlobals() { IOPortOrientationOption = 0; }
// The constant exists for its initializer, which registers the reset before main code uses the
// option.
const bool g_registered = pl3::RegisterGlobalReset(&ResetAttributeGlobals);

// The value text of this kind holds two strings, name and value, each with its NUL;
// GetAttributeValue would therefore return just the name.
constexpr std::uint32_t kUserAttributeKind = 14;

// Null for an entity of another type as well as for a payload shorter than AttributePayload, so
// each caller tests the result before reading a field. The pointer leads into the stored record.
const AttributePayload* AttributeAt(const Tower* t) {
  Entity* e = TowerEntity(t);
  if (!e || e->typeCode != Type_Attribute) return nullptr;
  return reinterpret_cast<const AttributePayload*>(PayloadOfAtLeast(e, sizeof(AttributePayload)));
}

// A Tower on the first Attribute child of the item that passes the test, or null.
template <typename Test>
Tower* FindAttribute(const Tower* item, Test test) {
  Tower* attributes = item && TowerEntity(item) ? GetChildTower(item, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    const AttributePayload* a = AttributeAt(attributes);
    if (a && test(*a, attributes)) {
      // The flags of the level are replaced as a whole, so nothing the search left there stays in
      // the tower the caller receives.
      LastLevel(attributes).flags = kLevelLast | kLevelPositioned;
      return attributes;
    }
  }
  ReleaseTower(&attributes);
  return nullptr;
}

// A Tower one level above the entity t stands on, or null at the top.
Tower* OwnerOf(const Tower* t) {
  // At level 0 the subtraction below would wrap to 255 in eight bits, so a tower at the top is
  // turned away first.
  if (!t || t->lastLevel == 0 || !TowerEntity(t)) return nullptr;
  return DuplicateTowerToLevel(t, static_cast<std::uint8_t>(t->lastLevel - 1));
}

// Reads the four bytes at offset 56, hence the minimum of 60. Another entity type, a short record
// and a stored 0 all give 0, which stands for no attribute.
std::uint32_t LocatorAttributeId(const Tower* locator) {
  Entity* e = TowerEntity(locator);
  if (!e || e->typeCode != Type_AttributeLocator) return 0;
  const std::uint8_t* p = PayloadOfAtLeast(e, 60);
  return p ? ReadU32(p, 56) : 0;
}

// Where the attribute-id counter lives: the Schematic of the design (a Page's
// Schematic), else the design itself (a symbol definition of the library editor).
Tower* AttributeIdOwner(const Tower* design) {
  if (!design || !TowerEntity(design)) return nullptr;
  Tower* schematic = GetAncestorTower(design, Type_Schematic);
  // The ancestor search may end on a tower that is not on a Schematic, so type and entity are both
  // checked. Either way the caller gets a tower of its own to release, which is why the fallback
  // duplicates the design's.
  if (schematic && LastLevel(schematic).typeCode == Type_Schematic && TowerEntity(schematic)) return schematic;
  ReleaseTower(&schematic);
  return DuplicateTower(design);
}

char* CopyText(const std::string& text) {
  return CopyStoredText(text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

// Calls visit(attribute, name, value) for every user attribute (kind 14) of
// the item; name and value are null when the attribute has no value text,
// and value is null when the text holds no terminated value.
template <typename Visit>
void ForEachUserAttribute(const Tower* item, Visit visit) {
  Tower* attributes = TowerEntity(item) ? GetChildTower(item, Type_Attribute) : nullptr;
  // The visitor runs while this cursor stands on the attribute, so it may note references but must
  // not delete; SetUserAttribute and GetUserAttributeText delete after the walk.
  while (attributes && FindNextEntity(attributes)) {
    const AttributePayload* a = AttributeAt(attributes);
    if (!a || a->kind != kUserAttributeKind) continue;
    std::uint32_t size = 0;
    const char* text = NewestChildBytes(attributes, Type_AttributeValue, &size);
    if (!text) {
      // An attribute without a value record is still visited, with a null name, because
      // GetUserAttributeText gathers such records for deletion.
      visit(attributes, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr));
      continue;
    }
    const char* nameEnd = static_cast<const char*>(std::memchr(text, 0, size));
    if (!nameEnd) continue;  // unterminated: neither part can be read safely
    const char* value = nameEnd + 1;
    // For "Rev", NUL, "B", NUL the size is 6 and the value starts at 4, leaving 2 bytes with a NUL
    // among them. With "Rev" and its NUL alone nothing is left and the value is passed as null.
    const std::uint32_t left = size - static_cast<std::uint32_t>(value - text);
    visit(attributes, text, left > 0 && std::memchr(value, 0, left) ? value : static_cast<const char*>(nullptr));
  }
  ReleaseTower(&attributes);
}

// Deletes the children of `code` under t that the references name; collected
// first, as a search must not step on from a freed entity.
void DeleteChildrenByReference(const Tower* t, std::uint16_t code, const std::vector<std::uint32_t>& references) {
  for (std::uint32_t reference : references) {
    // Each reference is looked up afresh from t, so one that no longer leads to a child is
    // skipped.
    Tower* child = FindChildByReference(t, code, reference);
    if (child) DeleteEntity(child);
    ReleaseTower(&child);
  }
}

}  // namespace

const char* NewestChildBytes(const Tower* t, std::uint16_t code, std::uint32_t* size) {
  Tower* child = t ? GetChildTower(t, code) : nullptr;
  Entity* e = child ? FindNextEntity(child) : nullptr;
  // Just the cursor goes here; the entity stays in the store, and the pointer returned is good
  // only while that record exists. *size is written on success alone, so callers start it at 0.
  ReleaseTower(&child);
  if (!e) return nullptr;
  *size = e->payloadSize;
  return reinterpret_cast<const char*>(EntityPayload(e));
}

char* CopyStoredText(const char* text, std::uint32_t size) {
  // The search for the NUL stops at size, so a record without one is copied whole and gets its
  // terminator in the extra byte.
  const std::size_t length = strnlen(text, size);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// Pass a nonzero id: InsertAttribute and SetUserAttribute store 0, so a search for 0 would stop at
// the first such attribute. FindLocatorAttribute tests for this before calling.
Tower* FindAttributeById(const Tower* item, std::uint32_t id) {
  return FindAttribute(item, [id](const AttributePayload& a, const Tower*) { return a.id == id; });
}

Tower* FindDesignAttributeById(std::uint32_t id) {
  return ActiveWindowData ? FindAttributeById(ActiveWindowData->design, id) : nullptr;
}

Tower* FindLocatorAttribute(const Tower* locator) {
  const std::uint32_t id = LocatorAttributeId(locator);
  Tower* owner = OwnerOf(locator);
  Tower* found = id != 0 ? FindAttributeById(owner, id) : nullptr;
  ReleaseTower(&owner);
  return found;
}

Tower* FindOwnerAttributeOfKind(const Tower* locator, std::uint32_t kind) {
  Tower* owner = OwnerOf(locator);
  Tower* found = FindAttribute(owner, [kind](const AttributePayload& a, const Tower*) { return a.kind == kind; });
  ReleaseTower(&owner);
  return found;
}

// The text belongs to the store: the caller must not free it, nor keep it past a change or
// deletion of the attribute.
const char* GetAttributeValue(const Tower* item, std::uint32_t kind) {
  Tower* attribute = FindAttribute(item, [kind](const AttributePayload& a, const Tower*) { return a.kind == kind; });
  std::uint32_t size = 0;
  const char* text = attribute ? NewestChildBytes(attribute, Type_AttributeValue, &size) : nullptr;
  ReleaseTower(&attribute);
  // A value text is only handed out when it is terminated within its record.
  return text && std::memchr(text, 0, size) ? text : nullptr;
}

Tower* InsertAttributeWithId(const Tower* parent, std::uint32_t kind, const char* value, std::uint32_t second,
                             std::uint32_t id) {
  if (!parent || !TowerEntity(parent)) return nullptr;
  const AttributePayload record{kind, second, 0, id};
  Tower* attribute = InsertEntity(parent, sizeof record, Type_Attribute, &record);
  if (!attribute) return nullptr;
  // A null value is stored as an empty text of one byte, so the record still holds a terminated
  // string for GetAttributeValue.
  const char* text = value ? value : "";
  Tower* valueRecord =
      InsertEntity(attribute, static_cast<std::uint32_t>(std::strlen(text) + 1), Type_AttributeValue, text);
  ReleaseTower(&valueRecord);
  return attribute;
}

// Draws from the design of the active window, whatever item the id is meant for, and returns 0
// when there is no such design.
std::uint32_t NewAttributeId() {
  Tower* owner = ActiveWindowData ? AttributeIdOwner(ActiveWindowData->design) : nullptr;
  if (!owner) return 0;
  std::uint32_t next = 1;
  // The record keeps the last id given out: 7 becomes 8 and 8 is returned. From 0xFFFFFFFF the sum
  // wraps to 0 and moves on to 1. Without a record, one is inserted holding 1.
  if (std::uint8_t* counter = ChildPayloadOfAtLeast(owner, Type_AttributeIdHWM, 4)) {
    next = ReadU32(counter, 0) + 1;
    if (next == 0) next = 1;  // 0 means "no attribute"
    WriteU32(counter, 0, next);
  } else {
    Tower* inserted = InsertEntity(owner, sizeof next, Type_AttributeIdHWM, &next);
    ReleaseTower(&inserted);
  }
  ReleaseTower(&owner);
  return next;
}

void SplitNameValuePair(const char* text, std::uint32_t size, const char** name, const char** value) {
  // Static, because the caller's pointers outlive this call. Otherwise name and value point into
  // text itself and last no longer than it does.
  static const char kEmpty[] = "";
  *name = kEmpty;
  *value = kEmpty;
  if (!text || size == 0) return;
  const char* nameEnd = static_cast<const char*>(std::memchr(text, 0, size));
  if (!nameEnd) return;  // unterminated: neither part can be read safely
  *name = text;
  const char* rest = nameEnd + 1;
  const std::uint32_t left = size - static_cast<std::uint32_t>(rest - text);
  // A value without its NUL is left empty while the name found before it is kept.
  if (left > 0 && std::memchr(rest, 0, left)) *value = rest;
}

Tower* SetUserAttribute(const Tower* item, const char* name, const char* value) {
  if (!item || !TowerEntity(item) || !name) return nullptr;
  // Every attribute of that name goes, so that one value remains.
  std::vector<std::uint32_t> old;
  // Case is ignored here, unlike in GetUserAttributeText, so setting "REV" also removes a stored
  // "Rev".
  ForEachUserAttribute(item, [&](const Tower* at, const char* storedName, const char*) {
    if (storedName && pl3::EqualsNoCase(storedName, name)) old.push_back(NodeRefOf(TowerEntity(at)));
  });
  // The old records go before the new text is joined, so name and value must not point into an
  // attribute being replaced.
  DeleteChildrenByReference(item, Type_Attribute, old);
  std::uint32_t length = 0;
  char* text = JoinNameValuePair(name, value ? value : "", &length);
  if (!text) return nullptr;
  const AttributePayload record{kUserAttributeKind, 0, 0, 0};
  Tower* attribute = InsertEntity(item, sizeof record, Type_Attribute, &record);
  Tower* valueRecord = attribute ? InsertEntity(attribute, length, Type_AttributeValue, text) : nullptr;
  ReleaseTower(&valueRecord);
  std::free(text);
  return attribute;
}

char* GetUserAttributeText(const Tower* item, const char* name) {
  if (!name) return CopyText("??User??");
  std::string found;
  bool have = false;
  std::vector<std::uint32_t> broken;
  ForEachUserAttribute(item, [&](const Tower* at, const char* storedName, const char* storedValue) {
    if (!storedName) {
      broken.push_back(NodeRefOf(TowerEntity(at)));
      return;
    }
    // Names compare exactly: a title block's %Rev is not its %REV.
    if (!have && std::strcmp(storedName, name) == 0 && storedValue && *storedValue) {
      found = storedValue;
      have = true;
    }
  });
  // One message covers all the broken attributes, which are then deleted, so this look-up can
  // change the design. The value found was copied into a string beforehand and does not depend on
  // the records.
  if (!broken.empty()) {
    MessageBox(nullptr, "User attribute without data", "Error", MB_OK | MB_ICONEXCLAMATION);
    DeleteChildrenByReference(item, Type_Attribute, broken);
  }
  if (have) return CopyText(found);
  return CopyText("??" + std::string(name) + "??");
}

// An attribute with an empty value counts here but not in HasUserAttributeValue; for such a name
// GetUserAttributeText still returns its placeholder.
int HasUserAttribute(const Tower* item, const char* name) {
  if (!name) return 0;
  int has = 0;
  ForEachUserAttribute(item, [&](const Tower*, const char* storedName, const char*) {
    if (storedName && std::strcmp(storedName, name) == 0) has = 1;
  });
  return has;
}

int HasUserAttributeValue(const Tower* item, const char* name) {
  if (!name) return 0;
  int has = 0;
  ForEachUserAttribute(item, [&](const Tower*, const char* storedName, const char* storedValue) {
    if (storedName && std::strcmp(storedName, name) == 0 && storedValue && *storedValue) has = 1;
  });
  return has;
}

char* GetSymbolUserAttributeText(const Tower* symbol, const char* name) {
  if (!IsSymbolPackaged(symbol)) return GetUserAttributeText(symbol, name);
  Tower* schematic = PackageSchematicOf(symbol);
  Tower* instance = FindSymbolPackageInstance(symbol, schematic);
  // A packaged symbol takes the text from its package instance, and falls back on its own
  // attributes when no instance is found. The text is a heap copy, so both towers can be released
  // after it.
  char* text = GetUserAttributeText(instance ? instance : symbol, name);
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
  return text;
}

char* JoinNameValuePair(const char* name, const char* value, std::uint32_t* length) {
  const std::size_t nameLength = name ? std::strlen(name) : 0;
  const std::size_t valueLength = value ? std::strlen(value) : 0;
  // Room for a NUL after the name, one after the value and one closing the pair: "Rev" and "B"
  // take 3 + 1 + 3 = 7 bytes. calloc supplies the NULs, so just the letters are copied.
  const std::size_t size = nameLength + valueLength + 3;
  char* text = static_cast<char*>(std::calloc(size, 1));
  if (!text) return nullptr;
  if (nameLength) std::memcpy(text, name, nameLength);
  if (valueLength) std::memcpy(text + nameLength + 1, value, valueLength);
  if (length) *length = static_cast<std::uint32_t>(size);
  return text;
}

Tower* InsertAttribute(const Tower* parent, std::uint32_t kind, const char* value, std::uint32_t second) {
  return InsertAttributeWithId(parent, kind, value, second, 0);
}

// Returns the stored record itself, writable in place; it must not be freed, nor used once the
// locator is deleted. Records too short for a LocatorPayload are passed over.
LocatorPayload* FindLocatorOfKind(const Tower* item, std::uint32_t kind) {
  LocatorPayload* found = nullptr;
  Tower* locators = TowerEntity(item) ? GetChildTower(item, Type_AttributeLocator) : nullptr;
  while (!found && locators && FindNextEntity(locators)) {
    auto* record = reinterpret_cast<LocatorPayload*>(PayloadOfAtLeast(TowerEntity(locators), sizeof(LocatorPayload)));
    if (record && record->kind == kind) found = record;
  }
  ReleaseTower(&locators);
  return found;
}

int DeleteAttributesOfKind(const Tower* item, std::uint32_t kind) {
  std::vector<std::uint32_t> doomed;
  Tower* attributes = TowerEntity(item) ? GetChildTower(item, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    const AttributePayload* a = AttributeAt(attributes);
    if (a && a->kind == kind) doomed.push_back(NodeRefOf(TowerEntity(attributes)));
  }
  ReleaseTower(&attributes);
  DeleteChildrenByReference(item, Type_Attribute, doomed);
  return doomed.empty() ? 0 : 1;
}

int HasAttributeOfKind(const Tower* item, std::uint32_t kind) {
  Tower* found = FindAttribute(item, [kind](const AttributePayload& a, const Tower*) { return a.kind == kind; });
  const int has = found ? 1 : 0;
  ReleaseTower(&found);
  return has;
}

Tower* FindOwnerAttributeOfKindAndId(const Tower* locator, std::uint32_t kind) {
  const std::uint32_t id = LocatorAttributeId(locator);
  Tower* owner = OwnerOf(locator);
  // Unlike FindLocatorAttribute this does not stop at id 0: such a locator matches an attribute of
  // the kind whose own id is 0.
  Tower* found =
      FindAttribute(owner, [kind, id](const AttributePayload& a, const Tower*) { return a.kind == kind && a.id == id; });
  ReleaseTower(&owner);
  return found;
}

std::uint32_t GetRecordLocatorKind(const LocatorPayload* record) { return record ? record->kind : 0; }

std::uint32_t GetLocatorKind(const Tower* t) {
  Entity* e = TowerEntity(t);
  if (!e || e->typeCode != Type_AttributeLocator) return 0;
  // Asks for no more bytes than reach the end of the kind, so a locator too short for
  // FindLocatorOfKind still tells its kind.
  const std::uint8_t* p = PayloadOfAtLeast(e, offsetof(LocatorPayload, kind) + 2);
  return p ? ReadU16(p, offsetof(LocatorPayload, kind)) : 0;
}

// First gives the item's attributes new ids, then points its locators at them. With the counter at
// 9, attributes 3 and 5 become 10 and 11, and a locator holding 5 is rewritten to 11. Attributes
// with id 0 keep it.
void RenumberAttributeIds(const Tower* item) {
  if (!TowerEntity(item)) return;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> renamed;  // old id, new id
  Tower* attributes = GetChildTower(item, Type_Attribute);
  while (attributes && FindNextEntity(attributes)) {
    auto* a = reinterpret_cast<AttributePayload*>(PayloadOfAtLeast(TowerEntity(attributes), sizeof(AttributePayload)));
    if (!a || a->id == 0) continue;
    const std::uint32_t fresh = NewAttributeId();
    renamed.emplace_back(a->id, fresh);
    a->id = fresh;
  }
  ReleaseTower(&attributes);
  Tower* locators = GetChildTower(item, Type_AttributeLocator);
  while (!renamed.empty() && locators && FindNextEntity(locators)) {
    std::uint8_t* p = PayloadOfAtLeast(TowerEntity(locators), offsetof(LocatorPayload, attributeId) + 4);
    if (!p) continue;
    // The old id is read once before the comparisons, so a new id that equals another attribute's
    // old id is not renamed a second time.
    const std::uint32_t id = ReadU32(p, offsetof(LocatorPayload, attributeId));
    for (const auto& [from, to] : renamed) {
      if (id != 0 && id == from) {
        WriteU32(p, offsetof(LocatorPayload, attributeId), to);
        // Where two attributes shared an old id, the locator follows the one met first.
        break;
      }
    }
  }
  ReleaseTower(&locators);
  // The owners below (the symbols of a page) keep their own attributes and locators.
  Tower* children = GetAllChildrenTower(item);
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = TowerEntity(children)->typeCode;
    // Each owner below gets its own list of renamed ids, so equal ids in two symbols are not mixed
    // up. Attributes and locators were handled above and are not descended into.
    if (code != Type_Attribute && code != Type_AttributeLocator) RenumberAttributeIds(children);
  }
  ReleaseTower(&children);
}

std::uint32_t GetCurrentSizeIndex(std::uint16_t code, std::uint16_t locatorKind) {
  // A negative word means that no size is kept for this code and locator kind; it must not reach
  // the index into the record.
  const int word = CurrentSizeWord(code, locatorKind);
  if (word < 0 || !ActiveWindowData) return 0;
  const std::uint32_t* record = GetCurrentSizeRecord(ActiveWindowData->design);
  if (!record) return 0;
  const std::uint32_t index = record[word];
  const SizeTable* table = ActiveWindowData->sizeTable;
  if (!table) return index;
  const SizeList& list = (*table)[code == Type_AttributeLocator ? SizeKind_Fonts : SizeKind_Lines];
  if (list.count() == 0) return 0;
  // A stored index beyond the table is brought back to the last entry: 9 in a list of 4 gives 3.
  // The empty list was dealt with above, as count minus one would wrap.
  return index < list.count() ? index : list.count() - 1;
}

char* GetGlobalNetListName(const Tower* schematic) {
  std::uint32_t size = 0;
  const char* stored = schematic ? NewestChildBytes(schematic, Type_GlobalNetListName, &size) : nullptr;
  // sizeof counts the NUL too, 17 bytes. The default is copied like a stored name, so the caller
  // frees the result in both cases.
  if (!stored || size == 0 || stored[0] == '\0') return CopyStoredText("Global Net Names", sizeof "Global Net Names");
  return CopyStoredText(stored, size);
}

PageItem* BuildPageItemList(const Tower* design, int /*flags*/) {
  PageItem* head = nullptr;
  // tail points at the link to fill next, first head and then each node's next, which keeps the
  // walk's order without a special case for the first node.
  PageItem** tail = &head;
  Tower* children = design && TowerEntity(design) ? GetAllChildrenTower(design) : nullptr;
  while (children && FindNextEntity(children)) {
    Entity* e = TowerEntity(children);
    auto* node = static_cast<PageItem*>(std::calloc(1, sizeof(PageItem)));
    if (!node) break;
    node->type = e->typeCode;
    node->size = e->payloadSize;
    // At least one byte is requested, so that null means a failed allocation and not an empty
    // payload.
    node->payload = static_cast<std::uint8_t*>(std::malloc(e->payloadSize ? e->payloadSize : 1));
    // The node is not linked yet and is freed here; the list built so far is returned, shorter
    // than the design's children.
    if (!node->payload) {
      std::free(node);
      break;
    }
    if (e->payloadSize) std::memcpy(node->payload, EntityPayload(e), e->payloadSize);
    *tail = node;
    tail = &node->next;
  }
  ReleaseTower(&children);
  return head;
}

void FreePageItemList(PageItem* list) {
  while (list) {
    // Read before the node is freed, as next lies inside it.
    PageItem* next = list->next;
    std::free(list->payload);
    std::free(list);
    list = next;
  }
}
