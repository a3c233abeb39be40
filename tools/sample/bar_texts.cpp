// The texts of the interface bar's indicator boxes, "game\\intrface.msg":
// sneaking, a level to take, addicted, poisoned and irradiated.
#include "tools/sample/messages.h"

SAMPLE_WRITER(bar_texts, sample::kRankLoose) {
  return sample::write_msg(root, "text\\english\\game\\intrface.msg",
                           {{100, "", "QUIET"},
                            {101, "", "NEW LEVEL"},
                            {102, "", "CRAVING"},
                            {103, "", "VENOM"},
                            {104, "", "RAYS"}});
}
