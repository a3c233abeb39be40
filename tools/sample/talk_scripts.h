// The conversation's sample scripts: a keeper with a talking head whose
// talk procedure runs three exchanges (a greeting of three pages, an exchange of
// eleven options and a parting of a given text), and a quiet critter without
// a head that says one line. The keeper asks for the conversation itself
// once the player is on its map; the quiet one when a test lets it. Their source is assembler text
// made here.
#pragma once

#include <vector>

#include "tools/sample/maps.h"
#include "tools/sample/messages.h"
#include "tools/sample/yard_scripts.h"

namespace sample {

constexpr const char* kTalkerScript = "vlwell";
constexpr const char* kQuietScript = "vlquiet";

const std::vector<YardScript>& talk_scripts();
// The dialogue texts of the two scripts ("dialog\\<name>.msg").
const std::vector<MsgRecord>& talker_dialog();
const std::vector<MsgRecord>& quiet_dialog();

// The talk map ("vlztalk.map", kept among the fixtures): the player's start,
// the keeper two hexes east, the quiet one further on.
constexpr int kTalkStart = 100 * 200 + 100;
constexpr int kTalkKeeperTile = 100 * 200 + 103;
constexpr int kTalkQuietTile = 96 * 200 + 103;
// The map variable that says who asks for a conversation: at 0 the keeper
// asks (and sets 1), at kTalkQuietAsks the quiet one (and adds 1).
constexpr int kTalkAskedVar = 0;
constexpr int kTalkQuietAsks = 5;
SampleMap sample_talk_map();

}  // namespace sample
