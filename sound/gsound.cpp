/*
 * Plays the game's music, speech and effects through the sound library, on top of one shared
 * state, g, that the calls below do nothing useful without until gsound_init has set it up. Music
 * and speech have one current sound each, replaced by the next play call, while effects are
 * counted and limited. A request is checked for its name, allocated, given file functions and an
 * end callback, loaded, and then played. When the library frees a sound, the end callbacks clear
 * the pointer or lower the count. The last part builds effect names and gives the library numbered
 * handles for data files.
 */
#include "sound/gsound.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/queue.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/rect.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "screens/worldmap/worldmap.h"
#include "sound/audio.h"
#include "sound/audiof.h"
#include "sound/movie.h"
#include "sound/sfxcache.h"
#include "sound/sound.h"
#include "world/art.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

constexpr const char* kDefaultMusicPath = "sound\\music\\";
constexpr const char* kSfxFolder = "sound\\sfx\\";
constexpr const char* kSpeechFolder = "sound\\speech\\";
constexpr const char* kSoundExt = ".ACM";
// The longest music path, and the longest file path made from one.
constexpr size_t kMusicPathMax = 247;
// A folder of the full 247 characters leaves 260 - 247 - 4 = 9 characters for the track name once
// the extension is added. The finders check the whole path again, so longer names pass when the
// folder is shorter.
constexpr size_t kPathMax = 260;
// At this many K or more the configured effect cache is refused.
constexpr int kCacheSizeLimit = 0x40000;
// Counted in K: gsound_init passes 448 * 1024 = 458752 bytes to the effect cache.
constexpr int kDefaultCacheSize = 448;

// The sound library's ring: 24 chunks of 32768 bytes at 22050 Hz.
constexpr int kChunkCount = 24;
constexpr int kChunkSize = 0x8000;
constexpr int kSoundRate = 22050;
constexpr int kReadLimit = 0x40000;
constexpr int kLoopCount = 0xFFFF;
constexpr int kFadeLength = 2000;
constexpr int kCopyBlock = 8192;

// The factors of music and speech against their volumes, in single precision.
constexpr float kMusicFactor = 0.94f;
constexpr float kSpeechFactor = 0.69f;

// Distance volumes.
constexpr int kFarVolume = 0x2AAA;
constexpr int kDistanceSpan = 21844;

// Ambient effects: the next one 15 to 20 seconds ahead, none sooner than
// 5000 ms after the last.
constexpr int kAmbientDelayMin = 15;
constexpr int kAmbientDelayMax = 20;
constexpr int kAmbientTicksPerStep = 10;
constexpr uint32_t kAmbientGapMs = 5000;

// The effect name buffer.
constexpr size_t kNameMax = 64;

// There is one instance, g, and gsound_exit puts it back to these defaults. The muted flag means
// that music is off only because a volume is 0 and must come back by itself, so music_on is false
// while it is set. The last_name, last_storage and last_repeat fields describe the latest music
// request, kept for a restart. The last_copy field is the bare name of the one track copied into
// music_path1. Both music paths end in a separator once gsound_init has read them, because file
// names are appended directly.
struct State {
  bool initialised = false;
  bool debug = false;
  bool music_on = false;
  bool sfx_on = false;
  bool speech_on = false;
  bool muted = false;
  int fade = 0;
  int master_volume = kSoundMaxVolume;
  int music_volume = kSoundMaxVolume;
  int sfx_volume = kSoundMaxVolume;
  int speech_volume = kSoundMaxVolume;
  Sound* music = nullptr;
  Sound* speech = nullptr;
  int active_effects = 0;
  GsoundEndFunc music_end = nullptr;
  GsoundEndFunc speech_end = nullptr;
  std::string last_name;
  int last_storage = kGsoundStreamed;
  int last_repeat = kGsoundLoop;
  std::string last_copy;
  std::string music_path1 = kDefaultMusicPath;
  std::string music_path2 = kDefaultMusicPath;
  uint32_t last_ambient = 0;
  char name[kNameMax] = {};
};

State g;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(const char* format, ...) {
  if (!g.debug) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  debug_printf("%s", text);
}

// The product is cut to a whole number: a volume of 22281 gives a music level of 20944, and 15373
// for speech in the next function. The fields of g hold the unscaled volumes, so the getters
// return what was set.
int music_level(int volume) { return int(float(volume) * kMusicFactor); }
int speech_level(int volume) { return int(float(volume) * kSpeechFactor); }

bool in_range(int volume) { return volume >= 0 && volume <= kSoundMaxVolume; }

// A plain file name: no folders, no drive, not empty.
bool plain_name(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "\\/:") == nullptr;
}

// A name relative to its folder that stays inside it: plain names joined by
// '\'.
bool relative_name(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  std::string part;
  // The loop also visits the terminator, so the last part is checked like the others. "a\b" passes
  // as two parts, while "..\b", "a\\b" with its empty middle, a trailing backslash and anything
  // with '/' or ':' are refused by plain_name.
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!plain_name(part.c_str())) return false;
      if (*p == '\0') return true;
      part.clear();
    } else {
      part += *p;
    }
  }
}

