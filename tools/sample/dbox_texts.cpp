// The texts of the message box and the file dialogs, "game\\DBOX.MSG": the
// captions of the done, yes, no and cancel buttons.
#include "tools/sample/messages.h"

SAMPLE_WRITER(dbox_texts, sample::kRankLoose) {
  return sample::write_msg(
      root, "text\\english\\game\\dbox.msg",
      {{100, "", "Done"}, {101, "", "Yes"}, {102, "", "No"}, {103, "", "Cancel"}});
}
