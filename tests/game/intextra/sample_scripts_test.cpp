// The sample game scripts act on the world through the built-ins: the
// guard's greeting and timer, the map's visit count and the trigger's
// words and request.
#include "game/intextra_internal.h"
#include "intextra_fixture.h"
#include "tools/sample/game_scripts.h"
#include "world/object_query.h"
#include "world/text_object.h"

namespace builtintest {
namespace {

class SampleScripts : public BuiltinTest {
 protected:
  int make_script(int type, const char* name, Object* owner) {
    int sid = -1;
    EXPECT_EQ(scr_new(&sid, type), 0);
    Script* script = nullptr;
    EXPECT_EQ(scr_ptr(sid, &script), 0);
    script->list_index = sample::sample_script_index(name);
    script->owner = owner;
    if (owner != nullptr) owner->sid = sid;
    return sid;
  }
};

TEST_F(SampleScripts, TheGuardGreetsAndItsTimerChangesTheMap) {
  const int guard = make_script(kScriptCritter, "vlguard", critter_);
  const int start_tile = critter_->tile;
  ASSERT_EQ(exec_script_proc(guard, kScriptProcMapEnter), 0) << debug_.text();
  EXPECT_EQ(text_object_count(), 1) << debug_.text();
  EXPECT_EQ(queue_find(critter_, kQueueScriptTimer), 1);

  // Five game seconds on, the timer fires: a crate where the guard stood,
  // the guard one hex on, and a second text.
  game_time_set(game_time_ticks() + 50);
  queue_process();
  EXPECT_EQ(critter_->tile, tile_in_direction(start_tile, 1, 1));
  bool crate = false;
  for (Object* o = obj_find_first_at_tile(0, start_tile); o != nullptr;
       o = obj_find_next_at_tile()) {
    if (o->pid == sample::kSampleCrate) crate = true;
  }
  EXPECT_TRUE(crate);
  EXPECT_EQ(text_object_count(), 2);
}

TEST_F(SampleScripts, TheMapCountsItsVisitsInAMapVariable) {
  map_script_id = make_script(kScriptSystem, "vlmap", nullptr);
  exec_script_proc(map_script_id, kScriptProcMapEnter);
  exec_script_proc(map_script_id, kScriptProcMapEnter);
  EXPECT_EQ(map_get_global_var(0), 2);
  map_script_id = -1;
}

TEST_F(SampleScripts, TheTriggerSpeaksToItsWalkerAndRequestsAnExplosion) {
  Object* marker = put(sample::kSampleMarker, kMiddle + 60);
  const int trigger = make_script(kScriptCritter, "vltrig", marker);
  ASSERT_EQ(scr_set_objs(trigger, obj_dude, nullptr), 0);
  exec_script_proc(trigger, kScriptProcSpatial);
  EXPECT_EQ(text_object_count(), 1) << debug_.text();
  EXPECT_NE(debug_.text().find("Something clicks underfoot.\n"), std::string::npos);
  EXPECT_NE(scripts_requests() & kRequestExplosion, 0);
  scripts_handle_requests();
  EXPECT_EQ(scripts_requests() & kRequestExplosion, 0);
}

// The generator refuses a script name listed twice (the second would never be found by name);
// the sample's own list has none.
TEST(SampleScriptNames, ANameListedTwiceIsRefused) {
  EXPECT_TRUE(sample::script_names_unique(sample::sample_scripts_lst()));
  std::vector<sample::ScriptsLstLine> lines = sample::sample_scripts_lst();
  ASSERT_GE(lines.size(), 3u);
  lines.push_back({lines[1].name, 0});
  EXPECT_FALSE(sample::script_names_unique(lines));
  EXPECT_TRUE(sample::script_names_unique({{"one", 0}, {"two", 0}}));
}

}  // namespace
}  // namespace builtintest