// The name on disk of a data name ('\' between folders, any letter case).
std::string disk_name(const std::string& name) {
  // The extra 4096 bytes leave room for a resolved name longer than the one given, and the resize
  // below cuts the string at its terminator. When the name cannot be resolved it comes back
  // unchanged, which lets a file that is about to be created use it too.
  std::string out(name.size() + 4096, '\0');
  if (xfile_resolve_case(name.c_str(), out.data(), out.size()) < 0) return name;
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Looks for an ordinary file on disk by opening it. Music tracks are found this way, while speech
// is looked up through db_dir_entry.
bool plain_file_exists(const std::string& name) {
  FILE* f = std::fopen(disk_name(name).c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// Movies share the music volume and its factor, and are silent while music is switched off.
void set_movie_volume(bool on) { movieSetVolume(on ? music_level(g.music_volume) : 0); }

// --- Configuration --------------------------------------------------------------

int config_int(const char* key, int fallback) {
  int value = fallback;
  // Unless the call reports success the fallback is put back, whatever the call left in value.
  if (config_get_value(&game_config, kGameConfigSound, key, &value) != 1) value = fallback;
  return value;
}

// A music path with its trailing backslash (written back when added).
std::string music_path(const char* key) {
  char* value = nullptr;
  // A missing key leaves this default, which already ends in a backslash, so nothing is written to
  // the configuration in that case.
  std::string path = kDefaultMusicPath;
  if (config_get_string(&game_config, kGameConfigSound, key, &value) == 1 && value != nullptr) {
    path = value;
  }
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) {
    path += '\\';
    config_set_string(&game_config, kGameConfigSound, key, path.c_str());
  }
  return path;
}

// Makes every folder level of the path.
void setup_paths(const std::string& path) {
  std::string level;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // A folder is made each time a separator ends it, so the path needs a trailing one for its
    // last level. "sound\music\" makes "sound" first and "sound\music" second. A leading separator
    // is passed over because level is still empty.
    if ((c == '\\' || c == '/') && !level.empty()) {
      std::string disk = disk_name(level);
      // A folder that is already there counts as made. Other errors are only logged and the loop
      // goes on; a folder that is really missing shows up later, when a track cannot be copied
      // into it.
      if (mkdir(disk.c_str(), 0755) != 0 && errno != EEXIST) {
        log("gsound_setup_paths mkdir error: %s\n", std::strerror(errno));
      }
    }
    level += c;
  }
}

// --- Music --------------------------------------------------------------------------

// End callbacks: the data is the sound itself.
void background_end(void* data, int reason) {
  if (reason != kSoundEventFreed) return;
  // The comparison matters after a fade-out: the old track is freed while g.music may already
  // point to its successor, which must stay. The caller's end function runs in both cases, so it
  // also hears of tracks that were stopped.
  if (g.music == data) g.music = nullptr;
  if (g.music_end != nullptr) g.music_end();
}

void speech_end(void* data, int reason) {
  if (reason != kSoundEventFreed) return;
  if (g.speech == data) g.speech = nullptr;
  if (g.speech_end != nullptr) g.speech_end();
}

void sfx_end(void* /*data*/, int reason) {
  // The test against 0 keeps the count from going negative if a free is reported after
  // gsound_reset has set it to 0.
  if (reason == kSoundEventFreed && g.active_effects > 0) --g.active_effects;
}

// Deletes a sound that failed on the way, without its end callback (a
// failure is not an end).
void discard(Sound* sound) {
  if (sound == nullptr) return;
  soundSetCallback(sound, nullptr, nullptr);
  soundDeleteHandle(sound);
}

void remove_last_copy() {
  // An empty name means that no copy was made. Tracks that were already in music_path1 are never
  // recorded in last_copy, so they are not deleted here.
  if (g.last_copy.empty()) return;
  const std::string copy = g.music_path1 + g.last_copy + kSoundExt;
  if (std::remove(disk_name(copy).c_str()) != 0) log("Deleting old music file failed.\n");
  g.last_copy.clear();
}

// Finds a streamed track in music_path1, else copies it there from
// music_path2: its path, or "" on failure.
std::string find_with_copy(const char* name) {
  const std::string target = g.music_path1 + name + kSoundExt;
  const std::string source = g.music_path2 + name + kSoundExt;
  if (target.size() > kPathMax || source.size() > kPathMax) {
    log("Full background path too long.\n");
    return "";
  }
  // When both music paths name the same folder, a track found here is returned at once and a
  // missing one fails at the open below, so a file is never copied onto itself.
  if (plain_file_exists(target)) return target;
  log("by copy ");
  // At most one copied track is kept, and the old one goes first so that its disc space is free
  // for the next.
  remove_last_copy();
  FILE* in = std::fopen(disk_name(source).c_str(), "rb");
  if (in == nullptr) {
    log("Unable to find music file %s to copy down.\n", name);
    return "";
  }
  const std::string disk_target = disk_name(target);
  const std::string temp = xfile_save_temp_name(disk_target.c_str());
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    log("Unable to open music file %s for copying to.\n", name);
    return "";
  }
  std::vector<char> block;
  try {
    block.resize(kCopyBlock);
  } catch (const std::bad_alloc&) {
    std::fclose(in);
    std::fclose(out);
    std::remove(temp.c_str());
    log("Out of memory in gsound_background_find_with_copy.\n");
    return "";
  }
  bool written = true;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), in);
    // A count of 0 means either the end of the file or a read error; the ferror check after the
    // loop tells them apart and turns an error into a failed copy.
    if (got == 0) break;
    if (std::fwrite(block.data(), 1, got, out) != got) {
      written = false;
      break;
    }
  }
  if (std::ferror(in)) written = false;
  std::fclose(in);
  // Renamed over the target only when complete, so that a copy cut short is
  // never taken for the track.
  if (xfile_save_finish_plain(out, temp.c_str(), disk_target.c_str(), written) != 1) {
    log("Background sound file copy failed on write -- ");
    log("likely out of disc space.\n");
    return "";
  }
  // Set only after a complete copy, since remove_last_copy deletes whatever is named here.
  g.last_copy = name;
  return target;
}

// Finds a track kept whole in memory: music_path1, else music_path2.
std::string find_in_memory(const char* name) {
  const std::string first = g.music_path1 + name + kSoundExt;
  const std::string second = g.music_path2 + name + kSoundExt;
  if (first.size() > kPathMax || second.size() > kPathMax) {
    log("Full background path too long.\n");
    return "";
  }
  log(" finding background sound ");
  // Nothing is copied on this way: a track found only in the second folder is loaded from there.
  if (plain_file_exists(first)) return first;
  log("in 2nd path ");
  if (plain_file_exists(second)) return second;
  log("-- find failed ");
  return "";
}

// The allocation shared by music and speech.
Sound* allocate(int storage, int repeat) {
  int mode = storage == kGsoundInMemory ? kSoundInMemory : kSoundStreamed;
  // Only a sound that plays once is left for the library to delete. A looping one stays until a
  // stop call, and its callers must also set the loop count with soundSetLooping in addition to
  // the type bit below.
  if (repeat == kGsoundPlayOnce) mode |= kSoundAutoDelete;
  int type = kSound16Bit | kSoundVolumeControl;
  if (repeat == kGsoundLoop) type |= kSoundLooping;
  return soundAllocate(mode, type);
}

// Loads with the read limit before or after, as the load mode asks.
int load(Sound* sound, const std::string& path, int load_mode) {
  if (load_mode == kGsoundLoadLimitFirst) soundSetReadLimit(sound, kReadLimit);
  const int error = soundLoad(sound, path.c_str());
  if (error != SOUND_OK) return error;
  if (load_mode != kGsoundLoadLimitFirst) soundSetReadLimit(sound, kReadLimit);
  return SOUND_OK;
}

