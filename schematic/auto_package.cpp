// Packaging without the pop-up: from the package-name attribute of pasted
// symbols (AutoPackagePage) and from a user attribute naming a library
// package ("Package All", PackageSymbolsFromAttribute).
#include "schematic/auto_package.h"

#include <memory>

#include "app/settings_block.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/file_paths.h"
#include "objects/view_seams.h"
#include "platform/text_case.h"
#include "schematic/active_view.h"
#include "schematic/package_attributes.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/document_filing.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

// Options of the packaging calls made without asking: lenient comparison,
// and differences taken as Yes.
constexpr std::uint32_t kPackageWithoutAsking = kMergeLenient | kMergeAssumeYes;

struct FoundPathDeleter {
  void operator()(FoundFilePath* found) const { FreeFoundFilePath(found); }
};
using FoundPath = std::unique_ptr<FoundFilePath, FoundPathDeleter>;

struct LoadedPackage {
  std::string library;
  std::string item;
  Tower* package;
};
struct CreatedInstance {
  std::string name;
  Tower* instance;
};

// The parse of one package-name attribute, freed with it.
struct PackageNameParse {
  char* path = nullptr;
  char* instanceName = nullptr;
  PinNetPair* pinNets = nullptr;
  StringEntry* gates = nullptr;
  ~PackageNameParse() {
    std::free(path);
    std::free(instanceName);
    FreePinNetMap(pinNets);
    FreeStringList(gates);
  }
};

// The symbols a packaging run looks at: ordinary (its definition carries no
// special-function or net-name graphic marker) and not yet packaged. The
// definition is looked up under the symbol's own Schematic, which need not
// be the active window's.
bool IsPackageable(const Tower* symbol) {
  if (IsSymbolPackaged(symbol)) return false;
  Tower* definition = GetSymbolDefinition(symbol);
  const bool marked = definition && (GetEntityData(definition, Type_SpecialFunctionSymbol) ||
                                     GetEntityData(definition, Type_NetNameGraphicSymbol));
  ReleaseTower(&definition);
  return !marked;
}

// The value text of the symbol's package-name attribute, within its record;
// false when it has none.
bool ReadPackageNameText(const Tower* symbol, std::string* text) {
  bool found = false;
  Tower* list = GetChildTower(symbol, Type_Attribute);
  while (!found && list && FindNextEntity(list)) {
    const Entity* e = TowerEntity(list);
    if (e->payloadSize < sizeof(AttributePayload)) continue;
    if (reinterpret_cast<const AttributePayload*>(EntityPayload(e))->kind != kAttributePackageName) continue;
    *text = ReadChildText(list, Type_AttributeValue);
    found = true;
  }
  ReleaseTower(&list);
  return found;
}


// Deletes a package that was loaded for the run and did not fit, unless it
// was in the schematic before.
void DropLoadedPackage(Tower** package, bool alreadyOpen) {
  if (!alreadyOpen) DeleteEntity(*package);
  ReleaseTower(package);
}

class AutoPackageRun {
 public:
  explicit AutoPackageRun(const Tower* schematic) : schematic_(schematic) {}
  ~AutoPackageRun() {
    for (LoadedPackage& p : packages_) ReleaseTower(&p.package);
    for (CreatedInstance& c : instances_) ReleaseTower(&c.instance);
  }
  AutoPackageRun(const AutoPackageRun&) = delete;
  AutoPackageRun& operator=(const AutoPackageRun&) = delete;

  bool packagedAny = false;

  void PackageSymbol(const Tower* symbol) {
    std::string text;
    if (!ReadPackageNameText(symbol, &text)) return;
    PackageNameParse parse;
    parse.gates = ParsePackageNameAttribute(text.data(), text.size(), &parse.path, &parse.instanceName, &parse.pinNets);
    const FoundPath found(parse.path ? FindFilePathInText(parse.path) : nullptr);
    if (!found) return;
    const Tower* package = PackageFor(symbol, found->path, PackageItemPath(found->rest));
    if (!package) return;
    if (!parse.gates) {
      Tower* instance = NewPackageInstance(package);
      if (!instance) return;
      SetPinNetsFromMap(instance, parse.pinNets);
      if (UpdateSymbolDesignator(symbol, package, instance, kPackageWithoutAsking))
        packagedAny = true;
      else
        DeleteEntity(instance);  // an instance nothing went into is not left behind
      ReleaseTower(&instance);
      return;
    }
    const Tower* instance = InstanceFor(package, parse);
    if (instance && SetSymbolDesignator(symbol, package, instance, kPackageWithoutAsking, parse.gates))
      packagedAny = true;
  }

 private:
  // The package of the library item, from the run's cache or loaded; null
  // when it cannot be loaded or the symbol does not fit it.
  const Tower* PackageFor(const Tower* symbol, const std::string& library, const std::string& item) {
    for (const LoadedPackage& p : packages_) {
      if (pl3::EqualsNoCase(p.library, library) && pl3::EqualsNoCase(p.item, item))
        return IsSymbolCompatibleWithPackage(symbol, p.package) ? p.package : nullptr;
    }
    Tower* package = FilingSystem_OpenAndLoad(library.c_str(), item.c_str(), schematic_);
    if (!package) return nullptr;
    if (!IsSymbolCompatibleWithPackage(symbol, package)) {
      DropLoadedPackage(&package, FilingAlreadyOpen());
      return nullptr;
    }
    packages_.push_back({library, item, package});
    return package;
  }

