/*
 * Holds what the script library's opcodes share: key bindings, sound slots, the program-deleted
 * callbacks and the helpers that pop and check arguments. A sound opcode pops its arguments and
 * calls a function that works on a table of 32 slots through handles; the sound library reports a
 * freed sound through a callback, which empties its slot. When a program is deleted, its key
 * bindings are cleared before the callbacks run, so other modules can then drop what they hold for
 * it.
 */
#include "int/intlib.h"

#include <cstdio>

#include "game/intextra.h"
#include "int/dialog.h"
#include "int/memdbg.h"
#include "int/nevs.h"
#include "int/window.h"
#include "platform/debug.h"
#include "sound/sound.h"

namespace {

const char kModule[] = "intlib.cpp";

// A null entry is a hole left by a removal and can be filled again; the count includes holes.
ProgramDeletedFunc* g_deleted = nullptr;
int g_deletedCount = 0;

struct KeyBinding {
  Program* program;
  int procedure;
};
KeyBinding g_keys[kKeyBindings] = {};
KeyBinding g_anyKey = {};

Sound* g_sounds[kScriptSounds] = {};

// Flags of soundplay.
constexpr int kPlayLoop = 0x01;
constexpr int kPlay16Bit = 0x02;
constexpr int kPlayInMemory = 0x100;
constexpr int kPlayStreamed = 0x200;
constexpr int kPlayStereo = 0x1000;
constexpr int kPlayChannels3 = 0x2000;
constexpr int kLoopForever = 0xFFFF;
constexpr int kModeLow = 0x03;
// Sound library results that a start reports.
constexpr int kFirstSoundError = 20;
constexpr const char* kSoundErrorNames[] = {"SOUND_NO_DEVICE",
                                            "SOUND_NOT_INITIALIZED",
                                            "SOUND_NO_SOUND",
                                            "SOUND_FUNC_NOT_SUPPORTED",
                                            "SOUND_NO_BUFFERS_AVAILABLE",
                                            "SOUND_FILE_NOT_FOUND",
                                            "SOUND_ALREADY_PLAYING",
                                            "SOUND_NOT_PLAYING",
                                            "SOUND_ALREADY_PAUSED",
                                            "SOUND_NOT_PAUSED",
                                            "SOUND_INVALID_HANDLE",
                                            "SOUND_NO_MEMORY",
                                            "SOUND_ERROR"};
// With 13 names this is 20 + 13 - 1 = 32, and a result's name is at index result - 20. The names
// must stay in the order of the library's codes.
constexpr int kLastSoundError = kFirstSoundError + int(std::size(kSoundErrorNames)) - 1;

// The dialogue mode bit of SetOneOptPause.
constexpr int kOneOptionPause = 0x08;

// The slot of a handle, or -1 for a malformed handle or an empty slot.
int sound_slot(int handle) {
  const uint32_t h = uint32_t(handle);
  // 0xA0000005 gives slot 5. A plain 5 lacks the handle bits and is refused, and -1 leaves
  // 0x5FFFFFFF, which is far beyond the 32 slots.
  if ((h & kSoundHandleBits) == 0) return -1;
  const uint32_t slot = h & ~kSoundHandleBits;
  if (slot >= uint32_t(kScriptSounds) || g_sounds[slot] == nullptr) return -1;
  return int(slot);
}

// The sound library frees a sound: its slot empties.
void sound_freed(void* data, int event) {
  // The data is the slot number itself, not a pointer to anything; intlibSoundStart passes it that
  // way.
  if (event != kSoundEventFreed) return;
  const intptr_t slot = reinterpret_cast<intptr_t>(data);
  if (slot >= 0 && slot < kScriptSounds) g_sounds[slot] = nullptr;
}

// The slot is emptied before the sound is deleted, so the table never points at a sound being
// freed, and a call to sound_freed on the way only stores null again.
void drop_sound(int slot) {
  Sound* sound = g_sounds[slot];
  g_sounds[slot] = nullptr;
  if (sound != nullptr) soundDeleteHandle(sound);
}

void op_soundplay(Program* p) {
  // Arguments come off the stack last first, so the flags are popped before the name.
  const int flags = intlibPopInt(p, "Invalid arg 2 given to soundplay");
  const std::string name = intlibPopString(p, "Invalid arg 1 given to soundplay");
  programPushInt(p, intlibSoundStart(intlibMapName(name).c_str(), flags));
}

void op_soundpause(Program* p) {
  intlibSoundPause(intlibPopInt(p, "Invalid arg 1 given to soundpause"));
}

void op_soundresume(Program* p) {
  intlibSoundResume(intlibPopInt(p, "Invalid arg 1 given to soundresume"));
}

// Acts just as soundpause does: intlibSoundPause chooses between stopping and pausing by the
// sound's mode.
void op_soundstop(Program* p) {
  intlibSoundPause(intlibPopInt(p, "Invalid arg 1 given to soundstop"));
}

void op_soundrewind(Program* p) {
  intlibSoundRewind(intlibPopInt(p, "Invalid arg 1 given to soundrewind"));
}

void op_sounddelete(Program* p) {
  intlibSoundDelete(intlibPopInt(p, "Invalid arg 1 given to sounddelete"));
}

void op_set_one_opt_pause(Program* p) {
  const int on = intlibPopInt(p, "SetOneOptPause: invalid arg passed (non-integer).");
  // The dialogue offers only a toggle, so the present bit is compared first; asking for "on" when
  // it is already on must not switch it off.
  const bool set = (dialogGetModeFlags() & kOneOptionPause) != 0;
  if (set != (on != 0)) dialogToggleModeFlags(kOneOptionPause);
}

void register_sound_opcodes() {
  interpRegisterOpcode(0x8098, op_soundplay);
  interpRegisterOpcode(0x8099, op_soundpause);
  interpRegisterOpcode(0x809A, op_soundresume);
  interpRegisterOpcode(0x809B, op_soundstop);
  interpRegisterOpcode(0x809C, op_soundrewind);
  interpRegisterOpcode(0x809D, op_sounddelete);
  interpRegisterOpcode(0x809E, op_set_one_opt_pause);
}

}  // namespace

