// Critters: the critter block and the character file against the sample
// generator's own files, names, poison and radiation over game time, death
// and corpse art, state tests, sneak checks, knock-out and who hit whom.
#include "rules/critter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/main.h"
#include "game/queue.h"
#include "platform/mem.h"
#include "rules/rules_fixture.h"
#include "screens/charedit.h"
#include "world/art.h"

namespace rulestest {
namespace {

namespace fs = std::filesystem;

// The stream is opened in binary so that sizes and offsets match the stored bytes on any platform.
// A file that cannot be opened gives an empty string and no error, so the tests assert the size
// before they rely on offsets.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Event data as the queue frees it.
RadiationEvent* radiation(int level, int undo) {
  // The memory has to come from internal_malloc because the queue releases it. Once queue_add has
  // taken the pointer the test neither frees it nor uses it after the event has run.
  auto* event = static_cast<RadiationEvent*>(internal_malloc(sizeof(RadiationEvent)));
  *event = RadiationEvent{level, undo};
  return event;
}

// Appends the most significant byte first, as the files store their words: the shifts run 24, 16,
// 8, 0, so 302400 (0x00049D40) becomes 00 04 9D 40.
void put_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

// Gives each test its own copy of the premade characters, loaded messages and an empty event
// queue. The queue, the quit state and the pending death are global, so they are cleared both
// before and after a test; otherwise a test that kills the player would leave its mark on the next
// one.
class CritterTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this test the
    // code below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    // The tests write, cut and overwrite character files, so they work on a copy in the data
    // folder and leave the samples as they are.
    fs::copy(fs::path(VL_SAMPLE_DIR) / "premade", data_ / "premade", fs::copy_options::recursive);
    ASSERT_EQ(message_init(&game_misc_messages), 1);
    ASSERT_EQ(message_load(&game_misc_messages, "game\\misc.msg"), 1);
    ASSERT_EQ(critter_init(), 0);
    queue_init();
    game_quit_state = 0;
    main_death_pending = 0;
    // Drops what the set-up itself logged, so that a test finds only its own messages.
    debug_.clear();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the queue is emptied while the critter module, the messages and the
    // objects its events refer to still exist.
    queue_reset();
    critter_exit();
    message_exit(&game_misc_messages);
    game_quit_state = 0;
    main_death_pending = 0;
    RulesTest::TearDown();
  }

  // Creates or replaces a file below the data folder. The stream is a temporary that closes at the
  // end of its statement, so the file is complete on disk when the path is returned.
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = data_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The delay of the only queued event of a type for the player.
  GameTime delay_of_next() { return queue_next_time() - game_time_ticks(); }

  // Runs the queue up to a time from now.
  void run_for(GameTime ticks) {
    // The clock has to move before the queue is processed; with run_for(delay_of_next()) the next
    // event is then exactly due.
    game_time_set(game_time_ticks() + ticks);
    queue_process();
  }
};

