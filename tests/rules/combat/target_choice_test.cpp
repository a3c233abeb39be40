// Whom the AI fights and what it notices, on small built maps: threat and
// the order of "strongest" and "weakest", fleeing enemies skipped or not,
// perception ranges, joining and giving up, engagement, a noticed death and
// the opening targets of a fight between two groups. A combat is set up by
// loading a saved combat block of the critters placed (the AI's list and
// rows as a running combat has them).
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/xfile.h"
#include "platform/input.h"
#include "rules/combat/combat_fixture.h"
#include "rules/party_member.h"
#include "tools/sample/ai_packets.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace rulestest {
namespace {

namespace fs = std::filesystem;

constexpr int kShell = 0x1000004;  // another critter prototype, of the same stats
constexpr int kHusk = 0x1000006;

std::string be_words(const std::vector<int32_t>& words) {
  std::string out;
  for (int32_t w : words) {
    const uint32_t v = static_cast<uint32_t>(w);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
  }
  return out;
}

class AiTarget : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "ai.txt", data_ / "data" / "ai.txt",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(combat_ai_init(), 0) << monitor();
    // The prototypes stay loaded from test to test: what a test changes in them goes back.
    for (int pid : {kFieldBot, kWalker, kShell, kHusk}) {
      Proto* proto = nullptr;
      ASSERT_EQ(proto_ptr(pid, &proto), 0);
      kept_.push_back({proto, proto->critter});
    }
    debug_.clear();
  }
  void TearDown() override {
    for (const auto& [proto, critter] : kept_) proto->critter = critter;
    for (Object* member : members_) partyMemberRemove(member);
    combat_ai_forget_team_fight();
    combat_ai_exit();
    CombatTest::TearDown();
  }

  // A critter facing the player or facing away from it.
  Object* placed(int pid, int tile, int team, bool facing = true) {
    Object* o = critter_at(pid, tile, team);
    o->rotation = (tile_direction(tile, obj_dude->tile) + (facing ? 0 : 3)) % 6;
    return o;
  }

  Object* member(int pid, int tile) {
    Object* o = placed(pid, tile, 0);
    EXPECT_EQ(partyMemberAdd(o), 0);
    members_.push_back(o);
    return o;
  }

  // A running combat of the player and these critters, all active, with empty AI rows.
  void fight(const std::vector<Object*>& others) {
    std::vector<Object*> all = {obj_dude};
    all.insert(all.end(), others.begin(), others.end());
    const int n = int(all.size());
    std::vector<int32_t> words = {3, 0, 0, 0, n, 0, n, 0};
    for (int i = 0; i < n; ++i) {
      all[size_t(i)]->cid = i;
      words.push_back(i);
    }
    for (int i = 0; i < n; ++i) words.insert(words.end(), {-1, -1, -1, 0});
    const std::string path = (dir_.path() / "block.bin").string();
    ASSERT_TRUE(sample::write_file(path, std::string_view(be_words(words))));
    XFile* stream = xfile_open(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(combat_load(stream), 0) << monitor();
    xfile_close(stream);
    ASSERT_EQ(isInCombat(), 1);
  }

  static void set_threat(Object* critter, int armour_class) {
    CritterProtoData& d = data_of(critter);
    d.base_stats[kStatMeleeDamage] = 5;
    d.bonus_stats[kStatMeleeDamage] = 0;
    d.base_stats[kStatArmorClass] = armour_class;
    d.bonus_stats[kStatArmorClass] = 0;
  }

  std::vector<Object*> members_;
  std::vector<std::pair<Proto*, ProtoCritter>> kept_;
};

TEST_F(AiTarget, ThreatIsTheBestDamageAndArmour) {
  Object* a = placed(kWalker, kPlayerTile + 4, 2);
  set_threat(a, 5);
  EXPECT_EQ(combat_ai_threat(a), 10);
  a->data.critter.combat.results |= kCombatResultKnockedOut;
  EXPECT_EQ(combat_ai_threat(a), 0);
  a->data.critter.combat.results = kCombatResultDead;
  EXPECT_EQ(combat_ai_threat(a), 0);
  EXPECT_EQ(combat_ai_threat(nullptr), 0);
}

