// Times the no-guess dealer over many seeds for one field and prints one
// line: the median and worst dealing time and the share of dealt fields the
// solver clears from the first click. Figures, never a verdict. The times
// are the dealing thread's own processor time, so that other work on a
// shared machine does not count.
//
// Usage: no_guess_bench NAME ROWS COLUMNS MINES [SEEDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/random.hpp"
#include "game/no_guess.hpp"

namespace {

double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: no_guess_bench NAME ROWS COLUMNS MINES [SEEDS]\n");
    return 2;
  }
  const int32_t rows = std::atoi(argv[2]);
  const int32_t columns = std::atoi(argv[3]);
  const int32_t mines = std::atoi(argv[4]);
  const int32_t seeds = argc > 5 ? std::atoi(argv[5]) : 1000;
  std::vector<double> times;
  int32_t cleared = 0;
  for (int32_t seed = 1; seed <= seeds; ++seed) {
    uint32_t pick = static_cast<uint32_t>(seed) * 2654435761u;
    const auto first = static_cast<int32_t>(NextRandomFrom(pick, static_cast<uint32_t>(rows * columns)));
    uint32_t state = pick;
    const double start = ThreadMilliseconds();
    const auto layout = DealNoGuess(rows, columns, mines, first, state);
    times.push_back(ThreadMilliseconds() - start);
    if (layout && ClearsWithoutGuess(*layout, first)) ++cleared;
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("%s median_ms=%.1f worst_ms=%.1f cleared=%.1f%%\n", argv[1], median, times.back(),
              100.0 * cleared / seeds);
  return 0;
}
