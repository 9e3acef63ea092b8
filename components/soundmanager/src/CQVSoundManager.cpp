/*
 * Plays wave files for its callers: Init picks an output, PlayFile decodes a file into 16-bit
 * samples and hands them to that output, and the voice that comes back is kept in a map under a
 * numeric id. StopVoice and GetVoiceState look that id up again. The output and the map are shared
 * state under one lock, so PlayFile answers E_UNEXPECTED before Init or after Term. A voice that
 * ends by itself stays in the map until its place is needed or the map is cleared.
 */
#include "CQVSoundManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/codepage.h"
#include "kernel/prefix.h"
#include "kernel/settings.h"
#include "mediafiles/QVWaveFile.h"
#include "user/winuser.h"

namespace {

// The length comes from the BSTR itself, not from a search for a terminator; a null BSTR gives an
// empty string, which ReadFile refuses.
std::string Ansi(BSTR text) {
  return text ? qv::utf16_to_cp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text)))
              : std::string();
}

// The whole file, or false when it cannot be read or is too large.
bool ReadFile(const std::string& windowsPath, size_t limit, std::vector<uint8_t>& out, bool& tooLarge) {
  tooLarge = false;
  std::filesystem::path host;
  if (windowsPath.empty() || !qv::prefix::to_host(windowsPath, host)) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(host, ec);
  if (ec) return false;
  // The limit itself still passes: with 64 MiB, 67108864 bytes are read and 67108865 are refused
  // before anything is loaded.
  if (size > limit) {
    tooLarge = true;
    return false;
  }
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::span<const qv::com::InterfaceEntry> CQVSoundManager::InterfaceTable() {
  static constexpr qv::com::InterfaceEntry table[] = {
      qv::com::Interface<CQVSoundManager, IQVSoundManager>(IID_IQVSoundManager),
      qv::com::Interface<CQVSoundManager, IDispatch>(IID_IDispatch)};
  return table;
}

std::span<const qv::com::DispatchEntry> CQVSoundManager::DispatchTable() { return {}; }

HRESULT CQVSoundManager::FinalConstruct() {
  return qv::settings::get_bool(QVSOUNDMANAGER_FAIL_SETTING) ? E_FAIL : S_OK;
}

CQVSoundManager::~CQVSoundManager() { StopAll(); }

void CQVSoundManager::StopAll() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_voices.clear();  // each voice stops as it goes
}

HRESULT CQVSoundManager::Init(HWND window, LONG, LONG) {
  if (!window || !IsWindow(window)) return E_HANDLE;
  const std::string choice = qv::settings::get_string(QVSOUNDMANAGER_OUTPUT_SETTING, "auto");
  std::unique_ptr<qv::sound::QVSoundOutput> output;
  if (choice == "silent") {
    output = qv::sound::MakeSilentOutput();
  } else if (choice == "alsa") {
    output = qv::sound::MakeAlsaOutput();
    // Returns before the lock and the swap, so a failed Init leaves the earlier output and its
    // voices as they were.
    if (!output) return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_AVAILABLE);
  } else {
    // Taken for "auto" and for any unknown value; the device is then chosen at the first Play, not
    // here.
    output = qv::sound::MakeFirstSoundOutput();
  }
  std::lock_guard<std::mutex> hold(m_lock);
  m_voices.clear();
  m_output = std::move(output);
  return S_OK;
}

HRESULT CQVSoundManager::SetRegistryKey(BSTR key) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_key = Ansi(key);
  return S_OK;
}

std::string CQVSoundManager::RegistryKey() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_key;
}

HRESULT CQVSoundManager::Term() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_output) return S_FALSE;
  m_voices.clear();
  m_output.reset();
  return S_OK;
}

// The caller must hold m_lock, which is not recursive. Nothing is dropped below 64 voices; at 64
// the ended voice with the lowest id goes, and its id is unknown from then on.
bool CQVSoundManager::MakeRoom() {
  if (m_voices.size() < kMaxVoices) return true;
  for (auto it = m_voices.begin(); it != m_voices.end(); ++it) {
    if (!it->second.out->IsPlaying()) {
      m_voices.erase(it);
      return true;
    }
  }
  return false;
}

HRESULT CQVSoundManager::PlayFile(BSTR path, LONG* voice) {
  if (!voice) return E_POINTER;
  *voice = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_output) return E_UNEXPECTED;
  }
  // The file is read and decoded outside the lock.
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
  if (!ReadFile(Ansi(path), kMaxFileBytes, bytes, tooLarge))
    return HRESULT_FROM_WIN32(tooLarge ? ERROR_BAD_FORMAT : ERROR_FILE_NOT_FOUND);
  qv::media::QVWave wave;
  if (!qv::media::ReadWave(bytes, wave)) return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
  auto pcm = std::make_shared<qv::sound::QVPcm>();
  pcm->samples = qv::media::ToPcm16(wave);
  pcm->channels = wave.channels;
  pcm->rate = wave.rate;
  // Taken now because pcm is moved into Play below.
  const uint32_t length = pcm->LengthMs();

  std::lock_guard<std::mutex> hold(m_lock);
  // Checked again, since Term may have run while the file was being decoded.
  if (!m_output) return E_UNEXPECTED;
  if (!MakeRoom()) return E_OUTOFMEMORY;
  std::unique_ptr<qv::sound::QVVoice> out = m_output->Play(std::move(pcm));
  if (!out) return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_AVAILABLE);
  const LONG id = m_nextVoice;
  // Ids wrap from 0x7FFFFFFF to 1, so 0 is never a voice and can mean failure to the caller.
  m_nextVoice = m_nextVoice == 0x7FFFFFFF ? 1 : m_nextVoice + 1;
  m_voices[id] = Voice{std::move(out), length};
  *voice = id;
  return S_OK;
}

HRESULT CQVSoundManager::StopVoice(LONG voice) {
  // Declared outside the locked block so that the voice is also destroyed after the lock is
  // released.
  std::unique_ptr<qv::sound::QVVoice> gone;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) return S_FALSE;
    gone = std::move(it->second.out);
    m_voices.erase(it);
  }
  // An ALSA voice waits for its thread: outside the lock.
  gone->Stop();
  return S_OK;
}

HRESULT CQVSoundManager::GetVoiceState(LONG voice, LONG* playing, LONG* positionMs, LONG* lengthMs) {
  if (!playing || !positionMs || !lengthMs) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_voices.find(voice);
  // A voice ended by StopVoice is already erased and lands here, while one that played out still
  // answers with playing 0.
  if (it == m_voices.end()) return E_INVALIDARG;
  *playing = it->second.out->IsPlaying() ? 1 : 0;
  *positionMs = static_cast<LONG>(it->second.out->PositionMs());
  *lengthMs = static_cast<LONG>(it->second.lengthMs);
  return S_OK;
}
