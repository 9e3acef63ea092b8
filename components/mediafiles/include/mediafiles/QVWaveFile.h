#pragma once
// WAV sound files: a RIFF "WAVE" form with a "fmt " chunk of linear PCM
// (format 1, or the extensible format 0xFFFE with the PCM sub-format) and a
// "data" chunk, in either order. 8-bit (unsigned), 16, 24 or 32-bit
// (signed) samples, 1 to 8 channels, 1000 to 384000 frames a second. A data
// chunk that does not end on a whole frame loses its last partial frame.

#include <cstdint>
#include <vector>

#include "mediafiles/QVByteReader.h"

namespace qv::media {

struct QVWave {
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t rate = 0;
  Bytes data;  // whole frames, inside the file's bytes

  uint32_t BlockAlign() const { return uint32_t(channels) * (bitsPerSample / 8); }
  uint64_t Frames() const { return channels ? data.size() / BlockAlign() : 0; }
  // Length in milliseconds, rounded down.
  uint64_t LengthMs() const { return rate ? Frames() * 1000 / rate : 0; }
};

// false with *error (a constant text), and out empty, for anything but a
// readable WAV file of the kind above.
bool ReadWave(Bytes file, QVWave& out, const char** error = nullptr);

// The samples as interleaved signed 16-bit values (8-bit ones widened,
// wider ones cut to their 16 high bits).
std::vector<int16_t> ToPcm16(const QVWave& wave);

}  // namespace qv::media
