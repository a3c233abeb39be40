// The library half of the interpreter's start-up, update and shutdown: the
// library opcodes (windows, text, images, movies, files, regions, buttons,
// the mouse, named events, keys and sounds), the key bindings of scripts,
// the scripts' sound handles, and the list of program-deleted callbacks
// that other modules hang on it.
#pragma once

#include <cstdint>
#include <string>

#include "int/intrpret.h"

using ProgramDeletedFunc = void (*)(Program* program);

// Registers the key handler and the library opcodes, starts the named
// events, the game's built-ins and the dialogue.
void intlibInit();
void intlibUpdate();
void intlibClose();

// Clears the program's key bindings, then runs every program-deleted callback for it.
void intlibNotifyProgramDeleted(Program* program);
void intlibAddProgramDeletedCallback(ProgramDeletedFunc func);
// Empties the function's entry; the list is freed once no entry is left.
void intlibRemoveProgramDeletedCallback(ProgramDeletedFunc func);

// Keys: 1 when a binding took the key (its procedure started as an event).
constexpr int kKeyBindings = 256;
int intlibKeyHandler(int key);
// Binds a key 0..255, or with -1 every key, to a procedure of a program
// (procedure 0 takes the key and runs nothing; a null program clears it).
void intlibBindKey(int key, Program* program, int procedure);

// Script sounds: a handle is -1 (none) or slot | 0xA0000000, slot 0..31.
constexpr int kScriptSounds = 32;
constexpr uint32_t kSoundHandleBits = 0xA0000000u;
int intlibSoundStart(const char* file, int flags);
int intlibSoundPause(int handle);
int intlibSoundResume(int handle);
int intlibSoundRewind(int handle);
int intlibSoundDelete(int handle);
void intlibSoundDeleteAll();

// Argument helpers of the library opcodes. Each pops one argument (tag,
// then value; a heap string released at once) and raises the given text as
// the script's run-time error when its kind is wrong.
int32_t intlibPopInt(Program* program, const char* error);
std::string intlibPopString(Program* program, const char* error);
// A colour component: a float, or an integer 0 (or 1 when `one_allowed`).
float intlibPopColour(Program* program, const char* error, bool one_allowed);
// A value as text: a string as it is, an integer with "%d", a float with "%.5f".
std::string intlibValueText(Program* program, ScriptValue value);
// A name from a script through the file-name hook.
std::string intlibMapName(const std::string& name);
// Design coordinates (640 x 480) scaled to the screen, rounded up.
int intlibScaleX(int x);
int intlibScaleY(int y);
// Makes the program's window the current managed window.
void intlibSelectProgramWindow(Program* program);

// The opcode families, registered by intlibInit.
void intlibRegisterWindowOpcodes();
void intlibRegisterRegionOpcodes();
void intlibRegisterDialogOpcodes();
