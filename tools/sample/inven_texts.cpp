// The texts of the inventory screens, "game\\inventry.msg": the labels of the
// statistics panel, the hand lines, the weight, and the words the loot,
// barter and number dialogs show.
#include "tools/sample/messages.h"

// The numbers are the keys by which a message is looked up, so reword a text freely but keep its
// number. They run from 0 to 32 without a break and then jump to 50, so a new text should not
// reuse a number already in the list. The writer's result is that of the one file it writes.
SAMPLE_WRITER(inven_texts, sample::kRankLoose) {
  // Message 29 carries a %d for the number of points, so a new wording must keep exactly one, or
  // the number has no place to go. Labels such as 15 to 17, 20, 24 and 30 end in a colon because a
  // value follows them, while the panel's names from 0 to 13 have none.
  return sample::write_msg(root, "text\\english\\game\\inventry.msg",
                           {
                               {0, "", "Might"},
                               {1, "", "Sense"},
                               {2, "", "Grit"},
                               {3, "", "Charm"},
                               {4, "", "Wits"},
                               {5, "", "Agile"},
                               {6, "", "Luck"},
                               {7, "", "Health"},
                               {8, "", "Guard"},
                               {9, "", "Blow"},
                               {10, "", "Beam"},
                               {11, "", "Heat"},
                               {12, "", "Glow"},
                               {13, "", "Burst"},
                               {14, "", "Bare hand"},
                               {15, "", "Hits:"},
                               {16, "", "Reach:"},
                               {17, "", "Load:"},
                               {18, "", "Worn gear, not a tool."},
                               {19, "", "You lack the time to look through your pack."},
                               {20, "", "Load carried:"},
                               {21, "", "HOW MANY?"},
                               {22, "", "ALL"},
                               {23, "", "HOW LONG?"},
                               {24, "", "Fists:"},
                               {25, "", "You cannot take that."},
                               {26, "", "They cannot carry that."},
                               {27, "", "A fair trade. Done."},
                               {28, "", "That is not enough."},
                               {29, "", "You gain %d points for a quiet hand."},
                               {30, "", "Weight:"},
                               {31, "", "That is more than can be carried."},
                               {32, "", "No deal."},
                               {50, "", "There is nothing here to take."},
                           });
}
