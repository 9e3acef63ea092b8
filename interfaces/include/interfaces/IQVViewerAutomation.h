#pragma once
// The viewer's own served class CQVViewerAutomation: the renderers and the
// article text view call it to open popups and definitions, run searches,
// follow hypertext jumps, open branches, tables and converters, fetch
// thumbnails, and (through IQVViewerCallback) to set status and title
// texts, hand over associated documents and legends and ask for a context
// menu. Most requests are posted to the main frame as registered messages.
// The class and interface ids are settings of the installation; the viewer
// registers its class object while it runs (no registry entry).
//
// IQVViewerAutomation derives from IDispatch (the first interface of the
// object), IQVViewerCallback from IUnknown (the second). Both are reached
// through the interface only. The Reserved slots answer S_OK and do nothing.
//
// PopupWithIdl (id, reserved): posts WM_POPUPWITHIDL to the main frame with
// wParam = id (plus 10000000 when the base type is "VADOVUR") and lParam = 1
// for "VADOVUR", else 0; S_OK. The article text view calls it with (the
// numeric link target, 1).

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"
#include "interfaces/IQVResultSet.h"

// {FCB58FC2-019E-4444-81A6-93FB42E34D19}
QV_DEFINE_GUID(IID_IQVViewerAutomation, 0xFCB58FC2, 0x019E, 0x4444, 0x81, 0xA6, 0x93, 0xFB, 0x42, 0xE3, 0x4D, 0x19);
// {CCC70066-E122-44E2-B2B5-EFD5F9209B68}
QV_DEFINE_GUID(IID_IQVViewerCallback, 0xCCC70066, 0xE122, 0x44E2, 0xB2, 0xB5, 0xEF, 0xD5, 0xF9, 0x20, 0x9B, 0x68);
// {8B5F2C2E-419A-45E9-B835-DD3A2C1D9A50}
QV_DEFINE_GUID(CLSID_QVViewerAutomation, 0x8B5F2C2E, 0x419A, 0x45E9, 0xB8, 0x35, 0xDD, 0x3A, 0x2C, 0x1D, 0x9A, 0x50);

struct IQVViewerAutomation : public IDispatch {
  STDMETHOD(PopupWithIdl)(LONG id, LONG reserved) = 0;
  // The definition of document id shown at target (a 32-bit value the
  // renderer chooses: its definition window; IQVItemDescription::GetDefinition).
  STDMETHOD(GetDef)(LONG id, LONG target) = 0;
  STDMETHOD(SearchFull)(BSTR text) = 0;
  STDMETHOD(Reserved1)(LONG a, LONG b) = 0;
  STDMETHOD(OpenBranch)(LONG message, LONG wParam, BSTR key) = 0;
  STDMETHOD(SetServerParamB)(LONG value) = 0;
  STDMETHOD(SetServerParamA)(LONG value) = 0;
  STDMETHOD(DoHypertext)(BSTR reference, LONG a, LONG b) = 0;
  STDMETHOD(Reserved2)(LONG a) = 0;
  STDMETHOD(Reserved3)(LONG a, LONG b) = 0;
  // S_FALSE when the picture is not found.
  STDMETHOD(GetThumbnail)(LONG pictureId, BSTR* text) = 0;
  STDMETHOD(Reserved4)(LONG a) = 0;
  STDMETHOD(OpenByType)(BSTR reference, LONG id, BSTR type) = 0;
  STDMETHOD(Reserved5)(LONG a, LONG b, LONG c) = 0;
  STDMETHOD(Reserved6)(LONG a, LONG b) = 0;
  // "M" makes the base type "VADOVUR", anything else "NONMEDICAL".
  STDMETHOD(SetBaseType)(BSTR text) = 0;
  STDMETHOD(Reserved7)(LONG a, LONG b, LONG c) = 0;
  STDMETHOD(Reserved8)(LONG a, LONG b, LONG c) = 0;

 protected:
  ~IQVViewerAutomation() = default;
};

struct IQVViewerCallback : public IUnknown {
  // "InitSound" re-initialises the sound manager; other texts do nothing.
  STDMETHOD(ExecuteCommand)(BSTR command) = 0;
  // Shows the text in the first pane of the status bar (the value is not read).
  STDMETHOD(SetStatusText)(LONG reserved, BSTR text) = 0;
  // A renderer's title for the title band (or the light viewer, for a text
  // holding "popup").
  STDMETHOD(NotifyText)(BSTR text) = 0;
  // The documents associated with document id, for the associated-documents
  // panel.
  STDMETHOD(SetAssociatedDocuments)(LONG id, IQVResultSet* set) = 0;
  // A legend or an outline source ("<PLAN>") for the panels; S_FALSE.
  STDMETHOD(SetLoadLegend)(BSTR target, BSTR legend) = 0;
  // Shows context menu number menu for a reference and answers the chosen
  // command in *command.
  STDMETHOD(PopupContextMenu)(LONG a, LONG b, BSTR reference, LONG menu, LONG* command) = 0;

 protected:
  ~IQVViewerCallback() = default;
};
