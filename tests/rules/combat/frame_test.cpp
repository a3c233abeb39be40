// The combat frame with the interim AI (a turn makes one attack at most, without moving): whole
// combats run through combat_run on planned keys of the player, with the debug output showing
// each turn, join and end.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "game/anim_driver.h"
#include "game/gametime.h"
#include "rules/ai_packets.h"
#include "rules/combat/combat_fixture.h"
#include "rules/combat_ai.h"
#include "rules/item.h"
#include "tools/sample/protos.h"
#include "world/art.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace rulestest {
namespace {

size_t find_after(const std::string& text, const std::string& part, size_t from = 0) {
  return from == std::string::npos ? std::string::npos : text.find(part, from);
}

struct FrameCase {
  const char* name;
  // Places the critters and plans the keys; returns what the checks need.
  std::function<std::vector<Object*>(CombatTest&)> set_up;
  int rounds;  // completed rounds at the end
  std::function<void(CombatTest&, const std::vector<Object*>&, const std::string& log)> check;
};

class CombatFrame : public CombatTest {
 public:
  Object* place(int pid, int tile, int team, int32_t status = 0) {
    return critter_at(pid, tile, team, status);
  }
  std::string log() const { return monitor(); }
};

void kill(Object* o) { o->data.critter.combat.results |= kCombatResultDead; }

TEST_F(CombatFrame, TheCasesOfTheTurnSequence) {
  const FrameCase cases[] = {
      {"Enter is refused while a foe sees the player; with the foe down the combat ends",
       [](CombatTest& t) {
         // A foe that the player hit in its first turn: it has the player to fight.
         Object* foe = static_cast<CombatFrame&>(t).place(kWalker, kPlayerTile + 3, 2, 0x01);
         plan = {{[foe] { foe->data.critter.combat.who_hit_me = obj_dude; }, kKeySpace},
                 {{}, kKeyEnter},
                 {{}, kKeySpace},
                 {[foe] { kill(foe); }, kKeyEnter}};
         return std::vector<Object*>{foe};
       },
       2,
       [](CombatTest&, const std::vector<Object*>&, const std::string& log) {
         EXPECT_EQ(testsupport::count_of(log, "You cannot leave the fight while foes are near."),
                   1u);
         EXPECT_NE(log.find("combat: the player ends the combat"), std::string::npos);
       }},
      {"with only friends about the combat ends after the first round; a friend who sees the "
       "player is drawn in and takes its turn, one who does not stays out",
       [](CombatTest& t) {
         auto& f = static_cast<CombatFrame&>(t);
         Object* near = f.place(kWalker, kPlayerTile + 2, 0);
         Object* far = f.place(kFieldBot, kPlayerTile + 40, 0);
         plan = {{{}, kKeySpace}};
         return std::vector<Object*>{near, far};
       },
       1,
       [](CombatTest&, const std::vector<Object*>&, const std::string& log) {
         EXPECT_NE(log.find("turn of Pack walker"), std::string::npos) << log;
         EXPECT_EQ(log.find("turn of Field bot"), std::string::npos) << log;
       }},
      {"a critter hurt while inactive joins at the round's end and acts at once, before the sort",
       [](CombatTest& t) {
         auto& f = static_cast<CombatFrame&>(t);
         // Out of sight and not engaged: only the damage draws it in.
         Object* hurt = f.place(kFieldBot, kPlayerTile + 40, 2);
         Object* foe = f.place(kWalker, kPlayerTile + 3, 2, 0x01);
         plan = {{[hurt] { hurt->data.critter.combat.damage_last_turn = 4; }, kKeySpace},
                 {[foe] { kill(foe); }, kKeyEnter}};
         return std::vector<Object*>{hurt, foe};
       },
       1,
       [](CombatTest&, const std::vector<Object*>& c, const std::string& log) {
         const size_t joins =
             log.find("combat: Field bot joins\ncombat: turn of Field bot (round 0)");
         EXPECT_NE(joins, std::string::npos) << log;
         EXPECT_NE(find_after(log, "combat: turn of the player (round 1)", joins),
                   std::string::npos);
         EXPECT_EQ(c[0]->data.critter.combat.damage_last_turn, 0);
       }},
      {"a critter that loses its next turn skips it and the flag goes; a knocked-out one skips "
       "and leaves the active part",
       [](CombatTest& t) {
         auto& f = static_cast<CombatFrame&>(t);
         Object* stunned = f.place(kFieldBot, kPlayerTile + 2, 2, 0x01);
         Object* out = f.place(kWalker, kPlayerTile + 4, 2, 0x01);
         plan = {
             {[stunned] { stunned->data.critter.combat.results |= kCombatResultLosesTurn; },
              kKeySpace},
             {[out] { out->data.critter.combat.results |= kCombatResultKnockedOut; }, kKeySpace},
             {[stunned] {
                // The knocked-out one went inactive at the round's end.
                EXPECT_EQ(combat_list_active_count(), 2);
                kill(stunned);
              },
              kKeyEnter}};
         return std::vector<Object*>{stunned, out};
       },
       2,
       [](CombatTest&, const std::vector<Object*>& c, const std::string& log) {
         EXPECT_EQ(c[0]->data.critter.combat.results & kCombatResultLosesTurn, 0);
         EXPECT_NE(log.find("combat: Field bot loses its turn (round 0)"), std::string::npos)
             << log;
         EXPECT_NE(log.find("combat: turn of Field bot (round 1)"), std::string::npos) << log;
         EXPECT_NE(log.find("combat: turn of Pack walker (round 0)"), std::string::npos) << log;
         EXPECT_NE(log.find("combat: Pack walker loses its turn (round 1)"), std::string::npos)
             << log;
       }},
      {"a map change asked for in the player's turn ends the combat without experience",
       [](CombatTest&) {
         plan = {{[] {
                    combat_experience = 50;
                    game_quit_state = kGameQuitCombat;
                  },
                  kKeySpace}};
         return std::vector<Object*>{};
       },
       0,
       [](CombatTest&, const std::vector<Object*>&, const std::string& log) {
         EXPECT_EQ(stat_pc_get(kPcStatExperience), 0);
         EXPECT_EQ(log.find("experience points"), std::string::npos);
         EXPECT_EQ(game_quit_state, 0);
         EXPECT_EQ(draws, std::vector<Draw>{});
       }},
      {"the end of a combat gives its experience with a remark",
       [](CombatTest& t) {
         Object* foe = static_cast<CombatFrame&>(t).place(kWalker, kPlayerTile + 3, 2, 0x01);
         plan = {{{}, kKeySpace},
                 {[foe] {
                    kill(foe);
                    combat_experience = 50;
                    draws.clear();
                  },
                  kKeyEnter}};
         return std::vector<Object*>{foe};
       },
       1,
       [](CombatTest&, const std::vector<Object*>&, const std::string& log) {
         EXPECT_EQ(stat_pc_get(kPcStatExperience), 50);
         // Full health: the roll of 0..100, then (at 65 or below) one of the four remarks.
         ASSERT_FALSE(draws.empty());
         EXPECT_EQ(draws[0].min, 0);
         EXPECT_EQ(draws[0].max, 100);
         if (draws[0].value > 65) {
           EXPECT_EQ(draws.size(), 1u);
           EXPECT_NE(log.find("Not a scratch on you. You earn 50 experience points for the fight."),
                     std::string::npos)
               << log;
         } else {
           ASSERT_EQ(draws.size(), 2u);
           EXPECT_EQ(draws[1].min, 0);
           EXPECT_EQ(draws[1].max, 3);
           EXPECT_NE(log.find(" You earn 50 experience points for the fight."), std::string::npos)
               << log;
         }
       }},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    obj_remove_all();
    ASSERT_EQ(obj_move_to_tile(obj_dude, kPlayerTile, 0, nullptr), 0);
    reset_player();
    // The player leads every round.
    player().base_stats[kStatSequence] = 40;
    stat_pc_set(kPcStatExperience, 0);
    const std::vector<Object*> critters = c.set_up(*this);
    draws.clear();
    debug_.clear();
    flush_input_buffer();
    const GameTime before = game_time_ticks();
    combat_run(nullptr);
    EXPECT_EQ(isInCombat(), 0);
    EXPECT_EQ(combat_state, kCombatPlayerInput);
    EXPECT_EQ(plan_overruns, 0);
    EXPECT_TRUE(plan.empty());
    EXPECT_NE(log().find("combat: ends after " + std::to_string(c.rounds) + " rounds"),
              std::string::npos)
        << log();
    // Each completed round takes 5 seconds.
    EXPECT_EQ(game_time_ticks() - before, GameTime(c.rounds * 50));
    c.check(*this, critters, log());
    game_quit_state = 0;
    plan_overruns = 0;
    plan_idle_calls = 0;
  }
}

// The order of the active part after the sort: higher sequence first, then
// higher luck; equal in both, the order of joining stays.
TEST_F(CombatFrame, TheSortGoesBySequenceThenLuckAndKeepsTies) {
  const struct {
    const char* name;
    int luck_first;  // the critter listed first (it joins first)
    int luck_second;
    bool second_leads;
  } cases[] = {
      {"the luckier goes first", 3, 8, true},
      {"equal luck keeps the list order", 5, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    obj_remove_all();
    ASSERT_EQ(obj_move_to_tile(obj_dude, kPlayerTile, 0, nullptr), 0);
    reset_player();
    player().base_stats[kStatSequence] = 40;
    Object* first = place(kFieldBot, kPlayerTile + 2, 2, 0x01);
    Object* second = place(kWalker, kPlayerTile + 4, 2, 0x01);
    data_of(first).base_stats[kStatSequence] = 6;
    data_of(second).base_stats[kStatSequence] = 6;
    data_of(first).base_stats[kStatLuck] = c.luck_first;
    data_of(second).base_stats[kStatLuck] = c.luck_second;
    std::vector<Object*> order;
    plan = {{{}, kKeySpace},
            {[&order] {
               for (int i = 0; i < combat_list_active_count(); ++i) {
                 order.push_back(combat_list_entry(i));
                 // Combat ids follow the places.
                 EXPECT_EQ(combat_list_entry(i)->cid, i);
               }
               kill(combat_list_entry(1));
               kill(combat_list_entry(2));
             },
             kKeyEnter}};
    combat_run(nullptr);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], obj_dude);
    EXPECT_EQ(order[1], c.second_leads ? second : first);
    EXPECT_EQ(order[2], c.second_leads ? first : second);
    EXPECT_EQ(plan_overruns, 0);
  }
}

