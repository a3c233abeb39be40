// Sample script of the script dialogue, as assembler text: a conversation
// at a ferry pier of three replies and a nested level.
#pragma once

#include <string>

namespace sample {

// "talk.int": sets the sample pointer as the mouse cursor, opens a level
// with the replies
//   0 "greeting" (titled "The ferry"): "Where does it go?" goes to "route",
//     "Is there anyone else to ask?" runs ask_clerk, "Goodbye." runs leave;
//   1 "route": one option, "Thank you.", going back to "greeting";
//   2 "harbour": "Back to the start." goes to "greeting", "Goodbye." runs leave;
// and runs it. ask_clerk opens a nested level of one unnamed reply whose one
// option runs clerk_done, runs it, then goes to "harbour". Each procedure
// appends its digit to global 0 (ask_clerk 1 before and 3 after its level,
// clerk_done 2, leave 4, the start 5 once the conversation is over), and
// global 1 gets the resume position.
std::string talk_script_source();

// Procedure indexes of talk.int.
constexpr int kTalkAskClerk = 1;
constexpr int kTalkClerkDone = 2;
constexpr int kTalkLeave = 3;

}  // namespace sample
