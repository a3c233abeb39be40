// The barter screen inside a conversation: the player's and the partner's
// lists with the two offer tables between them, the price of the partner's
// offer, the judgement of an offer and the exchange, and the drags between
// the lists and the tables.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "files/textfmt.h"
#include "game/game_input.h"
#include "game/main.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/gdialog.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "ui/monitor.h"
#include "world/object.h"

namespace inven {

// The state of the barter in progress: both tables, the partner and the modifiers. It is reset on
// opening and closing, and the price and drawing functions read it instead of taking all of it as
// arguments.
Barter barter;
// The judgement's replies go through this pointer, so they can be sent elsewhere than the
// conversation's reply window.
void (*barter_reply)(const char* text) = gdialogDisplayText;

}  // namespace inven

namespace {

using namespace inven;

constexpr int kMsgCannotTake = 25;
constexpr int kMsgCannotGive = 26;
constexpr int kMsgDone = 27;
constexpr int kMsgNotEnough = 28;
constexpr int kMsgWeight = 30;
constexpr int kMsgTooHeavy = 31;
constexpr int kMsgMemberTooHeavy = 32;

constexpr int kPerkMasterTrader = 17;
constexpr int kPerkDiscount = 25;
// Added to both barter skills before they are divided, which damps the effect of a skill gap:
// skills of 80 and 40 give 240 / 200 = 1.2 rather than 2.
constexpr int kSkillBase = 160;
// The reaction bands' adjustment of the modifier: bad, neutral, good.
constexpr int kReactionAdjustment[] = {25, 0, -15};
// Stands in for a negative percentage, so that strong discounts cannot turn the price of goods
// negative.
constexpr float kPercentFloor = 0.01f;
constexpr int32_t kPidHiddenHolder = 467;

// Layout of the barter window (window coordinates) and the drop places (screen coordinates).
constexpr int kListY = 35;
// The x positions here are relative to the barter window. Drop places are compared with the
// pointer on the screen and need kScreenX added.
constexpr int kPartnerListX = 395;
constexpr int kPlayerTableX = 165;
constexpr int kPartnerTableX = 250;
constexpr int kTableY = 20;
constexpr int kTotalGap = 24;
constexpr int kScreenX = kWindowX;
constexpr int kScreenY = kBarterWindowY;
constexpr int kWhite = color_rgb555(31, 31, 31);

// The pictures, in the conversation's panel window beside the barter window: the player facing
// the partner, the partner as it stands.
constexpr int kOwnPictureX = 15;
constexpr int kPartnerPictureX = 560;
constexpr int kPictureY = 25;
constexpr int kFacingPartner = 3;

// The panel window and its pixels as the barter began, the pictures' background.
int panel = -1;
// Empty when the panel's pixels could not be had; the pictures are then drawn with a null
// backdrop.
std::vector<uint8_t> panel_backdrop;

// What the partner does not offer for trade. These items are out of the partner's inventory while
// the screen is open, so withhold and give_back must come in pairs.
struct Withheld {
  Object* armor = nullptr;
  Object* right = nullptr;
  Object* weapon = nullptr;  // the first weapon of a partner outside the party without one
  Object* hidden = nullptr;
};
Withheld withheld;

// Runs when an object is destroyed and clears each pointer kept here to it. A null partner or
// table then ends the loop of inven_open_barter on its next test, and give_back sees that the
// partner is gone.
void forget(Object* object) {
  for (Object** held : {&withheld.armor, &withheld.right, &withheld.weapon, &withheld.hidden}) {
    if (*held == object) *held = nullptr;
  }
  for (Object** held : {&barter.partner, &barter.player_table, &barter.partner_table}) {
    if (*held == object) *held = nullptr;
  }
}

void listen() {
  // The static initialiser registers the listener on the first barter only; later calls do
  // nothing.
  static const bool listening = obj_add_destroy_listener(forget) == 0;
  (void)listening;
}

bool in_party(Object* critter) { return critter != nullptr && partyMemberIsInParty(critter) != 0; }

// Negative when the critter already carries more than its limit; then even an empty table,
// weighing 0, is too heavy.
int64_t room_of(Object* critter) {
  return int64_t(stat_get_value(critter, kStatCarryWeight)) - item_total_weight(critter);
}

void reply(int number) { barter_reply(message_text(number).c_str()); }

int adjustment(Object* partner) {
  const int band = reaction_band(reaction_get(partner));
  // A band outside the table leaves the modifier as it is. A bad reaction makes the partner's
  // goods dearer by 25 points, a good one cheaper by 15.
  return band >= 0 && band < int(std::size(kReactionAdjustment)) ? kReactionAdjustment[band] : 0;
}

bool inside(int x, int y, int ulx, int uly, int w, int h) {
  // The right and lower edges are outside, so neighbouring areas never both claim a pixel.
  return x >= ulx && x < ulx + w && y >= uly && y < uly + h;
}

// The quantity of that object in the holder's list, 0 when absent.
int quantity_in(Object* holder, Object* item) {
  if (holder == nullptr) return 0;
  for (int i = 0; i < holder->inventory_count; ++i) {
    if (holder->inventory[i].item == item) return holder->inventory[i].quantity;
  }
  return 0;
}

// A drag from a column's row let go on a drop column (screen x): one item, or as many of a stack
// as the number dialog answers, moves there with item_move_force; false when not let go there,
// cancelled or refused.
bool drag_stack(Object* item, int quantity, int row, int first, int from_x, int from_y,
                Object* from, Object* to, int drop_x, int refused_message) {
  // Tables and partner can be cleared by forget, so a drag may arrive with no list to take from or
  // give to.
  if (item == nullptr || from == nullptr || to == nullptr) return false;
  // The stack as the list holds it.
  quantity = quantity_in(from, item);
  // The item is no longer in that list, so there is nothing to drag.
  if (quantity == 0) return false;
  // A stack is redrawn with the dragged row marked, which shows it one less. A single item has its
  // whole slot painted over with the background, as if it had been lifted out.
  if (quantity > 1) {
    draw_column(from, first, from_x, from_y, row);
  } else if (row >= 0 && row < lists.rows) {
    restore_area(from_x, from_y + kSlotH * row, kSlotW, kSlotH);
    show_area(from_x, from_y + kSlotH * row, kSlotW, kSlotH);
  }
  DragPointer pointer(item);
  gsound_play_sfx_file("ipickup1");
  const bool released = wait_for_release();
  gsound_play_sfx_file("iputdown");
  // The wait ended without the button coming up; the item has not been moved yet, so returning
  // leaves it where it was.
  if (!released) return false;
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  if (!inside(x, y, drop_x, kScreenY + kTableY, kSlotW, kSlotH * lists.rows)) return false;
  // Only a stack asks for a number. A cancelled dialog answers -1, which the next test turns into
  // no move.
  const int count = quantity > 1 ? inven_quantity_dialog(kWindowMoveItems, item, quantity) : 1;
  if (count < 1) return false;
  if (item_move_force(from, to, item, count) == 0) return true;
  monitor_print(screen_text(refused_message));
  return false;
}

// The two pictures in the panel window: the partner's side shows an opened container.
void draw_pictures() {
  // No panel is set outside a barter, so a redraw then leaves the pictures alone.
  if (panel == -1) return;
  const uint8_t* backdrop = panel_backdrop.empty() ? nullptr : panel_backdrop.data();
  draw_picture_in(panel, backdrop, inven_update_owner_fid(), kFacingPartner, false, kOwnPictureX,
                  kPictureY);
  // An opened container takes the partner's place in the picture; with nobody to show, fid -1 is
  // passed.
  Object* shown = other_holder();
  draw_picture_in(panel, backdrop, shown != nullptr ? shown->fid : -1,
                  shown != nullptr ? shown->rotation : 0, true, kPartnerPictureX, kPictureY);
}

// The partner's column and both tables.
void redraw_partner_side() {
  draw_column(other_holder(), other.first_row[other.level], kPartnerListX, kListY, -1);
  inven_draw_barter_tables(window_id(), barter.player_table, barter.partner_table, -1);
  draw_pictures();
}

void redraw_all() {
  draw_own(first_row(), -1);
  redraw_partner_side();
}

// Has to run before the partner's list is drawn or traded from. Worn armour and the right hand's
// item are taken out, then the hidden items go to a holder object made for the purpose.
void withhold(Object* partner) {
  withheld = Withheld{};
  if (Object* armor = inven_worn_armor(partner); armor != nullptr) {
    withheld.armor = armor;
    item_remove(partner, armor, 1);
  }
  if (Object* right = inven_item_in_right_hand(partner); right != nullptr) {
    withheld.right = right;
    item_remove(partner, right, 1);
  } else if (!in_party(partner)) {
    // A partner outside the party with an empty right hand keeps back the first weapon found. A
    // party member does not, so all weapons except the one in hand can be traded.
    int position = -1;
    if (Object* weapon = inven_find_type(partner, kItemTypeWeapon, &position); weapon != nullptr) {
      withheld.weapon = weapon;
      item_remove(partner, weapon, 1);
    }
  }
  if (obj_pid_new(&withheld.hidden, kPidHiddenHolder) != 0) {
    // Without a holder the hidden items stay in the partner's inventory, and give_back skips that
    // step.
    withheld.hidden = nullptr;
    debug_printf("\nError: barter: the holder of hidden items (pid %d) cannot be made",
                 kPidHiddenHolder);
  } else {
    item_move_all_hidden(partner, withheld.hidden);
  }
}

// Undoes withhold. A null partner means it was destroyed during the barter; the withheld things
// then have no owner left and are destroyed too.
void give_back(Object* partner) {
  if (withheld.hidden != nullptr) {
    // The holder must be emptied before it is destroyed on the next line.
    if (partner != nullptr) item_move_all(withheld.hidden, partner);
    obj_destroy(withheld.hidden, nullptr);
  }
  auto back = [partner](Object* item, int32_t flags) {
    if (item == nullptr) return;
    if (partner == nullptr) {
      obj_destroy(item, nullptr);
      return;
    }
    // The slot flags are set again before the item is added, so that inven_worn_armor and
    // inven_item_in_right_hand find it as before. The withheld weapon was in no slot and gets no
    // flags.
    item->flags |= flags;
    if (item_add(partner, item, 1) == 0) return;
    // An item lying on the ground must not claim to be worn or held, so the flags come off again
    // before it is put down.
    item->flags &= ~flags;
    debug_printf("\nError: barter: a withheld item could not go back; it is put down");
    if (partner->tile != -1) obj_connect(item, partner->tile, partner->elevation, nullptr);
  };
  back(withheld.armor, kObjectWorn);
  back(withheld.right, kObjectInRightHand);
  back(withheld.weapon, 0);
  withheld = Withheld{};
}

// The list and table keys; true when handled.
bool scroll_key(int key) {
  struct Scroll {
    int up;
    int down;
    int* first;
    Object* list;
  };
  const Scroll scrolls[] = {
      {kKeyUp, kKeyDown, &first_row(), holder()},
      {kKeyCtrlUp, kKeyCtrlDown, &other.first_row[other.level], other_holder()},
      {kKeyPageUp, kKeyPageDown, &barter.player_table_first, barter.player_table},
      {kKeyCtrlPageUp, kKeyCtrlPageDown, &barter.partner_table_first, barter.partner_table},
  };
  for (const Scroll& s : scrolls) {
    if (key != s.up && key != s.down) continue;
    if (s.list == nullptr) return true;
    if (key == s.up && *s.first > 0) {
      // Through the pointer this changes the stored first row itself, which redraw_all then reads.
      --*s.first;
    } else if (key == s.down && *s.first + lists.rows < s.list->inventory_count) {
      ++*s.first;
    } else {
      return true;
    }
    redraw_all();
    return true;
  }
  return false;
}

// The item of a row of a list or table whose first shown row is `first`; its quantity, 0 none.
int item_of_row(Object* list, int first, int row, Object** item) {
  *item = nullptr;
  if (list == nullptr || row < 0 || row >= lists.rows) return 0;
  // Rows run from the newest entry back, while the list keeps the newest last. With 5 entries,
  // first row 1 and row 2, the position is 5 - 1 - 3 = 1. The sum is in 64 bits so that it cannot
  // overflow.
  const int64_t position = int64_t(list->inventory_count) - 1 - (int64_t(first) + row);
  if (position < 0 || position >= list->inventory_count) return 0;
  *item = list->inventory[position].item;
  return list->inventory[position].quantity;
}

// Turns a slot button's code into a column and a row; each column owns lists.rows codes from its
// base. The arrow drags the item and the hand opens the item menu.
void click(int key) {
  struct Column {
    int code;
    Object* list;
    int first;
  };
  const Column columns[] = {
      {kCodeRow, holder(), first_row()},
      {kCodeOtherRow, other_holder(), other.first_row[other.level]},
      {kCodePlayerTable, barter.player_table, barter.player_table_first},
      {kCodePartnerTable, barter.partner_table, barter.partner_table_first},
  };
  for (const Column& c : columns) {
    if (key < c.code || key >= c.code + lists.rows) continue;
    Object* item = nullptr;
    const int row = key - c.code;
    const int quantity = item_of_row(c.list, c.first, row, &item);
    // An empty row answers 0 and the click is dropped.
    if (quantity == 0) return;
    if (cursor_kind() == kCursorHand) {
      inven_item_menu(key, lists.type);
      redraw_all();
      return;
    }
    if (c.code == kCodeRow || c.code == kCodeOtherRow) {
      // The side decides everything about the move: goods of the player's column only go to the
      // player's table, those of the partner's column only to the partner's.
      const bool mine = c.code == kCodeRow;
      inven_barter_to_table(item, quantity, row, c.first, barter.partner,
                            mine ? barter.player_table : barter.partner_table, mine ? 1 : 0);
    } else {
      const bool mine = c.code == kCodePlayerTable;
      inven_barter_from_table(item, quantity, row, barter.partner, c.list, mine ? 1 : 0);
    }
    redraw_all();
    return;
  }
}

// The price of a table of the partner's to the buyer.
int price_of(Object* buyer, Object* partner, Object* table) {
  if (table == nullptr) return 0;
  // Between party members nothing is sold; the figure is a weight, matching the total drawn below
  // the tables.
  if (in_party(partner)) return item_total_weight(table);
  const int64_t money = item_money_total(table);
  // Money is taken out of the goods and added back after the markup, so it counts at face value.
  const int64_t goods = int64_t(item_total_cost(table)) - money;
  // The discount is the player's alone: it needs both the perk and the player as the buyer.
  const int perk = buyer != nullptr && buyer == obj_dude && perk_level(buyer, kPerkMasterTrader) > 0
                       ? kPerkDiscount
                       : 0;
  const int64_t own = int64_t(skill_level(partner, kSkillBartering)) + kSkillBase;
  // The partner is measured against the best barter skill in the party, not against the buyer's
  // own.
  int64_t best = int64_t(partyMemberHighestSkillLevel(kSkillBartering)) + kSkillBase;
  // No party skill at all leaves nothing to divide by: it counts as one.
  if (best == 0) best = 1;
  const float ratio = float(own) / float(best);
  // An effective modifier of 10 with the perk gives 10 + 100 - 25 = 85, or 0.85; one of -110
  // without it gives -0.10 and is raised to 0.01.
  float percent = float(int64_t(barter.effective) + 100 - perk) * 0.01f;
  if (percent < 0) percent = kPercentFloor;
  // Goods worth 100 with 50 in money, a partner's skill of 40, a best skill of 0 and a modifier of
  // 0 give a ratio of 200 / 160 = 1.25 and a price of 100 x 2 x 1.25 x 1 + 50 = 300.
  const float price = float(goods) * 2.0f * ratio * percent + float(money);
  // Converting a float beyond the int range is undefined, so both ends are caught first. The
  // negated comparison also catches a value that is not a number.
  if (!(price < float(INT_MAX))) return INT_MAX;
  if (!(price > float(INT_MIN))) return INT_MIN;
  return int(price);
}

}  // namespace

