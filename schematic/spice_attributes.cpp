/*
 * Turns an XML description of SPICE attribute types into linked trees of options, and gives the
 * dialogs the operations that work on them. A load parses the document, reads each "type" element
 * under the root and then its nested "option" elements, the list and entry readers calling each
 * other level by level. The trees hold their own copies of all texts, so the XML handles are
 * released as the reading goes on. Later calls change only the options' working values, which
 * decide the entry chosen in each list and so the rows shown and the generator key.
 */
#include "schematic/spice_attributes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup_seams.h"
#include "app/xml_document.h"
#include "platform/text_case.h"

SpiceAttributeType* SpiceAttributeTypes = nullptr;

namespace {

// The copy is malloc'ed and belongs to the caller; null comes back for a null text and also when
// memory runs out.
char* CopySpiceText(const char* text) {
  if (!text) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

bool NameIs(XmlHandle* node, const char* name) {
  char* text = GetXmlNodeName(node);
  const bool same = text && std::strcmp(text, name) == 0;
  std::free(text);
  return same;
}

// Recurses into children but loops over siblings, so stack use grows with nesting and not with the
// length of a list.
void FreeOptions(SpiceOption* option) {
  while (option) {
    SpiceOption* next = option->next;
    FreeOptions(option->children);
    std::free(option->name);
    std::free(option->value);
    std::free(option->defaultValue);
    std::free(option->generator);
    std::free(option->key);
    std::free(option);
    option = next;
  }
}

// Gives -1 for a missing or unknown type, on which ReadOption drops the element. The comparison is
// case-sensitive.
int OptionKind(XmlHandle* element) {
  char* type = GetXmlAttribute(element, "type");
  int kind = -1;
  if (type && std::strcmp(type, "string") == 0) kind = kSpiceOptionString;
  if (type && std::strcmp(type, "list") == 0) kind = kSpiceOptionList;
  if (type && std::strcmp(type, "listoption") == 0) kind = kSpiceOptionListEntry;
  std::free(type);
  return kind;
}

SpiceOption* ParseSpiceOptions(const char* parentKey, XmlHandle* first, int depth);

// One "option" element, or null when its type is unknown (its children go
// with it).
SpiceOption* ReadOption(const char* parentKey, XmlHandle* element, int depth) {
  const int kind = OptionKind(element);
  if (kind < 0) return nullptr;
  auto* option = static_cast<SpiceOption*>(std::calloc(1, sizeof(SpiceOption)));
  if (!option) return nullptr;
  option->kind = kind;
  option->name = GetXmlAttribute(element, "name");
  option->defaultValue = GetXmlAttribute(element, "default");
  // A separate allocation from the default, because SetSpiceOptionValue frees the value while the
  // default must survive for a reset.
  option->value = CopySpiceText(option->defaultValue);
  const char* childKey = parentKey;
  // Only entries extend the key; a list passes its parent's key on unchanged. Under root key "R",
  // entry "A" of a list "model" gets "R_A", and an entry "B" of a list inside "A" gets "R_A_B".
  if (kind == kSpiceOptionListEntry) {
    option->generator = GetXmlAttribute(element, "generator");
    const char* name = option->name ? option->name : "";
    // The 2 is for the underscore and the NUL: "R" and "A" need 4 bytes for "R_A".
    const std::size_t size = std::strlen(parentKey) + std::strlen(name) + 2;
    option->key = static_cast<char*>(std::malloc(size));
    if (option->key) std::snprintf(option->key, size, "%s_%s", parentKey, name);
    childKey = option->key ? option->key : parentKey;
  }
  if (kind != kSpiceOptionString) {
    XmlHandle* child = GetXmlFirstChild(element);
    option->children = ParseSpiceOptions(childKey, child, depth + 1);
    // ParseSpiceOptions leaves its first handle to the caller, so it is released here.
    FreeXmlHandle(child);
  }
  return option;
}

// The "option" elements from `first` on, appended in file order.
SpiceOption* ParseSpiceOptions(const char* parentKey, XmlHandle* first, int depth) {
  // A type's options start at depth 0, so depths 0 to 31 are read. A list and its entries each
  // take a level; a list at depth 31 is kept without entries.
  if (depth >= kMaxSpiceOptionDepth || !first) return nullptr;
  SpiceOption* head = nullptr;
  SpiceOption* tail = nullptr;
  XmlHandle* at = first;  // the caller's handle; the later ones are ours
  while (at) {
    if (NameIs(at, "option")) {
      if (SpiceOption* option = ReadOption(parentKey, at, depth)) {
        option->previous = tail;
        (tail ? tail->next : head) = option;
        tail = option;
      }
    }
    // The sibling is fetched before the current handle is released, since it is reached through
    // that handle.
    XmlHandle* next = GetXmlNextSibling(at);
    if (at != first) FreeXmlHandle(at);
    at = next;
  }
  return head;
}

SpiceAttributeType* ReadType(XmlHandle* element) {
  auto* type = static_cast<SpiceAttributeType*>(std::calloc(1, sizeof(SpiceAttributeType)));
  if (!type) return nullptr;
  type->name = GetXmlAttribute(element, "name");
  type->displayName = GetXmlAttribute(element, "displayname");
  type->generator = GetXmlAttribute(element, "generator");
  // Never a null source: a type without a name gets an empty root key.
  type->rootKey = CopySpiceText(type->name ? type->name : "");
  XmlHandle* child = GetXmlFirstChild(element);
  type->options = ParseSpiceOptions(type->rootKey ? type->rootKey : "", child, 0);
  FreeXmlHandle(child);
  return type;
}

SpiceAttributeType* ReadTypes(XmlHandle* document) {
  XmlHandle* root = GetXmlDocumentElement(document);
  SpiceAttributeType* types = nullptr;
  if (root && NameIs(root, "spiceattributes")) {
    XmlHandle* node = GetXmlFirstChild(root);
    while (node) {
      if (NameIs(node, "type")) {
        if (SpiceAttributeType* type = ReadType(node)) {
          type->next = types;  // at the head: the list runs against the file
          types = type;
        }
      }
      XmlHandle* next = GetXmlNextSibling(node);
      FreeXmlHandle(node);
      node = next;
    }
  }
  FreeXmlHandle(root);
  return types;
}

}  // namespace

SpiceAttributeType* LoadSpiceAttributes(const char* path) {
  XmlHandle* document = nullptr;
  CreateXmlDocument(&document);
  SpiceAttributeType* types = document && path && LoadXmlDocument(document, path) ? ReadTypes(document) : nullptr;
  FreeXmlHandle(document);
  return types;
}

SpiceAttributeType* ParseSpiceAttributes(const void* text, std::size_t size) {
  XmlHandle* document = nullptr;
  CreateXmlDocument(&document);
  SpiceAttributeType* types = document && text && LoadXmlDocumentText(document, text, size) ? ReadTypes(document) : nullptr;
  FreeXmlHandle(document);
  return types;
}

void FreeSpiceAttributeTypes(SpiceAttributeType* types) {
  while (types) {
    SpiceAttributeType* next = types->next;
    FreeOptions(types->options);
    std::free(types->name);
    std::free(types->displayName);
    std::free(types->generator);
    std::free(types->rootKey);
    std::free(types);
    types = next;
  }
}

// As the list runs against the file order, the last of several types with equal names in the file
// is found.
SpiceAttributeType* FindSpiceAttributeType(SpiceAttributeType* types, const char* name) {
  for (; types && name; types = types->next)
    if (types->name && pl3::EqualsNoCase(types->name, name)) return types;
  return nullptr;
}

// The old value is freed before the text is copied, so the text must not point into that value.
void SetSpiceOptionValue(SpiceOption* option, const char* text) {
  if (!option) return;
  std::free(option->value);
  option->value = CopySpiceText(text);
}

// Reaches the sub-options of every entry, not just those of the chosen one.
void ResetSpiceOptionValues(SpiceOption* options) {
  for (SpiceOption* o = options; o; o = o->next) {
    SetSpiceOptionValue(o, o->defaultValue);
    ResetSpiceOptionValues(o->children);
  }
}

SpiceOption* ChosenSpiceEntry(const SpiceOption* list) {
  if (!list || list->kind != kSpiceOptionList || !list->value) return nullptr;
  for (SpiceOption* entry = list->children; entry; entry = entry->next)
    if (entry->kind == kSpiceOptionListEntry && entry->name && pl3::EqualsNoCase(entry->name, list->value)) return entry;
  return nullptr;
}

// Rows are appended, so the caller passes an empty vector for a fresh grid. With a list "analysis"
// set to "tran", whose entry "tran" holds a string "step", the rows are "analysis", "step", and
// the key is that of "tran".
void CollectSpiceOptionRows(SpiceOption* options, std::vector<SpiceOption*>* rows, std::string* generatorKey) {
  for (SpiceOption* o = options; o; o = o->next) {
    if (o->kind == kSpiceOptionListEntry) continue;
    rows->push_back(o);
    if (SpiceOption* chosen = ChosenSpiceEntry(o)) {
      *generatorKey = chosen->key ? chosen->key : "";
      CollectSpiceOptionRows(chosen->children, rows, generatorKey);
    }
  }
}

// The program's start-up and exit calls.
void* ReadSpiceAttributes(const char* path) {
  SpiceAttributeTypes = LoadSpiceAttributes(path);
  return SpiceAttributeTypes;
}

void FreeSpiceAttributes(void* descriptions) {
  auto* types = static_cast<SpiceAttributeType*>(descriptions);
  // Clears the global when it points at this list, so that it is not left pointing at freed
  // memory.
  if (types == SpiceAttributeTypes) SpiceAttributeTypes = nullptr;
  FreeSpiceAttributeTypes(types);
}
