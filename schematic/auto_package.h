// Packaging symbols without the pop-up: after a paste, from the package-name
// attribute (kind 18) a copied packaged symbol carries, and by "Package All"
// (2404), from a user attribute naming a library package.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"

struct Tower;

// The user attribute "Package All" reads.
constexpr char kDefaultPackageAttribute[] = "DEFAULT_PACKAGE";

// Every child of the code under the parent, each on a Tower of its own that
// the caller frees (newest first, as the store runs them).
std::vector<Tower*> ChildTowersOfCode(const Tower* parent, std::uint16_t code);
// The item path of the library package a name names below its library file:
// the name after a backslash, then "?package" ("\7400" gives "\7400?package").
std::string PackageItemPath(const char* nameBelowLibrary);
// How a copied symbol names the package definition it was packaged from
// (the first group of its package-name attribute): the definition's library
// file below the library folder (else whole), then its item path.
std::string PackageReferencePath(const Tower* definition);
// Packages the page's unpackaged ordinary symbols from their package-name
// attributes, then deletes every such attribute on the page. 0 at once when
// AutoAnnotateSymbols is off, else 1.
int AutoPackagePage(const Tower* page);
// Why "Package All" left an unpackaged symbol as it was.
enum class PackageAllOutcome {
  Packaged,
  NoAttribute,    // the symbol has no attribute of the name
  NoLibraryFile,  // its value names no existing file
  NoPackage,      // the file gave no package of the name
  DoesNotFit,     // the package does not fit the symbol
  NotTaken,       // no instance of the package took it
};
// A symbol left unpackaged: its definition's name, its page and the point it
// is marked at, why, and what its attribute named (the value as typed, the
// library file in the program's form, the package's name).
struct PackageAllMiss {
  std::string symbol;
  std::uint32_t page = 0;
  pl3::Point at{};
  PackageAllOutcome why = PackageAllOutcome::Packaged;
  std::string value, library, package;
};

// Packages every unpackaged ordinary symbol of every page whose user
// attribute of the name (in any case) names a library package ("library
// file\package", "/" as good as "\"): into the first instance of that
// package it fits, else a new one. The symbols left, page by page, go to
// `left` when given. Returns 1.
int PackageSymbolsFromAttribute(const Tower* schematic, const char* attributeName,
                                std::vector<PackageAllMiss>* left = nullptr);
// The unpackaged ordinary symbols of every page: what "Package All" looks at.
int CountPackageableSymbols(const Tower* schematic);
// The line that tells the designer why the symbol was left: '"RES" on page 1
// was not packaged: it has no DEFAULT_PACKAGE attribute.'
std::string PackageAllMissText(const PackageAllMiss& miss, const char* attributeName);