// The generator's critter prototype, field by field, and back out byte for byte.
TEST_F(CritterTest, TheCritterBlockReadsAndWritesItsFields) {
  Proto* proto = nullptr;
  ASSERT_EQ(proto_ptr(kFieldBotPid, &proto), 0);
  // A reference into the loaded prototype, not a copy, so the block written further down is the
  // one the prototype holds.
  const CritterProtoData& d = proto->critter.data;
  EXPECT_EQ(d.flags, 0);
  EXPECT_EQ(d.base_stats[0], 5);
  EXPECT_EQ(d.base_stats[5], 7);
  EXPECT_EQ(d.base_stats[29], 100);
  EXPECT_EQ(d.bonus_stats[7], 5);
  EXPECT_EQ(d.skills[4], 1);
  EXPECT_EQ(d.skills[17], 2);
  EXPECT_EQ(d.body_type, 0);
  EXPECT_EQ(d.experience, 45);
  EXPECT_EQ(d.kill_type, 3);
  EXPECT_EQ(d.damage_type, 2);
  // The same two values again, this time asked for through an object of that prototype.
  EXPECT_EQ(critter_experience_value(make(kFieldBotPid)), 45);
  EXPECT_EQ(critter_damage_type(make(kFieldBotPid)), 2);

  // Written out and read back the block gives the same bytes.
  const fs::path out = data_ / "block.bin";
  XFile* stream = xfile_open(out.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(critter_write_data(stream, &d), 0);
  // Closed before the file is read back, since buffered bytes may not be on disk until then.
  xfile_close(stream);
  const std::string bytes = bytes_of(out);
  // An assertion rather than an expectation, because substr throws when its offset lies past the
  // end of a short file.
  ASSERT_EQ(bytes.size(), size_t(kCritterDataBytes));
  // Big-endian: the experience value 45 at offset 360.
  EXPECT_EQ(bytes.substr(360, 4), std::string("\0\0\0\x2D", 4));

  struct Case {
    const char* name;
    size_t keep;
    int result;
    int damage_type;
  };
  // The block is 372 bytes and its last word, at 368, is optional: a file of 368 bytes is accepted
  // and gives damage type 0. One byte less cuts into the word before it, and the read fails.
  const Case cases[] = {
      {"whole", 372, 0, 2},
      {"without the damage type", 368, 0, 0},
      {"short of a mandatory word", 367, -1, 77},
      {"empty", 0, -1, 77},
  };
  for (const Case& c : cases) {
    CritterProtoData read;
    std::memset(&read, 0, sizeof(read));
    // 77 is neither the stored value 2 nor the default 0, so it shows whether the read wrote to
    // this field at all.
    read.damage_type = 77;
    const fs::path path = write("cut.bin", bytes.substr(0, c.keep));
    XFile* in = xfile_open(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(critter_read_data(in, &read), c.result) << c.name;
    xfile_close(in);
    EXPECT_EQ(read.damage_type, c.damage_type) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(read.experience, 45) << c.name;
    } else {
      // In the 367-byte case the experience word at 360 is present in full, yet the field keeps
      // its 0 from the memset: a failed read hands over nothing, not even the words it could have
      // read.
      EXPECT_EQ(read.experience, 0) << c.name;
    }
  }
}

TEST_F(CritterTest, TheCharacterFileReadsAndWritesBackTheSame) {
  CritterProtoData& p = player();
  // These three fields start with values other than 0, so the zeros checked after the read can
  // only come from the read.
  p.body_type = 2;
  p.kill_type = 7;
  p.experience = 9;
  ASSERT_EQ(critter_read_player_file("premade\\player.gcd"), 0);
  EXPECT_STREQ(critter_name(obj_dude), "Ember Vale");
  EXPECT_EQ(p.base_stats[kStatStrength], 5);
  EXPECT_EQ(p.base_stats[kStatAge], 25);
  // The forced fields.
  EXPECT_EQ(p.base_stats[kStatDamageResistance + 5], 100);
  EXPECT_EQ(p.body_type, 0);
  EXPECT_EQ(p.kill_type, 0);
  EXPECT_EQ(p.experience, 0);
  int tags[4];
  // The array has four entries; -1 marks each as holding no tagged skill.
  skill_get_tags(tags, 4);
  for (int tag : tags) EXPECT_EQ(tag, -1);

  ASSERT_EQ(critter_write_player_file("premade\\copy.gcd"), 0);
  EXPECT_EQ(bytes_of(data_ / "premade" / "copy.gcd"), bytes_of(data_ / "premade" / "player.gcd"));
  // A successful write leaves no file with the .tmp ending beside the result.
  EXPECT_FALSE(fs::exists(data_ / "premade" / "copy.gcd.tmp"));
  // Names that would leave the data folder are refused: a parent step at the start, parent steps
  // hidden behind a valid folder, a drive letter, and a root in either slash style. The empty name
  // is refused too.
  for (const char* bad : {"..\\out.gcd", "premade\\..\\..\\out.gcd", "c:\\out.gcd", "\\out.gcd",
                          "/tmp/out.gcd", ""}) {
    EXPECT_EQ(critter_write_player_file(bad), -1) << bad;
  }

  // The last word is the character editor's points still to spend.
  CharEditSetCharacterPoints(7);
  ASSERT_EQ(critter_write_player_file("premade\\points.gcd"), 0);
  const std::string written = bytes_of(data_ / "premade" / "points.gcd");
  // The file is 432 bytes: the 372-byte block, 32 bytes of name from 372, four tag words from 404,
  // two trait words from 420 and the points from 428.
  ASSERT_EQ(written.size(), size_t(kCritterFileBytes));
  EXPECT_EQ(written.substr(428), std::string("\0\0\0\x07", 4));
  // The editor is set to another number first, so the 7 below must have come from the file.
  CharEditSetCharacterPoints(2);
  ASSERT_EQ(critter_read_player_file("premade\\points.gcd"), 0);
  EXPECT_EQ(CharEditCharacterPoints(), 7);
  // Reading a second character replaces the points rather than adding to them: this file holds 0,
  // and the 7 is gone.
  ASSERT_EQ(critter_read_player_file("premade\\player.gcd"), 0);
  EXPECT_EQ(CharEditCharacterPoints(), 0);
}

// Loading is all or nothing. The name, a stat and the editor's points are given values that differ
// from those in the good file, and after each refused file all three must still be there, even
// where the damage lies behind a block and a name that are intact.
TEST_F(CritterTest, DamagedCharacterFilesChangeNothing) {
  const std::string good = bytes_of(data_ / "premade" / "player.gcd");
  ASSERT_EQ(good.size(), size_t(kCritterFileBytes));
  ASSERT_EQ(critter_set_player_name("Kept"), 0);
  player().base_stats[kStatStrength] = 8;
  CharEditSetCharacterPoints(3);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string bad_tag = good;
  bad_tag[404 + 3] = 18;  // skill 18 does not exist
  std::string bad_trait = good;
  bad_trait[420 + 7] = 16;
  // The cuts fall in three different fields: 300 lies in the block, 380 in the name (372 to 403)
  // and 430 in the middle of the points word, so a file that lacks just its last two bytes is
  // refused as well.
  const Case cases[] = {
      {"cut in the block", good.substr(0, 300)},      {"cut in the name", good.substr(0, 380)},
      {"cut before the points", good.substr(0, 430)}, {"a tag past the skills", bad_tag},
      {"a trait past the traits", bad_trait},
  };
  for (const Case& c : cases) {
    write("premade/bad.gcd", c.bytes);
    EXPECT_EQ(critter_read_player_file("premade\\bad.gcd"), -1) << c.name;
    EXPECT_STREQ(critter_name(obj_dude), "Kept") << c.name;
    EXPECT_EQ(player().base_stats[kStatStrength], 8) << c.name;
    EXPECT_EQ(CharEditCharacterPoints(), 3) << c.name;
  }
  EXPECT_EQ(critter_read_player_file("premade\\missing.gcd"), -1);
  // A name that fills its field is cut to 31 characters.
  std::string full = good;
  // All 32 bytes of the name field are filled, which leaves no terminating zero; the reader has to
  // end the name itself, at the cost of the last character.
  std::memset(full.data() + 372, 'x', 32);
  write("premade/full.gcd", full);
  ASSERT_EQ(critter_read_player_file("premade\\full.gcd"), 0);
  EXPECT_EQ(std::string(critter_name(obj_dude)), std::string(31, 'x'));
}

TEST_F(CritterTest, NamesComeFromTheScriptIndexOrThePrototype) {
  // The name field holds 31 characters and a terminator. Unlike a name from a file, a longer one
  // passed here is not cut: it is refused and the earlier name stays.
  EXPECT_EQ(critter_set_player_name(std::string(31, 'a').c_str()), 0);
  EXPECT_EQ(std::string(critter_name(obj_dude)), std::string(31, 'a'));
  EXPECT_EQ(critter_set_player_name(std::string(32, 'b').c_str()), -1);
  EXPECT_EQ(std::string(critter_name(obj_dude)), std::string(31, 'a'));
  critter_reset();
  EXPECT_STREQ(critter_name(obj_dude), "None");

  Object* bot = make(kFieldBotPid);
  struct Case {
    int index;
    const char* name;
  };
  // 101 has a name, 102 an empty one, 104 none.
  for (const Case& c : {Case{-1, "Field bot"}, Case{0, "Gate keeper"}, Case{1, "Field bot"},
                        Case{2, "Orchard hand"}, Case{3, "Field bot"}}) {
    // The message number is 101 plus the index: 0 finds 101 and 2 finds 103. Index 1 reaches the
    // empty text of 102, 3 the absent 104, and -1 stands for no script; these three fall back to
    // the prototype's name.
    bot->script_index = c.index;
    EXPECT_STREQ(critter_name(bot), c.name) << c.index;
  }
}

// Poison 20 with resistance 25: 8 adds 6, the tick comes after 5050 - 50 x 26.
TEST_F(CritterTest, PoisonTicksOverGameTime) {
  // The figures below hold only for this resistance: 8 less 25 percent is 6, and 20 + 6 = 26.
  ASSERT_EQ(stat_get_value(obj_dude, kStatPoisonResistance), 25);
  // Stored directly, which queues no tick, so the one event counted below comes from the
  // adjustment.
  obj_dude->data.critter.poison = 20;
  ASSERT_EQ(critter_adjust_poison(obj_dude, 8), 0);
  EXPECT_EQ(critter_get_poison(obj_dude), 26);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(delay_of_next(), GameTime(5050 - 50 * 26));
  EXPECT_NE(monitor().find("You feel sick to your stomach."), std::string::npos);
  // Only the player.
  EXPECT_EQ(critter_adjust_poison(make(kFieldBotPid), 5), -1);

  const int hp = critter_get_hit_points(obj_dude);
  debug_.clear();
  // The wait was 3750 ticks. The tick takes 2 poison and 1 hit point and queues its successor by
  // the new level: 5050 - 50 x 24 = 3850.
  run_for(delay_of_next());
  EXPECT_EQ(critter_get_poison(obj_dude), 24);
  EXPECT_EQ(critter_get_hit_points(obj_dude), hp - 1);
  EXPECT_NE(monitor().find("The venom burns in your veins."), std::string::npos);
  EXPECT_EQ(delay_of_next(), GameTime(5050 - 50 * 24));
  // The tick stops the queue when the player is down to 5 hit points.
  obj_dude->data.critter.hp = 6;
  // The clock is moved without running the queue, and the handler is called by hand, because its
  // return value is what is tested: 6 hit points less 1 leaves 5, and it returns 1.
  game_time_set(queue_next_time());
  EXPECT_EQ(critter_poison_event(obj_dude, nullptr), 1);

  // A level above 101 ticks at once; a cure ends the ticks.
  obj_dude->data.critter.hp = 20;
  // Resistance leaves 150 of the 200, and 5050 - 50 x 150 is already below 0. The delay is held at
  // 0, so no event is placed in the past.
  ASSERT_EQ(critter_adjust_poison(obj_dude, 200), 0);
  EXPECT_EQ(delay_of_next(), GameTime(0));
  debug_.clear();
  // Far more than the poison there is; the level stops at 0 instead of going negative.
  ASSERT_EQ(critter_adjust_poison(obj_dude, -1000), 0);
  EXPECT_EQ(critter_get_poison(obj_dude), 0);
  EXPECT_NE(monitor().find("The venom has left your body."), std::string::npos);
  // Curing when not poisoned prints nothing.
  queue_reset();
  debug_.clear();
  ASSERT_EQ(critter_adjust_poison(obj_dude, -5), 0);
  EXPECT_EQ(monitor(), "");
  EXPECT_EQ(queue_count(), 0);
}

TEST_F(CritterTest, RadiationBandsAndEffectsOverGameTime) {
  // The endurance roll fails but for a 1: the band sets the level.
  stat_set_base(obj_dude, kStatEndurance, 1);
  struct Case {
    int radiation;
    int modifier;
    int level;
  };
  for (const Case& c : {Case{50, 2, 1}, Case{150, 0, 2}, Case{450, -4, 4}, Case{1200, -8, 6}}) {
    queue_reset();
    // Writing the field directly does not raise the irradiated flag, so the next line sets it by
    // hand; without it the daily check would do nothing.
    obj_dude->data.critter.radiation = c.radiation;
    critter_player_flag_set(kPlayerFlagIrradiated);
    // Cleared just before the check, so that the first recorded draw is the endurance roll and the
    // second, if there is one, the delay.
    draws.clear();
    ASSERT_EQ(critter_daily_radiation_check(obj_dude), 0);
    // The check uses up the flag whether the roll succeeds or fails.
    EXPECT_EQ(critter_player_flag_test(kPlayerFlagIrradiated), 0);
    ASSERT_GE(draws.size(), 1u);
    // The roll is random, so the test works out its result from the recorded draw. With endurance
    // 1 and modifier 2, a draw of 4 or more fails; with modifier 0, 2 or more. With -4 the limit
    // is -3, which no draw from 1 upwards can meet.
    const bool failed = draws[0].value > 1 + c.modifier;
    ASSERT_EQ(queue_count(), failed ? 1 : 0) << c.radiation;
    if (!failed) continue;
    // Four to eighteen hours later, drawn after the roll.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].min, 4);
    EXPECT_EQ(draws[1].max, 18);
    // An hour is 36000 ticks, so the delay lies between 144000 and 648000.
    EXPECT_EQ(delay_of_next(), GameTime(draws[1].value) * 36000);
    // The event still belongs to the queue; the test only looks at it.
    auto* event = static_cast<RadiationEvent*>(queue_find_first(obj_dude, kQueueRadiation));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->level, c.level) << c.radiation;
    EXPECT_EQ(event->undo, 0);
  }
  // Without the irradiated flag there is no check.
  queue_reset();
  draws.clear();
  EXPECT_EQ(critter_daily_radiation_check(obj_dude), 0);
  EXPECT_TRUE(draws.empty());
  stat_set_base(obj_dude, kStatEndurance, 5);

  // Level 2 takes a point of strength for 7 days.
  const int st = stat_get_bonus(obj_dude, kStatStrength);
  // Queued directly with a chosen level, so the effects can be tested without the roll.
  ASSERT_EQ(queue_add(10, obj_dude, radiation(2, 0), kQueueRadiation), 0);
  run_for(10);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatStrength), st - 1);
  EXPECT_NE(monitor().find("You feel weak and your skin itches."), std::string::npos);
  EXPECT_EQ(delay_of_next(), GameTime(6048000));
  // A higher level first undoes the pending undo of the lower one.
  const int hp = critter_get_hit_points(obj_dude);
  // When this event runs, the undo of level 2 is still waiting. It is applied at once and gives
  // the point of strength back, then level 4 takes 2: st - 1 + 1 - 2 = st - 2. Without that step
  // the result would be st - 3.
  ASSERT_EQ(queue_add(10, obj_dude, radiation(4, 0), kQueueRadiation), 0);
  run_for(10);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatStrength), st - 2);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatAgility), -2);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatEndurance), -1);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatHealingRate), -5);
  EXPECT_EQ(critter_get_hit_points(obj_dude), hp - 5);
  // One undo remains, that of level 4; the one for level 2 must not stay queued, or it would give
  // its point back twice.
  ASSERT_EQ(queue_count(), 1);
  // Seven days on everything is back.
  run_for(6048000);
  // The undo runs once and queues nothing after it, and the strength bonus is back at the value
  // from before level 2.
  EXPECT_EQ(queue_count(), 0);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatStrength), st);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatHealingRate), 0);
}

