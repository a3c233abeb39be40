// The expression operators over int, float and string operands, as one table.
#include "script_fixture.h"

using namespace scripttest;

namespace {

// Each table row becomes a tiny assembled program that pushes its operands, applies one operator
// and stops. The table test runs these programs in turn, then checks either the single value left
// on the data stack or the error message in the debug text, as the row's expected kind decides. A
// second test follows a concatenation result from its creation on the string heap to its
// collection. No program outlives its check: it is freed before the next one is loaded.
enum class Want { Int, Float, Text, Error };

// The expected kind decides which result field is read: intValue for Int, floatValue for Float,
// and text for both Text and Error. The remaining fields of a row are filler.
struct ExprCase {
  const char* left;  // a push operand, or "" for a one-operand operator
  const char* right;
  const char* op;
  Want want;
  int32_t intValue;
  float floatValue;
  const char* text;  // the result text, or the error message
};

// Operands are pasted into the source as written, so strings bring their own quotes. An operand of
// two quotes is therefore an empty script string, not the one-operand marker. Some results worth
// tracing: 65536 * 65536 is 2^32, whose low 32 bits are 0, while 2147483647 + 1 leaves the int
// range and becomes a float. For "10" against 9, "9" is compared with "10" as text, so greater
// holds and less does not.
const ExprCase kCases[] = {
    // Comparisons.
    {"1", "2", "less", Want::Int, 1, 0, nullptr},
    {"-1", "2", "greater", Want::Int, 0, 0, nullptr},
    {"2", "2.0", "equal", Want::Int, 1, 0, nullptr},
    {"2.5", "2", "greater", Want::Int, 1, 0, nullptr},
    {"2.5", "2.5", "less_equal", Want::Int, 1, 0, nullptr},
    {"3", "3", "not_equal", Want::Int, 0, 0, nullptr},
    {"\"abc\"", "\"abd\"", "less", Want::Int, 1, 0, nullptr},
    {"\"abc\"", "\"ABC\"", "equal", Want::Int, 0, 0, nullptr},
    // String against number: the number's text stands first, whichever side.
    {"\"10\"", "9", "less", Want::Int, 0, 0, nullptr},
    {"\"10\"", "9", "greater", Want::Int, 1, 0, nullptr},
    {"9", "\"10\"", "greater", Want::Int, 1, 0, nullptr},
    {"\"1.50000\"", "1.5", "equal", Want::Int, 1, 0, nullptr},
    // String against the integer 0: its offset, which is not 0 here.
    {"\"abc\"", "0", "equal", Want::Int, 0, 0, nullptr},
    {"0", "\"abc\"", "equal", Want::Int, 0, 0, nullptr},
    {"\"abc\"", "0", "not_equal", Want::Int, 1, 0, nullptr},
    {"\"abc\"", "0.0", "equal", Want::Int, 0, 0, nullptr},
    // Addition and concatenation.
    {"2147483647", "1", "add", Want::Float, 0, 2147483648.0f, nullptr},
    {"-2147483647", "-1", "add", Want::Float, 0, -2147483648.0f, nullptr},
    {"2147483646", "1", "add", Want::Int, 2147483647, 0, nullptr},
    {"-5", "3", "add", Want::Int, -2, 0, nullptr},
    {"1", "0.5", "add", Want::Float, 0, 1.5f, nullptr},
    {"\"abc\"", "5", "add", Want::Text, 0, 0, "abc5"},
    {"5", "\"abc\"", "add", Want::Text, 0, 0, "5abc"},
    {"1.5", "\"x\"", "add", Want::Text, 0, 0, "1.50000x"},
    {"\"x\"", "-2.25", "add", Want::Text, 0, 0, "x-2.25000"},
    {"\"ab\"", "\"cd\"", "add", Want::Text, 0, 0, "abcd"},
    // Other arithmetic.
    {"5", "7", "sub", Want::Int, -2, 0, nullptr},
    {"5", "7.5", "sub", Want::Float, 0, -2.5f, nullptr},
    {"65536", "65536", "mul", Want::Int, 0, 0, nullptr},
    {"-3", "4", "mul", Want::Int, -12, 0, nullptr},
    {"1.5", "4", "mul", Want::Float, 0, 6.0f, nullptr},
    {"7", "2", "div", Want::Int, 3, 0, nullptr},
    {"-7", "2", "div", Want::Int, -3, 0, nullptr},
    {"7.0", "2", "div", Want::Float, 0, 3.5f, nullptr},
    {"7", "2.0", "div", Want::Float, 0, 3.5f, nullptr},
    {"-7", "2", "mod", Want::Int, -1, 0, nullptr},
    {"7", "3", "mod", Want::Int, 1, 0, nullptr},
    {"-2147483648", "-1", "mod", Want::Int, 0, 0, nullptr},
    // Run-time errors.
    {"1", "0", "div", Want::Error, 0, 0, "Division (DIV) by zero"},
    {"1", "-0.0", "div", Want::Error, 0, 0, "Division (DIV) by zero"},
    {"1.0", "0", "div", Want::Error, 0, 0, "Division (DIV) by zero"},
    {"-2147483648", "-1", "div", Want::Error, 0, 0, "Division (DIV) overflow"},
    {"1", "0", "mod", Want::Error, 0, 0, "Division (MOD) by zero"},
    {"1.5", "1", "mod", Want::Error, 0, 0, "Trying to MOD a float"},
    {"1", "1.5", "mod", Want::Error, 0, 0, "Trying to MOD with a float"},
    // Logic.
    {"\"x\"", "1", "and", Want::Int, 1, 0, nullptr},
    {"0.0", "1", "and", Want::Int, 0, 0, nullptr},
    {"-0.0", "1", "and", Want::Int, 0, 0, nullptr},
    {"-0.0", "\"x\"", "and", Want::Int, 1, 0, nullptr},
    {"0", "\"\"", "or", Want::Int, 1, 0, nullptr},
    {"0", "0.0", "or", Want::Int, 0, 0, nullptr},
    {"0.5", "0", "or", Want::Int, 1, 0, nullptr},
    // Bitwise.
    {"6", "3", "bwand", Want::Int, 2, 0, nullptr},
    {"6.9", "1", "bwor", Want::Int, 7, 0, nullptr},
    {"5", "1", "bwxor", Want::Int, 4, 0, nullptr},
    {"1e20", "0", "bwor", Want::Int, 2147483647, 0, nullptr},
    // One operand.
    {"", "0", "bwnot", Want::Int, -1, 0, nullptr},
    {"", "-2.7", "floor", Want::Int, -2, 0, nullptr},
    {"", "2.7", "floor", Want::Int, 2, 0, nullptr},
    {"", "5", "floor", Want::Int, 5, 0, nullptr},
    {"", "\"x\"", "floor", Want::Error, 0, 0, "Invalid arg given to floor()"},
    {"", "0.0", "not", Want::Int, 1, 0, nullptr},
    {"", "-0.0", "not", Want::Int, 0, 0, nullptr},
    {"", "3", "not", Want::Int, 0, 0, nullptr},
    {"", "5", "negate", Want::Int, -5, 0, nullptr},
    {"", "-2147483648", "negate", Want::Int, INT32_MIN, 0, nullptr},
};

class Expr : public ScriptTest {};

TEST_F(Expr, OperatorTable) {
  for (const ExprCase& c : kCases) {
    // The pad string is placed ahead of the operand strings, because the rows that compare a
    // string with the integer 0 need an offset other than 0.
    std::string src = ".proc start\n.string \"pad\"\nstart:\n";
    if (c.left[0] != '\0') src += std::string("  push ") + c.left + "\n";
    src += std::string("  push ") + c.right + "\n  " + c.op + "\n  stop\n";
    std::string where = std::string(c.left) + " " + c.op + " " + c.right;
    // Without this, a message from an earlier row could satisfy the search in a later error row.
    debug.clear();
    Program* p = load(src, "expr.int", false);
    ASSERT_NE(p, nullptr) << where;
    programExecute(p, -1);
    if (c.want == Want::Error) {
      EXPECT_TRUE(p->flags & kProgError) << where;
      // The newline is part of the search, so the message must end where the expected text ends.
      EXPECT_NE(debug.text().find(std::string("Error during execution: ") + c.text + "\n"),
                std::string::npos)
          << where << ": " << debug.text();
      // The continue skips the free at the end of the loop, so this path needs its own.
      programFree(p);
      continue;
    }
    ASSERT_EQ(p->flags & kProgError, 0) << where << ": " << debug.text();
    // A stack cell takes 6 bytes, 4 for the value and 2 for its type. A position of 6 means that
    // the operands were consumed and exactly one result remains.
    ASSERT_EQ(p->dataPos, 6) << where;
    ScriptValue v = top(p);
    switch (c.want) {
      case Want::Int:
        EXPECT_EQ(v.tag, VT_INT) << where;
        // Cells hold unsigned words, so the cast is needed for negative results: -2 is stored as
        // 0xFFFFFFFE.
        EXPECT_EQ(int32_t(v.value), c.intValue) << where;
        break;
      case Want::Float:
        EXPECT_EQ(v.tag, VT_FLOAT) << where;
        EXPECT_FLOAT_EQ(asFloat(v), c.floatValue) << where;
        break;
      case Want::Text:
        EXPECT_EQ(v.tag, VT_HEAP_STRING) << where;
        EXPECT_EQ(text(p, v), c.text) << where;
        // The one reference is the stack cell itself; a higher count would keep the text from
        // being collected after it is popped.
        EXPECT_EQ(heapRef(p, v.value), 1) << where;
        break;
      case Want::Error:
        break;
    }
    programFree(p);
  }
}

TEST_F(Expr, HeapStringOperandsAreReleasedAndCollected) {
  // "a" + "b" makes a heap string; comparing it with "ab" releases it, and
  // the end of the run frees it.
  Program* p = load(
      ".proc start\nstart:\n  push \"a\"\n  push \"b\"\n  add\n  push \"ab\"\n  equal\n  stop\n",
      "expr.int", false);
  programExecute(p, -1);
  // A result of 1 means the heap string and the literal were compared by their text, not by where
  // they are stored.
  EXPECT_EQ(int32_t(top(p).value), 1);
  ASSERT_NE(p->stringHeap, nullptr);
  // Offset 4 is the text of the first heap entry, just after its length and reference words. A
  // negative length marks the entry as free.
  EXPECT_LT(heapLen(p, 4), 0);  // freed by the collection at the end of the run
  programFree(p);
}

}  // namespace
