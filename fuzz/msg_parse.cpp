// Fuzz target: the .msg message-file parser, lookups and the bad-word
// filter, read through the file layer from a patch folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/db.h"
#include "files/message.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

Config config;

const fs::path& root() {
  static const fs::path path = fuzzscratch::folder();
  return path;
}

// Runs once per process, and its result is kept in a static. The word list and the language
// settings are in place before badwords_init, which comes last.
bool set_up() {
  fs::create_directories(root() / "data" / "text" / "english");
  fs::create_directories(root() / "data" / "data");
  FILE* words = std::fopen((root() / "data" / "data" / "badwords.txt").c_str(), "wb");
  if (words == nullptr) return false;
  // The empty line between the words gives the word reader a blank entry to handle.
  std::fputs("blarg\ndrat\n\nzounds\n", words);
  std::fclose(words);
  config_init(&config);
  config_set_string(&config, "system", "language", "english");
  config_set_value(&config, "preferences", "language_filter", 1);
  message_set_config(&config);
  if (db_init((root() / "data").c_str(), nullptr, nullptr, 0) != 0) return false;
  return badwords_init() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  // "wb" cuts the file to nothing first, so no bytes of a longer earlier input remain.
  FILE* f = std::fopen((root() / "data" / "text" / "english" / "fuzz.msg").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  MessageList list;
  message_init(&list);
  // The result is not checked: the filter and the lookups also run on what a failed load leaves in
  // the list.
  message_load(&list, "fuzz.msg");
  message_filter(&list);
  MessageListItem item;
  // At most 16 lookups, however many messages were read; an empty list gives none.
  for (int i = 0; i < list.count && i < 16; i++) getmsg(&list, &item, list.items[i].num);
  getmsg(&list, &item, -12345);
  message_exit(&list);
  return 0;
}
