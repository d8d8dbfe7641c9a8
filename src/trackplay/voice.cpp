#include "trackplay/voice.hpp"

Voice voices[VoiceCount];

void ClearVoices() {
  for (int32_t k = 0; k < VoiceCount; ++k) {
    voices[k] = Voice{};
    voices[k].index = k;
  }
}
