// The "Layers" pane's control ("LAYERCONTROLCLASS"): the active editor's
// layers in an owner-drawn virtual report list with the columns "Name",
// "Visible", "Solo", "Colour" and "Key", where the user shows, hides and
// solos layers. The frame registers the class through app/ui_seams.h.
#pragma once
#include "app/ui_seams.h"
#include "platform/user.h"

constexpr char kLayerControlClass[] = "LAYERCONTROLCLASS";
// Messages of the control: rebuild for a window state (lParam, may be null)
// and repaint. Escape sends kLayerControlEscape (wParam 27) to the parent.
constexpr UINT kLayerControlRebuild = 1030;
constexpr UINT kLayerControlRepaint = 1031;
constexpr UINT kLayerControlEscape = 1028;
// The list view inside the control.
constexpr int kLayerControlListId = 1;

enum LayerColumn : int {
  LayerColumn_Name = 0,
  LayerColumn_Visible = 1,
  LayerColumn_Solo = 2,
  LayerColumn_Colour = 3,
  LayerColumn_Key = 4,
  kLayerColumnCount = 5,
};
