// 1,000 look-ups of present entries through the datasheet library's
// `Dalvery` (one connection per call, as the library makes; the shell is
// recorded by the headless platform, not run) against the same SELECT sent
// straight with the client library over one kept connection. Both sides
// find the same file name for every attribute, checked before the timing;
// the ratio and the time per library call (to stay under 10 ms) are printed.
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/kernel_files.h"
#include "platform/registry.h"
#include "platform/responder.h"
#include "tests/dalvery/mariadb_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using LookUp = int (*)(const char*, const char*);
constexpr int kEntries = 1000;

std::string Attribute(int i) { return "PART-" + std::to_string(i); }

// The file name a kept connection finds for an attribute ("" when none).
std::string DirectSelect(MYSQL* db, const std::string& attribute) {
  std::string escaped(2 * attribute.size() + 1, '\0');
  escaped.resize(mysql_real_escape_string(db, escaped.data(), attribute.data(), attribute.size()));
  const std::string statement = "SELECT filename FROM datasheets WHERE attribute=\"" + escaped + "\"";
  std::string found;
  if (mysql_query(db, statement.c_str()) != 0) return found;
  if (MYSQL_RES* result = mysql_use_result(db)) {
    if (MYSQL_ROW row = mysql_fetch_row(result)) found = row[0] ? row[0] : "";
    mysql_free_result(result);
  }
  return found;
}

void WriteSetting(HKEY key, const char* name, const std::string& text) {
  RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
}

// The server, the library and the kept connection, made once for the
// process: the client library reads where the server's socket is (the
// environment's MYSQL_UNIX_PORT) once, at its first connection, so a second
// server on another socket would never be reached by the library's calls.
// Every repetition of the benchmark uses this one; it is stopped at exit.
struct Setup {
  std::string scratch, folder, why;
  pl3test::MariaDbServer server;
  HMODULE library = nullptr;
  LookUp dalvery = nullptr;
  MYSQL* db = nullptr;

  Setup() {
    // A configuration folder of the benchmark's own: the registry is written.
    scratch = std::filesystem::temp_directory_path().string() + "/pl3-dalvery-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(scratch + "/config");
    std::filesystem::create_directories(scratch + "/Sheets/sub");
    std::FILE* pdf = std::fopen((scratch + "/Sheets/sub/a.pdf").c_str(), "w");
    if (pdf) std::fclose(pdf);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("PL3_BACKEND", "headless", 1);
    folder = pl3::ProgramPath(scratch) + "\\Sheets";
    if (!server.Start()) {
      why = "no MariaDB server: " + server.Why();
      return;
    }
    for (int i = 0; i < kEntries; ++i)
      server.Run("INSERT INTO datasheets VALUES(\"" + Attribute(i) + "\",\"sub\\\\a.pdf\")");
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Pelmora3\\Dalvery", 0, nullptr, 0, KEY_ALL_ACCESS,
                   nullptr, &key, nullptr);
    WriteSetting(key, "MySQL_Server", "localhost");
    WriteSetting(key, "MySQL_User", "root");
    WriteSetting(key, "MySQL_Database", pl3test::MariaDbServer::kDatabase);
    RegCloseKey(key);
    library = LoadLibrary(DALVERY_LIBRARY);
    dalvery = library ? reinterpret_cast<LookUp>(GetProcAddress(library, "Dalvery")) : nullptr;
    db = server.Connect();
    if (!dalvery || !db) why = "cannot load the library or connect: " + pl3::LastDynlibError();
  }
  ~Setup() {
    if (db) mysql_close(db);
    if (library) FreeLibrary(library);
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;
};

Setup& Once() {
  static Setup setup;
  return setup;
}

void Lookups(benchmark::State& state) {
  Setup& setup = Once();
  if (!setup.why.empty()) {
    state.SkipWithError(setup.why.c_str());
    return;
  }
  LookUp dalvery = setup.dalvery;
  MYSQL* db = setup.db;
  const std::string& folder = setup.folder;
  // Both sides find every entry before anything is timed.
  for (int i = 0; i < kEntries; ++i) {
    pl3::ClearResponderRecords();
    const std::string attribute = Attribute(i);
    if (dalvery(folder.c_str(), attribute.c_str()) != 1 || pl3::ResponderRecords().size() != 1 ||
        pl3::ResponderRecords()[0].text != folder + "\\sub\\a.pdf" || DirectSelect(db, attribute) != "sub\\a.pdf") {
      state.SkipWithError("the two sides do not find the same file");
      return;
    }
  }

  Clock::duration library_time{}, direct_time{};
  int found = 0;
  for (auto _ : state) {
    pl3::ClearResponderRecords();
    const auto a = Clock::now();
    for (int i = 0; i < kEntries; ++i) found += dalvery(folder.c_str(), Attribute(i).c_str());
    const auto b = Clock::now();
    for (int i = 0; i < kEntries; ++i) found += static_cast<int>(DirectSelect(db, Attribute(i)).size());
    const auto c = Clock::now();
    library_time += b - a;
    direct_time += c - b;
    benchmark::DoNotOptimize(found);
  }
  const double ratio = std::chrono::duration<double>(library_time) / std::chrono::duration<double>(direct_time);
  const double perCallMs =
      std::chrono::duration<double, std::milli>(library_time).count() / (kEntries * double(state.iterations()));
  state.counters["ratio"] = ratio;
  state.counters["ms_per_call"] = perCallMs;
  std::printf("datasheet look-ups: the library takes %.2f times the kept connection's SELECT, %.3f ms a call (goal: under 10 ms)\n",
              ratio, perCallMs);
}
BENCHMARK(Lookups)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
