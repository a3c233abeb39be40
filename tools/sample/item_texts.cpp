// The item module's message file "item.msg": drug effects, charged devices
// and loading.
#include <vector>

#include "tools/sample/messages.h"
#include "tools/sample/sample.h"

// Builds the message records in memory and hands them to write_msg in one call, whose result
// becomes the writer's own.
SAMPLE_WRITER(item_texts, sample::kRankLoose) {
  using namespace sample;
  // Numbers are explicit and have gaps (3 to 5, 10 to 50), so a record's place doesn't give its
  // number. Texts 1 and 2 take an integer, then a string.
  const std::vector<MsgRecord> records = {
      {1, "", "You gain %d %s."},
      {2, "", "You lose %d %s."},
      {3, "", "The craving has passed. You feel like yourself again."},
      {5, "", "The %s has no charge left."},
      {6, "", "You switch the %s on."},
      {7, "", "You switch the %s off."},
      {8, "", "The counter reads %d."},
      {9, "", "That has to be carried to be switched on."},
      {10, "", "You feel no different."},
      {50, "", "You have had too much of that for now."},
      {500, "", "There is not enough light to charge it."},
      {600, "", "%s collapses."},
  };
  return write_msg(root, "text\\english\\game\\item.msg", records);
}
