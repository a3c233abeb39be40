// Fuzz target: the configuration file parser, typed getters, the
// command-line form and writing back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/config.h"
#include "scratch.h"

namespace {

std::string scratch(const char* what) { return fuzzscratch::file(std::string("config") + what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in_path = scratch(".cfg");
  static const std::string out_path = scratch(".out");
  // The exit handler is registered after both paths are built, so it runs before their destructors
  // and can still read them.
  static const bool cleanup = [] {
    std::atexit([] {
      std::remove(in_path.c_str());
      std::remove(out_path.c_str());
    });
    return true;
  }();
  (void)cleanup;
  FILE* f = std::fopen(in_path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  config_reset_current_section();
  Config config;
  if (!config_init(&config)) return 0;
  config_load(&config, in_path.c_str(), 0);

  // Command-line words: the input split at zero bytes and line feeds.
  std::vector<std::string> words(1);
  // The list starts with one empty word, so empty input still gives one argument. Each separator
  // opens another word: a, two line feeds and b give "a", "" and "b". Opening word 64 ends the
  // loop, so that word stays empty and the rest of the input is dropped.
  for (size_t i = 0; i < size && words.size() < 64; i++) {
    char c = char(data[i]);
    if (c == '\0' || c == '\n') {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  std::vector<char*> argv;
  // The pointers lead into the strings themselves, so words must not change until the parser has
  // returned.
  for (std::string& w : words) argv.push_back(w.data());
  config_cmd_line_parse(&config, int(argv.size()), argv.data());

  for (int s = 0; s < config.count; s++) {
    const char* section = config.entries[s].key;
    AssocArray* keys = static_cast<AssocArray*>(config.entries[s].datum);
    for (int k = 0; k < keys->count && k < 16; k++) {
      const char* key = keys->entries[k].key;
      int v;
      int values[4];
      double d;
      char* text;
      config_get_value(&config, section, key, &v);
      config_get_values(&config, section, key, values, 4);
      config_get_double(&config, section, key, &d);
      config_get_string(&config, section, key, &text);
    }
  }
  // What is written is the state after both the file and the command line. The reload is not
  // compared with it.
  config_save(&config, out_path.c_str(), 0);
  Config again;
  if (config_init(&again)) {
    config_load(&again, out_path.c_str(), 0);
    config_exit(&again);
  }
  config_exit(&config);
  return 0;
}