void intlibInit() {
  windowAddKeyHandler(intlibKeyHandler);
  intlibRegisterDialogOpcodes();
  intlibRegisterWindowOpcodes();
  intlibRegisterRegionOpcodes();
  register_sound_opcodes();
  nevs_initonce();
  intextra_init();
  dialogInit();
}

void intlibUpdate() {
  nevs_update();
  intextra_update();
}

void intlibClose() {
  dialogClose();
  intextra_close();
  intlibSoundDeleteAll();
  nevs_close();
  // The managed windows may stay up after the interpreter closes: their
  // program-deleted callback stays registered until windowExit removes it,
  // and the list goes once its last entry is removed.
  windowRemoveKeyHandler(intlibKeyHandler);
}

// The count and list are read again on each pass, so a callback may remove itself: it leaves a
// hole, or, if it was the last, a count of 0 that ends the loop.
void intlibNotifyProgramDeleted(Program* program) {
  for (KeyBinding& k : g_keys)
    if (k.program == program) k = KeyBinding{};
  if (g_anyKey.program == program) g_anyKey = KeyBinding{};
  intextra_update();
  for (int i = 0; i < g_deletedCount; ++i) {
    if (g_deleted[i] != nullptr) g_deleted[i](program);
  }
}

// Fills the first hole before growing the list by one. Duplicates are not looked for: a function
// added twice runs twice.
void intlibAddProgramDeletedCallback(ProgramDeletedFunc func) {
  for (int i = 0; i < g_deletedCount; ++i) {
    if (g_deleted[i] == nullptr) {
      g_deleted[i] = func;
      return;
    }
  }
  g_deleted = static_cast<ProgramDeletedFunc*>(intmemRealloc(
      g_deleted, sizeof(ProgramDeletedFunc) * size_t(g_deletedCount + 1), kModule, __LINE__));
  g_deleted[g_deletedCount++] = func;
}

