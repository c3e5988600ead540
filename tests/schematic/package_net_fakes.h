// What the fakes of tests/schematic/package_net_fakes.cpp answer and count.
#pragma once

namespace nettest {
struct PackageNetFake {
  int globalResult = 1;  // CheckPackageGlobalNets' answer
  int globalChecks = 0;
  int unused = 0;        // ReportUnusedPackages' answer
};
PackageNetFake& PackageNets();
}  // namespace nettest
