// The board's symbol definitions:
// - Update Definition answered Yes on a board of 2,000 placed symbols of one
//   definition (each with a designator and an attribute shown, two pads, and
//   its component in the netlist mapped to the definition): the exchange
//   (ExchangeSymbolDefinition with the question answered Yes) against the
//   same record changes made directly through the store on a twin board
//   (placements, text copies and their boxes, the definition reference, the
//   pads made anew, the mappings and their texts). The two boards must end
//   alike. Counter vs_direct: the exchange's time over the direct one's.
// - The designator list of 10,000 components with 8 attributes each
//   (WriteDesignatorList, its save dialog answered by the responder) against
//   reading the same records and writing the same bytes with a plain
//   buffered writer (std::FILE). The two files must be equal. Counter
//   vs_plain: the list's time over the plain writer's (the goal is below 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/symbol_definitions.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
// Measures up to the moment of the call, so it has to come straight after the timed work. The
// steady clock never runs backwards, whatever happens to the system time.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kInstances = 2000;
constexpr int kComponents = 10000;
constexpr int kAttributes = 8;
// One thousandth of an inch in board units. The widest placement below, 49 * 400 * kMil =
// 716,889,600, still fits a signed 32-bit coordinate.
constexpr std::int32_t kMil = 36576;

Tower* NewDesign() {
  Tower* top = NewTower(0);
  // The level gets its type code before the insertion, because InsertAtLastLevel is handed no
  // code. The caller owns the returned tower.
  LastLevel(top).typeCode = Type_PCB;
  InsertAtLastLevel(top, 0);
  return top;
}
void Put(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  // Gives up just the handle that InsertEntity returned; the record itself stays under its parent.
  ReleaseTower(&t);
}
void PutText(const Tower* parent, std::uint16_t code, const std::string& text) {
  // The extra byte stores the closing zero, so "SMALL" takes six bytes. TextOf depends on it,
  // since it reads the payload as a C string.
  Put(parent, code, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}
std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// ---- The exchange ---------------------------------------------------------------------

// A two-pad definition ("1", "2" or turned round) with its origin and item texts.
Tower* TwoPadDefinition(const Tower* design, bool turned, pl3::Point origin, const char* item) {
  Tower* definition = GeneratePadDefinition(design, {{0, 0}, {100 * kMil, 0}});
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  int k = 0;
  while (pads && FindNextEntity(pads)) {
    // Marks the level as standing on the found pad before the tower is passed on as that pad's
    // own.
    LastLevel(pads).flags |= kLevelPositioned;
    // With turned false the first pad found gets "2" and the second "1"; with turned true it is
    // the other way round. The two definitions thus share their labels but attach them to opposite
    // pads.
    SetPadLabel(pads, (k++ == 0) != turned ? "2" : "1");
  }
  ReleaseTower(&pads);
  const std::int32_t record[3] = {origin.x, origin.y, 0};
  Put(definition, Type_Origin, record, sizeof record);
  // DirectExchange later copies this text into the file name of each mapping it changes, and the
  // library name below likewise.
  PutText(definition, 20037, item);
  PutText(definition, Type_LibraryName, std::string("C:\\Libraries\\") + item + ".p3l");
  return definition;
}

// A displayed copy (234 or 309) with its transform and box.
void AddCopy(const Tower* group, std::uint16_t code, pl3::Point at) {
  Tower* copy = InsertEmptyEntity(group, code);
  // The copy is unturned and its offset is relative to the symbol, which is why each instance can
  // be given the same one. The box, 40 by 20 mil around that point, is stored in the same
  // coordinates, so whatever moves the transform must move the box by the same amount.
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = at.x;
  t.ty = at.y;
  Put(copy, Type_Transform, &t, sizeof t);
  const pl3::Box box{at.x - 20 * kMil, at.y - 10 * kMil, at.x + 20 * kMil, at.y + 10 * kMil};
  Put(copy, Type_BoundingBox, &box, sizeof box);
  ReleaseTower(&copy);
}

// The board lives on the heap and is not moved after it is made, because ActiveWindowData keeps
// pointing at its window member. The towers are handles that stay valid across the iterations.
struct ExchangeBoard {
  CurrentWindowData window{kEditorPcb};
  Tower* design = nullptr;
  Tower* before = nullptr;  // the definition the symbols use first
  Tower* after = nullptr;
  Tower* first = nullptr;   // a placed symbol, the one "selected"
};

std::unique_ptr<ExchangeBoard> MakeExchangeBoard() {
  auto b = std::make_unique<ExchangeBoard>();
  b->design = NewDesign();
  b->window.design = b->design;
  // Making a board also makes it the active one, so after two calls the second is active. The
  // timed loop therefore sets ActiveWindowData again before each road.
  ActiveWindowData = &b->window;
  // The origins differ by (-45, 28) mil. The two parts are unequal and of opposite sign, so a
  // swapped axis or a wrong sign would show in the final positions.
  b->before = TwoPadDefinition(b->design, false, {5 * kMil, -3 * kMil}, "SMALL");
  b->after = TwoPadDefinition(b->design, true, {-40 * kMil, 25 * kMil}, "LARGE");
  Tower* netlist = InsertEmptyEntity(b->design, Type_NetHierGroup);
  const pl3::Transform turns[4] = {{pl3::kFixedOne, 0, 0, pl3::kFixedOne, 0, 0},
                                   {0, pl3::kFixedOne, -pl3::kFixedOne, 0, 0, 0},
                                   {-pl3::kFixedOne, 0, 0, -pl3::kFixedOne, 0, 0},
                                   {0, -pl3::kFixedOne, pl3::kFixedOne, 0, 0, 0}};
  for (int k = 0; k < kInstances; ++k) {
    const std::string designator = "R" + std::to_string(k + 1);
    // Fills a grid of 50 columns and 40 rows. Instance 123, for example, stands in column 23 of
    // row 2, at (9200, 600) mil.
    Tower* instance = GeneratePlacedSymbol(b->design, b->before, (k % 50) * 400 * kMil, (k / 50) * 300 * kMil,
                                           {{0, 0}, {0, 0}});
    pl3::Transform placed = turns[k % 4];
    // Takes over the stored position, the 8 bytes at offset 16 that hold tx and ty, before the
    // whole transform is written back. Only the turn changes; without this step each symbol would
    // land at zero.
    std::memcpy(&placed.tx, ChildPayloadOfAtLeast(instance, Type_Transform, 24) + 16, 8);
    std::memcpy(ChildPayloadOfAtLeast(instance, Type_Transform, 24), &placed, sizeof placed);
    Tower* group = InsertEmptyEntity(instance, Type_Designator);
    PutText(group, Type_DesignatorString, designator);
    AddCopy(group, Type_DesignatorData, {0, -60 * kMil});
    ReleaseTower(&group);
    Tower* attribute = InsertEmptyEntity(instance, kTypeAttributeGroup);
    PutText(attribute, kTypeAttributeName, "VALUE");
    PutText(attribute, kTypeAttributeValue, "10k");
    AddCopy(attribute, kTypeAttributeLocatorGroup, {0, 60 * kMil});
    ReleaseTower(&attribute);
    // The loop releases its own handle at the end of each pass, so the one symbol needed later is
    // kept through a duplicate.
    if (k == 0) b->first = DuplicateTower(instance);
    ReleaseTower(&instance);

    Tower* component = InsertEmptyEntity(netlist, Type_ImportedSymbol);
    PutText(component, Type_ImportedDesignator, designator);
    for (const char* pin : {"1", "2"}) {
      Tower* node = InsertEmptyEntity(component, Type_ImportedNetNodeHier);
      PutText(node, Type_ImportedPadName, pin);
      ReleaseTower(&node);
    }
    // The mapping's payload is the reference to the definition. Its two texts equal those stored
    // in that definition, so an exchange there and back restores the starting texts.
    const std::uint32_t mapped = RefOf(b->before);
    Tower* mapping = InsertEntity(component, sizeof mapped, kTypeDefinitionMapping, &mapped);
    PutText(mapping, Type_FileName, "SMALL");
    PutText(mapping, Type_LibraryName, "C:\\Libraries\\SMALL.p3l");
    ReleaseTower(&mapping);
    ReleaseTower(&component);
  }
  ReleaseTower(&netlist);
  return b;
}

// Calls visit(tower) on every child of the code.
template <typename Visit>
void EachChild(const Tower* t, std::uint16_t code, Visit visit) {
  // The visitor gets the search tower itself, which moves on after each call: it must neither
  // release it nor keep it, and needs DuplicateTower to hold on to a child. The visitors here
  // change payloads and the children of the visited item but do not delete the item, on which the
  // search still stands. With no child of the code, visit is not called.
  Tower* search = GetChildTower(t, code);
  while (search && FindNextEntity(search)) {
    LastLevel(search).flags |= kLevelPositioned;
    visit(static_cast<const Tower*>(search));
  }
  ReleaseTower(&search);
}

std::string TextOf(const Tower* t, std::uint16_t code) {
  Tower* record = NewestChildTower(t, code);
  // A missing record reads as an empty text. The characters are copied into the string before the
  // tower that leads to them is released.
  std::string text = record ? reinterpret_cast<const char*>(TowerPayload(record)) : "";
  ReleaseTower(&record);
  return text;
}

void AddToWords(std::uint8_t* p, std::uint32_t offset, std::int32_t delta) {
  // The offset is in bytes. The sum is made in unsigned arithmetic, where wrapping round is
  // defined, while an overflow of signed integers would not be.
  WriteI32(p, offset, static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadI32(p, offset)) + static_cast<std::uint32_t>(delta)));
}

