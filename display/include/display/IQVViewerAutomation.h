#pragma once
// The viewer's automation interface, served by the viewer's own automation
// object (a dual interface): the renderers and the article text view call it
// to open popups and definitions, run searches, follow hypertext jumps and
// fetch thumbnails. Most requests are posted to the main frame as registered
// messages. Its interface identifier is a setting of the installation.
//
// PopupWithIdl (id, reserved): posts WM_POPUPWITHIDL to the main frame with
// wParam = id (plus 10000000 when the base type is "VADOVUR") and lParam = 1
// for "VADOVUR", else 0; S_OK. The article text view calls it with (the
// numeric link target, 1).

#include "com/oaidl.h"

struct IQVViewerAutomation : public IDispatch {
  STDMETHOD(PopupWithIdl)(long id, long reserved) = 0;
  STDMETHOD(GetDef)(long id, BSTR target) = 0;
  STDMETHOD(SearchFull)(BSTR text) = 0;
  STDMETHOD(Reserved1)(long a, long b) = 0;
  STDMETHOD(OpenBranch)(long message, long wParam, BSTR key) = 0;
  STDMETHOD(SetServerParamB)(long value) = 0;
  STDMETHOD(SetServerParamA)(long value) = 0;
  STDMETHOD(DoHypertext)(BSTR reference, long a, long b) = 0;
  STDMETHOD(Reserved2)(long a) = 0;
  STDMETHOD(Reserved3)(long a, long b) = 0;
  // S_FALSE when the picture is not found.
  STDMETHOD(GetThumbnail)(long pictureId, BSTR* text) = 0;
  STDMETHOD(Reserved4)(long a) = 0;
  STDMETHOD(OpenByType)(BSTR reference, long id, BSTR type) = 0;
  STDMETHOD(Reserved5)(long a, long b, long c) = 0;
  STDMETHOD(Reserved6)(long a, long b) = 0;
  // "M" makes the base type "VADOVUR", anything else "NONMEDICAL".
  STDMETHOD(SetBaseType)(BSTR text) = 0;
  STDMETHOD(Reserved7)(long a, long b, long c) = 0;
  STDMETHOD(Reserved8)(long a, long b, long c) = 0;
};
