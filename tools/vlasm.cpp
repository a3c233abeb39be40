// vlasm SOURCE OUTPUT: assembles a script source file into an .int program.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/asm/asm.h"

// Reads the whole source and assembles it in memory before opening the output, so a failed
// assembly leaves an existing output file untouched; exits 2 on wrong usage, 1 on failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE.asm OUTPUT.int\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::stringstream text;
  // An empty source sets text's failbit here, yet str() still yields an empty string to assemble.
  text << in.rdbuf();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!vlasm::assemble(text.str(), bytes, error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open also shows here, since writing to an unopened stream leaves it failed.
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
