// The wrist computer's texts and tables: "game\\vexpad.msg" (page titles,
// the alarm menu, greetings, movie names and two datadisks' texts),
// "game\\quests.msg", "data\\quests.txt" and "data\\datadisk.txt", with the
// seeds of their readers' fuzz targets.
//
// The sample's quests and disks hang on global variables 450..455, which
// nothing else sets; the wrist computer's tests set them.
#include <string>
#include <vector>

#include "tools/sample/messages.h"

namespace {

using sample::MsgRecord;

// The numbers of the disks' names and first texts are written out again in kDatadisks (600 with
// 1000, 601 with 1100), so a change here must be made there too.
constexpr int kLongDiskName = 600, kShortDiskName = 601;
constexpr int kLongDiskText = 1000, kShortDiskText = 1100;
// Records per disk, paragraph marks included but not the closing mark. The long disk must stay
// below 100, or its closing mark at 1000 + count would land on the short disk's first record,
// 1100.
constexpr int kLongDiskMessages = 40, kShortDiskMessages = 34;

// Appends one disk's text under consecutive numbers from first on, closing mark included, so a
// disk takes count + 1 records.
void add_disk_text(std::vector<MsgRecord>& out, int first, int count, const char* topic) {
  for (int i = 0; i < count; ++i) {
    // Eleven entries, then a paragraph mark in the twelfth place. For 40 records the marks fall at
    // i = 11, 23 and 35, which are messages 1011, 1023 and 1035. The entry number follows i, so
    // entry 11 is followed by entry 13.
    if (i % 12 == 11) {
      out.push_back({first + i, "", "**END-PAR**"});
    } else {
      out.push_back({first + i, "",
                     std::string(topic) + " log, entry " + std::to_string(i + 1) +
                         ": the readings stay steady."});
    }
  }
  // One past the last text: 1040 for the long disk and 1134 for the short one.
  out.push_back({first + count, "", "**END-DISK**"});
}

// Starts from the fixed records and appends the movie names and both disks' texts, whose numbers
// are computed.
std::vector<MsgRecord> vexpad_records() {
  std::vector<MsgRecord> out = {
      {100, "", "A happy new year!"},
      {101, "", "A day for friends."},
      {102, "", "Watch out for tricks today."},
      {103, "", "The day the clock was wound."},
      {104, "", "Fireworks over the river tonight."},
      {105, "", "Lanterns in every window."},
      {106, "", "A day to give thanks."},
      {107, "", "Lights and songs for the long night."},
      {200, "", "More"},
      {201, "", "Back"},
      {202, "", "Status"},
      {203, "", "Nothing to do yet."},
      {205, "", "Automaps"},
      {206, "", "Archives"},
      {211, "", "Datadisks"},
      {212, "", "of"},
      {214, "", "Done"},
      {215, "", "You cannot rest here: danger is near."},
      {300, "", "Alarm clock"},
      {301, "", "Hit points"},
      {302, "", "Rest ten minutes"},
      {303, "", "Rest thirty minutes"},
      {304, "", "Rest one hour"},
      {305, "", "Rest two hours"},
      {306, "", "Rest three hours"},
      {307, "", "Rest four hours"},
      {308, "", "Rest five hours"},
      {309, "", "Rest six hours"},
      {310, "", "Rest until morning (8:00)"},
      {311, "", "Rest until noon (12:00)"},
      {312, "", "Rest until evening (18:00)"},
      {313, "", "Rest until midnight (0:00)"},
      {314, "", "Rest until healed"},
      {315, "", "Rest until the party is healed"},
      {kLongDiskName, "", "Pump station log"},
      {kShortDiskName, "", "Weather notes"},
  };
  // Place 0 is movie 2, and the fourteen names reach movie 15. The loop below reads exactly that
  // many, so its bounds and this list must change together.
  const char* const kMovieNames[] = {
      "The elder's word", "The suit",         "The failed bargain", "The fall",      "The car",
      "The car yard",     "Time runs out",    "The tanker",         "The citadel",   "The derrick",
      "The first timer",  "The second timer", "The third timer",    "The last timer"};
  // Movie 2 becomes message 502 and movie 15 becomes 515.
  for (int movie = 2; movie <= 15; ++movie)
    out.push_back({500 + movie, "", kMovieNames[movie - 2]});
  add_disk_text(out, kLongDiskText, kLongDiskMessages, "Pump");
  add_disk_text(out, kShortDiskText, kShortDiskMessages, "Weather");
  return out;
}

// The numbers are what the second column of kQuests refers to. Message 101 is one string joined
// from two literals, much longer than its neighbours.
std::vector<MsgRecord> quest_records() {
  return {
      {100, "", "Find the miller's lost ledger somewhere near the old mill."},
      {101, "",
       "Bring fresh water to the market stalls before the dry season comes "
       "and the wells of the lower town run low."},
      {102, "", "Ask the gatekeeper about the road to the east."},
  };
}

// Location (map.msg), description (quests.msg), global variable, display
// and completion thresholds.
constexpr char kQuests[] =
    "# The sample's quests\n"
    "1502, 102, 452, 1, 2\n"
    "1501\t100\t450\t1\t3\n"
    "1501, 101, 451, 1, 2\n"
    "  # an indented comment\n"
    "1501, 103\n";

// Global variable, name and first text message (vexpad.msg).
constexpr char kDatadisks[] =
    "# The sample's datadisks\n"
    "453, 600, 1000\n"
    "454, 601, 1100\n";

}  // namespace

// Writes the two message files, then the two tables, then the fuzz seeds, and stops at the first
// write that fails. The good seeds come from the same constants as the real tables, so they cannot
// drift apart.
SAMPLE_WRITER(vex_texts, sample::kRankLoose) {
  using namespace sample;
  if (!write_msg(root, "text\\english\\game\\vexpad.msg", vexpad_records())) return false;
  if (!write_msg(root, "text\\english\\game\\quests.msg", quest_records())) return false;
  if (!write_file(root / "data" / "quests.txt", std::string(kQuests))) return false;
  if (!write_file(root / "data" / "datadisk.txt", std::string(kDatadisks))) return false;
  const fs::path quests = seed_dir(root, "vex_quests");
  const fs::path disks = seed_dir(root, "vex_datadisks");
  // The bad rows each break the pattern in their own way: four fields instead of five, a variable
  // of -1, one of 99999, a letter for a number, and 99999999999, which is too big for 32 bits.
  // Among the disks there is a row of two fields, a negative variable, and a first message of
  // 2147483600, just 47 below the largest signed 32-bit number, so that counting on from it soon
  // reaches the limit.
  return write_file(quests / "quests.txt", std::string(kQuests)) &&
         write_file(quests / "bad.txt", std::string("1,2,3,4\n5,6,-1,0,0\n7,8,99999,1,1\n"
                                                    "x,1,2,3,4\n99999999999,1,2,3,4\n")) &&
         write_file(disks / "datadisk.txt", std::string(kDatadisks)) &&
         write_file(disks / "bad.txt", std::string("453,600\n-5,1,1\n453,600,2147483600\n"));
}
