/*
 * Sets mouse cursors by name, keeping loaded images in a cache and showing remapped copies of
 * them. A request searches the cache first; on a miss it loads an image or reads a definition
 * file, stores the result and hands it to the platform mouse. The two setters that read definition
 * files call each other, depending on whether the first line announces an animation. Static
 * cursors share one displayed copy, while an animation owns a copy of each frame and moves at most
 * one frame per mouseManagerAnimate call. The index of the entry last found or filled tells the
 * remapping calls which cursor is current.
 */
#include "int/mousemgr.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "int/datafile.h"
#include "int/memdbg.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/mouse.h"

namespace {

constexpr const char* kModule = "mousemgr.cpp";
// Zero, so the zero-initialised cache starts with its entries free.
constexpr int kFree = 0;
constexpr int kDefaultUnits = 1000;
constexpr int kTransparent = 0;
constexpr size_t kNameSize = kMouseNameMax + 1;

struct StaticCursor {
  uint8_t* pixels;  // as loaded
  int hot_x;
  int hot_y;
  int width;
  int height;
};

// The four arrays have count elements each. Keeping sources beside frames lets a frame be rebuilt
// for another palette.
struct AnimatedCursor {
  uint8_t** frames;   // the remapped copies shown
  uint8_t** sources;  // as loaded
  int* hot_x;
  int* hot_y;
  int width;  // every frame's
  int height;
  float duration;  // seconds for the whole ring of frames
  // Clock reading from which the next step may be taken, in the units of time_func.
  uint32_t next_time;
  int direction;  // +1 or -1
  uint8_t target;
  uint8_t count;
  uint8_t current;
};

// Owns data, whose real type follows from type: a StaticCursor or an AnimatedCursor.
struct CacheEntry {
  void* data;
  int type;
  uint8_t palette[kDatafilePaletteSize];
  // Value of the insertion counter when the entry was filled; a later lookup does not renew it.
  int age;
  char name[kNameSize];
  char alias[kNameSize];
};

const char* identity_name(const char* name) { return name; }
uint32_t default_time() { return get_time(); }
int default_units() { return kDefaultUnits; }

CacheEntry cache[kMouseCacheSize];
int insertions = 0;
int last_entry = -1;  // the entry last found or filled
// Pixels of the static cursor on the screen, null while an animation is shown. They belong to no
// cache entry, so evicting the entry leaves them valid.
uint8_t* static_copy = nullptr;
bool animating = false;
AnimatedCursor* current_anim = nullptr;
// Points into a cache entry's palette; it is not a copy.
const uint8_t* current_palette = nullptr;
MouseNameMangler name_mangler = identity_name;
MouseTimeFunc time_func = default_time;
MouseUnitsFunc units_func = default_units;

// Compares just the 31 characters that copy_name keeps, so a longer name still matches its cut
// form in the cache.
bool same_name(const char* a, const char* b) { return strncasecmp(a, b, kMouseNameMax) == 0; }

void copy_name(char* to, const char* from) {
  std::strncpy(to, from, kMouseNameMax);
  // strncpy writes no terminator when the name has 31 characters or more.
  to[kMouseNameMax] = 0;
}

// The hook's answer may live in a buffer of its own that the next call
// reuses: it is copied at once.
void map_name(const char* name, char* out, size_t size) {
  const char* mapped = name_mangler(name);
  std::snprintf(out, size, "%s", mapped != nullptr ? mapped : name);
}

bool has_mou_extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && strcasecmp(dot + 1, "mou") == 0;
}

bool begins_with_anim(const char* line) { return strncasecmp(line, "anim", 4) == 0; }

uint8_t* load_image(const char* file, int* width, int* height) {
  char mapped[FILENAME_MAX];
  map_name(file, mapped, sizeof(mapped));
  return datafileLoadImageRaw(mapped, width, height);
}

