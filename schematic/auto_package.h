// Packaging symbols without the pop-up: after a paste, from the package-name
// attribute (kind 18) a copied packaged symbol carries, and by "Package All"
// (2404), from a user attribute naming a library package.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Tower;

// The user attribute "Package All" reads.
constexpr char kDefaultPackageAttribute[] = "DEFAULT_PACKAGE";

// Every child of the code under the parent, each on a Tower of its own that
// the caller frees (newest first, as the store runs them).
std::vector<Tower*> ChildTowersOfCode(const Tower* parent, std::uint16_t code);
// The item path of the library package a name names below its library file:
// the name after a backslash, then "?package" ("\7400" gives "\7400?package").
std::string PackageItemPath(const char* nameBelowLibrary);
// Packages the page's unpackaged ordinary symbols from their package-name
// attributes, then deletes every such attribute on the page. 0 at once when
// AutoAnnotateSymbols is off, else 1.
int AutoPackagePage(const Tower* page);
// Packages every unpackaged ordinary symbol of every page whose user
// attribute of the name names a library package: into the first instance of
// that package it fits, else a new one. Returns 1.
int PackageSymbolsFromAttribute(const Tower* schematic, const char* attributeName);
