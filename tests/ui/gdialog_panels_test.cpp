// The conversation's side panels under the headless window system over the
// sample world: the slide step by step on a replaced clock, the talk panel's
// art and buttons and its rebuilding when the partner joins or leaves the
// party, the options' colours by reaction, the barter button's refusals and
// the barter panel's offer tables, the control panel's dispositions and gear
// keys, and the custom panel's texts and choice popup, driven pass by pass
// by a background process of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/message.h"
#include "game/game.h"
#include "game/main.h"
#include "game/scripts.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/win_fixture.h"
#include "platform/winmain.h"
#include "rules/ai_fixture.h"
#include "rules/combat_ai.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "sample_ui_fixture.h"
#include "tools/sample/art.h"
#include "tools/sample/protos.h"
#include "tools/sample/sample.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"
#include "ui/gdialog_panels_internal.h"
#include "ui/inven.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

namespace fs = std::filesystem;
using rulestest::AiTest;
using rulestest::kFieldBotPid;

constexpr int kPassLimit = 3000;  // then the quit state ends a loop left open

}  // namespace

namespace {

using namespace gdialog;
using namespace uitest::passes;

class PanelsTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& entry : fs::directory_iterator(VL_SAMPLE_DIR)) {
      if (entry.path().extension() == ".aaf")
        fs::copy_file(entry.path(), data_ / entry.path().filename());
    }
    ASSERT_TRUE(sample::write_one(dir_.path(), "palette"));
    const std::vector<uint8_t> font = wintest::box_font(10, 4);
    ASSERT_TRUE(sample::write_file(data_ / "font0.fon", font));
    program_active = 1;
    title_ = "vl-gpanels-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    ASSERT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
    ASSERT_EQ(fontmgr_init(), 0);
    ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);
    text_set_font(kDialogFont);
    // The colour tables load once a process: show their palette again.
    color_set_system_palette(color_palette);

    start(kPassLimit, watched_clock);
    host_delay(1000);
    mouse_show();

    State& st = state();
    st = State{};
    st.active = 1;
    st.screen_open = 1;
    st.panel_state = kPanelTalk;
    st.background_window = win_add(0, 0, kScreenWidth, kScreenHeight, kColorBackground, 0x02);
    ASSERT_NE(st.background_window, -1);
    uint8_t* bg = win_get_buf(st.background_window);
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) bg[i] = uint8_t(1 + i % 7);
    st.reply_window = win_add(135, 225, 379, 58, kColorBackground, 0x04);
    ASSERT_NE(st.reply_window, -1);
  }

  void TearDown() override {
    State& st = state();
    st.active = 0;
    while (partyMemberCount() > 1 && partyMemberRemove(partyMemberAt(1)) == 0) {
    }
    if (st.reply_window != -1) win_delete(st.reply_window);
    if (st.background_window != -1) win_delete(st.background_window);
    st = State{};
    stop();
    scr_remove_all_force();
    fontmgr_exit();
    win_exit();
    AiTest::TearDown();
    EXPECT_FALSE(g_overran) << "a loop did not end by itself";
  }

  // The partner of the conversation: a critter of the pid on the map, with a
  // script when asked, in the party when asked.
  Object* partner(int32_t pid, bool scripted, bool in_party) {
    Object* critter = foe(pid, from_player(1, 2));
    if (scripted) {
      int sid = -1;
      EXPECT_EQ(scr_new(&sid, kScriptCritter), 0);
      Script* script = nullptr;
      EXPECT_EQ(scr_ptr(sid, &script), 0);
      script->owner = critter;
      critter->sid = sid;
    }
    // Joining the party while a conversation runs would rebuild the talk panel.
    const int active = state().active;
    state().active = 0;
    if (in_party) {
      EXPECT_EQ(partyMemberAdd(critter), 0);
    }
    state().active = active;
    state().partner = critter;
    state().partner_in_party = partyMemberIsInParty(critter);
    return critter;
  }

  // The partner out of the party and gone.
  static void drop(Object* critter) {
    const int active = state().active;
    state().active = 0;
    partyMemberRemove(critter);
    state().active = active;
    if (state().partner == critter) state().partner = nullptr;
    obj_destroy(critter, nullptr);
  }

  static void set_barter_flag(int32_t pid, bool on) {
    Proto* proto = nullptr;
    ASSERT_EQ(proto_ptr(pid, &proto), 0);
    if (on) {
      proto->critter.data.flags |= 0x02;
    } else {
      proto->critter.data.flags &= ~0x02;
    }
  }

  // The pointer away in a corner and the click's rest taken in.
  static void settle_mouse() {
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    host_inject_mouse_motion(5 - x, 5 - y);
    host_inject_mouse_button(1, false);
    for (int i = 0; i < 8; ++i) get_input();
    flush_input_buffer();
  }

  // The reply window's pixels, and cleared.
  static std::vector<uint8_t> reply() {
    const int window = state().reply_window;
    const uint8_t* buf = win_get_buf(window);
    return std::vector<uint8_t>(buf, buf + size_t(win_width(window)) * win_height(window));
  }
  static void clear_reply() {
    const int window = state().reply_window;
    std::fill_n(win_get_buf(window), size_t(win_width(window)) * win_height(window), uint8_t{0});
  }
  // What the reply window shows with each text, after a cleared one when
  // the list is empty.
  static std::vector<uint8_t> reply_showing(const std::string& text) {
    clear_reply();
    if (!text.empty()) gdialogDisplayText(text.c_str());
    std::vector<uint8_t> out = reply();
    clear_reply();
    return out;
  }

  static std::string proto_msg(int number) {
    const char* text = proto_text(number);
    return text != nullptr ? text : "";
  }

  std::string title_;
};

