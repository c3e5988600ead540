// Writes the package item fuzz target's seeds into the folder named on the
// command line: a package of two gates with a global-net pin listing two pads
// and its function table, and the broken ones the target must survive: two
// pins naming one pad, a pin whose gate names are empty, a pin without a Pin
// Number, a function table without functions, and a package without pins.
// Each file is the choice byte, then the item stream.
#include <cstdio>
#include <string>
#include <vector>

#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "schematic/package_records.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

struct Pin {
  const char* number;  // null: no Pin Number
  const char* function;
  std::vector<const char*> gates;
  const char* net;
};

void Attribute(const Tower* owner, std::uint32_t kind, const char* value) {
  Tower* a = InsertAttributeWithId(owner, kind, value, 0, 0);
  ReleaseTower(&a);
}

Tower* Package(const std::vector<Pin>& pins, const std::vector<const char*>& functions, bool table) {
  Tower* package = NewTower(0);
  LastLevel(package).typeCode = Type_PackageDefinition;
  InsertAtLastLevel(package, 0);
  for (const Pin& p : pins) {
    Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
    if (p.number) Attribute(pin, 1, p.number);
    if (p.function) Attribute(pin, 5, p.function);
    for (const char* gate : p.gates) Attribute(pin, kAttributeGateName, gate);
    if (p.net) Attribute(pin, 8, p.net);
    ReleaseTower(&pin);
  }
  if (table) {
    Tower* t = InsertEmptyEntity(package, Type_FunctionTable);
    for (const char* f : functions) Attribute(t, 5, f);
    ReleaseTower(&t);
  }
  Attribute(package, kAttributeDesignatorName, "U");
  Tower* name = SetUserAttribute(package, "NAME", "SEED");
  ReleaseTower(&name);
  return package;
}

bool Write(const std::string& folder, const char* name, std::uint8_t choice, Tower* package) {
  std::vector<std::uint8_t> bytes{choice};
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(package));
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  DeleteEntity(package);
  ReleaseTower(&package);
  std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  InitTowerStore();
  const std::string folder = argv[1];
  bool ok = Write(folder, "two_gates_and_a_global_net", 0,
                  Package({{"1", "IN", {"A"}, nullptr}, {"2", "OUT", {"A"}, nullptr}, {"3", "IN", {"B"}, nullptr},
                           {"4", "OUT", {"B"}, nullptr}, {"5,6", nullptr, {}, "GND"}},
                          {"IN", "OUT"}, true));
  ok = Write(folder, "two_pins_naming_one_pad", 7,
             Package({{"1", "IN", {"A"}, nullptr}, {"1", "OUT", {"A", "B"}, nullptr}}, {"IN"}, true)) && ok;
  ok = Write(folder, "empty_gate_names_and_no_pin_number", 30,
             Package({{"2", "IN", {"", ""}, nullptr}, {nullptr, "OUT", {"A"}, nullptr}, {"10", nullptr, {}, "VCC"}},
                     {}, true)) && ok;
  ok = Write(folder, "no_pins", 60, Package({}, {}, false)) && ok;
  return ok ? 0 : 1;
}
