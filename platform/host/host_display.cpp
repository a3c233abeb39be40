// A display that goes away under the running program (the X server ends or
// its connection breaks). Xlib's own answer to a broken connection is to
// print a line and end the process from inside the failed call; the exit
// handlers then try to close the window over the dead connection and wait
// for an answer that never comes, or crash. Here the loss is caught first:
// the program ends through its exit handlers, which leave the window, the
// renderer and SDL to the lost display instead of tearing them down.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_internal.h"

namespace {

volatile std::sig_atomic_t lost = 0;

// Xlib's handler of a broken connection: int handler(Display*). It must
// not return (Xlib would end the process itself).
int on_connection_lost(void* /*display*/) {
  if (lost != 0) _exit(hostimpl::kDisplayLostExitCode);  // lost again while ending
  lost = 1;
  std::fprintf(stderr, "host: the display is gone (its connection broke); the program ends\n");
  std::fflush(stderr);
  std::exit(hostimpl::kDisplayLostExitCode);
}

using IoErrorHandler = int (*)(void*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

}  // namespace

namespace hostimpl {

bool display_lost() { return lost != 0; }

void watch_display() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL loads Xlib itself; the handler goes into that same library.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set != nullptr) set(on_connection_lost);
  dlclose(xlib);  // SDL still holds it
}

}  // namespace hostimpl
