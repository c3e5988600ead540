// Steps the tests that run the whole program in-process share.
#pragma once
#include <cstdlib>
#include <string>

#include "app/frame_window.h"
#include "app/win_main.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "store/tower.h"

namespace pl3test {

// The tracks directly under a design.
inline int CountTracks(const Tower* design) {
  Tower* tracks = GetChildTower(design, Type_Track);
  int n = 0;
  while (tracks && FindNextEntity(tracks)) ++n;
  ReleaseTower(&tracks);
  return n;
}

// Writes a project with the board generator (`arguments` after the file, as
// "write" or "board" take them); false when it failed.
inline bool GenerateProject(const char* generator, const std::string& command, const std::string& project,
                            const std::string& arguments) {
  const std::string line = std::string(generator) + " " + command + " '" + project + "' " + arguments + " >/dev/null";
  return std::system(line.c_str()) == 0;
}

// A first start, closed as soon as its frame is ready: it writes the
// configuration a later start looks for, so that one asks nothing. True when
// the program ended with 0.
inline bool StartOnce() {
  FrameReadyHook = [](HWND frame) { PostMessageA(frame, WM_CLOSE, 0, 0); };
  char none[] = "";
  return WinMain(nullptr, nullptr, none, SW_SHOW) == 0;
}

}  // namespace pl3test
