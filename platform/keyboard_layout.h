// What the desktop's keyboard layout makes of the keys whose virtual key
// differs between layouts. The key left of 1 (scan code 0x29) is VK_OEM_3 on
// a US layout and most others; where its shifted character is "¬" (a UK or
// Irish layout) the desktop gives it VK_OEM_8 (0xDF) instead. The real-window
// backend reads the layout at start and whenever the desktop changes it; the
// key's name and MapVirtualKey follow, so a key binding of 0xDF reads as the
// key that gives it ("`"), and a layout without such a key has none.
#pragma once

namespace pl3 {

// VK_OEM_3 or VK_OEM_8: the virtual key of the key left of 1. A change is
// posted to every top-level window as WM_INPUTLANGCHANGE, so that what shows
// key names (the menus' shortcut texts) can name the keys anew.
void SetLayoutGraveKey(int vk);
int LayoutGraveKey();

}  // namespace pl3
