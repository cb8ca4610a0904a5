#include "tools/skingen/audio/voices.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/skingen/audio/wav.h"

namespace skin {
namespace {

std::vector<int16_t>* g_sink = nullptr;

int Collect(short* wav, int count, espeak_EVENT*) {
  if (wav && g_sink && count > 0) g_sink->insert(g_sink->end(), wav, wav + count);
  return 0;
}

// The seed of the C library's rand() for one line: the female voice's breath noise is drawn from
// that process-wide generator, which other libraries in the process also advance (the sound
// server client that the synthesiser opens draws a random folder name on a machine's first
// run). Reseeding just before each line makes a line's noise depend on nothing but the line.
unsigned LineSeed(std::string_view pinyin, bool female) {
  uint32_t h = female ? 2u : 1u;
  for (unsigned char c : pinyin) h = h * 31 + c;
  return h;
}

}  // namespace

Voices::~Voices() {
  if (started_) espeak_Terminate();
}

bool Voices::Start(std::string* error) {
  if (started_) return true;
  // The data folder is named, so that neither ESPEAK_DATA_PATH nor a ~/espeak-ng-data of the
  // user's can change the voices.
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, QDZV_ESPEAK_DATA,
                                     espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) {
    *error = "the speech synthesiser did not start";
    return false;
  }
  started_ = true;
  if (rate != kSampleRate) {
    *error = "the speech synthesiser speaks at " + std::to_string(rate) + " Hz";
    return false;
  }
  espeak_SetSynthCallback(Collect);
  return true;
}

bool Voices::Speak(const std::string& pinyin, bool female, std::vector<double>* out,
                   std::string* error) {
  if (!started_) {
    *error = "the speech synthesiser is not started";
    return false;
  }
  const int want = female ? 1 : 0;
  if (current_ != want) {
    const char* voice = female ? "cmn-latn-pinyin+f3" : "cmn-latn-pinyin+m3";
    if (espeak_SetVoiceByName(voice) != EE_OK) {
      *error = std::string("no voice ") + voice;
      return false;
    }
    espeak_SetParameter(espeakRATE, 165, 0);
    current_ = want;
  }
  std::vector<int16_t> pcm;
  g_sink = &pcm;
  std::srand(LineSeed(pinyin, female));
  const espeak_ERROR e = espeak_Synth(pinyin.c_str(), pinyin.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_AUTO, nullptr, nullptr);
  espeak_Synchronize();
  g_sink = nullptr;
  if (e != EE_OK || pcm.empty()) {
    *error = "speaking '" + pinyin + "' failed";
    return false;
  }
  // Trim the silence at both ends (below 1 % of full scale), keeping 20 ms margins.
  const int threshold = 328;
  size_t first = 0, last = pcm.size();
  while (first < pcm.size() && std::abs(pcm[first]) < threshold) ++first;
  while (last > first && std::abs(pcm[last - 1]) < threshold) --last;
  if (first >= last) {
    *error = "speaking '" + pinyin + "' gave silence";
    return false;
  }
  const size_t margin = kSampleRate / 50;
  first = first > margin ? first - margin : 0;
  last = std::min(pcm.size(), last + margin);
  out->assign(pcm.begin() + first, pcm.begin() + last);
  for (double& v : *out) v /= 32768.0;
  FinishSound(*out);
  return true;
}

}  // namespace skin
