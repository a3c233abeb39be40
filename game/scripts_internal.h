// What the script manager's source files share among themselves.
#pragma once

#include "game/scripts.h"

namespace scripts_detail {

// The records of one type: a chain of blocks, only the last of which may
// hold fewer than 16.
struct ScriptList {
  ScriptBlock* head;
  ScriptBlock* tail;
  int blocks;
  int next_number;
};

extern ScriptList script_lists[kScriptTypeCount];
extern bool scripts_enabled;
extern bool critters_enabled;
extern bool game_scripts_initialised;
extern bool spatials_enabled;

Script* find_record(int sid);
// After records of a type changed places other than by scr_new and
// scr_remove, or a record's sid was written other than by scr_new.
void forget_record_index(int type);
void free_blocks(ScriptList* list);

}  // namespace scripts_detail

// "scripts.lst": read, count the lines (emptying the five lists).
int scr_list_load();
int scr_list_count();
