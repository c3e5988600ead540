/*
 * Puts C-style calls on heap handles over a pugixml document. Every handle shares ownership of the
 * document state, so a node's memory outlives the handle that created the document. New elements
 * start in a scratch document and reach the tree when they are appended. Names and values are ANSI
 * for the caller and UTF-8 inside, and returned strings come from malloc, so the caller frees
 * them.
 */
#include "app/xml_document.h"

#include <pugixml.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "store/safe_file.h"

namespace {

// A document and the scratch document that holds its elements until they
// are appended into the tree.
struct XmlDocumentState {
  pugi::xml_document tree;
  // A pugixml node must belong to a document. Elements that are never appended remain here and are
  // not saved.
  pugi::xml_document unattached;
};

}  // namespace

struct XmlHandle {
  std::shared_ptr<XmlDocumentState> document;
  // Refers into the document without owning the node. Loading new text replaces the tree, so
  // element handles taken earlier must not be used afterwards.
  pugi::xml_node node;
};

namespace {

// Declarations and doctypes are left out of the tree; entities are not
// expanded beyond the five predefined ones and character references.
constexpr unsigned kParseOptions = pugi::parse_default;

// A null node gives a null handle, which is what ends a caller's walk. Each other result is a new
// object to be released with FreeXmlHandle.
XmlHandle* NewHandle(const std::shared_ptr<XmlDocumentState>& document, pugi::xml_node node) {
  if (!node) return nullptr;
  return new XmlHandle{document, node};
}

pugi::xml_node NodeOf(const XmlHandle* handle) { return handle ? handle->node : pugi::xml_node(); }

char* HeapCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

char* AnsiCopy(const char* utf8) { return HeapCopy(pl3::Utf8ToAnsi(utf8 ? utf8 : "")); }

std::string Utf8(const char* ansi) { return pl3::AnsiToUtf8(ansi ? ansi : ""); }

// The first attribute whose name is exactly `name`.
pugi::xml_attribute FindAttribute(pugi::xml_node node, const char* name) {
  if (!node || !name) return {};
  const std::string wanted = Utf8(name);
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (wanted == a.name()) return a;
  return {};
}

bool Append(XmlHandle* parent, XmlHandle* child) {
  pugi::xml_node to = NodeOf(parent), from = NodeOf(child);
  // A document cannot become a child, so its handle is refused like a null one.
  if (!to || !from || from.type() == pugi::node_document) return false;
  // Within one tree the node moves, as a DOM does; pugixml refuses a move
  // into the node's own subtree.
  pugi::xml_node placed = from.root() == to.root() ? to.append_move(from) : to.append_copy(from);
  if (!placed) return false;
  // After a copy the original stays behind in the scratch document, so the handle is pointed at
  // the node now in the tree. Handles to nodes below it are not redirected and have to be fetched
  // again.
  child->node = placed;
  child->document = parent->document;
  return true;
}

}  // namespace

void CreateXmlDocument(XmlHandle** document) {
  if (!document) return;
  auto state = std::make_shared<XmlDocumentState>();
  *document = new XmlHandle{state, state->tree};
}

void FreeXmlHandle(XmlHandle* handle) { delete handle; }

bool LoadXmlDocumentText(XmlHandle* document, const void* text, std::size_t size) {
  // Accepts only a handle to the document itself, not to one of its elements.
  if (!document || !document->document || document->node != document->document->tree) return false;
  pugi::xml_document parsed;
  if (!parsed.load_buffer(text, size, kParseOptions, pugi::encoding_auto)) return false;
  pugi::xml_document& tree = document->document->tree;
  // Runs only after a successful parse, so bad text leaves the old tree intact. The reset copies
  // the nodes, and the temporary document may then go.
  tree.reset(parsed);
  return true;
}

bool LoadXmlDocument(XmlHandle* document, const char* path) {
  if (!document || !path) return false;
  // Read only when it is a regular file within the bound: a FIFO would be
  // waited on, a device read for ever. Such a path loads nothing, as a
  // missing file does.
  std::string bytes;
  if (!pl3::ReadRegularFile(path, kXmlMaxFileBytes, bytes)) return false;
  return LoadXmlDocumentText(document, bytes.data(), bytes.size());
}