TEST_F(CritterTest, RadiationResistanceAndTheCounter) {
  struct Case {
    int resistance;
    int delta;
    int added;
    const char* text;
  };
  // The message goes by the dose after resistance: 12 without resistance prints it, while the same
  // 12 at 50 percent counts as 6 and stays silent. The last case removes more than the 20 present
  // and ends at 0.
  const Case cases[] = {
      {0, 4, 4, nullptr},
      {0, 12, 12, "That was a heavy dose of rays."},
      {50, 12, 6, nullptr},
      {0, -30, -30, nullptr},
  };
  for (const Case& c : cases) {
    // The bonus is set to the difference from the base, so that the total is exactly the
    // resistance of the case.
    stat_set_bonus(obj_dude, kStatRadiationResistance,
                   c.resistance - stat_get_base(obj_dude, kStatRadiationResistance));
    obj_dude->data.critter.radiation = 20;
    // Cleared for each case, so the flag afterwards tells only about this call: a dose raises it,
    // a reduction does not.
    critter_player_flag_clear(kPlayerFlagIrradiated);
    debug_.clear();
    ASSERT_EQ(critter_adjust_radiation(obj_dude, c.delta), 0);
    EXPECT_EQ(critter_get_radiation(obj_dude), std::max(0, 20 + c.added)) << c.delta;
    EXPECT_EQ(critter_player_flag_test(kPlayerFlagIrradiated), c.added > 0 ? 1 : 0) << c.delta;
    if (c.text != nullptr) {
      EXPECT_NE(monitor().find(c.text), std::string::npos) << c.delta;
    } else {
      EXPECT_EQ(monitor(), "") << c.delta;
    }
  }
  EXPECT_EQ(critter_adjust_radiation(make(kFieldBotPid), 5), -1);
}

