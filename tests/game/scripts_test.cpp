// Script records, running procedures with their context, spatial triggers,
// local variables, the script section of map files and the requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "game/scripts_internal.h"
#include "gamecore_fixture.h"
#include "platform/mem.h"
#include "world/art.h"
#include "world/object_query.h"

using namespace gamecore;

namespace {

sample::ScriptEntry entry(int sid, int list_index) {
  sample::ScriptEntry e{};
  e.sid = sid;
  e.list_index = list_index;
  e.local_vars_offset = -1;
  e.action_being_used = -1;
  e.owner_id = 100 + (sid & 0xFFFFFF);
  return e;
}

}  // namespace

class Scripts : public GameCoreTest {
 protected:
  int index_of(const char* name) { return sample::sample_script_index(name); }

  int scr_load_file(const fs::path& path) {
    XFile* in = db_fopen_trusted(path.string().c_str(), "rb");
    EXPECT_NE(in, nullptr);
    int result = scr_load(in);
    db_fclose(in);
    return result;
  }

  std::vector<uint8_t> scr_save_bytes(const char* name) {
    fs::path path = dir_.path() / name;
    XFile* out = db_fopen_trusted(path.string().c_str(), "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(scr_save(out), 0);
    db_fclose(out);
    return bytes_of(path);
  }
};

TEST_F(Scripts, ListEntriesNamesAndLocalVariables) {
  EXPECT_EQ(scr_list_size(), static_cast<int>(sample::sample_scripts_lst().size()) + 1);
  char name[32];
  EXPECT_EQ(scr_index_to_name(index_of("vlguard"), name), 0);
  EXPECT_STREQ(name, "vlguard.int");
  EXPECT_EQ(scr_list_local_vars(index_of("vlguard")), 2);
  EXPECT_EQ(scr_list_local_vars(index_of("vlmap")), 0);
  for (int bad : {-1, scr_list_size(), 1 << 24}) {
    debug_.clear();
    EXPECT_EQ(scr_index_to_name(bad, name), -1);
    EXPECT_NE(debug_.text().find("is not in scripts.lst"), std::string::npos) << bad;
  }
}

TEST_F(Scripts, ListLoadSkipsLinesWithoutScriptsAndRefusesLongNames) {
  write_text(data_ / "scripts" / "scripts.lst",
             "; a comment line\nFIRST.INT   # local_vars=4\n\nsecond.int\n");
  scr_exit();
  ASSERT_EQ(scr_init(), 0);
  EXPECT_EQ(scr_list_size(), 2);
  char name[32];
  scr_index_to_name(0, name);
  EXPECT_STREQ(name, "first.int");
  EXPECT_EQ(scr_list_local_vars(0), 4);
  write_text(data_ / "scripts" / "scripts.lst", "fine.int\nfourteen_chars.int\n");
  scr_exit();
  EXPECT_EQ(scr_init(), -1);
}

TEST_F(Scripts, BlocksStayDenseWhenRecordsGo) {
  std::vector<int> sids;
  for (int i = 0; i < 17; ++i) sids.push_back(make_script(kScriptItem, probe_index_));
  EXPECT_EQ(scr_type_count(kScriptItem), 17);
  EXPECT_EQ(sids[0], kScriptItem << 24);
  EXPECT_EQ(sids[16], (kScriptItem << 24) | 16);
  // The first record of the full block gets the list's last record.
  ASSERT_EQ(scr_remove(sids[0]), 0);
  EXPECT_EQ(scr_type_count(kScriptItem), 16);
  EXPECT_EQ(scr_at(kScriptItem, 0)->sid, sids[16]);
  EXPECT_EQ(scr_at(kScriptItem, 16), nullptr);
  Script* script = nullptr;
  EXPECT_EQ(scr_ptr(sids[0], &script), -1);
  EXPECT_EQ(scr_remove(sids[0]), -1);
  EXPECT_EQ(scr_ptr(kScriptUnsetSid, &script), -1);
  EXPECT_NE(debug_.text().find("UN-SET id"), std::string::npos);
  // A record flagged to be kept survives scr_remove_all; the player's does.
  int kept = make_script(kScriptItem, probe_index_);
  ASSERT_EQ(exec_script_proc(kept, kScriptProcUse), 0);
  scr_ptr(kept, &script);
  script->flags |= kScriptKeep;
  scr_remove_all();
  // Its program went with the others; it is loaded again when it runs.
  scr_ptr(kept, &script);
  EXPECT_EQ(script->program, nullptr);
  seen.clear();
  ASSERT_EQ(exec_script_proc(kept, kScriptProcUse), 0);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(scr_type_count(kScriptItem), 1);
  EXPECT_EQ(scr_ptr(obj_dude->sid, &script), 0);
  scr_remove_all_force();
  EXPECT_EQ(scr_type_count(kScriptItem), 0);
  EXPECT_EQ(scr_type_count(kScriptCritter), 0);
  EXPECT_EQ(scr_set_dude_script(), 0);
}

TEST_F(Scripts, MissingProcedureRunsProcedureOneAndTheBodyRunsFirst) {
  Object guard = object_at(20100, 0, 1);
  int sid = make_script(kScriptCritter, index_of("vlguard"), &guard);
  EXPECT_EQ(scr_has_proc(sid, kScriptProcCritter), 0);  // not loaded yet
  ASSERT_EQ(exec_script_proc(sid, kScriptProcTalk), 0);
  // The body ran once (its marker), then "start" stood in for talk_p_proc.
  EXPECT_EQ(global(sid, 3), 1);
  EXPECT_EQ(global(sid, 1), 1);
  ASSERT_EQ(exec_script_proc(sid, kScriptProcCritter), 0);
  ASSERT_EQ(exec_script_proc(sid, kScriptProcCritter), 0);
  EXPECT_EQ(global(sid, 0), 2);
  EXPECT_EQ(global(sid, 1), 1);
  EXPECT_EQ(scr_has_proc(sid, kScriptProcCritter), 1);
  EXPECT_EQ(scr_has_proc(sid, kScriptProcTalk), 0);
  EXPECT_STREQ(scr_name(sid), "scripts\\vlguard.int");
  EXPECT_STREQ(scr_name(-1), "<INVALID>");
}

TEST_F(Scripts, FailuresOfExecScriptProc) {
  Object thing = object_at(20100, 0, 1);
  int missing_file = make_script(kScriptItem, index_of("vlguard"), &thing);
  fs::remove(data_ / "scripts" / "vlguard.int");
  EXPECT_EQ(exec_script_proc(missing_file, kScriptProcUse), -1);
  EXPECT_NE(debug_.text().find("exec_script_proc: script load failed!"), std::string::npos);
  // Retried on the next call: the file is back.
  fs::copy_file(fs::path(VL_SAMPLE_DIR) / "scripts" / "vlguard.int",
                data_ / "scripts" / "vlguard.int");
  EXPECT_EQ(exec_script_proc(missing_file, kScriptProcUse), 0);

  int bad_index = make_script(kScriptItem, 999, &thing);
  debug_.clear();
  EXPECT_EQ(exec_script_proc(bad_index, kScriptProcUse), -1);
  EXPECT_NE(debug_.text().find("999 is not in scripts.lst"), std::string::npos);
  EXPECT_EQ(exec_script_proc(0x3FFFFFF, kScriptProcUse), -1);
  EXPECT_EQ(exec_script_proc(make_script(kScriptItem, probe_index_), kScriptProcCount), -1);
  scr_disable();
  EXPECT_EQ(exec_script_proc(missing_file, kScriptProcUse), -1);
  scr_enable();
}

TEST_F(Scripts, ContextSeenByEachProcedureKind) {
  Object owner = object_at(20100, 0, 1);
  Object actor = object_at(20101, 0, 2);
  Object other = object_at(20102, 0, 3);
  int sid = make_script(kScriptItem, probe_index_, &owner);

  // A hook: source and target set by the caller; a missing target is the
  // owner; the source is cleared afterwards.
  ASSERT_EQ(scr_set_objs(sid, &actor, nullptr), 0);
  ASSERT_EQ(scr_set_fixed_param(sid, 77), 0);
  ASSERT_EQ(exec_script_proc(sid, kScriptProcUse), 0);
  ASSERT_EQ(exec_script_proc(sid, kScriptProcTalk), 0);  // lacking: runs procedure 1
  ASSERT_EQ(scr_set_objs(sid, &actor, &other), 0);
  ASSERT_EQ(exec_script_proc(sid, kScriptProcUseObjOn), 0);
  Script* script = nullptr;
  ASSERT_EQ(scr_ptr(sid, &script), 0);
  EXPECT_EQ(script->source, nullptr);

  // Timer: the stored fixed parameter.
  ASSERT_EQ(scr_add_timer_event(sid, 0, 5), 0);
  queue_process();

  // Map procedures: map enter gives 1 for a map read from its file.
  scr_map_enter_scripts();
  scr_map_update_scripts();

  // Explosion damage: parameter 20, no source, the target is the bomber.
  ASSERT_EQ(scr_explosion_damage_scripts(&actor, 20100, 2, 0), 0);

  struct Want {
    int proc;
    int fixed;
    Object* source;
    Object* target;
  };
  const Want want[] = {
      {kScriptProcUse, 77, &actor, &owner},      {kScriptProcTalk, 77, nullptr, &owner},
      {kScriptProcUseObjOn, 77, &actor, &other}, {kScriptProcTimedEvent, 5, nullptr, &other},
      {kScriptProcMapEnter, 1, nullptr, &other}, {kScriptProcMapUpdate, 1, nullptr, &other},
      {kScriptProcDamage, 20, nullptr, &actor},
  };
  ASSERT_EQ(seen.size(), std::size(want));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].sid, sid) << i;
    EXPECT_EQ(seen[i].proc, want[i].proc) << i;
    EXPECT_EQ(seen[i].fixed_param, want[i].fixed) << i;
    EXPECT_EQ(seen[i].owner, &owner) << i;
    EXPECT_EQ(seen[i].source, want[i].source) << i;
    EXPECT_EQ(seen[i].target, want[i].target) << i;
  }
}

