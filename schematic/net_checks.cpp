// The checks a schematic's net build runs: each problem is marked on its page
// with an error marker, listed in the run's report window where it has a
// report line, and logged in the window's log with its position and page.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/info_boxes.h"
#include "objects/payload_access.h"
#include "platform/text_case.h"
#include "schematic/net_build.h"
#include "schematic/net_nodes.h"
#include "app/check_progress.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// Null while no window is active; the log call receives it unchanged.
ConsolePane* Log() { return ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr; }

// An error marker on the page over the points.
void Mark(const Tower* page, const char* text, const std::vector<pl3::Point>& points) {
  Tower* box = page ? CreateInfoBox(page, text, kDrcMarkerKind) : nullptr;
  if (!box) return;
  for (const pl3::Point& p : points) AddInfoBoxPoint(box, p.x, p.y);
  // Kept clear of the page's other labels: the two ends of a short wire
  // would otherwise print their labels over each other.
  PlaceCheckMarkerLabel(box);
  ReleaseTower(&box);
}

// Page number 0 in a log line stands for a problem without a page.
std::int32_t PageNumberOf(const Tower* page) { return page ? static_cast<std::int32_t>(GetPageNumber(page)) : 0; }

// Where a net is shown: its first marker point, else its first member.
bool NetSpot(const SchematicNet& n, const Tower** page, pl3::Point* at) {
  // Looks at marker points alone. Callers join it to FirstMemberSpot with ||, so the order they
  // write decides which spot wins. On false the outputs are left untouched.
  if (!n.points.empty()) {
    *page = n.points.front().page.get();
    *at = {n.points.front().x, n.points.front().y};
    return true;
  }
  return false;
}
// Returns true even when the first member has no page, as with global nets, so callers must test
// the page as well.
bool FirstMemberSpot(const SchematicNet& n, const Tower** page, pl3::Point* at) {
  if (n.members.empty()) return false;
  *page = n.members.front().page.get();
  *at = {n.members.front().x, n.members.front().y};
  return true;
}

// Each info box (264) of the page with its text, kind and first point.
struct MarkerRef {
  // A tower of its own, so the marker can still be reached after the walk that found it has moved
  // on.
  OwnedTower box;
  std::string text;
  std::uint32_t kind;
  bool hasPoint;
  pl3::Point first;
};
std::vector<MarkerRef> PageMarkers(const Tower* page) {
  std::vector<MarkerRef> out;
  Tower* boxes = GetChildTower(page, Type_InfoBoxHier);
  while (boxes && FindNextEntity(boxes)) {
    // The walking tower moves with each FindNextEntity, hence a duplicate for every box kept.
    MarkerRef m{OwnedTower(DuplicateTower(boxes)), InfoBoxText(boxes), InfoBoxKind(boxes), false, {}};
    pl3::Point p{};
    // Tells a box that really starts at (0,0) from one that has no points.
    m.hasPoint = GetInfoBoxPoints(boxes, &p, 1) > 0;
    m.first = p;
    out.push_back(std::move(m));
  }
  ReleaseTower(&boxes);
  return out;
}

// How many nets of the list bear each name, of those with all the flags.
std::unordered_map<std::string, int> CountNames(const SchematicNetList* list, std::uint32_t flags) {
  // Flags of 0 count every net, since any value masked with 0 equals 0. Names are counted with
  // regard to case.
  std::unordered_map<std::string, int> uses;
  for (const SchematicNet* n = list ? list->first : nullptr; n; n = n->next)
    if ((n->flags & flags) == flags) ++uses[n->name];
  return uses;
}

}  // namespace

void ReportNetProblem(const Tower* page, std::int32_t x, std::int32_t y, const char* marker, const char* logText,
                      std::uint32_t flags) {
  if (page) Mark(page, marker, {{x, y}});
  // The log line is written even without a page, when no marker can be placed.
  AddConsoleMessage(Log(), kNetCheckLogKind, x, y, PageNumberOf(page), flags, "%s", logText);
}

// A flagged net without marker points still counts as found and gets its report line, but no
// marker. This check writes no log line.
int ReportNetNameConflicts(HWND report, const SchematicNetList* list) {
  int found = 0;
  for (const SchematicNet* n = list ? list->first : nullptr; n; n = n->next) {
    if (!(n->flags & kNetNameConflict)) continue;
    found = 1;
    std::vector<pl3::Point> points;
    for (const NetMarkerPoint& p : n->points) points.push_back({p.x, p.y});
    if (!n->points.empty()) Mark(n->points.front().page.get(), "Net Name Conflict", points);
    if (report) SendReportLine(report, "Net Name Conflict");
  }
  return found;
}

