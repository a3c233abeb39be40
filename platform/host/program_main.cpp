// The program's entry on the host: hands the command line to the platform
// library's entry point.
#include <string>

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  return 0;
}
