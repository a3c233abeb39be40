/*
 * Start-up stores the defaults in game_config, lays the configuration file and then the command
 * line over them, opens the archives, brings up the window, the fonts and the random numbers, and
 * runs the table of start steps in order. A required step that fails goes through fail_step, which
 * shares its shutdown list with game_exit. The functions here that read settings, such as the
 * archive, splash and keyboard ones, need game_config_init to have run first. The message lists
 * that the steps load need the archives open, which is why the data files come before any module.
 */
#include "game/game.h"

#include <strings.h>
#include <unistd.h>

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/db.h"
#include "files/message.h"
#include "game/anim.h"
#include "game/gmemory.h"
#include "game/loadsave.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "game/trap.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "platform/debug.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mem.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit.h"
#include "screens/endgame.h"
#include "screens/options.h"
#include "screens/vex.h"
#include "screens/worldmap/automap.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "sound/movie.h"
#include "sound/moviefx.h"
#include "ui/gdialog.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "world/map.h"
#include "world/palette.h"
#include "world/proto.h"
#include "world/tile.h"

Config game_config;
// The message lists read the game's configuration; they lie below the game,
// which tells them where it is as the program starts.
[[maybe_unused]] const bool game_config_for_messages =
    (message_set_game_config(&game_config), true);
// Set once by game_init from its mapper argument. Just the value 1 selects the editor; any other
// number leaves this 0.
int game_mapper_mode = 0;
// Made by the message_init step and filled by the message_load step, both near the end of
// kStartSteps, so a step that runs earlier finds no texts in it.
MessageList game_misc_messages;

