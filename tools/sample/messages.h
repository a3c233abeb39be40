// Message files (.msg) for the sample data: numbered records
// {number}{audio}{text} under "text\\<language>\\". Other writers may use
// msg_text to make their own files.
#pragma once

#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace sample {

struct MsgRecord {
  int number;
  std::string audio;
  std::string text;
};

// The file form of the records, one per line ("{n}{audio}{text}\n").
std::string msg_text(const std::vector<MsgRecord>& records);

// Writes root/<path> (path with '\' separators, e.g.
// "text\\english\\game\\misc.msg").
bool write_msg(const fs::path& root, const std::string& path,
               const std::vector<MsgRecord>& records);

// The words of "data\\badwords.txt".
const std::vector<std::string>& sample_bad_words();

}  // namespace sample
