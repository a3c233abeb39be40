// The talking-head conversation screen: a full-screen background with the
// partner's animated head, a reply window that pages long replies, an
// option window with one button per option, the review window with the
// history of the conversation, and a panel at the bottom (ui/
// gdialog_internal.h; the panels are gdialog_panels*.cpp). A critter's
// script drives it through the dialogue built-ins: it opens the screen,
// sets a reply, adds options and hands control to the option loop, which
// runs the chosen option's procedure.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Object;
struct Program;

constexpr int kDialogOptionsMax = 30;
constexpr int kDialogReviewMax = 80;
// A reply or option text: at most 899 characters and the terminator.
constexpr int kDialogTextSize = 900;

// The head's moods (its fidget sets) and the option reactions.
constexpr int kHeadMoodGood = 1;
constexpr int kHeadMoodNeutral = 4;
constexpr int kHeadMoodBad = 7;
constexpr int kDialogReactionGood = 49;
constexpr int kDialogReactionNeutral = 50;
constexpr int kDialogReactionBad = 51;

// Message lists of options and replies: the default end option, the generic
// option of proto message 650, no option chosen yet, a given text.
constexpr int kDialogListEnd = -1;
constexpr int kDialogListGeneric = -2;
constexpr int kDialogListNoOption = -3;
constexpr int kDialogListText = -4;

// One option of the exchange.
struct DialogOptionSlot {
  int list = 0;
  int number = 0;
  int reaction = kDialogReactionNeutral;
  int procedure = 0;  // 0 none
  int button = -1;
  int top = 0;
  char text[kDialogTextSize] = {};
  int bottom = 0;
};

// One entry of the conversation's history; the texts are the entry's own.
struct ReviewEntry {
  int reply_list = 0;
  int reply_number = 0;
  char* reply_text = nullptr;
  int option_list = kDialogListNoOption;
  int option_number = 0;
  char* option_text = nullptr;
};

// The remembered partner of the dialogue built-ins: the script owner that
// asked for the conversation or opened the screen (none at start), its
// script and the head mood handed to the screen. A destroyed partner reads
// as none.
struct DialogTalker {
  Object* partner = nullptr;
  int sid = -1;
  int mood = kHeadMoodNeutral;
};
DialogTalker& gdialog_talker();

// Life cycle.
int gdialog_init();
// Stops a playing spoken reply (new game and shutdown).
void gdialogReset();
int gdialogActive();

// Entry: a conversation with the target (report flag: the reach failures
// go to the monitor, else to the log), and the one a script asked for, run
// from the game's input handler when the game mode word is 5.
void gdialogEnter(Object* target, int report);
void gdialogEnterRequested();

// The screen, for the dialogue built-ins.
int gdialogStart(int head_fid, int mood);
int gdialogEnd();
void gdialogSetBackground(int index);
void gdialogReaction(int reaction);
int gdialogBeginExchange(Program* program);
int gdialogSetReply(Program* program, int list, int number);
int gdialogSetReplyText(Program* program, int list, const char* text);
int gdialogAddOption(int list, int number, const char* procedure, int reaction);
int gdialogAddOptionText(int list, const char* text, const char* procedure, int reaction);
int gdialogAddOptionProc(int list, int number, int procedure, int reaction);
int gdialogAddOptionTextProc(int list, const char* text, int procedure, int reaction);
int gdialogRunOptions();
int gdialogSayMessage();
void gdialogPlaySpeech(const char* name);
void gdialogStopSpeech();
void gdialogAddHeadTicker();
void gdialogRemoveHeadTicker();
// A critter joined or left the party.
void gdialogPartyChanged();

// Shared with the panels and the barter screen.
void gdialogDisplayText(const char* text);
// Draws `text` from *offset (null: its start) word-wrapped into `rect` of
// `buffer` (pitch `pitch`), the first line of the text 10 pixels in from
// the rectangle's left, later lines at its left;
// leaves *offset at the first line that did not fit (0 when all fitted) and
// returns the y below the last drawn line (rect->uly moves with it).
int display_msg(uint8_t* buffer, Rect* rect, const char* text, int* offset, int line_height,
                int pitch, int color, int mode);
// Lines of `width` the text needs (its width over the width, rounded up).
int gdialogCountLines(const char* text, int width);
void demo_copy_title(int window);
void demo_copy_options(int window);
void gDialogRefreshOptionsRect(int window, const Rect* rect);

// The barter seam (ui/gdialog_panels.cpp).
void gdialogSetBarterMod(int percent);
int gdialogBarter(int percent);
void gdialogBarterPump();

// What tests read of the screen.
int gdialog_option_count();
const DialogOptionSlot* gdialog_option(int index);
int gdialog_review_count();
const ReviewEntry* gdialog_review(int index);
int gdialog_background();
// The head art shown, -1 none.
int gdialog_head_fid();
int gdialog_head_mood();
Object* gdialog_partner();
int gdialog_panel_state();
// The lip-sync frame of a phoneme (0 for phonemes past the table).
int gdialog_phoneme_frame(int phoneme);
// The fidget wait in ms the head ticker waits next.
int gdialog_fidget_delay();
