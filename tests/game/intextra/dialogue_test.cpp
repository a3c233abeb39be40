// The dialogue built-ins from assembled scripts: the exchange they build
// (reply, options, history), the intelligence test, the remembered partner
// and the head's mood, and their argument errors. No window system runs
// here, so the screen itself never opens.
#include <cstdint>
#include <string>

#include "game/game_input.h"
#include "intextra_fixture.h"
#include "rules/combat.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"

namespace builtintest {
namespace {

constexpr int kStartGdialog = 0x80DE;
constexpr int kDialogueClose = 0x80DF;
constexpr int kReaction = 0x80E0;
constexpr int kModeRequest = 0x80F9;
constexpr int kExchangeBegin = 0x811C;
constexpr int kGsayReply = 0x811E;
constexpr int kGsayOption = 0x811F;
constexpr int kGiqOption = 0x8121;
constexpr int kBarter = 0x8129;
constexpr int kBarterMod = 0x814E;
constexpr int kPerkQuickWit = 49;

class Dialogue : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    gdialog_init();
    run(op(kExchangeBegin));
    gdialog::state().request = gdialog::kRequestNone;
  }
  void TearDown() override {
    combat_state = kCombatPlayerInput;
    game_request_mode(kGameModeDialogDone);
    game_settle_mode();
    BuiltinTest::TearDown();
  }
};

TEST_F(Dialogue, RepliesAndOptionsBuildTheExchangeAndItsHistory) {
  run(push(7) + push(100) + op(kGsayReply) + push(7) + push(101) + "  push \"a_name\"\n" +
      push(kDialogReactionGood) + op(kGsayOption) + push(7) + "  push \"Given words.\"\n" +
      push(0) + push(kDialogReactionBad) + op(kGsayOption));
  ASSERT_EQ(gdialog_option_count(), 2);
  EXPECT_EQ(gdialog_option(0)->list, 7);
  EXPECT_EQ(gdialog_option(0)->number, 101);
  EXPECT_EQ(gdialog_option(0)->procedure, 0);  // by name: no procedure
  EXPECT_EQ(gdialog_option(0)->reaction, kDialogReactionGood);
  EXPECT_EQ(gdialog_option(1)->list, kDialogListText);
  EXPECT_EQ(std::string(gdialog_option(1)->text), "\x95 Given words.");
  ASSERT_EQ(gdialog_review_count(), 1);
  EXPECT_EQ(gdialog_review(0)->reply_number, 100);
  EXPECT_EQ(gdialog_review(0)->option_list, kDialogListNoOption);

  // A given reply is copied; a new reply empties the options.
  run(push(7) + "  push \"Plain words.\"\n" + op(kGsayReply));
  EXPECT_EQ(gdialog_option_count(), 0);
  ASSERT_EQ(gdialog_review_count(), 2);
  EXPECT_STREQ(gdialog_review(1)->reply_text, "Plain words.");
  run(op(kExchangeBegin));
  EXPECT_EQ(gdialog_review_count(), 0);
}

TEST_F(Dialogue, AnOptionProcedureOutsideTheProgramIsLeftOut) {
  run(push(7) + push(100) + op(kGsayReply) + "  push 7\n  push 101\n  push 0\n  push 50\n" +
      op(kGsayOption) + "  push 7\n  push 102\n  push 99\n  push 50\n" + op(kGsayOption));
  ASSERT_EQ(gdialog_option_count(), 2);
  EXPECT_EQ(gdialog_option(1)->procedure, 0);
  EXPECT_NE(debug_.text().find("option procedure out of range"), std::string::npos);
}

