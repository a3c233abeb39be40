// The checked formatter: only conversions that the arguments match, in
// order and kind, are expanded.
#include "files/textfmt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the formatter over a table of formats and arguments, then over buffers too small for the
// result. A conversion that does not fit its argument stays in the text as written, and the buffer
// form reports the full length however much it stored.
TEST(TextFormat, ExpandsOnlyMatchingConversions) {
  struct Case {
    const char* format;
    std::initializer_list<TextArg> args;
    const char* expected;
  };
  // A mismatch still uses up its argument: \"%d %s\" with \"x\" and \"y\" gives \"%d y\".
  // Precision counts digits without the sign, so -5 becomes -05.
  const Case cases[] = {
      {"You heal %d hit points.", {text_arg(4)}, "You heal 4 hit points."},
      {"%s has %d.", {text_arg("Ada"), text_arg(-7)}, "Ada has -7."},
      {"100%% sure", {}, "100% sure"},
      {"%d and %d", {text_arg(1)}, "1 and %d"},
      {"%s", {text_arg(3)}, "%s"},
      {"%d %s", {text_arg("x"), text_arg(2)}, "%d %s"},
      {"%d %s", {text_arg("x"), text_arg("y")}, "%d y"},
      {"%n%x%5d%p%", {text_arg(1)}, "%n%x%5d%p%"},
      {"%s!", {text_arg(nullptr)}, "!"},
      {"plain", {text_arg(9)}, "plain"},
      {"%d", {text_arg(int64_t(INT64_MIN))}, "-9223372036854775808"},
      {"%.2d/%.3d%%", {text_arg(7), text_arg(1234)}, "07/1234%"},
      {"%.2d %.3d %s", {text_arg(-5), text_arg("x"), text_arg("y")}, "-05 %.3d y"},
      {"%.0d%.d%.12d", {text_arg(1), text_arg(2), text_arg(3)}, "%.0d%.d%.12d"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_format(c.format, c.args), c.expected) << c.format;
  EXPECT_EQ(text_format(nullptr, {text_arg(1)}), "");
}

TEST(TextFormat, CutsToTheBuffer) {
  const TextArg args[] = {text_arg("long words here")};
  char out[8];
  std::memset(out, 'x', sizeof(out));
  // The full text has 17 characters; 8 bytes hold 7 of them and the terminator.
  EXPECT_EQ(text_format(out, sizeof(out), "<%s>", args, 1), 17u);
  EXPECT_STREQ(out, "<long w");
  EXPECT_EQ(text_format(nullptr, 0, "<%s>", args, 1), 17u);
  char one[1] = {'x'};
  EXPECT_EQ(text_format(one, 1, "abc", nullptr, 0), 3u);
  EXPECT_EQ(one[0], '\0');
}

}  // namespace