  // The instance the run made for the attribute's instance name with the
  // gates still free, or a new one: a copy pasted twice does not put one
  // gate into one instance twice.
  const Tower* InstanceFor(const Tower* package, const PackageNameParse& parse) {
    const std::string name = parse.instanceName ? parse.instanceName : "";
    for (const CreatedInstance& c : instances_)
      if (pl3::EqualsNoCase(c.name, name) && GetPackageReference(c.instance) == NodeRefOf(TowerEntity(package)) &&
          GatesFree(c.instance, parse.gates))
        return c.instance;
    Tower* instance = NewPackageInstance(package);
    if (!instance) return nullptr;
    SetPinNetsFromMap(instance, parse.pinNets);
    instances_.push_back({name, instance});
    return instance;
  }

  static bool GatesFree(const Tower* instance, const StringEntry* gates) {
    for (const StringEntry* g = gates; g; g = g->next)
      if (!IsGateUnused(instance, g->text)) return false;
    return true;
  }

  static std::uint32_t GetPackageReference(const Tower* instance) {
    return ReadChildReference(instance, Type_PackageDefinitionRef);
  }

  const Tower* schematic_;
  std::vector<LoadedPackage> packages_;
  std::vector<CreatedInstance> instances_;
};

void FreeTowers(const std::vector<Tower*>& towers) {
  for (Tower* t : towers) FreeTower(t);
}

// Packages the symbol into the first instance of the package that takes
// it, else into a new one; 1 when packaged.
int PackageIntoFirstFreeInstance(const Tower* schematic, const Tower* symbol, const Tower* package) {
  const std::uint32_t ref = NodeRefOf(TowerEntity(package));
  const std::vector<Tower*> instances = ChildTowersOfCode(schematic, Type_PackageInstance);
  int done = 0;
  for (const Tower* instance : instances) {
    if (done || ReadChildReference(instance, Type_PackageDefinitionRef) != ref) continue;
    if (!MergeSymbolAndPackageAttributes(symbol, instance, PackagingInheritMode() | kMergeNeverAsk)) continue;
    if (!ShowPackagingProblems(symbol, package, instance, 0, nullptr)) continue;
    done = UpdateSymbolDesignator(symbol, package, instance, PackagingInheritMode() | kMergeNeverAsk);
  }
  FreeTowers(instances);
  if (done) return 1;
  Tower* instance = NewPackageInstance(package);
  if (!instance) return 0;
  done = UpdateSymbolDesignator(symbol, package, instance, kPackageWithoutAsking);
  if (!done) DeleteEntity(instance);
  ReleaseTower(&instance);
  return done;
}

// "Package All" for one symbol: its attribute's library package, loaded,
// packages it when it fits.
void PackageSymbolFromAttribute(const Tower* schematic, const Tower* symbol, const char* attributeName) {
  const char* value = GetUserAttributeValue(symbol, attributeName);
  const FoundPath found(value ? FindFilePathInText(value) : nullptr);
  if (!found) return;
  Tower* package = FilingSystem_OpenAndLoad(found->path, PackageItemPath(found->rest).c_str(), schematic);
  if (!package) return;
  const bool alreadyOpen = FilingAlreadyOpen();
  if (!IsSymbolCompatibleWithPackage(symbol, package)) {
    DropLoadedPackage(&package, alreadyOpen);
    return;
  }
  PackageIntoFirstFreeInstance(schematic, symbol, package);
  ReleaseTower(&package);
}

}  // namespace

std::vector<Tower*> ChildTowersOfCode(const Tower* parent, std::uint16_t code) {
  std::vector<Tower*> out;
  Tower* list = TowerEntity(parent) ? GetChildTower(parent, code) : nullptr;
  while (list && FindNextEntity(list)) out.push_back(DuplicateTower(list));
  ReleaseTower(&list);
  return out;
}

std::string PackageItemPath(const char* nameBelowLibrary) {
  std::string item;
  if (!nameBelowLibrary || nameBelowLibrary[0] != '\\') item += '\\';
  if (nameBelowLibrary) item += nameBelowLibrary;
  return item + "?package";
}

int AutoPackagePage(const Tower* page) {
  if (!Settings || Settings->AutoAnnotateSymbols == 0) return 0;
  Tower* schematic = SchematicOf(page);
  if (!schematic) return 1;
  const std::vector<Tower*> symbols = ChildTowersOfCode(page, Type_PlacedSchematicSymbol);
  bool packagedAny = false;
  {
    AutoPackageRun run(schematic);
    for (const Tower* symbol : symbols)
      if (IsPackageable(symbol)) run.PackageSymbol(symbol);
    packagedAny = run.packagedAny;
  }
  for (const Tower* symbol : symbols) DeleteAttributesOfKind(symbol, kAttributePackageName);
  FreeTowers(symbols);
  ReleaseTower(&schematic);
  if (packagedAny) ClearSchematicUndoHistory();
  RedrawActiveWindowView();
  RecordDesignChange();
  return 1;
}

int PackageSymbolsFromAttribute(const Tower* schematic, const char* attributeName) {
  const std::vector<Tower*> pages = ChildTowersOfCode(schematic, Type_Page);
  for (const Tower* page : pages) {
    const std::vector<Tower*> symbols = ChildTowersOfCode(page, Type_PlacedSchematicSymbol);
    for (const Tower* symbol : symbols)
      if (IsPackageable(symbol)) PackageSymbolFromAttribute(schematic, symbol, attributeName);
    FreeTowers(symbols);
  }
  FreeTowers(pages);
  RedrawActiveWindowView();
  RecordDesignChange();
  return 1;
}
