// The yard in the real program: a new game whose temple sends the player on
// to the yard, where the yard's scripts try the critter, party and inventory
// built-ins and then, on the stage post's timers, open the gate, kill a
// walker and spill its pack, grant the player sight in the dark, give it a
// level, take the hired hand into the party and lead the party to the tower.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// The temple's map script in the patches folder: on entering it sends the
// player to the yard.
void jump_to_the_yard(const testsupport::GameRun& game) {
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, "  push \"vlyard.map\"\n  push 0\n  op 0x80E4\n"));
  ASSERT_TRUE(game.change_config("show_script_messages=0", "show_script_messages=1"));
}

std::vector<std::string> yard_screens(const testsupport::GameRun& game,
                                      const std::vector<int>& times) {
  jump_to_the_yard(game);
  std::vector<std::pair<int, std::string>> steps;
  for (int at : times) steps.push_back({at, "dump"});
  // The yard is jumped to from the temple on entering (see e2e::new_game_screens).
  return e2e::new_game_screens(game, steps, "DEBUGACTIVE=screen", 2 * e2e::kLaterForTheGameClockMs);
}

}  // namespace

// What the yard's map script printed as the player arrived, and what the
// stage post's timers printed after: each built-in's result on the yard's
// objects (the walker's pack holds 25 coins, a tonic and a satchel with a
// box of darts; the player is the premade one, every stat 5).
TEST(Yard, TheBuiltInsGiveTheirResultsOnTheYardsObjects) {
  testsupport::GameRun game;
  yard_screens(game, {29000});
  const std::string out = game.output();
  struct Case {
    const char* line;
    const char* error;  // the error text the call printed before, or null
  };
  const Case cases[] = {
      {"vlyard: get_pc_stat level = 1", nullptr},
      {"vlyard: get_critter_stat strength = 5", nullptr},
      {"vlyard: get_critter_stat of nothing = -1", "op_get_critter_stat: obj is NULL"},
      {"vlyard: set_critter_stat player = 3", nullptr},
      {"vlyard: player luck = 6", nullptr},
      {"vlyard: set_critter_stat walker = -1", " Can't modify anyone except obj_dude!"},
      {"vlyard: has_skill = 33", nullptr},  // small guns: 5 + 4 x agility 7
      {"vlyard: has_skill of the gate = 0", nullptr},
      {"vlyard: using_skill sneak = 0", nullptr},
      {"vlyard: skill_contest = 0", "op_skill_contest: unimped"},
      {"vlyard: do_check stat 7 = 0", "op_do_check: Stat out of range"},
      {"vlyard: reaction_influence = 0", nullptr},
      {"vlyard: has_trait perk 9 = 0", nullptr},
      {"vlyard: has_trait perk 119 = 0", "op_has_trait: Perk out of range"},
      {"vlyard: has_trait packet = 7", nullptr},
      {"vlyard: has_trait rotation = 3", nullptr},
      {"vlyard: has_trait visible = 1", nullptr},
      // The tonic 1 and the satchel 2; the darts weigh half of 1.
      {"vlyard: has_trait weight = 3", nullptr},
      {"vlyard: has_trait trait 0 = 0", nullptr},
      {"vlyard: critter_add_trait team = -1", nullptr},
      {"vlyard: has_trait team = 4", nullptr},
      {"vlyard: critter_add_trait perk 5 = -1", "Adding Perk Knack 5 to Ember Vale"},
      {"vlyard: has_trait perk 5 = 1", nullptr},
      {"vlyard: critter_rm_trait perk 5 = -1", nullptr},
      {"vlyard: has_trait perk 5 again = 0", nullptr},
      {"vlyard: critter_add_trait kind 3 = -1", "op_critter_add_trait: Trait out of range"},
      {"vlyard: critter_heal = 0", nullptr},
      {"vlyard: hit points = 35", nullptr},  // 30 + 5, the most it has
      {"vlyard: critter_state = 0", nullptr},
      {"vlyard: critter_state crippled = 4", nullptr},
      {"vlyard: critter_state mended = 0", nullptr},
      {"vlyard: critter_state of the gate = 1", "op_critter_state: obj is NULL"},
      // Less the player's resistances: 10 % of the rays, 25 % of the poison.
      {"vlyard: radiation_inc = 9", nullptr},
      {"vlyard: radiation_dec = 5", nullptr},
      {"vlyard: get_poison = 6", nullptr},
      {"vlyard: get_poison cured = 0", nullptr},
      {"vlyard: get_poison of a walker = 0", "poison: adjust failed!"},
      {"vlyard: get_poison of the gate = 0", "get_poison: who is not a critter!"},
      {"vlyard: critter_damage = 27", nullptr},
      {"vlyard: critter_is_fleeing = 1", nullptr},
      {"vlyard: critter_is_fleeing again = 0", nullptr},
      {"vlyard: obj_can_see_obj = 1", nullptr},
      {"vlyard: obj_can_see_obj the tree = 0", nullptr},  // the wall stands between
      {"vlyard: obj_can_hear_obj = 1", nullptr},
      {"vlyard: party_member_obj = 0", nullptr},
      {"vlyard: obj_is_carrying_obj_pid coins = 25", nullptr},
      {"vlyard: obj_is_carrying_obj_pid darts = 1", nullptr},  // in the satchel
      {"vlyard: obj_carrying_pid_obj = 5", nullptr},
      {"vlyard: inven_cmds 13 = 41", nullptr},
      {"vlyard: inven_cmds 12 = 0", nullptr},
      {"vlyard: critter_inven_obj entries = 3", nullptr},
      {"vlyard: critter_inven_obj armour = 0", nullptr},
      {"vlyard: critter_inven_obj of the gate = 0", "  Not a critter!"},
      {"vlyard: item_caps_total = 25", nullptr},
      {"vlyard: item_caps_adjust = 0", nullptr},
      {"vlyard: item_caps_total after = 20", nullptr},
      {"vlyard: add_obj_to_inven = 1", nullptr},
      {"vlyard: rm_obj_from_inven = 1", nullptr},  // the tonic at tile 1
      {"vlyard: add_mult_objs_to_inven = 3", nullptr},
      {"vlyard: rm_mult_objs_from_inven = 3", nullptr},  // 10 asked for
      {"vlyard: add_obj_to_inven itself = 0", " Can't put an object inside itself!"},
      {"vlyard: move_obj_inven_to_obj = 2", nullptr},
      {"vlyard: destroy_mult_objs = 1", nullptr},
      {"vlyard: tonics left = 1", nullptr},
      // Through the map script's holder at tile 1: a pick-up is a walk there
      // first, which the holder cannot make, so the darts stay where they lie
      // and there is nothing to drop.
      {"vlyard: pickup_obj = 19704", nullptr},
      {"vlyard: drop_obj = 19704", nullptr},
      {"vlyard: use_obj = 0", nullptr},
      {"vlyard: crate locked = 1", nullptr},
      {"vlyard: gate locked = 1", nullptr},
      {"vlwalker: wield_obj_critter = 1", nullptr},
      {"vlwalker: unwield_owner = 0", nullptr},
      // The walker drinks its tonic: none is left.
      {"vlwalker: use_obj_on_obj = 0", nullptr},
      {"vlpost: gate unlocked = 0", nullptr},
      {"vlpost: gate open = 1", nullptr},
      {"vlpost: critter_state dead = 1", nullptr},
      {"vlpost: entries left = 0", nullptr},
      {"vlpost: coins on its hex = 41", nullptr},
      {"vlpost: satchel on its hex = 9", nullptr},
      {"vlpost: kill_critter_type = 1", nullptr},
      {"vlpost: critter_add_trait perk 9 = -1", nullptr},
      {"vlpost: has_trait perk 9 = 1", nullptr},
      {"vlpost: get_pc_stat level = 2", nullptr},
      // A new game has no skill points to spend, and small guns none to
      // give back: both changes are refused.
      {"vlpost: skill points = 0", nullptr},
      {"vlpost: small guns = 25", nullptr},
      {"vlpost: critter_mod_skill = 0", nullptr},
      {"vlpost: small guns raised = 25", nullptr},
      {"vlpost: small guns lowered = 25", nullptr},
      {"vlpost: party_add = 1", nullptr},
      {"vlpost: party_remove = 0", nullptr},
  };
  size_t from = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // In order, and not a longer number.
    const size_t at = out.find(c.line, from);
    ASSERT_NE(at, std::string::npos) << out.substr(from);
    const char next = out[at + std::char_traits<char>::length(c.line)];
    EXPECT_FALSE(next >= '0' && next <= '9') << out.substr(at, 60);
    if (c.error != nullptr) {
      const size_t error = out.rfind(c.error, at);
      EXPECT_TRUE(error != std::string::npos && error >= from) << out.substr(from, at - from);
    }
    from = at;
  }
  // The rolls succeed or fail, as the seed has them.
  for (const char* roll : {"vlyard: roll_vs_skill = ", "vlyard: do_check = "}) {
    const size_t at = out.find(roll);
    ASSERT_NE(at, std::string::npos) << roll;
    const char result = out[at + std::char_traits<char>::length(roll)];
    EXPECT_TRUE(result >= '0' && result <= '3') << roll;
  }
  // The hand's script ran on both maps, and the party of two reached the
  // tower.
  EXPECT_EQ(testsupport::count_of(out, "\nvlhand: map_enter_p_proc"), 2u) << out;
  EXPECT_NE(out.find("[Party Member 1]: Hired hand"), std::string::npos) << out;
}

// What the stages look like: the yard at dusk on arrival (8500 ms), the
// gate swung open (10500), both walkers dead with the first one's pack
// spilled on its hex (14000), the view brighter once the player has perk
// 9 (17000), the player's new level over its head (20000), the hand's words
// as it joins (24500), and the tower with the hand one hex from the player
// toward rotation 2 + 4 (29000).
TEST(Yard, TheStagesShowOnTheScreen) {
  testsupport::GameRun game;
  auto screens = yard_screens(game, {8500, 10500, 14000, 17000, 20000, 24500, 29000});
  ASSERT_EQ(screens.size(), 7u);
  e2e::expect_screen("yard_arrived", screens[0]);
  e2e::expect_screen("yard_gate_open", screens[1]);
  e2e::expect_screen("yard_walkers_killed", screens[2]);
  e2e::expect_screen("yard_night_vision", screens[3]);
  e2e::expect_screen("yard_level_up", screens[4]);
  e2e::expect_screen("yard_hand_joins", screens[5]);
  e2e::expect_screen("yard_party_at_tower", screens[6]);
}
