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
int ReportUnusedPackages(const Tower*) { return nettest::PackageNets().unused; }
