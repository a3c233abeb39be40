/*
 * Builds two talking critters' scripts as assembler text, their dialogue records and the small map
 * they stand on, then writes the map, its variable file and the texts. Small helpers turn built-in
 * calls into code, which is wrapped into labelled procedures under a shared header. The two
 * scripts share one map variable: each asks for its conversation when the variable holds its own
 * number, then raises it by one. Message numbers in the scripts must exist in the dialogue
 * records, and procedure numbers must follow the order in which the header declares them.
 */
#include "tools/sample/talk_scripts.h"

#include <string>

#include "tools/sample/game_scripts.h"
#include "tools/sample/protos.h"
#include "tools/sample/sample.h"
#include "tools/sample/script_code.h"

namespace sample {

namespace {

using namespace code;

// Opcodes of the built-ins. Those that take arguments go through call(), which gets them in order;
// the ones without go through op() or an empty argument list.
constexpr int kScriptOwner = 0x80BC;
constexpr int kMapVar = 0x80C3;
constexpr int kSetMapVar = 0x80C4;
constexpr int kStartDialog = 0x80DE;
constexpr int kDialogClose = 0x80DF;
constexpr int kModeRequest = 0x80F9;
constexpr int kExchangeBegin = 0x811C;
constexpr int kExchangeRun = 0x811D;
constexpr int kReply = 0x811E;
constexpr int kOption = 0x811F;
constexpr int kMessage = 0x8120;
constexpr int kIqOption = 0x8121;

// Reactions, passed as the last argument of an option or a message.
constexpr int kGood = 49;
constexpr int kNeutral = 50;
constexpr int kBad = 51;
// The sample head and the second background.
constexpr int kHead = 0;
constexpr int kRoom = 1;
constexpr int kMoodNeutral = 4;

// The keeper's procedures, in table order after no_p_proc.
constexpr int kProcWeather = 4;
// The table counts from 0 with no_p_proc: start is 1, talk_p_proc 2, critter_p_proc 3, weather 4
// and parting 5. Reordering the .proc lines in talk_scripts() means changing these two.
constexpr int kProcParting = 5;

const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";
// The part shared by both scripts. It declares no_p_proc ahead of the given procedures, so theirs
// count from 1, and it defines the noop body that empty procedures name.
std::string head(const std::string& procs) {
  return ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=noop\n" + procs +
         "init:\n  set_global\n  stop\nnoop:\n  push_base\n" + kReturn;
}
// The name becomes the label, so it must equal the body= name in the header. The closing lines
// undo push_base and return, so the body must not return by itself.
std::string procedure(const char* name, const Code& body) {
  return std::string(name) + ":\n  push_base\n" + body.text + kReturn;
}
// The words go between the quotes unescaped, so they must not contain a quote.
Code text(const char* words) { return line(std::string("push \"") + words + "\""); }

// Scripts name a message list by the script's index plus one, while the map's script entries below
// use the index as it is.
int list_of(const char* script) { return sample_script_index(script) + 1; }

Code option(int message, int proc, int reaction) {
  return call(kOption, {n(list_of(kTalkerScript)), n(message), n(proc), n(reaction)});
}
// An option without a procedure: choosing it ends the conversation.
Code last_option(int message, int reaction) {
  return call(kOption, {n(list_of(kTalkerScript)), n(message), text("none"), n(reaction)});
}

// The greeting: a reply of three pages, an option that leads on, one for the
// clever and one for the dull (the sample player sees the first), and a
// rude goodbye.
Code greeting() {
  const int list = list_of(kTalkerScript);
  // The order matters: the dialogue is started, the exchange opened, the reply and its options
  // added, and only then is the exchange run; the close comes after it.
  return call(kStartDialog, {n(0), call(kScriptOwner, {}), n(kMoodNeutral), n(kHead), n(kRoom)}) +
         op(kExchangeBegin) + call(kReply, {n(list), n(100)}) + option(101, kProcWeather, kGood) +
         call(kIqOption, {n(4), n(list), n(102), n(kProcParting), n(kNeutral)}) +
         call(kIqOption, {n(-3), n(list), n(103), n(kProcParting), n(kNeutral)}) +
         last_option(104, kBad) + op(kExchangeRun) + op(kDialogClose);
}

// Eleven options: nine numbered, a tenth given as text, an eleventh.
Code weather() {
  Code c = call(kReply, {n(list_of(kTalkerScript)), n(110)});
  // Messages 111 to 119 make the nine numbered options. There is no message 120, because the tenth
  // option brings its own text.
  for (int m = 111; m <= 119; ++m) c = c + option(m, kProcParting, kNeutral);
  c = c + call(kOption, {n(list_of(kTalkerScript)), text("Is that a storm on the way?"),
                         n(kProcParting), n(kGood)});
  return c + option(121, kProcParting, kBad);
}

// The parting: a given reply and one last option.
Code parting() {
  return call(kReply, {n(list_of(kTalkerScript)), text("Then go well, and mind the steps.")}) +
         last_option(130, kNeutral);
}

// Asks for the conversation once the map variable holds `when`, and moves
// it on.
Code ask_when(int when) {
  // The address of asked is pushed first, under the comparison, as the place to go when it fails.
  // With `when` 0 the variable goes from 0 to 1, so the next run skips the request. The label is
  // fixed, so a script can hold this code only once.
  return line("push @asked") + call(kMapVar, {n(kTalkAskedVar)}) + n(when) + line("equal") +
         line("if") + call(kSetMapVar, {n(kTalkAskedVar), n(when + 1)}) + op(kModeRequest) +
         Code{"asked:\n"};
}

// One line; the message's reaction argument says bad, but the line's one
// option is always neutral.
Code quiet_line() {
  const int list = list_of(kQuietScript);
  return call(kStartDialog, {n(0), call(kScriptOwner, {}), n(kMoodNeutral), n(-1), n(0)}) +
         call(kMessage, {n(list), n(100), n(kBad)}) + op(kDialogClose);
}

}  // namespace

// Built on the first call and kept, so the returned reference stays valid. Each body named in a
// header needs its procedure() appended here, except noop, which head() supplies.
const std::vector<YardScript>& talk_scripts() {
  static const std::vector<YardScript> scripts = {
      {kTalkerScript, 0,
       head(".proc start body=noop\n.proc talk_p_proc body=greeting\n"
            ".proc critter_p_proc body=ask_once\n.proc weather body=weather\n"
            ".proc parting body=parting\n") +
           procedure("greeting", greeting()) + procedure("ask_once", ask_when(0)) +
           procedure("weather", weather()) + procedure("parting", parting())},
      {kQuietScript, 0,
       head(".proc start body=noop\n.proc talk_p_proc body=quiet\n"
            ".proc critter_p_proc body=ask_later\n") +
           procedure("quiet", quiet_line()) + procedure("ask_later", ask_when(kTalkQuietAsks))},
  };
  return scripts;
}

// The second field of records 100 and 130 names the speech files that speech.cpp writes, GREET1
// and FAREWL1. The other records have none.
const std::vector<MsgRecord>& talker_dialog() {
  static const std::vector<MsgRecord> records = {
      {100, "GREET1",
       "Welcome to the well house. I keep the pumps turning and the cisterns clean, and in "
       "return the town keeps me in bread and lamp oil. Most who come here want water, some "
       "want news, and a few only want a place out of the wind. Sit if you like. The bench by "
       "the door is dry, and the kettle is never far from the boil. Tell me what brings you "
       "down the hill on a grey morning like this one, and I will help if I can. The pumps "
       "are old but sound, the pipes were laid by my grandmother, and there has not been a dry "
       "tap in the lower town for as long as anyone can remember."},
      {101, "", "What is the weather doing?"},
      {102, "", "How deep do the cisterns go?"},
      {103, "", "Water good?"},
      {104, "", "I have no time for this."},
      {110, "", "Wind from the sea, rain by evening. Ask me anything else."},
      {111, "", "Who built the pumps?"},
      {112, "", "Is the water safe?"},
      {113, "", "Where does it come from?"},
      {114, "", "Do you sell it?"},
      {115, "", "How old is this house?"},
      {116, "", "Who else lives here?"},
      {117, "", "Is the road open?"},
      {118, "", "Any work going?"},
      {119, "", "What is that smell?"},
      {121, "", "Never mind."},
      {130, "FAREWL1", "Goodbye."},
  };
  return records;
}

const std::vector<MsgRecord>& quiet_dialog() {
  static const std::vector<MsgRecord> records = {
      {100, "", "The quiet one only nods and goes on with the mending."},
  };
  return records;
}

// Puts both critters and their script entries on one elevation, with the player's entrance at
// kTalkStart.
SampleMap sample_talk_map() {
  constexpr int kGrass = 2;
  constexpr int kEmpty = 1;
  constexpr int kCritterScripts = 4;
  constexpr int32_t kWalkerPid = 0x1000003;
  constexpr int32_t kWalkerFlags = 0x20000000;
  SampleMap m;
  m.name = "vlztalk.map";
  m.entrance_tile = kTalkStart;
  m.entrance_elevation = 0;
  m.entrance_rotation = 2;
  // One map variable, matching the single "asked" in the .gam file below. It starts at 0, the
  // value the keeper's ask_when(0) waits for.
  m.globals = {0};
  // A grid of 100 by 100 squares, indexed row * 100 + column. It is filled with empty squares
  // first, then rows and columns 25 to 80 become grass, 56 each way.
  m.squares[0].assign(10000, square_word(kEmpty, kEmpty));
  for (int r = 25; r <= 80; ++r) {
    for (int c = 25; c <= 80; ++c) m.squares[0][r * 100 + c] = square_word(kGrass, 0);
  }
  m.flags = 4 | 8;
  struct Talker {
    int32_t pid;
    int tile;
    int rotation;
    const char* script;
    int32_t id;
  };
  // The keeper trades; the quiet one, a pack walker, does not.
  const Talker talkers[] = {{kSampleKeeper, kTalkKeeperTile, 4, kTalkerScript, 7001},
                            {kWalkerPid, kTalkQuietTile, 3, kQuietScript, 7002}};
  // Raised before use, so the script ids are 0x4000001 and 0x4000002. Inside this function it
  // hides the n() that the script builders above call.
  int n = 0;
  for (const Talker& t : talkers) {
    // Record 0 of the critter scripts is the player's own.
    const int32_t sid = (kCritterScripts << 24) | ++n;
    MapObject critter{t.pid,
                      (1 << 24) | 0,
                      t.tile,
                      0,
                      t.rotation,
                      kWalkerFlags,
                      0,
                      0,
                      {0, 0, 0, 0, 7, 0, -1, 30, 0, 0}};
    // Critter and script entry point at each other: the critter carries the entry's sid, and the
    // entry's owner_id is the critter's id. Both sides must change together.
    critter.id = t.id;
    critter.sid = sid;
    m.objects.push_back(critter);
    ScriptEntry e{};
    e.sid = sid;
    e.list_index = sample_script_index(t.script);
    e.owner_id = t.id;
    // Neither script has local variables, so there is no offset into them.
    e.local_vars_offset = -1;
    m.scripts[kCritterScripts].push_back(e);
  }
  return m;
}

}  // namespace sample

// The talk map among the fixtures, its variables, and the dialogue texts.
SAMPLE_WRITER(talk_map, sample::kRankLoose) {
  using namespace sample;
  const fs::path fixtures = root / "fixtures" / "maps";
  const SampleMap map = sample_talk_map();
  if (!write_file(fixtures / map.name, map_file_bytes(map))) return false;
  if (!write_file(fixtures / "vlztalk.gam",
                  std::string_view("// The map's own variables.\nMAP_GLOBAL_VARS:\nasked:=0;\n"))) {
    return false;
  }
  // The file names come from the same constants as the scripts, so a renamed script takes its
  // dialogue file along.
  return write_msg(root, std::string("text\\english\\dialog\\") + kTalkerScript + ".msg",
                   talker_dialog()) &&
         write_msg(root, std::string("text\\english\\dialog\\") + kQuietScript + ".msg",
                   quiet_dialog());
}
