#include "base/random.hpp"

#include <atomic>

namespace {

std::atomic<uint32_t> randomState{RandomStartState};

// One step of the generator: Park-Miller's multiplier through Schrage's
// decomposition, but with the difference left to wrap unsigned and no
// correction step. The sequence has a fixed point at 0 (reached from
// 2147483647 and 4294967294, or by seeding); a state that becomes 0 is
// replaced by the start state, or mine placement could never finish.
uint32_t Step(uint32_t s) {
  const uint32_t q = s / 127773u;
  const uint32_t r = s % 127773u;
  const uint32_t t = 16807u * r - 2836u * q;
  return t != 0 ? t : RandomStartState;
}

}  // namespace

uint32_t NextRandom(uint32_t limit) {
  uint32_t s = randomState.load(std::memory_order_relaxed);
  uint32_t t = Step(s);
  // Both the game and the credits scene draw; each draw must move the state
  // exactly one step, so the update is a compare-and-swap.
  while (!randomState.compare_exchange_weak(s, t, std::memory_order_relaxed)) {
    t = Step(s);
  }
  return limit != 0 ? t % limit : 0;
}

uint32_t NextRandomFrom(uint32_t& state, uint32_t limit) {
  state = Step(state);
  return limit != 0 ? state % limit : 0;
}

void SeedRandom(uint32_t tickCount) {
  randomState.fetch_xor(tickCount, std::memory_order_relaxed);
  const uint32_t x = NextRandom(16777215u);
  // A stepped state below 16777215 is its own remainder, and the XOR would
  // land on the fixed point 0: every such start would then play the same
  // sequence. Such a state is kept as it stands.
  uint32_t s = randomState.load(std::memory_order_relaxed);
  while (s != x && !randomState.compare_exchange_weak(s, s ^ x, std::memory_order_relaxed)) {
  }
}

uint32_t RandomState() { return randomState.load(std::memory_order_relaxed); }

void SetRandomState(uint32_t state) { randomState.store(state, std::memory_order_relaxed); }
