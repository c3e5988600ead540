#pragma once
// Declarations name the stand-ins without defining them.
void DrawMarker(HWND window, Point* at);
int CountItems(HWND window, int kind);
namespace pl3 {
void ShowPath(const char* path);
}
