// The save and load screens' rules without the screen: the slot under a
// click, the keys that move the selection, the double-click memory and its
// clearing, the repeat of a held arrow button, the description's line
// editor, and what the done button does on slots that cannot be loaded.
// The screens themselves are seen in the real program (tests/e2e).
#include "game/loadsave_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game_input.h"
#include "game/loadsave.h"
#include "game/main.h"
#include "game/queue.h"
#include "platform/keys.h"
#include "world/world_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLine = 10;  // a text height: slots of 3 * 10 + 4 pixels

LoadSaveLoop loop_at(int slot) {
  LoadSaveLoop loop;
  loadsave_loop_start(&loop, slot);
  return loop;
}

// A click in the list at screen row y.
LoadSaveAction click(LoadSaveLoop* loop, int y, uint32_t now = 0) {
  return loadsave_loop_key(loop, kLoadSaveKeyList, y, kLine, now);
}

}  // namespace

TEST(LoadSaveScreen, AClickPicksTheSlotUnderIt) {
  struct Case {
    int y;
    int line;
    int slot;
  };
  // The list's rows begin at 79 and are three lines and 4 pixels high;
  // clicks above or below the rows keep to the first and last slot.
  const Case cases[] = {{79, 10, 0},  {112, 10, 0}, {113, 10, 1}, {385, 10, 9},
                        {418, 10, 9}, {479, 10, 9}, {0, 10, 0},   {78, 10, 0},
                        {121, 13, 0}, {122, 13, 1}, {466, 13, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(loadsave_slot_at(c.y, c.line), c.slot) << c.y << " " << c.line;
  }
}

TEST(LoadSaveScreen, KeysMoveTheSelectionWithinTheTenSlots) {
  struct Case {
    int from;
    int key;
    int to;
    LoadSaveAction action;
  };
  const Case cases[] = {
      {9, kKeyDown, 9, kLoadSaveNothing}, {8, kKeyDown, 9, kLoadSaveMoved},
      {0, kKeyUp, 0, kLoadSaveNothing},   {3, kKeyUp, 2, kLoadSaveMoved},
      {5, kKeyHome, 0, kLoadSaveMoved},   {5, kKeyEnd, 9, kLoadSaveMoved},
      {4, kKeyEnter, 4, kLoadSaveDone},   {4, kLoadSaveKeyDone, 4, kLoadSaveDone},
      {4, kKeyEsc, 4, kLoadSaveCancel},   {4, kLoadSaveKeyCancel, 4, kLoadSaveCancel},
      {4, kKeyF10, 4, kLoadSaveQuitBox},  {4, kKeyCtrlA + ('q' - 'a'), 4, kLoadSaveQuitBox},
      {4, '+', 4, kLoadSaveBrighter},     {4, '=', 4, kLoadSaveBrighter},
      {4, '_', 4, kLoadSaveDarker},       {4, 'x', 4, kLoadSaveNothing},
  };
  for (const Case& c : cases) {
    LoadSaveLoop loop = loop_at(c.from);
    EXPECT_EQ(loadsave_loop_key(&loop, c.key, 0, kLine, 0), c.action) << c.from << " " << c.key;
    EXPECT_EQ(loop.slot, c.to) << c.from << " " << c.key;
  }
}

TEST(LoadSaveScreen, ASecondClickOnTheSameSlotActsAsDoneUntilTheMemoryIsCleared) {
  // Two clicks on slot 2 (rows 147..180).
  LoadSaveLoop loop = loop_at(0);
  EXPECT_EQ(click(&loop, 150), kLoadSaveMoved);
  EXPECT_EQ(loop.slot, 2);
  for (int pass = 0; pass < kLoadSaveBlinkPasses - 2; pass++) loadsave_loop_pass(&loop, 0);
  EXPECT_EQ(click(&loop, 170), kLoadSaveDone);

  // A click on another slot is a first click again.
  loop = loop_at(0);
  click(&loop, 150);
  EXPECT_EQ(click(&loop, 190), kLoadSaveMoved);
  EXPECT_EQ(loop.slot, 3);

  // Every 24 passes the memory is cleared: the next click only selects.
  loop = loop_at(0);
  click(&loop, 150);
  for (int pass = 0; pass < kLoadSaveBlinkPasses; pass++) loadsave_loop_pass(&loop, 0);
  EXPECT_EQ(click(&loop, 150), kLoadSaveMoved);
  EXPECT_EQ(click(&loop, 150), kLoadSaveDone);

  // The arrow keys and buttons clear it too.
  for (int key : {kKeyUp, kKeyDown, kKeyHome, kKeyEnd, kLoadSaveKeyUpPress}) {
    loop = loop_at(0);
    click(&loop, 150);
    loadsave_loop_key(&loop, key, 0, kLine, 0);
    EXPECT_NE(click(&loop, 150), kLoadSaveDone) << key;
  }
}

TEST(LoadSaveScreen, AHeldArrowRepeatsFasterUntilReleased) {
  LoadSaveLoop loop = loop_at(0);
  // The press moves at once.
  EXPECT_EQ(loadsave_loop_key(&loop, kLoadSaveKeyDownPress, 0, kLine, 1000), kLoadSaveMoved);
  EXPECT_EQ(loop.slot, 1);
  // Nothing more for 15 passes of 41 ms, then steps every 1000 / 5, 1000 /
  // 6, ... ms.
  EXPECT_EQ(loadsave_loop_pass(&loop, 1000 + 614), kLoadSaveNothing);
  EXPECT_EQ(loadsave_loop_pass(&loop, 1000 + 615), kLoadSaveMoved);
  EXPECT_EQ(loop.slot, 2);
  EXPECT_EQ(loadsave_loop_pass(&loop, 1615 + 199), kLoadSaveNothing);
  EXPECT_EQ(loadsave_loop_pass(&loop, 1615 + 200), kLoadSaveMoved);
  EXPECT_EQ(loadsave_loop_pass(&loop, 1815 + 166), kLoadSaveMoved);
  EXPECT_EQ(loop.slot, 4);
  // The rate stops at 24 steps a second; the last slot stays.
  uint32_t now = 1981;
  for (int step = 0; step < 30; step++) loadsave_loop_pass(&loop, now += 200);
  EXPECT_EQ(loop.slot, 9);
  EXPECT_EQ(loop.repeat_rate, 24);
  // Released: no more steps.
  loadsave_loop_key(&loop, kLoadSaveKeyUpPress, 0, kLine, now);
  EXPECT_EQ(loop.slot, 8);
  loadsave_loop_key(&loop, kLoadSaveKeyUpRelease, 0, kLine, now);
  EXPECT_EQ(loadsave_loop_pass(&loop, now + 5000), kLoadSaveNothing);
  EXPECT_EQ(loop.slot, 8);
}

TEST(LoadSaveScreen, TheDescriptionKeepsTwentyNineCharacters) {
  char text[256] = "";
  for (int i = 0; i < 40; i++) {
    EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, 'a' + i % 26, 507, 508, 0), 0);
  }
  EXPECT_EQ(std::strlen(text), size_t(kLoadSaveCommentMax));
  EXPECT_EQ(std::string(text), "abcdefghijklmnopqrstuvwxyzabc");
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, kKeyBackspace, 507, 508, 0), 0);
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, kKeyDelete, 507, 508, 0), 0);
  EXPECT_EQ(std::string(text), "abcdefghijklmnopqrstuvwxyza");
  // Characters outside 32..122 are not taken.
  for (int key : {int('{'), int('~'), 31, kKeyF1, kKeyTab}) {
    EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, key, 507, 508, 0), 0);
  }
  EXPECT_EQ(std::strlen(text), size_t(kLoadSaveCommentMax - 2));
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, ' ', 507, 508, 0), 0);
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, 'z', 507, 508, 0), 0);
  EXPECT_EQ(std::strlen(text), size_t(kLoadSaveCommentMax));
  // Backspace on nothing is nothing.
  char empty[4] = "";
  EXPECT_EQ(loadsave_edit_key(empty, kLoadSaveCommentMax, kKeyBackspace, 507, 508, 0), 0);
  EXPECT_STREQ(empty, "");
  // Done and cancel, by key or by button.
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, kKeyEnter, 507, 508, 0), 1);
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, 507, 507, 508, 0), 1);
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, kKeyEsc, 507, 508, 0), -1);
  EXPECT_EQ(loadsave_edit_key(text, kLoadSaveCommentMax, 508, 507, 508, 0), -1);
  // With the name flag a character no name may hold ends the entry.
  char name[32] = "Ann";
  EXPECT_EQ(loadsave_edit_key(name, 20, 'e', 0, 0, kLoadSaveEditNameOnly), 0);
  EXPECT_EQ(loadsave_edit_key(name, 20, '*', 0, 0, kLoadSaveEditNameOnly), 1);
  EXPECT_STREQ(name, "Anne");
}