int ReportDuplicateNets(const SchematicNetList* list) {
  std::unordered_map<std::string, int> uses = CountNames(list, 0);
  int found = 0;
  for (const SchematicNet* n = list ? list->first : nullptr; n; n = n->next) {
    // Every bearer of a repeated name is reported, so three nets named "A" give three problems.
    // Nets named "@NC" may repeat freely.
    if (n->name == "@NC" || uses[n->name] < 2) continue;
    found = 1;
    const Tower* page = nullptr;
    pl3::Point at{};
    const bool spotted = NetSpot(*n, &page, &at) || FirstMemberSpot(*n, &page, &at);
    // Coordinates mean nothing without their page, so both are cleared and the problem is logged
    // at (0,0) on page 0.
    if (!spotted || !page) page = nullptr, at = {0, 0};
    ReportNetProblem(page, at.x, at.y, "Net defined multiple times", "Net defined multiple times.", kNetCheckLogFlags);
  }
  return found;
}

// The result runs opposite to the other checks: 1 means no problem, which is also the answer for a
// null schematic.
int CheckAllSymbolsPackaged(const Tower* schematic) {
  int all = 1;
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) {
    Tower* symbols = GetChildTower(pages, Type_PlacedSchematicSymbol);
    while (symbols && FindNextEntity(symbols)) {
      if (IsSymbolPackaged(symbols)) continue;
      Tower* definition = GetSymbolDefinition(symbols);
      // Symbols whose definition has no pins need no package. A symbol whose definition is not
      // found is not exempt and gets reported.
      const bool exempt = definition && IsPinlessSymbolDefinition(definition);
      if (!exempt) {
        all = 0;
        const pl3::Point at = PlacedSymbolSpot(symbols, definition);
        ReportNetProblem(pages, at.x, at.y, "Unpackaged Symbol", "Unpackaged symbol.", kNetCheckLogFlags);
      }
      ReleaseTower(&definition);
    }
    ReleaseTower(&symbols);
  }
  ReleaseTower(&pages);
  return all;
}

int ReportUnmatchedPorts(HWND, const SchematicNetList* list) {
  std::unordered_map<std::string, int> ports = CountNames(list, kNetIoPort);
  int found = 0;
  for (const SchematicNet* n = list ? list->first : nullptr; n; n = n->next) {
    // A port is matched when another IO-port net bears exactly the same name: two nets "CLK" pass,
    // a lone one is reported.
    if (!(n->flags & kNetIoPort) || ports[n->name] > 1) continue;
    found = 1;
    const Tower* page = nullptr;
    pl3::Point at{};
    // Prefers the first member to the marker points, the reverse of the duplicate-net check.
    const bool spotted = FirstMemberSpot(*n, &page, &at) || NetSpot(*n, &page, &at);
    if (!spotted || !page) page = nullptr, at = {0, 0};
    ReportNetProblem(page, at.x, at.y, "Unmatched port", "Unmatched IO port.", kNetCheckLogFlags);
  }
  return found;
}

int ReportWidows(HWND report, SchematicNetList* list) {
  const bool shown = ActiveWindowData && ActiveWindowData->WidowsCheck;
  int found = 0;
  // With the option off the loop is skipped and the result is 0, whatever widows the list holds.
  for (const SchematicNet* n = list ? list->first : nullptr; shown && n; n = n->next) {
    // The same condition as in RemoveWidows, so each net reported here is one that is removed
    // below.
    if (!(n->flags & kNetAutoNamed) || n->members.size() > 1) continue;
    found = 1;
    const Tower* page = nullptr;
    pl3::Point at{};
    const bool spotted = FirstMemberSpot(*n, &page, &at);
    if (report) SendReportLine(report, "Widow present");
    if (!spotted || !page) page = nullptr, at = {0, 0};
    ReportNetProblem(page, at.x, at.y, "Widow", "Widow.", kWidowLogFlags);
  }
  // Runs whether or not the option is on, and after the walk because it frees nets the walk would
  // still read.
  if (list) RemoveWidows(list);
  return found;
}

