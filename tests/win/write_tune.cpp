// Writes a short looping module for the music end-to-end test:
// write_tune PATH.
#include <cstdio>
#include <vector>

#include "support/xm_writer.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // One looped tone held for the whole pattern; the song repeats, so it
  // sounds for as long as it is left playing.
  const XmSample tone = LoopedToneSample();
  XmModule song;
  song.channels = 2;
  song.patterns = {XmPattern{.rows = 16, .cells = {{.note = 49, .instrument = 1}, {.note = 56, .instrument = 1}}}};
  song.instruments = {XmInstrument{.samples = {tone}}};
  const std::vector<uint8_t> bytes = WriteXm(song);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