bool SaveXmlDocument(XmlHandle* document, const char* path) {
  if (!document || !path || !document->document) return false;
  // The text is complete in memory before any file is touched.
  std::ostringstream out;
  document->document->tree.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  const std::string text = out.str();
  return WriteBytesSafely(path, std::vector<std::uint8_t>(text.begin(), text.end()), nullptr);
}

XmlHandle* GetXmlDocumentElement(XmlHandle* document) {
  if (!document || !document->document) return nullptr;
  return NewHandle(document->document, document->document->tree.document_element());
}

XmlHandle* CreateXmlElement(XmlHandle* document, const char* name) {
  if (!document || !document->document || !name) return nullptr;
  const std::string utf8 = Utf8(name);
  if (utf8.empty()) return nullptr;
  return NewHandle(document->document, document->document->unattached.append_child(utf8.c_str()));
}

int AppendXmlChild(XmlHandle* parent, XmlHandle* child) {
  // The result is dropped and 0 returned in either case; AppendXmlChildChecked tells whether it
  // worked.
  Append(parent, child);
  return 0;
}

int AppendXmlChildChecked(XmlHandle* parent, XmlHandle* child) { return Append(parent, child) ? 1 : 0; }

bool SetXmlAttributeInt(XmlHandle* element, const char* name, std::int32_t value) {
  pugi::xml_node node = NodeOf(element);
  if (node.type() != pugi::node_element || !name || !*name) return false;
  pugi::xml_attribute a = FindAttribute(node, name);
  // An existing attribute is reused, so setting a name twice leaves one attribute.
  if (!a) a = node.append_attribute(Utf8(name).c_str());
  return a && a.set_value(static_cast<int>(value));
}

XmlHandle* GetXmlFirstChild(XmlHandle* node) {
  return node ? NewHandle(node->document, node->node.first_child()) : nullptr;
}
XmlHandle* GetXmlLastChild(XmlHandle* node) {
  return node ? NewHandle(node->document, node->node.last_child()) : nullptr;
}
XmlHandle* GetXmlNextSibling(XmlHandle* node) {
  return node ? NewHandle(node->document, node->node.next_sibling()) : nullptr;
}

int GetXmlChildCount(XmlHandle* node) {
  int count = 0;
  // Counts direct children only, text nodes as well as elements.
  for (pugi::xml_node c = NodeOf(node).first_child(); c && count < INT_MAX; c = c.next_sibling()) ++count;
  return count;
}

char* GetXmlNodeName(XmlHandle* node) {
  pugi::xml_node n = NodeOf(node);
  switch (n.type()) {
    case pugi::node_null: return nullptr;
    case pugi::node_document: return HeapCopy("#document");
    case pugi::node_pcdata: return HeapCopy("#text");
    case pugi::node_cdata: return HeapCopy("#cdata-section");
    case pugi::node_comment: return HeapCopy("#comment");
    default: return AnsiCopy(n.name());
  }
}

char* GetXmlAttribute(XmlHandle* node, const char* name) {
  pugi::xml_attribute a = FindAttribute(NodeOf(node), name);
  // Null means the attribute is absent; one that is present but empty gives an empty string.
  return a ? AnsiCopy(a.value()) : nullptr;
}

std::int32_t GetXmlAttributeInt(XmlHandle* node, const char* name, int* found) {
  pugi::xml_attribute a = FindAttribute(NodeOf(node), name);
  if (!a) return 0;
  // Written only on success, so the caller sets it to 0 beforehand to tell a missing attribute
  // from a stored 0.
  if (found) *found = 1;
  errno = 0;
  // Reads leading digits and ignores the rest: "12mm" gives 12 and "abc" gives 0. Parsing in 64
  // bits lets large values be clamped: "3000000000" returns 2147483647.
  const long long value = std::strtoll(a.value(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}
