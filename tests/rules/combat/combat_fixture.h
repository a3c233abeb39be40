// Fixture of the combat frame's tests: the rules' world with the window
// system up under the headless driver (the player's turn reads the input
// pump; the window system fixes the memory hooks for the rest of the
// process, hence a test program of their own), "combat.msg" loaded, the player on a hex, and a plan
// of the player's keys, each pressed at the next of the player's turns that waits for input, after
// its action ran.
#pragma once

#include <unistd.h>

#include <deque>
#include <functional>
#include <string>

#include "game/anim.h"
#include "game/game_input.h"
#include "game/main.h"
#include "game/queue.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/rules_fixture.h"
#include "support/headless_bar.h"
#include "tools/sample/sample.h"

namespace rulestest {

constexpr int kPlayerTile = 20100;
constexpr int kFieldBot = 0x1000001;
constexpr int kWalker = 0x1000003;
constexpr int kKeySpace = 32;
constexpr int kKeyEnter = 13;

struct PlannedKey {
  std::function<void()> action;  // may be empty
  int key;
};

inline std::deque<PlannedKey> plan;
// Set when the player's turn waited long on an empty plan; the game's loop
// then ends.
inline int plan_overruns = 0;
inline int plan_idle_calls = 0;
constexpr int kPlanIdleCallsMax = 1000;

// A background process: at the player's turn, with the interface open to
// the player, the next planned key (after its action).
inline void feed_plan() {
  if (combat_current_combatant() != obj_dude || (combat_state & kCombatPlayerInput) == 0 ||
      game_ui_is_disabled() != 0 || input_pending() != 0) {
    return;
  }
  if (plan.empty()) {
    if (++plan_idle_calls > kPlanIdleCallsMax) {
      ++plan_overruns;
      game_quit_state = kGameQuitOver;
    }
    return;
  }
  plan_idle_calls = 0;
  PlannedKey next = plan.front();
  plan.pop_front();
  if (next.action) next.action();
  enqueue_input(next.key);
}

class CombatTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sample::write_one(dir_.path(), "fonts"));
    ASSERT_TRUE(sample::write_one(dir_.path(), "palette"));
    title_ = "vl-combattest-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    ASSERT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
    host_set_activate_handler(winmain_on_activate);
    program_active = 1;
    // The player's attack is the bar's.
    ASSERT_TRUE(bar_.start());
    anim_init();
    queue_init();
    ASSERT_EQ(combat_init(), 0) << monitor();
    // The player as the game has it: shown, with critter art.
    obj_dude->flags &= ~kObjectHidden;
    obj_change_fid(obj_dude, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
    ASSERT_EQ(obj_move_to_tile(obj_dude, kPlayerTile, 0, nullptr), 0);
    plan.clear();
    plan_overruns = 0;
    game_quit_state = 0;
    flush_input_buffer();
    add_bk_process(feed_plan);
    debug_.clear();
  }

  void TearDown() override {
    remove_bk_process(feed_plan);
    combat_reset();
    combat_exit();
    game_quit_state = 0;
    plan.clear();
    queue_reset();
    anim_exit();
    bar_.stop();
    win_exit();
    host_shutdown();
    RulesTest::TearDown();
  }

  // A critter of a sample prototype on a hex, of a team, with a status.
  Object* critter_at(int pid, int tile, int team, int32_t status = 0) {
    Object* o = put(pid, tile);
    o->data.critter.combat.team = team;
    o->data.critter.combat.combat_state = status;
    o->data.critter.hp = stat_get_value(o, kStatMaxHitPoints);
    return o;
  }

  std::string title_;
  testsupport::HeadlessBar bar_;
};

}  // namespace rulestest
