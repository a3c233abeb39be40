#include "rules/skill.h"

#include "files/db.h"
#include "world/proto.h"

// interim: the module has no tables yet, so there is nothing to load.
int skill_init() { return 0; }

// interim: the module keeps no game state yet.
void skill_reset() {}

// interim: the module holds nothing to free yet.
void skill_exit() {}

// interim: the skill points of the block are zeroed here until the skill module is built.
void skill_clear_points(CritterProtoData* data) {
  for (int32_t& points : data->skills) points = 0;
}

namespace {
int32_t skill_save_words[4];
}  // namespace

// interim: the tag skills are held as they were read until the module is built.
int skill_save(XFile* stream) { return db_fwrite_int_count(stream, skill_save_words, 4); }

// interim: the tag skills are held as they were read until the module is built.
int skill_load(XFile* stream) { return db_fread_int_count(stream, skill_save_words, 4); }

namespace {
int32_t skill_use_slot_save_words[54];
}  // namespace

// interim: the skill-use table are held as they were read until the module is built.
int skill_use_slot_save(XFile* stream) {
  return db_fwrite_int_count(stream, skill_use_slot_save_words, 54);
}

// interim: the skill-use table are held as they were read until the module is built.
int skill_use_slot_load(XFile* stream) {
  return db_fread_int_count(stream, skill_use_slot_save_words, 54);
}
