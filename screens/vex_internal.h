// What the wrist computer's screen, its rests and its tables share.
#pragma once

#include <cstdint>

namespace vex_detail {

// The text panel on the right: its place, its size and the line width.
constexpr int kPanelX = 254;
constexpr int kPanelY = 46;
constexpr int kPanelWidth = 374;
constexpr int kPanelHeight = 410;
constexpr int kLineWidth = 350;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The open screen's window (-1 when closed) and its buffer.
int window();
uint8_t* buffer();
// The sprite of the idle animation (null when closed).
const uint8_t* sprite(int* width, int* height);
// The background picture (the panel restored from it), null when closed.
const uint8_t* background();

// Texts of "vexpad.msg" ("" while closed) and of "quests.msg".
const char* text(int number);
const char* quest_text(int number);

// The idle timer starts over (after a movie or the idle animation).
void restart_idle_timer();
// A due event asked to stop a rest: the screen closes after the pass.
void request_close();

}  // namespace vex_detail
