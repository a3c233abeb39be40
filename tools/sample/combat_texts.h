// The combat message list "combat.msg": the critical texts of every kill type and of the
// player. Tests read the same records to know what the file holds.
#pragma once

#include <vector>

#include "tools/sample/messages.h"

namespace sample {

// Every record of the sample's "combat.msg", in number order.
const std::vector<MsgRecord>& sample_combat_texts();

}  // namespace sample