namespace {

// Guards the life of game_config: while it is set, game_config_init refuses a second load, and
// while it is clear, saving and freeing do nothing and return 0.
bool game_config_loaded = false;
// The bare name stands until game_config_init builds the path beside the program.
char game_config_file_path[4096] = "vorlane2.cfg";
// The title given to game_init, the caption of the start-up error boxes.
std::string game_title = "VORLANE II";
// The number in the archive's name, so patch004.dat gives 4. It goes back to -1 before each
// search.
int game_patch_opened = -1;

constexpr const char* kMasterMissing =
    "Could not find the master datafile. Please make sure the VORLANE CD is in the drive and that "
    "you are running VORLANE from the directory you installed it to.";
constexpr const char* kCritterMissing =
    "Could not find the critter datafile. Please make sure the VORLANE CD is in the drive and that "
    "you are running VORLANE from the directory you installed it to.";

// The game folder of the message files.
constexpr const char* kGameMessageFolder = "game\\";

// The default of text_line_delay: the double whose high word is 0x3FF66660
// and whose low word is 0.
const double kTextLineDelay = std::bit_cast<double>(uint64_t{0x3FF6666000000000});

// Decides which value field of a ConfigDefault is read and which setter store_defaults calls for
// it.
enum class ConfigType { kText, kInt, kDouble };

// One default setting. Just the field that belongs to its type is read, and the other two are
// fillers. The text_line_delay row is the exception: its real field is passed over in favour of
// kTextLineDelay.
struct ConfigDefault {
  const char* section;
  const char* key;
  ConfigType type;
  const char* text;
  int number;
  double real;
};

// The defaults, in the order in which they are stored.
const ConfigDefault kConfigDefaults[] = {
    {"system", "executable", ConfigType::kText, "game", 0, 0},
    {"system", "master_dat", ConfigType::kText, "master.dat", 0, 0},
    {"system", "master_patches", ConfigType::kText, "data", 0, 0},
    {"system", "critter_dat", ConfigType::kText, "critter.dat", 0, 0},
    {"system", "critter_patches", ConfigType::kText, "data", 0, 0},
    {"system", "language", ConfigType::kText, "english", 0, 0},
    {"system", "scroll_lock", ConfigType::kInt, nullptr, 0, 0},
    {"system", "interrupt_walk", ConfigType::kInt, nullptr, 1, 0},
    {"system", "art_cache_size", ConfigType::kInt, nullptr, 8, 0},
    {"system", "color_cycling", ConfigType::kInt, nullptr, 1, 0},
    {"system", "hashing", ConfigType::kInt, nullptr, 1, 0},
    {"system", "splash", ConfigType::kInt, nullptr, 0, 0},
    {"system", "free_space", ConfigType::kInt, nullptr, 20480, 0},
    {"preferences", "game_difficulty", ConfigType::kInt, nullptr, 1, 0},
    {"preferences", "combat_difficulty", ConfigType::kInt, nullptr, 1, 0},
    {"preferences", "violence_level", ConfigType::kInt, nullptr, 3, 0},
    {"preferences", "target_highlight", ConfigType::kInt, nullptr, 2, 0},
    {"preferences", "item_highlight", ConfigType::kInt, nullptr, 1, 0},
    {"preferences", "combat_looks", ConfigType::kInt, nullptr, 0, 0},
    {"preferences", "combat_messages", ConfigType::kInt, nullptr, 1, 0},
    {"preferences", "combat_taunts", ConfigType::kInt, nullptr, 1, 0},
    {"preferences", "language_filter", ConfigType::kInt, nullptr, 0, 0},
    {"preferences", "running", ConfigType::kInt, nullptr, 0, 0},
    {"preferences", "subtitles", ConfigType::kInt, nullptr, 0, 0},
    {"preferences", "combat_speed", ConfigType::kInt, nullptr, 0, 0},
    {"preferences", "player_speedup", ConfigType::kInt, nullptr, 0, 0},
    {"preferences", "text_base_delay", ConfigType::kDouble, nullptr, 0, 3.5},
    {"preferences", "text_line_delay", ConfigType::kDouble, nullptr, 0, 0},  // kTextLineDelay
    {"preferences", "brightness", ConfigType::kDouble, nullptr, 0, 1.0},
    {"preferences", "mouse_sensitivity", ConfigType::kDouble, nullptr, 0, 1.0},
    {"sound", "initialize", ConfigType::kInt, nullptr, 1, 0},
    {"sound", "device", ConfigType::kInt, nullptr, -1, 0},
    {"sound", "port", ConfigType::kInt, nullptr, -1, 0},
    {"sound", "irq", ConfigType::kInt, nullptr, -1, 0},
    {"sound", "dma", ConfigType::kInt, nullptr, -1, 0},
    {"sound", "sounds", ConfigType::kInt, nullptr, 1, 0},
    {"sound", "music", ConfigType::kInt, nullptr, 1, 0},
    {"sound", "speech", ConfigType::kInt, nullptr, 1, 0},
    {"sound", "master_volume", ConfigType::kInt, nullptr, 22281, 0},
    {"sound", "music_volume", ConfigType::kInt, nullptr, 22281, 0},
    {"sound", "sndfx_volume", ConfigType::kInt, nullptr, 22281, 0},
    {"sound", "speech_volume", ConfigType::kInt, nullptr, 22281, 0},
    {"sound", "cache_size", ConfigType::kInt, nullptr, 448, 0},
    {"sound", "music_path1", ConfigType::kText, "sound\\music\\", 0, 0},
    {"sound", "music_path2", ConfigType::kText, "sound\\music\\", 0, 0},
    {"debug", "mode", ConfigType::kText, "environment", 0, 0},
    {"debug", "show_tile_num", ConfigType::kInt, nullptr, 0, 0},
    {"debug", "show_script_messages", ConfigType::kInt, nullptr, 0, 0},
    {"debug", "show_load_info", ConfigType::kInt, nullptr, 0, 0},
    {"debug", "output_map_data_info", ConfigType::kInt, nullptr, 0, 0},
};

// The map editor's own keys, stored only with the editor flag.
struct MapperDefault {
  const char* key;
  int value;
};
const MapperDefault kMapperDefaults[] = {
    {"override_librarian", 0},    {"librarian", 0},          {"use_art_not_protos", 0},
    {"rebuild_protos", 0},        {"fix_map_objects", 0},    {"fix_map_inventory", 0},
    {"ignore_rebuild_errors", 0}, {"show_pid_numbers", 0},   {"save_text_maps", 0},
    {"run_mapper_as_game", 0},    {"default_f8_as_game", 1}, {"sort_script_list", 0},
};

// Gives each key in the tables a value before the file and the command line are read, so that a
// key missing from both still has its default.
void store_defaults(int mapper) {
  for (const ConfigDefault& entry : kConfigDefaults) {
    switch (entry.type) {
      case ConfigType::kText: {
        const char* text = entry.text;
        // The one shared default that differs between the two programs: the editor stores "mapper"
        // here where the game stores "game".
        if (mapper == 1 && strcmp(entry.key, "executable") == 0) text = "mapper";
        config_set_string(&game_config, entry.section, entry.key, text);
        break;
      }
      case ConfigType::kInt:
        config_set_value(&game_config, entry.section, entry.key, entry.number);
        break;
      case ConfigType::kDouble: {
        // The table cannot show this value exactly in decimal, so it comes from the bit pattern.
        // Exponent 0x3FF stands for a factor of 1 and the fraction 0x66660 / 0x100000 adds about
        // 0.39999, which makes the delay just under 1.4.
        double value = strcmp(entry.key, "text_line_delay") == 0 ? kTextLineDelay : entry.real;
        config_set_double(&game_config, entry.section, entry.key, value);
        break;
      }
    }
  }
  // These keys go into the mapper section, apart from the sections that both programs share.
  if (mapper == 1) {
    for (const MapperDefault& entry : kMapperDefaults) {
      config_set_value(&game_config, kGameConfigMapper, entry.key, entry.value);
    }
  }
}

// A text key of the system section, null when missing or empty (an empty
// archive or folder name counts as none).
const char* system_text(const char* key) {
  char* value = nullptr;
  if (config_get_string(&game_config, kGameConfigSystem, key, &value) != 1) return nullptr;
  if (value == nullptr || value[0] == '\0') return nullptr;
  return value;
}

}  // namespace

