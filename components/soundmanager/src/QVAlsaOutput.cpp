// The ALSA output: each voice opens the default playback device (ALSA's
// plug and mixing layers take several streams and any rate) and a thread
// writes its samples in periods until it ends or is stopped.
//
// The ALSA library is loaded when an output is first made, not with the
// component: loading it and reading its configuration is a large part of
// the viewer's start-up, and most sessions play no sound.

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "QVSoundOutput.h"

namespace qv::sound {

namespace {

// The ALSA calls the output makes, resolved from the library once.
struct Alsa {
  decltype(&snd_lib_error_set_handler) error_set_handler = nullptr;
  decltype(&snd_pcm_open) open = nullptr;
  decltype(&snd_pcm_set_params) set_params = nullptr;
  decltype(&snd_pcm_close) close = nullptr;
  decltype(&snd_pcm_drop) drop = nullptr;
  decltype(&snd_pcm_delay) delay = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_drain) drain = nullptr;
};

// ALSA reports failures on stderr by default; the manager reports them as
// results instead.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

template <class F>
bool Resolve(void* library, const char* name, F& to) {
  to = reinterpret_cast<F>(dlsym(library, name));
  return to != nullptr;
}

// Null when the library or one of its calls is missing. The library stays
// loaded for the process: voices' threads may still be in it at exit.
const Alsa* LoadAlsa() {
  static const Alsa* const alsa = []() -> const Alsa* {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Alsa table;
    if (!Resolve(library, "snd_lib_error_set_handler", table.error_set_handler) ||
        !Resolve(library, "snd_pcm_open", table.open) || !Resolve(library, "snd_pcm_set_params", table.set_params) ||
        !Resolve(library, "snd_pcm_close", table.close) || !Resolve(library, "snd_pcm_drop", table.drop) ||
        !Resolve(library, "snd_pcm_delay", table.delay) || !Resolve(library, "snd_pcm_writei", table.writei) ||
        !Resolve(library, "snd_pcm_recover", table.recover) || !Resolve(library, "snd_pcm_drain", table.drain))
      return nullptr;
    table.error_set_handler(&QuietErrors);
    return &table;
  }();
  return alsa;
}

snd_pcm_t* OpenDevice(const Alsa& alsa, const QVPcm& pcm) {
  snd_pcm_t* handle = nullptr;
  if (alsa.open(&handle, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  // 100 ms of latency: stops answer quickly and the position stays close.
  if (alsa.set_params(handle, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, pcm.channels, pcm.rate, 1,
                      100000) < 0) {
    alsa.close(handle);
    return nullptr;
  }
  return handle;
}

class QVAlsaVoice : public QVVoice {
 public:
  QVAlsaVoice(const Alsa& alsa, std::shared_ptr<const QVPcm> pcm, snd_pcm_t* handle)
      : m_alsa(alsa), m_pcm(std::move(pcm)), m_handle(handle) {
    m_thread = std::thread([this] { Run(); });
  }
  ~QVAlsaVoice() override {
    Stop();
    m_thread.join();
    m_alsa.close(m_handle);
  }

  void Stop() override {
    if (m_stop.exchange(true)) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_alsa.drop(m_handle);
  }
  bool IsPlaying() override { return !m_done.load() && !m_stop.load(); }
  uint32_t PositionMs() override {
    uint64_t frames = m_written.load();
    if (!m_done.load()) {
      std::lock_guard<std::mutex> hold(m_lock);
      snd_pcm_sframes_t delay = 0;
      if (m_alsa.delay(m_handle, &delay) == 0 && delay > 0)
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
      const snd_pcm_sframes_t done = m_alsa.writei(m_handle, m_pcm->samples.data() + at * m_pcm->channels, n);
      if (done < 0) {
        if (m_alsa.recover(m_handle, static_cast<int>(done), 1) < 0) break;
        continue;
      }
      m_written += static_cast<uint64_t>(done);
    }
    if (!m_stop.load()) m_alsa.drain(m_handle);
    m_done = true;
  }

  const Alsa& m_alsa;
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
  explicit QVAlsaOutput(const Alsa& alsa) : m_alsa(alsa) {}
  std::unique_ptr<QVVoice> Play(std::shared_ptr<const QVPcm> pcm) override {
    if (!pcm || pcm->channels == 0) return nullptr;
    snd_pcm_t* handle = OpenDevice(m_alsa, *pcm);
    if (!handle) return nullptr;
    return std::make_unique<QVAlsaVoice>(m_alsa, std::move(pcm), handle);
  }

 private:
  const Alsa& m_alsa;
};

// Chooses on the first sound: the ALSA device when one opens, else the
// silent output; the choice then holds until the manager is initialised
// again.
class QVFirstSoundOutput : public QVSoundOutput {
 public:
  std::unique_ptr<QVVoice> Play(std::shared_ptr<const QVPcm> pcm) override {
    if (!m_chosen) {
      m_chosen = MakeAlsaOutput();
      if (!m_chosen) m_chosen = MakeSilentOutput();
    }
    return m_chosen->Play(std::move(pcm));
  }

 private:
  std::unique_ptr<QVSoundOutput> m_chosen;
};

}  // namespace

std::unique_ptr<QVSoundOutput> MakeAlsaOutput() {
  const Alsa* alsa = LoadAlsa();
  if (!alsa) return nullptr;
  snd_pcm_t* probe = nullptr;
  if (alsa->open(&probe, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  alsa->close(probe);
  return std::make_unique<QVAlsaOutput>(*alsa);
}

std::unique_ptr<QVSoundOutput> MakeFirstSoundOutput() { return std::make_unique<QVFirstSoundOutput>(); }

}  // namespace qv::sound
