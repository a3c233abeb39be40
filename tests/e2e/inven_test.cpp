// A person uses the inventory screen of the real program: 'i' opens it over
// the map with the kit the temple's map script gives (a dart pistol, darts,
// a padded coat and a satchel holding a tonic), the pistol is dragged into
// the right hand and the coat onto the armour slot, the satchel is opened
// with the item cursor and left again by the picture.
#include <gtest/gtest.h>

#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/protos.h"

namespace {

// create_object(pid, tile 0, elevation 0, no script) into the holder on the stack.
std::string create_into_stacked_holder(int pid) {
  return "  push " + std::to_string(pid) +
         "\n  push 0\n  push 0\n  push -1\n  op 0x80B7\n  op 0x80D8\n";
}

std::string give_player(int pid) { return "  op 0x80BF\n" + create_into_stacked_holder(pid); }

void give_the_kit(const testsupport::GameRun& game) {
  using namespace sample;
  std::string body = give_player(kSamplePistol) + give_player(kSampleDarts) +
                     give_player(kSampleCoat) + give_player(kSampleSatchel);
  // The player's satchel (obj_carrying_pid_obj) gets a tonic.
  body += "  op 0x80BF\n  push " + std::to_string(kSampleSatchel) + "\n  op 0x810D\n" +
          create_into_stacked_holder(kSampleTonic);
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, body));
}

// Screen positions of the own list's rows (newest first) and the slots.
// A row's middle, as a move to it.
std::string to_row(int row) { return "move 156 " + std::to_string(35 + 48 * row + 24); }
constexpr const char* kRightHand = "move 370 316";
constexpr const char* kArmour = "move 279 213";
constexpr const char* kPicture = "move 286 87";

}  // namespace

// The screen opens on the list (satchel, coat, darts, pistol from the top), the empty slots and
// the statistics; the pistol goes into the right hand (its damage and load in the panel), the
// coat onto the armour slot (the armour class and the resistances grow); Esc closes the screen
// over the map.
TEST(Inventory, AWeaponDraggedToTheHandAndArmourToItsSlot) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(give_the_kit(game));
  auto screens = e2e::new_game_screens(game, {{9000, "I"},
                                              {9500, "dump"},
                                              {9600, to_row(3)},
                                              {9700, "button 1 down"},
                                              {9800, "move 300 300"},
                                              {9900, kRightHand},
                                              {10000, "button 1 up"},
                                              {10300, "dump"},
                                              {10400, to_row(1)},
                                              {10500, "button 1 down"},
                                              {10600, "move 250 200"},
                                              {10700, kArmour},
                                              {10800, "button 1 up"},
                                              {11100, "dump"},
                                              {11200, "Escape"},
                                              {12700, "dump"}});
  ASSERT_EQ(screens.size(), 4u);
  e2e::expect_screen("inven_open", screens[0]);
  e2e::expect_screen("inven_weapon_in_hand", screens[1]);
  e2e::expect_screen("inven_armour_worn", screens[2]);
  e2e::expect_screen("inven_closed", screens[3]);
}

// A right click turns the cursor into the item hand; the button held on the satchel opens the
// item menu (look, use, drop, cancel), the pointer drawn down a row highlights use, and letting
// go opens the satchel (its tonic alone in the list, the picture and panel the satchel's); a
// click on the picture goes back out.
TEST(Inventory, AContainerOpenedAndLeftByThePicture) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(give_the_kit(game));
  auto screens = e2e::new_game_screens(game, {{9000, "I"},
                                              {9400, to_row(0)},
                                              {9500, "button 2 down"},
                                              {9550, "button 2 up"},
                                              {9700, "button 1 down"},
                                              {10100, "dump"},
                                              {10200, "move 156 " + std::to_string(59 + 12)},
                                              {10400, "dump"},
                                              {10500, "button 1 up"},
                                              {10900, "dump"},
                                              {11000, kPicture},
                                              {11100, "button 1 down"},
                                              {11150, "button 1 up"},
                                              {11500, "dump"},
                                              {11600, "Escape"}});
  ASSERT_EQ(screens.size(), 4u);
  e2e::expect_screen("inven_menu_open", screens[0]);
  e2e::expect_screen("inven_menu_use", screens[1]);
  e2e::expect_screen("inven_satchel_open", screens[2]);
  e2e::expect_screen("inven_satchel_left", screens[3]);
}

// A click with the item hand shows the item's description in the panel's place: its name, the
// rule, its examine text and its weight.
TEST(Inventory, AClickDescribesTheItem) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(give_the_kit(game));
  auto screens = e2e::new_game_screens(game, {{9000, "I"},
                                              {9400, to_row(1)},
                                              {9500, "button 2 down"},
                                              {9550, "button 2 up"},
                                              {9700, "button 1 down"},
                                              {9750, "button 1 up"},
                                              {10100, "dump"},
                                              {10200, "Escape"}});
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("inven_coat_described", screens[0]);
}

// Five tonics in one stack: the button held on them opens the item menu, the pointer drawn down
// two rows highlights drop, letting go asks how many; "3" typed and Enter drop three of them
// (two left in the list), and on the map, the player stepped aside after closing, they lie
// where the player stood.
TEST(Inventory, ThreeOfAStackOfFiveDroppedThroughTheItemMenu) {
  testsupport::GameRun game;
  using namespace sample;
  std::string body;
  for (int i = 0; i < 5; ++i) body += give_player(kSampleTonic);
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, body));
  auto screens = e2e::new_game_screens(game, {{9000, "I"},
                                              {9400, to_row(0)},
                                              {9500, "button 2 down"},
                                              {9550, "button 2 up"},
                                              {9700, "button 1 down"},
                                              {10100, "move 156 " + std::to_string(59 + 12)},
                                              {10300, "move 156 " + std::to_string(59 + 24)},
                                              {10500, "dump"},
                                              {10600, "button 1 up"},
                                              {10900, "32"},  // the scan code of 3
                                              {11100, "dump"},
                                              {11200, "Return"},
                                              {11500, "dump"},
                                              {11600, "Escape"},
                                              {12800, "move 400 260"},
                                              {13000, "button 1 down"},
                                              {13050, "button 1 up"},
                                              {15000, "dump"}});
  ASSERT_EQ(screens.size(), 4u);
  e2e::expect_screen("inven_menu_drop", screens[0]);
  e2e::expect_screen("inven_quantity_three", screens[1]);
  e2e::expect_screen("inven_two_left", screens[2]);
  e2e::expect_screen("inven_three_on_the_map", screens[3]);
}