// Without a language setting the layout stays as it is. The default "english" has no row in the
// table either, so a fresh configuration changes nothing.
void game_select_keyboard_layout() {
  char* language = nullptr;
  if (config_get_string(&game_config, kGameConfigSystem, "language", &language) != 1 ||
      language == nullptr) {
    return;
  }
  struct Layout {
    const char* name;
    int layout;
  };
  const Layout layouts[] = {{"french", kKbFrench},
                            {"german", kKbGerman},
                            {"italian", kKbItalian},
                            {"spanish", kKbSpanish}};
  for (const Layout& entry : layouts) {
    if (strcasecmp(language, entry.name) == 0) {
      kb_set_layout(entry.layout);
      return;
    }
  }
}

namespace {

// Shutdown steps shared by game_exit and a failed start-up.
void shutdown_modules() {
  // Comes first, so that no tile is redrawn while the modules behind the map are being taken down.
  tile_disable_refresh();
  message_exit(&game_misc_messages);
  combat_exit();
  gdialogReset();
  // These three calls mirror start-up, where scr_init, game_load_info and scr_game_init run in
  // that order. The global variables are therefore freed between the two script shutdowns.
  scr_game_exit();
  game_unload_info();
  scr_exit();
  anim_exit();
  proto_exit();
  gmouse_exit();
  iso_exit();
  moviefx_exit();
  gmovie_exit();
  movieExit();
  gsound_exit();
  combat_ai_exit();
  critter_exit();
  item_exit();
  queue_reset();
  perk_exit();
  stat_exit();
  skill_exit();
  trait_exit();
  random_reset();
  badwords_exit();
  automap_exit();
  palette_reset();
  wmWorldMap_exit();
  partyMember_exit();
  endgameDeathEndingExit();
  // The fonts were set up with the interpreter's allocator and have to be released through the
  // same one, so the allocator is taken away just after fontmgr_exit.
  fontmgr_exit();
  fontmgr_set_memory(nullptr, nullptr);
  trap_init();
  // The window and the data files go last, so that the modules above can still reach both while
  // they shut down.
  windowExit();
  db_exit();
}

// Tests make one start-up step fail by naming it in VL_FAIL_STEP.
bool forced_failure(const char* step) {
  // The callers ask this after the step has really run, so a forced failure tests the shutdown of
  // a step that was started. Naming an optional step has no effect, except that gsound_init logs
  // its failure text.
  const char* name = getenv("VL_FAIL_STEP");
  return name != nullptr && strcmp(name, step) == 0;
}

// A required step's failure: logs the text, says it on standard error as
// well (with the file that could not be read), and shuts down what start-up
// made, without saving the configuration.
int fail_step(const char* text) {
  debug_printf("%s", text);
  // Most step texts end in a newline meant for the log. It is stripped so that the file name can
  // follow on the same line: "Failed on message_load\n" becomes "Failed on message_load: cannot
  // read" and the name.
  std::string line = text;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  // The message file the step could not read, when it was one.
  if (*message_failed_file() != 0) line += std::string(": cannot read ") + message_failed_file();
  fprintf(stderr, "%s: %s\n", game_title.c_str(), line.c_str());
  fflush(stderr);
  // The whole list runs whichever step failed, so each exit function in it has to cope with a
  // module that was not started yet.
  shutdown_modules();
  game_config_exit(0);
  return -1;
}

}  // namespace