// ---------------------------------------------------------------------------
// The slide.

// Up: height / 10 + 1 steps, the panel's top rows growing from height mod 10
// at the window's bottom; down: height / 10 steps sinking by ten; each step a
// redraw at least 33 ms after the one before. Shown at once (mode -1): one
// copy, no wait.
TEST_F(PanelsTest, TheSlideMovesTenRowsEvery33Ms) {
  for (int height : {190, 27, 10, 6}) {
    SCOPED_TRACE(height);
    const int window =
        win_add(0, kScreenHeight - height, kScreenWidth, height, kColorBackground, 2);
    ASSERT_NE(window, -1);
    uint8_t* buf = win_get_buf(window);
    const size_t size = size_t(kScreenWidth) * size_t(height);
    std::vector<uint8_t> image(size);
    std::vector<uint8_t> under(size, 200);
    for (int y = 0; y < height; ++y)
      std::fill_n(image.begin() + y * kScreenWidth, kScreenWidth, uint8_t(y + 1));
    std::copy(under.begin(), under.end(), buf);

    // The rows of the panel the window shows, from its top row down: the
    // first row of the image at row `top` and every row below in order.
    auto shown_top = [&] {
      for (int top = 0; top <= height; ++top) {
        bool ok = true;
        for (int y = 0; y < height && ok; ++y) {
          const uint8_t want = y < top ? 200 : uint8_t(y - top + 1);
          ok = buf[size_t(y) * kScreenWidth] == want && buf[size_t(y) * kScreenWidth + 639] == want;
        }
        if (ok) return top;
      }
      return -1;
    };
    struct Seen {
      uint32_t at;
      int top;
    };
    std::vector<Seen> seen;
    g_on_tick = [&] {
      const int top = shown_top();
      if (seen.empty() || seen.back().top != top) seen.push_back({now(), top});
    };

    std::vector<int> want_up;
    for (int rows = height % 10; rows <= height; rows += 10) want_up.push_back(height - rows);
    gdialogSlidePanel(window, 1, image.data(), buf, under.data(), height, 0);
    g_on_tick = nullptr;
    std::vector<int> tops;
    for (const Seen& s : seen) tops.push_back(s.top);
    // Before the first step the window shows only what lies under it; a
    // first step of no rows changes nothing.
    if (height % 10 == 0) want_up.erase(want_up.begin());
    want_up.insert(want_up.begin(), height);
    EXPECT_EQ(tops, want_up);
    for (size_t i = 2; i < seen.size(); ++i) {
      EXPECT_GE(seen[i].at - seen[i - 1].at, 33u);
    }
    EXPECT_EQ(shown_top(), 0);

    seen.clear();
    g_on_tick = [&] {
      const int top = shown_top();
      if (seen.empty() || seen.back().top != top) seen.push_back({now(), top});
    };
    const uint32_t before = now();
    gdialogSlidePanel(window, 0, image.data(), buf, under.data(), height, 0);
    g_on_tick = nullptr;
    tops.clear();
    for (const Seen& s : seen) tops.push_back(s.top);
    std::vector<int> want_down;
    for (int top = 10; top <= height; top += 10) want_down.push_back(top);
    if (!want_down.empty()) want_down.insert(want_down.begin(), 0);
    EXPECT_EQ(tops, want_down);
    EXPECT_GE(now() - before, 33u * uint32_t(height / 10));

    std::copy(under.begin(), under.end(), buf);
    const uint32_t at_once = now();
    gdialogSlidePanel(window, 1, image.data(), buf, under.data(), height, -1);
    EXPECT_EQ(shown_top(), 0);
    EXPECT_LT(now() - at_once, 33u);
    win_delete(window);
  }
}

// ---------------------------------------------------------------------------
// The talk panel.

