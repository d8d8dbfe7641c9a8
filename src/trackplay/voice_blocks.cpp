#include "trackplay/voice_blocks.hpp"

#include <algorithm>

#include "trackplay/player.hpp"

uint64_t MixBlockByVoice(Player& player, float* voices) {
  uint64_t sounded = 0;
  SongPosition& at = player.position;
  int32_t done = 0;
  while (done < BlockFrames) {
    if (at.samplesLeftInTick == 0) {
      TickModule(player);
      at.samplesLeftInTick = at.samplesPerTick;
    }
    const int32_t n = std::min(at.samplesLeftInTick, BlockFrames - done);
    for (int32_t v = 0; v < VoiceCount; ++v) {
      if (player.voices[v].sample == nullptr) continue;
      // Zeroed when it first sounds, which a tick may make part way in.
      if ((sounded & (uint64_t{1} << v)) == 0) {
        sounded |= uint64_t{1} << v;
        std::fill_n(voices + v * VoiceBlockValues, VoiceBlockValues, 0.0f);
      }
      MixVoiceInto(player, v, voices + v * VoiceBlockValues + done * OutputChannels, n);
    }
    done += n;
    at.samplesLeftInTick -= n;
  }
  return sounded;
}

void AddVoices(const float* voices, uint64_t sounded, float* mix) {
  std::fill_n(mix, VoiceBlockValues, 0.0f);
  for (int32_t v = 0; v < VoiceCount; ++v) {
    if ((sounded & (uint64_t{1} << v)) == 0) continue;
    const float* part = voices + v * VoiceBlockValues;
    for (int32_t i = 0; i < VoiceBlockValues; ++i) mix[i] += part[i];
  }
}
