#pragma once
// CQVViewerAutomation: the viewer's own served COM class, through which the
// renderers talk back to it (interfaces/IQVViewerAutomation.h). Almost every
// request becomes a registered message posted to the main frame, which
// takes the request's texts from the setters the object calls just before
// (all through the display host, IQVDisplayHost.h). The main frame is the
// host's main frame at the object's construction; without it every method
// only returns. The frame makes this object while it loads, before it has a
// window: its window is read when a request comes.
//
// Medical ids: while the base type is "VADOVUR", a document id sent to the
// frame is increased by 10000000 and goes with the flag 1; an id that would
// not fit in 32 bits then is refused (E_INVALIDARG, nothing posted).

#include "archive/CQVThumbnailCatalogue.h"
#include "display/QVServedModule.h"
#include "mfc/CString.h"
#include "user/winmsg.h"

// atlcom.h reads the module declared above.
#include "atl/atlcom.h"
#include "interfaces/IQVViewerAutomation.h"

class CWnd;

class CQVViewerAutomation : public CComObjectRootEx<CComMultiThreadModel>,
                            public CComCoClass<CQVViewerAutomation, &CLSID_QVViewerAutomation>,
                            public IDispatchImpl<IQVViewerAutomation, &IID_IQVViewerAutomation>,
                            public IQVViewerCallback {
 public:
  // The private messages OpenByType posts for documents by id.
  static constexpr UINT kOpenDocumentMessage = WM_USER + 470;
  static constexpr UINT kOpenDocumentByIdMessage = WM_USER + 471;
  // Entries of "vignette.cat" larger than this are refused.
  static constexpr int kMaxThumbnailEntry = CQVThumbnailCatalogue::kMaxEntry;

  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CQVViewerAutomation)
  COM_INTERFACE_ENTRY(IQVViewerAutomation)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(IQVViewerCallback)
  END_COM_MAP()

  // Takes the main frame's window.
  HRESULT FinalConstruct();

  // ---- IQVViewerAutomation ----
  STDMETHODIMP PopupWithIdl(LONG id, LONG reserved) override;
  STDMETHODIMP GetDef(LONG id, LONG target) override;
  STDMETHODIMP SearchFull(BSTR text) override;
  STDMETHODIMP Reserved1(LONG, LONG) override { return S_OK; }
  STDMETHODIMP OpenBranch(LONG message, LONG wParam, BSTR key) override;
  STDMETHODIMP SetServerParamB(LONG value) override;
  STDMETHODIMP SetServerParamA(LONG value) override;
  STDMETHODIMP DoHypertext(BSTR reference, LONG a, LONG b) override;
  STDMETHODIMP Reserved2(LONG) override { return S_OK; }
  STDMETHODIMP Reserved3(LONG, LONG) override { return S_OK; }
  STDMETHODIMP GetThumbnail(LONG pictureId, BSTR* text) override;
  STDMETHODIMP Reserved4(LONG) override { return S_OK; }
  STDMETHODIMP OpenByType(BSTR reference, LONG id, BSTR type) override;
  STDMETHODIMP Reserved5(LONG, LONG, LONG) override { return S_OK; }
  STDMETHODIMP Reserved6(LONG, LONG) override { return S_OK; }
  STDMETHODIMP SetBaseType(BSTR text) override;
  STDMETHODIMP Reserved7(LONG, LONG, LONG) override { return S_OK; }
  STDMETHODIMP Reserved8(LONG, LONG, LONG) override { return S_OK; }

  // ---- IQVViewerCallback ----
  STDMETHODIMP ExecuteCommand(BSTR command) override;
  STDMETHODIMP SetStatusText(LONG reserved, BSTR text) override;
  STDMETHODIMP NotifyText(BSTR text) override;
  STDMETHODIMP SetAssociatedDocuments(LONG id, IQVResultSet* set) override;
  STDMETHODIMP SetLoadLegend(BSTR target, BSTR legend) override;
  STDMETHODIMP PopupContextMenu(LONG a, LONG b, BSTR reference, LONG menu, LONG* command) override;

  const CString& GetBaseType() const { return m_strBaseType; }
  // The main frame's window now: null before it has one, and once the frame
  // has left the display host (as it does when it is destroyed).
  HWND GetFrameWindow() const;

 private:
  // The id the frame receives and its medical flag; FALSE when the id
  // cannot take the medical offset.
  BOOL MedicalId(LONG id, LONG& out, LONG& flag) const;
  BOOL FrameExists() const;
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

  CString m_strBaseType;
  CWnd* m_pFrame = nullptr;  // not owned
  // Kept open between the strip's look-ups.
  CQVThumbnailCatalogue m_thumbnails;
};