void intlibRemoveProgramDeletedCallback(ProgramDeletedFunc func) {
  for (int i = 0; i < g_deletedCount; ++i) {
    if (g_deleted[i] == func) {
      // The entry is emptied, not closed up, so a removal during intlibNotifyProgramDeleted does
      // not shift later callbacks past its index. Only the first match goes.
      g_deleted[i] = nullptr;
      break;
    }
  }
  for (int i = 0; i < g_deletedCount; ++i)
    if (g_deleted[i] != nullptr) return;
  if (g_deleted != nullptr) intmemFree(g_deleted, kModule, __LINE__);
  g_deleted = nullptr;
  g_deletedCount = 0;
}

int intlibKeyHandler(int key) {
  if (key < 0 || key >= kKeyBindings) return 0;
  // The any-key binding comes before the key's own, which is not even looked at while it is set.
  // With procedure 0 the key is still taken.
  if (g_anyKey.program != nullptr) {
    if (g_anyKey.procedure != 0) programRunEvent(g_anyKey.program, g_anyKey.procedure);
    return 1;
  }
  const KeyBinding& k = g_keys[key];
  if (k.program == nullptr) return 0;
  if (k.procedure != 0) programRunEvent(k.program, k.procedure);
  return 1;
}

// The key table of the addkey and deletekey opcodes.
void intlibBindKey(int key, Program* program, int procedure) {
  if (key == -1) {
    g_anyKey = KeyBinding{program, procedure};
  } else {
    g_keys[key] = KeyBinding{program, procedure};
  }
}

int intlibSoundStart(const char* file, int flags) {
  // A looping sound gets no auto-delete, so it keeps its slot until it is deleted. The storage
  // flags then replace the low mode bits: 0x203 gives a streamed, looping 16-bit sound, and with
  // both 0x100 and 0x200 set, streamed wins because it is applied last.
  int mode = (flags & kPlayLoop) ? kSoundInMemory : (kSoundInMemory | kSoundAutoDelete);
  int type = (flags & kPlayLoop) ? kSoundLooping : 0;
  type |= (flags & kPlay16Bit) ? kSound16Bit : kSound8Bit;
  if (flags & kPlayInMemory) mode = (mode & ~kModeLow) | kSoundInMemory;
  if (flags & kPlayStreamed) mode = (mode & ~kModeLow) | kSoundStreamed;
  int slot = 0;
  while (slot < kScriptSounds && g_sounds[slot] != nullptr) ++slot;
  if (slot == kScriptSounds) return -1;
  Sound* sound = soundAllocate(mode, type);
  if (sound == nullptr) return -1;
  g_sounds[slot] = sound;
  // Set before loading and playing, so the slot is emptied however early the library frees the
  // sound.
  soundSetCallback(sound, sound_freed, reinterpret_cast<void*>(intptr_t(slot)));
  if (flags & kPlayLoop) soundSetLooping(sound, kLoopForever);
  if (flags & kPlayStereo) soundSetChannels(sound, 2);
  if (flags & kPlayChannels3) soundSetChannels(sound, 3);
  if (soundLoad(sound, file) != 0) {
    drop_sound(slot);
    return -1;
  }
  const int result = soundPlayHandle(sound);
  if (result >= kFirstSoundError && result <= kLastSoundError) {
    debug_printf("soundPlay error: %s\n", kSoundErrorNames[result - kFirstSoundError]);
    drop_sound(slot);
    return -1;
  }
  // Slot 3 becomes 0xA0000003, a negative int, so callers must test for -1 and not for a value
  // below zero.
  return int(uint32_t(slot) | kSoundHandleBits);
}

// Returns 1 for success, turning round the library's 0. The handle -1 means no sound and counts as
// success. In-memory sounds are stopped and others paused; intlibSoundResume makes the same
// choice, so the two must change together.
int intlibSoundPause(int handle) {
  if (handle == -1) return 1;
  const int slot = sound_slot(handle);
  if (slot == -1) return 0;
  Sound* sound = g_sounds[slot];
  const int result =
      soundHasMode(sound, kSoundInMemory) ? soundStopHandle(sound) : soundPauseHandle(sound);
  return result == 0 ? 1 : 0;
}

