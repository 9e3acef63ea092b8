#pragma once
// The sound manager QVSoundManager: plays the sounds of the documents for
// the renderers that are given it. The viewer creates it in-process by its
// class id (a setting of the installation), initialises it with the main
// window, gives it the product key and closes it at exit; renderers receive
// it through IQVHabilleur::SetSoundManager.
//
// IQVSoundManager derives from IDispatch; its methods are reached through
// the interface only. The viewer relies on three of them, in these slots.

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"

// {377A71F4-823A-4613-9BA8-2ECFFC7E821D}
QV_DEFINE_GUID(IID_IQVSoundManager, 0x377A71F4, 0x823A, 0x4613, 0x9B, 0xA8, 0x2E, 0xCF, 0xFC, 0x7E, 0x82, 0x1D);
// {E0C30144-4098-4354-815E-A5C93E51451A}
QV_DEFINE_GUID(CLSID_QVSoundManager, 0xE0C30144, 0x4098, 0x4354, 0x81, 0x5E, 0xA5, 0xC9, 0x3E, 0x51, 0x45, 0x1A);

struct IQVSoundManager : public IDispatch {
  // Starts the manager for the window (the viewer passes its main window, 0
  // and 2); a failure leaves the viewer without sound.
  virtual HRESULT Init(HWND window, LONG flags, LONG channels) = 0;
  // The registry key text of the product ("SOFTWARE\Brevanix\Vorna_medical").
  virtual HRESULT SetRegistryKey(BSTR key) = 0;
  // Stops every sound and closes the manager.
  virtual HRESULT Term() = 0;

 protected:
  ~IQVSoundManager() = default;
};
