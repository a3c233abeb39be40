// The texts of the save and load screens, "game\\LSGAME.MSG": titles,
// button labels, slot labels and states, the month names of the details
// panel, the questions and failure boxes, and the monitor's lines after a
// save and a load.
#include <string>
#include <vector>

#include "tools/sample/messages.h"

namespace {

std::vector<sample::MsgRecord> lsgame_records() {
  std::vector<sample::MsgRecord> records = {
      {100, "", "Load a game"},
      {101, "", "Quick load: pick a slot"},
      {102, "", "Save the game"},
      {103, "", "Quick save: pick a slot"},
      {104, "", "Done"},
      {105, "", "Cancel"},
      {106, "", "The saved games cannot be read."},
      {107, "", "Please check that the folder"},
      {108, "", "%s can be read."},
      {109, "", "Save slot"},
      {110, "", "Load slot"},
      {111, "", "- empty -"},
      {112, "", "- damaged -"},
      {113, "", "- older version -"},
      {114, "", "Nothing saved here."},
      {115, "", "This slot is damaged."},
      {116, "", "Saved by an older version."},
  };
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; m++) records.push_back({117 + m, "", kMonths[m]});
  const std::vector<sample::MsgRecord> rest = {
      {130, "", "Describe this save"},
      {131, "", "Save over this slot?"},
      {132, "", "The game could not be saved."},
      {133, "", "The slot is as it was."},
      {134, "", "The game could not be loaded."},
      {135, "", "The slot may be damaged."},
      {136, "", "It was saved by an older version."},
      {140, "", "Game saved."},
      {141, "", "Game loaded."},
  };
  records.insert(records.end(), rest.begin(), rest.end());
  return records;
}

}  // namespace

SAMPLE_WRITER(save_screen_texts, sample::kRankLoose) {
  return sample::write_msg(root, "text\\english\\game\\lsgame.msg", lsgame_records());
}
