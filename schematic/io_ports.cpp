// IO-port names: the walk from a port, the range text and the locator refresh.
#include "schematic/io_ports.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/core_utilities.h"
#include "geometry/box_margins.h"
#include "objects/attribute_services.h"
#include "objects/dimensioner_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "schematic/designators.h"
#include "schematic/net_build.h"
#include "schematic/net_nodes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// Items whose text counts as a net name. A plain IO port is not among them: it takes its text from
// the walk.
bool IsNameItem(const NetItem* item) {
  return item->kind == kNetItemNetName || item->kind == kNetItemGraphicNetName ||
         item->kind == kNetItemNamedIoPort;
}

bool IsPointItem(const NetItem* item) {
  return IsNameItem(item) || item->kind == kNetItemIoPort || item->kind == kNetItemPin;
}

// The point of a label, port or pin.
void PointOf(const NetItem* item, std::int32_t* x, std::int32_t* y) {
  if (item->kind == kNetItemPin) {
    *x = PinOf(item)->x, *y = PinOf(item)->y;
  } else {
    *x = LabelOf(item)->x, *y = LabelOf(item)->y;
  }
}

bool SamePoint(const NetItem* a, const NetItem* b) {
  std::int32_t ax = 0, ay = 0, bx = 0, by = 0;
  PointOf(a, &ax, &ay);
  PointOf(b, &bx, &by);
  return ax == bx && ay == by;
}

// Only the two ends count; a point midway along the segment is no contact here, unlike in
// LabelOnSegment.
bool AtSegmentEnd(const NetItem* segment, const NetItem* point) {
  std::int32_t x = 0, y = 0;
  PointOf(point, &x, &y);
  const NetSegmentData& s = *SegmentOf(segment);
  return (s.x1 == x && s.y1 == y) || (s.x2 == x && s.y2 == y);
}

bool LabelOnSegment(const NetItem* segment, const NetItem* label) {
  return PointOnNetSegment(segment, LabelOf(label)->x, LabelOf(label)->y) == 1;
}

// A point item (label, port, pin) against any other item.
int PointItemContact(const NetItem* item, const NetItem* other, bool alongSegment) {
  // alongSegment is true for net names, which may sit anywhere on a wire or bus, and false for
  // ports and pins, which must sit at an end.
  if (IsSegmentItem(other)) return (alongSegment ? LabelOnSegment(other, item) : AtSegmentEnd(other, item)) ? 1 : 0;
  return IsPointItem(other) && SamePoint(item, other) ? 1 : 0;
}

// Mirrors PointItemContact, so a segment and a point item give the same answer whichever comes
// first. A named IO port falls to the last line and must sit at an end, although it carries a
// name.
int SegmentContact(const NetItem* segment, const NetItem* other) {
  if (IsSegmentItem(other)) return ItemsTouch(segment, other);
  if (other->kind == kNetItemNetName || other->kind == kNetItemGraphicNetName) return LabelOnSegment(segment, other);
  return IsPointItem(other) && AtSegmentEnd(segment, other) ? 1 : 0;
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // unsigned char casts keep tolower defined for bytes above 127.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void AddName(IoPortNameCollection* collection, const std::string& name) {
  // The first spelling met is kept: "Clk" followed by "CLK" leaves "Clk".
  for (const std::string& known : collection->names)
    if (SameNameNoCase(known, name)) return;
  collection->names.push_back(name);
}

void ReportMultipleSpots() { MessageBox(nullptr, "IO Port touching multiple \"active\" spots", "Error", MB_OK); }

// At the starting port: the first wire or bus sets its spot bit and is
// followed; every further one is reported once and set aside (marked), so
// that the names come from the first one alone.
bool TakeSpotAtPort(const NetItem* segment, IoPortNameCollection* c) {
  if (c->spots) {
    ReportMultipleSpots();
    return false;
  }
  c->spots |= segment->kind == kNetItemWire ? kIoPortWireSpot : kIoPortBusSpot;
  // Starting after this segment is enough: the walk takes the list in order, so an earlier contact
  // would have been met first.
  for (NetItem* other = segment->next; other; other = other->next) {
    if (other->visited || !IsSegmentItem(other) || !NetItemsInContact(c->port, other)) continue;
    // The mark also keeps the walk from entering this segment later by way of another wire.
    other->visited = 1;
    ReportMultipleSpots();
  }
  return true;
}

// One level of the depth-first walk: the item stood on and the next list entry to test against it.
struct WalkFrame {
  const NetItem* item;
  NetItem* cursor;
};

}  // namespace

// Each kind picks its own contact rule. An item does not touch itself, and kinds not listed touch
// nothing.
int NetItemsInContact(const NetItem* item, const NetItem* other) {
  if (!item || !other || item == other) return 0;
  switch (item->kind) {
    case kNetItemNetName:
    case kNetItemGraphicNetName: return PointItemContact(item, other, true);
    case kNetItemIoPort:
    case kNetItemNamedIoPort:
    case kNetItemPin: return PointItemContact(item, other, false);
    case kNetItemWire:
    case kNetItemBus: return SegmentContact(item, other);
    default: return 0;
  }
}

