#pragma once
// A stand-in for the viewer's automation object in the media strip's tests
// and benchmark: GetThumbnail serves the pictures of the thumbnail catalogue
// "vignette.cat" of a data folder through the viewer's own reader
// (CQVThumbnailCatalogue: the JPEG goes to the folder's
// "Cache\~vignette<id>.jpg" unless it is there already; the answer is
// "title|width|height|media path"; S_FALSE for a missing catalogue or
// picture), or answers a failure it is told to. Every other method answers
// E_NOTIMPL.

#include <vector>

#include "archive/CQVThumbnailCatalogue.h"
#include "interfaces/IQVViewerAutomation.h"
#include "mfc/CString.h"

class QVCatalogueThumbnails : public IQVViewerAutomation {
 public:
  explicit QVCatalogueThumbnails(const CString& dataFolder) : m_strDataFolder(dataFolder) {}
  virtual ~QVCatalogueThumbnails() = default;

  // Not S_OK: GetThumbnail answers this and gives no text.
  HRESULT m_hrFail = S_OK;
  // The ids asked for, in order.
  std::vector<LONG> m_asked;

  HRESULT GetThumbnail(LONG pictureId, BSTR* text) override;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT PopupWithIdl(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetDef(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SearchFull(BSTR) override { return E_NOTIMPL; }
  HRESULT Reserved1(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT OpenBranch(LONG, LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT SetServerParamB(LONG) override { return E_NOTIMPL; }
  HRESULT SetServerParamA(LONG) override { return E_NOTIMPL; }
  HRESULT DoHypertext(BSTR, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved2(LONG) override { return E_NOTIMPL; }
  HRESULT Reserved3(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved4(LONG) override { return E_NOTIMPL; }
  HRESULT OpenByType(BSTR, LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT Reserved5(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved6(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SetBaseType(BSTR) override { return E_NOTIMPL; }
  HRESULT Reserved7(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved8(LONG, LONG, LONG) override { return E_NOTIMPL; }

 private:
  CString m_strDataFolder;
  CQVThumbnailCatalogue m_catalogue;
};