// The done button of the load screen on slots of a save folder: an empty
// slot, one of an older version and a corrupt one stay on the screen
// without loading anything.
class LoadSaveScreenSlots : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(InitLoadSave(), 0);
    const fs::path seeds = fs::path(VL_SAMPLE_DIR) / "seeds" / "loadsave_slot";
    plant(1, seeds / "older.dat");
    plant(2, seeds / "valid.dat");
    std::ofstream(slot_file(2), std::ios::binary) << "NOT A SAVED GAME AT ALL";
    plant(3, seeds / "valid.dat");
    ASSERT_EQ(GetSlotList(), kSaveSlotCount);
  }
  fs::path slot_file(int slot) const {
    char name[16];
    std::snprintf(name, sizeof(name), "SLOT%.2d", slot + 1);
    return data_ / "SAVEGAME" / name / "SAVE.DAT";
  }
  void plant(int slot, const fs::path& from) {
    fs::create_directories(slot_file(slot).parent_path());
    fs::copy_file(from, slot_file(slot));
  }
  testsupport::DebugCapture debug_;
};

TEST_F(LoadSaveScreenSlots, SlotsThatCannotBeLoadedKeepTheScreen) {
  EXPECT_EQ(loadsave_quick_slot_valid(), 0);
  ASSERT_EQ(loadsave_slot_state(0), SAVE_SLOT_EMPTY);
  ASSERT_EQ(loadsave_slot_state(1), SAVE_SLOT_OLDER);
  ASSERT_EQ(loadsave_slot_state(2), SAVE_SLOT_CORRUPT);
  ASSERT_EQ(loadsave_slot_state(3), SAVE_SLOT_VALID);
  debug_.clear();
  for (int slot : {0, 1, 2}) {
    EXPECT_EQ(loadsave_load_chosen(slot), 0) << slot;
    EXPECT_EQ(loadsave_slot_state(slot), slot == 0   ? SAVE_SLOT_EMPTY
                                         : slot == 1 ? SAVE_SLOT_OLDER
                                                     : SAVE_SLOT_CORRUPT);
  }
  EXPECT_EQ(debug_.text().find("LOADSAVE: Load name"), std::string::npos) << debug_.text();
  EXPECT_EQ(LoadGameInProgress(), 0);
}

