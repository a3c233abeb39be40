// What a person sees and does: a managed window with text, an image, a
// button and a region bound to procedures of a loaded program, driven by
// recorded mouse input through the real input pump. The procedures run in
// the order of the events, and the screen is compared exactly with
// reviewed pictures.
#include <string>
#include <vector>

#include "int/scriptwin/scriptwin_fixture.h"
#include "int/winbutton.h"
#include "int/winregion.h"
#include "platform/color.h"

namespace {

using scriptwin::log_proc;
using scriptwin::ScriptWindowTest;

constexpr int kDigits = 6;  // 1 enter, 2 press, 3 release, 4 leave, 5 right press, 6 right release
constexpr int kEnter = 1, kPress = 2, kRelease = 3, kLeave = 4, kRightPress = 5, kRightRelease = 6;
constexpr int kButtonLog = 0;
constexpr int kRegionLog = 1;
// The window on the screen, and the places the mouse goes.
constexpr int kWinX = 100, kWinY = 80;

struct Step {
  enum Kind { kMove, kDown, kUp } kind;
  int a;
  int b;
};

std::vector<std::string> callbacks;
void right_callback(int data, int event) {
  callbacks.push_back("button right " + std::to_string(data) + ":" + std::to_string(event));
}

class Dispatch : public ScriptWindowTest {
 protected:
  void play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::kMove:
          move_to(s.a, s.b);
          break;
        case Step::kDown:
          button(s.a, true);
          break;
        case Step::kUp:
          button(s.a, false);
          break;
      }
    }
  }

  void bind(Program* p, const char* button_name, const char* region_name) {
    windowSetButtonProcs(button_name, p, log_proc(kButtonLog, kEnter, kDigits),
                         log_proc(kButtonLog, kLeave, kDigits),
                         log_proc(kButtonLog, kPress, kDigits),
                         log_proc(kButtonLog, kRelease, kDigits));
    windowSetButtonRightProcs(button_name, p, log_proc(kButtonLog, kRightPress, kDigits),
                              log_proc(kButtonLog, kRightRelease, kDigits));
    windowSetRegionProcs(region_name, p, log_proc(kRegionLog, kEnter, kDigits),
                         log_proc(kRegionLog, kLeave, kDigits),
                         log_proc(kRegionLog, kPress, kDigits),
                         log_proc(kRegionLog, kRelease, kDigits));
    windowSetRegionRightProcs(region_name, p, log_proc(kRegionLog, kRightPress, kDigits),
                              log_proc(kRegionLog, kRightRelease, kDigits));
  }
};

// The L-shaped region, in window pixels.
const int kL[][2] = {{200, 60}, {300, 60}, {300, 100}, {250, 100}, {250, 140}, {200, 140}};

void build_panel() {
  ASSERT_EQ(windowCreate("panel", kWinX, kWinY, 320, 240, 0, 0), 0);
  ASSERT_EQ(windowSelect("panel"), 0);
  // The sample background, 160 x 120, shown doubled over the whole window.
  windowDisplay("art\\pictures\\panel_back.pcx");
  windowSetTextColor(1.0f, 1.0f, 0.6f);
  windowGotoXY(12, 10);
  windowPrint("Script window");
  windowSetTextColor(0.8f, 1.0f, 0.8f);
  windowFormatText("Text wrapped into a box and set to its right edge.", 140, 170, 160, 60,
                   kAlignRight);
  windowFillRect(20, 40, 120, 8, 1.0f, 0.3f, 0.2f);
  ASSERT_EQ(windowAddButton("ok", 20, 190, 80, 30, 0), 1);
  // The sample button pictures, 40 x 15, scaled into it.
  ASSERT_EQ(
      windowSetButtonGraphics("ok", "art\\pictures\\button_down.pcx",
                              "art\\pictures\\button_up.pcx", "art\\pictures\\button_hover.pcx"),
      1);
  windowSetTextColor(0.0f, 0.0f, 0.2f);
  windowSetTextFlags(kTextNoFill);
  ASSERT_EQ(windowSetButtonText("ok", "OK"), 1);
  windowStartRegion(6);
  for (const auto& p : kL) windowAddRegionPoint(p[0], p[1], 1);
  ASSERT_EQ(windowEndRegion(), 0);
  ASSERT_EQ(windowNameRegion("zone"), 1);
  // The region's outline, so that a person sees where it is.
  const int id = windowGetCurrentHandle();
  const int ink = color_table[(31 << 10) | (31 << 5) | 31];
  for (int i = 0; i < 6; ++i) {
    const auto& a = kL[i];
    const auto& b = kL[(i + 1) % 6];
    win_line(id, a[0], a[1], b[0], b[1], ink);
  }
  windowDraw();
}

