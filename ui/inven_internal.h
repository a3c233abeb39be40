// What the inventory modules share: the owner, the slot items and lists a
// screen holds while it is open, the screens' layout, and the moves of the
// own inventory that the screens make on a drop.
#pragma once

#include <cstdint>
#include <string>

struct Object;
struct CacheEntry;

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

// The item menu and the description box ------------------------------------------------

// The open window's pixels and size (null while none is open); its other parts below.
uint8_t* window_buffer(int* width, int* height);
// The owner's picture, turned a step when its time has come.
void turn_picture();
// The own screen's statistics panel (it shares its place with the description box).
void draw_stats_panel();
// The whole window anew (picture, panel, list) while one is open.
void redraw_screen();
// Redraws the other side of a loot or barter window (and barter's offer tables) after an item
// menu's action; null while none is open.
extern void (*redraw_other)();
// A slot's item back into the owner's list (its armour bonuses gone); false when it cannot be
// added (the slot keeps it). An item that left the screen's slots; an item put at the owner's
// feet (it could go nowhere else).
bool slot_back_to_list(Object* item, Object** slot);
void forget_slot_item(Object* item);
void put_at_feet(Object* item);
// The actions the item menu offers for an item in a window type (held in a hand or worn in
// the own screen: in_slot): *actions points to the list; its length.
int menu_actions(Object* item, int type, bool in_slot, const int** actions);
// Carries out an item menu's action on the item of a slot code: 1 drop, 3 look, 6 use,
// 7 unload; anything else does nothing.
void menu_action(int code, int action);

}  // namespace inven

// What the loot and barter screens share with the inventory screen ------------

namespace inven {

// Codes of the other side's rows and picture.
constexpr int kCodeOtherRow = 2000;
constexpr int kCodeOtherPicture = 2501;

// The other side of the loot and barter windows: the holder shown at each level (level 0 the
// target or partner), the first row shown there.
struct OtherSide {
  int level = 0;
  Object* stack[kLevels] = {};
  int first_row[kLevels] = {};
};
extern OtherSide other;
Object* other_holder();

// The window of a type over the owner's list (slot items out), and its end (slot items back).
int window_open(int type);
void window_close();
int window_id();
// The barter window over the conversation's panel window (restored from its pixels at x 80):
// three rows; -1 without a panel window.
constexpr int kBarterWindowY = 290;
constexpr int kBarterWindowW = 480;
constexpr int kBarterWindowH = 180;
constexpr int kBarterRows = 3;
int window_open_barter(int panel_window);
// The own column (its arrows and, in the own screen, the slots): `dragged` the row shown one less.
void draw_own(int first, int dragged);
// Parts of the window: restored from its art, shown, an item's art fitted into a box, the
// quantity over it.
void restore_area(int x, int y, int w, int h);
void show_area(int x, int y, int w, int h);
void draw_item_box(Object* item, int x, int y, int w, int h);
void draw_item_quantity(Object* item, int quantity, int x, int y, bool dragged);
// A text in font 101 at (x, y) of the window, in a 5-bit colour, cut at the window's edge.
void draw_text(int x, int y, const char* text, int color);
// A column of rows of a list, newest first from row `first`, at (x, y): restored, drawn and shown;
// `dragged` the row shown one less, -1 none.
void draw_column(Object* list, int first, int x, int y, int dragged);
// The item's art as the pointer while it is dragged; the screen's arrow when it goes.
struct DragPointer {
  ::CacheEntry* handle = nullptr;
  explicit DragPointer(Object* item);
  DragPointer(const DragPointer&) = delete;
  DragPointer& operator=(const DragPointer&) = delete;
  ~DragPointer();
};
// Until the left button is let go: false when a quit state ended the wait.
bool wait_for_release();
// A picture of an art (its last frame when `last_frame`) in a direction, centred and cut into
// the 60 x 100 box at (x, y) of the window over the box's background.
void draw_picture(int fid, int direction, bool last_frame, int x, int y);
// The same into the 60 x 100 box at (x, y) of another window, over the pixels of a copy of that
// window (as wide and high; null: drawn over what is there), then shown.
void draw_picture_in(int window, const uint8_t* backdrop, int fid, int direction, bool last_frame,
                     int x, int y);
// A button of the window with images of art numbers (padded to the size; a disabled image when
// disabled_art is not -1) and the "ib1" sounds, or a plain slot button with the hover of the
// item slots.
int art_button(int x, int y, int w, int h, int up_art, int down_art, int disabled_art, int key,
               int flags);
void slot_button_at(int x, int y, int w, int h, int code);
// Enables or disables a button; -1 does nothing.
void enable_button(int button, bool on);

}  // namespace inven

namespace inven {

// A text of the screens' message list, read from the file while no screen is open.
std::string message_text(int number);

// The barter screen's state: the partner, the two offer tables and their first shown rows, the
// modifier the conversation gave and the one prices use (with the reaction adjustment).
struct Barter {
  Object* partner = nullptr;
  Object* player_table = nullptr;
  Object* partner_table = nullptr;
  int player_table_first = 0;
  int partner_table_first = 0;
  int modifier = 0;
  int effective = 0;
};
extern Barter barter;
// Where the barter screen's replies and look texts go: the conversation's reply window.
extern void (*barter_reply)(const char* text);

// Codes of the offer tables' rows.
constexpr int kCodePlayerTable = 2300;
constexpr int kCodePartnerTable = 2400;

// Where the open window's look and examine texts go: the reply window in barter, else the
// message monitor.
using TextOutput = void (*)(const char* text);
TextOutput describe_output();

}  // namespace inven
