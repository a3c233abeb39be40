// The combat AI's fight in the real program, on the sample's fighting map:
// the temple's map script sends a new game there; the field bot beside the
// player joins the party (its own script), and the leader of a group of
// three on a team of their own sees the player and attacks. Space passes
// each of the player's turns. The leader shoots the player; the bot joins
// and shoots back; the brawler of the group charges, finds it cannot hit
// and runs; the third walker, its pistol empty, takes the drug and the pole
// from the ground; the leader fetches the darts and reloads, so the bot runs
// dry; in the fourth round the player falls and the death screen follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

size_t after(const std::string& out, const std::string& part, size_t from) {
  return from == std::string::npos ? std::string::npos : out.find(part, from);
}

// The fighting map in the game's patches and the temple's script that jumps there.
void set_up_fight(const testsupport::GameRun& game) {
  const fs::path maps = game.game() / "data" / "maps";
  fs::create_directories(maps);
  for (const char* name : {"vlzfight.map", "vlzfight.gam"}) {
    fs::copy_file(game.game() / "fixtures" / "maps" / name, maps / name);
  }
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, "  push \"vlzfight.map\"\n  push 0\n  op 0x80E4\n"));
}

}  // namespace

// The runs leave the opening movies out: their times are those of a menu that stands at once.
TEST(AiFight, TheGroupFightsThePlayerAndTheBot) {
  testsupport::GameRun game(testsupport::GameRun::Movies::kLeftOut);
  ASSERT_NO_FATAL_FAILURE(set_up_fight(game));
  // Screens: the leader's first dart on its way to the player, the brawler
  // running off, the leader shooting again with the darts it reloaded (the
  // monitor tells of the reload and of the bot's empty pistol), the player
  // fallen.
  const std::vector<std::pair<int, const char*>> shots = {{6100, "aifight_shot"},
                                                          {30500, "aifight_flee"},
                                                          {49800, "aifight_reload"},
                                                          {53000, "aifight_player_down"}};
  std::string events = testsupport::key_press(3000, "N");
  size_t next = 0;
  for (int t = 5000; t < 75000; t += 100) {
    if (next < shots.size() && shots[next].first == t) {
      events += std::to_string(t) + " dump " + (game.dir() / shots[next].second).string() + "\n";
      ++next;
    }
    if (t % 300 == 0 && t > 9000) events += testsupport::key_press(t + 50, "Space");
  }
  // The death screen closes by itself; the menu's E ends the program.
  events += testsupport::key_press(78000, "E");
  auto result = game.run("", e2e::taking_first_premade(events), "DEBUGACTIVE=screen");
  EXPECT_EQ(result.code, 0) << result.err;
  const std::string out = game.output();

  size_t at = out.find("PM: Field bot");
  at = after(out, "combat: begins with 5 critters on elevation 0\n", at);
  at = after(out, "combat: turn of Pack walker (round 0)\n", at);
  at = after(out, "You were hit for 4 hit points.", at);
  at = after(out, "combat: turn of the player (round 0)\n", at);
  at = after(out, "combat: Field bot joins\n", at);
  at = after(out, "Pack walker was hit for 5 hit points.", at);
  at = after(out, "Pack walker takes Green drops.", at);
  at = after(out, "Pack walker: FLEEING: Can't possibly Hit Target!", at);
  at = after(out, "Pack walker reloads Dart pistol.", at);
  at = after(out, "Field bot is out of rounds for Dart pistol.", at);
  at = after(out, "and were killed.", at);
  at = after(out, "combat: ends after 4 rounds\n", at);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("** Error"), std::string::npos) << out;

  for (const auto& [time, name] : shots) {
    SCOPED_TRACE(name);
    e2e::expect_screen(name, testsupport::read_file(game.dir() / name));
  }
}

