// The start benchmark's peer: the least an SDL program does to show a
// window of the frame's size with its own pixels, under the same hints the
// program's window backend sets. It runs until SIGTERM ends it or its window
// is closed.
#include <SDL.h>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Start peer", 40, 40, 768, 576, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_ShowWindow(window);
  if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
    SDL_UpdateWindowSurface(window);
  }
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
