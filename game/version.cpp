/*
 * Formats the version numbers as text, padding the minor to two digits.
 */
#include "game/version.h"

#include <cstdio>

char* version_string(char* buffer) {
  snprintf(buffer, kVersionStringSize, "VORLANE II %d.%02d ", kVersionMajor, kVersionMinor);
  return buffer;
}