// "Strongest" tries the lowest threat first, "weakest" the highest; the others go by distance.
TEST_F(AiTarget, StrongestAndWeakestOrder) {
  Object* bot = member(kFieldBot, kPlayerTile + 2);
  Object* weak = placed(kWalker, kPlayerTile + 6, 2);
  Object* strong = placed(kShell, kPlayerTile + 4, 2);
  set_threat(weak, 5);
  set_threat(strong, 15);
  ASSERT_EQ(combat_ai_threat(weak), 10);
  ASSERT_EQ(combat_ai_threat(strong), 20);
  // The weak one hit the bot, the strong one the player.
  weak->data.critter.combat.who_hit_me = nullptr;
  strong->data.critter.combat.who_hit_me = nullptr;
  fight({bot, weak, strong});
  struct {
    int attack_who;
    Object* expected;
  } const cases[] = {
      {1, weak},    // strongest: threat 10 first
      {2, strong},  // weakest: threat 20 first
      {4, strong},  // closest
      {3, strong},  // whomever
  };
  for (const auto& c : cases) {
    weak->data.critter.combat.who_hit_me = bot;
    obj_dude->data.critter.combat.who_hit_me = strong;
    bot->data.critter.combat.who_hit_me = nullptr;
    ASSERT_EQ(ai_set_attack_who(bot, c.attack_who), 0);
    EXPECT_EQ(ai_danger_source(bot), c.expected) << c.attack_who;
  }
  // Choosing by strength or distance forgets who hit the bot.
  bot->data.critter.combat.who_hit_me = weak;
  ai_set_attack_who(bot, 4);
  ai_danger_source(bot);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, nullptr);
}

// A party member skips fleeing enemies by disposition and distance; other critters never do and
// always get a living attacker back.
TEST_F(AiTarget, FleeingEnemiesAndAttackers) {
  Object* bot = member(kFieldBot, kPlayerTile + 2);
  Object* runner = placed(kWalker, kPlayerTile + 5, 2);
  fight({bot, runner});
  runner->data.critter.combat.who_hit_me = bot;
  runner->data.critter.combat.combat_state = kCombatStatusFlees;
  ai_set_attack_who(bot, 4);
  AIPacket* packet = ai_packet_of(bot);
  struct {
    int disposition;
    int distance;
    bool attacks;
  } const cases[] = {
      {3, 1, true},   // aggressive, charge
      {3, 2, false},  // aggressive, snipe
      {0, 0, false},  // custom, stay close
      {4, 2, true},   // berserk
      {-1, 2, true},  // none
  };
  for (const auto& c : cases) {
    packet->disposition = c.disposition;
    packet->distance = c.distance;
    EXPECT_EQ(ai_danger_source(bot), c.attacks ? runner : nullptr)
        << c.disposition << " " << c.distance;
  }
  // Outside the party the attacker comes back, seen or not.
  Object* walker = placed(kHusk, kPlayerTile - 2, 2);
  Object* far = placed(kShell, kPlayerTile + 95, 3, false);
  walker->data.critter.combat.who_hit_me = far;
  walker->rotation = (tile_direction(walker->tile, far->tile) + 3) % 6;
  EXPECT_EQ(combat_ai_within_perception(walker, far), 0);
  EXPECT_EQ(ai_danger_source(walker), far);
  // Its own attack counts for nothing; the attacker of a team-mate is next.
  walker->data.critter.combat.who_hit_me = walker;
  EXPECT_EQ(ai_danger_source(walker), bot);
}

struct SightCase {
  const char* what;
  bool facing;
  bool glass;
  bool sneaking;
  bool sneak_succeeds;
  int sneak_points;
  bool in_combat;
  int hexes;  // the farthest the looker notices the player
};