TEST_F(Dispatch, ProceduresRunInEventOrderAndTheScreenShowsIt) {
  Program* p = load(scriptwin::logging_program(2, kDigits));
  build_panel();
  bind(p, "ok", "zone");
  callbacks.clear();
  ASSERT_EQ(windowSetButtonRightCallback("ok", right_callback, 7), 1);
  scriptwin::expect_screen("panel", std::filesystem::current_path().parent_path());

  // The button: in, press (the picture of it held down), release, out,
  // in, right press and release, out.
  const int bx = kWinX + 60, by = kWinY + 205;
  play({{Step::kMove, 600, 20}, {Step::kMove, bx, by}, {Step::kDown, 1, 0}});
  scriptwin::expect_screen("panel_pressed", std::filesystem::current_path().parent_path());
  play({{Step::kUp, 1, 0},
        {Step::kMove, bx, by - 40},
        {Step::kMove, bx, by},
        {Step::kDown, 2, 0},
        {Step::kUp, 2, 0},
        {Step::kMove, bx, by - 40}});
  EXPECT_EQ(global(p, kButtonLog), 12341564);
  EXPECT_EQ(callbacks, (std::vector<std::string>{"button right 7:0", "button right 7:1"}));

  // The region: the same, leaving into its notch (inside its bounds).
  const int rx = kWinX + 275, ry = kWinY + 80;
  const int notch_y = kWinY + 120;
  play({{Step::kMove, rx, ry},
        {Step::kDown, 1, 0},
        {Step::kUp, 1, 0},
        {Step::kMove, rx, notch_y},
        {Step::kMove, rx, ry},
        {Step::kDown, 2, 0},
        {Step::kUp, 2, 0},
        {Step::kMove, rx, notch_y}});
  EXPECT_EQ(global(p, kRegionLog), 12341564);
  // Leaving the window altogether leaves the region too.
  play({{Step::kMove, rx, ry}, {Step::kMove, 600, 450}});
  EXPECT_EQ(global(p, kRegionLog) % 100, 14);
  EXPECT_EQ(global(p, kButtonLog), 12341564);
}

TEST_F(Dispatch, ArrivingWithTheButtonDownGivesNoPress) {
  Program* p = load(scriptwin::logging_program(2, kDigits));
  build_panel();
  bind(p, "ok", "zone");
  const int rx = kWinX + 275, ry = kWinY + 80;
  play({{Step::kMove, 600, 20}, {Step::kMove, rx, ry + 40}, {Step::kDown, 1, 0}});
  play({{Step::kMove, rx, ry}, {Step::kUp, 1, 0}, {Step::kDown, 1, 0}, {Step::kUp, 1, 0}});
  // Enter on arrival, nothing for the release of the press from outside,
  // then press and release.
  EXPECT_EQ(global(p, kRegionLog), 123);
}

// Region events as a host callback sees them.
std::vector<int> region_events;
void region_callback(Region* /*region*/, int /*data*/, int event) {
  region_events.push_back(event);
}
void deleting_callback(Region* /*region*/, int /*data*/, int event) {
  region_events.push_back(event);
  if (event == kRegionPress) windowRemoveRegion("zone");
}

uint32_t fake_now = 0;
uint32_t fake_clock() { return fake_now; }

TEST_F(Dispatch, HoldingGivesOneHoldEventToTheCallbackOnly) {
  Program* p = load(scriptwin::logging_program(2, kDigits));
  build_panel();
  bind(p, "ok", "zone");
  region_events.clear();
  windowSetRegionCallback("zone", region_callback, 0);
  fake_now = 100000;
  host_set_tick_func(fake_clock);
  const int rx = kWinX + 275, ry = kWinY + 80;
  play({{Step::kMove, 600, 20}, {Step::kMove, rx, ry}, {Step::kDown, 1, 0}});
  for (int i = 0; i < 6; ++i) {
    fake_now += 100;
    frames(2);
  }
  play({{Step::kUp, 1, 0}});
  host_set_tick_func(nullptr);
  EXPECT_EQ(region_events,
            (std::vector<int>{kRegionEnter, kRegionPress, kRegionHold, kRegionRelease}));
  EXPECT_EQ(global(p, kRegionLog), 123);
}

TEST_F(Dispatch, APressThatDeletesTheRegionEndsTheDispatch) {
  build_panel();
  region_events.clear();
  windowSetRegionCallback("zone", deleting_callback, 0);
  const int rx = kWinX + 275, ry = kWinY + 80;
  play({{Step::kMove, 600, 20}, {Step::kMove, rx, ry}, {Step::kDown, 1, 0}, {Step::kUp, 1, 0}});
  EXPECT_EQ(region_events, (std::vector<int>{kRegionEnter, kRegionPress}));
  EXPECT_EQ(windowRegionExists("zone"), 0);
  EXPECT_EQ(windowSlot(0)->regionGeneration, 1);
}

TEST_F(Dispatch, ButtonsByNameDisabledAndRightProcedures) {
  Program* p = load(scriptwin::logging_program(2, kDigits));
  build_panel();
  // A second button of the same name replaces the first with its geometry.
  ASSERT_EQ(windowAddButton("OK", 30, 195, 60, 20, 0), 1);
  ASSERT_EQ(windowSlot(0)->buttonCount, 1);
  EXPECT_EQ(windowSlot(0)->buttons[0].x, 30);
  EXPECT_EQ(windowSlot(0)->buttons[0].width, 60);
  bind(p, "ok", "zone");
  const int bx = kWinX + 60, by = kWinY + 205;
  // Right procedures without the platform's right-button callbacks never run.
  play({{Step::kMove, 600, 20}, {Step::kMove, bx, by}, {Step::kDown, 2, 0}, {Step::kUp, 2, 0}});
  EXPECT_EQ(global(p, kButtonLog), 1);
  // A disabled button runs nothing.
  windowSetButtonFlag("ok", kManagedButtonDisabled);
  play({{Step::kDown, 1, 0}, {Step::kUp, 1, 0}, {Step::kMove, 600, 20}});
  EXPECT_EQ(global(p, kButtonLog), 1);
  EXPECT_EQ(windowDeleteButton("nothing"), 0);
  EXPECT_EQ(windowDeleteButton("ok"), 1);
  EXPECT_EQ(windowSlot(0)->buttons, nullptr);
  EXPECT_EQ(windowDeleteButton("ok"), 1);
}

}  // namespace
