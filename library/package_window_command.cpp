// The frame's way to a package window (app/frame_hub_seams.h): New Schematic
// Package and an opened package item. A file of its own: the frame's tests
// fake it.
#include "app/frame_hub_seams.h"
#include "library/package_editor.h"

HWND CreatePackageWindow(HINSTANCE instance) { return NewPackageWindow(instance); }