// A start record: its attacker opens, its target and the player follow,
// the two record each other, and its AP bonus counts at the first refill;
// the record is gone once the first turn is over.
TEST_F(CombatFrame, AStartRecordOpensTheCombat) {
  player().base_stats[kStatSequence] = 40;
  Object* foe = place(kWalker, kPlayerTile + 3, 2);
  Object* bystander = place(kFieldBot, kPlayerTile + 6, 0);
  CombatStartInfo start{foe, obj_dude, 3, 0, 0, 0, 2147483647, 0, 0, 0};
  const int foe_points = stat_get_value(foe, kStatMaxActionPoints) + 3;
  plan = {{[&] {
             ASSERT_EQ(combat_list_active_count(), 2);
             EXPECT_EQ(combat_list_entry(0), foe);
             EXPECT_EQ(combat_list_entry(1), obj_dude);
             EXPECT_EQ(combat_list_entry(2), bystander);
             EXPECT_EQ(foe->data.critter.combat.ap, foe_points);
             EXPECT_EQ(foe->data.critter.combat.who_hit_me, obj_dude);
             EXPECT_EQ(obj_dude->data.critter.combat.who_hit_me, foe);
             EXPECT_EQ(combat_start_info_current(), nullptr);
             kill(foe);
           },
           kKeyEnter}};
  combat_run(&start);
  EXPECT_EQ(plan_overruns, 0);
  EXPECT_TRUE(plan.empty());
  const std::string out = log();
  EXPECT_LT(out.find("combat: turn of Pack walker (round 0)"),
            out.find("combat: turn of the player (round 0)"))
      << out;
}

