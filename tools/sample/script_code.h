// Pieces of assembler source for the sample's scripts, joined with +: a
// statement line, a push, a built-in by its opcode, a built-in with its
// arguments pushed first, and a debug line.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

namespace sample::code {

struct Code {
  std::string text;
};

inline Code operator+(Code a, const Code& b) { return Code{a.text + b.text}; }
inline Code line(const std::string& statement) { return Code{"  " + statement + "\n"}; }
inline Code n(int value) { return line("push " + std::to_string(value)); }
inline Code op(int code) {
  char text[24];
  std::snprintf(text, sizeof(text), "op 0x%04X", code);
  return line(text);
}
inline Code call(int code, std::initializer_list<Code> args) {
  Code out;
  for (const Code& a : args) out = out + a;
  return out + op(code);
}
inline Code say(const char* text) {
  return line(std::string("push \"") + text + "\"") + op(0x8154);  // debug_msg
}

}  // namespace sample::code
