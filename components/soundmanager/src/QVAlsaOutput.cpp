// The ALSA output: each voice opens the default playback device (ALSA's
// plug and mixing layers take several streams and any rate) and a thread
// writes its samples in periods until it ends or is stopped.

#include <alsa/asoundlib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "QVSoundOutput.h"

namespace qv::sound {

namespace {

// ALSA reports failures on stderr by default; the manager reports them as
// results instead.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaOnce() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&QuietErrors); });
}

snd_pcm_t* OpenDevice(const QVPcm& pcm) {
  snd_pcm_t* handle = nullptr;
  if (snd_pcm_open(&handle, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  // 100 ms of latency: stops answer quickly and the position stays close.
  if (snd_pcm_set_params(handle, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, pcm.channels, pcm.rate, 1,
                         100000) < 0) {
    snd_pcm_close(handle);
    return nullptr;
  }
  return handle;
}

class QVAlsaVoice : public QVVoice {
 public:
  QVAlsaVoice(std::shared_ptr<const QVPcm> pcm, snd_pcm_t* handle) : m_pcm(std::move(pcm)), m_handle(handle) {
    m_thread = std::thread([this] { Run(); });
  }
  ~QVAlsaVoice() override {
    Stop();
    m_thread.join();
    snd_pcm_close(m_handle);
  }

  void Stop() override {
    if (m_stop.exchange(true)) return;
    std::lock_guard<std::mutex> hold(m_lock);
    snd_pcm_drop(m_handle);
  }
  bool IsPlaying() override { return !m_done.load() && !m_stop.load(); }
  uint32_t PositionMs() override {
    uint64_t frames = m_written.load();
    if (!m_done.load()) {
      std::lock_guard<std::mutex> hold(m_lock);
      snd_pcm_sframes_t delay = 0;
      if (snd_pcm_delay(m_handle, &delay) == 0 && delay > 0)
        frames = frames > uint64_t(delay) ? frames - uint64_t(delay) : 0;
    }
    return static_cast<uint32_t>(frames * 1000 / m_pcm->rate);
  }

 private:
  void Run() {
    const uint64_t total = m_pcm->Frames();
    const snd_pcm_uframes_t period = 1024;
    while (!m_stop.load() && m_written.load() < total) {
      const uint64_t at = m_written.load();
      const snd_pcm_uframes_t n = static_cast<snd_pcm_uframes_t>(std::min<uint64_t>(period, total - at));
      const snd_pcm_sframes_t done = snd_pcm_writei(m_handle, m_pcm->samples.data() + at * m_pcm->channels, n);
      if (done < 0) {
        if (snd_pcm_recover(m_handle, static_cast<int>(done), 1) < 0) break;
        continue;
      }
      m_written += static_cast<uint64_t>(done);
    }
    if (!m_stop.load()) snd_pcm_drain(m_handle);
    m_done = true;
  }

  std::shared_ptr<const QVPcm> m_pcm;
  snd_pcm_t* m_handle;
  std::mutex m_lock;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::atomic<uint64_t> m_written{0};
  std::thread m_thread;
};

class QVAlsaOutput : public QVSoundOutput {
 public:
  std::unique_ptr<QVVoice> Play(std::shared_ptr<const QVPcm> pcm) override {
    if (!pcm || pcm->channels == 0) return nullptr;
    snd_pcm_t* handle = OpenDevice(*pcm);
    if (!handle) return nullptr;
    return std::make_unique<QVAlsaVoice>(std::move(pcm), handle);
  }
};

}  // namespace

std::unique_ptr<QVSoundOutput> MakeAlsaOutput() {
  SilenceAlsaOnce();
  snd_pcm_t* probe = nullptr;
  if (snd_pcm_open(&probe, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  snd_pcm_close(probe);
  return std::make_unique<QVAlsaOutput>();
}

}  // namespace qv::sound