int inven_barter_price(Object* buyer, Object* partner) {
  // The table is the one of the barter in progress; without a barter it is null and the price 0.
  return price_of(buyer, partner, barter.partner_table);
}

int inven_barter_accept(Object* player, Object* player_table, Object* partner,
                        Object* partner_table) {
  if (player == nullptr || player_table == nullptr || partner == nullptr ||
      partner_table == nullptr)
    return -1;
  // The weight the player would take on is checked first, for party members and others alike, and
  // nothing moves until all tests have passed.
  if (item_total_weight(partner_table) > room_of(player)) {
    reply(kMsgTooHeavy);
    return -1;
  }
  if (in_party(partner)) {
    if (item_total_weight(player_table) > room_of(partner)) {
      reply(kMsgMemberTooHeavy);
      return -1;
    }
  } else if (player_table->inventory_count == 0 || item_has_queued_event(player_table) != 0 ||
             item_total_cost(player_table) < price_of(player, partner, partner_table)) {
    reply(kMsgNotEnough);
    return -1;
  }
  // Both tables are emptied, the goods changing owners.
  item_move_all(partner_table, player);
  item_move_all(player_table, partner);
  return 0;
}

int inven_barter_to_table(Object* item, int quantity, int row, int first, Object* /*partner*/,
                          Object* table, int from_player) {
  const bool mine = from_player != 0;
  // The goods come from the list now shown, which may be an opened container rather than the
  // critter itself.
  Object* from = mine ? holder() : other_holder();
  const int from_x = mine ? list_x(kWindowBarter) : kPartnerListX;
  // The row is drawn in window coordinates, but the pointer is read in screen coordinates, so only
  // the drop column is shifted by kScreenX.
  const int drop_x = kScreenX + (mine ? kPlayerTableX : kPartnerTableX);
  return drag_stack(item, quantity, row, first, from_x, kListY, from, table, drop_x,
                    mine ? kMsgCannotGive : kMsgCannotTake)
             ? 0
             : -1;
}