// A looker of perception 6 and the player at growing distances.
TEST_F(AiTarget, PerceptionRanges) {
  const SightCase cases[] = {
      {"facing", true, false, false, false, 0, false, 30},
      {"facing, see-through", true, true, false, false, 0, false, 15},
      {"facing, sneaking unseen, a master", true, false, true, true, 200, false, 6},
      {"facing, sneaking unseen", true, false, true, true, 0, false, 7},
      {"facing, sneaking seen", true, false, true, false, 0, false, 20},
      {"away, sneaking unseen, a master", false, false, true, true, 200, false, 0},
      {"away", false, false, false, false, 0, false, 6},
      {"away, in combat", false, false, false, false, 0, true, 12},
      {"away, in combat, sneaking seen", false, false, true, false, 0, true, 8},
  };
  Object* looker = critter_at(kWalker, kPlayerTile, 2);
  CritterProtoData& d = data_of(looker);
  d.base_stats[kStatPerception] = 6;
  d.bonus_stats[kStatPerception] = 0;
  ASSERT_EQ(stat_get_value(looker, kStatPerception), 6);
  for (const SightCase& c : cases) {
    player().skills[kSkillSneaking] = c.sneak_points;
    ASSERT_EQ(skill_level(obj_dude, kSkillSneaking) > 120, c.sneak_points > 0) << c.what;
    if (c.sneaking) {
      player().flags |= 1 << kPlayerFlagSneak;
    } else {
      player().flags &= ~(1 << kPlayerFlagSneak);
    }
    critter_set_sneak_succeeded(c.sneak_succeeds ? 1 : 0);
    if (c.glass) {
      obj_dude->flags |= kObjectTransGlass;
    } else {
      obj_dude->flags &= ~kObjectTransGlass;
    }
    if (c.in_combat) combat_state |= kCombatRunning;
    int farthest = -1;
    for (int hexes = 1; hexes <= 40; ++hexes) {
      ASSERT_EQ(obj_move_to_tile(obj_dude, kPlayerTile + hexes, 0, nullptr), 0);
      ASSERT_EQ(obj_dist(looker, obj_dude), hexes);
      const int facing = tile_direction(looker->tile, obj_dude->tile);
      looker->rotation = c.facing ? facing : (facing + 3) % 6;
      if (combat_ai_within_perception(looker, obj_dude) != 0) farthest = hexes;
    }
    combat_state &= ~kCombatRunning;
    EXPECT_EQ(std::max(farthest, 0), c.hexes) << c.what;
  }
  player().flags &= ~(1 << kPlayerFlagSneak);
  critter_set_sneak_succeeded(0);
  obj_dude->flags &= ~kObjectTransGlass;
  EXPECT_EQ(combat_ai_within_perception(looker, nullptr), 0);
}

// An inactive critter that took damage joins without its script being asked; otherwise its
// status and then its target decide. The input step may destroy it: then it is not read.
Object* destroyed_in_step = nullptr;
void destroy_in_step() {
  if (destroyed_in_step == nullptr) return;
  Object* going = destroyed_in_step;
  destroyed_in_step = nullptr;
  obj_destroy(going, nullptr);
}

