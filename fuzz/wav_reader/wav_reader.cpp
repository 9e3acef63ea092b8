// WAV bytes through the reader; what it accepts is widened to 16-bit
// samples, as the sound manager plays it.
#include <cstddef>
#include <cstdint>

#include "mediafiles/QVWaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::media::QVWave wave;
  if (qv::media::ReadWave({data, size}, wave)) {
    const auto pcm = qv::media::ToPcm16(wave);
    if (pcm.size() != wave.Frames() * wave.channels) __builtin_trap();
  }
  return 0;
}
