// The main routine's parts inside the test process, on a started game:
// the main menu's choices by key, the frame loop's end by death, knock-out
// and quit, and the preparation of a new map.
#include "game/main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "game/game.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/host/host.h"
#include "platform/host/host_keys.h"
#include "platform/input.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "screens/mainmenu.h"
#include "support/started_game.h"
#include "support/support.h"
#include "tools/sample/messages.h"
#include "world/object.h"

namespace fs = std::filesystem;

namespace {

// The screen's pixel values summed over a block of the menu's picture (left
// of and above the mouse cursor, which starts in the middle): 0 on a black
// screen, another sum on a map.
int menu_block_lit() {
  std::vector<uint8_t> screen(640 * 480);
  if (!host_screen_read(screen.data(), screen.size())) return -1;
  int lit = 0;
  for (int y = 155; y < 235; ++y) {
    for (int x = 255; x < 315; ++x) lit += screen[y * 640 + x];
  }
  return lit;
}

// The menu as the player sees it: its lines on the screen.
bool menu_on_screen() { return menu_block_lit() > 100; }

class StartedGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override { ASSERT_TRUE(game_.ok()); }

  static void press(int scancode) {
    host_inject_key(scancode, true);
    host_inject_key(scancode, false);
  }

  static testsupport::StartedGame game_;
};

testsupport::StartedGame StartedGame::game_;

}  // namespace

TEST_F(StartedGame, MenuChoicesByKey) {
  ASSERT_EQ(main_menu_create(), 0);
  main_menu_show(1);
  EXPECT_TRUE(menu_on_screen());
  struct Case {
    int scancode;
    int choice;
  };
  const Case cases[] = {
      {kHostKeyI, MAIN_MENU_INTRO},     {kHostKeyN, MAIN_MENU_NEW_GAME},
      {kHostKeyL, MAIN_MENU_LOAD_GAME}, {kHostKeyO, MAIN_MENU_OPTIONS},
      {kHostKeyC, MAIN_MENU_CREDITS},   {kHostKeyE, MAIN_MENU_EXIT},
      {kHostKeyEscape, MAIN_MENU_EXIT},
  };
  for (const Case& c : cases) {
    // A key that means nothing first: the menu waits on.
    press(kHostKeyZ);
    press(c.scancode);
    EXPECT_EQ(main_menu_loop(), c.choice) << c.scancode;
  }
  // Shift held over the credits' key gives the quotes.
  host_inject_key(kHostKeyLShift, true);
  press(kHostKeyC);
  EXPECT_EQ(main_menu_loop(), MAIN_MENU_QUOTES);
  host_inject_key(kHostKeyLShift, false);
  main_menu_hide(1);
  EXPECT_FALSE(menu_on_screen());
  main_menu_destroy();
  EXPECT_EQ(main_menu_loop(), -1);
}

namespace {
uint32_t fake_now = 0;
// A clock that moves on a second each time it is read.
uint32_t fast_clock() { return fake_now += 1000; }
}  // namespace

TEST_F(StartedGame, MenuTimesOutAfterTwoMinutesWithoutInput) {
  ASSERT_EQ(main_menu_create(), 0);
  main_menu_show(0);
  host_set_tick_func(fast_clock);
  int choice = main_menu_loop();
  host_set_tick_func(nullptr);
  EXPECT_EQ(choice, MAIN_MENU_TIMEOUT);
  EXPECT_GE(fake_now, kMainMenuIdleTimeout);

  // Input meanwhile does not put the time-out off: it counts from the
  // loop's start (keys that mean nothing, read a second apart).
  for (int i = 0; i < 20; ++i) press(kHostKeyZ);
  fake_now = 0;
  host_set_tick_func(fast_clock);
  choice = main_menu_loop();
  host_set_tick_func(nullptr);
  EXPECT_EQ(choice, MAIN_MENU_TIMEOUT);
  EXPECT_LT(fake_now, kMainMenuIdleTimeout + 10000u);
  main_menu_destroy();
}

TEST_F(StartedGame, FrameLoopEndsOnDeathKnockOutOrQuit) {
  struct Case {
    const char* name;
    int results;
    int key;  // pressed before the loop, or 0
    int death;
  };
  const Case cases[] = {
      {"dead", kCombatResultDead, 0, 1},
      {"knocked out", kCombatResultKnockedOut, 0, 1},
      {"dead and knocked down", kCombatResultDead | 0x02, 0, 1},
      {"quit", 0, kHostKeyF10, 0},
  };
  for (const Case& c : cases) {
    game_quit_state = 0;
    main_death_pending = 0;
    obj_dude->data.critter.combat.results = c.results;
    // F10 opens the quit box, Enter says yes.
    if (c.key != 0) {
      press(c.key);
      press(kHostKeyReturn);
    }
    main_game_loop();
    EXPECT_EQ(game_quit_state, kGameQuitOver) << c.name;
    EXPECT_EQ(main_death_pending, c.death) << c.name;
  }
  obj_dude->data.critter.combat.results = 0;
  // A game already over does not run a pass.
  game_quit_state = kGameQuitOver;
  main_death_pending = 0;
  main_game_loop();
  EXPECT_EQ(main_death_pending, 0);
}

