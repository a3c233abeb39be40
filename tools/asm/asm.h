// The script assembler: turns the text form of a compiled script into the
// bytes of an .int program.
//
// Syntax, one statement a line; ';' or '#' starts a comment.
//
//   .proc NAME [timed] [conditional] [imported] [critical] [flags=N]
//         [args=N] [time=N] [cond=LABEL|N] [body=LABEL|N]
//       Declares the next procedure entry; entries are numbered from 0 in
//       the order declared. The body is the label NAME unless body= names
//       another; an imported procedure without a label has body 0. flags=
//       sets the whole flags word (the words add to it).
//   .entry      The lines that follow form the entry code at offset 0 (at
//               most 20 bytes; the rest is filled with no-ops). Without it
//               the entry is "push @start / jmp" when a label "start"
//               exists, else "exit".
//   .code       The lines that follow form the byte code (the default).
//   .ident NAME     Adds an identifier (procedure names are added for you).
//   .string "TEXT"  Adds a static string.
//   .word N / .long N   A raw big-endian u16 / u32.
//   NAME:       A label: the address of what follows (also before a
//               statement on the same line).
//
// Instructions: every core opcode by its name (table kOpcodeNames in
// asm.cpp, e.g. "jmp", "call", "fetch", "store", "add", "pop_return"),
// "op N" for any opcode word (library and game opcodes, or bad words), and
// the literal pushes:
//   push 42 | -7 | 0x1F        an integer (VT_INT)
//   push 1.5 | -0.0 | 2e3      a float (VT_FLOAT): any number with '.' or
//                              an exponent
//   push "text"                a static string (VT_STRING); escapes \n \t
//                              \\ \" \xNN
//   push @label                the address of a label, as an integer
//   push &proc                 the index of a procedure, as an integer
//   push $name                 the offset of an identifier, as an integer
//   pushraw TAG VALUE          a literal push with any tag word
//
// The file written: entry code (20 bytes), the return stubs 0x8020-0x8026
// at offsets 20-40, the procedure table, the identifiers and static strings
// blocks and the byte code, all big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlasm {

// Assembles source into out. On failure returns false with a message of the
// form "line N: ..." in error.
bool assemble(std::string_view source, std::vector<uint8_t>& out, std::string& error);

// The opcode word of a mnemonic, or 0 when there is none.
uint16_t opcode_of(std::string_view mnemonic);

}  // namespace vlasm
