// A page's net items: one flat node per label, IO port, wire, bus and pin of
// the page, with its position and texts, which net building, the net
// highlight and the IO-port texts work on. Also the pin-label expressions
// ("1,2=3": "," lists the package pins one symbol pin stands for, "="
// joins two pins routed together) turned into net members, the pins of a
// package's global nets, and the named number sets bus ranges are written from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Tower;
struct SchematicNet;
struct SchematicNetList;
struct NamePairMap;

// Item kinds: the locator kinds of labels and ports, the record codes of
// pins, wires and buses.
constexpr std::uint32_t kNetItemNetName = 3;
constexpr std::uint32_t kNetItemIoPort = 9;
constexpr std::uint32_t kNetItemGraphicNetName = 13;
constexpr std::uint32_t kNetItemNamedIoPort = 15;
constexpr std::uint32_t kNetItemPin = 26;
constexpr std::uint32_t kNetItemWire = 28;
constexpr std::uint32_t kNetItemBus = 29;

// Kinds 3, 9 and 15: the locator's position; the label's text (3, 15).
struct NetLabelData {
  std::int32_t x, y;
  std::string text;
};
// Kinds 28 and 29.
struct NetSegmentData {
  std::uint32_t entity;  // node of the wire or bus
  std::int32_t x1, y1, x2, y2;
};
// Kind 26.
struct PinItemData {
  std::uint32_t symbol;  // node of the placed symbol (30)
  std::uint32_t pin;     // node of the placed pin (33)
  std::int32_t x, y;     // world position of the pin's end
  std::string designator;
  std::string pinText;   // the Pin Number, maybe an expression
  std::int32_t value = -1;
};

struct NetItem {
  std::uint32_t kind;
  std::uint32_t visited;
  void* data;  // NetLabelData, NetSegmentData or PinItemData by kind
  NetItem* next;
};
inline NetLabelData* LabelOf(const NetItem* item) { return static_cast<NetLabelData*>(item->data); }
inline NetSegmentData* SegmentOf(const NetItem* item) { return static_cast<NetSegmentData*>(item->data); }
inline PinItemData* PinOf(const NetItem* item) { return static_cast<PinItemData*>(item->data); }
inline bool IsSegmentItem(const NetItem* item) { return item->kind == kNetItemWire || item->kind == kNetItemBus; }

// The page's items, newest first in the reverse of the store's order; null
// for a page with none. With pinsWanted 0 symbols give no items; otherwise
// every placed pin of a packaged symbol (not special-function, not a net-name
// graphic) whose definition pin has an Origin gives one.
NetItem* BuildNetItemList(const Tower* page, int pinsWanted);
void FreeNetItems(NetItem* items);

// The world point of a placed pin: its definition pin's Origin, mirrored when
// the symbol is, through the symbol's Transform. False without an Origin.
bool PlacedPinPoint(const Tower* symbol, const Tower* definition, const Tower* placedPin, std::int32_t* x,
                    std::int32_t* y);

// 1 when the definition (25) is a special-function or net-name graphic
// symbol: such symbols stand for no package pins.
int IsPinlessSymbolDefinition(const Tower* definition);

// The entries of a pin text split at every "," and "=" (runs count as one,
// no empty entry).
std::vector<std::string> SplitPinLabel(const char* text);
// The pre-route pairs of a pin text: for each "=", the text between it and
// the separator before it (or the start), and the text up to the next.
std::vector<std::pair<std::string, std::string>> PinLabelPairs(const char* text);

// Appends one member per entry of the pin item's text to the net (the
// designator, the placed pin, the page and the position shared) and records
// the text's pre-route pairs under the designator in *preRoutes.
void AddPinNetMembers(const Tower* page, SchematicNet* net, const NetItem* pinItem, NamePairMap** preRoutes);
// Adds {designator, entry} to the net of the name (compared without regard to
// case) for each entry of the pin list, making the net when missing; a list
// without entries adds nothing.
void AddGlobalNetPinMembers(SchematicNetList* list, const char* netName, const char* designator,
                            const char* pinList);

// One group of numbers under a name, ascending and without repeats; several
// groups may share a name.
struct NamedNumberSet {
  std::string name;
  std::vector<std::int32_t> numbers;
  NamedNumberSet* next;
};
// Puts the number in the first group of the name (without regard to case)
// that lacks it, in order; else a new group at the head. Returns the head.
NamedNumberSet* AddToNamedIntSet(NamedNumberSet* list, const char* name, std::int32_t number);
void FreeNamedNumberSets(NamedNumberSet* list);
