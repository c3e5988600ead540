// What the toolbars' pop-up menu needs of the docking panes: one item per
// pane, with its caption and whether it is shown, and showing or hiding it.
#pragma once

// Pane `index` (from 0) of the docking framework: false past the last.
bool Docking_PaneMenuItem(int index, const char** caption, bool* shown);
// Shows a hidden pane or hides a shown one.
void Docking_TogglePaneShown(int index);
