// The character editor.
#pragma once

struct XFile;

// CharEditMode.
constexpr int kCharEditInGame = 0;
constexpr int kCharEditCreation = 1;

// Start-up and new-game step; the result is not examined.
// interim: the character editor is not built yet.
int CharEditInit();

// interim: resets the character editor's points for a new player.
void CharEditResetPoints();
// interim: runs the character editor (0 in game, 1 creation).
int CharEditRun(int mode);
// interim: saved-game row: the character editor's state; writes and reads nothing until the module
// is built. 0.
int CharEditSave(XFile* stream);
int CharEditLoad(XFile* stream);
// interim: 1 for a character allowed in a character name (letters and digits of the C locale,
// and # @ ! $ ` ' ~ ^ & ( ) - _ = [ ] { }).
int CharEditIsNameChar(int c);
// interim: copies the source up to its first "." (or its end), then "." and the
// extension, into the destination; returns the destination.
char* CharEditChangeExtension(char* destination, const char* source, const char* extension);
// The editor's remaining character points in creation; character files
// keep them.
int CharEditCharacterPoints();
void CharEditSetCharacterPoints(int points);
