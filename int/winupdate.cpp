/*
 * Runs the frame's steps for the script windows and hands movie and widget requests on to their
 * own modules. Functions that start a movie or add a widget put in the handle of the current
 * window, while those that take a region or field id pass it on unchanged. The movie module
 * reports success as 0, which is turned into 1 here.
 */
#include "int/winupdate.h"

#include "int/mousemgr.h"
#include "int/window.h"
#include "int/winregion.h"
#include "sound/movie.h"

int windowUpdate() {
  movieUpdate();
  mouseManagerAnimate();
  windowCheckMouse();
  return win_draw_update_regions();
}

int windowSetMovieFlags(int flags) { return movieSetFlags(flags) == 0 ? 1 : 0; }

int windowPlayMovie(const char* file) {
  return moviePlay(windowGetCurrentHandle(), file) == 0 ? 1 : 0;
}

int windowPlayMovieRect(const char* file, int x, int y, int width, int height) {
  return moviePlayRect(windowGetCurrentHandle(), file, x, y, width, height) == 0 ? 1 : 0;
}

void windowStopMovie() { movieStop(); }

int windowAddTextRegion(int x, int y, int width, int font, int alignment, int colour,
                        int background) {
  const int window = windowGetCurrentHandle();
  // Without a current window the handle is -1, and the same value tells the caller that no region
  // was made.
  if (window == -1) return -1;
  return win_add_text_region(window, x, y, width, font, alignment, colour, background);
}

int windowPrintTextRegion(int region, const char* text) {
  return win_print_text_region(region, text);
}

int windowDrawTextRegion(int region) { return win_draw_text_region(region); }

int windowDeleteTextRegion(int region) { return win_delete_text_region(region); }

int windowSetTextRegionAttributes(int region, int font, int alignment, int colour, int background) {
  return win_set_text_region_attributes(region, font, alignment, colour, background);
}

int windowAddInputField(int textRegion, char* buffer, int maximum, InputChangeFunc change) {
  return win_add_input_field(textRegion, buffer, maximum, change);
}

int windowSetInputFieldCallback(int field, InputDeleteFunc func, int data) {
  return win_set_input_field_callback(field, func, data);
}

int windowDeleteInputField(int field) {
  // A given field needs no current window. With -1 the result is 1 whenever there is a window,
  // even if it held no fields.
  if (field != -1) return win_delete_input_field(field);
  const int window = windowGetCurrentHandle();
  if (window == -1) return 0;
  win_delete_input_fields(window);
  return 1;
}