// Saves a queue, empties it, loads it and saves it again; equal files show that times, order,
// types and event data all survived. A second part loads a hand-made file with bad records.
TEST_F(CritterTest, RadiationRecordsGoThroughTheQueueFile) {
  // Events of no object, so that the objects' ids play no part.
  ASSERT_EQ(queue_add(100, nullptr, radiation(3, 0), kQueueRadiation), 0);
  ASSERT_EQ(queue_add(200, nullptr, radiation(5, 1), kQueueRadiation), 0);
  ASSERT_EQ(queue_add(300, nullptr, nullptr, kQueuePoison), 0);
  // Poison, sneak and knock-out events carry no data, so their records have no words of their own.
  ASSERT_EQ(queue_add(400, nullptr, nullptr, kQueueSneak), 0);
  ASSERT_EQ(queue_add(500, nullptr, nullptr, kQueueKnockout), 0);
  const fs::path first = data_ / "queue1";
  XFile* out = xfile_open(first.c_str(), "wb");
  ASSERT_EQ(queue_save(out), 0);
  xfile_close(out);
  queue_reset();
  XFile* in = xfile_open(first.c_str(), "rb");
  ASSERT_EQ(queue_load(in), 0);
  xfile_close(in);
  EXPECT_EQ(queue_count(), 5);
  const fs::path second = data_ / "queue2";
  out = xfile_open(second.c_str(), "wb");
  ASSERT_EQ(queue_save(out), 0);
  xfile_close(out);
  EXPECT_EQ(bytes_of(first), bytes_of(second));
  // 5 events: count, then time, type, id and the type's words.
  EXPECT_EQ(bytes_of(first).size(), size_t(4 + 5 * 12 + 2 * 8));

  // Records out of range are dropped; the rest of the file is read.
  std::string bytes;
  put_be32(bytes, 3);
  // Level 7 is too high and an undo of 2 is neither 0 nor 1. The good record comes last on
  // purpose: it is read correctly only if the words of the dropped ones before it were still
  // consumed.
  for (auto [level, undo] : {std::pair{7, 0}, std::pair{2, 2}, std::pair{6, 1}}) {
    put_be32(bytes, 302400);
    put_be32(bytes, kQueueRadiation);
    put_be32(bytes, uint32_t(kQueueNoObjectId));
    put_be32(bytes, uint32_t(level));
    put_be32(bytes, uint32_t(undo));
  }
  queue_reset();
  const fs::path path = write("queue3", bytes);
  in = xfile_open(path.c_str(), "rb");
  ASSERT_EQ(queue_load(in), 0);
  xfile_close(in);
  ASSERT_EQ(queue_count(), 1);
  auto* event = static_cast<RadiationEvent*>(queue_find_first(nullptr, kQueueRadiation));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->level, 6);
  EXPECT_EQ(event->undo, 1);
  EXPECT_NE(debug_.text().find("radiation event {7, 0} dropped"), std::string::npos);
}

