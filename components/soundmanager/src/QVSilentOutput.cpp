// The silent output: a voice's position is the time passed on the layer's
// clock since it started (virtual time in tests), up to its length.

#include "QVSoundOutput.h"

#include "base/clock.h"

namespace qv::sound {

namespace {

class QVSilentVoice : public QVVoice {
 public:
  explicit QVSilentVoice(uint32_t lengthMs) : m_start(qv::clock::now_ms()), m_length(lengthMs) {}

  void Stop() override {
    if (!m_stopped) m_stoppedAt = PositionMs();
    m_stopped = true;
  }
  bool IsPlaying() override { return !m_stopped && PositionMs() < m_length; }
  uint32_t PositionMs() override {
    if (m_stopped) return m_stoppedAt;
    const uint64_t passed = qv::clock::now_ms() - m_start;
    return passed < m_length ? static_cast<uint32_t>(passed) : m_length;
  }

 private:
  uint64_t m_start;
  uint32_t m_length;
  bool m_stopped = false;
  uint32_t m_stoppedAt = 0;
};

class QVSilentOutput : public QVSoundOutput {
 public:
  std::unique_ptr<QVVoice> Play(std::shared_ptr<const QVPcm> pcm) override {
    return std::make_unique<QVSilentVoice>(pcm ? pcm->LengthMs() : 0);
  }
};

}  // namespace

std::unique_ptr<QVSoundOutput> MakeSilentOutput() { return std::make_unique<QVSilentOutput>(); }

}  // namespace qv::sound
