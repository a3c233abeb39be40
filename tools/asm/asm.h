// The script assembler: turns the text form of a compiled script into the
// bytes of an .int program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlasm {

// Assembles source into out. On failure returns false with a message of the
// form "line N: ..." in error.
bool assemble(std::string_view source, std::vector<uint8_t>& out, std::string& error);

}  // namespace vlasm
