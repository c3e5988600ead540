// Benchmarks of the tower store. Each prints its comparison as counters:
//   AllocNodeVsMalloc   pool allocation and free of a realistic mix of sizes
//                       against glibc malloc and free of the same sizes;
//   BuildAndSearch      1,000,000 entities under 100 codes, then a full search;
//   TowerFileVsPlainIo/MB saving and loading a tower file of about 5, 50 or
//                       500 MB against a plain write and read of the same
//                       bytes, in CPU time; load_speed_of_plain_read is the
//                       plain read's time over the load's (1.0: as fast).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel_base.h"
#include "platform/kernel_files.h"
#include "store/tower.h"
#include "store/tower_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void StartStore() {
  if (!RootGroup()) InitTowerStore();
}

Tower* NewTopLevelEntity(std::uint16_t code) {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = code;
  InsertAtLastLevel(t, 0);
  return t;
}

void DeleteAndRelease(Tower** t) {
  DeleteEntity(*t);
  ReleaseTower(t);
}

// Node sizes as a design holds them: mostly groups, small records and
// Towers, some named records and polygons, a few large ones.
std::vector<std::uint32_t> RealisticSizes(std::size_t count) {
  std::mt19937 random(7);
  std::discrete_distribution<int> kind({30, 30, 15, 10, 8, 5, 2});
  std::vector<std::uint32_t> sizes(count);
  for (auto& size : sizes) {
    switch (kind(random)) {
      case 0: size = 20; break;                                   // TypeGroups, empty entities
      case 1: size = 20 + 16 * (1 + random() % 4); break;        // small records
      case 2: size = 8 + 12 * (1 + random() % 4); break;         // Towers
      case 3: size = 20 + 105 + random() % 40; break;            // named records
      case 4: size = 20 + 62 + 11 * (3 + random() % 30); break;  // polygons
      case 5: size = 20 + 600 + random() % 400; break;           // holes, pad stacks
      default: size = 20 + 2000 + random() % 6000; break;        // text blocks
    }
  }
  return sizes;
}

// Allocates the batch, frees every other one, allocates again, frees all:
// the pattern of a design being edited.
template <typename Alloc, typename Free>
Clock::duration TimeBatch(const std::vector<std::uint32_t>& sizes, std::vector<void*>& slots, Alloc alloc,
                          Free release) {
  const auto start = Clock::now();
  for (std::size_t i = 0; i < sizes.size(); ++i) slots[i] = alloc(sizes[i]);
  for (std::size_t i = 0; i < sizes.size(); i += 2) release(slots[i], sizes[i]);
  for (std::size_t i = 0; i < sizes.size(); i += 2) slots[i] = alloc(sizes[i]);
  for (std::size_t i = sizes.size(); i-- > 0;) release(slots[i], sizes[i]);
  benchmark::ClobberMemory();
  return Clock::now() - start;
}

void AllocNodeVsMalloc(benchmark::State& state) {
  StartStore();
  const std::vector<std::uint32_t> sizes = RealisticSizes(100000);
  std::vector<void*> slots(sizes.size());
  const auto poolAlloc = [](std::uint32_t n) { return AllocNode(n); };
  const auto poolFree = [](void* p, std::uint32_t n) { FreeNode(p, n); };
  const auto systemAlloc = [](std::uint32_t n) { return std::malloc(n); };
  const auto systemFree = [](void* p, std::uint32_t) { std::free(p); };
  // One untimed batch on each side first: the pool's blocks and malloc's heap
  // are then both in place, and neither side's timed rounds include the first
  // touch of memory fresh from the system.
  TimeBatch(sizes, slots, poolAlloc, poolFree);
  TimeBatch(sizes, slots, systemAlloc, systemFree);
  Clock::duration pool{}, system{};
  for (auto _ : state) {
    pool += TimeBatch(sizes, slots, poolAlloc, poolFree);
    system += TimeBatch(sizes, slots, systemAlloc, systemFree);
  }
  const double operations = 3.0 * static_cast<double>(sizes.size()) * static_cast<double>(state.iterations());
  state.counters["pool_ns_per_op"] = Seconds(pool) * 1e9 / operations;
  state.counters["malloc_ns_per_op"] = Seconds(system) * 1e9 / operations;
  state.counters["malloc_over_pool"] = Seconds(system) / Seconds(pool);
}
BENCHMARK(AllocNodeVsMalloc)->Unit(benchmark::kMillisecond);

