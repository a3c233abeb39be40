// The character editor in the real program on recorded input: a character
// created from the premade selection with stats raised and lowered, a
// trait, three tags and the name, age and sex popups; each refusal of Done;
// Cancel giving the character back; Done entering the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

// 'N' on the menu at 3000 ms, then `choice` on the premade selection once it
// stands ('C' creates a character, 'M' modifies the first premade). The
// editor is up by 6000 ms.
constexpr int kEditorUpMs = 6000;

// Where the editor's buttons are clicked.
int stat_plus_y(int stat) { return 37 + 33 * stat + 6; }
int stat_minus_y(int stat) { return 37 + 33 * stat + 17; }
constexpr int kStatButtonX = 157;
constexpr int kTagButtonX = 357;
int tag_y(int skill) { return 31 + 11 * skill; }
constexpr int kTraitButtonX = 33;
int trait_y(int trait) { return 357 + 13 * trait; }
constexpr int kDoneX = 462;
constexpr int kButtonY = 462;

// Steps one after another on the program's clock: a key pressed, a click
// (press and release of the left button) at a point, letters typed, a
// screen dumped; each waits `gap` ms after the one before.
class Road {
 public:
  Road(const testsupport::GameRun& game, const std::string& choice, int editor_up_ms)
      : game_(game), at_(editor_up_ms) {
    events_ = testsupport::key_press(3000, "N") + testsupport::key_press(3100, choice);
  }
  Road& key(const std::string& name, int gap = 300) {
    at_ += gap;
    events_ += testsupport::key_press(at_, name);
    return *this;
  }
  Road& click(int x, int y, int gap = 300) {
    at_ += gap;
    events_ += std::to_string(at_) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    // The pointer rests on the button a pass before it is pressed.
    events_ += std::to_string(at_ + 100) + " button 1 down\n";
    events_ += std::to_string(at_ + 160) + " button 1 up\n";
    return *this;
  }
  Road& move(int x, int y, int gap = 100) {
    at_ += gap;
    events_ += std::to_string(at_) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return *this;
  }
  Road& type(const std::string& text) {
    for (char c : text) key(std::string(1, c), 100);
    return *this;
  }
  Road& dump(int gap = 600) {
    at_ += gap;
    dumps_.push_back(game_.dir() / ("editor" + std::to_string(dumps_.size())));
    events_ += std::to_string(at_) + " dump " + dumps_.back().string() + "\n";
    return *this;
  }
  // Runs the program after `leave` (the keys that leave the editor, the
  // selection and the game) and 'E' on the menu; the dumps in order.
  std::vector<std::string> run(const std::vector<std::string>& leave) {
    for (const std::string& k : leave) key(k, 600);
    key("E", 800);
    auto result = game_.run("", events_);
    EXPECT_EQ(result.code, 0) << result.err;
    std::vector<std::string> out;
    for (const auto& p : dumps_) out.push_back(testsupport::read_file(p));
    return out;
  }

 private:
  const testsupport::GameRun& game_;
  int at_;
  std::string events_;
  std::vector<std::filesystem::path> dumps_;
};

}  // namespace

// Creation: the editor as it opens, then two points on the first stat and
// one on the second taken, one from the third given back; a trait and three
// tags chosen; the name popup with 16 letters typed (11 kept), the age
// popup two years older and the sex popup switched.
TEST(CharEdit, CreationStatsTraitTagsAndPopups) {
  testsupport::GameRun game;
  Road road(game, "C", kEditorUpMs);
  road.dump(0);
  road.click(kStatButtonX, stat_plus_y(0)).click(kStatButtonX, stat_plus_y(0));
  road.click(kStatButtonX, stat_plus_y(1)).click(kStatButtonX, stat_minus_y(2));
  road.dump(1000);
  road.click(kTraitButtonX, trait_y(3));
  for (int skill : {0, 4, 9}) road.click(kTagButtonX, tag_y(skill));
  road.dump();
  road.key("N").type("ABCDEFGHIJKLMNOP").dump(1000).key("Return");
  road.key("A", 400).key("Right", 600).key("Right").dump(1500).key("Return");
  road.key("S", 400).key("Right", 600).dump().key("Return");
  road.dump();
  const auto screens = road.run({"Escape", "Escape"});
  ASSERT_EQ(screens.size(), 7u);
  e2e::expect_screen("charedit_opened", screens[0]);
  e2e::expect_screen("charedit_stats", screens[1]);
  e2e::expect_screen("charedit_trait_tags", screens[2]);
  e2e::expect_screen("charedit_name_popup", screens[3]);
  e2e::expect_screen("charedit_age_popup", screens[4]);
  e2e::expect_screen("charedit_sex_popup", screens[5]);
  e2e::expect_screen("charedit_after_popups", screens[6]);
}

// Done refused in turn: with points left, with tags left, with a stat above
// 10 (a trait adds 2 to a full stat), and asked about the missing name
// (answered no); then Done with a name enters the game.
TEST(CharEdit, EachDoneRefusalThenTheGame) {
  testsupport::GameRun game;
  Road road(game, "C", kEditorUpMs);
  road.click(kDoneX, kButtonY, 0).dump().key("Return");
  for (int i = 0; i < 5; ++i) road.click(kStatButtonX, stat_plus_y(0));
  road.click(kDoneX, kButtonY, 400).dump().key("Return");
  for (int skill : {1, 2, 3}) road.click(kTagButtonX, tag_y(skill));
  road.click(kTraitButtonX, trait_y(1));
  road.click(kDoneX, kButtonY, 400).dump().key("Return");
  road.click(kTraitButtonX, trait_y(1));
  road.click(kDoneX, kButtonY, 400).dump().key("N");
  road.key("N", 600).type("WREN").key("Return", 800);
  road.key("D", 400);
  road.dump(6000);
  const auto screens = road.run({"F10", "Return"});
  ASSERT_EQ(screens.size(), 5u);
  e2e::expect_screen("charedit_refused_points", screens[0]);
  e2e::expect_screen("charedit_refused_tags", screens[1]);
  e2e::expect_screen("charedit_refused_over_ten", screens[2]);
  e2e::expect_screen("charedit_asked_name", screens[3]);
  e2e::expect_screen("charedit_done_game", screens[4]);
}

// Cancel gives the character back: the first premade modified (stats, a
// trait, a tag, the name) and cancelled shows as before when modified again.
TEST(CharEdit, CancelGivesTheCharacterBack) {
  testsupport::GameRun game;
  Road road(game, "M", kEditorUpMs);
  // The pointer stands in the same place for both pictures compared.
  road.move(600, 300, 0).dump(200);
  road.click(kStatButtonX, stat_minus_y(0)).click(kStatButtonX, stat_plus_y(6));
  road.click(kTraitButtonX, trait_y(5)).click(kTagButtonX, tag_y(12));
  road.key("N").type("ZED").key("Return", 600);
  road.dump();
  road.key("Escape", 200).key("M", 1500);
  road.move(600, 300, 3000).dump(200);
  const auto screens = road.run({"Escape", "Escape"});
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("charedit_modified", screens[0]);
  EXPECT_FALSE(testsupport::same_pixels(screens[1], screens[0])) << "nothing was changed";
  EXPECT_TRUE(testsupport::same_pixels(screens[2], screens[0])) << "cancel kept a change";
}
