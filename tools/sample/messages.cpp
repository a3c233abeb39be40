// Sample message files, the bad-word list, and the patch folder's
// overriding copy of one message file. The fuzz seeds of the .msg parser
// come from the same records.
#include "tools/sample/messages.h"

#include <algorithm>

namespace sample {

namespace {

fs::path native(const fs::path& root, std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return root / path;
}

// The game's general texts. Other modules add their numbers here.
const std::vector<MsgRecord>& misc_records() {
  static const std::vector<MsgRecord> records = {
      {0, "", "Are you sure you want to quit?"},
      {1, "", "Yes"},
      {2, "", "No"},
      {3, "", "Screen picture saved."},
      {4, "", "Done"},
      {5, "", "Quick save done."},
      {6, "", "Cancel"},
      {7, "", "You cannot do that during combat."},
      {8, "", "The screen picture could not be saved."},
      // The main menu's button labels, top to bottom, and its notice line;
      // the premade selection's labels of action and hit points.
      {9, "", "INTRO"},
      {10, "", "NEW"},
      {11, "", "LOAD"},
      {12, "", "OPTIONS"},
      {13, "", "CREDITS"},
      {14, "", "EXIT"},
      {15, "", "Action Points"},
      {16, "", "Hit Points"},
      // The automap's scanner without a motion sensor, and with an empty one.
      {17, "", "You need a motion sensor in your hands to scan."},
      {18, "", "The motion sensor has no charge left."},
      {20, "", "Sample data, made for testing only."},
      // The closing question after the credits of a won game.
      {30, "", "The road goes on. Keep walking it?"},
      {1000, "", "You feel a little queasy."},
      {1001, "", "You feel weak and your skin itches."},
      {1002, "", "Your limbs are heavy and you feel sick."},
      {1003, "", "Your hair falls out and you are very sick."},
      {1004, "", "Your skin peels and every move hurts."},
      {1005, "", "You can hardly stand for the sickness."},
      {1006, "", "The sickness is too much for your body."},
      {1007, "", "That was a heavy dose of rays."},
      {1008, "", "The counter clicks softly."},
      {1009, "", "The counter clicks wildly."},
      {2000, "", "That is too far away."},
      {2001, "", "The lock is jammed."},
      {3000, "", "You feel sick to your stomach."},
      {3001, "", "The venom burns in your veins."},
      {3002, "", "You feel a little better."},
      {3003, "", "The venom has left your body."},
      {4000, "", "The explosive goes off early!"},
      // What a computer-controlled critter is seen doing with an item.
      {5000, "", "takes"},
      {5001, "", "is out of rounds for"},
      {5002, "", "reloads"},
      // The wrist computer's hot key before it has been found.
      {7000, "", "You have no wrist computer yet."},
      {8000, "", "You are carrying too much to run."},
      {8001, "", "%s is carrying too much to run."},
      // Seeing a random encounter on the world map before it sees the party.
      {8500, "", "You see them before they see you: %d experience points."},
      // A member's level: the monitor's line, then the float over it by
      // type and level (9000 + 10 x type + level - 1).
      {9000, "", "%s has grown more able."},
      {9010, "", "%s works the fields faster."},
      {9011, "", "%s mends its own tools."},
      {9020, "", "%s knows the roads."},
  };
  return records;
}

// A file of the file layer itself: the archive copy and the patch folder's
// copy differ, so that the search order shows.
const std::vector<MsgRecord>& archive_records() {
  static const std::vector<MsgRecord> records = {
      {100, "", "From the master archive."},
      {101, "", "Only in the master archive."},
  };
  return records;
}

const std::vector<MsgRecord>& patch_records() {
  static const std::vector<MsgRecord> records = {
      {100, "", "From the patch folder."},
  };
  return records;
}

}  // namespace

std::string msg_text(const std::vector<MsgRecord>& records) {
  std::string out;
  for (const MsgRecord& r : records) {
    out += "{" + std::to_string(r.number) + "}{" + r.audio + "}{" + r.text + "}\n";
  }
  return out;
}

bool write_msg(const fs::path& root, const std::string& path,
               const std::vector<MsgRecord>& records) {
  return write_file(native(root, path), msg_text(records));
}

const std::vector<std::string>& sample_bad_words() {
  static const std::vector<std::string> words = {"blarg", "drat", "zounds"};
  return words;
}

}  // namespace sample

SAMPLE_WRITER(messages, sample::kRankLoose) {
  using namespace sample;
  if (!write_msg(root, "text\\english\\game\\misc.msg", misc_records())) return false;
  if (!write_msg(root, "text\\english\\game\\files.msg", archive_records())) return false;
  // The patch folder "data" overrides the archive's copy.
  if (!write_msg(root, "data\\text\\english\\game\\files.msg", patch_records())) return false;
  std::string words;
  for (const std::string& w : sample_bad_words()) words += w + "\n";
  if (!write_file(native(root, "data\\badwords.txt"), words)) return false;

  fs::path seeds = seed_dir(root, "msg_parse");
  std::string misc = msg_text(misc_records());
  if (!write_file(seeds / "misc.msg", misc)) return false;
  std::string tricky =
      "# a comment between records\n{1}{sound1}{first line\ncontinued}\r\n"
      "{+2}{}{with { inside}\n{-3}{}{negative}\n{2}{}{replaced}\n";
  if (!write_file(seeds / "tricky.msg", tricky)) return false;
  if (!write_file(seeds / "damaged.msg", std::string("{1}{}{fine}\n} {2}{}{after}\n")))
    return false;
  return write_file(seeds / "long.msg", "{7}{}{" + std::string(1024, 'x') + "}\n");
}
