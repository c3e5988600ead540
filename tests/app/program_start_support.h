// Steps the tests that run the whole program in-process share.
#pragma once
#include <cstdlib>
#include <functional>
#include <string>

#include "app/frame_window.h"
#include "app/win_main.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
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
// "write" or "board" take them), anew whatever stands there; false when it
// failed.
inline bool GenerateProject(const char* generator, const std::string& command, const std::string& project,
                            const std::string& arguments) {
  const std::string line =
      std::string(generator) + " --replace " + command + " '" + project + "' " + arguments + " >/dev/null";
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

// Runs the program from WinMain to its exit with the body run once the frame
// stands; each changed document is closed without saving (a No for each of
// `unsaved` questions). False when the program did not end with 0.
inline bool RunProgramWith(std::function<void(HWND)> body, int unsaved = 4) {
  static std::function<void(HWND)> run;
  static int answers;
  run = std::move(body);
  answers = unsaved;
  FrameReadyHook = [](HWND frame) {
    run(frame);
    pl3::ClearDialogHooks();
    for (int i = 0; i < answers; ++i) pl3::PushButtonAnswer(IDNO);
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  const bool ended = WinMain(nullptr, nullptr, line, SW_SHOW) == 0;
  FrameReadyHook = nullptr;
  run = nullptr;
  return ended;
}

}  // namespace pl3test