// Corpse art by the animation the critter shows and the one asked for.
TEST_F(CritterTest, DeathChoosesTheCorpseArt) {
  struct Case {
    const char* name;
    int showing;  // current animation
    int results;  // combat result flags before
    int asked;
    int corpse;
    const char* error;
  };
  // Asking for -1 leaves the choice to the function: 63 for a standing critter, 48 for one shown
  // on its back (20), 49 on its face (21). One knocked down while still shown standing keeps
  // animation 0. A number out of range is logged and becomes 63; 55 is in range but has no art,
  // which is logged too and gives 62.
  const Case cases[] = {
      {"default", 0, 0, -1, 63, nullptr},
      {"asked for 62", 0, 0, 62, 62, nullptr},
      {"above 63", 0, 0, 64, 63, "death_frame out of range"},
      {"below -1", 0, 0, -5, 63, "death_frame out of range"},
      {"no such art", 0, 0, 55, 62, "Can't match fid"},
      {"fallen on the back", 20, 0, -1, 48, nullptr},
      {"fallen on the face", 21, 0, -1, 49, nullptr},
      {"knocked down standing", 0, kCombatResultKnockedDown, -1, 0, nullptr},
      // The art of lying on the face is taken away before this one.
      {"fallen forward without its art", 21, 0, -1, 48, nullptr},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "fallen forward without its art") {
      // The file is gone for the rest of the test, so this case has to stay the last in the table.
      ASSERT_TRUE(fs::remove(data_ / "art" / "critters" / "hmwarrrb.frm"));
      art_flush();  // what is known of the art files
    }
    Object* bot = put(kFieldBotPid, 20100);
    // The first critter of the list, which has the corpses.
    obj_change_fid(bot, art_id(kArtCritters, 0, c.showing, 0, 2), nullptr);
    bot->data.critter.combat.results = c.results;
    // Both flags are cleared first, so the no-block flag found after the death was set by
    // critter_kill.
    bot->flags &= ~(kObjectNoBlock | kObjectFlat);
    debug_.clear();
    critter_kill(bot, c.asked, 0);
    EXPECT_EQ(art_fid_anim(bot->fid), c.corpse) << c.name;
    EXPECT_EQ(bot->frame, 0) << c.name;
    EXPECT_EQ(critter_is_dead(bot), 1) << c.name;
    EXPECT_EQ(critter_get_hit_points(bot), 0) << c.name;
    EXPECT_NE(bot->flags & kObjectNoBlock, 0) << c.name;
    if (c.error != nullptr) {
      EXPECT_NE(debug_.text().find(c.error), std::string::npos) << c.name;
    }
    // Frees the hex for the next case, which puts its critter on the same tile.
    obj_destroy(bot, nullptr);
  }
  // A corpse that keeps blocking.
  critter_proto_flag_set(kFieldBotPid, kCritterFlagCorpseBlocks);
  Object* bot = put(kFieldBotPid, 20102);
  bot->flags &= ~kObjectNoBlock;
  critter_kill(bot, -1, 0);
  EXPECT_EQ(bot->flags & kObjectNoBlock, 0);
  // The flag sits on the prototype, which the critters of this pid share, so it is taken off
  // again.
  critter_proto_flag_clear(kFieldBotPid, kCritterFlagCorpseBlocks);
  // None of the deaths so far was the player's, and none of them touched the quit state.
  EXPECT_EQ(game_quit_state, 0);
  // The player's death ends the game.
  critter_adjust_hit_points(obj_dude, -1000);
  // Here death comes through lost hit points and not through a direct call of critter_kill; the
  // quit state and the pending death must follow all the same.
  EXPECT_EQ(critter_is_dead(obj_dude), 1);
  EXPECT_EQ(game_quit_state, kGameQuitOver);
  EXPECT_EQ(main_death_pending, 1);
}