// The caller owns the result. Remapping works in place, so it is done on a copy and the loaded
// pixels stay reusable.
uint8_t* remapped_copy(const uint8_t* pixels, int width, int height, const uint8_t* palette) {
  const size_t size = static_cast<size_t>(width) * height;
  uint8_t* copy = static_cast<uint8_t*>(intmemMalloc(size, kModule, __LINE__));
  std::memcpy(copy, pixels, size);
  datafileRemapImage(copy, palette, width, height);
  return copy;
}

// Also takes a partly read animation: new_animation zeroes the pointer arrays, so frames that were
// not reached are null and skipped.
void free_animation(AnimatedCursor* anim) {
  for (int i = 0; i < anim->count; i++) {
    if (anim->frames[i] != nullptr) intmemFree(anim->frames[i], kModule, __LINE__);
    if (anim->sources[i] != nullptr) intmemFree(anim->sources[i], kModule, __LINE__);
  }
  intmemFree(anim->frames, kModule, __LINE__);
  intmemFree(anim->sources, kModule, __LINE__);
  intmemFree(anim->hot_x, kModule, __LINE__);
  intmemFree(anim->hot_y, kModule, __LINE__);
  intmemFree(anim, kModule, __LINE__);
}

// Works on a free entry too, where it just clears the fields again; mouseManagerExit relies on
// that.
void free_entry(CacheEntry& entry) {
  if (entry.type == kMouseStatic) {
    StaticCursor* s = static_cast<StaticCursor*>(entry.data);
    intmemFree(s->pixels, kModule, __LINE__);
    intmemFree(s, kModule, __LINE__);
  } else if (entry.type == kMouseAnimated) {
    AnimatedCursor* anim = static_cast<AnimatedCursor*>(entry.data);
    if (anim == current_anim) {
      // Its frames are on the screen: the platform's arrow takes over until
      // the next cursor is set.
      mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0);
      current_anim = nullptr;
      animating = false;
    }
    free_animation(anim);
  }
  entry.data = nullptr;
  entry.type = kFree;
  entry.name[0] = 0;
  entry.alias[0] = 0;
}

// Matches the file name or the alias. A hit also becomes last_entry, so a lookup changes what
// mouseRemapCurrent acts on.
int find(const char* name) {
  for (int i = 0; i < kMouseCacheSize; i++) {
    const CacheEntry& e = cache[i];
    if (e.type == kFree) continue;
    if (same_name(e.name, name) || same_name(e.alias, name)) {
      last_entry = i;
      return i;
    }
  }
  return -1;
}