int inven_barter_from_table(Object* item, int quantity, int row, Object* /*partner*/, Object* table,
                            int to_player) {
  const bool mine = to_player != 0;
  // What comes back from a table goes into the list now shown, so into the container if one is
  // open.
  Object* to = mine ? holder() : other_holder();
  const int from_x = mine ? kPlayerTableX : kPartnerTableX;
  // The lists' columns where their rows stand.
  const int drop_x = kScreenX + (mine ? list_x(kWindowBarter) : kPartnerListX);
  // The table's scroll position is needed to redraw the right rows while a stack is dragged.
  const int first = mine ? barter.player_table_first : barter.partner_table_first;
  return drag_stack(item, quantity, row, first, from_x, kTableY, table, to, drop_x,
                    mine ? kMsgCannotGive : kMsgCannotTake)
             ? 0
             : -1;
}

void inven_draw_barter_tables(int window, Object* player_table, Object* partner_table,
                              int dragged) {
  // Draws only into the barter window that is open, since the drawing helpers take no window of
  // their own.
  if (window == -1 || window != window_id()) return;
  const bool party = in_party(barter.partner);
  struct Table {
    Object* list;
    int x;
    int first;
  };
  const Table tables[] = {{player_table, kPlayerTableX, barter.player_table_first},
                          {partner_table, kPartnerTableX, barter.partner_table_first}};
  for (const Table& t : tables) {
    if (t.list == nullptr) continue;
    draw_column(t.list, t.first, t.x, kTableY, dragged);
    // The tables start at 20 and the total at 24 plus the height of the rows, which leaves 4
    // pixels between the last slot and the figure.
    const int y = kSlotH * lists.rows + kTotalGap;
    const int h = std::max(0, kBarterWindowH - y);
    std::string total;
    if (party) {
      char line[96];
      std::snprintf(line, sizeof line, "%s %d", screen_text(kMsgWeight), item_total_weight(t.list));
      total = line;
    } else {
      // The player's table shows its plain worth, the partner's the marked-up price;
      // inven_barter_accept compares these two numbers.
      const int value = t.list == player_table ? item_total_cost(t.list)
                                               : inven_barter_price(obj_dude, barter.partner);
      total = "$" + std::to_string(value);
    }
    restore_area(t.x, y, kSlotW, h);
    draw_text(t.x, y, total.c_str(), kWhite);
    if (h > 0) show_area(t.x, y, kSlotW, h);
  }
}

