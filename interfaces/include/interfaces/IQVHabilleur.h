#pragma once
// Renderers: one outside COM class per kind of document, each drawing its
// document in a child window of its own. The hosts (central view, light
// viewer, popups) create a renderer by the class id the content server names
// for an element (IQVContentServer::GetHabOfElement) or by the class id set
// for a role, as IQVHabilleur, and may ask it for IQVHabilleur2.
//
// IQVHabilleur derives from IDispatch (methods reached through the interface
// only); IQVHabilleur2 from IUnknown. Slots the hosts do not call keep their
// places (UnusedNN, E_NOTIMPL). Sizes and positions travel as 16-bit values.

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVItemDescription.h"
#include "interfaces/IQVSoundManager.h"
#include "interfaces/IQVViewerAutomation.h"

// {96842C8A-0F59-4972-A0BF-F1A05B4A7C0A}
QV_DEFINE_GUID(IID_IQVHabilleur, 0x96842C8A, 0x0F59, 0x4972, 0xA0, 0xBF, 0xF1, 0xA0, 0x5B, 0x4A, 0x7C, 0x0A);
// {8B73316B-A7F9-4A0A-A328-C1320B5781FC}
QV_DEFINE_GUID(IID_IQVHabilleur2, 0x8B73316B, 0xA7F9, 0x4A0A, 0xA3, 0x28, 0xC1, 0x32, 0x0B, 0x57, 0x81, 0xFC);

struct IQVHabilleur : public IDispatch {
  // The element to show, or null.
  virtual HRESULT SetItemDescription(IQVItemDescription* item) = 0;
  // The sound manager, or null; a failure refuses the renderer.
  virtual HRESULT SetSoundManager(IQVSoundManager* manager) = 0;
  virtual HRESULT Unused09() = 0;
  virtual HRESULT Unused10() = 0;
  // The registry key text the renderer reads its settings under (the
  // product key, or the engine key for the quiz).
  virtual HRESULT SetRegistryKey(BSTR key) = 0;
  // Creates the renderer's window: place 0 in the central view, 1 in the
  // light viewer and popups; S_OK (0) when the window exists.
  virtual HRESULT CreateWindowAtl(LONG place, HWND parent, SHORT x, SHORT y, SHORT width, SHORT height) = 0;
  // Moves and sizes the window; the renderer may change the values.
  virtual HRESULT ResizeWindow(SHORT* x, SHORT* y, SHORT* width, SHORT* height) = 0;
  // Lays the document out again in the window's size.
  virtual HRESULT UpdateLayout() = 0;
  // A document given by text (null, a "Mot:" form, an id, a label, the
  // "file#type|" and "script#type|" forms, ids joined by "|").
  virtual HRESULT LoadDocument(BSTR text) = 0;
  // The viewer's automation object.
  virtual HRESULT SetBrowser(IQVViewerAutomation* browser) = 0;
  virtual HRESULT SetTitle(BSTR title) = 0;
  virtual HRESULT Unused18() = 0;
  virtual HRESULT Unused19() = 0;
  // The content server, for renderers that search themselves.
  virtual HRESULT SetContentServer(IQVContentServer* server) = 0;
  virtual HRESULT Unused21() = 0;
  // The text to copy; S_FALSE (1) when there is nothing to copy.
  virtual HRESULT GetCopyText(BSTR* text) = 0;
  virtual HRESULT GetPreferredSize(LONG* width, LONG* height) = 0;
  // Draws one page (from 1) of the document into a device context.
  virtual HRESULT DrawPage(HDC dc, LONG page, LONG width, LONG height) = 0;
  // The number of pages at a page size; S_FALSE (1) when the renderer cannot
  // paginate.
  virtual HRESULT GetPageCount(LONG width, LONG height, LONG* count) = 0;
  virtual HRESULT Unused26() = 0;
  // The reader's display options changed.
  virtual HRESULT RefreshOptions() = 0;

 protected:
  ~IQVHabilleur() = default;
};

struct IQVHabilleur2 : public IUnknown {
  // The state text kept with history and favourites.
  virtual HRESULT SetState(BSTR state) = 0;
  virtual HRESULT GetState(BSTR* state) = 0;
  // The IDL of the document shown.
  virtual HRESULT SetItemId(LONG idl) = 0;
  // The current skin's folder.
  virtual HRESULT SetSkinFolder(BSTR folder) = 0;
  // What the renderer needs: a resource kind and the percentage of free
  // system resources it needs.
  virtual HRESULT GetResourceNeeds(LONG* kind, LONG* percent) = 0;

 protected:
  ~IQVHabilleur2() = default;
};