// Takes ownership of data and copies the palette. The slot is the entry with the same name, else
// the first free one, else the one inserted longest ago.
int insert(void* data, int type, const uint8_t* palette, const char* name) {
  int slot = -1;
  for (int i = 0; i < kMouseCacheSize; i++) {
    if (cache[i].type == kFree) {
      // The search goes on after a free slot, since a later entry may hold the same name and must
      // be replaced instead.
      if (slot < 0) slot = i;
    } else if (same_name(cache[i].name, name)) {
      free_entry(cache[i]);
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    // With 32 entries aged 0 to 31 the counter stands at 32: the entry aged 0 is freed and the new
    // one gets age 32.
    int oldest_age = insertions;
    for (int i = 0; i < kMouseCacheSize; i++) {
      if (cache[i].type != kFree && cache[i].age < oldest_age) {
        oldest_age = cache[i].age;
        slot = i;
      }
    }
    if (slot < 0) {
      debug_printf("Mouse cache overflow!!!!\n");
      std::exit(1);
    }
    free_entry(cache[slot]);
  }
  CacheEntry& e = cache[slot];
  e.type = type;
  std::memcpy(e.palette, palette, kDatafilePaletteSize);
  e.age = insertions++;
  copy_name(e.name, name);
  e.alias[0] = 0;
  e.data = data;
  last_entry = slot;
  return slot;
}

// Shows a static cursor with a hot spot: a fresh remapped copy replaces the
// old one only once the platform shows it.
void show_static(const CacheEntry& entry, int hot_x, int hot_y) {
  const StaticCursor* s = static_cast<const StaticCursor*>(entry.data);
  uint8_t* copy = remapped_copy(s->pixels, s->width, s->height, entry.palette);
  mouse_set_shape(copy, s->width, s->height, s->width, hot_x, hot_y, kTransparent);
  if (static_copy != nullptr) intmemFree(static_copy, kModule, __LINE__);
  static_copy = copy;
  current_palette = entry.palette;
  // Stops the stepping, so that mouseManagerAnimate does not draw a frame over the static cursor.
  animating = false;
}

void show_frame(const AnimatedCursor* anim) {
  const int k = anim->current;
  mouse_set_shape(anim->frames[k], anim->width, anim->height, anim->width, anim->hot_x[k],
                  anim->hot_y[k], kTransparent);
}

// Every frame has the record's size, so that it can be copied again.
void refresh_frame(AnimatedCursor* anim, int k, const uint8_t* palette) {
  // Starts from the loaded pixels, because remapping an already remapped copy would translate its
  // colours twice.
  std::memcpy(anim->frames[k], anim->sources[k], static_cast<size_t>(anim->width) * anim->height);
  datafileRemapImage(anim->frames[k], palette, anim->width, anim->height);
}

// Makes a cached animation the one shown; the static copy goes once a frame
// is on the screen.
void make_current(CacheEntry& entry) {
  AnimatedCursor* anim = static_cast<AnimatedCursor*>(entry.data);
  current_anim = anim;
  current_palette = entry.palette;
  // Only the frame about to be shown is remapped; the others follow as mouseManagerAnimate reaches
  // them.
  refresh_frame(anim, anim->current, entry.palette);
  show_frame(anim);
  if (static_copy != nullptr) {
    intmemFree(static_copy, kModule, __LINE__);
    static_copy = nullptr;
  }
  animating = true;
}

// The wait between two frames in the clock's units, kept within what an
// int holds whatever the file's duration says.
uint32_t frame_interval(const AnimatedCursor* anim) {
  // With 1000 units per second, 2 seconds and 8 frames give 1000 * 2 / 8 = 250 units.
  const double units = static_cast<double>(units_func()) * anim->duration / anim->count;
  // The negated test also catches NaN, besides zero and negative values. An interval of 0 allows a
  // step on every call.
  if (!(units > 0)) return 0;
  // mouseManagerAnimate reads the difference of two times as a signed 32-bit value, so a longer
  // wait would look as if it were already over.
  if (units >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<uint32_t>(units);
}

// Opens a definition file through the hook; null after the message.
XFile* open_definition(const char* name, const char* missing_format) {
  char mapped[FILENAME_MAX];
  map_name(name, mapped, sizeof(mapped));
  XFile* f = db_fopen(mapped, "rt");
  // The format must take one string; the message shows the name as requested, not as mapped.
  if (f == nullptr) debug_printf(missing_format, name);
  return f;
}

// The next line without its line end; false at the end of the file.
bool read_line(XFile* f, char* line) {
  if (db_fgets(line, kMouseLineMax, f) == nullptr) return false;
  line[std::strcspn(line, "\r\n")] = 0;
  return true;
}

// Splits "<image> <rest>" at its first space: the rest, or null.
char* split_at_space(char* line) {
  // "hand.pcx 3 4" becomes "hand.pcx", and the result points at "3 4" inside the same buffer.
  char* space = std::strchr(line, ' ');
  if (space == nullptr) return nullptr;
  *space = 0;
  return space + 1;
}

// The count must be 1 to 255, which mouseSetFrame checks. The zeroed arrays matter to read_frames
// and free_animation.
AnimatedCursor* new_animation(int count, float duration, int frame) {
  AnimatedCursor* anim =
      static_cast<AnimatedCursor*>(intmemCalloc(1, sizeof(AnimatedCursor), kModule, __LINE__));
  const size_t n = static_cast<size_t>(count);
  anim->frames = static_cast<uint8_t**>(intmemCalloc(n, sizeof(uint8_t*), kModule, __LINE__));
  anim->sources = static_cast<uint8_t**>(intmemCalloc(n, sizeof(uint8_t*), kModule, __LINE__));
  anim->hot_x = static_cast<int*>(intmemCalloc(n, sizeof(int), kModule, __LINE__));
  anim->hot_y = static_cast<int*>(intmemCalloc(n, sizeof(int), kModule, __LINE__));
  anim->duration = duration;
  anim->next_time = time_func();
  anim->count = static_cast<uint8_t>(count);
  anim->current = 0;
  anim->target = static_cast<uint8_t>(frame);
  // The animation starts at frame 0: with 8 frames, target 2 turns forward and target 6 turns
  // backward through 7.
  anim->direction = frame < count / 2 ? 1 : -1;
  return anim;
}

// Reads the frame lines of an animation. Every frame must load and share
// the first one's size; false (after the message) otherwise.
bool read_frames(XFile* f, const char* name, AnimatedCursor* anim, uint8_t* palette) {
  char line[kMouseLineMax];
  for (int k = 0; k < anim->count; k++) {
    if (!read_line(f, line)) {
      debug_printf("Not enough frames in %s, got %d, needed %d\n", name, k, anim->count);
      return false;
    }
    char* hot = split_at_space(line);
    if (hot == nullptr) {
      debug_printf("Bad line %s in %s\n", line, name);
      return false;
    }
    int width = 0;
    int height = 0;
    uint8_t* pixels = load_image(line, &width, &height);
    if (pixels == nullptr) {
      debug_printf("Can't load frame %s of %s\n", line, name);
      return false;
    }
    if (k == 0) {
      anim->width = width;
      anim->height = height;
    } else if (width != anim->width || height != anim->height) {
      debug_printf("Frame %s of %s is %dx%d, not %dx%d like the first\n", line, name, width, height,
                   anim->width, anim->height);
      // The animation does not hold these pixels yet, so free_animation would not reach them.
      intmemFree(pixels, kModule, __LINE__);
      return false;
    }
    // Each pass overwrites the caller's buffer, so the cache entry later receives the palette read
    // after the last frame.
    std::memcpy(palette, datafileGetPalette(), kDatafilePaletteSize);
    // From here the animation owns the pixels, and the caller's free_animation releases them if a
    // later frame fails.
    anim->sources[k] = pixels;
    anim->frames[k] = remapped_copy(pixels, width, height, palette);
    // Numbers missing from the line leave the hot spot at the zeros it was created with.
    std::sscanf(hot, "%d %d", &anim->hot_x[k], &anim->hot_y[k]);
  }
  return true;
}

// The direction that reaches the target the shorter way around the ring;
// a tie goes backward when the target is ahead.
int direction_toward(int current, int target, int count) {
  // In a ring of 8, from 1 to 6 is 5 steps ahead or 3 back, so the answer is -1.
  if (target >= current) return (target - current) >= (current + count - target) ? -1 : 1;
  // From 6 to 1 is 5 steps back or 3 ahead through 7 and 0, so the answer is 1.
  return (current - target) < (target + count - current) ? -1 : 1;
}

}  // namespace

void mouseManagerInit() { mouse_set_sensitivity(1.0); }

void mouseManagerExit() {
  // The platform must let go of the shown pixels before they are freed below.
  mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0);
  if (static_copy != nullptr) {
    intmemFree(static_copy, kModule, __LINE__);
    static_copy = nullptr;
  }
  animating = false;
  // Cleared before the loop, so that free_entry does not set the arrow a second time.
  current_anim = nullptr;
  for (CacheEntry& e : cache) free_entry(e);
  current_palette = nullptr;
  last_entry = -1;
}