// A depth-first walk with its own stack, so a long net does not deepen the call stack. Names and
// segments taken are marked visited, which is what ends the walk. The marks stay in the list, so
// an independent search needs a freshly built one.
void CollectIoPortNames(const NetItem* item, NetItem* items, IoPortNameCollection* collection) {
  if (!item || !collection) return;
  if (!collection->port) collection->port = item;
  std::vector<WalkFrame> stack{{item, items}};
  while (!stack.empty()) {
    WalkFrame& frame = stack.back();
    NetItem* other = frame.cursor;
    if (!other) {
      stack.pop_back();
      continue;
    }
    // The cursor moves on now because the push_back below may move the frames and leave this
    // reference dangling.
    frame.cursor = other->next;
    if (other->visited || !NetItemsInContact(frame.item, other)) continue;
    const bool atPort = frame.item == collection->port;
    // A name is recorded but not walked through. Its mark keeps the rewind below from finding it
    // again.
    if (IsNameItem(other)) {
      other->visited = 1;
      if (LabelOf(other)) AddName(collection, LabelOf(other)->text);
      frame.cursor = items;  // a new name: look again from the top
      continue;
    }
    if (other->kind == kNetItemWire) {
      if (atPort && !TakeSpotAtPort(other, collection)) continue;
      // This test holds only from wire to wire; a wire reached from a bus or from the port is not
      // held back by it.
      if (!atPort && frame.item->kind == kNetItemWire && WireEndOnBus(frame.item, other, items)) continue;
    } else if (other->kind == kNetItemBus) {
      if (atPort && !TakeSpotAtPort(other, collection)) continue;
      // A bus is entered only when the port itself sits on one. From a bus the walk goes on into
      // the wires touching it, but a walk begun on a wire does not cross into a bus.
      if (!(collection->spots & kIoPortBusSpot)) continue;
    } else {
      // Pins and unnamed ports give no name and lead no further.
      continue;
    }
    other->visited = 1;
    stack.push_back({other, items});
  }
}

