#include "trackplay/voice.hpp"

#include "trackplay/player.hpp"

void ClearVoices(Player& player) {
  for (int32_t k = 0; k < VoiceCount; ++k) {
    player.voices[k] = Voice{};
    player.voices[k].index = k;
  }
}