void mouseSetNameMangler(MouseNameMangler func) {
  name_mangler = func != nullptr ? func : identity_name;
}

void mouseSetTimeFunctions(MouseUnitsFunc units, MouseTimeFunc time) {
  units_func = units != nullptr ? units : default_units;
  time_func = time != nullptr ? time : default_time;
}

int mouseSetStaticShape(const char* file, int hot_x, int hot_y) {
  int index = find(file);
  if (index < 0) {
    int width = 0;
    int height = 0;
    uint8_t* pixels = load_image(file, &width, &height);
    // A failed load leaves the cache and the cursor shown as they were.
    if (pixels == nullptr) return 0;
    StaticCursor* s =
        static_cast<StaticCursor*>(intmemMalloc(sizeof(StaticCursor), kModule, __LINE__));
    *s = {pixels, hot_x, hot_y, width, height};
    index = insert(s, kMouseStatic, datafileGetPalette(), file);
  }
  CacheEntry& entry = cache[index];
  if (entry.type == kMouseStatic) {
    // The hot spot passed in applies to this showing; a cached cursor keeps the one stored when it
    // was loaded.
    show_static(entry, hot_x, hot_y);
  } else {
    make_current(entry);
  }
  return 1;
}

int mouseSetCursorFile(const char* name) {
  const int index = find(name);
  if (index >= 0) {
    CacheEntry& entry = cache[index];
    if (entry.type == kMouseStatic) {
      const StaticCursor* s = static_cast<const StaticCursor*>(entry.data);
      show_static(entry, s->hot_x, s->hot_y);
    } else {
      AnimatedCursor* anim = static_cast<AnimatedCursor*>(entry.data);
      // A cached animation starts over and rests on frame 0: while current equals target,
      // mouseManagerAnimate takes no step.
      anim->current = 0;
      anim->target = 0;
      make_current(entry);
    }
    return 1;
  }
  // A ".mou" file is itself the image, never read as text.
  if (has_mou_extension(name)) return mouseSetStaticShape(name, 0, 0);

  XFile* f = open_definition(name, "Can't find %s\n");
  if (f == nullptr) return 0;
  char line[kMouseLineMax];
  const bool have_line = read_line(f, line);
  // Only the first line is needed here; mouseSetFrame opens the file again and reads it from the
  // start.
  db_fclose(f);
  if (!have_line || line[0] == 0) return 0;
  int result = 0;
  if (begins_with_anim(line)) {
    result = mouseSetFrame(name, 0);
  } else {
    char* hot = split_at_space(line);
    if (hot == nullptr) return 0;
    int hot_x = 0;
    int hot_y = 0;
    std::sscanf(hot, "%d %d", &hot_x, &hot_y);
    // The line now holds just the image name, which becomes the cache name. A second definition
    // file for the same image reuses the entry and replaces its alias.
    result = mouseSetStaticShape(line, hot_x, hot_y);
  }
  // Only the cursor this file led to takes its name as an alias.
  if (result != 0 && last_entry >= 0) copy_name(cache[last_entry].alias, name);
  return result;
}

