/*
 * Runs the program from start-up to shutdown: main_entry takes the single-copy guard, starts the
 * game and loops over the main menu, handing each choice to main_menu_dispatch until that returns
 * 1. A new or loaded game runs inside that call: the menu is destroyed, main_game_loop spins until
 * game_quit_state leaves 0, and main_after_game tears the game down and builds the menu again.
 * game_quit_state and main_death_pending carry the outcome between these steps, so ready_player
 * clears both before a game begins.
 */
#include "game/main.h"

#include <cstddef>
#include <cstdio>

#include "files/config.h"
#include "files/db.h"
#include "game/autorun.h"
#include "game/death.h"
#include "game/game.h"
#include "game/loadsave.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "game/selfrun.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "screens/credits.h"
#include "screens/endgame.h"
#include "screens/mainmenu.h"
#include "screens/options.h"
#include "screens/premade.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/map.h"
#include "world/object.h"
#include "world/palette.h"

int game_quit_state = 0;
int main_death_pending = 0;
char** main_selfrun_list = nullptr;
int main_selfrun_count = 0;
int main_selfrun_position = 0;

namespace {

// The black window that covers the screen while a game is being prepared:
// kept above the others and modal.
constexpr int kBlackWindowFlags = kWinOnTop | kWinModal;

constexpr int kMainMenuMusicFlags = 11;
constexpr const char* kMainMenuMusic = "07desert";

// Gives -1 when the window cannot be made; callers test for that before they draw or delete it and
// go on without the cover.
int add_black_window() { return win_add(0, 0, 640, 480, color_table[0], kBlackWindowFlags); }

void fade_to_color_table() {
  color_load_table("color.pal");
  palette_fade_to(color_get_palette());
}

// Readies the player object for a game.
void ready_player() {
  game_quit_state = 0;
  main_death_pending = 0;
  obj_dude->flags &= ~kObjectFlat;
  obj_show(obj_dude, nullptr);
}

// The full reset after a game, a cancelled load or a death, then the menu.
void main_after_game() {
  obj_hide(obj_dude, nullptr);
  map_exit();
  game_reset();
  if (main_death_pending != 0) {
    ShowDeath();
    main_death_pending = 0;
  }
  main_menu_create();
}

void main_new_game() {
  main_menu_hide(1);
  main_menu_destroy();
  // The menu is already destroyed here, so a cancelled choice has to build it again; no map is
  // open yet, which is why main_after_game is not needed.
  if (premade_select_run() != kPremadeTaken) {
    main_menu_create();
    return;
  }
  gmovie_play(2, kGameMovieStopMusic);
  random_reseed(-1);
  main_load_new_map(kMainNewGameMap);
  main_game_loop();
  palette_fade_to(white_palette);
  main_after_game();
}

// LoadGame has three outcomes: -1 is an error, 0 a cancelled load, anything else a loaded game.
// The view is opened with map_init beforehand in all three, so all three end in main_after_game,
// which closes it.
void main_load_game() {
  int window = add_black_window();
  main_menu_hide(1);
  main_menu_destroy();
  gsound_background_stop();

  ready_player();
  mouse_hide();
  map_init();
  gmouse_set_cursor(kMouseCursorNone);
  mouse_show();
  fade_to_color_table();

  int result = LoadGame(0);
  if (result == -1) {
    debug_printf("\n ** Error running LoadGame()! **\n");
  } else if (result != 0) {
    // The cover must go before play starts, or it would hide the map. Setting window to -1 keeps
    // the shared ending below from deleting it a second time.
    if (window != -1) win_delete(window);
    window = -1;
    main_game_loop();
  }

  palette_fade_to(white_palette);
  if (window != -1) win_delete(window);
  main_after_game();
}

}  // namespace

// Choices that only hide the menu rely on main_entry's loop to show it again on the next pass;
// options shows it again itself.
int main_menu_dispatch(int choice, int language_filter) {
  switch (choice) {
    case MAIN_MENU_INTRO:
      main_menu_hide(1);
      gmovie_play(1, kGameMoviePauseMusic);
      gmovie_play(16, 0);
      break;
    case MAIN_MENU_NEW_GAME:
      main_new_game();
      break;
    case MAIN_MENU_LOAD_GAME:
      main_load_game();
      break;
    case MAIN_MENU_TIMEOUT:
      debug_printf("Main menu timed-out\n");
      main_selfrun_play();
      break;
    case MAIN_MENU_SELFRUN:
      main_selfrun_play();
      break;
    case MAIN_MENU_CREDITS:
      main_menu_hide(1);
      credits_run("credits.txt", -1, 0);
      break;
    case MAIN_MENU_QUOTES:
      // With a non-zero filter the choice does nothing and the menu simply comes back.
      if (language_filter == 0) {
        main_menu_hide(1);
        credits_run("quotes.txt", -1, kCreditsSwapFonts);
      }
      break;
    case MAIN_MENU_EXIT:
    // Without this label -1 would reach the default case, return 0 and run the menu again.
    case -1:
      main_menu_hide(1);
      main_menu_destroy();
      gsound_background_stop();
      return 1;
    case MAIN_MENU_RECORD_SELFRUN:
      main_selfrun_record();
      break;
    case MAIN_MENU_OPTIONS:
      main_menu_hide(0);
      mouse_show();
      options_menu_run('p');
      gmouse_set_cursor(kMouseCursorArrow);
      mouse_show();
      main_menu_show(0);
      break;
    default:
      break;
  }
  return 0;
}

