// The library half of the interpreter's start-up, update and shutdown, and
// the list of program-deleted callbacks that other modules hang on it.
#pragma once

#include "int/intrpret.h"

using ProgramDeletedFunc = void (*)(Program* program);

void intlibInit();
void intlibUpdate();
void intlibClose();

// Runs every program-deleted callback for the program.
void intlibNotifyProgramDeleted(Program* program);
void intlibAddProgramDeletedCallback(ProgramDeletedFunc func);
void intlibRemoveProgramDeletedCallback(ProgramDeletedFunc func);