namespace {

// An event script line for each of Left Ctrl held over R (Ctrl-R).
std::string ctrl_r(int ms) {
  return std::to_string(ms) + " key 224 down\n" + testsupport::key_press(ms + 50, "R") +
         std::to_string(ms + 150) + " key 224 up\n";
}

// When Ctrl-R ends the recorded fight, and how much later than the recording the first and
// the fifth time-out play it (the first to the millisecond, the fifth within a few):
// measured by matching the playbacks' screens, taken every 5 ms, against the recording's,
// taken every millisecond, so a change in load, fade or play timing must measure them again.
// The recording's game starts after the menu's fade (e2e::kMenuChoiceDelayMs, its steps moved
// by it).
constexpr int kMoved = e2e::kMenuChoiceDelayMs;
constexpr int kRecordingEnds = 30000 + kMoved;
constexpr int kFirstPlayback = 146953;
constexpr int kFifthPlayback = kFirstPlayback + 519719;

// The distinct screens of a run of dumps, in order.
std::vector<std::string> distinct(const std::vector<std::string>& dumps) {
  std::vector<std::string> out;
  for (const std::string& d : dumps) {
    if (out.empty() || out.back() != d) out.push_back(d);
  }
  return out;
}

}  // namespace

// The fight's map recorded as a demo through the menu's Ctrl-R: Down three
// times and Enter take the fighting map, "fight" and Enter name it. In the
// recording the map mouse walks the player up to a walker of the group, a
// click on the bar's item slot opens the combat with the crosshair, and two
// clicks on the walker punch it; Space ends the turn. The group and the bot
// fight it out by the AI's decisions and draws (scripts do not run in demos,
// so nobody is sent to fight): the bot shoots and misses, the walkers punch
// the bot, the one the player hit runs. Ctrl-R in the player's second turn
// ends the recording and the game: the combat's own loop reads the key. Left
// alone, the menu plays the recording at its first time-out and again at its
// fifth (the intro and the sample's demo come between): both playbacks show
// the recorded screens in order, the same screens wherever the screen rests,
// and write the same debug log, whose fight is the recording's own.
TEST(AiFight, TheFightRecordedAsADemoPlaysBackTheSameTwice) {
  testsupport::GameRun game(testsupport::GameRun::Movies::kLeftOut);
  ASSERT_NO_FATAL_FAILURE(set_up_fight(game));
  ASSERT_TRUE(game.change_config("color_cycling=1", "color_cycling=0"));
  std::string events = ctrl_r(3000);
  for (int at : {4000, 4300, 4600}) events += testsupport::key_press(at, "Down");
  events += testsupport::key_press(4900, "Return");
  int at = 5000;
  for (const char* letter : {"F", "I", "G", "H", "T"}) {
    events += testsupport::key_press(at, letter);
    at += 150;
  }
  auto click = [](int ms, int x, int y) {
    return std::to_string(ms) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(ms + 100) + " button 1 down\n" + std::to_string(ms + 160) +
           " button 1 up\n";
  };
  // The walk beside the walker, the slot, the two punches.
  events +=
      testsupport::key_press(6300, "Return") +
      e2e::shifted_after(click(8000, 222, 260) + click(12000, 360, 440) + click(13100, 192, 235) +
                             click(14900, 192, 235) + testsupport::key_press(17000, "Space"),
                         0, kMoved) +
      ctrl_r(kRecordingEnds) + testsupport::key_press(740000 + kMoved, "E");
  // The recording: the first punch, the bot's shot with its taunt, a walker's punch at the bot,
  // the player's second turn.
  const std::vector<int> recorded = {13500 + kMoved, 20000 + kMoved, 24000 + kMoved,
                                     29500 + kMoved};
  // The two playbacks, a screen every 100 ms of each, at the same moments of the playbacks as
  // of the recording. The first's moments must be exact: the cursors animate while critters
  // walk.
  std::vector<int> first;
  std::vector<int> fifth;
  for (int t = 7100 + kMoved; t <= kRecordingEnds + 1000; t += 100) {
    first.push_back(kFirstPlayback + t);
    fifth.push_back(kFifthPlayback + t);
  }
  // The script's lines in time order, the dumps among them.
  std::vector<std::pair<long, std::string>> lines;
  std::istringstream in(events);
  for (std::string line; std::getline(in, line);) lines.emplace_back(std::stol(line), line);
  const std::vector<int>* const all_dumps[] = {&recorded, &first, &fifth};
  for (const std::vector<int>* times : all_dumps) {
    for (int t : *times) {
      const std::string file = (game.dir() / ("d" + std::to_string(t))).string();
      lines.emplace_back(t, std::to_string(t) + " dump " + file);
    }
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  events.clear();
  for (const auto& line : lines) events += line.second + "\n";
  auto result = game.run("", events, "DEBUGACTIVE=screen");
  ASSERT_EQ(result.code, 0) << result.err;
  auto read = [&](const std::vector<int>& times) {
    std::vector<std::string> out;
    for (int t : times)
      out.push_back(testsupport::read_file(game.dir() / ("d" + std::to_string(t))));
    return out;
  };
  const std::vector<std::string> rec = read(recorded);
  const std::vector<std::string> one = read(first);
  const std::vector<std::string> five = read(fifth);
  for (const auto* dumps : {&rec, &one, &five}) {
    for (const std::string& d : *dumps) ASSERT_EQ(d.size(), testsupport::kDumpSize);
  }

  EXPECT_EQ(testsupport::read_file(game.game() / "data" / "selfrun" / "fight.sdf"),
            std::string("fight.vcr\0\0\0\0", 13) + std::string("vlzfight.map\0", 13) +
                std::string("\0\0\0\x12", 4));
  // The recording's own pictures: a walker's taunt with the bot hurt, and the player's next
  // turn with the walker it hit run off.
  e2e::expect_screen("aifight_demo_taunt", rec[2]);
  e2e::expect_screen("aifight_demo_next_turn", rec[3]);
  for (const auto* playback : {&one, &five}) {
    size_t next = 0;
    for (size_t i = 0; i < rec.size(); ++i) {
      while (next < playback->size() && (*playback)[next] != rec[i]) ++next;
      EXPECT_LT(next, playback->size()) << "a playback did not show the screen recorded at "
                                        << recorded[i] << " ms (or not in its order)";
    }
  }
  // The two playbacks run a few milliseconds apart here and there (the virtual clock counts the
  // program's reads of it, which its caches change), so a moment where the screen changes may
  // fall before the change in one and after it in the other. Wherever the first showed one
  // screen over 200 ms, the fifth shows it too; and the fight goes on through many of them.
  size_t steady = 0;
  std::vector<std::string> steady_screens;
  for (size_t i = 1; i + 1 < one.size(); ++i) {
    if (one[i - 1] != one[i] || one[i + 1] != one[i]) continue;
    ++steady;
    if (steady_screens.empty() || steady_screens.back() != one[i]) steady_screens.push_back(one[i]);
    EXPECT_TRUE(five[i] == one[i])
        << "the playbacks differ at " << first[i] - kFirstPlayback << " ms of the recording";
  }
  EXPECT_GE(steady, 40u);
  EXPECT_GE(steady_screens.size(), 6u);
  EXPECT_GT(distinct(one).size(), 50u);

  const std::string out = game.output();
  const std::string timeout = "Main menu timed-out";
  std::vector<size_t> at_timeout;
  for (size_t p = out.find(timeout); p != std::string::npos; p = out.find(timeout, p + 1)) {
    at_timeout.push_back(p);
  }
  ASSERT_EQ(at_timeout.size(), 5u) << out;
  // Ctrl-R came in the player's second turn of the combat: the combat ends there, and with it
  // the game; the playback ends there too, at the end of its events.
  const std::string stopped = "combat: turn of the player (round 1)\ncombat: ends after 1 rounds\n";
  const std::string recording = out.substr(0, at_timeout[0]);
  EXPECT_NE(recording.find(stopped), std::string::npos) << recording;
  const std::string played = out.substr(at_timeout[0], at_timeout[1] - at_timeout[0]);
  EXPECT_NE(played.find(stopped), std::string::npos) << played;
  EXPECT_EQ(out.substr(at_timeout[4], played.size()), played);
  // The fight as the recording ran it, every decision and draw: the playback's log of it is the
  // same.
  auto fight = [](const std::string& log) {
    const size_t from = log.find("combat: begins");
    const size_t to = log.find("combat: ends", from);
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : log.substr(from, to - from);
  };
  EXPECT_NE(fight(recording).find("Pack walker: FLEEING"), std::string::npos) << recording;
  EXPECT_NE(fight(recording).find("Field bot was hit for"), std::string::npos) << recording;
  EXPECT_EQ(fight(played), fight(recording));
}
