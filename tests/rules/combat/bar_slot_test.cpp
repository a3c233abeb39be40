// The interface bar's item slot over the rules: the player's weapon in the
// active hand, its actions as the right button cycles them, the attack combat
// reads, the ammunition column and a weapon the crippled arms cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/anim.h"
#include "game/anim_driver.h"
#include "platform/input.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/combat/combat_fixture.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "support/screen.h"
#include "tools/sample/protos.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/object.h"

namespace rulestest {
namespace {

class BarSlot : public CombatTest {
 protected:
  // A dart pistol in the player's left hand (the bar's active hand at first)
  // with `rounds` loaded (-1 a full magazine); the bar reads the hands again.
  Object* pistol_in_left_hand(int rounds) {
    Object* pistol = make(sample::kSamplePistol);
    obj_disconnect(pistol, nullptr);
    EXPECT_EQ(item_add(obj_dude, pistol, 1), 0);
    pistol->flags |= kObjectInLeftHand;
    item_set_ammo_count(pistol, rounds == -1 ? item_ammo_capacity(pistol) : rounds);
    EXPECT_EQ(intface_update_items(0, -1, -1), 0);
    return pistol;
  }

  // The slot's action as combat reads it: the hit mode and aimed flag, or
  // -1 for reloading.
  static int attack() {
    int mode = -1;
    int aimed = -1;
    if (intface_get_attack(&mode, &aimed) == -1) return -1;
    return mode * 10 + aimed;
  }