// Switches music back on after a mute, restarting the last track.
void unmute() {
  // The music_on flag must be true before the restart, because gsound_background_play refuses to
  // start anything while it is false. The callers make sure that neither volume is 0 any more.
  g.muted = false;
  set_movie_volume(true);
  g.music_on = true;
  gsound_background_restart_last(kGsoundLoadPlay);
}

// Switches music off because a volume became 0.
void mute() {
  // Stopping leaves last_name alone, and that is what lets unmute start the same track again.
  gsound_background_stop();
  set_movie_volume(false);
  g.music_on = false;
  g.muted = true;
}

// --- Effects --------------------------------------------------------------------------

Sound* effect_sound() {
  Sound* sound =
      soundAllocate(kSoundInMemory | kSoundAutoDelete, kSound16Bit | kSoundVolumeControl);
  if (sound == nullptr) return nullptr;
  // With the cache running, effects are read through its file functions; if sfxc_init failed at
  // start-up, they are read through the Audio functions instead.
  if (sfxc_is_initialized()) {
    const SoundFileIO io = sfxc_file_io();
    soundSetFileIO(sound, io.open, io.close, io.read, io.write, io.seek, io.tell, io.filesize);
  } else {
    soundSetFileIO(sound, AudioOpen, AudioClose, AudioRead, AudioWrite, AudioSeek, AudioTell,
                   AudioFileSize);
  }
  // From here the count and the callback belong together: each counted effect lowers the count
  // when it is freed. Code that removes the callback must lower the count itself, as
  // gsound_load_sound does after a failed load. The data is null because sfx_end needs only the
  // reason.
  soundSetCallback(sound, sfx_end, nullptr);
  soundSetVolume(sound, g.sfx_volume);
  ++g.active_effects;
  return sound;
}

bool load_effect(Sound* sound, const std::string& file) {
  const std::string path = std::string(kSfxFolder) + file + kSoundExt;
  return path.size() <= kPathMax && soundLoad(sound, path.c_str()) == SOUND_OK;
}

// The aliases of a critter's effect: the gendered name without its middle,
// then the male one.
bool load_alias(Sound* sound, const char* name, Object* object) {
  const size_t length = std::strlen(name);
  // An alias keeps the name from its seventh character: a shorter name has
  // none.
  if (length < 7) return false;
  const char first = char(std::toupper(static_cast<unsigned char>(name[0])));
  const char second = char(std::toupper(static_cast<unsigned char>(name[1])));
  // The first six characters are replaced and the rest is kept. For a critter, "HFJMPSAN" leaves
  // "AN", so "HFXXXXAN" is tried first and "HMXXXXAN" after it.
  const std::string rest = name + 6;
  if (object != nullptr && art_fid_type(object->fid) == kArtCritters &&
      (first == 'H' || first == 'N') && (second == 'A' || second == 'F' || second == 'M')) {
    char gender = second;
    // An 'A' in second place does not tell the gender, so the critter's own stat decides, with 0
    // giving 'M'. A name with 'F' or 'M' keeps its letter whatever the stat says.
    if (second == 'A') gender = stat_get_value(object, kStatGender) == 0 ? 'M' : 'F';
    const std::string alias = std::string("H") + gender + "XXXX" + rest;
    log("tyring %s ", alias.c_str());
    if (load_effect(sound, alias)) {
      log("succeeded (with alias).\n");
      return true;
    }
    if (gender == 'F') {
      const std::string male = "HMXXXX" + rest;
      log("tyring %s ", male.c_str());
      if (load_effect(sound, male)) {
        log("succeeded (with male alias).\n");
        return true;
      }
    }
  }
  // These two bodies borrow the effects of a third, so "MALIEUAN" becomes "MAMTNTAN". The object
  // is not needed here, and names starting with 'M' have not been tried by the block above.
  if (strncasecmp(name, "MALIEU", 6) == 0 || strncasecmp(name, "MAMTN2", 6) == 0) {
    const std::string alias = "MAMTNT" + rest;
    log("trying %s ", alias.c_str());
    if (load_effect(sound, alias)) {
      log("succeeded (with alias).\n");
      return true;
    }
  }
  return false;
}

// --- Names --------------------------------------------------------------------------