// The art by party membership, the control button for members only, the
// first appearance at once (and only once), and a second open refused.
TEST_F(PanelsTest, TheTalkPanelByPartnerAndAppearance) {
  struct Case {
    const char* what;
    bool in_party;
    bool first;
    int height_art;
    size_t buttons;
  };
  HeldArt talk;
  HeldArt talk_party;
  ASSERT_TRUE(lock_art(talk, kArtTalk));
  ASSERT_TRUE(lock_art(talk_party, kArtTalkParty));
  const Case cases[] = {
      {"a stranger, first appearance", false, true, talk.height, 2},
      {"a stranger, back from a panel", false, false, talk.height, 2},
      {"a party member", true, false, talk_party.height, 3},
  };
  release_art(talk);
  release_art(talk_party);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* critter = partner(kFieldBotPid, true, c.in_party);
    State& st = state();
    st.first_appearance = c.first ? 1 : 0;
    const int windows = win_count_windows();
    const uint32_t before = now();
    ASSERT_EQ(gdialogTalkOpen(), 0);
    const uint32_t took = now() - before;
    EXPECT_EQ(st.first_appearance, 0);
    if (c.first) {
      EXPECT_LT(took, 33u) << "shown without sliding";
    } else {
      EXPECT_GE(took, 33u * uint32_t(c.height_art / 10)) << "slid up";
    }
    ASSERT_NE(st.panel_window, -1);
    EXPECT_EQ(st.panel_height, c.height_art);
    Rect r;
    ASSERT_EQ(win_get_rect(st.panel_window, &r), 0);
    EXPECT_EQ(r.uly, kScreenHeight - c.height_art);
    EXPECT_EQ(r.lrx - r.ulx + 1, kScreenWidth);
    EXPECT_EQ(win_count_windows(), windows + 1);
    // The control button sits at (593, 116) for members only.
    const int at_control = win_at_point(593 + 7, r.uly + 116 + 7);
    EXPECT_EQ(at_control, st.panel_window);
    {
      // The round buttons show the round image.
      HeldArt round;
      ASSERT_TRUE(lock_art(round, kArtRoundUp));
      const uint8_t want = round.pixels[7 * round.width + 7];
      release_art(round);
      // On the screen, not only in the window's buffer.
      std::vector<uint8_t> shown(size_t(kScreenWidth) * kScreenHeight);
      ASSERT_TRUE(host_screen_read(shown.data(), shown.size()));
      EXPECT_EQ(shown[(r.uly + 41 + 7) * kScreenWidth + 593 + 7], want) << "the barter button";
      const uint8_t control = shown[(r.uly + 116 + 7) * kScreenWidth + 593 + 7];
      EXPECT_EQ(control == want, c.in_party) << "the control button";
    }
    EXPECT_EQ(gdialogTalkOpen(), -1) << "it exists already";
    gdialogDrawMoney();
    gdialogTalkClose();
    EXPECT_EQ(st.panel_window, -1);
    EXPECT_EQ(win_count_windows(), windows);
    drop(critter);
  }
}

// A critter joining or leaving the party while its talk panel is up
// rebuilds the panel by the new membership (the control button comes and
// goes) and shows the reply and option windows again; anyone else joining,
// or any other panel being up, changes nothing until the talk panel asks.
TEST_F(PanelsTest, APartyChangeRebuildsTheTalkPanel) {
  HeldArt talk;
  HeldArt talk_party;
  HeldArt round;
  ASSERT_TRUE(lock_art(talk, kArtTalk));
  ASSERT_TRUE(lock_art(talk_party, kArtTalkParty));
  ASSERT_TRUE(lock_art(round, kArtRoundUp));
  const int stranger_height = talk.height;
  const int member_height = talk_party.height;
  const uint8_t round_pixel = round.pixels[7 * round.width + 7];
  release_art(talk);
  release_art(talk_party);
  release_art(round);

  State& st = state();
  st.option_window = win_add(127, 335, 393, 117, kColorBackground, 0x04);
  ASSERT_NE(st.option_window, -1);
  constexpr uint8_t kMark = 77;
  for (int window : {st.reply_window, st.option_window}) {
    std::fill_n(win_get_buf(window), size_t(win_width(window)) * win_height(window), kMark);
    win_draw(window);
  }
  Object* critter = partner(kFieldBotPid, true, false);
  st.first_appearance = 1;
  ASSERT_EQ(gdialogTalkOpen(), 0);
  auto shown_at = [](int x, int y) {
    std::vector<uint8_t> shown(size_t(kScreenWidth) * kScreenHeight);
    EXPECT_TRUE(host_screen_read(shown.data(), shown.size()));
    return shown[size_t(y) * kScreenWidth + size_t(x)];
  };
  // The panel as it shows: its height, the control button, both windows.
  auto expect_panel = [&](int height, bool control) {
    EXPECT_EQ(st.panel_height, height);
    Rect r;
    ASSERT_EQ(win_get_rect(st.panel_window, &r), 0);
    EXPECT_EQ(r.uly, kScreenHeight - height);
    EXPECT_EQ(shown_at(593 + 7, r.uly + 116 + 7) == round_pixel, control) << "the control button";
    EXPECT_EQ(shown_at(135 + 200, 225 + 30), kMark) << "the reply window";
    EXPECT_EQ(shown_at(127 + 200, 335 + 3), kMark) << "the option window";
  };
  expect_panel(stranger_height, false);

  ASSERT_EQ(partyMemberAdd(critter), 0);
  EXPECT_EQ(st.partner_in_party, 1);
  expect_panel(member_height, true);

  Object* other = foe(0x10000A1, from_player(2, 3));
  const int window = st.panel_window;
  ASSERT_EQ(partyMemberAdd(other), 0);
  EXPECT_EQ(st.panel_window, window) << "not the partner";
  EXPECT_EQ(partyMemberRemove(other), 0);
  obj_destroy(other, nullptr);

  st.panel_state = kPanelControl;
  ASSERT_EQ(partyMemberRemove(critter), 0);
  EXPECT_EQ(st.partner_in_party, 1) << "the control panel is up";
  EXPECT_EQ(st.panel_window, window);
  st.panel_state = kPanelTalk;
  gdialogPartyChanged();
  EXPECT_EQ(st.partner_in_party, 0);
  expect_panel(stranger_height, false);

  gdialogTalkClose();
  win_delete(st.option_window);
  st.option_window = -1;
  drop(critter);
}

// ---------------------------------------------------------------------------
// The options' colours.

