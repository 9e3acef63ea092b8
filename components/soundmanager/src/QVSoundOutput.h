#pragma once
// Where the sound manager's voices go: the silent output, which plays
// nowhere and advances every voice on the layer's clock, or the default
// ALSA device.

#include <cstdint>
#include <memory>
#include <vector>

namespace qv::sound {

// The samples of one sound: interleaved signed 16-bit values.
struct QVPcm {
  std::vector<int16_t> samples;
  uint16_t channels = 1;
  uint32_t rate = 8000;

  uint64_t Frames() const { return channels ? samples.size() / channels : 0; }
  uint32_t LengthMs() const { return rate ? static_cast<uint32_t>(Frames() * 1000 / rate) : 0; }
};

// One sound on its way out.
class QVVoice {
 public:
  virtual ~QVVoice() = default;
  // Stops the sound at once; it is then no longer playing.
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  // Milliseconds played so far (the length once ended).
  virtual uint32_t PositionMs() = 0;
};

class QVSoundOutput {
 public:
  virtual ~QVSoundOutput() = default;
  // A new voice playing the sound from its start; null when the output
  // cannot take it.
  virtual std::unique_ptr<QVVoice> Play(std::shared_ptr<const QVPcm> pcm) = 0;
};

std::unique_ptr<QVSoundOutput> MakeSilentOutput();
// Null when no ALSA device opens (or the ALSA library cannot be loaded).
std::unique_ptr<QVSoundOutput> MakeAlsaOutput();
// The ALSA device when one opens at the first sound, else the silent
// output: ALSA is neither loaded nor probed before a sound is played.
std::unique_ptr<QVSoundOutput> MakeFirstSoundOutput();

}  // namespace qv::sound
