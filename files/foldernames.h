// The folder-name cache: each folder's names by their lower-case spelling,
// read once and again only when the folder's modification time changes, so
// that the file layer finds a name's real spelling without searching the
// folder every time.
#pragma once

#include <string>

// Finds the real spelling of `component` inside the folder `dir` (a name as
// the system takes it), whose absolute form `key` names it in the cache.
bool folder_names_find(const char* dir, const std::string& key, const std::string& component,
                       std::string* found);
// Drops the remembered names of the folder `key` (absolute), after a file or
// folder was made there.
void folder_names_forget(const std::string& key);
// Drops every remembered folder.
void folder_names_forget_all();