TEST_F(AiTarget, Joining) {
  Object* foe = placed(kWalker, kPlayerTile + 4, 2);
  fight({foe});
  CombatData& c = foe->data.critter.combat;
  struct {
    const char* what;
    int32_t status;
    int32_t damage;
    bool hit_by_player;
    int32_t flags;
    int joins;
  } const cases[] = {
      {"hurt, told to stop", kCombatStatusStops, 3, false, 0, 1},
      {"engaged", kCombatStatusEngaged, 0, false, 0, 1},
      {"fleeing though hit", kCombatStatusFlees, 0, true, 0, 0},
      {"hit by the player", 0, 0, true, 0, 1},
      {"nothing to fight", 0, 0, false, 0, 0},
      {"hidden and hurt", 0, 3, false, kObjectHidden, 0},
  };
  for (const auto& k : cases) {
    c.combat_state = k.status;
    c.damage_last_turn = k.damage;
    c.who_hit_me = k.hit_by_player ? obj_dude : nullptr;
    foe->flags = (foe->flags & ~kObjectHidden) | k.flags;
    EXPECT_EQ(combat_ai_wants_to_join(foe), k.joins) << k.what;
  }
  foe->flags &= ~kObjectHidden;
  c.combat_state = 0;
  c.damage_last_turn = 0;
  c.who_hit_me = obj_dude;
  EXPECT_EQ(combat_ai_is_out_of_fight(foe), 0);
  c.combat_state = kCombatStatusFlees;
  EXPECT_EQ(combat_ai_is_out_of_fight(foe), 1);
  c.combat_state = 0;
  c.results = kCombatResultKnockedOut;
  EXPECT_EQ(combat_ai_is_out_of_fight(foe), 1);
  c.results = 0;

  // Destroyed in the input step of either check.
  add_bk_process(destroy_in_step);
  destroyed_in_step = foe;
  EXPECT_EQ(combat_ai_wants_to_join(foe), 0);
  Object* other = placed(kShell, kPlayerTile + 6, 2);
  other->data.critter.combat.who_hit_me = obj_dude;
  destroyed_in_step = other;
  EXPECT_EQ(combat_ai_is_out_of_fight(other), 1);
  remove_bk_process(destroy_in_step);
}

TEST_F(AiTarget, EngagementAndANoticedDeath) {
  Object* mate = placed(kWalker, kPlayerTile + 3, 0);
  Object* blind_mate = placed(kShell, kPlayerTile + 40, 0, false);
  Object* stranger = placed(kHusk, kPlayerTile - 3, 2);
  fight({mate, blind_mate, stranger});
  combat_ai_engage_team_of(obj_dude);
  EXPECT_EQ(mate->data.critter.combat.combat_state, kCombatStatusEngaged);
  EXPECT_EQ(blind_mate->data.critter.combat.combat_state, 0);
  EXPECT_EQ(stranger->data.critter.combat.combat_state, 0);

  // The stranger sees the mate die but not the killer behind it: it runs from the corpse.
  Object* killer = placed(kWalker, kPlayerTile - 60, 3);
  stranger->rotation = (tile_direction(stranger->tile, mate->tile) + 0) % 6;
  mate->data.critter.combat.who_hit_me = killer;
  mate->data.critter.combat.results |= kCombatResultDead;
  ASSERT_EQ(combat_ai_within_perception(stranger, killer), 0);
  debug_.clear();
  combat_ai_notice_death(mate);
  EXPECT_EQ(stranger->data.critter.combat.combat_state, kCombatStatusEngaged);
  EXPECT_EQ(combat_ai_info_get_flee_from(stranger), mate);
  EXPECT_NE(monitor().find("Somebody Died and I don't know why!  Run!!!"), std::string::npos);
  EXPECT_EQ(combat_ai_info_get_flee_from(blind_mate), nullptr);
  EXPECT_EQ(blind_mate->data.critter.combat.combat_state, 0);
}

TEST_F(AiTarget, AnAttackerReplacesOnlyALesserThreat) {
  Object* critter = placed(kWalker, kPlayerTile + 2, 2);
  Object* weak = placed(kShell, kPlayerTile + 4, 3);
  Object* strong = placed(kHusk, kPlayerTile + 6, 3);
  set_threat(weak, 0);
  set_threat(strong, 10);
  combat_ai_consider_attacker(critter, weak);
  EXPECT_EQ(critter->data.critter.combat.who_hit_me, weak);
  combat_ai_consider_attacker(critter, strong);
  EXPECT_EQ(critter->data.critter.combat.who_hit_me, strong);
  combat_ai_consider_attacker(critter, weak);
  EXPECT_EQ(critter->data.critter.combat.who_hit_me, strong);
}

