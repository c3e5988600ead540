// The start of a check program that drives the SDL backend on its invisible
// driver: false (after saying why) when the backend cannot start here, and the
// program then ends with 77, ctest's "skipped".
#pragma once
#include <cstdio>
#include <cstdlib>

#include "platform/user.h"

inline bool StartInvisibleSdlBackend() {
  setenv("PL3_BACKEND", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (pl3::StartWindowBackend()) return true;
  std::puts("skipped: the SDL backend does not start here");
  return false;
}