int inven_open_barter(int panel_window, Object* partner, Object* player_table,
                      Object* partner_table, int modifier) {
  if (partner == nullptr || player_table == nullptr || partner_table == nullptr) return -1;
  // Only one inventory screen can be open at a time, as they share their lists and slots.
  if (panel_window == -1 || inven_screen_active() != 0) return -1;
  listen();
  barter = Barter{};
  barter.partner = partner;
  barter.player_table = player_table;
  barter.partner_table = partner_table;
  barter.modifier = modifier;
  barter.effective = modifier;
  if (screen_open() == -1) return -1;
  // Comes after screen_open has succeeded, so a refused opening leaves the partner's inventory
  // untouched. From here on each way out must call give_back.
  withhold(partner);
  other = OtherSide{};
  other.stack[0] = partner;
  panel = panel_window;
  // The copy is taken before the pictures are drawn into the panel, at one byte a pixel, so each
  // redraw can start from the bare background.
  if (uint8_t* pixels = win_get_buf(panel_window); pixels != nullptr) {
    panel_backdrop.assign(
        pixels, pixels + size_t(win_width(panel_window)) * size_t(win_height(panel_window)));
  } else {
    panel_backdrop.clear();
  }
  // The failure path undoes the steps above, giving the goods back while the partner is still
  // known.
  if (window_open_barter(panel_window) == -1) {
    panel = -1;
    give_back(partner);
    other = OtherSide{};
    screen_close();
    barter = Barter{};
    return -1;
  }
  for (int r = 0; r < lists.rows; ++r) {
    slot_button_at(kPartnerListX, kListY + kSlotH * r, kSlotW, kSlotH, kCodeOtherRow + r);
    slot_button_at(kPlayerTableX, kTableY + kSlotH * r, kSlotW, kSlotH, kCodePlayerTable + r);
    slot_button_at(kPartnerTableX, kTableY + kSlotH * r, kSlotW, kSlotH, kCodePartnerTable + r);
  }
  // The reaction is read once, so it stays the same for the whole barter.
  const int adjust = adjustment(partner);
  barter.effective = modifier + adjust;
  redraw_all();
  set_cursor_kind(kCursorArrow);
  // Set only while the loop runs and cleared before the window closes, so the redraw is not called
  // for a window that is gone.
  redraw_other = redraw_partner_side;
  for (;;) {
    const uint32_t start = get_time();
    const int key = get_input();
    // A change to barter.modifier takes effect on the next pass, with the reaction's share added
    // again.
    barter.effective = barter.modifier + adjust;
    if (key == kKeyEsc || game_quit_state != 0 || barter.partner == nullptr ||
        barter.player_table == nullptr || barter.partner_table == nullptr)
      break;
    // Calling the trade off returns both tables to their owners before leaving; the player's goods
    // go to the bottom of the list stack, not into an opened container.
    if (key == 't') {
      item_move_all(barter.partner_table, barter.partner);
      item_move_all(barter.player_table, lists.stack[0]);
      gdialogBarterPump();
      break;
    }
    if (key == 'm') {
      // With both tables empty the key does nothing, not even a refusal.
      if ((barter.player_table->inventory_count != 0 ||
           barter.partner_table->inventory_count != 0) &&
          inven_barter_accept(lists.stack[0], barter.player_table, barter.partner,
                              barter.partner_table) == 0) {
        redraw_all();
        // A party member gets no word of thanks, having sold nothing.
        if (!in_party(barter.partner)) reply(kMsgDone);
      }
    } else if (scroll_key(key)) {
    } else if (key == kCodePicture) {
      if (leave_container()) redraw_all();
    } else if (key == kCodeOtherPicture) {
      // Leaves one opened container of the partner's; at level 0 the partner itself is already
      // shown.
      if (other.level > 0) --other.level;
      redraw_all();
    } else if (key == -2 && (mouse_get_buttons() & kMouseRightPress) != 0) {
      // The right button switches between the arrow, which drags, and the hand, which opens the
      // item menu.
      set_cursor_kind(cursor_kind() == kCursorArrow ? kCursorHand : kCursorArrow);
    } else if (key >= kCodeRow && (mouse_get_buttons() & kMouseLeftPress) != 0) {
      click(key);
    }
    input_finish_pass(start, kInputPassMs);
    // The pass may have ended in a quit state, which must stop the loop before it waits for more
    // input.
    if (game_quit_state != 0) break;
  }
  redraw_other = nullptr;
  panel = -1;
  // Must come before barter is reset, which would lose the partner, and the goods be destroyed as
  // if it were gone.
  give_back(barter.partner);
  window_close();
  screen_close();
  other = OtherSide{};
  barter = Barter{};
  return 0;
}