// Formats into the name buffer and upper-cases it; null when it does not fit.
const char* build(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result points to g.name, one buffer shared by all the name builders, so it holds only until
// the next build call and must be used or copied before that.
const char* build(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(g.name, sizeof(g.name), format, args);
  va_end(args);
  // The return value is the length the whole text needs, so 64 or more means it was cut. The
  // buffer is emptied then, and no shortened name is left that could match another effect.
  if (n < 0 || size_t(n) >= sizeof(g.name)) {
    g.name[0] = '\0';
    return nullptr;
  }
  for (char* p = g.name; *p != '\0'; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
  return g.name;
}

// The action number is the index of its letter, so 4 gives 'H' and both 2 and 5 give 'O'. The
// counts below must equal the lengths of these strings, because they are the range checks of the
// builders.
constexpr const char kWeaponActions[] = "RAOFHOCLNU";
constexpr const char kSceneryActions[] = "OCLNU";
constexpr int kWeaponActionCount = 10;
constexpr int kSceneryActionCount = 5;
constexpr int kHitActionIndex = 4;  // 'H'

// The material letter of what a weapon hits.
char material_letter(Object* target) {
  Proto* proto = nullptr;
  // The -1 stays for other kinds of target, critters among them, and for a prototype that cannot
  // be read; all of these end at 'F', as does a material above 6.
  int material = -1;
  const int type = proto_type(target->pid);
  if ((type == kObjTypeItem || type == kObjTypeScenery || type == kObjTypeWall) &&
      proto_ptr(target->pid, &proto) != -1 && proto != nullptr) {
    if (type == kObjTypeItem) material = proto->item.material;
    if (type == kObjTypeScenery) material = proto->scenery.material;
    if (type == kObjTypeWall) material = proto->wall.material;
  }
  if (material >= 0 && material <= 2) return 'M';
  if (material == 3) return 'W';
  if (material >= 4 && material <= 6) return 'S';
  return 'F';
}

// --- File callbacks ---------------------------------------------------------------

// Never destroyed, so that a file still open when the program ends by
// std::exit stays reachable.
std::vector<XFile*>& db_files = *new std::vector<XFile*>;

// A handle is an index into db_files, and a closed one leaves a null entry. Handles out of range
// and closed handles therefore both come back as null.
XFile* db_file(int handle) {
  if (handle < 0 || size_t(handle) >= db_files.size()) return nullptr;
  return db_files[size_t(handle)];
}

}  // namespace

// --- Life cycle -----------------------------------------------------------------

int gsound_init() {
  if (g.initialised) {
    log("Trying to initialize gsound twice.\n");
    return -1;
  }
  // Sound switched off in the configuration counts as success, but initialised stays false, so the
  // later calls return early.
  if (config_int("initialize", 1) == 0) return 0;
  // Read before the first message, because log prints nothing until the flag is set.
  g.debug = config_int("debug", 0) == 1;
  log("Initializing sound system...");
  g.music_path1 = music_path("music_path1");
  g.music_path2 = music_path("music_path2");
  if (g.music_path1.size() > kMusicPathMax || g.music_path2.size() > kMusicPathMax) {
    log("Music paths way too long.\n");
    return -1;
  }
  setup_paths(g.music_path1);
  // Installed ahead of soundInit so that the library has these functions before it starts.
  soundSetMemoryProcs(internal_malloc, internal_realloc, internal_free);
  if (soundInit(0, kChunkCount, 0, kChunkSize, kSoundRate) != SOUND_OK) {
    log("failed!\n");
    return -1;
  }
  log("success.\n");
  AudiofInit(gsound_query_compressed);
  AudioInit(gsound_query_compressed);
  const int cache_size = config_int("cache_size", kDefaultCacheSize);
  if (cache_size >= kCacheSizeLimit) {
    log("\n!!! Config file needs adustment.  Please remove the ");
    log("cache_size line and run vorlane again.  This will reset ");
    log("cache_size to the new default, which is expressed in K.\n");
    // From here on each failure takes down what has been started so far before returning, since
    // gsound_exit does nothing while initialised is false.
    AudioExit();
    AudiofExit();
    soundClose();
    return -1;
  }
  // Without the cache effects play straight from their files.
  if (sfxc_init(cache_size * 1024, kSfxFolder) != 0) {
    log("Unable to initialize sound effects cache.\n");
  }
  if (soundSetDefaultFileIO(gsound_db_open, gsound_db_close, gsound_db_read, gsound_db_write,
                            gsound_db_seek, gsound_db_tell, gsound_db_filesize) != SOUND_OK) {
    log("Failure setting sound I/O calls.\n");
    sfxc_exit();
    AudioExit();
    AudiofExit();
    soundClose();
    return -1;
  }
  add_bk_process(gsound_bkg_update);
  // Must come before the enable calls below, which do nothing on a layer that is not initialised.
  g.initialised = true;

  if (config_int("sounds", 1) == 1) gsound_sfx_enable();
  log("Sounds are ");
  if (!g.sfx_on) log("not ");
  log("on.\n");
  if (config_int("music", 1) == 1) gsound_background_enable();
  log("Music is ");
  if (!g.music_on) log("not ");
  log("on.\n");
  if (config_int("speech", 1) == 1) gsound_speech_enable();
  log("Speech is ");
  if (!g.speech_on) log("not ");
  log("on.\n");

  // The volumes follow the switches: a music or master volume of 0 then mutes the music that was
  // just enabled, and raising it later brings the music back.
  gsound_set_master_volume(config_int("master_volume", 22281));
  gsound_background_volume_set(config_int("music_volume", 22281));
  gsound_set_sfx_volume(config_int("sndfx_volume", 22281));
  gsound_speech_volume_set(config_int("speech_volume", 22281));
  g.fade = 0;
  g.last_name.clear();
  return 0;
}

void gsound_reset() {
  if (!g.initialised) return;
  log("Resetting sound system...");
  gsound_speech_stop();
  // While muted the music stays off: the next non-zero volume restarts it.
  gsound_background_stop();
  g.fade = 0;
  // Also removes loaded effects and a track that gsound_background_stop has left fading. The cache
  // is flushed only after that, when no sound is reading from it, and the effect count is simply
  // set to 0.
  soundDeleteAll();
  sfxc_flush();
  g.active_effects = 0;
  log("done.\n");
}

void gsound_exit() {
  if (!g.initialised) return;
  // Removed first, so that gsound_bkg_update is not called on a closed library. The sounds go
  // before the cache and the Audio layers because they read through them, and the copied track is
  // deleted once the music has been stopped.
  remove_bk_process(gsound_bkg_update);
  gsound_speech_stop();
  gsound_background_stop();
  remove_last_copy();
  soundClose();
  sfxc_exit();
  AudiofExit();
  AudioExit();
  for (XFile*& file : db_files) {
    if (file != nullptr) db_fclose(file);
    file = nullptr;
  }
  db_files.clear();
  // Forgets the volumes, end functions and last track along with the flags, so a later gsound_init
  // starts from the defaults.
  g = State{};
}

void gsound_bkg_update() { soundContinueAll(); }

// --- Volumes and switches -------------------------------------------------------

int gsound_set_master_volume(int volume) {
  if (!g.initialised) return -1;
  if (!in_range(volume)) {
    log("Requested master volume out of range.\n");
    return -1;
  }
  // Music returns only when both volumes are above 0: raising the master volume while the music
  // volume is 0 leaves it muted.
  if (g.muted && volume != 0 && g.music_volume != 0) unmute();
  if (soundSetMasterVolume(volume) != SOUND_OK) {
    log("Error setting master sound volume.\n");
    return -1;
  }
  g.master_volume = volume;
  if (g.music_on && volume == 0) mute();
  return 0;
}

int gsound_get_master_volume() { return g.master_volume; }

int gsound_background_volume_set(int volume) {
  if (!g.initialised) return -1;
  if (!in_range(volume)) {
    log("Requested background volume out of range.\n");
    return -1;
  }
  // Stored before unmute so that the restarted track begins at the new level rather than the old
  // one.
  g.music_volume = volume;
  if (g.muted && volume != 0 && g.master_volume != 0) unmute();
  if (g.music_on) {
    set_movie_volume(true);
    if (g.music != nullptr) soundSetVolume(g.music, music_level(volume));
  }
  // Covers a music volume of 0 and a master volume that is still 0. The stored volume is kept, and
  // muted records that the track is to be started again.
  if (g.music_on && (volume == 0 || g.master_volume == 0)) mute();
  return 0;
}

int gsound_background_volume_get() { return g.music_volume; }

// Returns the volume from before the call even when the new one is refused, so a caller can use
// the result to put it back later.
int gsound_background_volume_get_set(int volume) {
  const int old = g.music_volume;
  gsound_background_volume_set(volume);
  return old;
}

int gsound_speech_volume_set(int volume) {
  if (!g.initialised) return -1;
  if (!in_range(volume)) {
    log("Requested speech volume out of range.\n");
    return -1;
  }
  g.speech_volume = volume;
  if (g.speech != nullptr) soundSetVolume(g.speech, speech_level(volume));
  return 0;
}

int gsound_speech_volume_get() { return g.speech_volume; }

int gsound_speech_volume_get_set(int volume) {
  const int old = g.speech_volume;
  gsound_speech_volume_set(volume);
  return old;
}

int gsound_set_sfx_volume(int volume) {
  if (!g.initialised) return -1;
  if (!in_range(volume)) {
    log("Requested sound effect volume out of range.\n");
    return -1;
  }
  // Takes effect with the next effect that is loaded, since effect_sound reads it there. Effects
  // already loaded or playing keep their volume.
  g.sfx_volume = volume;
  return 0;
}

int gsound_get_sfx_volume() { return g.sfx_volume; }

void gsound_background_enable() {
  if (!g.initialised || g.music_on) return;
  // With a volume at 0 music stays off until that volume comes back.
  if (g.master_volume == 0 || g.music_volume == 0) {
    g.muted = true;
    return;
  }
  set_movie_volume(true);
  g.music_on = true;
  gsound_background_restart_last(kGsoundLoadPlay);
}

void gsound_background_disable() {
  if (!g.initialised) return;
  // Cleared even when music is already off: a player who has switched music off must not get it
  // back by raising a volume.
  g.muted = false;
  if (!g.music_on) return;
  gsound_background_stop();
  set_movie_volume(false);
  g.music_on = false;
}

int gsound_background_is_enabled() { return g.music_on ? 1 : 0; }

void gsound_speech_enable() {
  if (g.initialised) g.speech_on = true;
}

void gsound_speech_disable() {
  if (!g.initialised || !g.speech_on) return;
  gsound_speech_stop();
  g.speech_on = false;
}

int gsound_speech_is_enabled() { return g.speech_on ? 1 : 0; }

void gsound_sfx_enable() {
  if (g.initialised) g.sfx_on = true;
}

void gsound_sfx_disable() {
  // Effects that are playing run on. One that was loaded but not started is deleted when
  // gsound_play_sfx is asked to play it.
  if (g.initialised) g.sfx_on = false;
}

int gsound_sfx_is_enabled() { return g.sfx_on ? 1 : 0; }

// Any value other than 0 makes the next track fade in and makes a stopped one fade out, both over
// kFadeLength; the value itself is not used as a length.
void gsound_background_fade_set(int fade) { g.fade = fade; }
int gsound_background_fade_get() { return g.fade; }
int gsound_background_fade_get_set(int fade) {
  const int old = g.fade;
  g.fade = fade;
  return old;
}

void gsound_background_callback_set(GsoundEndFunc callback) { g.music_end = callback; }
GsoundEndFunc gsound_background_callback_get() { return g.music_end; }
GsoundEndFunc gsound_background_callback_get_set(GsoundEndFunc callback) {
  GsoundEndFunc old = g.music_end;
  g.music_end = callback;
  return old;
}

void gsound_speech_callback_set(GsoundEndFunc callback) { g.speech_end = callback; }
GsoundEndFunc gsound_speech_callback_get() { return g.speech_end; }
GsoundEndFunc gsound_speech_callback_get_set(GsoundEndFunc callback) {
  GsoundEndFunc old = g.speech_end;
  g.speech_end = callback;
  return old;
}

// --- Music ----------------------------------------------------------------------

int gsound_background_play(const char* name, int load_mode, int storage, int repeat) {
  const bool plain = plain_name(name);
  // The request is recorded before any check, so a track asked for while music is off starts when
  // music is enabled. A refused name is stored as empty, which leaves nothing to restart.
  g.last_name = plain ? name : "";
  g.last_storage = storage;
  g.last_repeat = repeat;
  if (!g.initialised || !g.music_on) return -1;
  if (!plain) {
    log("Refused the background sound name %s.\n", name != nullptr ? name : "(none)");
    return -1;
  }
  log("Loading background sound file %s%s...", name, kSoundExt);
  gsound_background_stop();
  Sound* sound = allocate(storage, repeat);
  // Every failure after the allocation goes through here, so the sound is deleted without reaching
  // the caller's end function. A null sound is fine, because discard ignores it.
  auto fail = [&](const char* why) {
    log("%s", why);
    discard(sound);
    g.music = nullptr;
    return -1;
  };
  if (sound == nullptr) return fail("failed because sound could not be allocated.\n");
  if (soundSetFileIO(sound, AudiofOpen, AudiofClose, AudiofRead, AudiofWrite, AudiofSeek,
                     AudiofTell, AudiofFileSize) != SOUND_OK) {
    return fail("failed because file IO could not be set for compression.\n");
  }
  if (soundSetChannels(sound, 3) != SOUND_OK) {
    return fail("failed because the channel could not be set.\n");
  }
  const std::string path = storage == kGsoundInMemory ? find_in_memory(name) : find_with_copy(name);
  if (path.empty()) return fail("failed because the file could not be found.\n");
  if (repeat == kGsoundLoop && soundSetLooping(sound, kLoopCount) != SOUND_OK) {
    return fail("failed because looping could not be set.\n");
  }
  soundSetCallback(sound, background_end, sound);
  if (load(sound, path, load_mode) != SOUND_OK) return fail("failed on call to soundLoad.\n");
  // Set before playback starts, so that background_end finds the pointer and clears it if the
  // sound is freed.
  g.music = sound;
  if (load_mode != kGsoundLoadOnly) {
    int error;
    if (g.fade != 0) {
      // A fade starts nearly silent and climbs to the music level; soundFade takes the place of
      // the play call here.
      soundSetVolume(sound, 1);
      error = soundFade(sound, kFadeLength, music_level(g.music_volume));
    } else {
      soundSetVolume(sound, music_level(g.music_volume));
      error = soundPlayHandle(sound);
    }
    if (error != SOUND_OK) {
      log("Unable to play background sound.\n");
      return fail("failed starting to play.\n");
    }
  }
  log("succeeded.\n");
  return 0;
}

int gsound_background_play_music(const char* name, int load_mode) {
  return gsound_background_play(name, load_mode, kGsoundStreamed, kGsoundLoop);
}

void gsound_background_play_preloaded() {
  Sound* sound = g.music;
  // Only a track that was loaded and never started is played. It begins at full music level even
  // when a fade is set.
  if (sound == nullptr || soundPlaying(sound) || soundPaused(sound) || soundDone(sound)) return;
  soundSetVolume(sound, music_level(g.music_volume));
  soundPlayHandle(sound);
}

void gsound_background_stop() {
  Sound* sound = g.music;
  if (sound == nullptr) return;
  // Cleared before the delete because the end callback may call a function that starts another
  // track; clearing it afterwards would lose that new pointer.
  g.music = nullptr;
  // A fading track is finished by the library; it is no longer the layer's.
  if (g.fade != 0 && soundFade(sound, kFadeLength, 0) == SOUND_OK) return;
  soundDeleteHandle(sound);
}

int gsound_background_restart_last(int load_mode) {
  if (g.last_name.empty()) return 0;
  // A separate copy, because gsound_background_play assigns g.last_name while it still uses the
  // name it was given.
  const std::string name = g.last_name;
  if (gsound_background_play(name.c_str(), load_mode, g.last_storage, g.last_repeat) != 0) {
    log(" background restart failed ");
    return -1;
  }
  return 0;
}

void gsound_background_pause() {
  if (g.music != nullptr) soundPauseHandle(g.music);
}

void gsound_background_unpause() {
  if (g.music != nullptr) soundResumeHandle(g.music);
}

int gsound_background_length_get() { return g.music != nullptr ? soundLength(g.music) : 0; }

// --- Speech -----------------------------------------------------------------------

int gsound_speech_play(const char* name, int load_mode, int storage, int repeat) {
  if (!g.initialised || !g.speech_on) return -1;
  // Unlike music, a speech name may contain folders. Nothing is remembered either: a line asked
  // for while speech is off is not played later.
  if (!relative_name(name)) {
    log("Refused the speech sound name %s.\n", name != nullptr ? name : "(none)");
    return -1;
  }
  log("Loading speech sound file %s%s...", name, kSoundExt);
  gsound_speech_stop();
  Sound* sound = allocate(storage, repeat);
  auto fail = [&](const char* why) {
    log("%s", why);
    discard(sound);
    g.speech = nullptr;
    return -1;
  };
  if (sound == nullptr) return fail("failed because sound could not be allocated.\n");
  if (soundSetFileIO(sound, AudioOpen, AudioClose, AudioRead, AudioWrite, AudioSeek, AudioTell,
                     AudioFileSize) != SOUND_OK) {
    return fail("failed because file IO could not be set for compression.\n");
  }
  const std::string path = std::string(kSpeechFolder) + name + kSoundExt;
  if (path.size() > kPathMax) {
    log("Full background path too long.\n");
    return fail("failed because the file could not be found.\n");
  }
  log(" finding speech sound ");
  int size = 0;
  // The file is looked up before the load so that a missing line fails with its own message; the
  // size is not used.
  if (db_dir_entry(path.c_str(), &size) != 0) {
    log("-- find failed ");
    return fail("failed because the file could not be found.\n");
  }
  if (repeat == kGsoundLoop && soundSetLooping(sound, kLoopCount) != SOUND_OK) {
    return fail("failed because looping could not be set.\n");
  }
  if (soundSetCallback(sound, speech_end, sound) != SOUND_OK) {
    log("soundSetCallback failed for speech sound\n");
  }
  if (load(sound, path, load_mode) != SOUND_OK) return fail("failed on call to soundLoad.\n");
  g.speech = sound;
  if (load_mode != kGsoundLoadOnly) {
    soundSetVolume(sound, speech_level(g.speech_volume));
    if (soundPlayHandle(sound) != SOUND_OK) {
      log("Unable to play speech sound.\n");
      return fail("failed starting to play.\n");
    }
  }
  log("succeeded.\n");
  return 0;
}

int gsound_speech_play_preloaded() {
  Sound* sound = g.speech;
  // A speech that is missing or already started gives -1 here, whereas the music version returns
  // silently.
  if (sound == nullptr || soundPlaying(sound) || soundPaused(sound) || soundDone(sound)) return -1;
  soundSetVolume(sound, speech_level(g.speech_volume));
  return soundPlayHandle(sound) == SOUND_OK ? 0 : -1;
}

void gsound_speech_stop() {
  Sound* sound = g.speech;
  if (sound == nullptr) return;
  soundDeleteHandle(sound);
  g.speech = nullptr;
}

void gsound_speech_pause() {
  if (g.speech != nullptr) soundPauseHandle(g.speech);
}

void gsound_speech_unpause() {
  if (g.speech != nullptr) soundResumeHandle(g.speech);
}

int gsound_speech_length_get() { return g.speech != nullptr ? soundLength(g.speech) : 0; }

// --- Effects ------------------------------------------------------------------------

Sound* gsound_load_sound(const char* name, Object* object) {
  if (!g.initialised || !g.sfx_on) return nullptr;
  if (!plain_name(name)) {
    log("Refused the sound effect name %s.\n", name != nullptr ? name : "(none)");
    return nullptr;
  }
  log("Loading sound file %s%s...", name, kSoundExt);
  // Effects that are loaded but not yet started count too, so a caller that holds one and never
  // plays it must give it back through gsound_delete_sfx.
  if (g.active_effects >= kGsoundMaxEffects) {
    log("failed because there are already %d active effects.\n", g.active_effects);
    return nullptr;
  }
  Sound* sound = effect_sound();
  if (sound == nullptr) {
    log("failed.\n");
    return nullptr;
  }
  if (load_effect(sound, name)) {
    log("succeeded.\n");
    return sound;
  }
  if (load_alias(sound, name, object)) return sound;
  // Counted once: the end callback goes before the delete.
  soundSetCallback(sound, nullptr, nullptr);
  // The callback has just been removed, so the delete below will not lower the count and it has to
  // be done here.
  --g.active_effects;
  soundDeleteHandle(sound);
  log("failed.\n");
  return nullptr;
}

Sound* gsound_load_sound_volume(const char* name, Object* object, int volume) {
  Sound* sound = gsound_load_sound(name, object);
  // The given volume is a share of the effect volume: kSoundMaxVolume leaves the effect volume as
  // it is and half of it gives half. The product is made in 64 bits so that it cannot overflow
  // before the division.
  if (sound != nullptr)
    soundSetVolume(sound, int(int64_t(volume) * g.sfx_volume / kSoundMaxVolume));
  return sound;
}

int gsound_play_sfx(Sound* sound) {
  if (sound == nullptr) return -1;
  // An effect that cannot play is deleted, so that it does not keep one of
  // the four places.
  if (!g.initialised || !g.sfx_on || soundPlayHandle(sound) != SOUND_OK) {
    // The caller gives up the sound with this call. On failure it is deleted here, and once
    // started it carries the auto-delete mode, so the pointer should not be used afterwards.
    if (g.initialised) soundDeleteHandle(sound);
    return -1;
  }
  return 0;
}

int gsound_play_sfx_callback(void* sound, void* /*object*/) {
  // The result is dropped, so whoever runs this callback sees 0 even when the effect could not
  // play.
  gsound_play_sfx(static_cast<Sound*>(sound));
  return 0;
}

void gsound_delete_sfx(Sound* sound) {
  if (!g.initialised || sound == nullptr) return;
  // Meant for effects that were loaded but never started; a playing one is left alone, as it has
  // the auto-delete mode.
  if (soundPlaying(sound)) {
    log("Trying to manually delete a sound effect after it has started playing.\n");
    return;
  }
  // Counted once: by its end callback, which the delete runs.
  if (soundDeleteHandle(sound) != SOUND_OK) {
    log("Unable to delete sound effect -- active effect counter may get out of sync.\n");
  }
}

int gsound_play_sfx_file(const char* name) {
  if (!g.initialised || !g.sfx_on) return -1;
  return gsound_play_sfx(gsound_load_sound(name, nullptr));
}

int gsound_play_sfx_file_volume(const char* name, int volume) {
  if (!g.initialised || !g.sfx_on) return -1;
  return gsound_play_sfx(gsound_load_sound_volume(name, nullptr, volume));
}

int gsound_compute_relative_volume(Object* object) {
  if (object == nullptr) return kSoundMaxVolume;
  const int type = art_fid_type(object->fid);
  if (type != kArtItems && type != kArtCritters && type != kArtScenery) return kSoundMaxVolume;
  // A carried item is heard from where its outermost owner stands, so the owner is used for the
  // distance.
  Object* owner = obj_get_top_owner(object);
  if (owner == nullptr) owner = object;
  const int window = map_view_window();
  Rect view;
  if (window != -1 && win_get_rect(window, &view) == 0) {
    Rect bounds;
    Rect overlap;
    obj_bound(owner, &bounds);
    if (rect_intersect(&bounds, &view, &overlap) == 0) return kSoundMaxVolume;
  }
  if (obj_dude == nullptr) return kSoundMaxVolume;
  const int d = obj_dist(owner, obj_dude);
  const int p = stat_get_value(obj_dude, kStatPerception);
  if (d <= p) return kSoundMaxVolume;
  // With a perception of 5, distances up to 5 are at full volume and those from 10 on are at
  // kFarVolume. At 7 the volume drops by 2 * 21844 / 5 = 8737. This line also protects the
  // division below: with a perception of 0 or less, every distance that gets this far returns
  // here.
  if (d >= 2 * p) return kFarVolume;
  return int(kSoundMaxVolume - int64_t(d - p) * kDistanceSpan / p);
}

int gsound_active_effect_count() { return g.active_effects; }

void gsound_active_effect_count_check() {
  if (g.active_effects < 0 || g.active_effects > kGsoundMaxEffects) {
    log("WARNING: %d active effects.\n", g.active_effects);
  }
}

int gsound_ambient_sfx_event(Object* /*object*/, void* data) {
  // Keeps a single ambient event waiting, so that a direct call does not start a second chain
  // beside the queued one.
  queue_clear_type(kQueueAmbientSound, nullptr);
  const int count = wmAmbientSfxCount();
  int index = -1;
  // A queued event carries the index that was picked when it was queued; a direct call passes null
  // and picks one now. With no ambient effects on the map the index stays -1 and nothing is
  // played.
  if (data != nullptr) {
    index = *static_cast<int*>(data);
  } else if (count > 0) {
    index = wmPickAmbientSfx();
  }
  if (map_is_loaded() != 0 && count > 0) {
    // The next event is queued before the present effect is tried, so combat or a missing name
    // does not break the chain. With 15 to 20 steps of 10 ticks it falls due 150 to 200 ticks
    // ahead.
    const int steps = random_between(kAmbientDelayMin, kAmbientDelayMax);
    auto* next = static_cast<int*>(internal_malloc(sizeof(int)));
    if (next == nullptr) return -1;
    *next = wmPickAmbientSfx();
    if (queue_add(GameTime(steps) * kAmbientTicksPerStep, nullptr, next, kQueueAmbientSound) ==
        -1) {
      // The queue did not take the event, so the index is still owned here and must be freed.
      internal_free(next);
      return -1;
    }
  }
  if (isInCombat() != 0 || index < 0) return 0;
  char* name = nullptr;
  if (wmAmbientSfxName(index, &name) == -1 || name == nullptr) return 0;
  const uint32_t now = get_bk_time();
  if (elapsed_between(now, g.last_ambient) >= kAmbientGapMs) {
    if (gsound_play_sfx_file(name) == 0) {
      log("\nGsound: playing ambient map sfx: %s", name);
    } else {
      log("\nGsound: playing ambient map sfx: %s.  FAILED", name);
    }
  }
  // Noted on each attempt that gets this far, whether the effect played or not, so the gap is
  // measured from the last attempt. Calls that end early because of combat leave it unchanged.
  g.last_ambient = now;
  return 0;
}

int gsound_play_ambient_sfx() { return gsound_ambient_sfx_event(nullptr, nullptr); }

// --- Effect names -------------------------------------------------------------------

const char* gsound_build_char_sfx_name(Object* critter, int anim, int extra) {
  if (critter == nullptr || art_fid_type(critter->fid) != kArtCritters) return nullptr;
  char base[kArtNameSize];
  if (art_get_base_name(kArtCritters, art_fid_index(critter->fid), base) != 0) return nullptr;
  base[kArtNameSize - 1] = '\0';
  // Animation 38 takes its weapon code from extra; the others take it from the critter's current
  // art.
  const int weapon = anim == 38 ? extra : art_fid_weapon(critter->fid);
  char weapon_letter = 0;
  char action_letter = 0;
  if (art_get_anim_letters(anim, weapon, &weapon_letter, &action_letter) != 0) return nullptr;
  // For a few animations extra replaces the weapon letter instead: with 20 and 21, 2 gives 'Y' and
  // 3 gives 'Z', and with 16 and 17, 4 gives 'Z'. The action letter stays. A base of "HMJMPS" with
  // the letters 'A' and 'N' becomes "HMJMPSAN", the form that load_alias takes apart.
  if ((anim == 20 || anim == 21) && extra == 2) weapon_letter = 'Y';
  if (((anim == 20 || anim == 21) && extra == 3) || ((anim == 16 || anim == 17) && extra == 4)) {
    weapon_letter = 'Z';
  }
  return build("%s%c%c", base, weapon_letter, action_letter);
}

const char* gsound_build_ambient_sfx_name(const char* name) {
  if (name == nullptr) return nullptr;
  // "wind01" becomes "AWIND011". The 6 is a least width: a shorter name is filled with spaces on
  // its left and a longer one is not cut.
  return build("A%6s%1d", name, 1);
}

const char* gsound_build_interface_sfx_name(const char* name) {
  if (name == nullptr) return nullptr;
  return build("N%6s%1d", name, 1);
}

const char* gsound_build_weapon_sfx_name(int action, Object* weapon, int hit_mode, Object* target) {
  if (action < 0 || action >= kWeaponActionCount || weapon == nullptr ||
      proto_type(weapon->pid) != kObjTypeItem) {
    return nullptr;
  }
  Proto* proto = nullptr;
  if (proto_ptr(weapon->pid, &proto) == -1 || proto == nullptr ||
      proto->item.type != kItemTypeWeapon) {
    return nullptr;
  }
  const ProtoWeaponData& data = proto->item.data.weapon;
  const char action_letter = kWeaponActions[action];
  // The conditional applies to the whole chain of tests: actions 0 and 2 give 1 whatever the hit
  // mode, and the others give 1 for hit modes 0, 2 and 4, else 2.
  const int mode_digit =
      action == 0 || action == 2 || hit_mode == 0 || hit_mode == 2 || hit_mode == 4 ? 1 : 2;
  char material = 'X';
  // The material is asked for only on a hit with a known target, and damage types 3, 5 and 6 keep
  // the neutral 'X'. A hit with sound code 'A' in hit mode 1 on material 3 gives "WHA2WXX1".
  if (action == kHitActionIndex && target != nullptr && data.damage_type != 3 &&
      data.damage_type != 5 && data.damage_type != 6) {
    material = material_letter(target);
  }
  return build("W%c%c%1d%cXX%1d", action_letter, data.sound_code, mode_digit, material, 1);
}

const char* gsound_build_scenery_sfx_name(int kind, int action, const char* name) {
  if (action < 0 || action >= kSceneryActionCount || name == nullptr) return nullptr;
  // Kind 0, action 0 and the name "door" give "SAODOOR1"; any other kind puts 'P' in place of the
  // 'A'.
  return build("S%c%c%4s%1d", kind == 0 ? 'A' : 'P', kSceneryActions[action], name, 1);
}

const char* gsound_build_open_sfx_name(Object* object, int action) {
  if (object == nullptr || action < 0 || action >= kSceneryActionCount) return nullptr;
  const char action_letter = kSceneryActions[action];
  Proto* proto = nullptr;
  // An unreadable prototype is not a failure: the sound letter falls back to 'A'. The object's
  // kind comes from its pid alone, so the door or container form is still chosen.
  const bool read = proto_ptr(object->pid, &proto) != -1 && proto != nullptr;
  if (proto_type(object->pid) == kObjTypeScenery) {
    return build("S%cDOORS%c", action_letter, read ? proto->scenery.sound_id : 'A');
  }
  const bool item = read && proto_type(object->pid) == kObjTypeItem;
  // Everything that is not scenery takes the container form, so action 2 on an item with sound
  // letter 'A' gives "ILCNTNRA".
  return build("I%cCNTNR%c", action_letter, item ? proto->item.sound_id : 'A');
}

// --- Button sounds --------------------------------------------------------------

void gsound_ib1_press(int, int) { gsound_play_sfx_file("ib1p1xx1"); }
void gsound_ib1_release(int, int) { gsound_play_sfx_file("ib1lu1x1"); }
void gsound_ib2_press(int, int) { gsound_play_sfx_file("ib2p1xx1"); }
void gsound_ib2_release(int, int) { gsound_play_sfx_file("ib2lu1x1"); }
void gsound_ib3_press(int, int) { gsound_play_sfx_file("ib3p1xx1"); }
void gsound_ib3_release(int, int) { gsound_play_sfx_file("ib3lu1x1"); }
void gsound_toggle(int, int) { gsound_play_sfx_file("toggle"); }

// --- File callbacks -----------------------------------------------------------------

int gsound_db_open(const char* name, int flags) {
  if (name == nullptr || (flags & kSoundOpenBinary) == 0) return -1;
  XFile* file = db_fopen(name, "rb");
  if (file == nullptr) return -1;
  // The first free entry is used again, so the table grows only to the largest number of files
  // open at once. Handle 0 is valid, and -1 alone means failure.
  for (size_t i = 0; i < db_files.size(); ++i) {
    if (db_files[i] == nullptr) {
      db_files[i] = file;
      return int(i);
    }
  }
  db_files.push_back(file);
  return int(db_files.size() - 1);
}

int gsound_db_close(int handle) {
  XFile* file = db_file(handle);
  if (file == nullptr) return -1;
  // The entry is emptied before the close, so the handle is free for reuse and a second close of
  // it returns -1 whatever db_fclose reports.
  db_files[size_t(handle)] = nullptr;
  return db_fclose(file);
}

int gsound_db_read(int handle, void* buffer, unsigned int bytes) {
  XFile* file = db_file(handle);
  if (file == nullptr) return -1;
  // With an element size of 1 the result is a number of bytes, and it can be smaller than asked
  // for at the end of the file.
  return int(db_fread(buffer, 1, bytes, file));
}

// Files are opened for reading only, so every write is refused.
int gsound_db_write(int, const void*, unsigned int) { return -1; }

long gsound_db_seek(int handle, long offset, int origin) {
  XFile* file = db_file(handle);
  if (file == nullptr || db_fseek(file, offset, origin) != 0) return -1;
  // The library gets the new position from the start of the file, not the 0 that db_fseek returns
  // on success.
  return db_ftell(file);
}

long gsound_db_tell(int handle) {
  XFile* file = db_file(handle);
  return file != nullptr ? db_ftell(file) : -1;
}

long gsound_db_filesize(int handle) {
  XFile* file = db_file(handle);
  return file != nullptr ? db_filelength(file) : -1;
}

// Answers yes for every file, and is handed to both AudioInit and AudiofInit, so each sound read
// through them is treated as compressed.
int gsound_query_compressed(char* /*name*/, size_t /*size*/) { return 1; }
