#pragma once
// The description of a data element: what a renderer reads to show a
// document. The content server hands out data elements
// (IQVContentServer::GetDataElement2); callers query them for this
// interface, hand it to IQVContentServer::GetHabOfElement and to the
// renderer (IQVHabilleur::SetItemDescription).
//
// IQVItemDescription derives from IDispatch; its methods are reached through
// the interface only. Slot 7 keeps its place (Unused07, E_NOTIMPL);
// GetDefinition sits in slot 8 and the readers renderers use follow it.
// Texts are BSTRs; an out text is null until filled; S_FALSE with a null
// text when the element has no such part.

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"

// {3DACF372-6858-4C74-8726-BC943FB4F8A2}
QV_DEFINE_GUID(IID_IQVItemDescription, 0x3DACF372, 0x6858, 0x4C74, 0x87, 0x26, 0xBC, 0x94, 0x3F, 0xB4, 0xF8, 0xA2);

struct IQVItemDescription : public IDispatch {
  virtual HRESULT Unused07() = 0;
  // Shows the element's definition in the window target (a window handle as
  // a 32-bit value, the renderer's definition window): the window gets
  // WM_SETTEXT with the definition markup (Windows-1252). S_OK when sent;
  // S_FALSE when the element has no definition (nothing sent); E_HANDLE when
  // target is not a window.
  virtual HRESULT GetDefinition(LONG target) = 0;
  // The document's identifiers: IDL, IdArticle and base (its type id).
  virtual HRESULT GetIdentity(LONG* idl, LONG* idArticle, LONG* base) = 0;
  // The type word of the document ("NOM-COMMUN-NOM", "ACTU-IMAGE"...).
  virtual HRESULT GetTypeWord(BSTR* word) = 0;
  // The plain title.
  virtual HRESULT GetTitle(BSTR* title) = 0;
  // The document's markup, as the tagged-text engine draws it (no line
  // breaks between tags).
  virtual HRESULT GetMarkup(BSTR* markup) = 0;
  // The media file of a picture, sound, video or animation: a path
  // relative to the data folder (DATA_PATH), such as "media\images\coeur.jpg".
  virtual HRESULT GetMediaPath(BSTR* path) = 0;
  // The legend of a media document (markup).
  virtual HRESULT GetLegend(BSTR* legend) = 0;
  // The short definition (markup) that GetDefinition sends.
  virtual HRESULT GetDefinitionText(BSTR* definition) = 0;

 protected:
  ~IQVItemDescription() = default;
};
