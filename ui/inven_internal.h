// What the inventory modules share: the owner, the slot items and lists a
// screen holds while it is open, the screens' layout, and the moves of the
// own inventory that the screens make on a drop.
#pragma once

#include <cstdint>

struct Object;

namespace inven {

struct Slots {
  Object* holder = nullptr;  // the critter the three items belong to; null while no window is open
  Object* left = nullptr;
  Object* right = nullptr;  // the left item too when it is held in both hands
  Object* armor = nullptr;
};

struct Owner {
  Object* object = nullptr;
  int32_t pid = -1;
};

// Window types.
enum WindowType { kWindowOwn, kWindowUseOn, kWindowLoot, kWindowBarter };

constexpr int kLevels = 10;  // the owner and nine containers opened inside each other
constexpr int kRows = 6;

// The own side of an open window: the holder shown at each level, the first row shown there.
struct Lists {
  int type = kWindowOwn;
  int rows = kRows;
  int level = 0;
  Object* stack[kLevels] = {};
  int first_row[kLevels] = {};
  bool explosive_dropped = false;
};

extern Slots slots;
extern Owner owner;
extern Lists lists;
extern bool screen_active;

// The hand whose item the critter shows: the bar's for the player, else the right.
int active_hand(const Object* critter);

// Layout, in window coordinates (the windows stand at kWindowX, and y 0).
constexpr int kWindowX = 80;
constexpr int kSlotW = 64;
constexpr int kSlotH = 48;
constexpr int kHandW = 90;
constexpr int kHandH = 61;
constexpr int kLeftHandX = 154;
constexpr int kRightHandX = 245;
constexpr int kHandY = 286;
constexpr int kArmorX = 154;
constexpr int kArmorY = 183;
constexpr int kPictureW = 60;
constexpr int kPictureH = 100;
// Where the own rows and the own picture stand in a window type.
int list_x(int type);
int list_y(int type);
int picture_x(int type);
int picture_y(int type);

// Event codes of the slots.
constexpr int kCodeRow = 1000;
constexpr int kCodeRightHand = 1006;
constexpr int kCodeLeftHand = 1007;
constexpr int kCodeArmor = 1008;
constexpr int kCodePicture = 2500;

// The holder of the current level.
Object* holder();
int& first_row();

// Takes the owner's three slot items out of its list (they lose their slot flags) into the
// slots, with the lists at level 0 of a window of the type; and puts them back with their flags.
void take_out_slots(Object* owner, int type);
void put_back_slots();
// The item of a slot code, the hand or armour slot holding it (null for rows) and the item's
// holder: a row's stack quantity, 1 for a filled slot, 0 for none.
int from_button(int code, Object** item, Object*** slot, Object** holder);
// The item of a slot (or the whole stack of a row) let go at screen position (x, y): into the
// list, a container there, a weapon there (ammunition), a hand, the armour slot, or the picture
// (the container one level up). What cannot move stays where it was.
void drop_item(Object* item, Object** slot, int row, int quantity, int x, int y);
// The slot of the owner's active hand.
Object** active_slot();
// Opens a container of the own list one level deeper (at most nine); false when it cannot.
bool open_container(Object* container);
// Leaves an opened container; false at level 0.
bool leave_container();
// After a window closes: when an armed explosive was dropped, the critters around the player
// who notice it (a Perception roll) hold the player to blame, and the first asks for a fight.
void check_dropped_explosive();

// The common screen state and the number dialogs ---------------------------------------

// Cursor kinds of the screens.
enum CursorKind { kCursorArrow, kCursorHand, kCursorIcon, kCursorMenu, kCursorBusy, kCursorKinds };

// The number dialogs' window types, after the four screens'.
constexpr int kWindowMoveItems = 4;
constexpr int kWindowSetTimer = 5;
// The most a number dialog or a stack's quantity text shows.
constexpr int kQuantityCap = 99999;

// The common start of every screen (texts, cursors, the world's cycling paused) and its end;
// open_common is -1 when it cannot be set up.
int screen_open();
void screen_close();
// A text of the screens' message list; "" when missing or while no screen is open.
const char* screen_text(int number);
void set_cursor_kind(int kind);
int cursor_kind();
// The number shown over a stack's picture: for ammunition the rounds of the top box and of the
// full boxes below it (the top box not counted while it is dragged), else the count from 2 up
// (one less while one is dragged); capped at kQuantityCap; -1 when nothing is shown.
int shown_quantity(Object* item, int quantity, bool dragged);

}  // namespace inven
