// The expression opcodes 0x8033-0x8046: comparisons, arithmetic with
// integer, float and string mixing, logical, bitwise and unary operators.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "int/intrpret.h"
#include "int/intrpret_internal.h"

namespace {

using namespace interp_detail;

// Takes operands off a program's data stack, sorts their tags into the kinds below, and pushes one
// result cell. Binary operators pop through popTwo and pick a path by the pair of kinds, so the
// order of the tests in each handler decides how mixed operands behave. Kinds with no sensible
// result mostly give the integer 0, while zero divisors and floats in mod go to interpFail; the
// code after such a call relies on it not returning. interpRegisterExpressionOpcodes ties the
// handlers to their opcode numbers.
enum class Kind { Int, Float, String, Other };

Kind kindOf(ScriptValue v) {
  switch (valueKind(v.tag)) {
    case VT_INT:
      return Kind::Int;
    case VT_FLOAT:
      return Kind::Float;
    case VT_STRING:
      return Kind::String;
    default:
      return Kind::Other;
  }
}

float asFloat(ScriptValue v) { return valueAsFloat(v); }
int32_t asInt(ScriptValue v) { return int32_t(v.value); }

// Float to integer by truncation toward zero; values outside the integer
// range saturate and NaN gives 0, so no conversion is undefined.
int32_t truncateFloat(float f) {
  // NaN compares false with both limits below, so without this test it would reach the cast, which
  // is undefined for it.
  if (std::isnan(f)) return 0;
  // 2147483648.0f is exactly 2^31. INT_MAX itself has no float form, and the largest float below
  // this limit, 2147483520, still fits the cast.
  if (f >= 2147483648.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return int32_t(f);
}

// Kinds other than Float, Other included, print their raw value as a signed integer. The longest
// float text, about 46 characters with sign and five decimals, fits the buffer.
std::string numberText(ScriptValue v, const char* floatFormat) {
  char buffer[64];
  if (kindOf(v) == Kind::Float) {
    std::snprintf(buffer, sizeof(buffer), floatFormat, double(asFloat(v)));
  } else {
    std::snprintf(buffer, sizeof(buffer), "%d", asInt(v));
  }
  return buffer;
}

// Returns a copy, and a null string becomes an empty one, so callers can compare or join the
// result without a test.
std::string valueText(Program* p, ScriptValue v, const char* floatFormat) {
  if (kindOf(v) == Kind::String) {
    const char* text = programGetString(p, v.tag, v.value);
    return text != nullptr ? text : "";
  }
  return numberText(v, floatFormat);
}

struct Operands {
  ScriptValue l, r;
};

// The right operand was pushed last and so comes off first. Reversing the two pops would turn 7 -
// 2 into 2 - 7.
Operands popTwo(Program* p) {
  Operands o;
  o.r = popArg(p);
  o.l = popArg(p);
  return o;
}

enum class Cmp { Eq, Ne, Le, Ge, Lt, Gt };

// Also serves string comparison, where a is the strcmp result and b is 0. With a NaN operand, Ne
// is the one operator that gives true.
template <typename T>
bool apply(Cmp op, T a, T b) {
  switch (op) {
    case Cmp::Eq:
      return a == b;
    case Cmp::Ne:
      return a != b;
    case Cmp::Le:
      return a <= b;
    case Cmp::Ge:
      return a >= b;
    case Cmp::Lt:
      return a < b;
    case Cmp::Gt:
      return a > b;
  }
  return false;
}

bool isNumber(Kind k) { return k == Kind::Int || k == Kind::Float; }

void compare(Program* p, Cmp op) {
  Operands o = popTwo(p);
  Kind kl = kindOf(o.l), kr = kindOf(o.r);
  bool result = false;
  if (kl == Kind::Int && kr == Kind::Int) {
    // Two integers are compared as integers, because floats would merge large values: 16777217 and
    // 16777216 become the same float.
    result = apply(op, asInt(o.l), asInt(o.r));
  } else if (isNumber(kl) && isNumber(kr)) {
    result = apply(op, asFloat(o.l), asFloat(o.r));
  } else if (kl == Kind::String && kr == Kind::String) {
    std::string a = valueText(p, o.l, "%.05f");
    std::string b = valueText(p, o.r, "%.05f");
    // The comparison is by bytes and case-sensitive, so "B" sorts before "a".
    result = apply(op, std::strcmp(a.c_str(), b.c_str()), 0);
  } else if ((kl == Kind::String && kr == Kind::Int && o.r.value == 0) ||
             (kr == Kind::String && kl == Kind::Int && o.l.value == 0)) {
    // A string against the integer 0: its offset, standing first.
    ScriptValue s = kl == Kind::String ? o.l : o.r;
    // This test must come before the general string and number case, which would compare the text
    // "0" instead. For a string at offset 12, equality with 0 is 12 == 0, which is false.
    result = apply(op, int32_t(s.value), 0);
  } else if ((kl == Kind::String && isNumber(kr)) || (kr == Kind::String && isNumber(kl))) {
    // The number's text always stands first, the string's second.
    ScriptValue number = kl == Kind::String ? o.r : o.l;
    ScriptValue string = kl == Kind::String ? o.l : o.r;
    // Five decimals are part of the text, so the float 1.5 becomes "1.50000" and does not equal
    // the string "1.5".
    std::string a = numberText(number, "%.05f");
    std::string b = valueText(p, string, "%.05f");
    result = apply(op, std::strcmp(a.c_str(), b.c_str()), 0);
  } else {
    // Reached when at least one operand is of kind Other; the raw values are compared as signed
    // integers.
    result = apply(op, asInt(o.l), asInt(o.r));
  }
  pushInt(p, result ? 1 : 0);
}

void op_equal(Program* p) { compare(p, Cmp::Eq); }
void op_not_equal(Program* p) { compare(p, Cmp::Ne); }
void op_less_equal(Program* p) { compare(p, Cmp::Le); }
void op_greater_equal(Program* p) { compare(p, Cmp::Ge); }
void op_less(Program* p) { compare(p, Cmp::Lt); }
void op_greater(Program* p) { compare(p, Cmp::Gt); }

// A right string operand of -, x, / and mod counts as its offset number.
Kind numericKind(Kind k) { return k == Kind::String ? Kind::Int : k; }

// A string on the left joins with anything, and one on the right joins with a number: 1 + "a"
// gives "1a". Two integers stay an integer unless the sum leaves the range, and any remaining pair
// with a non-number gives 0.
void op_add(Program* p) {
  Operands o = popTwo(p);
  Kind kl = kindOf(o.l), kr = kindOf(o.r);
  if (kl == Kind::String || (isNumber(kl) && kr == Kind::String)) {
    std::string text = valueText(p, o.l, "%.5f") + valueText(p, o.r, "%.5f");
    programPushString(p, text.c_str());
    return;
  }
  if (kl == Kind::Int && kr == Kind::Int) {
    int32_t l = asInt(o.l), r = asInt(o.r);
    // Tested before adding, since signed overflow is undefined; neither bound can itself overflow.
    // The lower limit is -INT_MAX, so -2147483647 + -1 becomes the float -2147483648.0 although it
    // would fit an integer.
    if ((r > 0 && l > INT_MAX - r) || (r < 0 && l < -INT_MAX - r)) {
      programPushFloat(p, float(l) + float(r));
    } else {
      pushInt(p, l + r);
    }
    return;
  }
  if (isNumber(kl) && isNumber(kr)) {
    programPushFloat(p, asFloat(o.l) + asFloat(o.r));
    return;
  }
  pushInt(p, 0);
}

// Serves subtraction and multiplication. The left kind is not passed through numericKind, so a
// left string gives 0 while a right string takes part as its offset.
template <typename IntOp, typename FloatOp>
void arithmetic(Program* p, IntOp intOp, FloatOp floatOp) {
  Operands o = popTwo(p);
  Kind kl = kindOf(o.l), kr = numericKind(kindOf(o.r));
  if (!isNumber(kl) || !isNumber(kr)) {
    pushInt(p, 0);
  } else if (kl == Kind::Int && kr == Kind::Int) {
    // The integer operation runs on unsigned values, so overflow wraps: INT_MAX * 2 gives -2.
    pushInt(p, int32_t(intOp(o.l.value, o.r.value)));
  } else {
    // A right string is retagged as an integer here, so that asFloat converts its offset rather
    // than meeting a string tag.
    programPushFloat(
        p, floatOp(asFloat(o.l), asFloat(kr == Kind::Int ? ScriptValue{o.r.value, VT_INT} : o.r)));
  }
}

void op_sub(Program* p) {
  arithmetic(
      p, [](uint32_t a, uint32_t b) { return a - b; }, [](float a, float b) { return a - b; });
}

void op_mul(Program* p) {
  arithmetic(
      p, [](uint32_t a, uint32_t b) { return a * b; }, [](float a, float b) { return a * b; });
}

void op_div(Program* p) {
  Operands o = popTwo(p);
  Kind kl = kindOf(o.l), kr = numericKind(kindOf(o.r));
  if (!isNumber(kl) || !isNumber(kr)) {
    pushInt(p, 0);
    return;
  }
  ScriptValue r = kr == Kind::Int ? ScriptValue{o.r.value, VT_INT} : o.r;
  if (kl == Kind::Float || kr == Kind::Float) {
    float divisor = asFloat(r);
    // The comparison also catches -0.0. A right string at offset 0 counts as zero too.
    if (divisor == 0.0f) interpFail("Division (DIV) by zero");
    programPushFloat(p, asFloat(o.l) / divisor);
    return;
  }
  int32_t l = asInt(o.l), d = asInt(r);
  if (d == 0) interpFail("Division (DIV) by zero");
  // The quotient 2147483648 does not fit an integer, and the division would trap or be undefined.
  if (l == INT_MIN && d == -1) interpFail("Division (DIV) overflow");
  // Integer division truncates toward zero: -7 / 2 gives -3.
  pushInt(p, l / d);
}

void op_mod(Program* p) {
  Operands o = popTwo(p);
  Kind kl = kindOf(o.l), kr = numericKind(kindOf(o.r));
  // A left float fails whatever the right operand is, but a right float fails just when the left
  // is an integer. A left string with a right float falls through to the 0 below.
  if (kl == Kind::Float) interpFail("Trying to MOD a float");
  if (kl == Kind::Int && kr == Kind::Float) interpFail("Trying to MOD with a float");
  if (kl != Kind::Int || kr != Kind::Int) {
    pushInt(p, 0);
    return;
  }
  int32_t l = asInt(o.l), d = asInt(o.r);
  if (d == 0) interpFail("Division (MOD) by zero");
  // The remainder of INT_MIN by -1 is 0; computed directly it would trap.
  pushInt(p, d == -1 ? 0 : l % d);
}

bool truth(ScriptValue v) {
  switch (kindOf(v)) {
    case Kind::String:
      return true;
    case Kind::Float:
      // The sign bit is masked off, so -0.0 is false like 0.0; a NaN is true.
      return (v.value & 0x7FFFFFFFu) != 0;
    default:
      return v.value != 0;
  }
}

void op_and(Program* p) {
  Operands o = popTwo(p);
  bool l = truth(o.l);
  // In this one pairing the left float is judged by its raw bits, so -0.0, stored as 0x80000000,
  // counts as true.
  if (kindOf(o.l) == Kind::Float && kindOf(o.r) == Kind::String) l = o.l.value != 0;
  pushInt(p, (l && truth(o.r)) ? 1 : 0);
}

// Both operands are already popped, so the C++ short circuit skips just a test and never leaves a
// cell on the stack.
void op_or(Program* p) {
  Operands o = popTwo(p);
  pushInt(p, (truth(o.l) || truth(o.r)) ? 1 : 0);
}

// Floats are truncated rather than reinterpreted: 3.9 gives 3, and -1.5 gives 0xFFFFFFFF. A right
// string contributes its offset.
uint32_t bitsOf(ScriptValue v) {
  return kindOf(v) == Kind::Float ? uint32_t(truncateFloat(asFloat(v))) : v.value;
}

template <typename Op>
void bitwise(Program* p, Op op) {
  Operands o = popTwo(p);
  if (kindOf(o.l) == Kind::String) {
    pushInt(p, 0);
    return;
  }
  pushInt(p, int32_t(op(bitsOf(o.l), bitsOf(o.r))));
}

void op_bwand(Program* p) {
  bitwise(p, [](uint32_t a, uint32_t b) { return a & b; });
}
void op_bwor(Program* p) {
  bitwise(p, [](uint32_t a, uint32_t b) { return a | b; });
}
void op_bwxor(Program* p) {
  bitwise(p, [](uint32_t a, uint32_t b) { return a ^ b; });
}

void op_bwnot(Program* p) { pushInt(p, int32_t(~popArg(p).value)); }

// Rounds toward zero, so -1.5 gives -1, not -2. Values that are neither float nor string go back
// with their tag unchanged.
void op_floor(Program* p) {
  ScriptValue v = popArg(p);
  switch (kindOf(v)) {
    case Kind::Float:
      pushInt(p, truncateFloat(asFloat(v)));
      break;
    case Kind::String:
      interpFail("Invalid arg given to floor()");
    default:
      pushArg(p, v);
      break;
  }
}

// Tests the raw value without looking at the tag, unlike truth: a string at offset 0 gives 1, and
// -0.0 gives 0.
void op_not(Program* p) { pushInt(p, popArg(p).value == 0 ? 1 : 0); }

// Unsigned subtraction keeps INT_MIN defined; it wraps back to INT_MIN.
void op_negate(Program* p) { pushInt(p, int32_t(0u - popArg(p).value)); }

}  // namespace

void interpRegisterExpressionOpcodes() {
  static const struct {
    uint16_t opcode;
    OpcodeHandler handler;
  } kExpr[] = {
      {0x8033, op_equal},      {0x8034, op_not_equal},
      {0x8035, op_less_equal}, {0x8036, op_greater_equal},
      {0x8037, op_less},       {0x8038, op_greater},
      {0x8039, op_add},        {0x803A, op_sub},
      {0x803B, op_mul},        {0x803C, op_div},
      {0x803D, op_mod},        {0x803E, op_and},
      {0x803F, op_or},         {0x8040, op_bwand},
      {0x8041, op_bwor},       {0x8042, op_bwxor},
      {0x8043, op_bwnot},      {0x8044, op_floor},
      {0x8045, op_not},        {0x8046, op_negate},
  };
  for (const auto& entry : kExpr) interpRegisterOpcode(entry.opcode, entry.handler);
}
