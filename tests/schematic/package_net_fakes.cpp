// Fakes of the package side of the net check run: counted calls, set answers.
#include "package_net_fakes.h"

#include "schematic/package_net_seams.h"

namespace nettest {
PackageNetFake& PackageNets() {
  static PackageNetFake fake;
  return fake;
}
}  // namespace nettest

int CheckPackageGlobalNets(HWND, SchematicNetList*, const Tower*) {
  ++nettest::PackageNets().globalChecks;
  return nettest::PackageNets().globalResult;
}
std::uint32_t ReportUnusedPackages(const Tower*) {
  return static_cast<std::uint32_t>(nettest::PackageNets().unused);
}
