// The character editor: the full-screen screen on which a new character is
// built (creation) and on which, in game, levels are granted, skill points
// spent and the character looked at.
#pragma once

struct XFile;

// CharEditMode.
constexpr int kCharEditInGame = 0;
constexpr int kCharEditCreation = 1;

// Start-up and new-game step: the editor's line, cursor and folder back to
// the first, no free perk, no traits, 5 character points, last processed
// level 1. Returns 5.
int CharEditInit();

// Character points 5 and last processed level 1 (the player's prototype
// data was reset).
void CharEditResetPoints();
// Runs the editor in a mode: 0 done, 1 cancelled (the character given back
// as it was), -1 when the screen could not be set up.
int CharEditRun(int mode);
// Saved-game row: the last processed level (int32) and the free-perk flag
// (one byte), big-endian. 0, or -1. A level read outside 1..99 is brought
// within it; a free-perk byte other than 0 counts as 1.
int CharEditSave(XFile* stream);
int CharEditLoad(XFile* stream);
// 1 for a character allowed in a character name (letters and digits of the
// C locale, and # @ ! $ ` ' ~ ^ & ( ) - _ = [ ] { }), else 0.
int CharEditIsNameChar(int c);
// Copies the source up to its first "." (or its end), then "." and the
// extension, into the destination; returns the destination.
char* CharEditChangeExtension(char* destination, const char* source, const char* extension);
// The editor's remaining character points in creation; character files
// keep them.
int CharEditCharacterPoints();
void CharEditSetCharacterPoints(int points);