TEST_F(StartedGame, NewMapReadiesThePlayer) {
  int windows = win_count_windows();
  game_quit_state = kGameQuitOver;
  main_death_pending = 1;
  obj_dude->flags |= kObjectFlat | kObjectHidden;
  EXPECT_EQ(main_load_new_map(kMainNewGameMap), 0);
  EXPECT_EQ(game_quit_state, 0);
  EXPECT_EQ(main_death_pending, 0);
  EXPECT_EQ(obj_dude->flags & (kObjectFlat | kObjectHidden), 0);
  // The black cover window is gone again.
  EXPECT_EQ(win_count_windows(), windows);
  main_unload();
  EXPECT_NE(obj_dude->flags & kObjectHidden, 0);
  game_reset();
  EXPECT_EQ(game_quit_state, 0);
}

TEST_F(StartedGame, SelfRunListRebuilds) {
  EXPECT_EQ(main_selfrun_list_rebuild(), 1);
  EXPECT_EQ(main_selfrun_position, 0);
  main_selfrun_list_free();
  EXPECT_EQ(main_selfrun_list, nullptr);
  EXPECT_EQ(main_selfrun_count, 0);
}

TEST(GameInit, MapperFlagShowsNoSplash) {
  testsupport::TempDir dir;
  fs::path old = fs::current_path();
  fs::copy(VL_SAMPLE_DIR, dir.path(), fs::copy_options::recursive);
  fs::current_path(dir.path());
  // Without a file, so that the defaults show (the sample's file says "game").
  fs::remove(dir.path() / "vorlane2.cfg");
  setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
  setenv("VL_WINDOWED", "1", 1);
  program_active = 1;
  std::string program = (dir.path() / "vorlane2").string();
  char* argv[] = {program.data()};
  ASSERT_EQ(game_init("VORLANE II", 1, 0, 0, 1, argv), 0);
  EXPECT_EQ(game_mapper_mode, 1);
  int splash = -1;
  config_get_value(&game_config, "system", "splash", &splash);
  EXPECT_EQ(splash, 0);
  game_exit();
  fs::current_path(old);
  std::string cfg;
  {
    std::ifstream in(dir.path() / "vorlane2.cfg");
    cfg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(cfg.find("executable=mapper"), std::string::npos);
  EXPECT_NE(cfg.find("splash=0"), std::string::npos);
  EXPECT_NE(cfg.find("[mapper]"), std::string::npos);
  EXPECT_NE(cfg.find("default_f8_as_game=1"), std::string::npos);
}

namespace {

// The first symbol the bad-word filter puts over `word` in a one-line list.
char filter_symbol(const std::string& word) {
  MessageList list;
  message_init(&list);
  MessageListItem item{};
  item.num = 1;
  std::string text = word;
  char no_audio[] = "";
  item.text = text.data();
  item.audio = no_audio;
  EXPECT_EQ(message_add(&list, &item), 1);
  EXPECT_EQ(message_filter(&list), 1);
  const char symbol = list.count == 1 ? list.items[0].text[0] : '\0';
  message_exit(&list);
  return symbol;
}

}  // namespace

// Once the game started, the bad-word filter draws the game's random numbers
// (a recorded game replays them); after the game's end it goes back to its
// own, leaving the game's untouched.
TEST(GameInit, TheBadWordFilterDrawsTheGamesRandomNumbers) {
  const char symbols[] = "!@#$%&*@#*!&$%#&%#*%!$&%@*$@&";
  testsupport::TempDir dir;
  fs::path old = fs::current_path();
  fs::copy(VL_SAMPLE_DIR, dir.path(), fs::copy_options::recursive);
  fs::current_path(dir.path());
  setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
  setenv("VL_WINDOWED", "1", 1);
  program_active = 1;
  std::string program = (dir.path() / "vorlane2").string();
  char* argv[] = {program.data()};
  ASSERT_EQ(game_init("VORLANE II", 1, 0, 0, 1, argv), 0);
  config_set_value(&game_config, "preferences", "language_filter", 1);
  const std::string word = sample::sample_bad_words()[0];
  for (int seed : {7, 12345, 99}) {
    random_seed(seed);
    const int drawn = random_between(1, 29);
    const int next = random_between(1, 1000);
    random_seed(seed);
    EXPECT_EQ(filter_symbol(word), symbols[drawn - 1]) << seed;
    EXPECT_EQ(random_between(1, 1000), next) << "the filter took one draw, seed " << seed;
  }
  game_exit();

  Config config;
  ASSERT_EQ(config_init(&config), 1);
  config_load(&config, "vorlane2.cfg", 0);
  config_set_value(&config, "preferences", "language_filter", 1);
  message_set_config(&config);
  char* master = nullptr;
  char* patches = nullptr;
  ASSERT_EQ(config_get_string(&config, "system", "master_dat", &master), 1);
  ASSERT_EQ(config_get_string(&config, "system", "master_patches", &patches), 1);
  ASSERT_EQ(db_init(master, nullptr, patches, 1), 0);
  ASSERT_EQ(badwords_init(), 0);
  random_seed(7);
  const int first = random_between(1, 1000);
  random_seed(7);
  EXPECT_NE(std::string(symbols).find(filter_symbol(word)), std::string::npos);
  EXPECT_EQ(random_between(1, 1000), first) << "the filter drew the game's numbers";
  badwords_exit();
  db_exit();
  message_set_config(nullptr);
  config_exit(&config);
  fs::current_path(old);
}

namespace {

// What a background process saw while the frame loop ran.
int in_game_lit = -1;
bool kill_player_in_game = false;
void watch_game() {
  if (scr_is_enabled() == 0 || in_game_lit != -1) return;
  in_game_lit = menu_block_lit();
  if (kill_player_in_game) obj_dude->data.critter.combat.results |= kCombatResultDead;
}

}  // namespace

TEST_F(StartedGame, DispatchEveryChoice) {
  add_bk_process(watch_game);
  int windows = win_count_windows();
  ASSERT_EQ(main_menu_create(), 0);
  main_menu_show(1);
  int menu_lit = menu_block_lit();
  EXPECT_GT(menu_lit, 100);

  // Intro: the menu hides for the movies.
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_INTRO, 0), 0);
  EXPECT_FALSE(menu_on_screen());
  main_menu_show(1);

  // New game, left through the quit box (F10, Enter): the map screen without the menu while the
  // game runs, then a fresh menu window.
  in_game_lit = -1;
  press(kHostKeyT);  // the first premade character taken
  press(kHostKeyF10);
  press(kHostKeyReturn);
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_NEW_GAME, 0), 0);
  EXPECT_NE(in_game_lit, -1);
  EXPECT_NE(in_game_lit, menu_lit);  // the first map stands where the menu was
  EXPECT_EQ(game_quit_state, 0);     // the reset after the game
  EXPECT_EQ(main_death_pending, 0);
  EXPECT_FALSE(menu_on_screen());
  EXPECT_EQ(win_count_windows(), windows + 1);
  main_menu_show(1);
  EXPECT_EQ(menu_block_lit(), menu_lit);

  // New game that ends by death: the death screen, then the menu.
  in_game_lit = -1;
  kill_player_in_game = true;
  press(kHostKeyT);
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_NEW_GAME, 0), 0);
  kill_player_in_game = false;
  obj_dude->data.critter.combat.results = 0;
  EXPECT_EQ(main_death_pending, 0);
  EXPECT_EQ(win_count_windows(), windows + 1);
  main_menu_show(1);

  // Load, cancelled with Esc on the load screen: the black window goes, the
  // reset runs, the menu is back.
  press(kHostKeyEscape);
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_LOAD_GAME, 0), 0);
  EXPECT_EQ(win_count_windows(), windows + 1);
  EXPECT_EQ(game_quit_state, 0);
  main_menu_show(1);

  // Options (the preferences at once, left with Esc) come back to the shown
  // menu; quotes do nothing with the language filter on, and hide the menu
  // with it off; credits hide it.
  press(kHostKeyEscape);
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_OPTIONS, 0), 0);
  EXPECT_TRUE(menu_on_screen());
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_QUOTES, 1), 0);
  EXPECT_TRUE(menu_on_screen());
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_QUOTES, 0), 0);
  EXPECT_FALSE(menu_on_screen());
  main_menu_show(1);
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_CREDITS, 0), 0);
  EXPECT_FALSE(menu_on_screen());
  main_menu_show(1);

  // Without demo files (the sample's demo taken off the list) the time-out
  // (logged) and the demo choice play the intro movie, which hides the menu;
  // recording without maps, and unknown choices, stay.
  main_selfrun_list_free();
  {
    testsupport::DebugCapture capture;
    EXPECT_EQ(main_menu_dispatch(MAIN_MENU_TIMEOUT, 0), 0);
    EXPECT_EQ(capture.text().rfind("Main menu timed-out\n", 0), 0u) << capture.text();
    EXPECT_NE(capture.text().find("Playing movie: intro.mve"), std::string::npos);
  }
  EXPECT_FALSE(menu_on_screen());
  main_menu_show(1);
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_SELFRUN, 0), 0);
  EXPECT_FALSE(menu_on_screen());
  main_menu_show(1);
  // Recording asks for one of the sample maps; Esc leaves the list.
  press(kHostKeyEscape);
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_RECORD_SELFRUN, 0), 0);
  EXPECT_EQ(main_menu_dispatch(10, 0), 0);
  EXPECT_EQ(main_menu_dispatch(-2, 0), 0);
  EXPECT_TRUE(menu_on_screen());

  // Exit, and -1 as exit.
  EXPECT_EQ(main_menu_dispatch(MAIN_MENU_EXIT, 0), 1);
  EXPECT_EQ(win_count_windows(), windows);
  ASSERT_EQ(main_menu_create(), 0);
  EXPECT_EQ(main_menu_dispatch(-1, 0), 1);
  EXPECT_EQ(win_count_windows(), windows);
  remove_bk_process(watch_game);
}