// Configuration ---------------------------------------------------------------

void game_config_make_path(const char* program_path, char* out, size_t size) {
  // With no room even for a terminator, out stays untouched.
  if (size == 0) return;
  const char* slash = program_path != nullptr ? strrchr(program_path, '/') : nullptr;
  const char* backslash = program_path != nullptr ? strrchr(program_path, '\\') : nullptr;
  // The later of the two separators ends the folder. In "a/b\game" the backslash at index 3 beats
  // the slash at index 1, so the folder is the first 4 characters, separator included. Without a
  // separator the length is 0.
  const char* last = slash;
  if (last == nullptr || (backslash != nullptr && backslash > last)) last = backslash;
  size_t folder = last != nullptr ? static_cast<size_t>(last - program_path) + 1 : 0;
  size_t name = strlen(kGameConfigFileName);
  // The extra 1 is the terminator. For "bin/game" the folder takes 4 bytes and the name 12, so out
  // needs 17 bytes to get the full path.
  if (folder + name + 1 > size) folder = 0;  // a folder that does not fit: the name alone
  if (folder > 0) memcpy(out, program_path, folder);
  memcpy(out + folder, kGameConfigFileName, name + 1);
}

// Points at the static buffer, so a later game_config_init changes the text behind a pointer kept
// from here.
const char* game_config_path() { return game_config_file_path; }

// Three layers go in by rising precedence: the built-in defaults, the file, then the command line.
// Changing the order of these calls would let a default or the file override what the user typed.
int game_config_init(int mapper, int argc, char** argv) {
  if (game_config_loaded) return 0;
  if (config_init(&game_config) != 1) return 0;
  store_defaults(mapper);
  game_config_make_path(argc > 0 && argv != nullptr ? argv[0] : nullptr, game_config_file_path,
                        sizeof(game_config_file_path));
  // The result is not examined: when there is no file, as on a first run, the defaults stand.
  config_load(&game_config, game_config_file_path, 0);
  config_cmd_line_parse(&game_config, argc, argv);
  game_config_loaded = true;
  return 1;
}

namespace {

// Saves the configuration; a failure (the old file stays) is said on
// standard error.
bool save_game_config() {
  if (config_save(&game_config, game_config_file_path, 0) == 1) return true;
  fprintf(stderr, "%s: cannot save the configuration to %s; the old file is kept\n",
          game_title.c_str(), game_config_file_path);
  fflush(stderr);
  return false;
}

}  // namespace

// Leaves the configuration loaded. A 0 means either that there was nothing to save or that the
// write failed, and the second case has already been reported on standard error.
int game_config_save() {
  if (!game_config_loaded) return 0;
  return save_game_config() ? 1 : 0;
}

int game_config_exit(int save) {
  if (!game_config_loaded) return 0;
  // A failed write changes just the result. The configuration is freed either way, so a second
  // call finds nothing loaded and returns 0.
  int result = 1;
  if (save != 0 && !save_game_config()) result = 0;
  config_exit(&game_config);
  game_config_loaded = false;
  return result;
}

// Data files ------------------------------------------------------------------

