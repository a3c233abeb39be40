// The managed-window table: creation and replacement by name, the select
// stack, resizing and scaling with the buttons and regions in them, and
// the key read with its quit toggle and handlers.
#include <string>
#include <vector>

#include "files/db.h"
#include "game/main.h"
#include "int/intlib.h"
#include "int/scriptwin/scriptwin_fixture.h"
#include "int/winbutton.h"
#include "int/winregion.h"
#include "platform/button.h"
#include "platform/color.h"

namespace {

using scriptwin::ScriptWindowTest;

class Windows : public ScriptWindowTest {};

TEST_F(Windows, SameNameReplacesInItsOwnSlot) {
  EXPECT_EQ(windowCreate("first", 0, 0, 50, 50, 0, 0), 0);
  EXPECT_EQ(windowCreate("second", 60, 0, 50, 50, 0, 0), 1);
  ASSERT_EQ(windowSelectByName("second"), 1);
  ASSERT_EQ(windowAddButton("b", 0, 0, 10, 10, 0), 1);
  ASSERT_EQ(windowStartRegion(4), 1);
  windowAddRegionRect(0, 0, 5, 5, 0);
  windowEndRegion();
  EXPECT_EQ(windowDelete("FIRST"), 1);
  // Slot 0 is free, yet the new "SECOND" takes slot 1 and replaces the old
  // one with its button and region.
  const int old_platform = windowGetHandle(1);
  EXPECT_EQ(windowCreate("SECOND", 0, 0, 30, 30, 0, 0), 1);
  EXPECT_NE(windowGetHandle(1), -1);
  EXPECT_EQ(win_find(old_platform) == nullptr || windowGetHandle(1) == old_platform, true);
  EXPECT_EQ(windowSlot(1)->buttonCount, 0);
  EXPECT_EQ(windowSlot(1)->regions, nullptr);
  EXPECT_EQ(windowDelete("first"), 0);
}

TEST_F(Windows, NamesKeepThirtyOneCharactersAndIgnoreCase) {
  const std::string forty(40, 'w');
  ASSERT_EQ(windowCreate(forty.c_str(), 0, 0, 20, 20, 0, 0), 0);
  EXPECT_EQ(std::string(windowSlot(0)->name), std::string(31, 'w'));
  EXPECT_EQ(windowSelectByName(std::string(31, 'W').c_str()), 0);
  EXPECT_EQ(windowExists(std::string(35, 'W').c_str()), 1);
  EXPECT_EQ(windowSlot(0)->flags, kManagedWindowFlags);
}

TEST_F(Windows, FullTableAndRefusedWindowsGiveNoSlot) {
  for (int i = 0; i < kManagedWindowMax; ++i)
    ASSERT_EQ(windowCreate(("w" + std::to_string(i)).c_str(), i, 0, 10, 10, 0, 0), i);
  EXPECT_EQ(windowCreate("one more", 0, 0, 10, 10, 0, 0), -1);
  // A used name still replaces its window in a full table.
  EXPECT_EQ(windowCreate("w7", 0, 0, 12, 12, 0, 0), 7);
  windowDelete("w3");
  // The platform refuses a window of no size: no slot is handed out and
  // slot 3 stays free for the next window.
  EXPECT_EQ(windowCreate("empty", 0, 0, 0, 10, 0, 0), -1);
  EXPECT_EQ(windowExists("empty"), 0);
  EXPECT_EQ(windowGetHandle(3), -1);
  EXPECT_EQ(windowCreate("again", 0, 0, 10, 10, 0, 0), 3);
}

TEST_F(Windows, SelectStackHoldsEachIndexOnce) {
  windowCreate("a", 0, 0, 10, 10, 0, 0);
  windowCreate("b", 20, 0, 10, 10, 0, 0);
  windowCreate("c", 40, 0, 10, 10, 0, 0);
  EXPECT_EQ(windowSelect("a"), 0);  // pushes -1
  EXPECT_EQ(windowSelect("b"), 1);  // pushes 0
  EXPECT_EQ(windowSelect("a"), 0);  // pushes 1
  EXPECT_EQ(windowSelect("a"), 0);  // 0 again: moved to the top, not doubled
  EXPECT_EQ(windowSelect("nothing"), -1);
  EXPECT_EQ(windowGetCurrentIndex(), 0);
  // Stack from the top: 0, 1, -1.
  EXPECT_EQ(windowSelectPrevious(), 0);
  EXPECT_EQ(windowSelectPrevious(), 1);
  EXPECT_EQ(windowGetCurrentIndex(), 1);
  EXPECT_EQ(windowSelectPrevious(), -1);
  EXPECT_EQ(windowSelectPrevious(), -1);
  EXPECT_EQ(windowGetCurrentIndex(), 1);
}

TEST_F(Windows, SelectStackOfSixteenRefusesMore) {
  for (int i = 0; i < kManagedWindowMax; ++i)
    windowCreate(("w" + std::to_string(i)).c_str(), i * 20, 0, 10, 10, 0, 0);
  for (int i = 0; i < kManagedWindowMax; ++i)
    ASSERT_EQ(windowSelect(("w" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(windowSelect("w0"), -1);
  EXPECT_EQ(windowGetCurrentIndex(), 15);
}

TEST_F(Windows, ScaleStaysRelativeToTheDesignSize) {
  windowCreate("s", 0, 0, 200, 100, 0, 0);
  EXPECT_EQ(windowScale("s", 0, 0, 400, 200), 0);
  EXPECT_FLOAT_EQ(windowSlot(0)->xScale, 2.0f);
  EXPECT_FLOAT_EQ(windowSlot(0)->yScale, 2.0f);
  EXPECT_EQ(windowScale("s", 0, 0, 100, 50), 0);
  EXPECT_FLOAT_EQ(windowSlot(0)->xScale, 0.5f);
  EXPECT_FLOAT_EQ(windowSlot(0)->yScale, 0.5f);
  EXPECT_EQ(windowScale("none", 0, 0, 100, 50), -1);
  // Text and buttons take the scale.
  windowSelect("s");
  windowGotoXY(10, 10);
  EXPECT_EQ(windowSlot(0)->textX, 5);
  EXPECT_EQ(windowSlot(0)->textY, 5);
}

TEST_F(Windows, ResizeMovesAndScalesButtonsAndRegions) {
  ASSERT_EQ(windowCreate("r", 100, 100, 200, 100, 0, 0), 0);
  windowSelect("r");
  ASSERT_EQ(windowAddButton("b", 20, 10, 40, 20, 0), 1);
  windowStartRegion(4);
  windowAddRegionRect(10, 10, 50, 30, 0);
  windowEndRegion();
  windowNameRegion("area");
  uint8_t* buf = windowGetBuffer();
  for (int i = 0; i < 200 * 100; ++i) buf[i] = uint8_t(1 + (i % 200) / 100);
  // Managed windows keep x a multiple of 4.
  ASSERT_EQ(windowResize("r", 52, 60, 400, 300), 0);
  const ManagedWindow* w = windowSlot(0);
  EXPECT_EQ(w->width, 400);
  EXPECT_EQ(w->height, 300);
  Rect rect{};
  ASSERT_EQ(win_get_rect(w->window, &rect), 0);
  EXPECT_EQ(rect.ulx, 52);
  EXPECT_EQ(rect.uly, 60);
  // The contents are scaled along: left half 1, right half 2.
  const uint8_t* scaled = win_get_buf(w->window);
  EXPECT_EQ(scaled[150 * 400 + 199], 1);
  EXPECT_EQ(scaled[150 * 400 + 200], 2);
  const ManagedButton& b = w->buttons[0];
  EXPECT_EQ(b.x, 40);
  EXPECT_EQ(b.y, 30);
  EXPECT_EQ(b.width, 80);
  EXPECT_EQ(b.height, 60);
  Window* owner = nullptr;
  Button* platform = button_find(b.button, &owner);
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(owner->id, w->window);
  EXPECT_EQ(platform->rect.ulx, 40);
  EXPECT_EQ(platform->rect.lry, 30 + 60 - 1);
  // Generated bevel images at the new size: black border, white light edge.
  EXPECT_EQ(b.upImage[0], color_table[0]);
  EXPECT_EQ(b.upImage[1 * 80 + 5], color_table[0x7FFF]);
  const Region* r = w->regions[0];
  EXPECT_EQ(r->points[0].x, 20);
  EXPECT_EQ(r->points[0].y, 30);
  EXPECT_EQ(r->points[2].x, 100);
  EXPECT_EQ(r->points[2].y, 90);
  EXPECT_EQ(r->points[r->count].x, r->points[0].x);
  EXPECT_EQ(r->maxX, 100);
  EXPECT_EQ(regionContainsPoint(r, 60, 60), 1);
  EXPECT_EQ(regionContainsPoint(r, 110, 60), 0);
  // A size of nothing is refused and changes nothing.
  EXPECT_EQ(windowResize("r", 0, 0, 0, 10), -1);
  EXPECT_EQ(windowSlot(0)->width, 400);
  EXPECT_EQ(windowResize("none", 0, 0, 10, 10), -1);
}

TEST_F(Windows, DeletedProgramLosesItsProcedures) {
  Program* p = load(scriptwin::logging_program(1, 4));
  windowCreate("p", 0, 0, 100, 100, 0, 0);
  windowSelect("p");
  windowAddButton("b", 0, 0, 10, 10, 0);
  windowSetButtonProcs("b", p, 1, 2, 3, 4);
  windowSetButtonRightProcs("b", p, 1, 2);
  windowStartRegion(4);
  windowAddRegionRect(0, 0, 5, 5, 0);
  windowEndRegion();
  windowNameRegion("r");
  windowSetRegionProcs("r", p, 1, 2, 3, 4);
  windowProgramDeleted(p);
  const ManagedButton& b = windowSlot(0)->buttons[0];
  EXPECT_EQ(b.program, nullptr);
  EXPECT_EQ(b.press + b.release + b.enter + b.leave, 0);
  EXPECT_EQ(b.rightPress, 1);
  const Region* r = windowSlot(0)->regions[0];
  EXPECT_EQ(r->program, nullptr);
  EXPECT_EQ(r->press + r->release + r->enter + r->leave, 0);
}

std::vector<int> handled;
int take_a(int key) {
  if (key != -1) handled.push_back(key);
  return key == 'a' ? 1 : 0;
}

TEST_F(Windows, GetKeyQuitToggleAndHandlers) {
  handled.clear();
  // After the script library's own handler, which has no bindings.
  EXPECT_EQ(windowAddKeyHandler(take_a), 2);
  constexpr int kSdlA = 4;
  constexpr int kSdlB = 5;
  host_inject_key(kSdlA, true);
  host_inject_key(kSdlA, false);
  host_inject_key(kSdlB, true);
  host_inject_key(kSdlB, false);
  std::vector<int> got;
  for (int i = 0; i < 10; ++i) {
    const int key = windowGetKey();
    if (key != -1) got.push_back(key);
  }
  EXPECT_EQ(got, std::vector<int>{'b'});
  EXPECT_EQ(handled, (std::vector<int>{'a', 'b'}));
  // While the game quits, every call gives -1 and Esc by turns.
  game_quit_state = kGameQuitOver;
  host_inject_key(kSdlB, true);
  std::vector<int> quitting;
  for (int i = 0; i < 4; ++i) quitting.push_back(windowGetKey());
  game_quit_state = kGameQuitPlaying;
  EXPECT_EQ(quitting, (std::vector<int>{-1, 27, -1, 27}));
}

// The script library closes and starts again with the windows up, twice,
// then the window system too: each start holds one library key handler, and
// the windows still hear of a deleted program.
TEST_F(Windows, LibraryAndWindowsStartAgainAfterTheirClose) {
  for (int round = 0; round < 2; ++round) {
    interpClose();
    interpInit();
  }
  ASSERT_EQ(windowCreate("panel", 0, 0, 100, 100, 0, 0), 0);
  ASSERT_EQ(windowSelectByName("panel"), 0);
  ASSERT_EQ(windowAddButton("b", 0, 0, 10, 10, 0), 1);
  Program* p = load(scriptwin::logging_program(1, 2));
  ASSERT_EQ(windowSetButtonProcs("b", p, 0, 0, scriptwin::log_proc(0, 1, 2), 0), 1);
  ASSERT_EQ(windowSlot(0)->buttons[0].program, p);
  interpFreeAllPrograms();
  EXPECT_EQ(windowSlot(0)->buttons[0].program, nullptr);
  EXPECT_EQ(windowAddKeyHandler(take_a), 2);
  windowRemoveKeyHandler(take_a);

  interpClose();
  windowExit();
  win_set_title(title_.c_str());
  windowInit(kWindowMode640x480, 0);
  ASSERT_EQ(db_init(dir_.str().c_str(), nullptr, nullptr, 0), 0);
  interpInit();
  EXPECT_EQ(windowCreate("panel", 0, 0, 100, 100, 0, 0), 0);
  EXPECT_EQ(windowAddKeyHandler(take_a), 2);
}

}  // namespace