// For a cached animation only the target and direction change, and later mouseManagerAnimate calls
// show the frames in between. Otherwise the whole file is read before anything is cached, so a
// broken one leaves no entry.
int mouseSetFrame(const char* name, int frame) {
  const int index = find(name);
  if (index >= 0) {
    CacheEntry& entry = cache[index];
    // A static cursor has no frames, so the frame number is ignored.
    if (entry.type == kMouseStatic) return mouseSetCursorFile(name);
    AnimatedCursor* anim = static_cast<AnimatedCursor*>(entry.data);
    anim->target = static_cast<uint8_t>(frame);
    anim->direction = direction_toward(anim->current, anim->target, anim->count);
    // An animation already running is not shown again and turns on from its present frame.
    if (current_anim != anim || !animating) make_current(entry);
    // Makes the first step due at the next mouseManagerAnimate call.
    anim->next_time = time_func();
    return 1;
  }

  // The cursor shown stays until the new one is read.
  animating = false;
  XFile* f = open_definition(name, "mouseSetFrame: couldn't find %s\n");
  if (f == nullptr) return 0;
  char line[kMouseLineMax];
  if (!read_line(f, line)) line[0] = 0;
  if (!begins_with_anim(line)) {
    db_fclose(f);
    return mouseSetCursorFile(name);
  }
  int count = 0;
  float duration = 0;
  // The count is required; a missing duration stays 0, which makes the frames step without
  // waiting.
  const char* numbers = std::strchr(line, ' ');
  if (numbers == nullptr || std::sscanf(numbers + 1, "%d %f", &count, &duration) < 1 || count < 1 ||
      count > kMouseFramesMax) {
    debug_printf("Bad frame count in %s\n", name);
    db_fclose(f);
    return 0;
  }
  AnimatedCursor* anim = new_animation(count, duration, frame);
  uint8_t palette[kDatafilePaletteSize];
  const bool complete = read_frames(f, name, anim, palette);
  db_fclose(f);
  if (!complete) {
    free_animation(anim);
    return 0;
  }
  const int slot = insert(anim, kMouseAnimated, palette, name);
  copy_name(cache[slot].alias, name);
  make_current(cache[slot]);
  return 1;
}

