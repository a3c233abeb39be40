// Writes the sample data set into the folder named on the command line.
#include <cstdio>

#include "tools/sample/sample.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [WRITER]\n", argv[0]);
    return 2;
  }
  bool ok = argc == 3 ? sample::write_one(argv[1], argv[2]) : sample::write_all(argv[1]);
  return ok ? 0 : 1;
}