// Green, yellow when lit; with perk 22 by reaction: good blue (lit magenta),
// neutral green (lit yellow), bad red (lit light red), and a reaction of no
// kind keeps the colour of the option before it, with a logged error.
TEST_F(PanelsTest, OptionColoursByReactionWithPerk22) {
  auto rgb = [](int r, int g, int b) { return uint8_t(color_table[color_rgb555(r, g, b)]); };
  const uint8_t green = rgb(0, 31, 0);
  const uint8_t yellow = rgb(31, 31, 11);
  const uint8_t blue = rgb(0, 0, 31);
  const uint8_t magenta = rgb(31, 0, 31);
  const uint8_t red = rgb(31, 0, 0);
  const uint8_t light_red = rgb(31, 10, 10);
  struct Case {
    bool perk;
    int reaction;
    uint8_t normal;
    uint8_t lit;
  };
  const Case cases[] = {
      {false, kDialogReactionGood, green, yellow},   {false, kDialogReactionNeutral, green, yellow},
      {false, kDialogReactionBad, green, yellow},    {true, kDialogReactionGood, blue, magenta},
      {true, kDialogReactionNeutral, green, yellow}, {true, kDialogReactionBad, red, light_red},
  };
  State& st = state();
  st.option_window = win_add(127, 335, 393, 117, kColorBackground, 0x04);
  ASSERT_NE(st.option_window, -1);
  // The colours of the option window's rows of option `index` (as laid
  // out by the last drawing).
  std::vector<std::pair<int, int>> rows;
  auto colours_of = [&](int index) {
    const uint8_t* buf = win_get_buf(st.option_window);
    std::vector<bool> seen(256);
    for (int y = rows[size_t(index)].first; y < rows[size_t(index)].second; ++y) {
      for (int x = 0; x < 393; ++x) seen[buf[y * 393 + x]] = true;
    }
    return seen;
  };
  const int bad_kind = kDialogReactionBad + 1;
  // The options of one exchange: each case's reaction, then one of no kind.
  auto offer = [&](bool perk) {
    gdialogBeginExchange(nullptr);
    gdialogSetReplyText(nullptr, 0, "Well?");
    for (const Case& c : cases) {
      if (c.perk == perk) gdialogAddOptionText(0, "Yes", nullptr, c.reaction);
    }
    gdialogAddOptionText(0, "Yes", nullptr, bad_kind);
    ASSERT_EQ(gdialogDrawOptions(), 0);
    rows.clear();
    for (int i = 0; i < gdialog_option_count(); ++i)
      rows.emplace_back(gdialog_option(i)->top, gdialog_option(i)->bottom);
  };
  for (bool perk : {false, true}) {
    SCOPED_TRACE(perk ? "perk 22" : "no perk");
    if (perk) {
      ASSERT_EQ(perk_add_force(obj_dude, 22), 0);
    }
    debug_.clear();
    ASSERT_NO_FATAL_FAILURE(offer(perk));
    int index = 0;
    for (const Case& c : cases) {
      if (c.perk != perk) continue;
      SCOPED_TRACE(c.reaction);
      const std::vector<bool> seen = colours_of(index);
      for (uint8_t colour : {green, blue, red, yellow, magenta, light_red}) {
        EXPECT_EQ(seen[colour], colour == c.normal) << int(colour);
      }
      // Chosen, the option is drawn lit.
      ASSERT_NO_FATAL_FAILURE(offer(perk));
      EXPECT_EQ(gdialogChooseOption(index), -1);
      const std::vector<bool> lit = colours_of(index);
      for (uint8_t colour : {green, blue, red, yellow, magenta, light_red}) {
        EXPECT_EQ(lit[colour], colour == c.lit) << int(colour);
      }
      ASSERT_NO_FATAL_FAILURE(offer(perk));
      ++index;
    }
    const std::vector<bool> last = colours_of(index);
    EXPECT_TRUE(last[perk ? red : green]) << "the colour of the option before";
    EXPECT_EQ(debug_.text().find("Empathy Perk: invalid reaction!") != std::string::npos, perk);
  }
  perk_sub(obj_dude, 22);
  gdialogBeginExchange(nullptr);
  win_delete(st.option_window);
  st.option_window = -1;
}

// The default end option says goodbye by the player's intelligence (656
// below 4, else 655) in the first place only: later it shows a space.
TEST_F(PanelsTest, TheEndOptionByIntelligenceAndASpaceAfterTheFirst) {
  State& st = state();
  st.option_window = win_add(127, 335, 393, 117, kColorBackground, 0x04);
  ASSERT_NE(st.option_window, -1);
  ASSERT_NE(proto_msg(655), proto_msg(656));
  const int was = stat_get_base(obj_dude, kStatIntelligence);
  for (int intelligence : {3, 4}) {
    SCOPED_TRACE(intelligence);
    stat_set_base(obj_dude, kStatIntelligence, intelligence);
    gdialogBeginExchange(nullptr);
    gdialogSetReplyText(nullptr, 0, "Well?");
    gdialogAddOption(kDialogListEnd, kDialogListEnd, nullptr, kDialogReactionNeutral);
    gdialogAddOption(kDialogListEnd, kDialogListEnd, nullptr, kDialogReactionNeutral);
    ASSERT_EQ(gdialogDrawOptions(), 0);
    EXPECT_EQ(std::string(gdialog_option(0)->text), proto_msg(intelligence < 4 ? 656 : 655));
    EXPECT_EQ(std::string(gdialog_option(1)->text), " ");
  }
  stat_set_base(obj_dude, kStatIntelligence, was);
  gdialogBeginExchange(nullptr);
  win_delete(st.option_window);
  st.option_window = -1;
}

