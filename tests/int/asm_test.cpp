// The assembler's output format, its errors, its front end, and the sample
// scripts it builds.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "files/db.h"
#include "script_fixture.h"

using namespace scripttest;

namespace {

// Checks the assembler from three sides: the bytes it writes, the messages it gives for bad
// source, and how the sample programs behave when the interpreter runs them. The layout test walks
// one image from front to back, because the length of the identifier block gives the place of the
// static strings, and their length gives the place of the code. be16 and be32 read big-endian
// values for it without a bounds check, so an offset must lie inside the image. SampleScripts
// keeps the sample folder open as the database for as long as its programs run.
uint16_t be16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t((b[at] << 8) | b[at + 1]);
}
// The bytes are widened before the shift because a uint8_t promotes to int, where a byte of 0x80
// or more shifted by 24 would run into the sign bit.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
         b[at + 3];
}

TEST(Assembler, WritesTheProgramLayout) {
  std::vector<uint8_t> b = assembleOrDie(R"(
.proc start
.proc tick timed time=500 args=2
.proc cond conditional cond=check body=tick
.proc far imported
start:
  push 7
  push -1.5
  push "two"
  push "one"
  push "two"
  push @check
  push &far
  push $tick
  pushraw 0x9801 4
  op 0x80A1
tick:
check:
  exit
)");
  // Entry: push @start, jmp, no-ops.
  EXPECT_EQ(be16(b, 0), 0xC001);
  // The operand at byte 2 is left for later, as the code offset it must equal is not known yet.
  EXPECT_EQ(be16(b, 6), 0x8004);
  EXPECT_EQ(be16(b, 8), 0x8000);
  // Pairs of offset and opcode for the fixed stubs, which lie between the 20 bytes of entry code
  // and the procedure count at 42.
  const uint16_t stubs[][2] = {{20, 0x8020}, {24, 0x8021}, {28, 0x8022}, {32, 0x8023},
                               {36, 0x8024}, {38, 0x8025}, {40, 0x8026}};
  for (const auto& s : stubs) EXPECT_EQ(be16(b, s[0]), s[1]) << s[0];
  ASSERT_EQ(be32(b, 42), 4u);
  // Four entries of 24 bytes follow the count, so the identifiers start at 46 + 96 = 142.
  size_t identAt = 46 + 4 * 24;
  uint32_t l = be32(b, identAt);
  std::string idents(b.begin() + long(identAt + 4), b.begin() + long(identAt + 4 + l));
  // The length 20 is spelled out because the text holds NULs; without it the expected string would
  // end after "start".
  EXPECT_EQ(idents, std::string("start\0tick\0cond\0far\0", 20));
  size_t staticAt = identAt + 4 + l;
  uint32_t s = be32(b, staticAt);
  EXPECT_EQ(std::string(b.begin() + long(staticAt + 4), b.begin() + long(staticAt + 4 + s)),
            std::string("two\0one\0", 8));
  size_t code = staticAt + 4 + s;
  EXPECT_EQ(be32(b, 2), code);  // the entry jumps to start
  // Procedure entries: name, flags, time, condition, body, arguments.
  EXPECT_EQ(be32(b, 46 + 0), 4u);
  EXPECT_EQ(be32(b, 46 + 16), code);
  // Name offsets count from the block's length word: "start" is at 4 and "tick" at 4 + 6 = 10.
  EXPECT_EQ(be32(b, 70 + 0), 10u);
  EXPECT_EQ(be32(b, 70 + 4), 1u);
  EXPECT_EQ(be32(b, 70 + 8), 500u);
  EXPECT_EQ(be32(b, 70 + 20), 2u);
  uint32_t tickBody = be32(b, 70 + 16);
  EXPECT_EQ(be32(b, 94 + 4), 2u);
  EXPECT_EQ(be32(b, 94 + 12), tickBody);  // cond=check, the same address
  // An imported procedure has no code here, so its body address stays 0.
  EXPECT_EQ(be32(b, 118 + 4), 4u);
  EXPECT_EQ(be32(b, 118 + 16), 0u);
  // The pushes.
  EXPECT_EQ(be16(b, code), 0xC001);
  EXPECT_EQ(be32(b, code + 2), 7u);
  EXPECT_EQ(be16(b, code + 6), 0xA001);
  EXPECT_EQ(be32(b, code + 8), 0xBFC00000u);
  // Static offsets count from the text after the length word, unlike names, and a repeated literal
  // shares one copy.
  EXPECT_EQ(be32(b, code + 14), 0u);  // "two"
  EXPECT_EQ(be32(b, code + 20), 4u);  // "one"
  EXPECT_EQ(be32(b, code + 26), 0u);  // "two" again
  EXPECT_EQ(be32(b, code + 32), tickBody);
  // "far" is the fourth procedure declared, so & gives index 3, while $ gives the name offset of
  // "tick".
  EXPECT_EQ(be32(b, code + 38), 3u);
  EXPECT_EQ(be32(b, code + 44), 10u);
  EXPECT_EQ(be16(b, code + 48), 0x9801);
  EXPECT_EQ(be16(b, code + 54), 0x80A1);
  // Eight pushes and the pushraw take 6 bytes each and the op takes 2: 9 * 6 + 2 = 56.
  EXPECT_EQ(code + 56, tickBody);
  EXPECT_EQ(be16(b, tickBody), 0x8010);
  EXPECT_EQ(b.size(), tickBody + 2);
}

