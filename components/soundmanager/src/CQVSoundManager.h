#pragma once
// The sound manager object (CLSID_QVSoundManager): keeps the voices the
// sound renderers start and sends them to the output the setting names
// (see IQVSoundManager.h). Every method takes the object's lock.

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "QVSoundOutput.h"
#include "com/component.h"
#include "com/dispatch.h"
#include "interfaces/IQVSoundManager.h"

class CQVSoundManager : public qv::com::DispatchImpl<CQVSoundManager, IQVSoundManager> {
 public:
  // Sound files larger than this are refused.
  static constexpr size_t kMaxFileBytes = size_t{64} << 20;
  // Voices kept at most (ended ones go first).
  static constexpr size_t kMaxVoices = 64;

  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  // Empty: the interface is reached through its slots only.
  static std::span<const qv::com::DispatchEntry> DispatchTable();

  // Fails while the setting QVSOUNDMANAGER_FAIL_SETTING is on.
  HRESULT FinalConstruct();

  HRESULT Init(HWND window, LONG flags, LONG channels) override;
  HRESULT SetRegistryKey(BSTR key) override;
  HRESULT Term() override;
  HRESULT PlayFile(BSTR path, LONG* voice) override;
  HRESULT StopVoice(LONG voice) override;
  HRESULT GetVoiceState(LONG voice, LONG* playing, LONG* positionMs, LONG* lengthMs) override;

  // The registry key text last given (Windows-1252).
  std::string RegistryKey() const;

 protected:
  CQVSoundManager() = default;
  virtual ~CQVSoundManager();

 private:
  struct Voice {
    std::unique_ptr<qv::sound::QVVoice> out;
    uint32_t lengthMs = 0;
  };
  // Makes room for one more voice; false when every kept voice still plays.
  bool MakeRoom();
  void StopAll();

  mutable std::mutex m_lock;
  std::unique_ptr<qv::sound::QVSoundOutput> m_output;  // null until Init
  std::map<LONG, Voice> m_voices;
  LONG m_nextVoice = 1;
  std::string m_key;
};