// The exchange's record changes, written straight into the store.
void DirectExchange(const Tower* design, const Tower* from, const Tower* to) {
  const std::uint8_t* o1 = ChildPayloadOfAtLeast(from, Type_Origin, 8);
  const std::uint8_t* o2 = ChildPayloadOfAtLeast(to, Type_Origin, 8);
  // The shift of the origin from the old definition to the new: (-45, 28) mil on the way from
  // before to after, and (45, -28) mil on the way back.
  const pl3::Point step{ReadI32(o2, 0) - ReadI32(o1, 0), ReadI32(o2, 4) - ReadI32(o1, 4)};
  // The placed pads of the new definition, in the order a placement gets them.
  std::vector<PadStackInstanceInfo> pads;
  // Collected once and reused for each symbol, as nothing in these records depends on the
  // instance. The reference names the definition's pad, and xref repeats the second word of that
  // pad's own stack record.
  EachChild(to, Type_PadStackInstanceHier, [&](const Tower* pad) {
    PadStackInstanceInfo record{};
    record.flags = kPadInstanceReferenceSet;
    record.xref = ReadU32(ChildPayloadOfAtLeast(pad, Type_PadStackInfo, 8), 4);
    record.padReference = RefOf(pad);
    pads.push_back(record);
  });
  EachChild(design, Type_SymbolInstance, [&](const Tower* instance) {
    std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8);
    // The second word of the record names the symbol's definition. Symbols of other definitions
    // are left alone.
    if (ReadU32(info, 4) != RefOf(from)) return;
    std::uint8_t* placed = ChildPayloadOfAtLeast(instance, Type_Transform, 24);
    pl3::Transform t;
    std::memcpy(&t, placed, sizeof t);
    // The placement moves against the origin shift, turned into the board's directions, so the new
    // origin lands on the board point where the old one was. For a shift of (-45, 28) mil an
    // unturned symbol moves by (45, -28) and one turned by half a circle by (-45, 28). The
    // transform is copied out first, so the turn is read before the stored words change.
    std::int32_t dx = -step.x, dy = -step.y;
    pl3::TransformVector(&t, dx, dy);
    AddToWords(placed, 16, dx);
    AddToWords(placed, 20, dy);
    // Text copies lie in symbol coordinates and move by the plain shift. This cancels the
    // placement's move, so the texts stay where they were on the board.
    const auto moveCopies = [&](std::uint16_t groupCode, std::uint16_t copyCode) {
      EachChild(instance, groupCode, [&](const Tower* group) {
        EachChild(group, copyCode, [&](const Tower* copy) {
          std::uint8_t* at = ChildPayloadOfAtLeast(copy, Type_Transform, 24);
          AddToWords(at, 16, step.x);
          AddToWords(at, 20, step.y);
          std::uint8_t* box = ChildPayloadOfAtLeast(copy, Type_BoundingBox, 16);
          // Even words of the box are x values and odd ones y values, so words 0 and 2 take step.x
          // and words 1 and 3 take step.y.
          for (std::uint32_t side = 0; side < 4; ++side) AddToWords(box, side * 4, side % 2 ? step.y : step.x);
        });
      });
    };
    moveCopies(kTypeAttributeGroup, kTypeAttributeLocatorGroup);
    moveCopies(Type_Designator, Type_DesignatorData);
    WriteU32(info, 4, RefOf(to));
    // Put only adds records, so the old pads must go first; otherwise each exchange would leave
    // two more pads on the symbol.
    DeleteChildEntities(instance, Type_PadStackInstanceInfo);
    DeleteChildEntities(instance, Type_PreRoute);
    for (const PadStackInstanceInfo& pad : pads) Put(instance, Type_PadStackInstanceInfo, &pad, sizeof pad);
  });
  const std::string file = TextOf(to, 20037), library = TextOf(to, Type_LibraryName);
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  EachChild(netlist, Type_ImportedSymbol, [&](const Tower* component) {
    EachChild(component, kTypeDefinitionMapping, [&](const Tower* mapping) {
      std::uint8_t* reference = TowerPayload(mapping);
      if (ReadU32(reference, 0) != RefOf(from)) return;
      WriteU32(reference, 0, RefOf(to));
      // The texts are deleted and stored anew, not overwritten, because a payload has the size it
      // was inserted with and another name may be longer.
      DeleteChildEntities(mapping, Type_FileName);
      DeleteChildEntities(mapping, Type_LibraryName);
      PutText(mapping, Type_FileName, file);
      PutText(mapping, Type_LibraryName, library);
    });
  });
  ReleaseTower(&netlist);
}

