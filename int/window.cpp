#include "int/window.h"

#include <cstdio>
#include <cstdlib>

#include "files/db.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

struct VideoMode {
  int width;
  int height;
  WinModeFunc func;
};

constexpr VideoMode kVideoModes[] = {
    {320, 200, init_mode_320_200},      {640, 480, init_mode_640_480},
    {640, 240, init_mode_unsupported},  {320, 400, init_mode_320_400},
    {640, 200, init_mode_unsupported},  {640, 400, init_mode_640_400},
    {800, 300, init_mode_unsupported},  {800, 600, init_mode_800_600},
    {1024, 384, init_mode_unsupported}, {1024, 768, init_mode_1024_768},
    {1280, 512, init_mode_unsupported}, {1280, 1024, init_mode_1280_1024},
};

int screen_width = 0;
int screen_height = 0;

}  // namespace

// interim: only the platform start-up and its error texts until the managed windows are built.
void windowInit(int mode, int flags) {
  if (mode < 0 || mode >= static_cast<int>(sizeof(kVideoModes) / sizeof(kVideoModes[0]))) mode = 1;
  const VideoMode& video = kVideoModes[mode];
  screen_width = video.width;
  screen_height = video.height;
  svga_set_mmx(1);
  int result = win_init(video.func, svga_exit, flags);
  if (result == 0) {
    text_set_font(100);
    return;
  }
  char message[128];
  switch (result) {
    case 1:
      snprintf(message, sizeof(message), "Error initializing video mode %dx%d\n", video.width,
               video.height);
      break;
    case 2:
      snprintf(message, sizeof(message), "Not enough memory to initialize video mode\n");
      break;
    case 3:
      snprintf(message, sizeof(message), "Couldn't find/load text fonts\n");
      break;
    case 4:
      snprintf(message, sizeof(message), "Attempt to initialize window system twice\n");
      break;
    case 5:
      snprintf(message, sizeof(message), "Window system not initialized\n");
      break;
    case 6:
      snprintf(message, sizeof(message), "Current windows are too big for new resolution\n");
      break;
    case 7:
      snprintf(message, sizeof(message), "Error initializing default database.\n");
      break;
    case 8:
      exit(1);
    case 9:
      snprintf(message, sizeof(message), "Program already running.\n");
      break;
    case 10:
      snprintf(message, sizeof(message), "Program title not set.\n");
      break;
    case 11:
      snprintf(message, sizeof(message), "Failure initializing input devices.\n");
      break;
    default:
      snprintf(message, sizeof(message), "Unknown error code %d\n", result);
      break;
  }
  win_error_box(message);
  exit(1);
}

// interim: only the platform shutdown until the managed windows are built.
void windowExit() {
  db_exit();
  win_exit();
}

// interim: the size kept by windowInit.
int windowGetScreenWidth() { return screen_width; }

// interim: the size kept by windowInit.
int windowGetScreenHeight() { return screen_height; }
