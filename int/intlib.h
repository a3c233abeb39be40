// The library half of the interpreter's start-up, update and shutdown, and
// the list of program-deleted callbacks that other modules hang on it.
#pragma once

#include "int/intrpret.h"

using ProgramDeletedFunc = void (*)(Program* program);

// interim: only the named events start, update and close until the library opcodes are built.
void intlibInit();
// interim: only the named events start, update and close until the library opcodes are built.
void intlibUpdate();
// interim: only the named events start, update and close until the library opcodes are built.
void intlibClose();

// Runs every program-deleted callback for the program.
// interim: the key table's bindings are not cleared until the key table is built.
void intlibNotifyProgramDeleted(Program* program);
void intlibAddProgramDeletedCallback(ProgramDeletedFunc func);
void intlibRemoveProgramDeletedCallback(ProgramDeletedFunc func);