int main_init(int argc, char** argv) {
  if (game_init("VORLANE II", 0, 0, 0, argc, argv) == -1) return 0;
  // The result is ignored: start-up succeeds even when the demos cannot be listed.
  main_selfrun_list_rebuild();
  return 1;
}

int main_reset() {
  game_reset();
  return 1;
}

void main_exit() {
  gsound_background_stop();
  main_selfrun_list_free();
  game_exit();
}

int main_entry(int argc, char** argv) {
  // The debug output's sink comes from the environment (DEBUGACTIVE); "vkx"
  // is the window system's debug window.
  debug_set_window_sink(win_debug);
  debug_register_env();

  // Taken before main_init, so a second copy ends before any game start-up. Each return after this
  // point closes the mutex, at the normal end only once game_exit is done.
  if (autorun_mutex_create() == 0) {
    std::fprintf(stderr, "Another copy of the game is running; this one ends.\n");
    return 1;
  }

  if (main_init(argc, argv) == 0) {
    autorun_mutex_close();
    return 1;
  }

  gmovie_play(0, kGameMovieFadeOut);
  gmovie_play(1, 0);
  gmovie_play(16, 0);

  if (main_menu_create() == 0) {
    bool leave = false;
    while (!leave) {
      // Drops keys left over from a movie or a game, which the menu would otherwise take as a
      // choice.
      kb_clear();
      gsound_background_play_music(kMainMenuMusic, kMainMenuMusicFlags);
      main_menu_show(1);
      mouse_show();

      int choice = main_menu_loop();
      mouse_hide();

      int language_filter = 0;
      // Read after each choice, so a change made in the options counts from the next one. A
      // missing entry counts as 0, which lets the quotes run.
      if (config_get_value(&game_config, kGameConfigPreferences, "language_filter",
                           &language_filter) != 1) {
        language_filter = 0;
      }

      if (main_menu_dispatch(choice, language_filter) != 0) leave = true;
    }
  }

  gsound_background_stop();
  main_selfrun_list_free();
  game_exit();
  autorun_mutex_close();
  return 0;
}

int main_load_new_map(const char* name) {
  ready_player();

  mouse_hide();
  int window = add_black_window();
  if (window != -1) win_draw(window);

  fade_to_color_table();
  map_init();
  gmouse_set_cursor(kMouseCursorNone);
  mouse_show();

  map_load(name);
  wmMapMusicStart();

  // Fading to white first hides the removal of the black window; the second fade then reveals the
  // finished map.
  palette_fade_to(white_palette);
  if (window != -1) win_delete(window);
  fade_to_color_table();
  return 0;
}

void main_game_loop() {
  // Remembered so that the cursor is hidden again on return if it was hidden on entry.
  bool cursor_was_hidden = mouse_hidden() != 0;
  if (cursor_was_hidden) mouse_show();

  scr_enable();

  // Needs game_quit_state to be 0 on entry, or not a single frame runs. Each pass handles input
  // first, then the script requests, then a pending map jump.
  while (game_quit_state == 0) {
    int key = get_input();
    game_handle_input(key, 0);
    scripts_handle_requests();
    map_process_jump();
    // Either bit is enough: a player found knocked out here ends the game just as a dead one does.
    if ((obj_dude->data.critter.combat.results & (kCombatResultDead | kCombatResultKnockedOut)) !=
        0) {
      endgameSetupDeathEnding(kDeathEndingNormal);
      main_death_pending = 1;
      game_quit_state = kGameQuitOver;
    }
  }

  scr_disable();
  if (cursor_was_hidden) mouse_hide();
}

int main_prepare_game() {
  ready_player();
  map_init();
  gmouse_set_cursor(kMouseCursorNone);
  mouse_show();
  return 0;
}

void main_unload() {
  obj_hide(obj_dude, nullptr);
  map_exit();
}

void main_selfrun_list_free() {
  // The null test lets this run when no list was built, as on the first rebuild. Count and
  // position are cleared along with the pointer so that neither refers to freed names.
  if (main_selfrun_list != nullptr) selfrun_free_list(&main_selfrun_list);
  main_selfrun_list = nullptr;
  main_selfrun_count = 0;
  main_selfrun_position = 0;
}

int main_selfrun_list_rebuild() {
  // Frees the old list before the pointer is filled again, since the old names could not be
  // reached afterwards.
  main_selfrun_list_free();
  if (selfrun_get_list(&main_selfrun_list, &main_selfrun_count) != 0) return 0;
  main_selfrun_position = 0;
  return 1;
}
