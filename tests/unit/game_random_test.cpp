#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "game/random.hpp"
#include "support/fake_game_platform.hpp"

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

TEST(SeedRandom, MixesTheTickCountIn) {
  InstallFakeGame().tickCount = 0x1234;
  SetRandomState(1);
  SeedRandom();
  // state 1 ^ 0x1234 = 0x1235 steps to t; the state becomes t ^ (t mod 16777215).
  const uint32_t s = 1u ^ 0x1234u;
  const uint32_t t = 16807u * (s % 127773u) - 2836u * (s / 127773u);
  EXPECT_EQ(RandomState(), t ^ (t % 16777215u));
  RemoveFakeGame();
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
