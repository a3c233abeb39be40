/*
 * Holds the AI packets, sets of numbers and word settings that critters refer to by packet number,
 * together with the message list of combat taunts. combat_ai_init fills both from data files and
 * combat_ai_exit releases them. A critter stores a number and no pointer, so ai_packet_of looks
 * the packet up on each call, and the word setters change the packet shared by every critter with
 * that number. The same field tables drive the parsing of the text file and the writing and
 * reading of the saved block, which covers the custom packets of party-member types.
 */
#include "rules/combat_ai.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/stat.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

// The position of a word in its list is the number a packet stores, so "be_sure" is 2 here. Moving
// or inserting a word changes the meaning of numbers already saved.
const char* kAiAreaAttackModeWords[kAiAreaAttackModeCount] = {"always", "sometimes", "be_sure",
                                                              "be_careful", "be_absolutely_sure"};
const char* kAiRunAwayModeWords[kAiRunAwayModeCount] = {
    "none", "coward", "finger_hurts", "bleeding", "not_feeling_good", "tourniquet", "never"};
const char* kAiBestWeaponWords[kAiBestWeaponCount] = {
    "no_pref", "melee",   "melee_over_ranged",   "ranged_over_melee",
    "ranged",  "unarmed", "unarmed_over_thrown", "random"};
const char* kAiDistanceWords[kAiDistanceCount] = {"stay_close", "charge", "snipe", "on_your_own",
                                                  "stay"};
const char* kAiAttackWhoWords[kAiAttackWhoCount] = {"whomever_attacking_me", "strongest", "weakest",
                                                    "whomever", "closest"};
const char* kAiChemUseWords[kAiChemUseCount] = {
    "clean", "stims_when_hurt_little", "stims_when_hurt_lots", "sometimes", "anytime", "always"};
// "none" is stored as -1, which makes "custom" 0 and "berserk" 4. read_packet does this shift
// itself, because the disposition has no WordField and is not part of the saved block.
const char* kAiDispositionWords[kAiDispositionCount] = {"none",      "custom",     "coward",
                                                        "defensive", "aggressive", "berserk"};

// The packets ------------------------------------------------------------------------------------

