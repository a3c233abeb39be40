#include "tools/asm/asm.h"

namespace vlasm {

bool assemble(std::string_view source, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  error = "line 1: the assembler is not written yet";
  return false;
}

}  // namespace vlasm
