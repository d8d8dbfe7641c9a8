// Writes the engine's stress modules into a folder, to time them against
// the shared songs (bench/stress_cost.py):
//   write_stress_modules /tmp/stress
#include <cstdio>
#include <string>
#include <vector>

#include "support/hostile_modules.hpp"
#include "support/xm_writer.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  XmSample plain = LoopedToneSample();
  plain.relativeNote = 48;  // note 1 plays as C-4
  const std::pair<const char*, XmSample> modules[] = {
      {"busy_plain.xm", plain},
      {"stress_pingpong2.xm", TinyLoopSample(2, 2)},
      {"stress_pingpong1.xm", TinyLoopSample(2, 1)},
      {"stress_forward1.xm", TinyLoopSample(1, 1)},
      {"stress_long_oneshot.xm", LongOneShotSample()},
  };
  for (const auto& [name, sample] : modules) {
    if (!WriteXmFile(StressModule(sample, sample.relativeNote != 48), std::string(argv[1]) + "/" + name)) return 1;
  }
  return 0;
}