TEST_F(CritterTest, StateTestsAndMovementCosts) {
  Object* bot = make(kFieldBotPid);
  Object* item = make(0x0000001);
  struct Case {
    int results;
    int active;
    int crippled;
    int prone;
    int cost3;
  };
  // Flag 0x04 or 0x08 alone makes each step cost four times as much (3 becomes 12), both together
  // eight times (24). 0x40 counts as crippled but does not slow the critter. 0x01 is prone and
  // inactive, 0x02 prone but active, and 0x8000 inactive without being prone.
  const Case cases[] = {
      {0, 1, 0, 0, 3},     {0x01, 0, 0, 1, 3},  {0x02, 1, 0, 1, 3}, {0x04, 1, 1, 0, 12},
      {0x08, 1, 1, 0, 12}, {0x0C, 1, 1, 0, 24}, {0x40, 1, 1, 0, 3}, {0x8000, 0, 0, 0, 3},
  };
  for (const Case& c : cases) {
    bot->data.critter.combat.results = c.results;
    EXPECT_EQ(critter_is_active(bot), c.active) << c.results;
    EXPECT_EQ(critter_is_crippled(bot), c.crippled) << c.results;
    EXPECT_EQ(critter_is_prone(bot), c.prone) << c.results;
    EXPECT_EQ(critter_movement_cost(bot, 3), c.cost3) << c.results;
  }
  bot->data.critter.combat.results = 0;
  // Hit points of 0 are enough to count as dead, even with no result flag set.
  bot->data.critter.hp = 0;
  EXPECT_EQ(critter_is_dead(bot), 1);
  // An item and a null pointer get the same neutral answers, so callers may ask before they know
  // what they hold. The cast gives both list entries one type, which the loop needs.
  for (Object* none : {item, static_cast<Object*>(nullptr)}) {
    EXPECT_EQ(critter_is_active(none), 0);
    EXPECT_EQ(critter_is_dead(none), 0);
    EXPECT_EQ(critter_movement_cost(none, 3), 0);
    EXPECT_EQ(critter_get_hit_points(none), 0);
    EXPECT_EQ(critter_body_type(none), 0);
    EXPECT_EQ(critter_kill_type(none), -1);
    EXPECT_EQ(critter_rest_heal(none, 6), -1);
  }
  EXPECT_NE(debug_.text().find("critter_body_type: pobj was NULL!"), std::string::npos);
  // The player's kill type is the gender's.
  EXPECT_EQ(critter_kill_type(obj_dude), 0);
  EXPECT_EQ(critter_kill_type(bot), 3);
  // With every bit in the mask the answer is still 0, for a pid without a prototype as for one
  // that is no critter.
  EXPECT_EQ(critter_proto_flag_test(-1, ~0), 0);
  EXPECT_EQ(critter_proto_flag_test(0x0000001, ~0), 0);
  // Kill counters and the kill-type texts outside the types.
  EXPECT_EQ(critter_kill_count_add(18), 0);
  EXPECT_EQ(critter_kill_count_add(19), -1);
  EXPECT_EQ(critter_kill_count_add(-1), -1);
  // The valid kill types run from 0 to 18. The refused calls for 19 and -1 have not changed this
  // counter, and asking for a type outside gives 0.
  EXPECT_EQ(critter_kill_count(18), 1);
  EXPECT_EQ(critter_kill_count(19), 0);
  EXPECT_STREQ(critter_kill_type_name(-1), "");
  EXPECT_STREQ(critter_kill_type_name(19), "");
  EXPECT_STREQ(critter_kill_type_description(-7), "");
  // Rest heals 14 a full three hours and clears the status bit.
  obj_dude->data.critter.hp = 1;
  obj_dude->data.critter.combat.combat_state = 0x04;
  // Seven hours hold two full spans of three, so 2 x 14 = 28 points; the hour left over heals
  // nothing.
  EXPECT_EQ(critter_rest_heal(obj_dude, 7), 0);
  EXPECT_EQ(critter_get_hit_points(obj_dude), 1 + 28);
  EXPECT_EQ(critter_combat_status_04(obj_dude), 0);
}

