#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "base/random.hpp"

namespace {

struct StepCase {
  uint32_t state;
  uint32_t limit;
  uint32_t result;
  uint32_t next;
};

TEST(NextRandom, StepsWithUnsignedWrapAndNoCorrection) {
  const StepCase cases[] = {
      {1, 100, 16807 % 100, 16807},
      {1, 1, 0, 16807},
      {127773000, 0xFFFFFFFFu, 4292131296u, 4292131296u},  // -2836000 wraps, no +2147483647
      {3000000000u, 1000, 231452087u % 1000, 231452087u},  // divided unsigned: q 23479, r 17733
  };
  for (const StepCase& c : cases) {
    SetRandomState(c.state);
    EXPECT_EQ(NextRandom(c.limit), c.result) << c.state;
    EXPECT_EQ(RandomState(), c.next) << c.state;
  }
}

TEST(NextRandom, NeverSettlesOnTheFixedPointZero) {
  for (uint32_t state : {2147483647u, 4294967294u, 0u}) {
    SetRandomState(state);
    NextRandom(10);
    EXPECT_EQ(RandomState(), RandomStartState) << state;
    NextRandom(10);
    EXPECT_NE(RandomState(), RandomStartState);
  }
}

TEST(SeedRandom, MixesTheTickCountInAndNeverLandsOnZero) {
  struct Case {
    uint32_t state, tick, seeded;
  } cases[] = {
      // 1 ^ 0x1234 steps to t = 78337427; the state becomes t ^ (t mod 16777215).
      {1, 0x1234, 78337427u ^ (78337427u % 16777215u)},
      {RandomStartState, 1000, 1442840790u},
      // Steps to a state below 16777215, which is kept: the XOR would give 0.
      {1, 0, 16807},
      {RandomStartState, 41296, 105322},
      {RandomStartState, 41297, 122129},
  };
  for (const Case& c : cases) {
    SetRandomState(c.state);
    SeedRandom(c.tick);
    EXPECT_EQ(RandomState(), c.seeded) << c.state << ' ' << c.tick;
  }
  // Over the first ticks after the system starts, from the program's start
  // state: about 2 % of them step below 16777215 (a state the XOR alone
  // would turn into 0). None is seeded to 0, and those each keep their own.
  std::vector<uint32_t> kept;
  for (uint32_t tick = 0; tick < 100000; ++tick) {
    SetRandomState(RandomStartState);
    SeedRandom(tick);
    ASSERT_NE(RandomState(), 0u) << tick;
    if (RandomState() < 16777215u) kept.push_back(RandomState());
  }
  EXPECT_GT(kept.size(), 1000u);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end());
}

TEST(NextRandom, TwoThreadsDrawingAtOnceEachTakeTheirOwnStep) {
  constexpr int kDraws = 200000;
  SetRandomState(42);
  std::vector<uint32_t> expected;
  for (int i = 0; i < 2 * kDraws; ++i) expected.push_back(NextRandom(0xFFFFFFFFu));

  SetRandomState(42);
  std::vector<uint32_t> a, b;
  a.reserve(kDraws);
  b.reserve(kDraws);
  std::thread other([&] {
    for (int i = 0; i < kDraws; ++i) b.push_back(NextRandom(0xFFFFFFFFu));
  });
  for (int i = 0; i < kDraws; ++i) a.push_back(NextRandom(0xFFFFFFFFu));
  other.join();

  // Without a race every value of the sequence is drawn exactly once.
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(a, expected);
}

}  // namespace