// What the two boards must agree on, references named by what they name.
std::string Digest(const ExchangeBoard& b) {
  std::string out;
  const auto bytes = [&](const std::uint8_t* p, std::size_t n) { out.append(reinterpret_cast<const char*>(p), n); };
  // Node references are replaced by a letter for the role of the definition they name, so each
  // board is judged against its own pair. A reference to neither gives '?'.
  const auto name = [&](std::uint32_t ref) { return ref == RefOf(b.before) ? 'B' : ref == RefOf(b.after) ? 'A' : '?'; };
  EachChild(b.design, Type_SymbolInstance, [&](const Tower* instance) {
    out += name(ReadU32(ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8), 4));
    bytes(ChildPayloadOfAtLeast(instance, Type_Transform, 24), 24);
    // The braces turn the enumerator into a 16-bit code, since the elements of the list must share
    // one type.
    for (std::uint16_t group : {std::uint16_t{Type_Designator}, kTypeAttributeGroup}) {
      EachChild(instance, group, [&](const Tower* g) {
        EachChild(g, group == Type_Designator ? std::uint16_t{Type_DesignatorData} : kTypeAttributeLocatorGroup,
                  [&](const Tower* copy) {
                    bytes(ChildPayloadOfAtLeast(copy, Type_Transform, 24), 24);
                    bytes(ChildPayloadOfAtLeast(copy, Type_BoundingBox, 16), 16);
                  });
      });
    }
    // Unlike the definition references, the first 16 bytes of each pad record go in as stored, so
    // the twins must match there byte for byte and in the same order.
    EachChild(instance, Type_PadStackInstanceInfo, [&](const Tower* pad) { bytes(TowerPayload(pad), 16); });
  });
  Tower* netlist = NewestChildTower(b.design, Type_NetHierGroup);
  EachChild(netlist, Type_ImportedSymbol, [&](const Tower* component) {
    EachChild(component, kTypeDefinitionMapping, [&](const Tower* mapping) {
      out += name(ReadU32(TowerPayload(mapping), 0));
      // The bars keep neighbouring texts apart: without them "AB" and "C" would read the same as
      // "A" and "BC".
      out += TextOf(mapping, Type_FileName) + "|" + TextOf(mapping, Type_LibraryName) + "|";
    });
  });
  ReleaseTower(&netlist);
  return out;
}

