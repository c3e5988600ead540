// The datasheet hook: the datasheet library is loaded for one call of one
// export and freed again at once, so no handle, pointer or state outlives a
// command and a library replaced between two commands serves the second.
#include <cstdint>

#include "app/command_seams.h"
#include "app/settings_block.h"
#include "app/symbol_attribute_commands.h"
#include "edit/attribute_choice.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/dynlib.h"
#include "schematic/packaging.h"
#include "store/tower.h"

namespace {

// The user's own build of the library wins over the one installed with the
// program; both by bare name, so the program's folder is searched first.
constexpr const char* kLibraryNames[] = {"dalvery_user.dll", "dalvery.dll"};

HMODULE LoadDatasheetLibrary() {
  for (const char* name : kLibraryNames)
    if (HMODULE library = LoadLibrary(name)) return library;
  return nullptr;
}

// Loads the library, looks the export up, runs `call` on it when found and
// frees the library in every case; the export's result, or 0.
template <typename Export, typename Call>
int WithExport(const char* name, Call call) {
  HMODULE library = LoadDatasheetLibrary();
  if (!library) return 0;
  int result = 0;
  if (FARPROC found = GetProcAddress(library, name)) result = call(reinterpret_cast<Export>(found));
  FreeLibrary(library);
  return result;
}

const char* DatasheetFolder() { return Settings && Settings->DatasheetPath ? Settings->DatasheetPath : ""; }

}  // namespace

int RunDatasheetLauncher(const char* datasheet, std::uint32_t launch) {
  if (!datasheet) return 0;
  using Export = int (*)(const char*, const char*);
  return WithExport<Export>(launch ? "Dalvery" : "ModifyDatasheet",
                            [&](Export run) { return run(DatasheetFolder(), datasheet); });
}

int RunDatasheetConfiguration() {
  using Export = int (*)();
  return WithExport<Export>("ConfigureDatasheet", [](Export run) { return run(); });
}

const char* DatasheetValueOf(const CurrentWindowData& w, const Tower* symbol) {
  if (!symbol) return nullptr;
  if (w.editorKind == kEditorPcb) {
    Tower* designatorGroup = NewestChildTower(symbol, Type_Designator);
    const char* designator = designatorGroup ? GetDesignatorText(designatorGroup) : nullptr;
    const char* value = designator && *designator ? GetImportedValueByDesignator(designator, "Datasheet") : nullptr;
    ReleaseTower(&designatorGroup);
    return value;
  }
  if (w.editorKind == kEditorSchematic) {
    Tower* package = PackageInstanceOf(symbol, w.design);
    const char* value = package ? GetUserAttributeValue(package, "Datasheet") : nullptr;
    ReleaseTower(&package);
    return value;
  }
  return nullptr;
}
