// Select Object's busy path: FillObjectInfoList for each of a 500-object hit
// list (tracks and vias of a PCB window, each object's lines read from its
// records, its net, layer and size looked up, and put into a list box),
// against formatting the same lines with snprintf alone from values taken
// out beforehand. Both sides give the same lines, checked once before the
// timing; the ratio of the two is printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/object_information.h"
#include "edit/pick_hits.h"
#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/app/object_info_support.h"

namespace {

using objectinfotest::Entry;
using objectinfotest::ListLines;
using Clock = std::chrono::steady_clock;
constexpr int kObjects = 500;
constexpr int kListId = kSelectObjectInfoList;
constexpr std::int32_t kThou = 36576;

// What the bare side formats from: the values an object's lines show.
struct Plain {
  bool via;
  const char* net;
  const char* layer;
  std::uint32_t tenting;
};

// A PCB window over a design of one net "GND" (id 1) and the hit list's
// objects: tracks on the two copper layers with the "Fine" line size, and
// vias of the "V1" size with every tenting choice, half of them on the net.
struct Board {
  std::unique_ptr<CurrentWindowData> window = std::make_unique<CurrentWindowData>(kEditorPcb);
  std::unique_ptr<SizeTable> table = NewSizeTable();
  Tower* design = nullptr;
  HitEntry* hits = nullptr;
  std::vector<Plain> plain;
  HWND dialog = nullptr;

  Board() {
    setenv("PL3_BACKEND", "headless", 1);
    InitTowerStore();
    std::strcpy(window->layerTable.layers[Layer_Top].name, "Top Copper");
    std::strcpy(window->layerTable.layers[Layer_Bottom].name, "Bottom Copper");
    (*table)[SizeKind_Lines].entries = {Entry("Fine", 0, 182880)};
    (*table)[SizeKind_Vias].entries = {Entry("V1", 2, 720000, 1440000)};
    window->sizeTable = table.get();
    design = NewTower(0);
    LastLevel(design).typeCode = Type_PCB;
    InsertAtLastLevel(design, 0);
    window->design = design;
    ActiveWindowData = window.get();
    Tower* nets = InsertEmptyEntity(design, Type_NetHierGroup);
    Tower* net = InsertEmptyEntity(nets, Type_Net);
    const std::uint32_t info[2] = {1, 0};
    for (Tower* t : {InsertEntity(net, sizeof info, Type_NetInfo, info), InsertEntity(net, 4, Type_NetName, "GND")})
      ReleaseTower(&t);
    ReleaseTower(&net);
    ReleaseTower(&nets);
    for (int k = 0; k < kObjects; ++k) Add(k);

    dialog = objectinfotest::MakeInfoListOwner("ObjectInfoBench", kListId);
  }

  void Add(int k) {
    const bool onNet = k % 2 == 0;
    const std::int32_t x = 1000000 + k * 100000;
    Tower* t = nullptr;
    if (k % 3 != 2) {
      const std::uint8_t layer = k % 3 == 0 ? Layer_Top : Layer_Bottom;
      pl3::TrackLayout track = MakeTrackRecord(layer, {x, 2000000}, {x + 50000, 2000000}, 20000);
      track.head.sizeFlags = kSizeByIndex;
      track.head.sizeIndex = 0;
      track.head.netIds[0] = onNet ? 1 : 0;
      t = InsertEntity(design, sizeof track, Type_Track, &track);
      plain.push_back({false, onNet ? "GND" : "(none)", layer == Layer_Top ? "Top Copper" : "Bottom Copper", 0});
    } else {
      HolePayload h{};
      h.hole.head.layer = 1;
      h.hole.head.spare = 32;
      h.hole.head.transform = pl3::kIdentityTransform;
      h.hole.head.sizeFlags = kSizeByIndex;
      h.hole.head.sizeIndex = 0;
      h.hole.head.netIds[0] = onNet ? 1 : 0;
      h.hole.flags = kHoleIsVia | 0x4;
      h.hole.size1 = 20000;
      h.hole.size2 = 30000;
      h.hole.centreX = x;
      h.hole.centreY = 3000000;
      h.word72 = static_cast<std::uint32_t>(k % 3) | static_cast<std::uint32_t>(k % 4 == 1 ? 4 : k % 4 == 3 ? 8 : 0);
      t = InsertEntity(design, sizeof h, Type_Hole, &h);
      plain.push_back({true, onNet ? "GND" : "(none)", nullptr, h.word72});
    }
    hits = AppendHit(hits, t);
    ReleaseTower(&t);
  }