TEST_F(CritterTest, SneakChecksFollowTheSkill) {
  // Sneak 140 after a failed roll re-checks after 200 ticks.
  critter_player_flag_set(kPlayerFlagSneak);
  // Setting the flag queues the first check itself, and each check then queues the next.
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(critter_player_flag_test(kPlayerFlagSneak), 1);
  // Setting again keeps one chain of checks.
  critter_player_flag_set(kPlayerFlagSneak);
  EXPECT_EQ(queue_count(), 1);
  // The rolls are random, so the expected delay is worked out from the result each check left
  // behind: 600 after a success, and after a failure a shorter wait the higher the skill. The
  // limits are exclusive, so a level of exactly 200 falls in the band of 150.
  for (int i = 0; i < 20; ++i) {
    draws.clear();
    run_for(delay_of_next());
    ASSERT_EQ(queue_count(), 1);
    const int level = skill_level(obj_dude, 8);
    const int expected = critter_sneak_succeeded() != 0 ? 600
                         : level > 250                  ? 100
                         : level > 200                  ? 120
                         : level > 170                  ? 150
                         : level > 135                  ? 200
                         : level > 100                  ? 300
                         : level > 80                   ? 400
                                                        : 600;
    EXPECT_EQ(delay_of_next(), GameTime(expected));
  }
  // Raises the skill into the band from 136 to 170, which the two assertions below confirm before
  // the delay of 200 is expected.
  player().skills[8] = 130;
  ASSERT_GT(skill_level(obj_dude, 8), 135);
  ASSERT_LE(skill_level(obj_dude, 8), 170);
  critter_set_sneak_succeeded(0);
  int failures = 0;
  // A success says nothing about this band, as it waits 600, so the checks go on until the first
  // failure.
  for (int i = 0; i < 40 && failures == 0; ++i) {
    run_for(delay_of_next());
    if (critter_sneak_succeeded() == 0) {
      ++failures;
      EXPECT_EQ(delay_of_next(), GameTime(200));
    }
  }
  // A map change ends sneaking.
  queue_leave_map();
  // The flag, the queued check and the last result go together; a check left behind would carry on
  // with the sneaking on the next map.
  EXPECT_EQ(critter_player_flag_test(kPlayerFlagSneak), 0);
  EXPECT_EQ(queue_count(), 0);
  EXPECT_EQ(critter_sneak_succeeded(), 0);
}

