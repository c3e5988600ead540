// A small program that loads the datasheet library on the real-window
// backend, for the screen check (xvfb_dalvery_check.sh):
//   screen_host configure          ConfigureDatasheet, then the four settings
//   screen_host lookup FOLDER ATTR  Dalvery against a private server it
//                                   starts, then the stored rows
// It prints "ready", the export's result and what it reads back, one a line.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dynlib.h"
#include "platform/leak_suppressions.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "tests/dalvery/mariadb_server.h"

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Corvane\\Pelmora3\\Dalvery";

void PrintSetting(HKEY key, const char* name) {
  char value[256] = "";
  DWORD size = sizeof value - 1;
  const bool read = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == 0;
  std::printf("%s=%s\n", name, read ? value : "(absent)");
}

void WriteSetting(HKEY key, const char* name, const char* text) {
  RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* backend = pl3::StartWindowBackend();
  if (!backend) {
    std::printf("%s\n", pl3::WindowBackendError());
    return 2;
  }
  const std::string what = argv[1];
  pl3test::MariaDbServer server;
  if (what == "lookup" && !server.Start()) {
    std::printf("no server: %s\n", server.Why().c_str());
    return 77;
  }
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (what == "lookup") {
    WriteSetting(key, "MySQL_Server", "localhost");
    WriteSetting(key, "MySQL_User", "root");
    WriteSetting(key, "MySQL_Database", pl3test::MariaDbServer::kDatabase);
  }
  HMODULE library = LoadLibrary(DALVERY_LIBRARY);
  if (!library) {
    std::printf("cannot load: %s\n", pl3::LastDynlibError().c_str());
    return 1;
  }
  std::printf("ready on %s\n", backend);
  std::fflush(stdout);
  int result = -1;
  if (what == "configure") {
    auto configure = reinterpret_cast<int (*)()>(GetProcAddress(library, "ConfigureDatasheet"));
    result = configure();
    std::printf("result %d\n", result);
    for (const char* name : {"MySQL_Server", "MySQL_User", "MySQL_Password", "MySQL_Database"})
      PrintSetting(key, name);
  } else if (what == "lookup" && argc >= 4) {
    auto dalvery = reinterpret_cast<int (*)(const char*, const char*)>(GetProcAddress(library, "Dalvery"));
    result = dalvery(argv[2], argv[3]);
    std::printf("result %d\n", result);
    for (const auto& [attribute, file] : server.AllRows()) std::printf("row %s|%s\n", attribute.c_str(), file.c_str());
  }
  std::fflush(stdout);
  RegCloseKey(key);
  FreeLibrary(library);
  return result >= 0 ? 0 : 1;
}