// Works in three passes: collect the shared pins of each package definition, find the instances of
// those definitions, then drop matching nets. If pin 7 serves two gates of U1, a net holding just
// U1 pin 7 is removed. Net flags are not tested, so a named net goes as well.
void DropSharedPinSingletons(const Tower* schematic, SchematicNetList* list) {
  if (!schematic || !list) return;
  // Per package definition, the pin numbers of pins that serve several gates.
  std::map<std::uint32_t, std::set<std::string>> shared;
  Tower* definitions = GetChildTower(schematic, Type_PackageDefinition);
  while (definitions && FindNextEntity(definitions)) {
    Tower* pins = GetChildTower(definitions, Type_PackagePin);
    while (pins && FindNextEntity(pins)) {
      // Counts the pin's gate-name attributes; two or more make it a shared pin.
      int gates = 0;
      Tower* attributes = GetChildTower(pins, Type_Attribute);
      while (attributes && FindNextEntity(attributes))
        if (const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), sizeof(AttributePayload)))
          gates += ReadU32(a, 0) == kAttributeGateName;
      ReleaseTower(&attributes);
      const char* number = gates > 1 ? GetAttributeValue(pins, 1) : nullptr;
      if (number) shared[NodeRefOf(TowerEntity(definitions))].insert(number);
    }
    ReleaseTower(&pins);
  }
  ReleaseTower(&definitions);
  if (shared.empty()) return;
  // The instances of those definitions, by designator.
  std::vector<std::pair<std::string, const std::set<std::string>*>> instances;
  Tower* packages = GetChildTower(schematic, Type_PackageInstance);
  while (packages && FindNextEntity(packages)) {
    Tower* definition = GetPackageDefinition(packages);
    auto at = definition ? shared.find(NodeRefOf(TowerEntity(definition))) : shared.end();
    const char* designator = GetAttributeValue(packages, kAttributeDesignatorName);
    // The pointer into the map stays valid because map nodes do not move and no entry is added
    // after this point.
    if (at != shared.end() && designator) instances.emplace_back(designator, &at->second);
    ReleaseTower(&definition);
  }
  ReleaseTower(&packages);
  for (SchematicNet* n = list->first; n;) {
    // Taken first because UnlinkNet may free n below.
    SchematicNet* next = n->next;
    if (n->members.size() == 1) {
      const SchematicNetMember& m = n->members.front();
      for (const auto& [designator, pins] : instances) {
        // Designators match without regard to case, pin texts exactly.
        if (!pl3::EqualsNoCase(designator, m.designator) || !pins->count(m.pin)) continue;
        UnlinkNet(n, list);
        // The member being compared lived in the net just freed, so the search cannot go on.
        break;
      }
    }
    n = next;
  }
}

void PruneGoesNowhereMarkers(const Tower* schematic) {
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) {
    std::vector<MarkerRef> markers = PageMarkers(pages);
    // Deletion waits until the whole page has been compared. These pointers belong to the boxes in
    // markers, which must outlive the deletions.
    std::vector<Tower*> doomed;
    for (MarkerRef& m : markers) {
      if (m.text != "Goes nowhere" || !m.hasPoint) continue;
      // Both markers must have the same first point; further points of a box are not compared.
      const bool covered = std::any_of(markers.begin(), markers.end(), [&m](const MarkerRef& o) {
        return (o.text == "Orphan" || o.text == "Widow") && o.hasPoint && o.first.x == m.first.x &&
               o.first.y == m.first.y;
      });
      if (covered) doomed.push_back(m.box.get());
    }
    for (Tower* box : doomed) DeleteEntity(box);
  }
  ReleaseTower(&pages);
}

void NumberDrcMarkers(const Tower* schematic) {
  struct Entry {
    std::uint32_t page;
    pl3::Point label;
    OwnedTower box;
  };
  std::vector<Entry> entries;
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) {
    for (MarkerRef& m : PageMarkers(pages)) {
      if (m.kind != kDrcMarkerKind) continue;
      const TextPayload* label = InfoBoxLabel(m.box.get());
      // A box without a label is sorted by its first point, which is (0,0) when it has none.
      const pl3::Point at = label ? InfoBoxGrabPoint(label) : m.first;
      entries.push_back({GetPageNumber(pages), at, std::move(m.box)});
    }
  }
  ReleaseTower(&pages);
  // Page 1 labels at (50,10) and (20,30) and a page 2 label at (0,0) are numbered 1, 2 and 3, as y
  // is compared before x. The stable sort keeps markers with equal positions in the order they
  // were met.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.label.y != b.label.y) return a.label.y < b.label.y;
    return a.label.x < b.label.x;
  });
  std::uint32_t number = 0;
  for (const Entry& e : entries) {
    ++number;
    // Removes the number of an earlier run first, so that a marker does not collect several.
    DeleteChildEntities(e.box.get(), Type_DrcMarkerNumber);
    Tower* stored = InsertEntity(e.box.get(), sizeof number, Type_DrcMarkerNumber, &number);
    ReleaseTower(&stored);
  }
}