int game_open_data_files() {
  // Hashing is switched on before the first archive is opened. A missing key counts as off.
  int hashing = 0;
  if (config_get_value(&game_config, kGameConfigSystem, "hashing", &hashing) == 1 && hashing != 0) {
    db_enable_hashing();
  }

  const char* master = system_text("master_dat");
  // Archive and patch folder may each be null here, when their key is missing or empty, and
  // db_init gets them as they are.
  const char* master_patches = system_text("master_patches");
  if (db_init(master, nullptr, master_patches, 1) == -1) {
    host_message_box(game_title.c_str(), kMasterMissing);
    return -1;
  }

  const char* critter = system_text("critter_dat");
  const char* critter_patches = system_text("critter_patches");
  if (db_init(critter, nullptr, critter_patches, 1) == -1) {
    db_select(0);
    host_message_box(game_title.c_str(), kCritterMissing);
    return -1;
  }

  // Tries patch000.dat, patch002.dat and so on up to patch998.dat in the working directory. The
  // first one that exists and opens ends the search: with patch002.dat and patch010.dat present, 2
  // is opened and 10 is not looked at. A file that exists but does not open lets the search go on,
  // and having no patch at all is no error.
  game_patch_opened = -1;
  for (int n = 0; n < 1000; n += 2) {
    char name[16];
    snprintf(name, sizeof(name), "patch%03d.dat", n);
    if (access(name, F_OK) != 0) continue;
    if (db_init(name, nullptr, nullptr, 1) != -1) {
      game_patch_opened = n;
      break;
    }
  }

  // Set 0 is selected on the way out whatever was opened in between, just as on the failure path
  // of the critter data.
  db_select(0);
  return 0;
}

int game_patch_number() { return game_patch_opened; }

// Splash picture --------------------------------------------------------------

void game_splash() {
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  constexpr int kTries = 10;

  // The setting holds the number to try first, and 0 stands in when it is missing.
  int splash = 0;
  if (config_get_value(&game_config, kGameConfigSystem, "splash", &splash) != 1) splash = 0;
  char* language = nullptr;
  config_get_string(&game_config, kGameConfigSystem, "language", &language);

  char folder[300];
  // English pictures lie directly under art\splash, other languages in a folder of their own. The
  // limit keeps the path inside the buffer: 199 characters plus the 12 around them stay well below
  // 300.
  if (language != nullptr && language[0] != '\0' && strcasecmp(language, "english") != 0 &&
      strlen(language) < 200) {
    snprintf(folder, sizeof(folder), "art\\%s\\splash\\", language);
  } else {
    snprintf(folder, sizeof(folder), "art\\splash\\");
  }

  XFile* stream = nullptr;
  // Looks for the next existing picture, starting at the stored number. With 7 stored and just
  // splash2.rix present, it tries 7, 8, 9, 0, 1 and then 2.
  for (int i = 0; i < kTries; ++i) {
    char name[360];
    snprintf(name, sizeof(name), "%ssplash%d.rix", folder, splash);
    stream = db_fopen(name, "rb");
    if (stream != nullptr) break;
    // Wraps from 10 to 0; a number from the file past 9 goes straight to 0,
    // so that the largest int does not overflow.
    splash = splash >= 9 ? 0 : splash + 1;
  }
  // Without a picture the palette and the stored number stay as they were.
  if (stream == nullptr) return;

  auto* palette = static_cast<uint8_t*>(internal_malloc(768));
  auto* pixels = static_cast<uint8_t*>(internal_malloc(kWidth * kHeight));
  if (palette == nullptr || pixels == nullptr) {
    // One of the two buffers may have been obtained, so each is checked and freed on its own, and
    // the open stream is closed on this path too.
    if (palette != nullptr) internal_free(palette);
    if (pixels != nullptr) internal_free(pixels);
    db_fclose(stream);
    return;
  }

  // The screen goes black before the pixels are copied, so the picture stays unseen until
  // palette_fade_to brings up its own colours.
  palette_set(black_palette);
  // A short file leaves the rest black rather than undefined.
  memset(palette, 0, 768);
  memset(pixels, 0, kWidth * kHeight);
  // The picture data begins after 10 bytes: first 256 palette entries of 3 bytes, 768 in all, then
  // 640 x 480 = 307200 pixels of one byte each.
  db_fseek(stream, 10, 0);
  db_fread(palette, 1, 768, stream);
  db_fread(pixels, 1, kWidth * kHeight, stream);
  db_fclose(stream);
  // Palette entries are 6-bit; the file's are taken as such.
  for (int i = 0; i < 768; ++i) palette[i] &= 63;

  if (scr_blit != nullptr) scr_blit(pixels, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0);
  palette_fade_to(palette);

  internal_free(pixels);
  internal_free(palette);
  // Stores the number after the one shown, so the next start shows another picture. After
  // splash9.rix this is 10; when no such file exists, the next search wraps to 0 on its second
  // try. The value reaches the file when the configuration is saved.
  config_set_value(&game_config, kGameConfigSystem, "splash", splash + 1);
}

