// The sample configuration "vorlane2.cfg": every section and key of the
// game's configuration with its default, and fuzz seeds for the
// configuration parser.
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace {

// One row of the written file. The value is kept as text and goes out exactly as typed here, so
// "3.500000" keeps its trailing zeros. The members only point at string literals, so a row owns
// nothing and is cheap to hold.
struct Setting {
  const char* section;
  const char* key;
  const char* value;
};

// The game's keys. Modules that read further keys add them here.
const std::vector<Setting>& settings() {
  // Rows of one section must stay next to each other: config_text() starts a heading whenever the
  // section differs from the row before, so a row added away from its group would give that
  // section a second heading. The list is built on the first call and lives until the program
  // ends, which keeps the returned reference valid.
  static const std::vector<Setting> list = {
      {"system", "executable", "game"},
      {"system", "master_dat", "master.dat"},
      {"system", "master_patches", "data"},
      {"system", "critter_dat", "critter.dat"},
      {"system", "critter_patches", "data"},
      {"system", "language", "english"},
      {"system", "scroll_lock", "0"},
      {"system", "interrupt_walk", "1"},
      {"system", "art_cache_size", "8"},
      {"system", "color_cycling", "1"},
      {"system", "hashing", "1"},
      {"system", "splash", "0"},
      {"system", "free_space", "20480"},
      {"preferences", "game_difficulty", "1"},
      {"preferences", "combat_difficulty", "1"},
      {"preferences", "violence_level", "3"},
      {"preferences", "target_highlight", "2"},
      {"preferences", "item_highlight", "1"},
      {"preferences", "combat_looks", "0"},
      {"preferences", "combat_messages", "1"},
      {"preferences", "combat_taunts", "1"},
      {"preferences", "language_filter", "0"},
      {"preferences", "running", "0"},
      {"preferences", "subtitles", "0"},
      {"preferences", "combat_speed", "0"},
      {"preferences", "player_speedup", "0"},
      {"preferences", "text_base_delay", "3.500000"},
      {"preferences", "text_line_delay", "1.399994"},
      {"preferences", "brightness", "1.000000"},
      {"preferences", "mouse_sensitivity", "1.000000"},
      {"sound", "initialize", "1"},
      {"sound", "device", "-1"},
      {"sound", "port", "-1"},
      {"sound", "irq", "-1"},
      {"sound", "dma", "-1"},
      {"sound", "sounds", "1"},
      {"sound", "music", "1"},
      {"sound", "speech", "1"},
      {"sound", "master_volume", "22281"},
      {"sound", "music_volume", "22281"},
      {"sound", "sndfx_volume", "22281"},
      {"sound", "speech_volume", "22281"},
      {"sound", "cache_size", "448"},
      {"sound", "music_path1", "sound\\music\\"},
      {"sound", "music_path2", "sound\\music2\\"},
      {"debug", "mode", "environment"},
      {"debug", "show_tile_num", "0"},
      {"debug", "show_script_messages", "0"},
      {"debug", "show_load_info", "0"},
      {"debug", "output_map_data_info", "0"},
      {"mapper", "override_librarian", "0"},
      {"mapper", "librarian", "0"},
      {"mapper", "use_art_not_protos", "0"},
      {"mapper", "rebuild_protos", "0"},
      {"mapper", "fix_map_objects", "0"},
      {"mapper", "fix_map_inventory", "0"},
      {"mapper", "ignore_rebuild_errors", "0"},
      {"mapper", "show_pid_numbers", "0"},
      {"mapper", "save_text_maps", "0"},
      {"mapper", "run_mapper_as_game", "0"},
      {"mapper", "default_f8_as_game", "1"},
      {"mapper", "sort_script_list", "0"},
  };
  return list;
}

// Makes one pass over the rows in table order. The first two give "[system]", "executable=game"
// and "master_dat=master.dat", each on its own line ending in a bare newline.
std::string config_text() {
  std::string out;
  const char* section = "";
  for (const Setting& s : settings()) {
    // Compares the characters through std::string; comparing the two pointers would test
    // addresses, and equal literals need not share one.
    if (std::string(section) != s.section) {
      // The section is still empty at the first row, so the blank line separates sections without
      // opening the file.
      if (*section != '\0') out += "\n";
      section = s.section;
      out += "[" + std::string(section) + "]\n";
    }
    // Nothing is escaped or quoted: the music paths are written with single backslashes, the last
    // one right before the newline.
    out += std::string(s.key) + "=" + s.value + "\n";
  }
  return out;
}

}  // namespace

// Stops at the first write that fails and returns false, leaving the later files unwritten.
SAMPLE_WRITER(config_file, sample::kRankLast) {
  std::string text = config_text();
  if (!sample::write_file(root / "vorlane2.cfg", text)) return false;
  sample::fs::path seeds = sample::seed_dir(root, "config_parse");
  if (!sample::write_file(seeds / "vorlane2.cfg", text)) return false;
  // One seed mixes the awkward forms: a key ahead of any heading, one CRLF line among LF ones,
  // spaces inside a heading and around a key and value, separators and brackets within values, a
  // line with no equals sign, and two keys that differ only in case.
  std::string tricky =
      "early=before any section\n"
      "[ spaced section ]\r\n"
      "  key one  =  value one  ; comment\n"
      "list=1,2,3,4\n"
      "semi=a;b\n"
      "brackets=x[y]z\n"
      "noequals\n"
      "[Other]\nKEY=1\nkey=2\n";
  return sample::write_file(seeds / "tricky.cfg", tricky);
}
