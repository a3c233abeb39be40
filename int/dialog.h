// Script dialogue: a conversation built as a set of named replies, each a
// text with a list of options, then run. A reply is shown in the reply
// window and its options in the option window below it, where the mouse
// highlights one and a left click chooses it. An option goes to another
// reply or runs a procedure of the script (which may go to a reply itself);
// the conversation goes on until an option ends it, the player presses Esc
// or something asks it to quit. Conversations nest four deep: a procedure
// run by an option may open another level.
//
// Also the timed message: a text window that closes on a click or after a
// number of seconds.
//
// Building calls return 0 on success and 1 on failure unless noted.
#pragma once

#include <cstdint>

struct Program;

constexpr int kDialogLevels = 4;
// The default border between a window's edge and its text, and the default
// space between options.
constexpr int kDialogBorder = 7;
constexpr int kDialogSpacing = 5;
// The mode word at start.
constexpr int kDialogModeAtStart = 2;
// Keys of the option window: its button posts the choose key; the scroll
// keys move the first option shown.
constexpr int kDialogKeyChoose = 256;
constexpr int kDialogKeyScrollUp = 512;
constexpr int kDialogKeyScrollDown = 1024;
// Platform flags of the reply and option windows.
constexpr int kDialogWindowFlags = 0x25;

// Kinds of options.
constexpr int kOptionNone = 0;
constexpr int kOptionProcedure = 1;
constexpr int kOptionGoto = 2;

using DialogWindowFunc = void (*)(int window);
using DialogOptionFunc = void (*)(const char* reply_name, int option, int value);

// Levels.
// Opens a level for the program's options (1 when four are open); the
// resume position becomes 0.
int dialogStart(Program* program);
// Frees the open level, keeping its current reply as the last reply index:
// 0, or -1 when no level is open.
int dialogEndLevel();
// The open level's index, -1 when none.
int dialogGetLevel();

// Building the open level.
// The title of replies added from now on (null clears it).
int dialogSetTitle(const char* title);
// Appends a reply (either may be null) with the current title, font and
// reply alignment; it takes the options added next and, unnamed, becomes
// the current reply. 1 only when no level is open.
int dialogAddReply(const char* name, const char* text);
// Options of the reply being built: 1 when there is none.
int dialogAddGotoOption(const char* text, const char* reply_name);
int dialogAddProcOption(const char* text, int procedure);
int dialogAddGotoOptionValue(const char* text, const char* reply_name, int value);
int dialogAddProcOptionValue(const char* text, int procedure, int value);
// The named reply (compared without regard to case; null for reply 0)
// becomes current: 1 when not found or no level is open.
int dialogGotoReply(const char* name);
// Reply 0 becomes current: 1 when no level is open.
int dialogRestart();

// Running.
// Runs the open level's conversation from a position (reply << 16 | top
// option, or -1 for the current reply), then ends the level: -1 on
// failure, Esc or a quit; 1 when an option ended it.
int dialogEnd(int position);
// Inside a running conversation: ends it at its next key read. Outside:
// ends the open level at once. 0.
int dialogQuit();
// Last reply index << 16 | last top option.
int dialogGetLastPos();
// The timed message: the reply window with the title and text until a
// click on it, or until more whole seconds than a non-zero timeout passed. 0.
int dialogShowMessage(const char* title, const char* text, int timeout);

// Settings (0 for a number means computed). All but dialogSetTextFlags return 0.
int dialogSetReplyWindow(int x, int y, int width, int height, const char* image);
int dialogSetOptionWindow(int x, int y, int width, int height, const char* image);
int dialogSetBorder(int x, int y);
int dialogSetOptionSpacing(int pixels);
// Sets the option alignment word (0 left, 1 right, 2 centred): 1.
int dialogSetTextFlags(int flags);
// Components 0.0..1.0; the colour then counts as set.
int dialogSetReplyColor(float r, float g, float b);
int dialogSetOptionColor(float r, float g, float b);
// The scroll controls: a position, four image names (each may be null) and
// a flag. Stored only; nothing draws them.
int dialogSetScrollUp(int x, int y, const char* image1, const char* image2, const char* image3,
                      const char* image4, int flag);
int dialogSetScrollDown(int x, int y, const char* image1, const char* image2, const char* image3,
                        const char* image4, int flag);
// Called with each reply or option window once its background is drawn.
int dialogSetWindowCallbacks(DialogWindowFunc reply, DialogWindowFunc option);
// Called with every option chosen.
int dialogSetOptionCallback(DialogOptionFunc func);
// Toggles bits of the mode word: the new word.
int dialogToggleModeFlags(int bits);
// The mode word (bit 0x08 the one-option pause).
int dialogGetModeFlags();

// The library's start-up (nothing to start) and shutdown (the scroll
// controls' names freed).
void dialogInit();
void dialogClose();

// Views for the script library's opcodes and for tests.
struct DialogReplyView {
  const char* title;  // each null when not given
  const char* name;
  const char* text;
  int optionCount;
  int topOption;
};
struct DialogOptionView {
  const char* text;
  const char* replyName;  // goto options
  int procedure;          // procedure options
  int kind;
  int value;
};
// The open level's replies, -1 when none is open.
int dialogReplyCount();
int dialogCurrentReply();
int dialogOptionDepth();
// False when there is no such reply or option.
bool dialogGetReply(int index, DialogReplyView* out);
bool dialogGetOption(int reply, int option, DialogOptionView* out);
// The stored settings.
struct DialogWindowSettings {
  int x;
  int y;
  int width;
  int height;
  const char* image;  // null when none
};
DialogWindowSettings dialogGetReplyWindow();
DialogWindowSettings dialogGetOptionWindow();
struct DialogScrollSettings {
  int x;
  int y;
  const char* images[4];
  int flag;
};
DialogScrollSettings dialogGetScrollUp();
DialogScrollSettings dialogGetScrollDown();
// A set colour as 15-bit r << 10 | g << 5 | b, or -1 while unset.
int dialogGetReplyColor();
int dialogGetOptionColor();
int dialogGetTextFlags();
