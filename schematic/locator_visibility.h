// Which attribute locators a schematic window shows: the test the tower walk
// applies to every attribute locator of a schematic page before it draws or
// acts on it.
#pragma once

struct Tower;

// While non-zero every locator is shown (box computations that must count
// hidden locators raise it around their walk).
extern int ShowAllLocators;

// 1 when the attribute locator t stands on is shown, by its locator kind:
// Pin Number and Pin Name when the owner has such an attribute, Designator
// when the owner is packaged, Value when the owner (or its package) has a
// VALUE user attribute, Graphic Net Name always, User when the locator names
// an attribute that its owner (a page, or a symbol or its package) has,
// Display Global Nets when the owner's package has package pins or the
// locator carries its own net text, and any other kind when the attribute it
// shows exists.
int IsSchematicLocatorShown(Tower* locator);
// Installs the test in the walk's handler table.
void RegisterSchematicWalkHandlers();
