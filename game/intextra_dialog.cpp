// The dialogue built-ins: a critter's script asks for a conversation, opens
// the conversation screen with a head, a mood and a background, sets
// replies and options exchange by exchange, makes the head react, and
// starts barter.
#include <cstdint>

#include "game/game_input.h"
#include "game/intextra_internal.h"
#include "game/scripts.h"
#include "int/intrpret.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "ui/gdialog.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace intextra {
namespace {

// The intelligence test counts this perk's rank with the player's
// intelligence.
constexpr int kPerkQuickWit = 49;

// The mood a reaction band gives the head: bad, neutral, good.
constexpr int kMoodOfBand[3] = {kHeadMoodBad, kHeadMoodNeutral, kHeadMoodGood};

bool in_combat_now() { return (combat_state & kCombatRunning) != 0; }

bool is_critter(const Object* object) { return ((object->pid >> 24) & 0xF) == kObjTypeCritter; }

// Adds an option: a procedure given by name adds one without a procedure,
// one given by index one that runs it (an index outside the program's table
// adds it without, with error kind 3). `bad_proc` is the text for a
// procedure argument of another kind.
void add_option(Program* p, const Args& a, int first, int reaction, const char* bad_proc) {
  const int list = a.i(first);
  const int message = first + 1;
  const int proc = first + 2;
  if (!a.is_text(proc) && valueKind(a.value[proc].tag) != VT_INT) {
    p->flags &= ~kProgBlocked;
    interpFail("%s", bad_proc);
  }
  if (a.is_text(proc)) {
    if (a.is_text(message)) {
      gdialogAddOptionText(list, a.s(message), a.s(proc), reaction);
    } else {
      gdialogAddOption(list, a.i(message), a.s(proc), reaction);
    }
    return;
  }
  int procedure = a.i(proc);
  if (procedure < 0 || uint32_t(procedure) >= p->procCount) {
    op_error_follows(p, "option procedure out of range");
    procedure = 0;
  }
  if (a.is_text(message)) {
    gdialogAddOptionTextProc(list, a.s(message), procedure, reaction);
  } else {
    gdialogAddOptionProc(list, a.i(message), procedure, reaction);
  }
}

}  // namespace

void op_dialogue_mode_request(Program* p) {
  pop_args(p);
  Script* script = record_of(p);
  if (script == nullptr) return;
  Object* owner = script->owner;
  if (owner != nullptr && is_critter(owner) && critter_is_active(owner) == 0) return;
  if (in_combat_now()) return;
  if (game_request_mode(kGameModeDialog) != -1) {
    DialogTalker& talker = gdialog_talker();
    talker.partner = owner;
    talker.sid = script->sid;
  }
}

void op_start_gdialog(Program* p) {
  const Args a = pop_args(p);
  if (in_combat_now()) return;
  Object* partner = a.obj(1);
  if (partner == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (is_critter(partner)) {
    Proto* proto = nullptr;
    if (proto_ptr(partner->pid, &proto) == -1) return;
  }
  DialogTalker& talker = gdialog_talker();
  const int head_index = a.i(3);
  int head_fid = -1;
  if (head_index != -1) {
    if (head_index < 0 || head_index >= art_get_count(kArtHeads)) {
      op_error_follows(p, "head index out of range");
    } else {
      head_fid = art_id(kArtHeads, head_index, 0, 0, 0);
    }
  }
  const int background = a.i(4);
  if (background != -1 && (background < 0 || background >= art_get_count(kArtBackgrounds))) {
    op_error_follows(p, "background index out of range");
  } else {
    gdialogSetBackground(background);
  }
  talker.mood = a.i(2);
  if (head_fid != -1) {
    // The mood comes from the remembered partner; none counts as a critter
    // without a script (neutral).
    const int reaction = talker.partner != nullptr ? reaction_get(talker.partner) : -1;
    const int band = reaction_band(reaction);
    talker.mood = kMoodOfBand[band >= 0 && band <= 2 ? band : 1];
  }
  talker.sid = scr_find_sid_from_program(p);
  talker.partner = scr_find_object_from_program(p);
  gdialogStart(head_fid, talker.mood);
}

void op_dialogue_close(Program* p) {
  pop_args(p);
  if (gdialogEnd() != -1) {
    gdialog_talker().partner = nullptr;
    gdialog_talker().sid = -1;
  }
}

void op_dialogue_reaction(Program* p) {
  const Args a = pop_args(p);
  gdialog_talker().mood = a.i(0);
  gdialogReaction(a.i(0));
}

void op_dialogue_exchange_begin(Program* p) {
  pop_args(p);
  p->flags |= kProgBlocked;
  const int result = gdialogBeginExchange(p);
  p->flags &= ~kProgBlocked;
  if (result == -1) interpFail("Error starting dialog.");
}

void op_dialogue_exchange_run(Program* p) {
  pop_args(p);
  Blocked blocked(p);
  gdialogRunOptions();
}

void op_gsay_reply(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  if (a.is_text(1)) {
    gdialogSetReplyText(p, a.i(0), a.s(1));
  } else {
    gdialogSetReply(p, a.i(0), a.i(1));
  }
}

void op_gsay_option(Program* p) {
  const Args a = pop_args(p);
  p->flags |= kProgBlocked;
  add_option(p, a, 0, a.i(3), "Invalid arg 3 to sayOption");
  p->flags &= ~kProgBlocked;
}

void op_giq_option(Program* p) {
  const Args a = pop_args(p);
  p->flags |= kProgBlocked;
  // A negative argument asks for at most its size (64-bit: any int).
  const int64_t needed = a.i(0);
  const int64_t intelligence =
      stat_get_value(obj_dude, kStatIntelligence) + perk_level(obj_dude, kPerkQuickWit);
  const bool shown = needed >= 0 ? intelligence >= needed : intelligence <= -needed;
  if (shown) add_option(p, a, 1, a.i(4), "Invalid arg 4 to sayOption");
  p->flags &= ~kProgBlocked;
}

void op_gsay_message(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  if (a.is_text(1)) {
    gdialogSetReplyText(p, a.i(0), a.s(1));
  } else {
    gdialogSetReply(p, a.i(0), a.i(1));
  }
  gdialogAddOption(kDialogListGeneric, kDialogListGeneric, nullptr, kDialogReactionNeutral);
  gdialogSayMessage();
}

void op_gdialog_barter(Program* p) {
  const Args a = pop_args(p);
  if (gdialogBarter(a.i(0)) == -1) debug_printf("\nScript Error: gdialog_barter: failed");
}

void op_gdialog_set_barter_mod(Program* p) {
  const Args a = pop_args(p);
  gdialogSetBarterMod(a.i(0));
}

void reset_dialogue_state() { gdialog_talker() = DialogTalker{}; }

}  // namespace intextra