void BM_UpdateDefinitionAgainstDirectStore(benchmark::State& state) {
  // The reset comes before the boards are made because it clears the program's global state, and
  // boards made earlier would go with it.
  pl3::ResetGlobalStateForTests();
  InitialiseApplication();
  const std::unique_ptr<ExchangeBoard> ours = MakeExchangeBoard();
  const std::unique_ptr<ExchangeBoard> direct = MakeExchangeBoard();
  double exchange = 0, plain = 0;
  bool forth = true, done = true;
  for (auto _ : state) {
    // The direction flips in each iteration, so every symbol again uses the definition being
    // replaced. Without the flip, the direct road would find nothing to change from the second
    // iteration on.
    const Tower* from = forth ? ours->before : ours->after;
    const Tower* to = forth ? ours->after : ours->before;
    ActiveWindowData = &ours->window;
    // The answer is queued before the clock starts, one for each exchange, so that the question
    // does not wait for a user.
    pl3::PushButtonAnswer(IDYES);
    auto start = Clock::now();
    // The call stands left of the &&, so it still runs after an earlier refusal, while one refusal
    // keeps done false to the end.
    done = ExchangeSymbolDefinition(ours->design, from, to, ours->first) == 1 && done;
    exchange += Seconds(start);
    ActiveWindowData = &direct->window;
    start = Clock::now();
    DirectExchange(direct->design, forth ? direct->before : direct->after, forth ? direct->after : direct->before);
    plain += Seconds(start);
    forth = !forth;
    pl3::ClearResponderRecords();
  }
  if (!done) state.SkipWithError("the exchange was refused");
  else if (Digest(*ours) != Digest(*direct)) state.SkipWithError("the two boards differ after the exchanges");
  state.counters["vs_direct"] = exchange / plain;
  state.counters["exchange_ms"] = 1000 * exchange / static_cast<double>(state.iterations());
  state.counters["direct_ms"] = 1000 * plain / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateDefinitionAgainstDirectStore)->Unit(benchmark::kMillisecond);