TEST_F(LoadSaveScreenSlots, TheThumbnailOfAValidSlotIsReadAndOthersAreRefused) {
  debug_.clear();
  EXPECT_EQ(LoadSaveReadThumbnail(3), 0);
  EXPECT_EQ(LoadSaveReadThumbnail(1), -1);
  EXPECT_EQ(LoadSaveReadThumbnail(0), -1);
  // A slot whose file went missing after the list was read: the open fails.
  fs::remove(slot_file(3));
  EXPECT_EQ(LoadSaveReadThumbnail(3), -1);
  EXPECT_NE(debug_.text().find("LOADSAVE: ** (A) Error reading thumbnail #3! **"),
            std::string::npos)
      << debug_.text();
  // A file that ends inside the thumbnail: the read comes up short.
  plant(3, fs::path(VL_SAMPLE_DIR) / "seeds" / "loadsave_slot" / "valid.dat");
  fs::resize_file(slot_file(3), 200);
  EXPECT_EQ(LoadSaveReadThumbnail(3), -1);
  EXPECT_NE(debug_.text().find("LOADSAVE: ** (C) Error reading thumbnail #3! **"),
            std::string::npos)
      << debug_.text();
}

// Saving without a description box (no screen is open): the failure is
// logged, the screen stays, nothing is written.
TEST_F(LoadSaveScreenSlots, ADescriptionBoxThatCannotBeMadeSavesNothing) {
  debug_.clear();
  EXPECT_EQ(loadsave_save_chosen(4), 0);
  EXPECT_NE(debug_.text().find("LOADSAVE: ** Error getting save file comment **"),
            std::string::npos)
      << debug_.text();
  EXPECT_FALSE(fs::exists(slot_file(4)));
}

// A valid slot whose load fails in its rows (the sample's slot holds no
// game variables where this game has them): the game is reset and ends,
// so that the screen closes at its next pass.
TEST_F(LoadSaveScreenSlots, AFailedLoadEndsTheGame) {
  fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "bastion13.gam", data_ / "bastion13.gam");
  ASSERT_EQ(game_load_info(), 0);
  ASSERT_GT(game_global_vars_count(), 4);
  ASSERT_EQ(queue_init(), 0);
  game_quit_state = kGameQuitPlaying;
  EXPECT_EQ(loadsave_load_chosen(3), 0);
  EXPECT_EQ(game_quit_state, kGameQuitOver);
  EXPECT_EQ(LoadGameInProgress(), 0);
  EXPECT_NE(debug_.text().find("LOADSAVE: ** Error reading load function #"), std::string::npos)
      << debug_.text();
  game_quit_state = kGameQuitPlaying;
  queue_reset();
}
