/*
 * Reads and writes the connection settings as registry values of the current user. A setting's
 * name is split into a key and a value name, the key is opened for that one access, and the handle
 * is closed when the function returns. A setting that cannot be read comes back absent, which is
 * different from one that is present but empty.
 */
#include <cstring>
#include <vector>

#include "dalvery/datasheet_library.h"
#include "platform/registry.h"

namespace {

constexpr const char* kProductKey = "SOFTWARE\\Corvane\\Pelmora3";
constexpr DWORD kValueBufferSize = 65535;

// "Dalvery\MySQL_Server" as the key below the product's and the value name.
struct SettingPlace {
  std::string key;
  std::string value;
};
SettingPlace PlaceOf(const char* name) {
  const std::string text = name;
  const std::size_t cut = text.rfind('\\');
  if (cut == std::string::npos) return {kProductKey, text};
  return {std::string(kProductKey) + "\\" + text.substr(0, cut), text.substr(cut + 1)};
}

// The key opened (never created), closed when it goes.
class OpenedKey {
 public:
  OpenedKey(const std::string& path, REGSAM access) {
    // A failed open leaves the handle null, which get() passes on and the destructor skips.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenedKey() {
    if (key_) RegCloseKey(key_);
  }
  // A copy would close the same handle twice.
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::string> ReadDatasheetSetting(const char* name) {
  const SettingPlace place = PlaceOf(name);
  OpenedKey key(place.key, KEY_READ);
  if (!key.get()) return std::nullopt;
  std::vector<char> buffer(kValueBufferSize, '\0');
  DWORD size = kValueBufferSize;
  if (RegQueryValueEx(key.get(), place.value.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                      &size) != ERROR_SUCCESS)
    return std::nullopt;
  // A value that fills the buffer has no room left for its NUL.
  const std::size_t length = strnlen(buffer.data(), size);
  // The stored size may or may not include a NUL: "abc" is 3 bytes as WriteDatasheetSetting stores
  // it and 4 from a writer that adds one. strnlen gives 3 for both.
  if (length == kValueBufferSize) return std::nullopt;
  return std::string(buffer.data(), length);
}

void WriteDatasheetSetting(const char* name, const std::string& text) {
  const SettingPlace place = PlaceOf(name);
  OpenedKey key(place.key, KEY_WRITE);
  if (!key.get()) return;
  RegSetValueEx(key.get(), place.value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                static_cast<DWORD>(text.size()));
}

DatasheetSettings ReadDatasheetSettings() {
  // Each setting is read on its own, so one may be absent while the others are there.
  return {ReadDatasheetSetting(kServerSetting), ReadDatasheetSetting(kUserSetting),
          ReadDatasheetSetting(kPasswordSetting), ReadDatasheetSetting(kDatabaseSetting)};
}