// The round buttons' images are 14 x 14 copies of their art: a smaller art
// padded with colour 0, a larger one cut.
TEST_F(PanelsTest, RoundButtonImagesAreFourteenSquareWhateverTheirArt) {
  const fs::path folder = data_ / "art" / "intrface";
  for (int side : {4, 20}) {
    SCOPED_TRACE(side);
    for (const auto& [file, colour] :
         {std::pair{"rndbutup.frm", 9}, std::pair{"rndbutdn.frm", 11}}) {
      sample::FrmImage image;
      image.directions.push_back({sample::FrmFrame{
          side, side, 0, 0, std::vector<uint8_t>(size_t(side) * size_t(side), uint8_t(colour))}});
      ASSERT_TRUE(sample::write_file(folder / file, sample::frm_file_bytes(image)));
    }
    art_flush();
    std::vector<std::vector<uint8_t>> images;
    uint8_t* up = nullptr;
    uint8_t* down = nullptr;
    round_images(images, &up, &down);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    for (const auto& [image, colour] : {std::pair{up, 9}, std::pair{down, 11}}) {
      for (int y = 0; y < kRoundButtonSize; ++y) {
        for (int x = 0; x < kRoundButtonSize; ++x) {
          const int want = x < side && y < side ? colour : 0;
          ASSERT_EQ(image[y * kRoundButtonSize + x], want) << x << "," << y;
        }
      }
    }
  }
  art_flush();
}

// ---------------------------------------------------------------------------
// Barter.

// The barter button by partner: a critter whose prototype lacks the barter
// flag answers with 903 (913 in the party) and the panel stays; one with it
// asks for the barter panel; a partner without a script, nothing.
// gdialogBarter asks for the barter panel after a refusal too.
TEST_F(PanelsTest, TheBarterButtonAndItsRefusals) {
  struct Case {
    const char* what;
    bool scripted;
    bool in_party;
    bool barters;
    std::string shown;
    int request;
  };
  const Case cases[] = {
      {"no barter flag", true, false, false, proto_msg(903), kRequestNone},
      {"no barter flag, a party member", true, true, false, proto_msg(913), kRequestNone},
      {"the barter flag", true, false, true, "", kRequestBarter},
      {"no script", false, false, true, "", kRequestNone},
  };
  ASSERT_FALSE(proto_msg(903).empty());
  ASSERT_NE(proto_msg(903), proto_msg(913));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_barter_flag(kFieldBotPid, c.barters);
    Object* critter = partner(kFieldBotPid, c.scripted, c.in_party);
    State& st = state();
    st.panel_state = kPanelTalk;
    st.request = kRequestNone;
    const std::vector<uint8_t> want = reply_showing(c.shown);
    gdialogToBarter(-1, -1);
    EXPECT_TRUE(reply() == want) << "the reply window shows the refusal, or nothing";
    EXPECT_EQ(st.request, c.request);
    EXPECT_EQ(st.panel_state, c.request == kRequestBarter ? kPanelBarter : kPanelTalk);
    EXPECT_EQ(gdialogControlCanBarter(), c.barters ? 1 : 0);

    st.request = kRequestNone;
    st.panel_state = kPanelTalk;
    EXPECT_EQ(gdialogBarter(25), 0);
    EXPECT_EQ(st.barter_mod, 25);
    EXPECT_EQ(st.request, kRequestBarter) << "asked for whatever the check said";
    EXPECT_EQ(st.panel_state, kPanelBarter);
    drop(critter);
  }
  set_barter_flag(kFieldBotPid, false);
  state().partner = obj_dude;  // not a critter of the kind that refuses: always allowed
  Object* crate = make(sample::kSampleCrate);
  state().partner = crate;
  EXPECT_EQ(gdialogControlCanBarter(), 1);
  obj_destroy(crate, nullptr);
  state().active = 0;
  EXPECT_EQ(gdialogBarter(10), -1) << "no conversation";
}

// The barter panel: its art by membership, two hidden tables without art or
// prototype, the items on them given back stack by stack to whoever put
// them there, and all of it gone on closing; the pump goes back to talk.
TEST_F(PanelsTest, TheBarterPanelAndItsTables) {
  for (bool in_party : {false, true}) {
    SCOPED_TRACE(in_party ? "a party member" : "a stranger");
    Object* critter = partner(kFieldBotPid, true, in_party);
    State& st = state();
    HeldArt art;
    ASSERT_TRUE(lock_art(art, in_party ? kArtBarterParty : kArtBarter));
    const int height = art.height;
    release_art(art);
    const int windows = win_count_windows();
    ASSERT_EQ(gdialogBarterOpen(), 0);
    EXPECT_EQ(st.panel_state, kPanelBarter);
    EXPECT_EQ(st.panel_height, height);
    ASSERT_NE(st.player_table, nullptr);
    ASSERT_NE(st.partner_table, nullptr);
    for (Object* table : {st.player_table, st.partner_table}) {
      EXPECT_EQ(table->fid, -1);
      EXPECT_EQ(table->pid, -1);
      EXPECT_NE(table->flags & kObjectHidden, 0);
    }
    Object* darts = make(sample::kSampleDarts);
    obj_disconnect(darts, nullptr);
    ASSERT_EQ(item_add(obj_dude, darts, 5), 0);
    Object* tonic = carry(critter, sample::kSampleTonic);
    ASSERT_EQ(item_move_force(obj_dude, st.player_table, darts, 3), 0);
    ASSERT_EQ(item_move_force(critter, st.partner_table, tonic, 1), 0);
    gdialogBarterReturnItems();
    EXPECT_EQ(st.player_table->inventory_count, 0);
    EXPECT_EQ(st.partner_table->inventory_count, 0);
    EXPECT_EQ(item_count(obj_dude, darts), 5);
    EXPECT_EQ(item_count(critter, tonic), 1);
    gdialogBarterClose();
    EXPECT_EQ(st.player_table, nullptr);
    EXPECT_EQ(st.partner_table, nullptr);
    EXPECT_EQ(st.panel_window, -1);
    EXPECT_EQ(win_count_windows(), windows);

    gdialogBarterPump();
    EXPECT_EQ(st.panel_state, kPanelTalk);
    EXPECT_EQ(st.request, kRequestTalk);
    item_remove(obj_dude, darts, 5);
    obj_destroy(darts, nullptr);
    drop(critter);
  }
}

