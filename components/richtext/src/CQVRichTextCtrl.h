#pragma once
// The rich-text control stand-in: a hosted control (IQVControl) holding a
// rich-text document, driven through its dispatch ids
// (richtext/QVRichTextIds.h): load HTML, RTF or plain text, find, select,
// read and replace the selection, insert pictures, save as RTF or text.

#include <span>

#include "RichDocument.h"
#include "RichPicture.h"
#include "com/comptr.h"
#include "com/component.h"
#include "com/dispatch.h"
#include "com/olecontrol.h"

namespace qv::richtext {

class CQVRichTextCtrl : public qv::com::DispatchImpl<CQVRichTextCtrl, IDispatch>, public IQVControl {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  static std::span<const qv::com::DispatchEntry> DispatchTable();

  CQVRichTextCtrl();
  ~CQVRichTextCtrl();

  // IQVControl
  HRESULT CreateControlWindow(IQVControlSite* site, HWND parent, LPCSTR name, DWORD style, const RECT* rect, UINT id,
                              HWND* phwnd) override;
  HRESULT GetEventInterface(IID* piid) override;

  // Dispatch members
  HRESULT get_Enabled(bool* v) { return *v = m_bEnabled, S_OK; }
  HRESULT put_Enabled(bool v);
  HRESULT get_AutoExpand(bool* v) { return *v = m_bAutoExpand, S_OK; }
  HRESULT put_AutoExpand(bool v) { return m_bAutoExpand = v, S_OK; }
  HRESULT get_PageWidth(LONG* v) { return *v = m_nPageWidth, S_OK; }
  HRESULT put_PageWidth(LONG v);
  HRESULT get_PageHeight(LONG* v) { return *v = m_nPageHeight, S_OK; }
  HRESULT put_PageHeight(LONG v);
  HRESULT get_ViewMode(SHORT* v) { return *v = m_nViewMode, S_OK; }
  HRESULT put_ViewMode(SHORT v);
  HRESULT get_ScrollBars(SHORT* v) { return *v = m_nScrollBars, S_OK; }
  HRESULT put_ScrollBars(SHORT v);
  HRESULT get_ZoomFactor(SHORT* v) { return *v = m_nZoom, S_OK; }
  HRESULT put_ZoomFactor(SHORT v);
  HRESULT get_PageMargin(SHORT* v) { return *v = m_nMargin, S_OK; }
  HRESULT put_PageMargin(SHORT v);
  HRESULT get_SelStart(LONG* v) { return *v = m_nSelStart, S_OK; }
  HRESULT put_SelStart(LONG v);
  HRESULT get_SelLength(LONG* v) { return *v = m_nSelLength, S_OK; }
  HRESULT put_SelLength(LONG v);
  HRESULT get_SelText(BSTR* v);
  HRESULT put_SelText(BSTR v);
  HRESULT Load(const VARIANT& data, LONG format, LONG flags, bool* loaded);
  HRESULT Save(LONG format, LONG flags, VARIANT* data);
  HRESULT Find(BSTR text, const VARIANT& start, LONG options, LONG* position);
  // source 0: a file; position -1: at the selection; placement 0: as a
  // character of the text; units 1: positions count characters. 1 when
  // inserted, 0 when the file is missing or not a picture it reads.
  HRESULT InsertPicture(LONG source, BSTR file, LONG position, LONG scaleX, LONG scaleY, LONG placement, LONG units,
                        const VARIANT& reserved, SHORT* inserted);

  LRESULT OnMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Bind(HWND hWnd) { m_hWnd = hWnd; }
  const RichDocument& Document() const { return m_doc; }

 private:
  void Changed();

  RichDocument m_doc;
  PictureFiles m_pictureFiles;
  qv::com::ComPtr<IQVControlSite> m_site;
  HWND m_hWnd = nullptr;
  bool m_bEnabled = true;
  bool m_bAutoExpand = true;
  LONG m_nPageWidth = 0, m_nPageHeight = 0;
  SHORT m_nViewMode = 0, m_nScrollBars = 0, m_nZoom = 100, m_nMargin = 0;
  LONG m_nSelStart = 0, m_nSelLength = 0;
};

}  // namespace qv::richtext
