#pragma once
// The sound manager QVSoundManager: plays the sounds of the documents for
// the renderers that are given it. The viewer creates it in-process by its
// class id (a setting of the installation), initialises it with the main
// window, gives it the product key and closes it at exit; renderers receive
// it through IQVHabilleur::SetSoundManager.
//
// IQVSoundManager derives from IDispatch; its methods are reached through
// the interface only. The viewer relies on the first three, in these slots;
// the sound renderers play through the others.
//
// Sounds are WAV files of linear PCM (8, 16, 24 or 32-bit samples, 1 to 8
// channels, 1000 to 384000 frames a second). Each playing sound is a voice,
// numbered from 1; voices play together. A voice that ended is kept (not
// playing, at its end) until it is stopped or the manager ends; at most 64
// are kept, the oldest ended one going first. Where the sound goes is a
// setting of the layer (qv::settings), "SoundOutput": "alsa" plays on the
// default ALSA device, "silent" plays nowhere but advances every voice on
// the layer's clock (the tests' and CI's choice), "auto" (the default) takes
// the ALSA device when one opens at the first sound and the silent output
// otherwise.

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"

// {377A71F4-823A-4613-9BA8-2ECFFC7E821D}
QV_DEFINE_GUID(IID_IQVSoundManager, 0x377A71F4, 0x823A, 0x4613, 0x9B, 0xA8, 0x2E, 0xCF, 0xFC, 0x7E, 0x82, 0x1D);
// {E0C30144-4098-4354-815E-A5C93E51451A}
QV_DEFINE_GUID(CLSID_QVSoundManager, 0xE0C30144, 0x4098, 0x4354, 0x81, 0x5E, 0xA5, 0xC9, 0x3E, 0x51, 0x45, 0x1A);

// Setting (qv::settings) that makes the creation of the manager fail.
#define QVSOUNDMANAGER_FAIL_SETTING "FailQVSoundManager"
// Setting (qv::settings) naming the output: "auto", "alsa" or "silent".
#define QVSOUNDMANAGER_OUTPUT_SETTING "SoundOutput"

struct IQVSoundManager : public IDispatch {
  // Starts the manager for the window (the viewer passes its main window, 0
  // and 2); a failure leaves the viewer without sound. E_HANDLE when window
  // is not a window; HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_AVAILABLE) when the
  // output setting asks for ALSA and no device opens. Initialising again
  // stops every voice first.
  virtual HRESULT Init(HWND window, LONG flags, LONG channels) = 0;
  // The registry key text of the product ("SOFTWARE\Brevanix\Vorna_medical").
  virtual HRESULT SetRegistryKey(BSTR key) = 0;
  // Stops every sound and closes the manager (S_FALSE when it was not
  // initialised).
  virtual HRESULT Term() = 0;
  // Starts playing a WAV file (a Windows path); *voice receives its number.
  // E_POINTER without voice; E_UNEXPECTED before Init or after Term;
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a file that cannot be
  // read; HRESULT_FROM_WIN32(ERROR_BAD_FORMAT) for a file that is no WAV
  // file of the kind above (or larger than 64 MB).
  virtual HRESULT PlayFile(BSTR path, LONG* voice) = 0;
  // Stops a voice and forgets it: S_OK; S_FALSE for a number that names no
  // voice.
  virtual HRESULT StopVoice(LONG voice) = 0;
  // Whether the voice is playing, where it is and its length, in
  // milliseconds. E_INVALIDARG for a number that names no voice; E_POINTER
  // without one of the three.
  virtual HRESULT GetVoiceState(LONG voice, LONG* playing, LONG* positionMs, LONG* lengthMs) = 0;

 protected:
  ~IQVSoundManager() = default;
};
