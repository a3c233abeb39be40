#include "tools/sample/game_scripts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/asm/asm.h"
#include "tools/sample/fight_scripts.h"
#include "tools/sample/lift.h"
#include "tools/sample/messages.h"
#include "tools/sample/talk_panel_scripts.h"
#include "tools/sample/talk_scripts.h"
#include "tools/sample/trade_scripts.h"
#include "tools/sample/wild_maps.h"
#include "tools/sample/yard_scripts.h"
#include "tools/sample/zone_scripts.h"

namespace sample {

namespace {

constexpr int kBlockSize = 16;
constexpr int kTypeSpatial = 1;
constexpr int kTypeTimer = 2;

// Procedure tails: drop the locals and return.
#define RETURN "  pop_to_base\n  pop_base\n  pop_return\n"
// Adds 1 to global N and returns.
#define BUMP(n)                                                             \
  "  push_base\n  push " #n "\n  fetch_global\n  push 1\n  add\n  push " #n \
  "\n"                                                                      \
  "  store_global\n" RETURN

// Every sample game script starts the same way: its body makes four
// globals (three counters and a marker set to 1 once the body ran) and
// stops; procedure 0 does nothing.
#define HEAD       \
  ".entry\n"       \
  "  push @init\n" \
  "  jmp\n"        \
  ".code\n"        \
  ".proc no_p_proc body=noop\n"
#define BODY       \
  "init:\n"        \
  "  set_global\n" \
  "  push 0\n"     \
  "  push 0\n"     \
  "  push 0\n"     \
  "  push 1\n"     \
  "  stop\n"       \
  "noop:\n"        \
  "  push_base\n" RETURN

// Adds 1 to global N (the procedure goes on).
#define COUNT(n) \
  "  push_base\n  push " #n "\n  fetch_global\n  push 1\n  add\n  push " #n "\n  store_global\n"
// A line of the script's debug output (shown with the game's
// debug.show_script_messages on).
#define SAY(text) "  push \"" text "\"\n  op 0x8154\n"
// The same once in every 100 runs of the procedure that counts in global N,
// at its first run and then each hundredth.
#define SAY_EVERY_100(n, text, label)     \
  "  push @" label "\n  push " #n         \
  "\n  fetch_global\n  push 100\n  mod\n" \
  "  push 1\n  equal\n  if\n" SAY(text) label ":\n"
// The game's built-ins the sample scripts call.
#define OWNER "  op 0x80BC\n"  // script_owner
// Map variable 0 counts the visits of the map: it stays with the map when
// the player leaves and comes back.
#define VISIT "  push 0\n  push 0\n  op 0x80C3\n  push 1\n  add\n  op 0x80C4\n"
// On entering the map the guard calls out over its head and sets a timer
// of 5 game seconds.
#define GREET                                                              \
  OWNER "  push \"Halt. Who goes there?\"\n  push -1\n  op 0x810A\n" OWNER \
        "  push 50\n"                                                      \
        "  push 1\n  op 0x80F0\n"
// When the timer fires the guard leaves a crate where it stood, steps one
// hex (rotation 1) and speaks again.
#define STEP                                                                                       \
  "  push 6\n" OWNER "  op 0x80D4\n" OWNER                                                         \
  "  op 0x80EC\n  push -1\n  op 0x80B7\n  pop\n" OWNER OWNER                                       \
  "  op 0x80D4\n  push 1\n  push 1\n  op 0x80D5\n" OWNER "  op 0x80EC\n  op 0x80B6\n  pop\n" OWNER \
  "  push \"Move along.\"\n  push 3\n  op 0x810A\n"
// The trigger asks the frame loop for a harmless explosion at its owner's
// hex (a request the frame loop carries out after the scripts ran).
#define BLAST OWNER "  op 0x80D4\n" OWNER "  op 0x80EC\n  push 0\n  op 0x811A\n"
// It tells the one who stepped on it, over their head (in yellow) and in
// the interface's monitor.
#define CLICK                                                       \
  "  op 0x80BD\n  push \"Something clicks underfoot.\"\n  push 0\n" \
  "  op 0x810A\n  push \"Something clicks underfoot.\"\n  op 0x80B8\n"

// The player's starting kit, given once (map variable 1 marks it given):
// a dart pistol (pid 2, made loaded) in the hand and a padded coat (pid 4)
// worn. Each is made on the map, handed over and wielded: "dup", then the
// player under it, as add_obj_to_inven and wield_obj_critter take
// (critter, item).
#define GIVE(pid)                                                      \
  "  push " #pid                                                       \
  "\n  push 0\n  push 0\n  push -1\n  op 0x80B7\n  dup\n  op 0x80BF\n" \
  "  swap\n  op 0x80D8\n  op 0x80BF\n  swap\n  op 0x80DA\n"
#define KIT                                                                  \
  "  push @kitted\n  push 1\n  op 0x80C3\n  push 0\n  equal\n  if\n" GIVE(2) \
      GIVE(4) "  push 1\n  push 1\n  op 0x80C4\nkitted:\n"

// The lesson stone: the first time the player stands on its hex, the
// player gains the experience and game global kLessonGlobal marks it given
// (player_object, tile_num, global variables, give_exp_points).
#define LESSON_TILE 19693
#define LESSON_GLOBAL 62
#define LESSON_EXPERIENCE 3000
static_assert(LESSON_TILE == kLessonTile && LESSON_GLOBAL == kLessonGlobal &&
              LESSON_EXPERIENCE == kLessonExperience);
#define LESSON_STR2(x) #x
#define LESSON_STR(x) LESSON_STR2(x)
#define LESSON \
  "  push @taught\n  op 0x80BF\n  op 0x80D4\n  push " LESSON_STR(LESSON_TILE) "\n" \
  "  equal\n  if\n  push @taught\n  push " LESSON_STR(LESSON_GLOBAL) "\n"          \
  "  op 0x80C5\n  push 0\n  equal\n  if\n  push " LESSON_STR(LESSON_GLOBAL) "\n"   \
  "  push 1\n  op 0x80C6\n  push " LESSON_STR(LESSON_EXPERIENCE) "\n  op 0x80A1\n"  \
  "taught:\n"

// Adds 1 to local variable N (the procedure goes on).
#define LOCAL_BUMP(n) "  push " #n "\n  push " #n "\n  op 0x80C1\n  push 1\n  add\n  op 0x80C2\n"

// Adds 1 to game global variable N (the procedure goes on).
#define GAME_COUNT(n) "  push " #n "\n  push " #n "\n  op 0x80C5\n  push 1\n  add\n  op 0x80C6\n"
// The script overrides the built-in action.
#define OVERRIDE "  op 0x80B9\n"

struct GameScript {
  const char* name;
  int local_vars;
  const char* source;
};

// The player's script counts its per-frame procedure in global 0 and keeps
// the lesson stone; the map script counts its enter, update and exit
// procedures in globals 0, 1 and 2; the guard counts its per-frame procedure (0), its start
// procedure (1, which also runs for the procedures it lacks) and its timer
// (2); the trigger counts its spatial procedure (0). What they do on the
// map through the game's built-ins is told at their macros above.
const GameScript kGameScripts[] = {
    {"obj_dude", 0,
     HEAD ".proc start body=noop\n"
          ".proc critter_p_proc body=frame\n" BODY "frame:\n  push_base\n" LESSON
          "  push 0\n  fetch_global\n  push 1\n  add\n  push 0\n  store_global\n" RETURN},
    {"vlmap", 0,
     HEAD ".proc start body=noop\n"
          ".proc map_enter_p_proc body=enter\n"
          ".proc map_update_p_proc body=update\n"
          ".proc map_exit_p_proc body=leave\n" BODY "enter:\n" COUNT(0) SAY(
              "vlmap: map_enter_p_proc") KIT VISIT RETURN "update:\n" BUMP(1) "leave:\n" BUMP(2)},
    {"vlguard", 2,
     HEAD ".proc start body=begin\n"
          ".proc critter_p_proc body=frame\n"
          ".proc timed_event_p_proc body=timer\n"
          ".proc map_enter_p_proc body=greet\n" BODY "begin:\n" BUMP(1) "frame:\n" COUNT(0)
              SAY_EVERY_100(0, "vlguard: critter_p_proc", "said") RETURN "timer:\n" COUNT(2)
                  SAY("vlguard: timed_event_p_proc") STEP RETURN
     "greet:\n  push_base\n" SAY("vlguard: map_enter_p_proc") GREET RETURN},
    {"vltrig", 0,
     HEAD ".proc start body=noop\n"
          ".proc spatial_p_proc body=step\n" BODY "step:\n" COUNT(0) SAY("vltrig: spatial_p_proc")
              CLICK BLAST RETURN},
    // The hired hand, a party member: its local variable 0 counts the maps
    // it entered, so it shows what travels with it.
    {"vlhand", 2,
     HEAD ".proc start body=noop\n"
          ".proc map_enter_p_proc body=enter\n" BODY "enter:\n" COUNT(0)
              SAY("vlhand: map_enter_p_proc") LOCAL_BUMP(0) RETURN},
    // A charm the hand carries: its local variable 0 counts the maps it
    // entered in the hand's pack.
    {"vlcharm", 1,
     HEAD ".proc start body=noop\n"
          ".proc map_enter_p_proc body=enter\n" BODY "enter:\n" COUNT(0) LOCAL_BUMP(0) RETURN},
    // The gadgets' script: using one counts in game global 20; using
    // something on it (or it on something) counts in 21, answers 7 and
    // overrides; a skill on it counts in 22, leaves the skill in 23 and
    // overrides.
    {"vlgadget", 0,
     HEAD ".proc start body=noop\n"
          ".proc use_p_proc body=use\n"
          ".proc use_obj_on_p_proc body=use_on\n"
          ".proc use_skill_on_p_proc body=skill\n" BODY "use:\n  push_base\n" GAME_COUNT(20) RETURN
     "use_on:\n  push_base\n" GAME_COUNT(
         21) "  push 7\n  op 0x80A2\n" OVERRIDE RETURN
             "skill:\n  push_base\n" GAME_COUNT(
                 22) "  push 23\n  op 0x80F7\n  op 0x80C6\n" OVERRIDE RETURN},
    // Two fighters' scripts: the first counts the hits it takes in game global 30 and its death
    // in 31; the second counts its death in 32 and overrides it.
    {"vlvictim", 0,
     HEAD ".proc start body=noop\n"
          ".proc damage_p_proc body=hurt\n"
          ".proc destroy_p_proc body=gone\n" BODY "hurt:\n  push_base\n" GAME_COUNT(30) RETURN
     "gone:\n  push_base\n" GAME_COUNT(31) RETURN},
    // A map script for fights: its combat procedure counts in game global 33, leaves its fixed
    // parameter (the team that knocked the player out) in 34 and overrides.
    {"vlkeeper", 0,
     HEAD ".proc start body=noop\n"
          ".proc combat_p_proc body=fight\n" BODY "fight:\n  push_base\n" GAME_COUNT(
              33) "  push 34\n  op 0x80F7\n  op 0x80C6\n" OVERRIDE RETURN},
    {"vlstubborn", 0,
     HEAD ".proc start body=noop\n"
          ".proc destroy_p_proc body=gone\n" BODY "gone:\n  push_base\n" GAME_COUNT(32)
              OVERRIDE RETURN},
    // A critter that may be pushed aside: each push counts in game global
    // 24; while global 25 is set it refuses (overrides).
    {"vlpusher", 0,
     HEAD ".proc start body=noop\n"
          ".proc push_p_proc body=push\n" BODY "push:\n  push_base\n" GAME_COUNT(
              24) "  push @pushed\n  push 25\n  op 0x80C5\n  if\n" OVERRIDE "pushed:\n" RETURN},
};

constexpr const char* kKit = KIT;

#undef HEAD
#undef BODY
#undef BUMP
#undef COUNT
#undef SAY
#undef SAY_EVERY_100
#undef OWNER
#undef VISIT
#undef GIVE
#undef KIT
#undef LESSON
#undef LESSON_STR
#undef LESSON_STR2
#undef LESSON_TILE
#undef LESSON_GLOBAL
#undef LESSON_EXPERIENCE
#undef GREET
#undef STEP
#undef BLAST
#undef CLICK
#undef LOCAL_BUMP
#undef GAME_COUNT
#undef OVERRIDE
#undef RETURN

constexpr const char* kScriptMessages =
    "{100}{}{You see a script message.}\n"
    "{101}{}{Scripts are running.}\n";

constexpr const char* kGuardDialog =
    "{100}{}{Halt. Who goes there?}\n"
    "{101}{}{Move along.}\n";

// The game global variables: a comment and a note before the marker, then
// variables in the forms the reader takes.
std::string global_vars_text() {
  std::string text =
      "// Game global variables of the sample game.\n"
      "Lines before the marker are skipped.\n"
      "GAME_GLOBAL_VARS:\n"
      "// name := value; comment\n"
      "GVAR_ZERO            :=0;   // 0\n"
      "\n"
      "GVAR_START_DAY       :=3;   // 1\n"
      "GVAR_NO_VALUE;              // 2: no '=' gives 0\n"
      "GVAR_NEGATIVE        :=-12; // 3\n";
  // Enough variables for the deadline check (7, 47 and 494).
  for (int n = 4; n < 500; ++n) {
    char line[64];
    int value = n == 47 ? 100 : 0;
    snprintf(line, sizeof(line), "GVAR_%03d             :=%d;\n", n, value);
    text += line;
  }
  return text;
}

}  // namespace

const char* const kStartingKitCode = kKit;

const std::vector<ScriptsLstLine>& sample_scripts_lst() {
  static const std::vector<ScriptsLstLine> lines = [] {
    std::vector<ScriptsLstLine> out;
    for (const GameScript& s : kGameScripts) out.push_back({s.name, s.local_vars});
    for (const YardScript& s : yard_scripts()) out.push_back({s.name, s.local_vars});
    for (const char* name : {kZoneMapScript, kZoneBrawlScript}) out.push_back({name, 0});
    for (const YardScript& s : fight_scripts()) out.push_back({s.name, s.local_vars});
    for (const YardScript& s : lift_scripts()) out.push_back({s.name, s.local_vars});
    out.push_back({kBotChatScript, kBotChatLocalVars});
    for (const char* name : {kTalkerScript, kQuietScript}) out.push_back({name, 0});
    out.push_back({kTraderScript, kTraderLocalVars});
    for (const YardScript& s : wild_scripts()) out.push_back({s.name, s.local_vars});
    return out;
  }();
  return lines;
}

int sample_script_index(const char* name) {
  const auto& lines = sample_scripts_lst();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (strcmp(lines[i].name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool script_names_unique(const std::vector<ScriptsLstLine>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (strcmp(lines[i].name, lines[j].name) != 0) continue;
      std::fprintf(stderr, "sample scripts: %s is listed on lines %zu and %zu\n", lines[i].name, j,
                   i);
      return false;
    }
  }
  return true;
}

void put_script_entry(std::vector<uint8_t>& out, const ScriptEntry& e) {
  put_be32(out, static_cast<uint32_t>(e.sid));
  put_be32(out, static_cast<uint32_t>(-1));  // link
  int type = static_cast<int>(static_cast<uint32_t>(e.sid) >> 24);
  if (type == kTypeSpatial) {
    put_be32(out, static_cast<uint32_t>(e.area));
    put_be32(out, static_cast<uint32_t>(e.radius));
  } else if (type == kTypeTimer) {
    put_be32(out, static_cast<uint32_t>(e.area));
  }
  for (int32_t v : {e.flags, e.list_index, 0, e.owner_id, e.local_vars_offset, e.local_vars_count,
                    e.return_value, e.action, e.fixed_param, e.action_being_used, e.override_flag,
                    e.word18, e.how_much, e.word20}) {
    put_be32(out, static_cast<uint32_t>(v));
  }
}

void put_script_list(std::vector<uint8_t>& out, int type, const std::vector<ScriptEntry>& records) {
  int n = static_cast<int>(records.size());
  put_be32(out, static_cast<uint32_t>(n));
  int blocks = (n + kBlockSize - 1) / kBlockSize;
  ScriptEntry blank{};
  blank.sid = type << 24;
  blank.list_index = -1;
  blank.local_vars_offset = -1;
  for (int b = 0; b < blocks; ++b) {
    int count = 0;
    for (int slot = 0; slot < kBlockSize; ++slot) {
      size_t at = static_cast<size_t>(b * kBlockSize + slot);
      if (at < records.size()) {
        put_script_entry(out, records[at]);
        ++count;
      } else {
        put_script_entry(out, blank);
      }
    }
    put_be32(out, static_cast<uint32_t>(count));
    put_be32(out, b < blocks - 1 ? 1u : 0u);
  }
}

std::vector<uint8_t> script_section(const std::vector<ScriptEntry> (&lists)[5]) {
  std::vector<uint8_t> out;
  for (int type = 0; type < 5; ++type) put_script_list(out, type, lists[type]);
  return out;
}

std::vector<uint8_t> queue_section(const std::vector<QueueEntry>& events) {
  std::vector<uint8_t> out;
  put_be32(out, static_cast<uint32_t>(events.size()));
  for (const QueueEntry& e : events) {
    put_be32(out, static_cast<uint32_t>(e.time));
    put_be32(out, static_cast<uint32_t>(e.type));
    put_be32(out, static_cast<uint32_t>(e.object_id));
    for (int32_t v : e.data) put_be32(out, static_cast<uint32_t>(v));
  }
  return out;
}

}  // namespace sample

SAMPLE_WRITER(game_scripts, sample::kRankLoose) {
  using namespace sample;
  std::string lst;
  std::vector<YardScript> all;
  for (const GameScript& s : kGameScripts) all.push_back({s.name, s.local_vars, s.source});
  for (const YardScript& s : yard_scripts()) all.push_back(s);
  for (const YardScript& s : zone_scripts()) all.push_back(s);
  for (const YardScript& s : fight_scripts()) all.push_back(s);
  for (const YardScript& s : lift_scripts()) all.push_back(s);
  for (const YardScript& s : talk_panel_scripts()) all.push_back(s);
  for (const YardScript& s : talk_scripts()) all.push_back(s);
  for (const YardScript& s : trade_scripts()) all.push_back(s);
  for (const YardScript& s : wild_scripts()) all.push_back(s);
  // The files are written in the list's order, one a name: the indexes the maps and scripts
  // take from the list name these files.
  const std::vector<ScriptsLstLine>& listed = sample_scripts_lst();
  if (!script_names_unique(listed)) return false;
  for (size_t i = 0; i < all.size() || i < listed.size(); ++i) {
    if (i < all.size() && i < listed.size() && strcmp(all[i].name, listed[i].name) == 0) continue;
    std::fprintf(stderr, "sample scripts: line %zu is %s in the list but %s among the files\n", i,
                 i < listed.size() ? listed[i].name : "(none)",
                 i < all.size() ? all[i].name : "(none)");
    return false;
  }
  for (const YardScript& s : all) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!vlasm::assemble(s.source, bytes, error)) {
      std::fprintf(stderr, "sample script %s: %s\n", s.name, error.c_str());
      return false;
    }
    if (!write_file(root / "scripts" / (std::string(s.name) + ".int"), bytes)) return false;
    char line[96];
    if (s.local_vars > 0) {
      snprintf(line, sizeof(line), "%s.int ; a sample script  # local_vars=%d\r\n", s.name,
               s.local_vars);
    } else {
      snprintf(line, sizeof(line), "%s.int ; a sample script\r\n", s.name);
    }
    lst += line;
  }
  if (!write_file(root / "scripts" / "scripts.lst", lst)) return false;
  if (!write_file(root / "text" / "english" / "game" / "script.msg",
                  std::string_view(kScriptMessages))) {
    return false;
  }
  if (!write_file(root / "text" / "english" / "dialog" / "vlguard.msg",
                  std::string_view(kGuardDialog))) {
    return false;
  }
  if (!write_file(root / "data" / "bastion13.gam", global_vars_text())) return false;

  // Seeds of the queue reader: timers, a midnight, an ambient sound, the
  // player's poison, and a file cut short.
  fs::path seeds = seed_dir(root, "queue_load");
  std::vector<uint8_t> events = queue_section({{302400, 3, -2, {0x4000001, 7}},
                                               {302410, 4, -2, {}},
                                               {302420, 13, -2, {}},
                                               {302500, 5, 18000, {}}});
  if (!write_file(seeds / "events", events)) return false;
  std::vector<uint8_t> cut(events.begin(), events.begin() + 20);
  if (!write_file(seeds / "cut", cut)) return false;
  // The critter rows: knock-out, radiation apply and undo, a sneak check,
  // and a radiation record out of range.
  if (!write_file(seeds / "critter_rows", queue_section({{302400, 1, 18000, {}},
                                                         {302410, 6, 18000, {2, 0}},
                                                         {302420, 6, 18000, {5, 1}},
                                                         {302430, 10, 18000, {}},
                                                         {302440, 6, 18000, {9, 0}}})))
    return false;
  // The drug rows: effects (stats then amounts, a range and a stat that is
  // none), withdrawal start and end, and withdrawals out of range (a flag
  // of 2, a perk past the table).
  if (!write_file(seeds / "drug_rows", queue_section({{302400, 0, 18000, {4, 1, -1, -2, -1, 0}},
                                                      {302410, 0, 18000, {-2, 35, -1, 5, 15, 0}},
                                                      {302420, 2, 18000, {1, 87, 55}},
                                                      {302430, 2, 18000, {0, 259, 70}},
                                                      {302440, 2, 18000, {2, 87, 55}},
                                                      {302450, 2, 18000, {0, 87, 119}}})))
    return false;
  return write_file(seeds / "empty", queue_section({}));
}