int intlibSoundResume(int handle) {
  if (handle == -1) return 1;
  const int slot = sound_slot(handle);
  if (slot == -1) return 0;
  Sound* sound = g_sounds[slot];
  const int result =
      soundHasMode(sound, kSoundInMemory) ? soundPlayHandle(sound) : soundResumeHandle(sound);
  return result == 0 ? 1 : 0;
}

int intlibSoundRewind(int handle) {
  if (handle == -1) return 1;
  const int slot = sound_slot(handle);
  if (slot == -1) return 0;
  Sound* sound = g_sounds[slot];
  // A sound that is not playing is left as it is and reported as success; rewinding does not start
  // it.
  if (!soundPlaying(sound)) return 1;
  soundStopHandle(sound);
  return soundPlayHandle(sound) == 0 ? 1 : 0;
}

int intlibSoundDelete(int handle) {
  if (handle == -1) return 1;
  const int slot = sound_slot(handle);
  if (slot == -1) return 0;
  Sound* sound = g_sounds[slot];
  if (soundPlaying(sound)) soundStopHandle(sound);
  drop_sound(slot);
  return 1;
}

void intlibSoundDeleteAll() {
  for (int slot = 0; slot < kScriptSounds; ++slot)
    if (g_sounds[slot] != nullptr) intlibSoundDelete(int(uint32_t(slot) | kSoundHandleBits));
}

int32_t intlibPopInt(Program* p, const char* error) {
  const ScriptValue v = programPopArg(p);
  if (valueKind(v.tag) != VT_INT) interpFail("%s", error);
  return int32_t(v.value);
}

std::string intlibPopString(Program* p, const char* error) {
  const ScriptValue v = programPopArg(p);
  if (valueKind(v.tag) != VT_STRING) interpFail("%s", error);
  const char* text = programGetString(p, v.tag, v.value);
  return text != nullptr ? text : "";
}

// Integers other than the permitted 0 or 1 are refused, not converted: 1 passes only with
// one_allowed, and 2 never does. Floats pass without a range check.
float intlibPopColour(Program* p, const char* error, bool one_allowed) {
  const ScriptValue v = programPopArg(p);
  if (valueKind(v.tag) == VT_FLOAT) return valueAsFloat(v);
  if (valueKind(v.tag) == VT_INT) {
    if (v.value == 0) return 0.0f;
    if (one_allowed && v.value == 1) return 1.0f;
  }
  interpFail("%s", error);
}

// 1.5 gives "1.50000" and -7 gives "-7"; a value of any other kind gives an empty text.
std::string intlibValueText(Program* p, ScriptValue v) {
  char text[32];
  switch (valueKind(v.tag)) {
    case VT_STRING: {
      const char* s = programGetString(p, v.tag, v.value);
      return s != nullptr ? s : "";
    }
    case VT_FLOAT:
      snprintf(text, sizeof(text), "%.5f", double(valueAsFloat(v)));
      return text;
    case VT_INT:
      snprintf(text, sizeof(text), "%d", int32_t(v.value));
      return text;
    default:
      return "";
  }
}

std::string intlibMapName(const std::string& name) {
  const char* mapped = interpMapFileName(name.c_str());
  return mapped != nullptr ? mapped : "";
}

// Adding 639 before the division rounds up: on a screen 800 wide, 1 gives 1439 / 640 = 2, while
// 640 gives exactly 800. The 64-bit product keeps large coordinates from overflowing.
int intlibScaleX(int x) { return int((int64_t(x) * windowGetScreenWidth() + 639) / 640); }

int intlibScaleY(int y) { return int((int64_t(y) * windowGetScreenHeight() + 479) / 480); }

void intlibSelectProgramWindow(Program* p) { windowSelectIndex(p->window); }
