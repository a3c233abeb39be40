// The program's version.
#pragma once

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 2;
// Enough for the version text.
constexpr int kVersionStringSize = 32;

// Writes "VORLANE II 1.02 " (with its trailing blank) into buffer, which
// holds at least kVersionStringSize bytes, and returns buffer.
char* version_string(char* buffer);