// A fight between two groups engages every critter of the elevation but the player, and at the
// combat's start gives each member of a side the nearest critter of the other.
TEST_F(AiTarget, TeamFights) {
  Object* a1 = placed(kWalker, kPlayerTile + 10, 5);
  Object* a2 = placed(kWalker, kPlayerTile + 20, 5);
  Object* b1 = placed(kShell, kPlayerTile + 12, 6);
  Object* b2 = placed(kShell, kPlayerTile + 24, 6);
  Object* elsewhere = critter_at(kHusk, kPlayerTile, 2);
  obj_move_to_tile(elsewhere, kPlayerTile, 1, nullptr);
  EXPECT_EQ(combat_ai_begin_team_fight(a1, b1), 0);
  for (Object* o : {a1, a2, b1, b2})
    EXPECT_EQ(o->data.critter.combat.combat_state, kCombatStatusEngaged);
  EXPECT_EQ(obj_dude->data.critter.combat.combat_state, 0);
  EXPECT_EQ(elsewhere->data.critter.combat.combat_state, 0);

  std::vector<Object*> list = {obj_dude, a1, a2, b1, b2};
  combat_ai_list_copy(int(list.size()), list.data());
  EXPECT_EQ(combat_ai_combat_start(nullptr, 0), -1);
  EXPECT_EQ(combat_ai_combat_start(list.data(), int(list.size())), 0);
  EXPECT_EQ(a1->data.critter.combat.who_hit_me, b1);
  EXPECT_EQ(a2->data.critter.combat.who_hit_me, b2);
  EXPECT_EQ(b1->data.critter.combat.who_hit_me, a1);
  EXPECT_EQ(b2->data.critter.combat.who_hit_me, a2);
  EXPECT_EQ(obj_dude->data.critter.combat.who_hit_me, nullptr);
  // The fight is forgotten once started, and when a side goes.
  a1->data.critter.combat.who_hit_me = nullptr;
  combat_ai_combat_start(list.data(), int(list.size()));
  EXPECT_EQ(a1->data.critter.combat.who_hit_me, nullptr);
  combat_ai_begin_team_fight(a2, b2);
  obj_destroy(b2, nullptr);
  list.pop_back();
  combat_ai_combat_start(list.data(), int(list.size()));
  EXPECT_EQ(a1->data.critter.combat.who_hit_me, nullptr);
  combat_ai_list_free();
}

// The nearest friend or enemy of a reference's team, living, other than the asker.
TEST_F(AiTarget, NearestFriendOrEnemy) {
  Object* asker = placed(kWalker, kPlayerTile + 2, 2);
  Object* near_friend = placed(kWalker, kPlayerTile + 4, 2);
  Object* far_friend = placed(kShell, kPlayerTile + 8, 2);
  Object* enemy = placed(kHusk, kPlayerTile + 12, 3);
  std::vector<Object*> list = {enemy, far_friend, asker, obj_dude, near_friend};
  combat_ai_list_copy(int(list.size()), list.data());
  EXPECT_EQ(ai_find_nearest_critter(asker, asker, kAiRelationFriends), near_friend);
  EXPECT_EQ(ai_find_nearest_critter(asker, asker, kAiRelationEnemies), obj_dude);
  EXPECT_EQ(ai_find_nearest_critter(asker, obj_dude, kAiRelationEnemies), near_friend);
  near_friend->data.critter.combat.results |= kCombatResultDead;
  EXPECT_EQ(ai_find_nearest_critter(asker, asker, kAiRelationFriends), far_friend);
  EXPECT_EQ(ai_find_nearest_fighting_critter(asker, asker, kAiRelationFriends), nullptr);
  far_friend->data.critter.combat.who_hit_me = enemy;
  EXPECT_EQ(ai_find_nearest_fighting_critter(asker, asker, kAiRelationFriends), far_friend);
  combat_ai_list_free();
}

}  // namespace
}  // namespace rulestest
