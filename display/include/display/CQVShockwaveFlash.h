#pragma once
// The class-library wrapper of the Shockwave Flash control: its dispatch
// members by id. The class is the one the registry's ProgID
// "ShockwaveFlash.ShockwaveFlash" names (a setting of the installation).
// Every member throws COleException* when the control refuses the call.

#include "mfc/COleControlWnd.h"

class CQVShockwaveFlash : public COleControlWnd {
 public:
  static constexpr DISPID kMovie = 102;
  static constexpr DISPID kPlay = 112;
  static constexpr DISPID kScaleMode = 120;
  static constexpr DISPID kGotoFrame = 127;
  static constexpr DISPID kMenu = 135;
  static constexpr DISPID kLoop = 139;
  static constexpr DISPID kFSCommand = 150;
  static constexpr DISPID kSetVariable = 151;

  using COleControlWnd::Create;
  // Creates the control of the ProgID's class; FALSE when none is
  // registered or it cannot be created.
  BOOL Create(LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  void SetMovie(LPCSTR path) { SetProperty(kMovie, VT_BSTR, path); }
  void Play() { InvokeHelper(kPlay, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }
  void SetScaleMode(LONG mode) { SetProperty(kScaleMode, VT_I4, mode); }
  void GotoFrame(LONG frame);
  void SetShowMenu(BOOL show) { SetProperty(kMenu, VT_BOOL, show); }
  void SetLoop(BOOL loop) { SetProperty(kLoop, VT_BOOL, loop); }
  void SetVariable(LPCSTR name, LPCSTR value);
};