  HWND List() const { return GetDlgItem(dialog, kListId); }
};

Board& TheBoard() {
  static Board board;
  return board;
}

// The same lines as the Select Object list shows, by snprintf alone into
// the caller's buffers; the number of lines.
int FormatPlain(const Plain& p, char (*lines)[128]) {
  int n = 0;
  std::snprintf(lines[n++], 128, "Type : %s", p.via ? "Via" : "Track");
  std::snprintf(lines[n++], 128, "Net : %s", p.net);
  if (p.via) {
    static const char* const top[] = {"Top uses global tenting option", "Top always tented", "Top never tented",
                                      "Top uses global tenting option"};
    static const char* const bottom[] = {"Bottom uses global tenting option", "Bottom always tented",
                                         "Bottom never tented", "Bottom uses global tenting option"};
    std::snprintf(lines[n++], 128, "%s", "Plated through hole");
    std::snprintf(lines[n++], 128, "%s", top[p.tenting & 3]);
    std::snprintf(lines[n++], 128, "%s", bottom[(p.tenting >> 2) & 3]);
    std::snprintf(lines[n++], 128, "Size : %s (%g %s hole %g %s land)", "V1", 2 * 720000 / 1440000.0, "mm",
                  2 * 1440000 / 1440000.0, "mm");
  } else {
    std::snprintf(lines[n++], 128, "Layer : %s", p.layer);
    std::snprintf(lines[n++], 128, "Size : %s (%g %s)", "Fine", 2 * 182880.0 / kThou, "Thou");
  }
  return n;
}

// Both sides' lines of every object, compared; the first difference, or "".
std::string Difference(Board& b) {
  char lines[8][128];
  int k = 0;
  for (const HitEntry* h = b.hits; h; h = h->next, ++k) {
    FillObjectInfoList(b.dialog, h->item, kListId, 1);
    const std::vector<std::string> shown = ListLines(b.List());
    const int n = FormatPlain(b.plain[static_cast<std::size_t>(k)], lines);
    std::string bare;
    for (int i = 0; i < n; ++i) bare += std::string(lines[i]) + "\n";
    std::string filled;
    for (const std::string& line : shown) filled += line + "\n";
    if (bare != filled) return "object " + std::to_string(k) + ":\n" + filled + "against\n" + bare;
  }
  return k == kObjects ? "" : "the hit list holds " + std::to_string(k) + " objects";
}

void InfoLines(benchmark::State& state) {
  Board& b = TheBoard();
  if (const std::string d = Difference(b); !d.empty()) {
    state.SkipWithError(("the two sides differ: " + d).c_str());
    return;
  }
  char lines[8][128];
  Clock::duration full{}, bare{};
  for (auto _ : state) {
    auto start = Clock::now();
    for (const HitEntry* h = b.hits; h; h = h->next) {
      FillObjectInfoList(b.dialog, h->item, kListId, 1);
      benchmark::DoNotOptimize(SendMessageA(b.List(), LB_GETCOUNT, 0, 0));
    }
    full += Clock::now() - start;
    start = Clock::now();
    for (const Plain& p : b.plain) {
      benchmark::DoNotOptimize(FormatPlain(p, lines));
      benchmark::ClobberMemory();
    }
    bare += Clock::now() - start;
  }
  const double ratio = std::chrono::duration<double>(full) / std::chrono::duration<double>(bare);
  state.counters["ratio"] = ratio;
  std::printf("FillObjectInfoList over %d objects: %.2f times formatting the same lines with snprintf alone\n",
              kObjects, ratio);
}
BENCHMARK(InfoLines)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
