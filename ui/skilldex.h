// The skilldex: the small modal panel above the interface bar's right end
// from which the player picks one of the eight skills used actively
// (sneaking and the seven used on an object), each shown with the player's
// level in it.
//
// Its texts are "skilldex.msg" of the game text folder (100 the title, 101
// the close button's caption, 102..109 the skills' labels); its art is
// interface art 121 (background), 120 and 119 (a skill button up and down),
// 8 and 9 (the close button up and down) and 170 (the digit strip).
#pragma once

// What skilldex_select gives for each skill button, in panel order.
enum SkilldexChoice : int {
  kSkilldexNone = 0,
  kSkilldexSneaking = 1,
  kSkilldexHandiwork = 2,
  kSkilldexStealing = 3,
  kSkilldexExplosives = 4,
  kSkilldexLightHealing = 5,
  kSkilldexFullHealing = 6,
  kSkilldexDevices = 7,
  kSkilldexRobotRepair = 8,
};
constexpr int kSkilldexButtons = 8;

// The skill (SkillId) of a choice 1..8, -1 for any other.
int skilldex_skill_of(int choice);

// Runs the panel until a choice: 1..8 the chosen skill button, 0 closed
// without a choice (Esc, Enter, the close button, the game's quit state),
// -1 when the panel cannot be opened (logged).
int skilldex_select();
// Opens the panel and stops the world's background work and colour
// cycling: 0, or -1 with everything it took released.
int skilldex_open();
// Removes the panel and restores the world.
void skilldex_close();