// A start record whose attacker or target stands elsewhere starts nothing.
TEST_F(CombatFrame, AStartRecordOnAnotherElevationStartsNothing) {
  Object* foe = place(kWalker, kPlayerTile + 3, 2);
  Object* away = critter_at(kWalker, kPlayerTile + 5, 2);
  ASSERT_EQ(obj_move_to_tile(away, kPlayerTile + 5, 1, nullptr), 0);
  for (CombatStartInfo start : {CombatStartInfo{away, foe, 0, 0, 0, 0, 0, 0, 0, 0},
                                CombatStartInfo{foe, away, 0, 0, 0, 0, 0, 0, 0, 0}}) {
    combat_run(&start);
    EXPECT_EQ(isInCombat(), 0);
    EXPECT_EQ(log().find("combat: begins"), std::string::npos);
  }
}

// Outlines in combat: at the player's turn every living critter but the
// player has its kind (8 on the player's team, 1 otherwise), hidden; shown
// on request; the dead get none; the end of combat takes them away.
TEST_F(CombatFrame, OutlinesByTeamHiddenAtTheTurnAndGoneAtTheEnd) {
  player().base_stats[kStatSequence] = 40;
  Object* foe = place(kWalker, kPlayerTile + 3, 2, 0x01);
  Object* friend_ = place(kFieldBot, kPlayerTile + 5, 0);
  Object* corpse = place(kFieldBot, kPlayerTile + 7, 2);
  kill(corpse);
  plan = {{[&] {
             EXPECT_EQ(foe->outline, 1 | kOutlineDisabled);
             EXPECT_EQ(friend_->outline, 8 | kOutlineDisabled);
             EXPECT_EQ(corpse->outline, 0);
             EXPECT_EQ(obj_dude->outline, 0);
             combat_update_critter_outline(foe, 1);
             EXPECT_EQ(foe->outline, 1);
             combat_update_critter_outline(foe, 0);
             EXPECT_EQ(foe->outline, 1 | kOutlineDisabled);
           },
           kKeySpace},
          {[&] { kill(foe); }, kKeyEnter}};
  combat_run(nullptr);
  EXPECT_EQ(plan_overruns, 0);
  EXPECT_EQ(foe->outline, 0);
  EXPECT_EQ(friend_->outline, 0);
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// A blocked line of fire: within five hexes a point of the player's
// perception (half for a see-through critter) the outline is kind 32,
// beyond it an outline of another kind goes and none comes.
TEST_F(CombatFrame, ABlockedLineOutlinesOnlyWithinThePlayersSight) {
  constexpr int32_t kWallPid = 0x3000001;
  put(kWallPid, kPlayerTile + 2);
  const int range = 5 * stat_get_value(obj_dude, kStatPerception);
  Object* near = place(kWalker, kPlayerTile + 4, 2);
  Object* far = place(kWalker, kPlayerTile + range + 2, 2);
  Object* glass = place(kFieldBot, kPlayerTile + range / 2 + 2, 2);
  glass->flags |= kObjectTransGlass;
  Object* open = place(kFieldBot, kPlayerTile - 3, 0);
  ASSERT_EQ(combat_line_of_fire_blocked(obj_dude, obj_dude->tile, near->tile, nullptr, nullptr), 1);
  ASSERT_EQ(obj_outline_object(far, 1, nullptr), 0);
  for (Object* o : {near, far, glass, open}) combat_update_critter_outline(o, 1);
  EXPECT_EQ(near->outline, 32);
  EXPECT_EQ(far->outline, 0);
  EXPECT_EQ(glass->outline, 0);
  EXPECT_EQ(open->outline, 8);
  glass->flags &= ~kObjectTransGlass;
  combat_update_critter_outline(glass, 0);
  EXPECT_EQ(glass->outline, 32 | kOutlineDisabled);
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// A foe next to the player attacks while its action points last (at most ten times), each
// attack told.
TEST_F(CombatFrame, AFoesTurnAttacksWhileItsPointsLast) {
  std::ofstream(data_ / "data" / "ai.txt") << ai_packet_text("Plain", kAiPacketNumber);
  ASSERT_EQ(combat_ai_init(), 0);
  Object* foe = critter_at(kWalker, tile_in_direction(kPlayerTile, 1, 1), 2);
  foe->data.critter.combat.ai_packet = kAiPacketNumber;
  obj_dude->data.critter.hp = 1000;
  // The sample's critter art with the fight animations: the attack is animated, by the driver
  // as the game runs it.
  obj_change_fid(foe, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
  add_bk_process(anim_tick);
  CombatStartInfo start{foe, obj_dude, 0, 0, 0, 0, 2147483647, 0, 0, 0};
  std::string told;
  plan = {{[&] {
             told = monitor();
             kill(foe);
           },
           kKeyEnter}};
  combat_run(&start);
  combat_ai_exit();
  remove_bk_process(anim_tick);
  EXPECT_EQ(plan_overruns, 0);
  const int cost = item_attack_ap_cost(foe, kHitModePunch, 0);
  const size_t attacks = size_t(std::min(10, stat_get_value(foe, kStatMaxActionPoints) / cost));
  EXPECT_EQ(testsupport::count_of(told, "computing attack..."), attacks) << told;
  EXPECT_EQ(testsupport::count_of(told, "Pack walker missed.") +
                testsupport::count_of(told, "Pack walker critically missed") +
                testsupport::count_of(told, "You were "),
            attacks)
      << told;
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// The performer of critter line 152 plays its own start and end of a fight: an animation, then
// its art with codes 100 and 99, which no art file carries, so the change does nothing.
TEST_F(CombatFrame, ThePerformersArtChangeDoesNothing) {
  Object* performer = critter_at(sample::kSampleShowCritter, kPlayerTile + 6, 0);
  const int index = art_fid_index(performer->fid);
  for (int code : {99, 100}) {
    EXPECT_EQ(art_exists(art_id(kArtCritters, index, code, 0, performer->rotation + 1)), 0);
  }
  int code_in_fight = -1;
  plan = {{[&] { code_in_fight = art_fid_anim(performer->fid); }, kKeySpace}};
  combat_run(nullptr);
  EXPECT_EQ(plan_overruns, 0);
  EXPECT_TRUE(plan.empty());
  EXPECT_NE(code_in_fight, 100);
  EXPECT_NE(art_fid_anim(performer->fid), 99);
  EXPECT_EQ(art_fid_index(performer->fid), index);
  EXPECT_EQ(isInCombat(), 0);
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// The player's attack order outside combat starts one whose first turn is that attack.
TEST_F(CombatFrame, TheIdlePlayersAttackOrderOpensACombatWithIt) {
  Object* foe = critter_at(kWalker, tile_in_direction(kPlayerTile, 1, 1), 2);
  // The attack is animated: the fight art, and the driver as the game runs it.
  obj_change_fid(foe, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
  add_bk_process(anim_tick);
  std::string told;
  plan = {{[&] {
             told = monitor();
             kill(foe);
           },
           kKeyEnter}};
  combat_player_attack_target(foe);
  remove_bk_process(anim_tick);
  EXPECT_EQ(plan_overruns, 0);
  EXPECT_TRUE(plan.empty());
  EXPECT_EQ(isInCombat(), 0);
  const size_t turn = told.find("combat: turn of the player (round 0)");
  ASSERT_NE(turn, std::string::npos) << told;
  EXPECT_EQ(testsupport::count_of(told, "computing attack..."), 1u) << told;
  EXPECT_GT(told.find("computing attack..."), turn);
  const bool missed = told.find("You missed.") != std::string::npos ||
                      told.find("You critically missed") != std::string::npos;
  const bool hit = told.find("Pack walker was ") != std::string::npos;
  EXPECT_TRUE(missed != hit) << told;
}

}  // namespace
}  // namespace rulestest