// ---- The designator list ----------------------------------------------------------------

constexpr const char* kAttributeNames[kAttributes] = {"VALUE", "PART", "FOOTPRINT", "MAKER",
                                                      "TOLERANCE", "POWER", "VOLTAGE", "NOTE"};

Tower* ListDesign() {
  Tower* design = NewDesign();
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  for (int k = 0; k < kComponents; ++k) {
    Tower* component = InsertEmptyEntity(netlist, Type_ImportedSymbol);
    PutText(component, Type_ImportedDesignator, "U" + std::to_string(k + 1));
    // Each 289 record holds the component's 290 entries, and each entry has its name in 291 and
    // its value in 292.
    Tower* list = InsertEmptyEntity(component, 289);
    for (int a = 0; a < kAttributes; ++a) {
      Tower* entry = InsertEmptyEntity(list, 290);
      // The names start one place further on for each component, so a value has to be matched to
      // its column by name, not by position. Component 2, entry 3, for example, is "POWER" with
      // "value 19".
      PutText(entry, 291, kAttributeNames[(a + k) % kAttributes]);
      PutText(entry, 292, std::string("value ") + std::to_string(k * kAttributes + a));
      ReleaseTower(&entry);
    }
    ReleaseTower(&list);
    ReleaseTower(&component);
  }
  ReleaseTower(&netlist);
  return design;
}