namespace {

// One prefix with its numbers (ascending, no repeats), or a name without a
// number (hasNumbers false).
struct NameGroup {
  // Holds the whole name when hasNumbers is false.
  std::string prefix;
  bool hasNumbers = false;
  std::vector<int> numbers;
};

// New groups go to the front, so the text lists the latest group first: "A1", "CLK", "B1" gives
// "B1, CLK, A1".
void AddToGroups(std::vector<NameGroup>* groups, const std::string& name) {
  std::string prefix;
  int number = 0;
  if (!SplitDesignator(name.c_str(), &prefix, &number)) {
    groups->insert(groups->begin(), NameGroup{name, false, {}});
    return;
  }
  for (NameGroup& g : *groups) {
    if (!g.hasNumbers || !SameNameNoCase(g.prefix, prefix)) continue;
    // Finds the place that keeps the numbers ascending, which GroupText relies on to detect runs.
    auto at = std::lower_bound(g.numbers.begin(), g.numbers.end(), number);
    if (at != g.numbers.end() && *at == number) continue;
    g.numbers.insert(at, number);
    return;
  }
  groups->insert(groups->begin(), NameGroup{prefix, true, {number}});
}

// With prefix "A" and the numbers 1, 2, 3, 5, 7, 8, the run 1 to 3 becomes "1..3", 5 stands alone,
// and 7 and 8 are too few for a range, so the result is "A[1..3,5,7, 8]".
std::string GroupText(const NameGroup& g) {
  std::string text = g.prefix;
  if (g.hasNumbers && g.numbers.size() == 1) {
    text += std::to_string(g.numbers[0]);
  } else if (g.hasNumbers) {
    text += '[';
    for (std::size_t i = 0; i < g.numbers.size();) {
      std::size_t end = i;
      // Widened to long long so that adding 1 to the largest int cannot overflow.
      while (end + 1 < g.numbers.size() &&
             static_cast<long long>(g.numbers[end + 1]) == static_cast<long long>(g.numbers[end]) + 1)
        ++end;
      if (i > 0) text += ',';
      const std::size_t run = end - i + 1;
      if (run >= 3) {
        text += std::to_string(g.numbers[i]) + ".." + std::to_string(g.numbers[end]);
      } else if (run == 2) {
        text += std::to_string(g.numbers[i]) + ", " + std::to_string(g.numbers[end]);
      } else {
        text += std::to_string(g.numbers[i]);
      }
      i = end + 1;
    }
    text += ']';
  }
  // An odd count of '~' means the prefix leaves one open, so it is closed after the numbers: "~RD"
  // with 0 to 2 gives "~RD[0..2]~".
  if (std::count(g.prefix.begin(), g.prefix.end(), '~') % 2 == 1) text += '~';
  return text;
}

// Uses malloc because the text is released with free, as UpdateNetNameLocators does. Null when
// memory runs out.
char* HeapCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

char* FormatNetNameRanges(const IoPortNameCollection* collection) {
  // No names gives the word NULL as text, not a null pointer.
  if (!collection || collection->names.empty()) return HeapCopy("NULL");
  std::vector<NameGroup> groups;
  for (const std::string& name : collection->names) AddToGroups(&groups, name);
  std::string text;
  for (const NameGroup& g : groups) {
    if (!text.empty()) text += ", ";
    text += GroupText(g);
  }
  return HeapCopy(text);
}

// Ports at exactly this point share one collection: the port and its spots are reset for each,
// while the names and the visited marks carry over. With no port there, the text is "NULL".
char* GetIoPortText(const Tower* page, std::int32_t x, std::int32_t y) {
  NetItem* items = BuildNetItemList(page, 1);
  IoPortNameCollection collection;
  for (NetItem* item = items; item; item = item->next) {
    if (item->kind != kNetItemIoPort || LabelOf(item)->x != x || LabelOf(item)->y != y) continue;
    collection.spots = 0;
    collection.port = item;
    CollectIoPortNames(item, items, &collection);
  }
  FreeNetItems(items);
  return FormatNetNameRanges(&collection);
}

// Needs no port in the list, and answers an empty text instead of "NULL" when no name is found,
// also when the design has no page.
char* IoPortNameAtPoint(const Tower* design, std::int32_t x, std::int32_t y) {
  Tower* page = SelfOrAncestor(design, Type_Page);
  NetItem* items = page ? BuildNetItemList(page, 1) : nullptr;
  ReleaseTower(&page);
  // A port of its own, outside the list: whether or not one already stands
  // there, the walk starts as the new one's would.
  NetLabelData at{x, y, {}};
  const NetItem port{kNetItemIoPort, 1, &at, nullptr};
  IoPortNameCollection collection;
  CollectIoPortNames(&port, items, &collection);
  FreeNetItems(items);
  return collection.names.empty() ? HeapCopy("") : FormatNetNameRanges(&collection);
}

namespace {

std::string AttributeValueText(const Tower* attribute) {
  Tower* v = NewestChildTower(attribute, Type_AttributeValue);
  const Entity* e = TowerEntity(v);
  std::string text;
  if (e && e->payloadSize) {
    const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
    // strnlen stops at the payload's end, so a value stored without a NUL is not read beyond its
    // record.
    text.assign(p, strnlen(p, e->payloadSize));
  }
  ReleaseTower(&v);
  return text;
}

// The old value records go first so that the new one does not stand beside them; the stored length
// includes the NUL.
void ReplaceAttributeValue(const Tower* attribute, const char* text) {
  DeleteChildEntities(attribute, Type_AttributeValue);
  Tower* v = InsertEntity(attribute, static_cast<std::uint32_t>(std::strlen(text) + 1), Type_AttributeValue, text);
  ReleaseTower(&v);
}

}  // namespace

void UpdateNetNameLocators(const Tower* page, pl3::Box* box) {
  if (!TowerEntity(page)) return;
  Tower* locators = GetChildTower(page, Type_AttributeLocator);
  while (locators && FindNextEntity(locators)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(locators), sizeof(LocatorPayload));
    if (!p) continue;
    LocatorPayload locator;
    std::memcpy(&locator, p, sizeof locator);
    if (locator.kind != LocatorKind_IOPort) continue;
    Tower* attribute = FindAttributeById(page, locator.attributeId);
    pl3::Box before = pl3::kEmptyBox;
    // Measured before the value changes, and joined with the later extent below, so the caller's
    // box covers both the old and the new text.
    if (box) GetBox(locators, &before);
    char* text = GetIoPortText(page, locator.x, locator.y);
    // The comparison ignores case, so a value that differs only in case stays as it is and its
    // record is not rewritten.
    if (attribute && text && !SameNameNoCase(AttributeValueText(attribute), text)) ReplaceAttributeValue(attribute, text);
    std::free(text);
    ReleaseTower(&attribute);
    if (box) {
      pl3::Box after = pl3::kEmptyBox;
      GetBox(locators, &after);
      pl3::UnionBox(box, &before);
      pl3::UnionBox(box, &after);
    }
  }
  ReleaseTower(&locators);
}

// Refreshes the pages of the Schematic without gathering a box. A result of 1 means that a
// Schematic was found, not that a text changed.
int UpdateNetNameLocators(const Tower* schematic) {
  Tower* owner = SchematicOf(schematic);
  if (!owner) return 0;
  Tower* pages = GetChildTower(owner, Type_Page);
  while (pages && FindNextEntity(pages)) UpdateNetNameLocators(pages, nullptr);
  ReleaseTower(&pages);
  ReleaseTower(&owner);
  return 1;
}