namespace {

constexpr char kPacketFile[] = "data\\ai.txt";
constexpr char kTauntFile[] = "game\\combatai.msg";
// Starting value of language_filter_seen, so that the first combat_ai_refresh_messages acts
// whether the preference is 0 or 1.
constexpr int kLanguageFilterUnseen = -1;
constexpr int kOutlinePlayerTeam = 8;
constexpr int kOutlineOtherTeam = 1;

// An array owned here and allocated as one block. Pointers handed out by the lookups point into it
// and die when load_packets or combat_ai_exit frees it.
AIPacket* packets = nullptr;
// Raised from 0 once a whole load has succeeded, so the lookups find nothing in a half-read array.
int packet_count = 0;

MessageList taunts;
// True once the list has been initialised, even when loading the file into it failed afterwards,
// because message_exit is then still due.
bool taunts_loaded = false;
int language_filter_seen = kLanguageFilterUnseen;

using PacketField = int AIPacket::*;

// Pairs a key of the text file with a pointer to member, so one loop can parse, write or read a
// run of fields.
struct NamedField {
  const char* key;
  PacketField field;
};

// The required numbers before hurt_too_much, and after it, in the order of the file and of the
// saved block.
const NamedField kRequiredHead[] = {
    {"packet_num", &AIPacket::packet_num}, {"max_dist", &AIPacket::max_dist},
    {"min_to_hit", &AIPacket::min_to_hit}, {"min_hp", &AIPacket::min_hp},
    {"aggression", &AIPacket::aggression},
};
// A section lacking one of these keys fails the whole load. The saved block has no keys or
// lengths: it is 5 head numbers, hurt_too_much, these 30, 6 word settings and then the chem
// desires, so adding, removing or moving an entry puts existing saves out of step.
const NamedField kRequiredTail[] = {
    {"secondary_freq", &AIPacket::secondary_freq},
    {"called_freq", &AIPacket::called_freq},
    {"font", &AIPacket::font},
    {"color", &AIPacket::color},
    {"outline_color", &AIPacket::outline_color},
    {"chance", &AIPacket::chance},
    {"run_start", &AIPacket::run_start},
    {"run_end", &AIPacket::run_end},
    {"move_start", &AIPacket::move_start},
    {"move_end", &AIPacket::move_end},
    {"attack_start", &AIPacket::attack_start},
    {"attack_end", &AIPacket::attack_end},
    {"miss_start", &AIPacket::miss_start},
    {"miss_end", &AIPacket::miss_end},
    {"hit_head_start", &AIPacket::hit_head_start},
    {"hit_head_end", &AIPacket::hit_head_end},
    {"hit_left_arm_start", &AIPacket::hit_left_arm_start},
    {"hit_left_arm_end", &AIPacket::hit_left_arm_end},
    {"hit_right_arm_start", &AIPacket::hit_right_arm_start},
    {"hit_right_arm_end", &AIPacket::hit_right_arm_end},
    {"hit_torso_start", &AIPacket::hit_torso_start},
    {"hit_torso_end", &AIPacket::hit_torso_end},
    {"hit_right_leg_start", &AIPacket::hit_right_leg_start},
    {"hit_right_leg_end", &AIPacket::hit_right_leg_end},
    {"hit_left_leg_start", &AIPacket::hit_left_leg_start},
    {"hit_left_leg_end", &AIPacket::hit_left_leg_end},
    {"hit_eyes_start", &AIPacket::hit_eyes_start},
    {"hit_eyes_end", &AIPacket::hit_eyes_end},
    {"hit_groin_start", &AIPacket::hit_groin_start},
    {"hit_groin_end", &AIPacket::hit_groin_end},
};

// A setting of one word list: its key, field and words, the amount a position is stored lower
// (1 for a list that starts with "none") and the highest stored value, which bounds the setters
// and the saved block.
struct WordField {
  const char* key;
  PacketField field;
  const char* const* words;
  int count;
  int shift;
  int max;
};

const WordField kAreaAttack{"area_attack_mode",
                            &AIPacket::area_attack_mode,
                            kAiAreaAttackModeWords,
                            kAiAreaAttackModeCount,
                            0,
                            kAiAreaAttackModeCount - 1};
// With the shift of 1, "none" is stored as -1, "coward" as 0 and "finger_hurts" as 1. The stored
// "none" therefore equals the unset value, for which ai_get_run_away_mode works out a mode from
// min_hp.
const WordField kRunAway{
    "run_away_mode",  &AIPacket::run_away_mode, kAiRunAwayModeWords, kAiRunAwayModeCount, 1,
    kAiRunAwayModeMax};
const WordField kBestWeapon{
    "best_weapon",         &AIPacket::best_weapon, kAiBestWeaponWords, kAiBestWeaponCount, 0,
    kAiBestWeaponCount - 1};
const WordField kDistance{"distance", &AIPacket::distance, kAiDistanceWords, kAiDistanceCount,
                          0,          kAiDistanceCount - 1};
const WordField kAttackWho{
    "attack_who",         &AIPacket::attack_who, kAiAttackWhoWords, kAiAttackWhoCount, 0,
    kAiAttackWhoCount - 1};
const WordField kChemUse{"chem_use", &AIPacket::chem_use, kAiChemUseWords, kAiChemUseCount,
                         0,          kAiChemUseCount - 1};

// The word settings of the saved block, in its order.
const WordField* const kSavedWords[] = {&kAreaAttack, &kBestWeapon, &kDistance,
                                        &kAttackWho,  &kChemUse,    &kRunAway};

struct HurtWord {
  const char* word;
  int bits;
};
// The words must be in lower case, since ai_parse_hurt_flags lowers the text and then compares
// exactly.
const HurtWord kHurtWords[] = {{"blind", kAiHurtBlind},
                               {"crippled", kAiHurtCrippled},
                               {"crippled_legs", kAiHurtCrippledLegs},
                               {"crippled_arms", kAiHurtCrippledArms}};

// The first position whose word is the whole text (letter case aside), or -1.
int ai_match_word(const char* text, const char* const* words, int count) {
  for (int i = 0; i < count; ++i) {
    if (strcasecmp(text, words[i]) == 0) return i;
  }
  return -1;
}

// The bits of a comma list of hurt words: blanks before a word are skipped, those after it are
// part of it.
int ai_parse_hurt_flags(const char* text) {
  std::string lower(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int bits = 0;
  size_t from = 0;
  // The bound includes the size itself, so an empty text or a trailing comma still yields a last,
  // empty piece, which is logged as unrecognized. "Blind, crippled_legs" gives the pieces "blind"
  // and "crippled_legs" and the two bits joined; after the last piece, from is size + 1 and the
  // loop ends.
  while (from <= lower.size()) {
    size_t comma = lower.find(',', from);
    if (comma == std::string::npos) comma = lower.size();
    size_t begin = from;
    while (begin < comma && (lower[begin] == ' ' || lower[begin] == '\t')) ++begin;
    const std::string piece = lower.substr(begin, comma - begin);
    bool found = false;
    for (const HurtWord& hurt : kHurtWords) {
      if (piece == hurt.word) {
        bits |= hurt.bits;
        found = true;
        break;
      }
    }
    if (!found) debug_printf("Unrecognized flag: %s\n", piece.c_str());
    from = comma + 1;
  }
  return bits;
}

// Overwrites the text pointers without freeing them, so it is meant for raw memory or for a packet
// whose texts are already released. The -1 values mark settings as unset.
void ai_packet_defaults(AIPacket* packet) {
  *packet = AIPacket{};
  packet->name = nullptr;
  for (const WordField* word : kSavedWords) packet->*(word->field) = -1;
  for (int& drug : packet->chem_primary_desire) drug = -1;
  packet->disposition = -1;
  packet->body_type = nullptr;
  packet->general_type = nullptr;
}

void ai_packet_free_texts(AIPacket* packet) {
  internal_free(packet->name);
  internal_free(packet->body_type);
  internal_free(packet->general_type);
  packet->name = nullptr;
  packet->body_type = nullptr;
  packet->general_type = nullptr;
}

// Relies on packet_count matching the array, since it decides how many packets have their texts
// released. Leaves both at their empty state, so a repeated call does nothing.
void free_packets() {
  if (packets != nullptr) {
    for (int i = 0; i < packet_count; ++i) ai_packet_free_texts(&packets[i]);
    internal_free(packets);
  }
  packets = nullptr;
  packet_count = 0;
}

bool read_required(Config* config, const char* section, const NamedField& named, AIPacket* packet) {
  return config_get_value(config, section, named.key, &(packet->*(named.field))) == 1;
}

// An optional word: its stored value, `absent` when the key is missing, -1 when no word matches.
int read_word(Config* config, const char* section, const WordField& word, int absent) {
  char* text = nullptr;
  if (config_get_string(config, section, word.key, &text) != 1 || text == nullptr) return absent;
  const int position = ai_match_word(text, word.words, word.count);
  // Returned before the shift is applied; otherwise an unknown run_away_mode would become -2, a
  // value the saved block refuses on reading.
  if (position == -1) return -1;
  return position - word.shift;
}

// Gives the packet a copy of its own, later released by ai_packet_free_texts. A missing key and a
// failed copy both give nullptr, and read_packet accepts either for these optional texts, unlike
// for the name.
char* copy_text(Config* config, const char* section, const char* key) {
  char* text = nullptr;
  if (config_get_string(config, section, key, &text) != 1 || text == nullptr) return nullptr;
  return internal_strdup(text);
}

// One section into its packet; false when a required key is missing or the name cannot be
// copied.
bool read_packet(Config* config, const char* section, AIPacket* packet) {
  packet->name = internal_strdup(section);
  if (packet->name == nullptr) return false;
  for (const NamedField& named : kRequiredHead) {
    if (!read_required(config, section, named, packet)) return false;
  }
  char* hurt = nullptr;
  packet->hurt_too_much =
      config_get_string(config, section, "hurt_too_much", &hurt) == 1 && hurt != nullptr
          ? ai_parse_hurt_flags(hurt)
          : 0;
  for (const NamedField& named : kRequiredTail) {
    if (!read_required(config, section, named, packet)) return false;
  }
  // The groin range is kept with its end one above the number in the file: 120 becomes 121. The
  // saved block holds the raised number, so ai_packet_read must not add to it again.
  packet->hit_groin_end += 1;
  for (const WordField* word : kSavedWords)
    packet->*(word->field) = read_word(config, section, *word, -1);
  // The result is not checked; the desires were set to -1 by ai_packet_defaults beforehand.
  config_get_values(config, section, "chem_primary_desire", packet->chem_primary_desire,
                    kAiChemDesireCount);
  char* disposition = nullptr;
  if (config_get_string(config, section, "disposition", &disposition) == 1 &&
      disposition != nullptr) {
    const int position = ai_match_word(disposition, kAiDispositionWords, kAiDispositionCount);
    // An unknown word gives -2, which keeps it apart from a missing key or "none", both -1.
    packet->disposition = position == -1 ? -2 : position - 1;
  }
  packet->body_type = copy_text(config, section, "body_type");
  packet->general_type = copy_text(config, section, "general_type");
  return true;
}

// Drops the old packets first, so after a failure there are none rather than the previous set. An
// empty file is no error and gives 0 with no packets. The config can be closed at the end because
// the packets keep copies of the names and texts.
int load_packets() {
  free_packets();
  Config config;
  if (config_init(&config) != 1) return -1;
  if (config_load(&config, kPacketFile, 1) != 1) {
    debug_printf("\nError: combat_ai: could not read %s\n", kPacketFile);
    config_exit(&config);
    return -1;
  }
  const int sections = config.count;
  if (sections == 0) {
    debug_printf("\ncombat_ai: no AI packets (%s missing or empty)\n", kPacketFile);
    config_exit(&config);
    return 0;
  }
  packets = static_cast<AIPacket*>(internal_malloc(sizeof(AIPacket) * size_t(sections)));
  if (packets == nullptr) {
    config_exit(&config);
    return -1;
  }
  // All slots are filled before any section is read, because a failure part-way hands every slot
  // to ai_packet_free_texts, including those never reached.
  for (int i = 0; i < sections; ++i) ai_packet_defaults(&packets[i]);
  bool ok = true;
  for (int i = 0; i < sections && ok; ++i) {
    ok = read_packet(&config, config.entries[i].key, &packets[i]);
  }
  int result = 0;
  if (ok) {
    packet_count = sections;
  } else {
    // free_packets cannot do this clean-up: packet_count is still 0 here, so it would free the
    // array but leak the texts.
    for (int i = 0; i < sections; ++i) ai_packet_free_texts(&packets[i]);
    internal_free(packets);
    packets = nullptr;
    debug_printf("Error processing ai.txt");
    result = -1;
  }
  config_exit(&config);
  return result;
}

bool is_critter_object(const Object* object) {
  return object != nullptr && proto_type(object->pid) == kObjTypeCritter;
}

// A missing preference counts as 0, the same as a filter that is switched off.
int language_filter() {
  int value = 0;
  if (config_get_value(&game_config, "preferences", "language_filter", &value) != 1) value = 0;
  return value;
}

// A custom packet of a party-member type: the packet named by its prototype, when custom; none
// when the type has none (or there are no packets at all). False when its prototype cannot be
// had.
bool custom_packet_of_type(int type, AIPacket** packet) {
  *packet = nullptr;
  if (packet_count == 0) return true;
  const int pid = partyMemberTypePid(type);
  if (pid == -1 || proto_type(pid) != kObjTypeCritter) return true;
  Proto* proto = nullptr;
  if (proto_ptr(pid, &proto) == -1 || proto == nullptr) return false;
  AIPacket* named = ai_packet_by_number(proto->critter.ai_packet);
  if (named != nullptr && named->disposition == kAiDispositionCustom) *packet = named;
  return true;
}

// Accepts -1 as well, since an unset word is legal in a saved block, while set_word refuses it: a
// setter cannot return a setting to unset.
bool in_list(int value, const WordField& word) { return value >= -1 && value <= word.max; }

// The setters of the plain word settings: a value from 0 to the list's last.
int set_word(Object* critter, const WordField& word, int value) {
  if (value < 0 || value > word.max) return -1;
  AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return -1;
  // Changes the packet itself, so other critters with the same packet number get the new value
  // too.
  packet->*(word.field) = value;
  return 0;
}

// A result of -1 means either that the critter has no packet or that the setting is unset.
int get_word(Object* critter, const WordField& word) {
  AIPacket* packet = ai_packet_of(critter);
  return packet != nullptr ? packet->*(word.field) : -1;
}

}  // namespace

// The packets are loaded even when the taunts fail, but the result is then -1 whatever
// load_packets returns.
int combat_ai_init() {
  const bool taunts_ok = combat_ai_load_messages() == 0;
  if (!taunts_ok) debug_printf("\nError: combat_ai: could not load %s\n", kTauntFile);
  const int result = load_packets();
  return taunts_ok ? result : -1;
}

void combat_ai_reset() {}

int combat_ai_exit() {
  free_packets();
  return combat_ai_free_messages();
}

int combat_ai_packet_count() { return packet_count; }

AIPacket* combat_ai_packet_at(int index) {
  return index >= 0 && index < packet_count ? &packets[index] : nullptr;
}

// A strict lookup: unlike ai_packet_by_number it gives nullptr for an unknown number. It also
// refuses numbers not below packet_count before searching.
const char* ai_packet_name(int number) {
  if (number < 0 || number >= packet_count) return nullptr;
  for (int i = 0; i < packet_count; ++i) {
    if (packets[i].packet_num == number) return packets[i].name;
  }
  return nullptr;
}

// An unknown number falls back to the first packet of the file with a log line, so callers get
// nullptr only when no packets are loaded. If two packets share a number, the earlier one wins.
AIPacket* ai_packet_by_number(int number) {
  if (packet_count == 0) return nullptr;
  for (int i = 0; i < packet_count; ++i) {
    if (packets[i].packet_num == number) return &packets[i];
  }
  debug_printf("Missing AI Packet\n");
  return &packets[0];
}

AIPacket* ai_packet_of(Object* critter) {
  if (!is_critter_object(critter)) return nullptr;
  return ai_packet_by_number(critter->data.critter.combat.ai_packet);
}

int ai_get_area_attack_mode(Object* critter) { return get_word(critter, kAreaAttack); }
int ai_get_best_weapon(Object* critter) { return get_word(critter, kBestWeapon); }
int ai_get_distance(Object* critter) { return get_word(critter, kDistance); }
int ai_get_attack_who(Object* critter) { return get_word(critter, kAttackWho); }
int ai_get_chem_use(Object* critter) { return get_word(critter, kChemUse); }

int ai_set_area_attack_mode(Object* critter, int value) {
  return set_word(critter, kAreaAttack, value);
}
int ai_set_best_weapon(Object* critter, int value) { return set_word(critter, kBestWeapon, value); }
int ai_set_distance(Object* critter, int value) { return set_word(critter, kDistance, value); }
int ai_set_attack_who(Object* critter, int value) { return set_word(critter, kAttackWho, value); }
int ai_set_chem_use(Object* critter, int value) { return set_word(critter, kChemUse, value); }

// The unset mode compares min_hp's share itself with the thresholds, so a packet fleeing at its
// full hit points counts as "never".
int ai_get_run_away_mode(Object* critter) {
  AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return -1;
  if (packet->run_away_mode != -1) return packet->run_away_mode;
  const int max_hp = stat_get_value(critter, kStatMaxHitPoints);
  // Guards the division below.
  if (max_hp <= 0) return -1;
  // Widened to 64 bits before multiplying, so a large min_hp cannot overflow. A min_hp of 10 out
  // of 40 gives 25.
  const int64_t share = int64_t(packet->min_hp) * 100 / max_hp;
  int mode = -1;
  // There is no early exit, so the last mode whose threshold is reached wins; when none is reached
  // the mode stays -1.
  for (int i = 0; i <= kAiRunAwayModeMax; ++i) {
    if (share >= kAiRunAwayThresholds[i]) mode = i;
  }
  return mode;
}

int ai_set_run_away_mode(Object* critter, int value) {
  if (value < 0 || value > kAiRunAwayModeMax) return -1;
  AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return -1;
  packet->run_away_mode = value;
  const int64_t max_hp = stat_get_value(critter, kStatMaxHitPoints);
  // The threshold is a percentage taken off the maximum: with 40 hit points and a threshold of 25,
  // min_hp becomes 40 - 40 * 25 / 100 = 30. It is worked out from this critter's maximum but
  // stored in the shared packet.
  packet->min_hp = stat_clamp_int(max_hp - max_hp * kAiRunAwayThresholds[value] / 100);
  debug_printf("\n%s minHp = %d; curHp = %d", critter_name(critter), packet->min_hp,
               stat_get_value(critter, kStatCurrentHitPoints));
  return 0;
}

int ai_get_disposition(Object* critter) {
  // No critter gives 0, which is also the stored value of "custom"; an object that is not a
  // critter gives -1.
  if (critter == nullptr) return 0;
  AIPacket* packet = ai_packet_of(critter);
  return packet != nullptr ? packet->disposition : -1;
}

int ai_set_disposition(Object* critter, int value) {
  if (critter == nullptr || value < 0 || value > kAiDispositionMax) return -1;
  AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return -1;
  // Switches the critter to another packet instead of editing the current one. It relies on
  // related packets being numbered downwards by disposition, so that number plus disposition is
  // the same for all of them: from packet 20 with disposition 0, a value of 3 leads to packet 17,
  // and from there a value of 1 leads to 19.
  critter->data.critter.combat.ai_packet =
      stat_clamp_int(int64_t(packet->packet_num) + packet->disposition - value);
  return 0;
}

void combat_ai_set_team(Object* critter, int team) {
  if (!is_critter_object(critter)) return;
  CombatData& combat = critter->data.critter.combat;
  combat.team = team;
  // This test must come before is_critter_object, which would read the pid through the invalid
  // pointer.
  if (combat.who_hit_me == reinterpret_cast<Object*>(-1)) {
    critter_set_who_hit_me(critter, nullptr);
    debug_printf("\nError: CombatData found with invalid who_hit_me!");
    return;
  }
  Object* attacker = combat.who_hit_me;
  // An attacker who is now on the same team is forgotten, so the critter holds no teammate as the
  // one who hit it.
  if (is_critter_object(attacker) && attacker->data.critter.combat.team == team)
    critter_set_who_hit_me(critter, nullptr);
  combat_ai_info_set_last_target(critter, nullptr);
  if (isInCombat() == 0) return;
  // Taken before the old outline is removed, because the new one is shown only if the old one was
  // visible.
  const bool drawn = critter->outline != 0 && (critter->outline & kOutlineDisabled) == 0;
  obj_remove_outline(critter, nullptr);
  const int player_team = obj_dude != nullptr ? obj_dude->data.critter.combat.team : 0;
  obj_outline_object(critter, team == player_team ? kOutlinePlayerTeam : kOutlineOtherTeam,
                     nullptr);
  if (drawn) {
    Rect rect;
    obj_enable_outline(critter, &rect);
    tile_refresh_rect(&rect, critter->elevation);
  }
}

// For party-member types the prototype gets the number too, since saving and loading find a custom
// packet through the prototype and not through the critter. The critter is already changed when a
// missing prototype makes this return -1.
int combat_ai_set_ai_packet(Object* critter, int packet) {
  if (!is_critter_object(critter)) return -1;
  critter->data.critter.combat.ai_packet = packet;
  if (partyMemberIsPartyType(critter) == 0) return 0;
  Proto* proto = nullptr;
  if (proto_ptr(critter->pid, &proto) == -1 || proto == nullptr) return -1;
  proto->critter.ai_packet = packet;
  return 0;
}

// The taunts ---------------------------------------------------------------------------------

int combat_ai_load_messages() {
  // The list is initialised once; a further call without combat_ai_free_messages loads into the
  // existing list. The flag is set before the file is read, so that a failed load can still be
  // released.
  if (!taunts_loaded) {
    if (message_init(&taunts) != 1) return -1;
    taunts_loaded = true;
  }
  if (message_load(&taunts, kTauntFile) != 1) return -1;
  if (language_filter() == 1) message_filter(&taunts);
  return 0;
}

int combat_ai_free_messages() {
  if (!taunts_loaded) return 0;
  // Cleared before message_exit, so the list counts as gone even when that call fails, and the
  // next load initialises it afresh.
  taunts_loaded = false;
  return message_exit(&taunts) == 1 ? 0 : -1;
}

// Does nothing while the preference is unchanged. Switching the filter on works on the loaded
// texts in place, whereas any other value needs the list released and read again to get the
// unfiltered texts back.
int combat_ai_refresh_messages() {
  const int value = language_filter();
  if (value == language_filter_seen) return 0;
  language_filter_seen = value;
  if (value == 1) {
    if (taunts_loaded) message_filter(&taunts);
    return 0;
  }
  if (combat_ai_free_messages() == -1) return -1;
  return combat_ai_load_messages();
}

MessageList* combat_ai_messages() { return taunts_loaded ? &taunts : nullptr; }

// The saved block ------------------------------------------------------------------------------

int ai_packet_write(XFile* stream, const AIPacket* packet) {
  // The name, body_type, general_type and disposition are not written; they keep coming from the
  // text file. A failure part-way leaves the numbers already written in the stream.
  if (stream == nullptr || packet == nullptr) return -1;
  auto put = [stream](int value) { return db_fwrite_int(stream, value) != -1; };
  for (const NamedField& named : kRequiredHead) {
    if (!put(packet->*(named.field))) return -1;
  }
  if (!put(packet->hurt_too_much)) return -1;
  for (const NamedField& named : kRequiredTail) {
    if (!put(packet->*(named.field))) return -1;
  }
  for (const WordField* word : kSavedWords) {
    if (!put(packet->*(word->field))) return -1;
  }
  for (int drug : packet->chem_primary_desire) {
    if (!put(drug)) return -1;
  }
  return 0;
}

// Read into a copy: a packet is taken whole or not at all.
int ai_packet_read(XFile* stream, AIPacket* packet) {
  if (stream == nullptr || packet == nullptr) return -1;
  // The copy also carries over what the block does not hold, the text pointers and the
  // disposition. Assigning it back restores the same pointers, so their ownership does not change.
  AIPacket read = *packet;
  auto get = [stream](int* value) { return db_fread_int(stream, value) != -1; };
  for (const NamedField& named : kRequiredHead) {
    if (!get(&(read.*(named.field)))) return -1;
  }
  if (!get(&read.hurt_too_much)) return -1;
  for (const NamedField& named : kRequiredTail) {
    if (!get(&(read.*(named.field)))) return -1;
  }
  for (const WordField* word : kSavedWords) {
    // The bounds keep a damaged or misaligned block from storing a word number beyond its list;
    // the plain numbers are taken as they come.
    if (!get(&(read.*(word->field))) || !in_list(read.*(word->field), *word)) return -1;
  }
  for (int& drug : read.chem_primary_desire) {
    if (!get(&drug)) return -1;
  }
  *packet = read;
  return 0;
}

// Writes the blocks one after another, without a count or type number, and starts at type 1. Types
// without a custom packet add nothing to the stream.
int combat_ai_save(XFile* stream) {
  const int types = partyMemberTypeCount();
  for (int type = 1; type < types; ++type) {
    AIPacket* packet = nullptr;
    if (!custom_packet_of_type(type, &packet)) return -1;
    if (packet != nullptr && ai_packet_write(stream, packet) == -1) return -1;
  }
  return 0;
}

// Must pick the same packets in the same order as combat_ai_save did, as nothing in the stream
// tells them apart. The packets must therefore be loaded, and the prototypes must hold the packet
// numbers they had at saving, before this runs. When a later block fails, the packets read before
// it keep their loaded values.
int combat_ai_load(XFile* stream) {
  const int types = partyMemberTypeCount();
  for (int type = 1; type < types; ++type) {
    AIPacket* packet = nullptr;
    if (!custom_packet_of_type(type, &packet)) return -1;
    if (packet != nullptr && ai_packet_read(stream, packet) == -1) return -1;
  }
  return 0;
}