// ---------------------------------------------------------------------------
// The control panel.

// The checked disposition button is the row 4 - disposition; a member
// without a disposition, or one outside the rows, has none checked; the
// dispositions the member's type does not list are disabled.
TEST_F(PanelsTest, TheDispositionRowsOfTheControlPanel) {
  Object* critter = partner(kFieldBotPid, true, true);
  // The field bot's type lists custom (0) and defensive (2) only.
  const bool enabled[kDispositionRowCount] = {false, false, true, false, true};
  struct Case {
    int disposition;
    int checked_row;
  };
  const Case cases[] = {{4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}, {-1, -1}, {5, -1}, {-7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disposition);
    packet().disposition = c.disposition;
    ASSERT_EQ(gdialogControlOpen(), 0);
    EXPECT_EQ(state().panel_state, kPanelControl);
    for (int row = 0; row < kDispositionRowCount; ++row) {
      SCOPED_TRACE(row);
      const int id = control_disposition_button(row);
      EXPECT_EQ(win_button_checked(id) != 0, row == c.checked_row);
      Button* button = button_find(id, nullptr);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ((button->flags & kButtonDisabled) == 0, enabled[row]);
    }
    gdialogControlClose();
    EXPECT_EQ(state().panel_window, -1);
  }
  drop(critter);
}

