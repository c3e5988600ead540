// Packaging without the pop-up: from the package-name attribute of pasted
// symbols (AutoPackagePage) and from a user attribute naming a library
// package ("Package All", PackageSymbolsFromAttribute).
#include "schematic/auto_package.h"

#include <algorithm>
#include <memory>

#include "app/settings_block.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/design_walks.h"
#include "objects/file_paths.h"
#include "objects/view_seams.h"
#include "platform/kernel_files.h"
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
    const Tower* package = PackageFor(symbol, parse.path, found->path, PackageItemPath(found->rest));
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
  const Tower* PackageFor(const Tower* symbol, const char* reference, const std::string& library,
                          const std::string& item) {
    for (const LoadedPackage& p : packages_) {
      if (pl3::EqualsNoCase(p.library, library) && pl3::EqualsNoCase(p.item, item))
        return IsSymbolCompatibleWithPackage(symbol, p.package) ? p.package : nullptr;
    }
    // A copy names the package its original was packaged from: the
    // schematic holding it already, each paste does not load it once more.
    if (Tower* held = HeldDefinition(symbol, reference)) {
      packages_.push_back({library, item, held});
      return held;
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

  // The schematic's package definition that the reference names and the
  // symbol fits, or null.
  Tower* HeldDefinition(const Tower* symbol, const char* reference) const {
    Tower* held = nullptr;
    for (Tower* definition : ChildTowersOfCode(schematic_, Type_PackageDefinition)) {
      if (!held && pl3::EqualsNoCase(PackageReferencePath(definition), reference) &&
          IsSymbolCompatibleWithPackage(symbol, definition))
        held = DuplicateTower(definition);
      FreeTower(definition);
    }
    return held;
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
// packages it when it fits. The name of the attribute is matched in any
// case: the user types it. `miss` says what the attribute named and why
// the symbol was left, when it was.
PackageAllOutcome PackageSymbolFromAttribute(const Tower* schematic, const Tower* symbol, const char* attributeName,
                                             PackageAllMiss* miss) {
  const char* value = GetUserAttributeValueAnyCase(symbol, attributeName);
  if (!value) return PackageAllOutcome::NoAttribute;
  miss->value = value;
  const FoundPath found(FindFilePathInText(value));
  if (!found) return PackageAllOutcome::NoLibraryFile;
  miss->library = found->path;
  miss->package = found->rest[0] == '\\' ? found->rest + 1 : found->rest;
  Tower* package = FilingSystem_OpenAndLoad(found->path, PackageItemPath(found->rest).c_str(), schematic);
  if (!package) return PackageAllOutcome::NoPackage;
  const bool alreadyOpen = FilingAlreadyOpen();
  if (!IsSymbolCompatibleWithPackage(symbol, package)) {
    DropLoadedPackage(&package, alreadyOpen);
    return PackageAllOutcome::DoesNotFit;
  }
  const int done = PackageIntoFirstFreeInstance(schematic, symbol, package);
  ReleaseTower(&package);
  return done ? PackageAllOutcome::Packaged : PackageAllOutcome::NotTaken;
}

// How a person finds a symbol that has no designator yet: by its
// definition's name.
std::string SymbolKindName(const Tower* definition) {
  const char* name = definition ? GetNewestChildText(definition, Type_FileName) : nullptr;
  return name && *name ? name : "?";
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

int PackageSymbolsFromAttribute(const Tower* schematic, const char* attributeName, std::vector<PackageAllMiss>* left) {
  const std::vector<Tower*> pages = ChildTowersOfCode(schematic, Type_Page);
  const std::size_t before = left ? left->size() : 0;
  for (const Tower* page : pages) {
    const std::vector<Tower*> symbols = ChildTowersOfCode(page, Type_PlacedSchematicSymbol);
    for (const Tower* symbol : symbols) {
      if (!IsPackageable(symbol)) continue;
      PackageAllMiss miss;
      miss.why = PackageSymbolFromAttribute(schematic, symbol, attributeName, &miss);
      if (miss.why == PackageAllOutcome::Packaged || !left) continue;
      Tower* definition = GetSymbolDefinition(symbol);
      miss.symbol = SymbolKindName(definition);
      miss.at = PlacedSymbolSpot(symbol, definition);
      ReleaseTower(&definition);
      miss.page = GetPageNumber(page);
      left->push_back(std::move(miss));
    }
    FreeTowers(symbols);
  }
  FreeTowers(pages);
  // The report reads page by page, whatever order the store keeps them in.
  if (left)
    std::stable_sort(left->begin() + static_cast<std::ptrdiff_t>(before), left->end(),
                     [](const PackageAllMiss& a, const PackageAllMiss& b) { return a.page < b.page; });
  RedrawActiveWindowView();
  RecordDesignChange();
  return 1;
}

int CountPackageableSymbols(const Tower* schematic) {
  int count = 0;
  const std::vector<Tower*> pages = ChildTowersOfCode(schematic, Type_Page);
  for (const Tower* page : pages) {
    const std::vector<Tower*> symbols = ChildTowersOfCode(page, Type_PlacedSchematicSymbol);
    for (const Tower* symbol : symbols) count += IsPackageable(symbol) ? 1 : 0;
    FreeTowers(symbols);
  }
  FreeTowers(pages);
  return count;
}

std::string PackageAllMissText(const PackageAllMiss& miss, const char* attributeName) {
  std::string text = "\"" + miss.symbol + "\" on page " + std::to_string(miss.page) + " was not packaged: ";
  const std::string library = "\"" + pl3::DisplayPath(miss.library) + "\"";
  const std::string package = "\"" + miss.package + "\"";
  switch (miss.why) {
    case PackageAllOutcome::NoAttribute: return text + "it has no " + attributeName + " attribute.";
    case PackageAllOutcome::NoLibraryFile:
      return text + "its " + attributeName + " \"" + miss.value + "\" names no library file.";
    case PackageAllOutcome::NoPackage: return text + "the library " + library + " has no package " + package + ".";
    case PackageAllOutcome::DoesNotFit:
      return text + "the package " + package + " of " + library + " does not fit it.";
    case PackageAllOutcome::NotTaken:
      return text + "no instance of the package " + package + " of " + library + " could take it.";
    case PackageAllOutcome::Packaged: break;
  }
  return text;
}