TEST(Assembler, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"start:\n  frobnicate\n", "line 2: unknown instruction 'frobnicate'"},
      {"\n\n  push @nowhere\n", "line 3: unknown label 'nowhere'"},
      {"  push &nothing\n", "line 1: unknown procedure 'nothing'"},
      {".proc a\n.proc a\na:\n", "line 2: procedure 'a' declared twice"},
      {".proc lost\n", "line 1: procedure 'lost' has no label of its name and no body="},
      {"x:\nx:\n", "line 2: label 'x' defined twice"},
      {"  push \"open\n", "line 1: unterminated string"},
      {"  push 99999999999\n", "line 1: bad operand '99999999999'"},
      {"  jmp 5\n", "line 1: 'jmp' takes no operand"},
      {".proc a bogus\na:\n", "line 1: unknown procedure attribute 'bogus'"},
      {".entry\n  push 1\n  push 2\n  push 3\n  push 4\n",
       "line 0: the entry code is longer than 20 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(vlasm::assemble(c.source, out, error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

TEST(Assembler, FrontEndWritesAnIntFile) {
  testsupport::TempDir dir;
  std::string source = (dir.path() / "prog.asm").string();
  std::string output = (dir.path() / "prog.int").string();
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // command reads it.
  std::ofstream(source) << ".proc start\nstart:\n  push 1\n  exit\n";
  std::string command = std::string(VL_ASM_PATH) + " " + source + " " + output;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(output, std::ios::binary);
  std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  EXPECT_EQ(written, assembleOrDie(".proc start\nstart:\n  push 1\n  exit\n"));
  // Opening the file again truncates it, which leaves the bad line as the whole source.
  std::ofstream(source) << "  wrong\n";
  EXPECT_NE(std::system((command + " 2>/dev/null").c_str()), 0);
}

class SampleScripts : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    db_init(VL_SAMPLE_DIR, nullptr, nullptr, 0);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the script side goes first, while the database is still open.
    ScriptTest::TearDown();
    db_exit();
  }
};

TEST_F(SampleScripts, TheSampleSetRuns) {
  Program* counter = programLoad("scripts\\counter.int");
  ASSERT_NE(counter, nullptr) << debug.text();
  programAddToRunList(counter);
  programExecute(counter, -1);
  EXPECT_EQ(int32_t(global(counter, 0).value), 55);

  Program* greeter = programLoad("scripts\\greeter.int");
  ASSERT_NE(greeter, nullptr);
  programAddToRunList(greeter);
  programExecute(greeter, -1);
  Program* visitor = programLoad("scripts\\visitor.int");
  ASSERT_NE(visitor, nullptr);
  programAddToRunList(visitor);
  // The visitor is never executed directly; the updates alone must bring it to its greeting, after
  // the greeter has run.
  runUpdates(6);
  ASSERT_EQ(visitor->flags & kProgError, 0) << debug.text();
  EXPECT_EQ(text(visitor, global(visitor, 0)), "Well met, traveller");

  Program* clock = programLoad("scripts\\clock.int");
  ASSERT_NE(clock, nullptr);
  programAddToRunList(clock);
  for (int i = 0; i < 20; ++i) {
    g_now += 500;
    interpUpdate();
  }
  // The clock moves 20 * 500 = 10000 in all, and only a lower bound is asked of the count.
  EXPECT_GE(int32_t(global(clock, 0).value), 3);
  EXPECT_EQ(clock->flags & kProgError, 0) << debug.text();

  Program* mixer = programLoad("scripts\\mixer.int");
  ASSERT_NE(mixer, nullptr);
  programAddToRunList(mixer);
  programExecute(mixer, -1);
  ASSERT_EQ(mixer->flags & kProgError, 0) << debug.text();
  EXPECT_EQ(int32_t(top(mixer).value), -2);
  // A stack cell is 6 bytes, so the cell below the top starts at dataPos - 12 and the third at
  // dataPos - 18.
  EXPECT_EQ(int32_t(cell(mixer, mixer->dataPos - 12).value), 1);
  EXPECT_EQ(text(mixer, cell(mixer, mixer->dataPos - 18)), "gold: 1.50000");
  ProcArg args[2] = {};
  args[0].kind = kArgInt;
  args[0].intValue = 3;
  args[1].kind = kArgFloat;
  args[1].floatValue = 2.0f;
  ProcArg result{};
  programCallWithArgs(mixer, 1, &result, args, 2);
  EXPECT_EQ(result.kind, kArgFloat);
  EXPECT_FLOAT_EQ(result.floatValue, 1.5f);
}

}  // namespace