TEST_F(CritterTest, KnockOutWakeUpAndWhoHitMe) {
  Object* bot = put(kFieldBotPid, 20100);
  bot->data.critter.combat.results = kCombatResultKnockedOut;
  ASSERT_EQ(queue_add(5, bot, nullptr, kQueueKnockout), 0);
  run_for(5);
  // Out of combat it gets up at once.
  EXPECT_EQ(bot->data.critter.combat.results, 0);
  // On a map change the critter stands at once.
  bot->data.critter.combat.results = kCombatResultKnockedOut;
  // Shown lying on its back, so that the return to animation 0 below proves the critter was stood
  // up and not merely cleared of its flag.
  obj_change_fid(bot, art_id(kArtCritters, art_fid_index(bot->fid), 20, 0, 1), nullptr);
  ASSERT_EQ(queue_add(5, bot, nullptr, kQueueKnockout), 0);
  // The clock has not moved, so the event is not due; leaving the map settles it early.
  queue_leave_map();
  EXPECT_EQ(bot->data.critter.combat.results, 0);
  EXPECT_EQ(art_fid_anim(bot->fid), 0);

  // Who hit whom: the player's blow, none clears it, and a destroyed
  // attacker leaves nothing behind.
  Object* other = put(kFieldBotPid, 20104);
  other->data.critter.combat.team = 5;
  EXPECT_EQ(critter_set_who_hit_me(bot, obj_dude), 0);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, obj_dude);
  EXPECT_EQ(critter_set_who_hit_me(bot, nullptr), 0);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, nullptr);
  // A null victim and an attacker that is not a critter are both refused.
  EXPECT_EQ(critter_set_who_hit_me(nullptr, obj_dude), -1);
  EXPECT_EQ(critter_set_who_hit_me(bot, make(0x0000001)), -1);
  EXPECT_EQ(critter_set_who_hit_me(bot, other), 0);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, other);
  // The victim holds a plain pointer to its attacker, so destroying the attacker has to clear it;
  // otherwise it would point to freed memory.
  obj_destroy(other, nullptr);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, nullptr);

  // Safety: a living critter after the player makes the area unsafe.
  EXPECT_EQ(critter_area_is_safe(), 1);
  // Written straight into the field, past the setter, to make the bot one that the player has hit.
  bot->data.critter.combat.who_hit_me = obj_dude;
  EXPECT_EQ(critter_area_is_safe(), 0);
  // The field still names the player, but a dead critter no longer counts as a threat.
  bot->data.critter.hp = 0;
  EXPECT_EQ(critter_area_is_safe(), 1);
}

}  // namespace
}  // namespace rulestest