  static uint8_t bar_pixel(int x, int y) {
    return win_get_buf(intface_window())[size_t(y) * kBarWidth + size_t(x)];
  }
  // What the screen shows at a point of the bar (its buttons drawn over it).
  static uint8_t shown(int x, int y) {
    const std::string screen = testsupport::screen_with_palette();
    return uint8_t(screen[testsupport::kPaletteBytes + size_t(kBarY + y) * kBarWidth + size_t(x)]);
  }
};

TEST_F(BarSlot, APistolCyclesItsAimAndItsReloadOnlyWhenNotFull) {
  Object* pistol = pistol_in_left_hand(-1);
  ASSERT_GT(item_ammo_capacity(pistol), 1);
  const bool aims = item_aimed_shot_allowed(obj_dude, kHitModeLeftPrimary) != 0;
  EXPECT_EQ(attack(), kHitModeLeftPrimary * 10);
  std::vector<int> full;
  for (int i = 0; i < 3; ++i) {
    intface_cycle_item_action();
    full.push_back(attack());
  }
  // Full, no secondary attack: the primary and its aimed form, never a reload.
  if (aims) {
    EXPECT_EQ(full, (std::vector<int>{1, 0, 1}));
  } else {
    EXPECT_EQ(full, (std::vector<int>{0, 0, 0}));
  }
  // Half empty, the reload comes after the aimed shot.
  intface_invalidate_items();
  item_set_ammo_count(pistol, item_ammo_capacity(pistol) / 2);
  ASSERT_EQ(intface_update_items(0, kItemActionPrimary, -1), 0);
  std::vector<int> half;
  for (int i = 0; i < (aims ? 3 : 2); ++i) {
    intface_cycle_item_action();
    half.push_back(attack());
  }
  EXPECT_EQ(half, aims ? (std::vector<int>{1, -1, 0}) : (std::vector<int>{-1, 0}));
  // The other hand is empty: it kicks.
  intface_toggle_hand(0);
  EXPECT_EQ(attack(), kHitModeKick * 10);
}

TEST_F(BarSlot, TheAmmunitionColumnLightsEverySecondPixelOfItsLevel) {
  constexpr int kX = 463;
  constexpr int kTop = 26;
  Object* pistol = pistol_in_left_hand(0);
  const int capacity = item_ammo_capacity(pistol);
  for (int rounds : {0, capacity / 2, capacity, 1}) {
    item_set_ammo_count(pistol, rounds);
    intface_update_ammo_bar();
    const int level = intface_ammo_level(rounds, capacity) & ~1;
    int lit = 0;
    for (int row = 0; row < 70; ++row) {
      const uint8_t pixel = bar_pixel(kX, kTop + row);
      if (row < 70 - level) {
        EXPECT_EQ(pixel, 14) << rounds << " " << row;
      } else {
        lit += pixel == 196;
      }
    }
    EXPECT_EQ(lit, level / 2) << rounds;
  }
}

TEST_F(BarSlot, AWeaponTheCrippledArmsCannotHoldShowsTheUnusableSlot) {
  Object* pistol = pistol_in_left_hand(1);
  intface_show();
  const uint8_t usable = shown(267 + 2, 26 + 2);
  obj_dude->data.critter.combat.results |=
      kCombatResultCrippledLeftArm | kCombatResultCrippledRightArm;
  ASSERT_NE(item_weapon_blocked_by_arms(pistol), 0);
  ASSERT_EQ(intface_update_items(0, -1, -1), 0);
  CacheEntry* handle = nullptr;
  int w = 0;
  int h = 0;
  const uint8_t* art =
      art_lock_frame_data_size(art_id(kArtInterface, 73, 0, 0, 0), &handle, &w, &h);
  ASSERT_NE(art, nullptr);
  const uint8_t unusable = art[2 * size_t(w) + 2];
  art_unlock(handle);
  EXPECT_NE(unusable, usable);
  EXPECT_EQ(shown(267 + 2, 26 + 2), unusable);
  obj_dude->data.critter.combat.results = 0;
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// The bar forgets an item destroyed while it shows it, and reads the hand
// again: an empty hand that punches.
TEST_F(BarSlot, ADestroyedItemLeavesTheSlot) {
  Object* pistol = pistol_in_left_hand(-1);
  Object* shown_item = nullptr;
  ASSERT_EQ(intface_get_active_item(&shown_item), 0);
  ASSERT_EQ(shown_item, pistol);
  ASSERT_EQ(item_remove(obj_dude, pistol, 1), 0);
  ASSERT_EQ(obj_destroy(pistol, nullptr), 0);
  ASSERT_EQ(intface_get_active_item(&shown_item), 0);
  EXPECT_EQ(shown_item, nullptr);
  intface_toggle_hand(0);
  intface_toggle_hand(0);
  intface_redraw();
  EXPECT_EQ(attack(), kHitModePunch * 10);
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// The indicator boxes above the bar come in box order whatever order the
// states arose in; without any the window goes.
TEST_F(BarSlot, IndicatorBoxesStandInBoxOrder) {
  intface_show();
  auto boxes = [] {
    const int id = win_at_point(5, 365);
    std::string pixels;
    if (id <= 0 || id == intface_window()) return pixels;
    const uint8_t* buf = win_get_buf(id);
    if (buf == nullptr) return pixels;
    const int w = win_width(id);
    for (int y = 0; y < win_height(id); ++y) {
      pixels.append(reinterpret_cast<const char*>(buf) + size_t(y) * size_t(w), 124);
    }
    return pixels;
  };
  for (int flag : {kPlayerFlagSneak, kPlayerFlagLevelUp, kPlayerFlagAddicted})
    critter_player_flag_clear(flag);
  EXPECT_EQ(intface_refresh_indicators(), 0);
  critter_player_flag_set(kPlayerFlagAddicted);
  ASSERT_EQ(intface_refresh_indicators(), 1);
  const std::string addicted_first = boxes();
  ASSERT_FALSE(addicted_first.empty());
  critter_player_flag_clear(kPlayerFlagAddicted);
  critter_player_flag_set(kPlayerFlagLevelUp);
  ASSERT_EQ(intface_refresh_indicators(), 1);
  EXPECT_NE(boxes(), addicted_first);
  critter_player_flag_set(kPlayerFlagSneak);
  critter_player_flag_set(kPlayerFlagAddicted);
  EXPECT_EQ(intface_refresh_indicators(), 3);
  EXPECT_EQ(win_width(win_at_point(5, 365)), 3 * 127);
  EXPECT_EQ(boxes(), addicted_first) << "the addicted box (0) is not first";
  // Hidden by a screen that covers the map, and back.
  EXPECT_EQ(intface_indicators_hide(), 1);
  EXPECT_EQ(boxes(), "");
  EXPECT_EQ(intface_indicators_show(), 0);
  EXPECT_EQ(boxes(), addicted_first);
  for (int flag : {kPlayerFlagSneak, kPlayerFlagLevelUp, kPlayerFlagAddicted})
    critter_player_flag_clear(flag);
  EXPECT_EQ(intface_refresh_indicators(), 0);
  EXPECT_EQ(boxes(), "");
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// 'b' with the world running: the hands change through the player's
// sequence, the bar locked meanwhile and open again after; the other hand's
// empty slot kicks.
TEST_F(BarSlot, AnAnimatedSwapWaitsForThePlayersSequence) {
  pistol_in_left_hand(-1);
  add_bk_process(anim_tick);
  ASSERT_EQ(intface_is_enabled(), 1);
  EXPECT_EQ(intface_toggle_hand(1), 0);
  remove_bk_process(anim_tick);
  EXPECT_EQ(intface_is_enabled(), 1);
  EXPECT_EQ(intface_active_hand(), 1);
  EXPECT_EQ(attack(), kHitModeKick * 10);
  EXPECT_EQ(anim_object_busy(obj_dude), 0);
}

}  // namespace
}  // namespace rulestest
