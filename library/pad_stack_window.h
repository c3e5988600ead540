// The pad-stack editor: the MDI child "PAD_STACK_CHILD" (document kind 8) in
// which one pad stack is built from shapes on its pad layers, with holes and
// slots; plated through or surface mount, and shapes dropped from the
// project tree onto a layer chosen from a pop-up.
#pragma once
#include <cstdint>

#include "platform/user.h"

struct CurrentWindowData;
struct Tower;

extern ATOM PadStackWindowClass;

// Layer codes of a pad stack's layer entries (111).
constexpr std::uint8_t kPadLayerTopCopper = 1;
constexpr std::uint8_t kPadLayerInnerCopper = 2;
constexpr std::uint8_t kPadLayerBottomCopper = 32;
constexpr std::uint8_t kPadLayerTopResist = 34;
constexpr std::uint8_t kPadLayerBottomResist = 35;
constexpr std::uint8_t kPadLayerPasteMask = 36;
constexpr std::uint8_t kPadLayerOther = 37;

// Registers "PAD_STACK_CHILD" (own DC, 4 bytes of window extra, the 16 x 16
// icon 1334, no cursor, brush or menu) and keeps the atom.
ATOM RegisterPadStackWindowClass(HINSTANCE instance);
// The frame's new-pad-stack command: "Create New Padstack", then a window
// titled "New Pad Stack"; null when cancelled.
HWND NewPadStackWindow(HINSTANCE instance);
LRESULT CALLBACK PadStackWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's WM_COMMAND handler; 0.
LRESULT PadStackCommand(HWND window, WPARAM wParam);
// The block active with its view in the drawing globals, its surface-mount
// byte as the kind's option record, the extents box at its default.
void MakePadStackWindowCurrent(CurrentWindowData* block);

// The layer code a layer-shape command places on, or 0 when the pad stack's
// kind has no such layer (inner, bottom copper and bottom resist are plated
// through only, paste mask surface mount only).
std::uint8_t PadStackCommandLayer(UINT id, bool surfaceMount);
// The copper reach of the pad stack's layer entries: code 1 counts as the top
// copper layer, 2 as the one below it, 32 as the bottom one; other codes are
// not copper. low starts at 255 and high at 0, so low > high means no copper.
void GetPadStackLayerSummary(const Tower* padStack, std::uint8_t top, std::uint8_t bottom, std::uint8_t* low,
                             std::uint8_t* high);