// Fatal errors -----------------------------------------------------------------

void game_fatal_error(const char* format, ...) {
  // The text is formatted once, because the log, standard output and the error box all show it;
  // anything past 1023 characters is cut. This path calls neither shutdown_modules nor
  // game_config_exit, so it does not write the configuration itself.
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  debug_printf("\n");
  debug_printf("%s", text);
  // The window layer closes before the message is printed and the box appears.
  win_exit();
  printf("\n\n\n\n\n   %s\n\n\n\n\n", text);
  fflush(stdout);
  win_error_box(text);
  exit(1);
}

// Start-up, reset and shutdown ---------------------------------------------------

namespace {

// Step 15: the rules modules, the event queue and the inventory's owner;
// neither logged nor required.
int start_rules_and_queue() {
  perk_init();
  trait_init();
  item_init();
  queue_init();
  critter_init();
  combat_ai_init();
  inven_set_owner_to_player();
  return 0;
}

// Without sound the game goes on silent.
int start_sound() {
  if (gsound_init() != 0 || forced_failure("gsound_init"))
    debug_printf("Sound initialization failed.\n");
  return 0;
}

// The step table takes functions without parameters, so this wrapper supplies the argument.
int start_movie_layer() { return initMovie(1); }

int start_load_save() {
  InitLoadSave();
  // game_reset makes the same call, so that map saves of an earlier game do not carry over into a
  // new one.
  DeleteMapSaves();
  return 0;
}

// The message functions report success as 1 while the step table expects 0, so this wrapper and
// the next one turn the result round.
int start_misc_messages() { return message_init(&game_misc_messages) == 1 ? 0 : -1; }

int load_misc_messages() {
  char path[64];
  snprintf(path, sizeof(path), "%s%s", kGameMessageFolder, "misc.msg");
  // The list has to be initialised already, which the message_init row just above this step's row
  // sees to.
  return message_load(&game_misc_messages, path) == 1 ? 0 : -1;
}

// A start-up step from the party members on. A required step (one with a
// failure text) fails on a non-zero result and ends start-up; the others'
// results are not examined. `done` is logged after the step.
struct StartStep {
  const char* name;  // as VL_FAIL_STEP names it
  int (*run)();
  const char* failure;
  const char* done;
};

// Rows run from top to bottom and some rely on those above: message_load fills the list that
// message_init made, and game_load_info reads the global variables between the two script steps.
// The "rules" row has neither text, so it can neither stop start-up nor leave a line in the log.
const StartStep kStartSteps[] = {
    {"partyMember_init", partyMember_init, "Failed on partyMember_init\n", ">partyMember_init\t"},
    {"rules", start_rules_and_queue, nullptr, nullptr},
    {"gsound_init", start_sound, nullptr, ">gsound_init\t"},
    {"initMovie", start_movie_layer, nullptr, ">initMovie\t\t"},
    {"gmovie_init", gmovie_init, "Failed on gmovie_init\n", ">gmovie_init\t"},
    {"moviefx_init", moviefx_init, "Failed on moviefx_init\n", ">moviefx_init\t"},
    {"iso_init", iso_init, "Failed on iso_init\n", ">iso_init\t\t"},
    {"gmouse_init", gmouse_init, "Failed on gmouse_init\n", ">gmouse_init\t"},
    {"proto_init", proto_init, "Failed on proto_init\n", ">proto_init\t\t"},
    {"anim_init", anim_init, nullptr, ">anim_init\t\t"},
    {"scr_init", scr_init, "Failed on scr_init\n", ">scr_init\t\t"},
    {"game_load_info", game_load_info, "Failed on game_load_info\n", ">game_load_info\t"},
    {"scr_game_init", scr_game_init, "Failed on scr_game_init\n", ">scr_game_init\t"},
    {"wmWorldMap_init", wmWorldMap_init, "Failed on wmWorldMap_init\n", ">wmWorldMap_init\t"},
    {"CharEditInit", CharEditInit, nullptr, ">CharEditInit\t"},
    {"vex_init", vex_init, nullptr, ">vex_init\t\t"},
    {"InitLoadSave", start_load_save, nullptr, ">InitLoadSave\t"},
    {"gdialog_init", gdialog_init, "Failed on gdialog_init\n", ">gdialog_init\t"},
    {"combat_init", combat_init, "Failed on combat_init\n", ">combat_init\t"},
    {"automap_init", automap_init, "Failed on automap_init\n", ">automap_init\t"},
    {"message_init", start_misc_messages, "Failed on message_init\n", ">message_init\t"},
    {"message_load", load_misc_messages, "Failed on message_load\n", ">message_load\t"},
    {"scr_disable", scr_disable, "Failed on scr_disable\n", ">scr_disable\t"},
    {"init_options_menu", init_options_menu, "Failed on init_options_menu\n",
     ">init_options_menu\n"},
    {"endgameDeathEndingInit", endgameDeathEndingInit, "Failed on endgameDeathEndingInit",
     ">endgameDeathEndingInit\n"},
};

}  // namespace

