// Waiting for the window backend's next event on X.
//
// SDL's own wait wakes itself by sending a message, on a second connection
// to the server, to the newest of the program's windows whenever it queues an
// event. The program then often destroys that window at once (a menu, a box or
// a dialog that the event closed), and the server, serving its clients in its
// own order, may carry out the destruction before the message: a BadWindow
// then names a window the program no longer has. So on X the backend waits
// on the connection itself and SDL's wait never runs.
// Kept apart because Xlib's macros (None, Bool, Status...) clash with the
// platform's own names.
#include <poll.h>

#include "platform/x11_window_info.h"

namespace pl3 {

// -1 when the window is not on X (the caller waits as SDL does), else 1 when
// input is there, or 0 when the time ran out, a signal came first or `wakeFd`
// (when not -1) became readable (the message loop then looks at what the
// signal asked for, or takes the calls another thread handed over).
int WaitForX11Input(SDL_Window* window, int timeoutMs, int wakeFd) {
  SDL_SysWMinfo info;
  if (!X11WindowInfo(window, info)) return -1;
  Display* display = info.info.x11.display;
  // Sends what is buffered and takes in what has come: events read while
  // answering some earlier request wait in the library, not on the socket.
  if (XEventsQueued(display, QueuedAfterFlush) > 0) return 1;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  if (poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs) <= 0) return 0;
  return (fds[0].revents & POLLIN) ? 1 : 0;
}

}  // namespace pl3
