// The real program killed in the middle of a save: its test hook
// (VL_TEST_SAVE_STOP_AT) kills it at one step of the save after another (a
// row written, a file moved, copied, written out or removed), and after each
// kill the next start loads the slot from the main menu. The slot always
// holds a whole game: the one saved before, or the new one once its save
// has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// The real date and clock of a SAVE.DAT header: they differ between runs.
constexpr size_t kRealTimeAt = 91;
constexpr size_t kRealTimeEnd = 101;
// The kill points are shared out among parts run side by side: part p
// kills at the steps p + 1, p + 1 + kParts ... Each has at least
// kStepsEachAtLeast of them, over 20 in all.
constexpr int kParts = 3;
constexpr int kStepsEachAtLeast = 7;
constexpr int kStepsAtMost = 200;

// The files of a slot (relative names) with their bytes, SAVE.DAT without
// its real date and clock.
using Files = std::vector<std::pair<std::string, std::string>>;
Files slot_files(const fs::path& slot) {
  Files files;
  if (!fs::exists(slot)) return files;
  for (const auto& e : fs::recursive_directory_iterator(slot)) {
    if (!e.is_regular_file()) continue;
    std::string bytes = testsupport::read_file(e.path());
    if (e.path().filename() == "SAVE.DAT" && bytes.size() > kRealTimeEnd) {
      std::fill(bytes.begin() + kRealTimeAt, bytes.begin() + kRealTimeEnd, '\0');
    }
    files.emplace_back(fs::relative(e.path(), slot).string(), bytes);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string names_of(const Files& files) {
  std::string names;
  for (const auto& [name, bytes] : files) names += name + "(" + std::to_string(bytes.size()) + ") ";
  return names;
}

void copy_slot(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

std::string keys(const std::vector<std::pair<int, std::string>>& presses) {
  std::string events;
  for (const auto& [at, key] : presses) events += testsupport::key_press(at, key);
  return events;
}

}  // namespace

class SaveKill : public ::testing::TestWithParam<int> {};

TEST_P(SaveKill, ASaveKilledAtAnyStepLeavesAWholeGameInTheSlot) {
  testsupport::GameRun game;
  const fs::path slot = game.game() / "data" / "SAVEGAME" / "SLOT01";
  // The game saved before: 20 s into a new game, F4 on the empty slot 1,
  // a description typed.
  const std::string first = keys({{3000, "N"},
                                  {20500, "F4"},
                                  {21500, "Return"},
                                  {22000, "A"},
                                  {23200, "Return"},
                                  {24200, "F10"},
                                  {24500, "Return"},
                                  {25300, "E"}});
  ASSERT_EQ(game.run("", e2e::taking_first_premade(first), "", "first").code, 0);
  const fs::path previous = game.dir() / "previous";
  copy_slot(slot, previous);
  const Files previous_files = slot_files(previous);
  ASSERT_NE(names_of(previous_files).find("VLTEMPLE.SAV"), std::string::npos)
      << names_of(previous_files);

  // The new game: 22 s into another new game, F4 on slot 1, yes to the
  // overwrite question, the description kept.
  const std::string second = keys({{3000, "N"},
                                   {22500, "F4"},
                                   {23500, "Return"},
                                   {24200, "Return"},
                                   {25000, "Return"},
                                   {26200, "F10"},
                                   {26500, "Return"},
                                   {27300, "E"}});
  ASSERT_EQ(game.run("", e2e::taking_first_premade(second), "", "whole").code, 0);
  const Files new_files = slot_files(slot);
  ASSERT_FALSE(new_files == previous_files);

  // L on the main menu, Return on slot 1; the game left again.
  const std::string load =
      keys({{3000, "L"}, {4000, "Return"}, {9000, "F10"}, {9300, "Return"}, {10000, "E"}});
  int previous_games = 0;
  int new_games = 0;
  int kills = 0;
  for (int step = GetParam() + 1;; step += kParts) {
    ASSERT_LT(step, kStepsAtMost);
    SCOPED_TRACE("killed at step " + std::to_string(step));
    copy_slot(previous, slot);
    auto saving = game.run("", e2e::taking_first_premade(second),
                           "VL_TEST_SAVE_STOP_AT=" + std::to_string(step), "save");
    if (saving.err.find("LOADSAVE: test stop at step") == std::string::npos) {
      // Past the last step: the save ran to its end.
      EXPECT_EQ(saving.code, 0) << saving.err;
      break;
    }
    EXPECT_EQ(saving.code, -1) << "the program was not killed";
    ++kills;
    auto loading = game.run("", load, "DEBUGACTIVE=screen", "load");
    EXPECT_EQ(loading.code, 0) << loading.err;
    EXPECT_EQ(testsupport::count_of(loading.out, "LOADSAVE: Total load data read"), 1u)
        << saving.err << loading.out;
    EXPECT_EQ(loading.out.find("** Error"), std::string::npos) << loading.out;
    const Files now = slot_files(slot);
    if (now == previous_files) {
      EXPECT_EQ(new_games, 0) << "the game before came back after the new one";
      ++previous_games;
    } else if (now == new_files) {
      ++new_games;
    } else {
      ADD_FAILURE() << saving.err << "the slot holds neither game: " << names_of(now);
    }
  }
  EXPECT_GE(kills, kStepsEachAtLeast);
  // The kills before the new files became the slot's give the game before;
  // those after (the last three steps: removing the backups), the new one.
  EXPECT_GT(previous_games, 0);
  EXPECT_GT(new_games, 0);
}

INSTANTIATE_TEST_SUITE_P(Part, SaveKill, ::testing::Range(0, kParts));
