// The program's entry on the host: hands the command line and the game's
// main routine to the platform library's entry point.
//
// The entry returns 1 when the program ran and 0 when start-up was refused.
// The process ends with the game's result when it ran (0 after a normal
// end, 1 when the game's own guard found another copy), with 0 when the
// platform's guard found another copy starting up (that copy ends silently),
// and with 1 when start-up failed.
#include <string>

#include "game/main.h"
#include "platform/winmain.h"

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  if (WinMain(command_line.c_str(), main_entry) == 1) return winmain_main_result();
  return winmain_refused_second_copy() ? 0 : 1;
}