// Works in two parts: a fixed opening, in which just the memory and the data files can stop
// start-up, and then the step table. The two early failures return without shutdown_modules,
// because none of the modules has been started at that point.
int game_init(const char* title, int mapper, int font, int video_flags, int argc, char** argv) {
  if (gmemory_init() == -1) return -1;

  // Has to come before the data files, since the archive names and the hashing switch are
  // settings.
  game_config_init(mapper, argc, argv);
  game_mapper_mode = mapper == 1 ? 1 : 0;
  // A null title keeps the built-in caption for the error boxes.
  if (title != nullptr) game_title = title;

  if (game_open_data_files() == -1) {
    game_config_exit(0);
    return -1;
  }

  win_set_title(title);
  windowInit(kWindowMode640x480, video_flags);
  palette_init();
  game_select_keyboard_layout();
  // The picture needs the data files, the window and the palette, all of which are up by now. The
  // editor starts without one.
  if (game_mapper_mode != 1) game_splash();
  trap_init();

  // The fonts take the interpreter's allocator.
  fontmgr_set_memory(intmemMalloc, intmemFree);
  // Follows fontmgr_set_memory so that the fonts are allocated and later freed by the same pair.
  // The manager is added before text_set_font, so that the requested font may be one of its own.
  fontmgr_init();
  text_add_manager(&aaf_font_manager);
  text_set_font(font);

  register_screendump(kKeyF12, game_screenshot_key);
  register_pause(-1, nullptr);

  tile_disable_refresh();

  random_init();
  // The bad-word filter draws the game's random numbers (a recorded game
  // replays them).
  message_set_random(random_between);
  badwords_init();
  skill_init();
  stat_init();

  for (const StartStep& step : kStartSteps) {
    // Drops a file name left over from an earlier step, possibly an optional one, so that
    // fail_step names just a file that the current step could not read.
    message_forget_failed_file();
    int result = step.run();
    if (step.failure != nullptr && (result != 0 || forced_failure(step.name)))
      return fail_step(step.failure);
    if (step.done != nullptr) debug_printf("%s", step.done);
  }
  return 0;
}

// Goes back to a new game while the program keeps running: the functions called here are mostly
// the reset counterparts of the start steps, and a few steps, such as CharEditInit and vex_init,
// are simply run again. The configuration is neither reloaded nor saved here.
void game_reset() {
  tile_disable_refresh();
  palette_reset();
  random_reset();
  skill_reset();
  stat_reset();
  perk_reset();
  trait_reset();
  item_reset();
  queue_reset();
  anim_reset();
  DeleteMapSaves();
  critter_reset();
  combat_ai_reset();
  inven_set_owner_to_player();
  gsound_reset();
  movieStop();
  moviefx_reset();
  gmovie_reset();
  iso_reset();
  gmouse_reset();
  proto_reset();
  scr_reset();
  // Reads the global variables from their file again, replacing what the last game changed. It
  // stands between the two script resets as it stands between the two script steps at start-up.
  game_load_info();
  scr_game_reset();
  wmWorldMap_reset();
  partyMember_reset();
  CharEditInit();
  vex_init();
  ResetLoadSave();
  gdialogReset();
  combat_reset();
  // Clears the kGameQuitOver that a confirmed quit left behind, which would otherwise still hold
  // in the new game.
  game_quit_state = 0;
  automap_reset();
  init_options_menu();
}

void game_exit() {
  debug_printf("\nGame Exit\n");
  shutdown_modules();
  message_set_random(nullptr);
  // Saved last, so that a setting changed while the modules shut down still reaches the file.
  game_config_exit(1);
}