void mouseManagerAnimate() {
  if (!animating) return;
  if (current_anim == nullptr) {
    debug_printf("Animating == 1 but curAnim == 0\n");
    animating = false;
    return;
  }
  AnimatedCursor* anim = current_anim;
  const uint32_t now = time_func();
  // The signed difference survives a wrap of the clock: with next_time 0xFFFFFFF0 and now 0x10 it
  // is 32, so the step is due.
  if (static_cast<int32_t>(now - anim->next_time) < 0) return;
  // Counted from now, not from the time that was due, so a late call takes one step instead of
  // catching up.
  anim->next_time = now + frame_interval(anim);
  if (anim->current == anim->target) return;
  int next = anim->current + anim->direction;
  // Closes the ring: with 8 frames, -1 becomes 7 and 8 becomes 0.
  if (next < 0) next = anim->count - 1;
  if (next >= anim->count) next = 0;
  anim->current = static_cast<uint8_t>(next);
  refresh_frame(anim, next, current_palette);
  show_frame(anim);
}

// Treats the entry last found or filled as the current cursor. A static one gets a new copy with
// its stored hot spot; an animation has its frames rebuilt in place and the present one shown.
void mouseRemapCurrent() {
  if (last_entry < 0) return;
  CacheEntry& entry = cache[last_entry];
  if (entry.type == kMouseStatic) {
    if (static_copy == nullptr) {
      debug_printf("Hm, current mouse type is M_STATIC, but no current mouse pointer\n");
      return;
    }
    const StaticCursor* s = static_cast<const StaticCursor*>(entry.data);
    show_static(entry, s->hot_x, s->hot_y);
  } else if (entry.type == kMouseAnimated) {
    if (current_anim == nullptr) {
      debug_printf("Hm, current mouse type is M_ANIMATED, but no current mouse pointer\n");
      return;
    }
    AnimatedCursor* anim = static_cast<AnimatedCursor*>(entry.data);
    for (int k = 0; k < anim->count; k++) refresh_frame(anim, k, entry.palette);
    show_frame(anim);
  }
}

// Static entries hold no remapped copy of their own, so only the shared one needs rebuilding, and
// mouseRemapCurrent does that.
void mouseRemapAll() {
  for (CacheEntry& e : cache) {
    if (e.type != kMouseAnimated) continue;
    AnimatedCursor* anim = static_cast<AnimatedCursor*>(e.data);
    for (int k = 0; k < anim->count; k++) refresh_frame(anim, k, e.palette);
  }
  if (last_entry >= 0 && cache[last_entry].type == kMouseStatic) mouseRemapCurrent();
}

int mouseSetShapeRaw(uint8_t* pixels, int width, int height, int pitch, int hot_x, int hot_y,
                     int trans) {
  return mouse_set_shape(pixels, width, height, pitch, hot_x, hot_y, trans);
}

void mouseHide() { mouse_hide(); }

void mouseShow() { mouse_show(); }
