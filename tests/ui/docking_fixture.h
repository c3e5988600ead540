// A headless docking host for the framework's tests: a frame-like host
// window with a 1000 x 600 client, the channel bars, a document area and
// the frame's nine panes, each with a client that records the messages it
// is sent.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/user.h"
#include "ui/docking_panes.h"

namespace dockingtest {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message 1024 and up a client or the host was sent, in order.
std::vector<Received>& Journal();

// The frame's panes in its creation order: id and caption.
inline constexpr std::pair<std::uint32_t, const char*> kFramePanes[9] = {
    {2, "Workspace"}, {0, "System Console"}, {1, "Diagram Console"}, {3, "Component Bin"}, {4, "Layers"},
    {5, "Grids"},     {6, "Info"},           {8, "Spice Console"},   {10, "Tools"}};

class DockingHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  DockingPane* Pane(std::uint32_t id) { return Docking_FindPaneById(id); }
  // The frame's default arrangement, laid out in the host's client rectangle.
  void BuildDefault();
  // A child window's rectangle in the host's client coordinates.
  RECT InHost(HWND window);

  HWND host = nullptr;
  HWND mdi = nullptr;
  DockingPane* document = nullptr;
  RECT area{0, 0, 1000, 600};
};

}  // namespace dockingtest