TEST_F(Scripts, MapScriptRunsFirstForUpdateAndExitOnly) {
  map_script_id = make_script(kScriptSystem, index_of("vlmap"));
  int guard = make_script(kScriptCritter, index_of("vlguard"));
  // Only loaded programs with the procedure take part.
  scr_load_all_scripts();
  EXPECT_EQ(global(guard, 1), 1);             // start
  EXPECT_EQ(global(map_script_id, 3), -999);  // the map script is not started here
  ASSERT_EQ(exec_script_proc(map_script_id, kScriptProcMapEnter), 0);
  scr_map_enter_scripts();
  scr_map_update_scripts();
  scr_map_update_scripts();
  scr_map_exit_scripts();
  EXPECT_EQ(global(map_script_id, 0), 1);
  EXPECT_EQ(global(map_script_id, 1), 2);
  EXPECT_EQ(global(map_script_id, 2), 1);
  EXPECT_EQ(scr_spatials_enabled(), 1);
}

TEST_F(Scripts, SpatialTriggersByRadiusAndElevation) {
  constexpr int kTile = 20100;
  int exact = -1;
  int wide = -1;
  ASSERT_EQ(scr_new_spatial(&exact, kTile, 0), 0);
  ASSERT_EQ(scr_new_spatial(&wide, kTile + 10, 1), 0);
  Script* script = nullptr;
  scr_ptr(exact, &script);
  script->list_index = probe_index_;
  scr_ptr(wide, &script);
  script->list_index = probe_index_;
  script->radius = 3;

  Object walker = object_at(kTile, 0, 1);
  struct Case {
    int tile;
    int elevation;
    int fired;  // sid, or -1
  };
  const Case cases[] = {
      {kTile, 0, exact},     {kTile + 1, 0, -1},    {kTile, 1, -1},
      {kTile + 10, 1, wide}, {kTile + 13, 1, wide}, {kTile + 7, 1, wide},
      {kTile + 14, 1, -1},   {kTile + 10, 0, -1},   {kTile + 10, 2, -1},
  };
  for (const Case& c : cases) {
    seen.clear();
    EXPECT_EQ(scr_check_spatials(&walker, c.tile, c.elevation), 1);
    if (c.fired == -1) {
      EXPECT_TRUE(seen.empty()) << c.tile << " " << c.elevation;
    } else {
      ASSERT_EQ(seen.size(), 1u) << c.tile << " " << c.elevation;
      EXPECT_EQ(seen[0].sid, c.fired);
      EXPECT_EQ(seen[0].proc, kScriptProcSpatial);
      EXPECT_EQ(seen[0].source, &walker);
    }
  }
  // Skipped: hidden or flat walkers, tiles below 10, triggers switched off,
  // inactive records.
  seen.clear();
  walker.flags = kObjectHidden;
  EXPECT_EQ(scr_check_spatials(&walker, kTile, 0), 0);
  walker.flags = kObjectFlat;
  EXPECT_EQ(scr_check_spatials(&walker, kTile, 0), 0);
  walker.flags = 0;
  EXPECT_EQ(scr_check_spatials(&walker, 9, 0), 0);
  scr_spatials_disable();
  EXPECT_EQ(scr_check_spatials(&walker, kTile, 0), 0);
  scr_spatials_enable();
  scr_ptr(exact, &script);
  script->flags |= kScriptInactive;
  EXPECT_EQ(scr_check_spatials(&walker, kTile, 0), 1);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Scripts, LocalVariablesAreSlicesOfTheMapsVariables) {
  int guard_index = index_of("vlguard");
  int a = make_script(kScriptCritter, guard_index);
  int b = make_script(kScriptCritter, guard_index);
  ASSERT_EQ(scr_set_local_var(a, 1, 42), 0);
  ASSERT_EQ(scr_set_local_var(b, 0, 7), 0);
  EXPECT_EQ(num_map_local_vars, 4);
  int value = 0;
  ASSERT_EQ(scr_get_local_var(a, 1, &value), 0);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(scr_set_local_var(a, 2, 1), -1);  // past the slice
  // Removing the first slice moves the second down, value and all.
  ASSERT_EQ(scr_remove(a), 0);
  EXPECT_EQ(num_map_local_vars, 2);
  Script* script = nullptr;
  scr_ptr(b, &script);
  EXPECT_EQ(script->local_vars_offset, 0);
  ASSERT_EQ(scr_get_local_var(b, 0, &value), 0);
  EXPECT_EQ(value, 7);
  // A script without local variables: reads leave the value, writes fail.
  int none = make_script(kScriptItem, probe_index_);
  value = 5;
  EXPECT_EQ(scr_get_local_var(none, 0, &value), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(scr_set_local_var(none, 0, 1), -1);
  // System scripts have none at all.
  int map = make_script(kScriptSystem, index_of("vlmap"));
  EXPECT_EQ(scr_get_local_var(map, 0, &value), -1);
  EXPECT_EQ(value, -1);
  EXPECT_NE(debug_.text().find("System scripts/Map scripts not allowed local_vars! :vlmap.int\n"),
            std::string::npos);
  scr_remove_all();
  EXPECT_EQ(num_map_local_vars, 0);
}

TEST_F(Scripts, GlobalVariablesOfTheGameFile) {
  EXPECT_EQ(game_global_vars_count(), 500);
  EXPECT_EQ(game_get_global_var(0), 0);
  EXPECT_EQ(game_get_global_var(1), 3);
  EXPECT_EQ(game_get_global_var(2), 0);  // a line without '='
  EXPECT_EQ(game_get_global_var(3), -12);
  EXPECT_EQ(game_get_global_var(47), 100);
  EXPECT_EQ(game_get_global_var(500), 0);
  EXPECT_NE(debug_.text().find("ERROR: attempt to reference global var out of range: 500"),
            std::string::npos);
  EXPECT_EQ(game_set_global_var(-1, 5), -1);
  EXPECT_EQ(game_set_global_var(1, 9), 0);
  // They last through the map's scripts going; a new game reads them again.
  scr_remove_all();
  EXPECT_EQ(game_get_global_var(1), 9);
  ASSERT_EQ(game_load_info(), 0);
  EXPECT_EQ(game_get_global_var(1), 3);

  // The reader's own rules over a file of its own.
  write_text(data_ / "data" / "vars.txt",
             "skipped=9\nMARKER\nname: = 3 ; comment\n// skipped\n\nplain\nneg=-4\n");
  int count = 0;
  int32_t* vars = nullptr;
  ASSERT_EQ(game_load_global_vars("data\\vars.txt", "MARKER", &count, &vars), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(vars[0], 3);
  EXPECT_EQ(vars[1], 0);
  EXPECT_EQ(vars[2], -4);
  ASSERT_EQ(game_load_global_vars("data\\vars.txt", nullptr, &count, &vars), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(vars[0], 9);
  EXPECT_EQ(game_load_global_vars("data\\none.txt", nullptr, &count, &vars), -1);
  EXPECT_EQ(count, 5);  // a missing file keeps what was there
  internal_free(vars);
}

TEST_F(Scripts, ScriptSectionWrittenAndReadBackIdentical) {
  // Without the player's record the written section is the read one.
  ASSERT_EQ(scr_clear_dude_script(), 0);
  std::vector<sample::ScriptEntry> lists[5];
  lists[kScriptSystem].push_back(entry(0, index_of("vlmap")));
  sample::ScriptEntry trigger = entry(kScriptSpatial << 24 | 1, index_of("vltrig"));
  trigger.area = 20100 + (1 << 29);
  trigger.radius = 2;
  lists[kScriptSpatial].push_back(trigger);
  sample::ScriptEntry timer = entry(kScriptTime << 24 | 4, probe_index_);
  timer.area = 302400;
  timer.fixed_param = 3;
  lists[kScriptTime].push_back(timer);
  for (int i = 0; i < 17; ++i) {
    sample::ScriptEntry guard = entry(kScriptCritter << 24 | (i + 1), index_of("vlguard"));
    guard.local_vars_offset = 2 * i;
    guard.word18 = i;
    guard.word20 = -i;
    guard.how_much = 100 + i;
    lists[kScriptCritter].push_back(guard);
  }
  std::vector<uint8_t> file = sample::script_section(lists);
  sample::write_file(dir_.path() / "section", file);
  ASSERT_EQ(scr_load_file(dir_.path() / "section"), 0) << debug_.text();
  EXPECT_EQ(scr_type_count(kScriptCritter), 17);
  Script* script = nullptr;
  ASSERT_EQ(scr_ptr(kScriptSpatial << 24 | 1, &script), 0);
  EXPECT_EQ(script->area, 20100 + (1 << 29));
  EXPECT_EQ(script->radius, 2);
  EXPECT_EQ(script->link, -1);
  EXPECT_EQ(script->program, nullptr);
  EXPECT_EQ(scr_save_bytes("written"), file);

  // With the player's record among the critters: one fewer saved, and the
  // player's record is not in the file.
  ASSERT_EQ(scr_set_dude_script(), 0);
  EXPECT_EQ(scr_type_count(kScriptCritter), 18);
  std::vector<uint8_t> with_player = scr_save_bytes("with_player");
  sample::write_file(dir_.path() / "with_player", with_player);
  scr_remove_all();
  ASSERT_EQ(scr_load_file(dir_.path() / "with_player"), 0);
  EXPECT_EQ(scr_type_count(kScriptCritter), 18);  // the 17, and the player's kept record
  EXPECT_EQ(scr_save_bytes("again"), with_player);
  int saved_critters = -1;
  {
    // The critter list is the last: N sits after the other four lists.
    size_t at = file.size() - (2 * (16 * 16 * 4 + 8) + 4);  // 16-word entries
    saved_critters = (with_player[at] << 24) | (with_player[at + 1] << 16) |
                     (with_player[at + 2] << 8) | with_player[at + 3];
  }
  EXPECT_EQ(saved_critters, 17);
}

TEST_F(Scripts, ScriptSectionReaderRefusesBadCounts) {
  std::vector<sample::ScriptEntry> lists[5];
  for (int i = 0; i < 3; ++i) lists[kScriptItem].push_back(entry(kScriptItem << 24 | i, 0));
  std::vector<uint8_t> good = sample::script_section(lists);
  // The item list's block count is the third-last word.
  size_t count_at = good.size() - 4 /*critter N*/ - 8;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> count17 = good;
  count17[count_at + 3] = 17;
  std::vector<uint8_t> count_negative = good;
  count_negative[count_at] = 0xFF;
  std::vector<uint8_t> count_short = good;
  count_short[count_at + 3] = 2;
  std::vector<uint8_t> n_negative = good;
  n_negative[12] = 0xFF;  // the item list's N, after three empty lists
  std::vector<uint8_t> wrong_type = good;
  wrong_type[16] = kScriptCritter;  // the first item record's sid
  std::vector<uint8_t> cut(good.begin(), good.end() - 6);
  const Case cases[] = {{"count 17", count17},
                        {"negative count", count_negative},
                        {"count below N", count_short},
                        {"negative N", n_negative},
                        {"sid of another type", wrong_type},
                        {"cut short", cut}};
  int n = 0;
  for (const Case& c : cases) {
    fs::path path = dir_.path() / ("bad" + std::to_string(n++));
    sample::write_file(path, c.bytes);
    EXPECT_EQ(scr_load_file(path), -1) << c.name;
    // Nothing of the damaged file stays; the player's record does.
    EXPECT_EQ(scr_type_count(kScriptItem), 0) << c.name;
    EXPECT_EQ(scr_type_count(kScriptCritter), 1) << c.name;
  }
  sample::write_file(dir_.path() / "good", good);
  EXPECT_EQ(scr_load_file(dir_.path() / "good"), 0);
  EXPECT_EQ(scr_type_count(kScriptItem), 3);
}

TEST_F(Scripts, DialogueTextsAndTheirSpecialLists) {
  int list = index_of("vlguard") + 1;
  EXPECT_STREQ(message_str_silent(list, 100), "Halt. Who goes there?");
  EXPECT_STREQ(message_str_silent(list, 555), "Error");
  EXPECT_NE(debug_.text().find("can't find message: List: " + std::to_string(list) + ", Num: 555"),
            std::string::npos);
  EXPECT_STREQ(message_str_silent(0, 0), "");
  EXPECT_STREQ(message_str_silent(-1, -1), "");
  EXPECT_EQ(message_str_silent(index_of("vlmap") + 1, 100), nullptr);  // no dialog file
  EXPECT_EQ(message_str_silent(5000, 1), nullptr);
  EXPECT_NE(debug_.text().find("can't find message file: List: 5000!"), std::string::npos);
}

TEST_F(Scripts, FrameCallbackTakesCritterScriptsInTurn) {
  std::vector<int> critters;
  for (int i = 0; i < 3; ++i) critters.push_back(make_script(kScriptCritter, index_of("vlguard")));
  // With the player's record: four critter scripts, one per frame.
  for (int frame = 0; frame < 8; ++frame) scr_run_critter_procs();
  for (int sid : critters) EXPECT_EQ(global(sid, 0), 2) << sid;
  scr_disable_critters();
  scr_frame_callback();
  for (int sid : critters) EXPECT_EQ(global(sid, 0), 2) << sid;
}

TEST_F(Scripts, CombatRequestsAndTheirLock) {
  Object attacker = object_at(20100, 0, 1);
  CombatStartInfo first{};
  first.attacker = &attacker;
  CombatStartInfo second{};
  EXPECT_EQ(scripts_request_combat(&first), 0);
  EXPECT_EQ(scripts_request_combat(&second), 0);  // replaces the first
  EXPECT_EQ(scripts_request_combat_locked(&first), 0);
  EXPECT_EQ(scripts_request_combat(&second), -1);  // locked
  EXPECT_EQ(scripts_requests(), kRequestCombat | kRequestCombatLocked);
  // Removing the attacker's script drops its request.
  int sid = make_script(kScriptCritter, index_of("vlguard"), &attacker);
  EXPECT_EQ(scr_remove(sid), 0);
  EXPECT_EQ(scripts_requests(), 0);

  EXPECT_EQ(scripts_request_combat(nullptr), 0);
  scripts_request_dialog(&attacker);
  scripts_request_worldmap(nullptr);
  scripts_request_loot(&attacker, obj_dude);
  EXPECT_EQ(scripts_requests(), kRequestCombat | kRequestCombatNoRecord | kRequestDialog |
                                    kRequestWorldMap | kRequestLoot);
  scripts_handle_requests();
  EXPECT_EQ(scripts_requests(), 0);
  // In combat only the loot and elevator requests are carried out; the rest
  // are dropped.
  scripts_request_dialog(&attacker);
  scripts_request_loot(&attacker, obj_dude);
  scripts_handle_requests_in_combat();
  EXPECT_EQ(scripts_requests(), 0);
}

// A request waits for the frame loop; an object it names that goes
// meanwhile takes the request with it (another object going leaves it), and
// handling the requests then touches nothing freed.
TEST_F(Scripts, RequestsGoWithTheObjectsTheyName) {
  using Raise = void (*)(Object * gone, Object * stays);
  struct Case {
    const char* what;
    int flags;
    Raise raise;
  };
  static CombatStartInfo attack;
  const Case kCases[] = {
      {"talk", kRequestDialog, [](Object* gone, Object*) { scripts_request_dialog(gone); }},
      {"looter", kRequestLoot,
       [](Object* gone, Object* stays) { scripts_request_loot(gone, stays); }},
      {"looted", kRequestLoot,
       [](Object* gone, Object* stays) { scripts_request_loot(stays, gone); }},
      {"thief", kRequestSteal,
       [](Object* gone, Object* stays) { scripts_request_steal(gone, stays); }},
      {"robbed", kRequestSteal,
       [](Object* gone, Object* stays) { scripts_request_steal(stays, gone); }},
      {"attacker", kRequestCombat,
       [](Object* gone, Object* stays) {
         attack = {};
         attack.attacker = gone;
         attack.target = stays;
         scripts_request_combat(&attack);
       }},
  };
  auto make = [](int tile) {
    Object* object = nullptr;
    EXPECT_EQ(obj_new(&object, art_id(kArtMisc, 1, 0, 0, 0), -1), 0);
    EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
    return object;
  };
  for (const Case& c : kCases) {
    Object* gone = make(20100);
    Object* stays = make(20102);
    Object* bystander = make(20104);
    c.raise(gone, stays);
    ASSERT_EQ(scripts_requests(), c.flags) << c.what;
    EXPECT_EQ(obj_destroy(bystander, nullptr), 0);
    EXPECT_EQ(scripts_requests(), c.flags) << c.what;
    EXPECT_EQ(obj_destroy(gone, nullptr), 0);
    EXPECT_EQ(scripts_requests(), 0) << c.what;
    scripts_handle_requests();
    EXPECT_EQ(scripts_requests(), 0) << c.what;
    EXPECT_EQ(obj_destroy(stays, nullptr), 0);
  }
}

TEST_F(Scripts, GameModeRequestsAndSettles) {
  // Reaches an even mode: its request, then settled.
  auto set_mode = [](int mode) {
    if (game_get_mode() == mode) return;
    game_request_mode(mode);
    game_settle_mode();
  };
  struct Case {
    int before, request, result, after;
  };
  const Case cases[] = {
      {0, 0, 0, 1}, {0, 2, 0, 3}, {2, 4, 0, 5}, {4, 4, -1, 4}, {4, 5, -1, 4}, {0, 7, 0, 7},
  };
  for (const Case& c : cases) {
    set_mode(c.before);
    ASSERT_EQ(game_get_mode(), c.before);
    EXPECT_EQ(game_request_mode(c.request), c.result) << c.before << " " << c.request;
    EXPECT_EQ(game_get_mode(), c.after) << c.before << " " << c.request;
    game_settle_mode();
  }
  set_mode(0);
  EXPECT_EQ(game_get_mode(), 0);
}

TEST_F(Scripts, ObjectIdsSkipTheIdsOnTheMap) {
  int first = new_obj_id();
  Object* taker = nullptr;
  ASSERT_EQ(obj_new(&taker, art_id(kArtMisc, 1, 0, 0, 0), -1), 0);
  ASSERT_EQ(obj_move_to_tile(taker, 20100, 0, nullptr), 0);
  taker->id = first + 2;
  obj_ids_note(taker);                 // an id written by hand on the map is told
  EXPECT_EQ(new_obj_id(), first + 3);  // obj_new took first + 1
}

// An object holding the id after next: once it no longer counts (off the
// hexes, destroyed, its art hidden) the next ids take its id at once.
TEST_F(Scripts, AnIdHeldAboveTheLastIsGivenOnceItsObjectNoLongerCounts) {
  struct Case {
    const char* what;
    void (*change)(Object* object);
    bool still_held;
  };
  const Case cases[] = {
      {"moved to another hex", [](Object* o) { obj_move_to_tile(o, 20200, 0, nullptr); }, true},
      {"taken off the hexes", [](Object* o) { obj_move_to_screen(o, 10, 10, 0, nullptr); }, false},
      {"disconnected", [](Object* o) { obj_disconnect(o, nullptr); }, false},
      {"destroyed", [](Object* o) { obj_destroy(o, nullptr); }, false},
      {"given hidden art",
       [](Object* o) { obj_change_fid(o, art_id(kArtScenery, 1, 0, 0, 0), nullptr); }, false},
      {"its art type hidden", [](Object*) { art_toggle_type_hidden(kArtMisc); }, false},
  };
  for (const Case& c : cases) {
    art_toggle_type_hidden(kArtScenery);
    Object* object = nullptr;
    ASSERT_EQ(obj_new(&object, art_id(kArtMisc, 1, 0, 0, 0), -1), 0);
    ASSERT_EQ(obj_move_to_tile(object, 20100, 0, nullptr), 0);
    const int base = new_obj_id();
    obj_ids_note(object);
    object->id = base + 2;
    obj_ids_note(object);
    EXPECT_EQ(new_obj_id(), base + 1) << c.what;
    c.change(object);
    EXPECT_EQ(new_obj_id(), c.still_held ? base + 3 : base + 2) << c.what;
    if (art_type_is_hidden(kArtMisc) != 0) art_toggle_type_hidden(kArtMisc);
    art_toggle_type_hidden(kArtScenery);
    if (std::string(c.what) != "destroyed") obj_destroy(object, nullptr);
  }
}

// The id the plain rule gives: the first past the last one given that no
// object in the hex lists holds, among the art types shown.
int plain_next_id(int last) {
  std::vector<int> held;
  obj_collect_ids(last + 1, &held);
  std::sort(held.begin(), held.end());
  int id = last + 1;
  for (int h : held) {
    if (h == id) ++id;
  }
  return id;
}

// Objects made, placed, moved, copied and destroyed, ids written by hand,
// art changed and art types hidden: the ids given are those of a walk of the
// map each time.
TEST_F(Scripts, ObjectIdsAreThoseOfAFreshLookAtTheMapThroughChanges) {
  int last = new_obj_id();
  std::vector<Object*> made;
  uint32_t seed = 77;
  auto next_random = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  // Mostly one of the last few made, so that one object sees several changes.
  auto some = [&]() {
    const uint32_t recent = std::min<uint32_t>(uint32_t(made.size()), 4);
    return made[made.size() - 1 - next_random(recent)];
  };
  for (int step = 0; step < 2000; ++step) {
    const uint32_t what = next_random(100);
    const int expected = plain_next_id(last);
    if (what < 35 || made.empty()) {
      Object* object = nullptr;
      const int type = next_random(2) == 0 ? kArtMisc : kArtScenery;
      ASSERT_EQ(obj_new(&object, art_id(type, 1, 0, 0, 0), -1), 0);
      ASSERT_EQ(object->id, expected) << "step " << step;
      last = object->id;
      made.push_back(object);
      if (next_random(4) != 0) obj_move_to_tile(object, 20000 + int(next_random(300)), 0, nullptr);
    } else if (what < 40) {
      Object* copy = nullptr;
      ASSERT_EQ(obj_copy(&copy, some()), 0);
      ASSERT_EQ(copy->id, expected) << "step " << step;
      last = copy->id;
      made.push_back(copy);
    } else if (what < 48) {
      Object* object = some();
      if (next_random(3) == 0) {
        obj_move_to_screen(object, 10, 10, 0, nullptr);  // off the hexes
      } else {
        obj_move_to_tile(object, 20000 + int(next_random(300)), 0, nullptr);
      }
    } else if (what < 58) {
      Object* object = some();
      made.erase(std::find(made.begin(), made.end(), object));
      ASSERT_EQ(obj_destroy(object, nullptr), 0);
    } else if (what < 72) {
      // Just above the last id given, or below it.
      Object* object = some();
      obj_ids_note(object);
      object->id =
          next_random(4) != 0 ? last + 1 + int(next_random(6)) : last - int(next_random(5));
      obj_ids_note(object);
    } else if (what < 82) {
      Object* object = some();
      const int type = art_fid_type(object->fid) == kArtMisc ? kArtScenery : kArtMisc;
      obj_change_fid(object, art_id(type, 1, 0, 0, 0), nullptr);
    } else if (what < 84) {
      art_toggle_type_hidden(kArtScenery);
    } else {
      last = new_obj_id();
      ASSERT_EQ(last, expected) << "step " << step;
    }
  }
  if (art_type_is_hidden(kArtScenery) != 0) art_toggle_type_hidden(kArtScenery);
  for (Object* object : made) obj_destroy(object, nullptr);
}

TEST_F(Scripts, TriggerAreasGetAHiddenFlatOwnerOnTheirTile) {
  int sid = -1;
  ASSERT_EQ(scr_new_spatial(&sid, 20100, 1), 0);
  Script* script = nullptr;
  ASSERT_EQ(scr_ptr(sid, &script), 0);
  script->list_index = index_of("vltrig");
  ASSERT_EQ(exec_script_proc(sid, kScriptProcStart), 0);
  ASSERT_EQ(scr_ptr(sid, &script), 0);
  Object* owner = scr_find_object_from_program(script->program);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->tile, 20100);
  EXPECT_EQ(owner->elevation, 1);
  EXPECT_NE(owner->flags & kObjectHidden, 0);
  EXPECT_NE(owner->flags & kObjectFlat, 0);
  EXPECT_EQ(owner->sid, sid);
  EXPECT_EQ(script->owner, owner);
  EXPECT_EQ(script->owner_id, owner->id);
  // Found again, not made again.
  EXPECT_EQ(scr_find_object_from_program(script->program), owner);
  EXPECT_EQ(scr_find_object_from_sid(sid), owner);
  EXPECT_EQ(scr_find_sid_from_program(nullptr), -1);
}

TEST_F(Scripts, ElevatorRequestsTakeTheStubNearTheCaller) {
  Object* stub = nullptr;
  ASSERT_EQ(obj_new(&stub, art_id(kArtScenery, 1, 0, 0, 0), 0x200050D), 0);
  // Four rows below and four columns right of the caller: the last of the
  // scanned square.
  ASSERT_EQ(obj_move_to_tile(stub, 20100 + 4 * 200 + 4, 0, nullptr), 0);
  stub->data.scenery.first = 3;
  stub->data.scenery.second = 1;
  Object* caller = nullptr;
  ASSERT_EQ(obj_new(&caller, art_id(kArtMisc, 1, 0, 0, 0), -1), 0);
  ASSERT_EQ(obj_move_to_tile(caller, 20100, 0, nullptr), 0);
  EXPECT_EQ(scripts_request_elevator(caller, -1), 0);
  EXPECT_EQ(scripts_requests(), kRequestElevator);
  scripts_handle_requests();  // the panel is cancelled: nothing moves
  EXPECT_EQ(scripts_requests(), 0);
  // Out of reach, the caller's own kind counts, and -1 is refused.
  ASSERT_EQ(obj_move_to_tile(stub, 20100 + 5 * 200, 0, nullptr), 0);
  EXPECT_EQ(scripts_request_elevator(caller, -1), -1);
  EXPECT_EQ(scripts_request_elevator(caller, 2), 0);
  caller->tile = -1;
  EXPECT_EQ(scripts_request_elevator(caller, 2), -1);
  EXPECT_NE(debug_.text().find("scripts_request_elevator! Bad tile num"), std::string::npos);
  caller->tile = 20100;  // back where its list holds it
  scripts_clear_requests();
}

TEST_F(Scripts, ListLookupsByNameAndByIndex) {
  const int guard = index_of("vlguard");
  struct Case {
    const char* name;
    int index;
  };
  const Case cases[] = {
      {"vlguard", guard},  {"VLGuard", guard}, {"obj_dude", 0}, {"probe", probe_index_},
      {"vlguard.int", -1}, {"vlgua", -1},      {"", -1},        {nullptr, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scr_list_find(c.name), c.index) << (c.name != nullptr ? c.name : "null");
  }
  EXPECT_STREQ(scr_list_name(guard), "vlguard");
  EXPECT_STREQ(scr_list_name(probe_index_), "probe");
  for (int bad : {-1, scr_list_size(), 1 << 24}) EXPECT_EQ(scr_list_name(bad), nullptr) << bad;
  // Freed, the list holds nothing more.
  scr_list_free();
  EXPECT_EQ(scr_list_size(), 0);
  EXPECT_EQ(scr_list_find("vlguard"), -1);
  EXPECT_EQ(scr_list_name(0), nullptr);
}

TEST_F(Scripts, TheListFileSearchedAndAppendedTo) {
  // The lines are cut at their first blank or ';' and compared in any case.
  struct Case {
    const char* name;
    int result;  // -1 listed, 0 not
  };
  const Case cases[] = {{"vlguard", -1}, {"VLGUARD", -1}, {"probe", -1}, {"vlgua", 0},
                        {"nosuch", 0},   {"", 0},         {nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(scr_list_index_of(c.name), c.result) << (c.name != nullptr ? c.name : "null");
  }
  // The fixture's file has one line a script and ends with a line feed:
  // its line count is one above the number of scripts.
  const fs::path file = data_ / "scripts" / "scripts.lst";
  const std::string before = testsupport::read_file(file);
  const int lines = scr_list_size() + 1;
  ASSERT_EQ(scr_list_append("extra"), 0);
  EXPECT_EQ(scr_list_index_of("extra"), -1);
  // A name listed already is written as the file's line number.
  ASSERT_EQ(scr_list_append("vlguard"), 0);
  char number[16];
  snprintf(number, sizeof(number), "%08d", lines + 1);
  EXPECT_EQ(testsupport::read_file(file), before + "extra.int\n" + number + ".int\n");
  // Names the list could not read back leave the file alone.
  for (const char* bad : {"", "fourteen_chars", "two words", "a;b", "a.int", "a#b", "a\nb"}) {
    EXPECT_EQ(scr_list_append(bad), -1) << bad;
  }
  EXPECT_EQ(scr_list_append(nullptr), -1);
  EXPECT_EQ(testsupport::read_file(file), before + "extra.int\n" + number + ".int\n");
  // Read again, the list has both new entries.
  const int size = scr_list_size();
  scr_exit();
  ASSERT_EQ(scr_init(), 0) << debug_.text();
  EXPECT_EQ(scr_list_size(), size + 2);
  EXPECT_EQ(scr_list_find("extra"), size);
  EXPECT_EQ(scr_list_find(number), size + 1);
}

TEST_F(Scripts, CountsOfRecordsAndBlocksByType) {
  struct Case {
    int records;
    int blocks;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {33, 3}};
  for (const Case& c : cases) {
    scr_remove_all();
    for (int i = 0; i < c.records; ++i) make_script(kScriptItem, probe_index_);
    EXPECT_EQ(scr_type_count(kScriptItem), c.records);
    EXPECT_EQ(scr_type_count_blocks(kScriptItem), c.blocks) << c.records;
    EXPECT_EQ(scr_type_count(kScriptTime), 0);
    EXPECT_EQ(scr_type_count_blocks(kScriptTime), 0);
  }
  // Removing the one record of the last block frees the block.
  scr_remove(scr_at(kScriptItem, 32)->sid);
  EXPECT_EQ(scr_type_count_blocks(kScriptItem), 2);
  // The player's record is the one critter record.
  EXPECT_EQ(scr_type_count(kScriptCritter), 1);
  EXPECT_EQ(scr_type_count_blocks(kScriptCritter), 1);
  for (int bad : {-1, static_cast<int>(kScriptTypeCount), 255}) {
    EXPECT_EQ(scr_type_count(bad), 0) << bad;
    EXPECT_EQ(scr_type_count_blocks(bad), 0) << bad;
    EXPECT_EQ(scr_next_number(bad), -1) << bad;
  }
}

TEST_F(Scripts, NextNumbersSkipTakenOnesAndRunOut) {
  // Looking does not take the number.
  EXPECT_EQ(scr_next_number(kScriptTime), 0);
  EXPECT_EQ(scr_next_number(kScriptTime), 0);
  const int first = make_script(kScriptTime, probe_index_);
  EXPECT_EQ(first, kScriptTime << 24);
  // A record that holds the counter's next number (as one loaded from a
  // map may) is skipped.
  Script* script = nullptr;
  scr_ptr(make_script(kScriptTime, probe_index_), &script);
  script->sid = (kScriptTime << 24) | 2;
  scripts_detail::forget_record_index(kScriptTime);  // as a load does
  EXPECT_EQ(scr_next_number(kScriptTime), 3);
  EXPECT_EQ(make_script(kScriptTime, probe_index_), (kScriptTime << 24) | 3);
  // The search stops at number 32000: when that one is taken too, no new
  // record can be made and no block is added.
  scripts_detail::script_lists[kScriptTime].next_number = 31999;
  scr_ptr(first, &script);
  script->sid = (kScriptTime << 24) | 31999;
  scripts_detail::forget_record_index(kScriptTime);
  scr_ptr(make_script(kScriptTime, probe_index_), &script);
  EXPECT_EQ(script->sid, (kScriptTime << 24) | 32000);
  // Past it the counter's own number is taken or not.
  EXPECT_EQ(scr_next_number(kScriptTime), -1);
  scripts_detail::script_lists[kScriptTime].next_number = 32001;
  EXPECT_EQ(scr_next_number(kScriptTime), 32001);
  scripts_detail::script_lists[kScriptTime].next_number = 31999;
  EXPECT_EQ(scr_next_number(kScriptTime), -1);
  int sid = -1;
  EXPECT_EQ(scr_new(&sid, kScriptTime), -1);
  EXPECT_EQ(scr_type_count(kScriptTime), 4);
  EXPECT_EQ(scr_type_count_blocks(kScriptTime), 1);
}

// Records change places as others go (the last fills the gap) and blocks
// are freed; every sid still finds its own record, a removed one none. A
// map that holds one sid twice finds the first in list order, and the
// second once the first has gone.
TEST_F(Scripts, RecordsFoundBySidThroughRemovalsAndRepeatedSids) {
  std::vector<int> live;
  for (int i = 0; i < 70; ++i) live.push_back(make_script(kScriptItem, probe_index_));
  std::vector<int> gone;
  for (size_t step = 0; live.size() > 5; step += 7) {
    const size_t at = step % live.size();
    ASSERT_EQ(scr_remove(live[at]), 0);
    gone.push_back(live[at]);
    live.erase(live.begin() + long(at));
    Script* script = nullptr;
    for (int sid : live) {
      ASSERT_EQ(scr_ptr(sid, &script), 0) << sid;
      ASSERT_EQ(script->sid, sid);
    }
    for (int sid : gone) ASSERT_EQ(scr_ptr(sid, &script), -1) << sid;
  }
  EXPECT_EQ(scr_type_count(kScriptItem), 5);
  EXPECT_EQ(scr_type_count_blocks(kScriptItem), 1);
  // New records after the removals are found too.
  const int added = make_script(kScriptItem, probe_index_);
  Script* script = nullptr;
  ASSERT_EQ(scr_ptr(added, &script), 0);
  EXPECT_EQ(script->sid, added);

  ASSERT_EQ(scr_clear_dude_script(), 0);
  std::vector<sample::ScriptEntry> lists[5];
  for (int i = 0; i < 20; ++i) {
    sample::ScriptEntry guard = entry(kScriptCritter << 24 | (i % 18), index_of("vlguard"));
    guard.word18 = i;
    lists[kScriptCritter].push_back(guard);
  }
  sample::write_file(dir_.path() / "twice", sample::script_section(lists));
  ASSERT_EQ(scr_load_file(dir_.path() / "twice"), 0) << debug_.text();
  ASSERT_EQ(scr_ptr(kScriptCritter << 24 | 1, &script), 0);
  EXPECT_EQ(script->word18, 1);
  ASSERT_EQ(scr_remove(kScriptCritter << 24 | 1), 0);
  ASSERT_EQ(scr_ptr(kScriptCritter << 24 | 1, &script), 0);
  EXPECT_EQ(script->word18, 19);
  ASSERT_EQ(scr_ptr(kScriptCritter << 24 | 17, &script), 0);
  EXPECT_EQ(script->word18, 17);
}

TEST_F(Scripts, RemoveIgnoreTakesKeptRecordsToo) {
  const int kept = make_script(kScriptItem, probe_index_);
  Script* script = nullptr;
  scr_ptr(kept, &script);
  script->flags |= kScriptKeep;
  EXPECT_EQ(scr_remove(kept), 0);
  EXPECT_EQ(scr_ptr(kept, &script), 0);
  EXPECT_EQ(scr_remove_ignore(kept), 0);
  EXPECT_EQ(scr_ptr(kept, &script), -1);
  EXPECT_EQ(scr_remove_ignore(kept), -1);
  EXPECT_EQ(scr_remove_ignore(-1), -1);
}

TEST_F(Scripts, SpatialRangeAtAndPastTheRadius) {
  constexpr int kTile = 20100;
  int wide = -1;
  int narrow = -1;
  ASSERT_EQ(scr_new_spatial(&wide, kTile, 1), 0);
  ASSERT_EQ(scr_new_spatial(&narrow, kTile, 2), 0);
  Script* w = nullptr;
  Script* n = nullptr;
  scr_ptr(wide, &w);
  scr_ptr(narrow, &n);
  EXPECT_EQ(w->area, kTile + (1 << 29));
  EXPECT_EQ(n->radius, 0);
  w->radius = 2;
  for (int direction = 0; direction < 6; ++direction) {
    struct Case {
      const Script* script;
      int distance;
      int elevation;
      int in_range;
    };
    const Case cases[] = {
        {w, 0, 1, 1}, {w, 1, 1, 1}, {w, 2, 1, 1}, {w, 3, 1, 0}, {w, 0, 0, 0},
        {w, 1, 2, 0}, {n, 0, 2, 1}, {n, 1, 2, 0}, {n, 0, 1, 0},
    };
    for (const Case& c : cases) {
      const int tile = tile_in_direction(kTile, direction, c.distance);
      EXPECT_EQ(scr_spatial_in_range(c.script, tile, c.elevation), c.in_range)
          << "direction " << direction << " distance " << c.distance << " elevation " << c.elevation
          << (c.script == w ? " wide" : " narrow");
    }
  }
  // Hexes off the grid, no record and a record that is no trigger area.
  for (int tile : {-1, 40000}) EXPECT_EQ(scr_spatial_in_range(w, tile, 1), 0) << tile;
  EXPECT_EQ(scr_spatial_in_range(nullptr, kTile, 1), 0);
  Script* item = nullptr;
  scr_ptr(make_script(kScriptItem, probe_index_), &item);
  item->area = kTile + (1 << 29);
  EXPECT_EQ(scr_spatial_in_range(item, kTile, 1), 0);
}

TEST_F(Scripts, ScriptUsageDumpCountsTypesAndNamesTheScriptsInUse) {
  make_script(kScriptItem, probe_index_);
  make_script(kScriptItem, probe_index_);
  make_script(kScriptCritter, index_of("vlguard"));
  int trigger = -1;
  ASSERT_EQ(scr_new_spatial(&trigger, 20100, 0), 0);  // no script named yet
  debug_.clear();
  scr_print_script_usage();
  EXPECT_EQ(debug_.text(),
            "\n\n\t<<< SCRIPT DEBUG DUMP >>>\n"
            "\n\t[S_SYSTEM]: 0\n\t[S_SPATIAL]: 1\n\t[S_TIME]: 0\n\t[S_ITEM]: 2\n\t[S_CRITTER]: 2"
            "\n[MAP_USAGE]scripts\\obj_dude.int   [DEST]scripts\\"
            "\n[MAP_USAGE]scripts\\obj_dude.int   [DEST]scripts\\"
            "\n[MAP_USAGE]scripts\\vlguard.int   [DEST]scripts\\"
            "\n[MAP_USAGE]scripts\\probe.int   [DEST]scripts\\");
}
