/*
 * Checks the random generator and the roll classifier that draws from it, from exact known values
 * up to ranges and critical results. The generator is one shared state, so each test seeds it
 * before relying on its draws, and equal seeds must replay equal sequences. Game time is shared
 * too: it decides whether criticals may occur, so the tests that move it past the first day set it
 * back to kGameTimeStart at their end.
 */
#include "game/roll.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "game/gametime.h"
#include "support/support.h"

using testsupport::DebugCapture;

namespace {

// The generator from seed 1, worked through by hand:
//   step(s) = 16807 * (s % 127773) - 2836 * (s / 127773), + 2^31-1 if negative.
//   Steps from 1: 16807, 282475249, 1622650073, 984943658, 1144108930,
//   470211272, 101027544, 1457850878 (the 8 dropped warm-up values), then
//   1458777923 (step 9 -> table[31]), 2007237709 (step 10 -> table[30]), ...
//   up to step 40 = 784558821 (-> table[0], the seed and the last output).
//   First draw: step 41 becomes the seed; 784558821 & 31 = 5, so the draw is
//   table[5] = step 35 = 1580723810. The next two draws are 1624379149 and
//   197493099.
constexpr int kSeedOneTable0 = 784558821;
constexpr int kSeedOneDraws[] = {1580723810, 1624379149, 197493099};

// Reseeds on each call, so the result depends only on the arguments and two calls can be compared
// directly.
std::vector<int> draws(int seed, int n, int range) {
  random_seed(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(random_next(range));
  return out;
}

}  // namespace

TEST(Roll, SeedOneGivesTheKnownSequence) {
  EXPECT_EQ(random_seed(1), kSeedOneTable0);
  RandomState state;
  random_get_state(&state);
  EXPECT_EQ(state.seed, kSeedOneTable0);
  EXPECT_EQ(state.last, kSeedOneTable0);
  EXPECT_EQ(state.table[31], 1458777923);
  EXPECT_EQ(state.table[30], 2007237709);
  // Draws lie below INT_MAX, so the remainder by INT_MAX leaves them unchanged and the raw outputs
  // show.
  for (int expected : kSeedOneDraws) EXPECT_EQ(random_next(INT_MAX), expected);
  // The same draws through a range: the remainder of each.
  EXPECT_EQ(draws(1, 3, 100), (std::vector<int>{10, 49, 99}));
}

TEST(Roll, SeedsOfZeroAndBelowActAsOne) {
  // Fifty draws from a table of 32 entries must use some slot twice, so refilled entries are
  // compared as well as the first ones.
  auto one = draws(1, 50, 1000);
  EXPECT_EQ(draws(0, 50, 1000), one);
  EXPECT_EQ(draws(-5, 50, 1000), one);
  EXPECT_EQ(draws(12345, 50, 1000), draws(12345, 50, 1000));
  // Without this, a generator that ignored its seed would pass the equalities.
  EXPECT_NE(draws(12345, 50, 1000), one);
  // The modulus itself would stall the generator at 0.
  EXPECT_EQ(draws(INT_MAX, 50, 1000), one);
}

TEST(Roll, ReseedMinusOneDrawsFromTheStandardGenerator) {
  srand(4242);
  int seed = random_seed_from_rand();
  EXPECT_GE(seed, 0);
  // The limit is 134217727, well below INT_MAX, so a seed made here cannot be the modulus.
  EXPECT_LE(seed, 0x7FFFFFF);
  random_seed(seed);
  RandomState expected;
  random_get_state(&expected);
  // Rewinds rand() so that random_reseed(-1) takes the same values as random_seed_from_rand() did
  // above.
  srand(4242);
  random_reseed(-1);
  RandomState got;
  random_get_state(&got);
  EXPECT_EQ(std::memcmp(&expected, &got, sizeof(got)), 0);
}

TEST(Roll, BetweenStaysInRange) {
  struct Case {
    int min, max;
  };
  // The wide cases hold more values than an int can count: 0 to INT_MAX has 2^31, INT_MIN to
  // INT_MAX 2^32. A width computed in plain int would overflow.
  const Case cases[] = {{1, 6},
                        {-10, 10},
                        {0, 0},
                        {INT_MIN, INT_MAX},
                        {INT_MIN, 0},
                        {0, INT_MAX},
                        {INT_MAX - 1, INT_MAX},
                        {INT_MIN, INT_MIN + 1},
                        {-1, 2147483000}};
  random_seed(99);
  DebugCapture capture;
  for (const Case& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      int v = random_between(c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LE(v, c.max) << c.min << ".." << c.max;
    }
  }
  // random_between logs a result outside its bounds, so silence means no draw needed that report.
  EXPECT_EQ(capture.text(), "");
  // The widest ranges reach both their halves.
  for (const Case& c : {Case{INT_MIN, INT_MAX}, Case{-1, INT_MAX}, Case{INT_MIN, 1}}) {
    int64_t middle = (static_cast<int64_t>(c.min) + c.max) / 2;
    int below = 0;
    // About 100 of the 200 draws should fall in the lower half; the limits of 50 and 150 leave
    // wide room for chance.
    for (int i = 0; i < 200; ++i) below += random_between(c.min, c.max) <= middle;
    EXPECT_GT(below, 50) << c.min << ".." << c.max;
    EXPECT_LT(below, 150) << c.min << ".." << c.max;
  }
  // Small ranges reach every value.
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(random_between(-3, 3));
  // Seven values, -3 to 3, means both bounds are included.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(Roll, BetweenEqualAndReversedBounds) {
  random_seed(7);
  DebugCapture capture;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random_between(5, 5), 5);
  EXPECT_EQ(capture.text(), "");
  // Reversed bounds give the first argument back and log a complaint; equal bounds stay silent.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random_between(7, 3), 7);
  EXPECT_NE(capture.text().find("is not in range 7 to 3"), std::string::npos);
  EXPECT_EQ(random_between(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Roll, NextWithoutRangeGivesZero) {
  random_seed(3);
  // A range of zero or below must give 0 before any remainder is taken, as dividing by zero is
  // undefined.
  EXPECT_EQ(random_next(0), 0);
  EXPECT_EQ(random_next(-4), 0);
  EXPECT_EQ(random_next(1), 0);
}

TEST(Roll, NoCriticalsOnTheFirstDay) {
  game_time_set(kGameTimeStart);
  random_seed(11);
  struct Case {
    int chance;
    int allowed_low, allowed_high;
  };
  // With rolls of 1 to 100, chance 0 gives a margin of at most -1 and always fails, while chance
  // 100 gives at least 0 and always succeeds.
  const Case cases[] = {{50, ROLL_FAILURE, ROLL_SUCCESS},
                        {0, ROLL_FAILURE, ROLL_FAILURE},
                        {100, ROLL_SUCCESS, ROLL_SUCCESS},
                        {-200, ROLL_FAILURE, ROLL_FAILURE},
                        {300, ROLL_SUCCESS, ROLL_SUCCESS}};
  for (const Case& c : cases) {
    for (int i = 0; i < 500; ++i) {
      // Lies outside every case's margin window, so a call that left it unwritten would fail
      // below.
      int margin = 12345;
      int result = random_roll_check(c.chance, 50, &margin);
      ASSERT_GE(result, c.allowed_low);
      ASSERT_LE(result, c.allowed_high);
      // The margin is chance - roll, roll in 1..100.
      ASSERT_GE(margin, c.chance - 100);
      ASSERT_LE(margin, c.chance - 1);
      // A margin of 0 counts as success: chance 50 with a roll of 50 succeeds.
      ASSERT_EQ(result, margin >= 0 ? ROLL_SUCCESS : ROLL_FAILURE);
    }
  }
  // The margin pointer may be null.
  EXPECT_EQ(random_roll_check(50, 0, nullptr) >= ROLL_FAILURE, true);
}

TEST(Roll, CriticalsAfterTheFirstDay) {
  game_time_set(kGameTimeTicksPerDay);
  // For each seed, the roll the classifier will draw is found by drawing it
  // first from the same state.
  struct Case {
    // The threshold is the highest roll that is still critical. For a success it is margin / 10 +
    // modifier, so 95 and 0 give 9; for a failure it is -margin / 10 and the modifier plays no
    // part, so -19 gives 1.
    int margin, modifier, threshold, hit, miss;
  };
  const Case cases[] = {
      {95, 0, 9, ROLL_CRITICAL_SUCCESS, ROLL_SUCCESS},
      {0, 20, 20, ROLL_CRITICAL_SUCCESS, ROLL_SUCCESS},
      {-95, 0, 9, ROLL_CRITICAL_FAILURE, ROLL_FAILURE},
      {-5, 30, 0, ROLL_CRITICAL_FAILURE, ROLL_FAILURE},  // (-margin)/10 = 0: never
      {-19, 0, 1, ROLL_CRITICAL_FAILURE, ROLL_FAILURE},
  };
  for (const Case& c : cases) {
    int hits = 0;
    for (int seed = 1; seed <= 400; ++seed) {
      random_seed(seed);
      int roll = random_between(1, 100);
      random_seed(seed);
      int result = random_roll_classify(c.margin, c.modifier);
      ASSERT_EQ(result, roll <= c.threshold ? c.hit : c.miss) << c.margin << " seed " << seed;
      if (result == c.hit) hits++;
    }
    if (c.threshold > 0) {
      // Even a threshold of 1 should hit about 4 times in 400 seeds, which shows that the critical
      // branch really ran.
      EXPECT_GT(hits, 0) << c.margin;
    } else {
      EXPECT_EQ(hits, 0);
    }
  }
  game_time_set(kGameTimeStart);
}

TEST(Roll, ExtremeChancesAndModifiers) {
  // Any values a script may pass: no overflow, and the results the margin
  // asks for.
  for (GameTime time : {kGameTimeStart, kGameTimeTicksPerDay * 3}) {
    game_time_set(time);
    random_seed(5);
    for (int i = 0; i < 200; ++i) {
      int margin = 0;
      // INT_MIN minus any roll would overflow, so the margin must stop at INT_MIN.
      int low = random_roll_check(INT_MIN, INT_MAX, &margin);
      EXPECT_EQ(margin, INT_MIN);
      EXPECT_LE(low, ROLL_FAILURE);
      int high = random_roll_check(INT_MAX, INT_MAX, &margin);
      EXPECT_GE(margin, INT_MAX - 100);
      EXPECT_GE(high, ROLL_SUCCESS);
      // INT_MAX / 10 + INT_MAX does not fit in an int, and neither does the negated INT_MIN of the
      // next line.
      EXPECT_GE(random_roll_classify(INT_MAX, INT_MAX), ROLL_SUCCESS);
      EXPECT_LE(random_roll_classify(INT_MIN, INT_MIN), ROLL_FAILURE);
    }
    if (time > kGameTimeStart) {
      // After the first day these are always critical.
      EXPECT_EQ(random_roll_classify(INT_MIN, 0), ROLL_CRITICAL_FAILURE);
      // A tenth of INT_MAX is far above 100, so every roll is within the threshold.
      EXPECT_EQ(random_roll_classify(INT_MAX, 0), ROLL_CRITICAL_SUCCESS);
    }
  }
  game_time_set(kGameTimeStart);
}

TEST(Roll, SelfTestAndInitLogTheirVerdict) {
  DebugCapture capture;
  // At the 0.05 level even a good generator fails now and then; a fixed seed keeps the verdict
  // repeatable.
  random_seed(1);
  random_self_test();
  const std::string& log = capture.text();
  EXPECT_EQ(log.rfind("Chi squared is ", 0), 0u);
  EXPECT_NE(log.find(", P = 36.420000 at 0.05\n"), std::string::npos);
  EXPECT_NE(log.find("Sequence is random, 95% confidence.\n"), std::string::npos);
  capture.clear();
  EXPECT_EQ(random_init(), 0);
  // Only the presence of the report is checked after random_init, not its verdict.
  EXPECT_NE(capture.text().find("Chi squared is "), std::string::npos);
  EXPECT_EQ(random_reset(), 0);
}