void BuildAndSearch(benchmark::State& state) {
  StartStore();
  constexpr std::uint32_t kEntities = 1000000;
  constexpr std::uint32_t kCodes = 100;
  Clock::duration build{}, search{};
  std::uint64_t found = 0;
  for (auto _ : state) {
    Tower* top = NewTopLevelEntity(900);
    auto start = Clock::now();
    for (std::uint32_t i = 0; i < kEntities; ++i) {
      const std::uint32_t payload[4] = {i, i, i, i};
      Tower* t = InsertEntity(top, sizeof payload, static_cast<std::uint16_t>(1 + i % kCodes), payload);
      ReleaseTower(&t);
    }
    build += Clock::now() - start;
    start = Clock::now();
    Tower* all = GetAllChildrenTower(top);
    std::uint64_t sum = 0;
    while (Entity* e = FindNextEntity(all)) sum += e->typeCode;
    ReleaseTower(&all);
    search += Clock::now() - start;
    benchmark::DoNotOptimize(sum);
    found += kEntities;
    DeleteAndRelease(&top);
  }
  state.counters["build_entities_per_s"] = static_cast<double>(found) / Seconds(build);
  state.counters["search_entities_per_s"] = static_cast<double>(found) / Seconds(search);
}
BENCHMARK(BuildAndSearch)->Unit(benchmark::kMillisecond)->Iterations(2);

bool WritePlain(const std::string& path, const std::vector<char>& bytes) {
  HANDLE f = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  FlushFileBuffers(f);
  CloseHandle(f);
  return ok && written == bytes.size();
}

// Reads the whole file into a buffer the caller allocated once; the bytes read.
std::size_t ReadPlainInto(const std::string& path, std::vector<char>& buffer) {
  HANDLE f = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD read = 0;
  ReadFile(f, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
  CloseHandle(f);
  return read;
}

// A digest of a loaded tree: the entities, their codes and their payloads'
// first words, so that a load that dropped or garbled a node shows.
std::uint64_t TreeDigest(const Entity* top) {
  std::uint64_t digest = top->typeCode, entities = 0;
  for (NodeRef g = top->firstChild; g; g = NodeAt<TypeGroup>(g)->next)
    for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next) {
      const Entity* entity = NodeAt<Entity>(e);
      std::uint32_t first = 0;
      std::memcpy(&first, EntityPayload(entity), sizeof first);
      digest = digest * 1099511628211ull + (std::uint64_t{entity->typeCode} << 32 | first) + entity->payloadSize;
      ++entities;
    }
  return digest ^ entities << 40;
}