// The control loop's keys: each disposition key sets its disposition, the
// custom button or a click on its label sets custom and asks for the custom
// panel, Esc goes back to talk and 'd' asks for barter unless refused.
TEST_F(PanelsTest, TheControlLoopsKeys) {
  Object* critter = partner(kFieldBotPid, true, true);
  Rect panel;
  struct Case {
    const char* what;
    std::vector<int> codes;
    bool click_custom_label;
    bool barters;
    int packet_word;  // the AI packet word afterwards (packet 1, disposition 2)
    int request;
    int panel_state;
    int remarks;  // remark texts drawn
  };
  const int kWord = rulestest::kAiPacketNumber;
  const Case cases[] = {
      {"Esc", {kKeyEsc}, false, false, kWord, kRequestTalk, kPanelTalk, 0},
      {"berserk, then Esc", {2098, kKeyEsc}, false, false, kWord - 2, kRequestTalk, kPanelTalk, 0},
      {"coward, then Esc", {2111, kKeyEsc}, false, false, kWord + 1, kRequestTalk, kPanelTalk, 0},
      {"the custom key", {2099}, false, false, kWord + 2, kRequestCustom, kPanelCustom, 0},
      {"a click on the custom label", {}, true, false, kWord + 2, kRequestCustom, kPanelCustom, 0},
      {"'d' refused, then Esc", {'d', kKeyEsc}, false, false, kWord, kRequestTalk, kPanelTalk, 0},
      {"'d'", {'d'}, false, true, kWord, kRequestBarter, kPanelBarter, 0},
      {"'w' and 'a', then Esc",
       {'w', 'a', kKeyEsc},
       false,
       false,
       kWord,
       kRequestTalk,
       kPanelTalk,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_barter_flag(kFieldBotPid, c.barters);
    packet().disposition = 2;
    critter->data.critter.combat.ai_packet = kWord;
    ASSERT_EQ(gdialogControlOpen(), 0);
    ASSERT_EQ(win_get_rect(state().panel_window, &panel), 0);
    again();
    game_quit_state = 0;
    clear_reply();
    rulestest::draws.clear();
    for (size_t i = 0; i < c.codes.size(); ++i) code_at(int(3 + 3 * i), c.codes[i]);
    if (c.click_custom_label) click_at(3, 539, 465);  // beside the custom button
    gdialogControl();
    gdialogControlClose();
    settle_mouse();
    EXPECT_EQ(critter->data.critter.combat.ai_packet, c.packet_word);
    EXPECT_EQ(state().request, c.request);
    EXPECT_EQ(state().panel_state, c.panel_state);
    int remark_draws = 0;
    for (const rulestest::Draw& d : rulestest::draws) remark_draws += d.min == 0 && d.max == 4;
    EXPECT_EQ(remark_draws, c.remarks);
    const bool refused = std::string(c.what).find("refused") != std::string::npos;
    if (refused) {
      const std::vector<uint8_t> shown = reply();
      EXPECT_TRUE(shown == reply_showing(proto_msg(913))) << "the refusal of a party member shows";
    }
  }
  set_barter_flag(kFieldBotPid, false);
  drop(critter);
}

// 'w' wields the best weapon of the inventory in the right hand; 'a' puts
// on the best armour, except for the one prototype whose armour stays. Each
// is followed by a remark of 670..674 drawn with one random draw.
TEST_F(PanelsTest, BestWeaponAndArmourKeys) {
  for (int32_t pid : {kFieldBotPid, int32_t{0x10000A1}}) {
    SCOPED_TRACE(pid);
    Object* critter = partner(pid, true, true);
    carry(critter, sample::kSampleSpanner);
    carry(critter, sample::kSamplePistol);
    carry(critter, sample::kSampleSlugs);
    Object* coat = carry(critter, sample::kSampleCoat);
    Object* best = ai_best_inventory_weapon(critter, 0, nullptr);
    ASSERT_NE(best, nullptr);
    ASSERT_EQ(gdialogControlOpen(), 0);
    again();
    clear_reply();
    code_at(3, 'w');
    code_at(6, 'a');
    code_at(9, kKeyEsc);
    rulestest::draws.clear();
    gdialogControl();
    gdialogControlClose();
    EXPECT_EQ(inven_item_in_right_hand(critter), best);
    EXPECT_EQ(inven_worn_armor(critter) == coat, pid == kFieldBotPid);
    const std::vector<uint8_t> shown = reply();
    bool a_remark = false;
    for (int n = 670; n <= 674; ++n) a_remark = a_remark || shown == reply_showing(proto_msg(n));
    EXPECT_TRUE(a_remark) << "the reply window shows one of the remarks";
    int remark_draws = 0;
    for (const rulestest::Draw& d : rulestest::draws) remark_draws += d.min == 0 && d.max == 4;
    EXPECT_EQ(remark_draws, 2);
    drop(critter);
  }
}

// ---------------------------------------------------------------------------
// The custom panel.

// The panel's window region of a setting's value line, and the same region
// after drawing `text` onto the panel art: what the line should show.
class CustomPanelTest : public PanelsTest {
 protected:
  static constexpr int kValueX = 232;
  static constexpr int kLineYs[kCustomSettings] = {20, 48, 78, 108, 137, 166};
  static constexpr int kValueWidth = 248;

  std::vector<uint8_t> line(int setting) {
    const uint8_t* buf = win_get_buf(state().panel_window);
    std::vector<uint8_t> out;
    const int h = text_height_in(kDialogFont);
    for (int y = kLineYs[setting]; y < kLineYs[setting] + h; ++y) {
      out.insert(out.end(), buf + y * kScreenWidth + kValueX,
                 buf + y * kScreenWidth + kValueX + kValueWidth);
    }
    return out;
  }

  std::vector<uint8_t> expected_line(int setting, const std::string& text) {
    HeldArt art;
    EXPECT_TRUE(lock_art(art, kArtCustom));
    std::vector<uint8_t> face(size_t(kScreenWidth) * art.height, 0);
    for (int y = 0; y < art.height; ++y) {
      std::memcpy(face.data() + size_t(y) * kScreenWidth, art.pixels + size_t(y) * art.width,
                  size_t(std::min(art.width, kScreenWidth)));
    }
    const int h = text_height_in(kDialogFont);
    release_art(art);
    const int old = text_get_font();
    text_set_font(kDialogFont);
    if (!text.empty()) {
      text_to_buf(face.data() + kLineYs[setting] * kScreenWidth + kValueX, text.c_str(),
                  kValueWidth, kScreenWidth, color_green());
    }
    text_set_font(old);
    std::vector<uint8_t> out;
    for (int y = kLineYs[setting]; y < kLineYs[setting] + h; ++y) {
      out.insert(out.end(), face.begin() + y * kScreenWidth + kValueX,
                 face.begin() + y * kScreenWidth + kValueX + kValueWidth);
    }
    return out;
  }

  static int text_height_in(int font) {
    const int old = text_get_font();
    text_set_font(font);
    const int h = text_height();
    text_set_font(old);
    return h;
  }

  std::string custom_msg(int number) {
    MessageList list{};
    EXPECT_EQ(message_init(&list), 1);
    EXPECT_EQ(message_load(&list, "game\\custom.msg"), 1);
    MessageListItem item;
    item.num = number;
    std::string text = message_search(&list, &item) == 1 ? item.text : "";
    message_exit(&list);
    return text;
  }
};

// Each setting's value shows its choice's text; values outside a table's
// rows, or on an empty row, show none; an unset area attack mode shows
// message 99 and is logged.
TEST_F(CustomPanelTest, TheSettingsShowTheirChoicesTexts) {
  partner(kFieldBotPid, true, true);
  struct Case {
    const char* what;
    int setting;
    int value;
    int message;  // -1: no text
  };
  const Case cases[] = {
      {"area attack 0", 0, 0, 100},     {"area attack 4", 0, 4, 104},
      {"area attack unset", 0, -1, 99}, {"area attack 5, an empty row", 0, 5, -1},
      {"run away 5", 1, 5, 205},        {"run away 6", 1, 6, -1},
      {"best weapon 3", 2, 3, 303},     {"distance 4", 3, 4, 404},
      {"distance -3", 3, -3, -1},       {"attack who 2", 4, 2, 502},
      {"chem use 4", 5, 4, 604},        {"chem use 99", 5, 99, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AIPacket& p = packet();
    int* fields[kCustomSettings] = {&p.area_attack_mode, &p.run_away_mode, &p.best_weapon,
                                    &p.distance,         &p.attack_who,    &p.chem_use};
    *fields[c.setting] = c.value;
    debug_.clear();
    ASSERT_EQ(gdialogCustomOpen(), 0);
    EXPECT_EQ(state().panel_state, kPanelCustom);
    const std::string text = c.message == -1 ? "" : custom_msg(c.message);
    if (c.message != -1) {
      ASSERT_FALSE(text.empty());
    }
    EXPECT_EQ(line(c.setting), expected_line(c.setting, text));
    EXPECT_EQ(debug_.text().find("\nburst: -1") != std::string::npos,
              c.value == -1 && c.setting == 0);
    gdialogCustomClose();
    *fields[c.setting] = 0;
  }
}

// The popup of a setting: Enter stores the highlighted row, Esc nothing; a
// click highlights a supported row only; a second click on the highlighted
// row within 250 ms stores it, a slower one does not.
TEST_F(CustomPanelTest, TheChoicePopup) {
  Object* critter = partner(kFieldBotPid, true, true);
  (void)critter;
  // The field bot's type allows area attack modes 0..2 (always, sometimes, be sure).
  HeldArt art;
  ASSERT_TRUE(lock_art(art, kArtCustomPopup));
  const int py = (kScreenHeight - art.height) / 2;
  release_art(art);
  const int fh = text_height_in(103);
  auto row_y = [&](int row) { return py + 42 + fh * row + fh / 2; };
  struct Click {
    int pass;
    int row;
  };
  struct Case {
    const char* what;
    std::vector<Click> clicks;
    std::vector<std::pair<int, int>> keys;  // pass, code
    int stored;
  };
  const Case cases[] = {
      {"Enter", {}, {{3, kKeyEnter}}, 1},
      {"Esc", {}, {{3, kKeyEsc}}, 1},
      {"a supported row, then Enter", {{3, 2}}, {{20, kKeyEnter}}, 2},
      {"an unsupported row, then Enter", {{3, 4}}, {{20, kKeyEnter}}, 1},
      {"a double click on a supported row", {{3, 0}, {6, 0}}, {{40, kKeyEsc}}, 0},
      {"two slow clicks on a row, then Esc", {{3, 0}, {20, 0}}, {{40, kKeyEsc}}, 1},
      {"a double click on an unsupported row", {{3, 3}, {6, 3}}, {{40, kKeyEsc}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packet().area_attack_mode = 1;
    ASSERT_EQ(gdialogCustomOpen(), 0);
    again();
    for (const Click& k : c.clicks) click_at(k.pass, kScreenWidth / 2, row_y(k.row));
    for (const auto& [pass, code] : c.keys) code_at(pass, code);
    const int windows = win_count_windows();
    gdialogCustomChoose(0);
    EXPECT_EQ(win_count_windows(), windows) << "the popup went";
    EXPECT_EQ(packet().area_attack_mode, c.stored);
    gdialogCustomClose();
    settle_mouse();
  }
}

// A popup font of no height counts as one pixel a row: a click at the
// list's top picks row 0, a second quick one stores it.
TEST_F(CustomPanelTest, APopupFontOfNoHeight) {
  // Font 103: every glyph 3 wide and no row high.
  std::vector<uint8_t> font = {'A', 'A', 'F', 'F'};
  for (int value : {0, 0, 3, 0}) sample::put_be16(font, uint16_t(value));
  for (int c = 0; c < 256; ++c) {
    sample::put_be16(font, 3);
    sample::put_be16(font, 0);
    sample::put_be32(font, 0);
  }
  font.push_back(0);  // the file holds some pixel data
  ASSERT_TRUE(sample::write_file(data_ / "font3.aaf", font));
  fontmgr_exit();
  ASSERT_EQ(fontmgr_init(), 0);
  ASSERT_EQ(text_height_in(103), 0);
  text_set_font(kDialogFont);
  partner(kFieldBotPid, true, true);
  HeldArt art;
  ASSERT_TRUE(lock_art(art, kArtCustomPopup));
  const int py = (kScreenHeight - art.height) / 2;
  release_art(art);
  packet().area_attack_mode = 1;
  ASSERT_EQ(gdialogCustomOpen(), 0);
  again();
  click_at(3, kScreenWidth / 2, py + 42);
  click_at(6, kScreenWidth / 2, py + 42);
  code_at(40, kKeyEsc);
  gdialogCustomChoose(0);
  EXPECT_EQ(packet().area_attack_mode, 0);
  gdialogCustomClose();
  settle_mouse();
}

// Enter or Esc in the custom loop goes back to the control panel; a setting
// key opens that setting's popup.
TEST_F(CustomPanelTest, TheCustomLoop) {
  partner(kFieldBotPid, true, true);
  for (int key : {kKeyEnter, kKeyEsc}) {
    ASSERT_EQ(gdialogCustomOpen(), 0);
    again();
    code_at(3, 4);          // the attack-who popup
    code_at(8, kKeyEnter);  // closes it, storing what it showed
    code_at(14, key);
    packet().attack_who = 3;
    gdialogCustom();
    EXPECT_EQ(state().request, kRequestControl);
    EXPECT_EQ(state().panel_state, kPanelControl);
    EXPECT_EQ(packet().attack_who, 3);
    gdialogCustomClose();
  }
}

}  // namespace