TEST_F(Dialogue, TheIntelligenceTestCountsThePerk) {
  struct Case {
    int intelligence;
    bool perk;
    int needed;
    bool shown;
  };
  const Case cases[] = {
      {3, false, -4, true},
      {5, false, -4, false},
      {5, false, 5, true},
      {4, false, 5, false},
      {4, true, 5, true},
      {4, true, -4, false},
      // The extremes of the argument.
      {5, false, INT32_MIN, true},
      {5, false, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    stat_set_base(obj_dude, kStatIntelligence, c.intelligence);
    while (perk_level(obj_dude, kPerkQuickWit) > 0) perk_sub(obj_dude, kPerkQuickWit);
    if (c.perk) perk_add_force(obj_dude, kPerkQuickWit);
    run(push(7) + push(100) + op(kGsayReply) + push(c.needed) +
        "  push 7\n  push 101\n  push 0\n  push 50\n" + op(kGiqOption));
    EXPECT_EQ(gdialog_option_count(), c.shown ? 1 : 0)
        << c.intelligence << (c.perk ? " with the perk" : "") << " needing " << c.needed;
  }
}

TEST_F(Dialogue, WrongArgumentKindsStopTheScriptWithTheirTexts) {
  struct Case {
    std::string body;
    const char* text;
  };
  const Case cases[] = {
      {"  push 7\n  push 101\n  push 1.5\n  push 50\n" + op(kGsayOption),
       "Invalid arg 3 to sayOption"},
      {"  push 1\n  push 7\n  push 101\n  push 1.5\n  push 50\n" + op(kGiqOption),
       "Invalid arg 4 to sayOption"},
      // The reaction of the intelligence option must be an integer, by the rule.
      {"  push 1\n  push 7\n  push 101\n  push 0\n  push \"x\"\n" + op(kGiqOption),
       "invalid arg 0 to giq_option"},
      {"  push \"x\"\n  push 101\n" + op(kGsayReply), "invalid arg 1 to gsay_reply"},
  };
  for (const Case& c : cases) {
    debug_.clear();
    Program* p = run(c.body);
    EXPECT_TRUE(p->flags & kProgError) << c.text;
    EXPECT_NE(debug_.text().find(c.text), std::string::npos) << debug_.text();
    EXPECT_EQ(p->flags & kProgBlocked, 0) << c.text;
  }
}

TEST_F(Dialogue, TheRememberedPartnerAndTheMood) {
  DialogTalker& talker = gdialog_talker();
  // Asking for a conversation: the mode word becomes 5 and the script's
  // owner the partner; a second ask while one runs is refused.
  run(op(kModeRequest));
  EXPECT_EQ(game_get_mode(), kGameModeDialogRequested);
  EXPECT_EQ(talker.partner, critter_);
  game_settle_mode();
  talker = DialogTalker{};
  run(op(kModeRequest));
  EXPECT_EQ(talker.partner, nullptr);

  // Without a head the mood is the argument; with one it comes from the
  // remembered partner (none: neutral), and an index outside the heads
  // list gives no head and error kind 3.
  run("  push 0\n" + push(critter_) + "  push 7\n  push -1\n  push 0\n" + op(kStartGdialog));
  EXPECT_EQ(talker.mood, kHeadMoodBad);
  EXPECT_EQ(talker.partner, critter_);
  talker.partner = nullptr;
  run("  push 0\n" + push(critter_) + "  push 7\n  push 0\n  push 0\n" + op(kStartGdialog));
  EXPECT_EQ(talker.mood, kHeadMoodNeutral);
  debug_.clear();
  run("  push 0\n" + push(critter_) + "  push 1\n  push 99\n  push 0\n" + op(kStartGdialog));
  EXPECT_EQ(talker.mood, kHeadMoodGood);
  EXPECT_NE(debug_.text().find("head index out of range"), std::string::npos);
  debug_.clear();
  run("  push 0\n  push 0\n  push 1\n  push -1\n  push 0\n" + op(kStartGdialog));
  EXPECT_NE(debug_.text().find("obj is NULL"), std::string::npos);
  // Nothing during combat.
  combat_state = kCombatRunning | kCombatPlayerInput;
  run("  push 0\n" + push(critter_) + "  push 4\n  push -1\n  push 0\n" + op(kStartGdialog));
  EXPECT_EQ(talker.mood, kHeadMoodGood);
  combat_state = kCombatPlayerInput;

  run("  push 1\n" + op(kReaction));
  EXPECT_EQ(talker.mood, 1);

  // Closing keeps the partner while a panel change is pending, and forgets
  // it otherwise.
  talker.partner = critter_;
  gdialog::state().request = gdialog::kRequestBarter;
  run(op(kDialogueClose));
  EXPECT_EQ(talker.partner, critter_);
  gdialog::state().request = gdialog::kRequestNone;
  run(op(kDialogueClose));
  EXPECT_EQ(talker.partner, nullptr);
  EXPECT_EQ(talker.sid, -1);

  // A destroyed partner reads as none.
  talker.partner = critter_;
  talker.sid = critter_->sid;
  obj_destroy(critter_, nullptr);
  critter_ = nullptr;
  EXPECT_EQ(talker.partner, nullptr);
  EXPECT_EQ(talker.sid, -1);
}

// With a head the mood follows the remembered partner's reaction band: bad
// at -10 and below, good above 10. A background index outside the list
// keeps the background, with error kind 3.
TEST_F(Dialogue, TheHeadsMoodByTheReactionBandAndTheBackgroundsRange) {
  DialogTalker& talker = gdialog_talker();
  const int cases[][2] = {
      {-10, kHeadMoodBad}, {-9, kHeadMoodNeutral}, {10, kHeadMoodNeutral}, {11, kHeadMoodGood}};
  for (const auto& c : cases) {
    Program* p = script("  push 0\n" + push(critter_) + "  push 7\n  push 0\n  push 1\n" +
                        op(kStartGdialog));
    ASSERT_NE(p, nullptr);
    // The reaction is the first local variable of the partner's script.
    Script* record = nullptr;
    ASSERT_EQ(scr_ptr(critter_->sid, &record), 0);
    record->local_vars_count = 1;
    reaction_set(critter_, c[0]);
    ASSERT_EQ(reaction_get(critter_), c[0]);
    talker.partner = critter_;
    programExecute(p, -1);
    EXPECT_EQ(talker.mood, c[1]) << c[0];
  }
  EXPECT_EQ(gdialog_background(), 1);
  debug_.clear();
  run("  push 0\n" + push(critter_) + "  push 7\n  push -1\n  push 99\n" + op(kStartGdialog));
  EXPECT_NE(debug_.text().find("background index out of range"), std::string::npos);
  EXPECT_EQ(gdialog_background(), 1);
}

TEST_F(Dialogue, BarterOutsideAConversationFails) {
  run("  push 20\n" + op(kBarterMod));
  EXPECT_EQ(gdialog::state().barter_mod, 20);
  run("  push 10\n" + op(kBarter));
  EXPECT_NE(debug_.text().find("\nScript Error: gdialog_barter: failed"), std::string::npos);
}

}  // namespace
}  // namespace builtintest
