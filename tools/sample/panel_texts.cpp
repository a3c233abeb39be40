// The texts of the skilldex, "game\\skilldex.msg": its title, the close
// button's caption and the short labels of its eight skill buttons.
#include "tools/sample/messages.h"

SAMPLE_WRITER(skilldex_texts, sample::kRankLoose) {
  return sample::write_msg(root, "text\\english\\game\\skilldex.msg",
                           {{100, "", "Skills"},
                            {101, "", "Close"},
                            {102, "", "Sneak"},
                            {103, "", "Tinker"},
                            {104, "", "Steal"},
                            {105, "", "Blasting"},
                            {106, "", "Mend"},
                            {107, "", "Heal"},
                            {108, "", "Devices"},
                            {109, "", "Robots"}});
}