// The same table read from the same records and written with std::FILE.
void PlainDesignatorList(const Tower* design, const std::string& path) {
  struct Row {
    std::string designator;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // The table is read completely before anything is written, because the heading line needs the
  // columns of every component.
  std::vector<Row> rows;
  std::vector<std::string> columns{"DESIGNATOR"};
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  EachChild(netlist, Type_ImportedSymbol, [&](const Tower* component) {
    Row row{TextOf(component, Type_ImportedDesignator), {}};
    EachChild(component, 289, [&](const Tower* list) {
      EachChild(list, 290, [&](const Tower* entry) {
        row.fields.emplace_back(TextOf(entry, 291), TextOf(entry, 292));
        bool known = false;
        // A name becomes a column when it is first met, so the columns follow the order of first
        // appearance. The plain scan is cheap with at most nine columns.
        for (const std::string& c : columns) known = known || c == row.fields.back().first;
        if (!known) columns.push_back(row.fields.back().first);
      });
    });
    rows.push_back(std::move(row));
  });
  ReleaseTower(&netlist);
  // Binary mode keeps each line end a single byte on every platform, which the byte comparison
  // with the other file needs.
  std::FILE* f = std::fopen(pl3::HostPath(path).c_str(), "wb");
  for (std::size_t i = 0; i < columns.size(); ++i) std::fprintf(f, i ? ",\"%s\"" : "\"%s\"", columns[i].c_str());
  std::fputc('\n', f);
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string* value = nullptr;
      if (i == 0) value = &row.designator;
      // Column 0 already has its value, so the search is skipped there. Elsewhere the first field
      // of that name wins, and a component without the attribute gets an empty pair of quotes.
      for (std::size_t k = 0; !value && k < row.fields.size(); ++k)
        if (row.fields[k].first == columns[i]) value = &row.fields[k].second;
      std::fprintf(f, i ? ",\"%s\"" : "\"%s\"", value ? value->c_str() : "");
    }
    std::fputc('\n', f);
  }
  std::fclose(f);
}

std::string FileText(const std::string& path) {
  // Read in binary so that the comparison sees the bytes as they are on disk. A file that cannot
  // be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_DesignatorListAgainstPlainWriter(benchmark::State& state) {
  pl3::ResetGlobalStateForTests();
  InitialiseApplication();
  Tower* design = ListDesign();
  const std::string dir = (std::filesystem::temp_directory_path() / "pl3_designator_bench").string();
  std::filesystem::create_directories(dir);
  const std::string ours = dir + "/ours.txt", plainPath = dir + "/plain.txt";
  double list = 0, plain = 0;
  for (auto _ : state) {
    // Each call asks for a path once, so each iteration queues its own answer, outside the timing.
    // Both files are overwritten every time, and the check after the loop reads the last pair.
    pl3::PushPathAnswer(pl3::ProgramPath(ours));
    auto start = Clock::now();
    WriteDesignatorList(design);
    list += Seconds(start);
    start = Clock::now();
    PlainDesignatorList(design, plainPath);
    plain += Seconds(start);
    pl3::ClearResponderRecords();
  }
  const std::string written = FileText(ours);
  // The test for an empty text matters because two absent files would otherwise count as equal.
  if (written.empty() || written != FileText(plainPath)) state.SkipWithError("the two files differ");
  state.counters["vs_plain"] = list / plain;
  state.counters["list_ms"] = 1000 * list / static_cast<double>(state.iterations());
  state.counters["plain_ms"] = 1000 * plain / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(written.size());
  std::filesystem::remove_all(dir);
  // The design is deleted through its tower, so the handle can be released only afterwards.
  DeleteEntity(design);
  ReleaseTower(&design);
}
BENCHMARK(BM_DesignatorListAgainstPlainWriter)->Unit(benchmark::kMillisecond);

}  // namespace