// CPU time of this process: the machine is shared, wall time is not the work done.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A tower file of about `megabytes` (entities of 480 payload bytes under 50
// codes: records of 512 bytes) saved and loaded against a plain write and a
// plain read of the same bytes, the four interleaved in each round; the plain
// side reads into and writes from a buffer allocated once, outside the timed
// loop, as the pool reuses the chunks the last load freed. Every load's tree
// and every plain read's bytes are checked against what was saved.
void TowerFileVsPlainIo(benchmark::State& state) {
  StartStore();
  const auto entities = static_cast<std::uint32_t>(state.range(0) * 1000000 / 512);
  Tower* top = NewTopLevelEntity(901);
  std::vector<std::uint8_t> payload(480, 0x5A);
  for (std::uint32_t i = 0; i < entities; ++i) {
    std::memcpy(payload.data(), &i, sizeof i);
    Tower* t = InsertEntity(top, static_cast<std::uint32_t>(payload.size()), static_cast<std::uint16_t>(1 + i % 50),
                            payload.data());
    ReleaseTower(&t);
  }
  const std::uint64_t digest = TreeDigest(TowerEntity(top));
  const std::string dir = (std::filesystem::temp_directory_path() / "pl3-tower-bench").string();
  std::filesystem::create_directories(dir);
  const std::string towerPath = dir + "/big.twr";
  const std::string plainPath = dir + "/plain.bin";
  double save = 0, load = 0, write = 0, read = 0, megabytes = 0, loadWall = 0, readWall = 0;
  std::vector<char> saved, buffer;
  // One untimed save and load first: the pool then reuses the chunks a load
  // freed, as the plain read reuses its buffer; neither side pays for memory
  // fresh from the system inside the timed loop.
  {
    if (!SaveDOSFile(top, towerPath.c_str())) state.SkipWithError("save failed");
    Tower* warm = NewTower(0);
    if (!LoadDOSFile(towerPath.c_str(), warm)) state.SkipWithError("load failed");
    DeleteAndRelease(&warm);
    saved.resize(std::filesystem::file_size(towerPath));
    buffer.resize(saved.size());
    if (ReadPlainInto(towerPath, saved) != saved.size()) state.SkipWithError("plain read failed");
  }
  // The writes first, then the two reads of the same file in the same state,
  // taking turns at going first so that neither finds the other's traces.
  std::int64_t round = 0;
  for (auto _ : state) {
    double start = CpuSeconds();
    if (!SaveDOSFile(top, towerPath.c_str())) state.SkipWithError("save failed");
    save += CpuSeconds() - start;
    megabytes += static_cast<double>(std::filesystem::file_size(towerPath)) / 1e6;
    start = CpuSeconds();
    if (!WritePlain(plainPath, saved)) state.SkipWithError("plain write failed");
    write += CpuSeconds() - start;

    const auto timeLoad = [&] {
      const double from = CpuSeconds();
      const auto wallFrom = Clock::now();
      Tower* loaded = NewTower(0);
      if (!LoadDOSFile(towerPath.c_str(), loaded)) state.SkipWithError("load failed");
      load += CpuSeconds() - from;
      loadWall += Seconds(Clock::now() - wallFrom);
      if (TreeDigest(TowerEntity(loaded)) != digest) state.SkipWithError("the load gave another tree");
      DeleteAndRelease(&loaded);
    };
    const auto timeRead = [&] {
      const double from = CpuSeconds();
      const auto wallFrom = Clock::now();
      const std::size_t got = ReadPlainInto(towerPath, buffer);
      read += CpuSeconds() - from;
      readWall += Seconds(Clock::now() - wallFrom);
      if (got != saved.size() || std::memcmp(buffer.data(), saved.data(), got) != 0)
        state.SkipWithError("plain read gave other bytes");
    };
    if (round++ % 2 == 0) {
      timeLoad();
      timeRead();
    } else {
      timeRead();
      timeLoad();
    }
  }
  // Speeds relative to the peer: plain time over our time, so that 1.0 means
  // as fast as the plain file operation and 0.5 half as fast.
  state.counters["file_MB"] = megabytes / static_cast<double>(state.iterations());
  state.counters["save_MB_per_cpu_s"] = megabytes / save;
  state.counters["load_MB_per_cpu_s"] = megabytes / load;
  state.counters["save_speed_of_plain_write"] = write / save;
  state.counters["load_speed_of_plain_read"] = read / load;
  state.counters["load_speed_of_plain_read_wall"] = readWall / loadWall;
  std::printf("tower file %.0f MB: load %.1f ms, plain read %.1f ms (CPU, per round): load at %.2f of a plain read\n",
              megabytes / static_cast<double>(state.iterations()), load * 1e3 / static_cast<double>(state.iterations()),
              read * 1e3 / static_cast<double>(state.iterations()), read / load);
  std::filesystem::remove_all(dir);
  DeleteAndRelease(&top);
}
BENCHMARK(TowerFileVsPlainIo)->Unit(benchmark::kMillisecond)->Arg(5)->Iterations(20);
BENCHMARK(TowerFileVsPlainIo)->Unit(benchmark::kMillisecond)->Arg(50)->Iterations(5);
BENCHMARK(TowerFileVsPlainIo)->Unit(benchmark::kMillisecond)->Arg(500)->Iterations(3);

}  // namespace
