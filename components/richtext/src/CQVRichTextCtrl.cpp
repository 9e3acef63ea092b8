/*
 * Holds a rich-text document behind a COM dispatch interface, with a window that only previews it.
 * Load fills m_doc from HTML, RTF or plain text, the selection and picture methods edit it, and
 * Save turns it back into RTF or text bytes. The selection is a start and a length, which the
 * setters keep within the document. Edits end in Changed, which asks for a repaint if there is a
 * window; the document itself can be used without one. The window's life is tied to m_site, which
 * is told when the window goes.
 */
#include "CQVRichTextCtrl.h"

#include <algorithm>
#include <string>

#include "RichHtmlReader.h"
#include "RichPicture.h"
#include "RichRtfReader.h"
#include "RichRtfWriter.h"
#include "base/codepage.h"
#include "com/controlwindow.h"
#include "gdi/font.h"
#include "gdi/wingdi.h"
#include "richtext/QVRichTextIds.h"
#include "user/winuser.h"

namespace qv::richtext {

namespace {

const char kClassName[] = "QVRichText";

// The bytes of a byte array, or of a string, in a VARIANT.
bool BytesOf(const VARIANT& v, std::string& out) {
  // A variable passed by reference may arrive as a VARIANT pointing to another; one such level is
  // unwrapped.
  const VARIANT* p = &v;
  if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
  if (p->vt == VT_BSTR) {
    // SysStringLen gives 0 for a null BSTR and counts embedded NULs, so neither case needs a test
    // of its own.
    std::u16string_view w(p->bstrVal ? p->bstrVal : u"", SysStringLen(p->bstrVal));
    out.clear();
    for (char16_t c : w) {
      int b = unicode_to_cp1252(c);
      out.push_back(static_cast<char>(b >= 0 ? b : '?'));
    }
    return true;
  }
  SAFEARRAY* sa = nullptr;
  if (p->vt == (VT_ARRAY | VT_UI1)) sa = p->parray;
  else if (p->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && p->pparray) sa = *p->pparray;
  if (!sa || SafeArrayGetDim(sa) != 1) return false;
  LONG lo = 0, hi = -1;
  if (FAILED(SafeArrayGetLBound(sa, 1, &lo)) || FAILED(SafeArrayGetUBound(sa, 1, &hi))) return false;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(sa, &data))) return false;
  // Both bounds are inclusive: 0 to 9 is ten bytes, and an empty array has its upper bound below
  // the lower one.
  const size_t n = hi >= lo ? static_cast<size_t>(hi - lo + 1) : 0;
  // The copy must be made before SafeArrayUnaccessData, since the pointer holds only while the
  // array is locked.
  out.assign(static_cast<const char*>(data), n);
  SafeArrayUnaccessData(sa);
  return true;
}

}  // namespace

// The table is static because the span returned only points to it.
std::span<const qv::com::InterfaceEntry> CQVRichTextCtrl::InterfaceTable() {
  static constexpr qv::com::InterfaceEntry table[] = {qv::com::Interface<CQVRichTextCtrl, IDispatch>(IID_IDispatch),
                                                      qv::com::Interface<CQVRichTextCtrl, IQVControl>(IID_IQVControl)};
  return table;
}

std::span<const qv::com::DispatchEntry> CQVRichTextCtrl::DispatchTable() {
  using C = CQVRichTextCtrl;
  using namespace qv::com;
  // The getter and setter of a property share one dispatch id and are told apart by the kind of
  // call, so both entries must keep the same id and name.
  static constexpr DispatchEntry table[] = {
      PropGet<C, &C::get_Enabled>(kDispEnabled, u"Enabled"),
      PropPut<C, &C::put_Enabled>(kDispEnabled, u"Enabled"),
      PropGet<C, &C::get_ViewMode>(kDispViewMode, u"ViewMode"),
      PropPut<C, &C::put_ViewMode>(kDispViewMode, u"ViewMode"),
      PropGet<C, &C::get_PageWidth>(kDispPageWidth, u"PageWidth"),
      PropPut<C, &C::put_PageWidth>(kDispPageWidth, u"PageWidth"),
      PropGet<C, &C::get_PageHeight>(kDispPageHeight, u"PageHeight"),
      PropPut<C, &C::put_PageHeight>(kDispPageHeight, u"PageHeight"),
      PropGet<C, &C::get_ScrollBars>(kDispScrollBars, u"ScrollBars"),
      PropPut<C, &C::put_ScrollBars>(kDispScrollBars, u"ScrollBars"),
      PropGet<C, &C::get_SelStart>(kDispSelStart, u"SelStart"),
      PropPut<C, &C::put_SelStart>(kDispSelStart, u"SelStart"),
      PropGet<C, &C::get_SelLength>(kDispSelLength, u"SelLength"),
      PropPut<C, &C::put_SelLength>(kDispSelLength, u"SelLength"),
      PropGet<C, &C::get_SelText>(kDispSelText, u"SelText"),
      PropPut<C, &C::put_SelText>(kDispSelText, u"SelText"),
      PropGet<C, &C::get_ZoomFactor>(kDispZoomFactor, u"ZoomFactor"),
      PropPut<C, &C::put_ZoomFactor>(kDispZoomFactor, u"ZoomFactor"),
      PropGet<C, &C::get_PageMargin>(kDispPageMargin, u"PageMargin"),
      PropPut<C, &C::put_PageMargin>(kDispPageMargin, u"PageMargin"),
      Method<C, &C::InsertPicture>(kDispInsertPicture, u"InsertPicture"),
      PropGet<C, &C::get_AutoExpand>(kDispAutoExpand, u"AutoExpand"),
      PropPut<C, &C::put_AutoExpand>(kDispAutoExpand, u"AutoExpand"),
      Method<C, &C::Load>(kDispLoad, u"Load"),
      Method<C, &C::Save>(kDispSave, u"Save"),
      Method<C, &C::Find>(kDispFind, u"Find")};
  return table;
}

CQVRichTextCtrl::CQVRichTextCtrl() = default;
CQVRichTextCtrl::~CQVRichTextCtrl() = default;

HRESULT CQVRichTextCtrl::CreateControlWindow(IQVControlSite* site, HWND parent, LPCSTR name, DWORD style,
                                             const RECT* rect, UINT id, HWND* phwnd) {
  if (!phwnd || !rect) return E_POINTER;
  *phwnd = nullptr;
  // One control has at most one window; a second request is refused until WM_NCDESTROY has cleared
  // the handle.
  if (m_hWnd) return E_UNEXPECTED;
  if (!qv::com::RegisterControlWindowClass<CQVRichTextCtrl>(kClassName, CS_HREDRAW | CS_VREDRAW)) return E_FAIL;
  // RECT holds edges, while CreateWindowExA wants a width and a height. The last argument hands
  // this object to the window being created.
  HWND hwnd = CreateWindowExA(0, kClassName, name, style, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                              nullptr, this);
  if (!hwnd) return E_FAIL;
  // Stored only after success: if creation fails halfway, WM_NCDESTROY finds no site and notifies
  // nobody.
  m_site = qv::com::ComPtr<IQVControlSite>(site);
  *phwnd = hwnd;
  return S_OK;
}

HRESULT CQVRichTextCtrl::GetEventInterface(IID* piid) {
  if (!piid) return E_POINTER;
  // The control fires no events.
  return E_NOTIMPL;
}

HRESULT CQVRichTextCtrl::put_Enabled(bool v) {
  m_bEnabled = v;
  if (m_hWnd) EnableWindow(m_hWnd, v ? TRUE : FALSE);
  return S_OK;
}

// The page size goes into the RTF that Save writes and not into the preview, so no repaint is
// asked for.
HRESULT CQVRichTextCtrl::put_PageWidth(LONG v) {
  if (v < 0 || v > 31680) return E_INVALIDARG;
  m_nPageWidth = v;
  return S_OK;
}

HRESULT CQVRichTextCtrl::put_PageHeight(LONG v) {
  if (v < 0 || v > 31680) return E_INVALIDARG;
  m_nPageHeight = v;
  return S_OK;
}

HRESULT CQVRichTextCtrl::put_ViewMode(SHORT v) {
  if (v < 0 || v > 2) return E_INVALIDARG;
  m_nViewMode = v;
  Changed();
  return S_OK;
}

HRESULT CQVRichTextCtrl::put_ScrollBars(SHORT v) {
  if (v < 0 || v > 3) return E_INVALIDARG;
  m_nScrollBars = v;
  return S_OK;
}

HRESULT CQVRichTextCtrl::put_ZoomFactor(SHORT v) {
  if (v < 10 || v > 400) return E_INVALIDARG;
  m_nZoom = v;
  Changed();
  return S_OK;
}

// In millimetres; Save converts it to twips.
HRESULT CQVRichTextCtrl::put_PageMargin(SHORT v) {
  if (v < 0 || v > 100) return E_INVALIDARG;
  m_nMargin = v;
  return S_OK;
}

HRESULT CQVRichTextCtrl::put_SelStart(LONG v) {
  m_nSelStart = std::clamp<LONG>(v, 0, static_cast<LONG>(m_doc.Length()));
  // Moving the start can push the end past the text, so the length shrinks with it: in ten
  // characters, start 4 and length 6, a new start of 8 leaves length 2.
  m_nSelLength = std::min<LONG>(m_nSelLength, static_cast<LONG>(m_doc.Length()) - m_nSelStart);
  return S_OK;
}

HRESULT CQVRichTextCtrl::put_SelLength(LONG v) {
  m_nSelLength = std::clamp<LONG>(v, 0, static_cast<LONG>(m_doc.Length()) - m_nSelStart);
  return S_OK;
}

// The caller owns the returned BSTR. An empty selection gives an empty string, not a null one.
HRESULT CQVRichTextCtrl::get_SelText(BSTR* v) {
  std::u16string text = m_doc.Text(static_cast<size_t>(m_nSelStart), static_cast<size_t>(m_nSelLength));
  *v = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *v ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQVRichTextCtrl::put_SelText(BSTR v) {
  // Erasing first leaves the insertion point at m_nSelStart. A null or empty text therefore just
  // deletes the selection.
  m_doc.Erase(static_cast<size_t>(m_nSelStart), static_cast<size_t>(m_nSelLength));
  std::u16string text(v ? v : u"", SysStringLen(v));
  m_doc.InsertText(static_cast<size_t>(m_nSelStart), text);
  // The selection collapses to a caret behind the new text, and the clamp below keeps it inside
  // the document.
  m_nSelStart += static_cast<LONG>(text.size());
  m_nSelStart = std::min<LONG>(m_nSelStart, static_cast<LONG>(m_doc.Length()));
  m_nSelLength = 0;
  Changed();
  return S_OK;
}

HRESULT CQVRichTextCtrl::Load(const VARIANT& data, LONG format, LONG, bool* loaded) {
  *loaded = false;
  std::string bytes;
  // The bytes are fetched before the document is touched, so a wrong type leaves the old content
  // in place.
  if (!BytesOf(data, bytes)) return DISP_E_TYPEMISMATCH;
  // Byte arrays made from C strings carry their terminating NUL.
  if (size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
  switch (format) {
    case kFormatHtml:
      ReadHtml(bytes, m_doc);
      *loaded = true;
      break;
    case kFormatRtf:
      *loaded = ReadRtf(bytes, m_doc);
      break;
    case kFormatText: {
      m_doc.Clear();
      std::u16string text;
      text.reserve(bytes.size());
      // Without the cast, accented bytes would be negative where char is signed and would index
      // the wrong character.
      for (char c : bytes) text.push_back(cp1252_to_unicode(static_cast<unsigned char>(c)));
      m_doc.InsertText(0, text);
      *loaded = true;
      break;
    }
    default:
      // Leaves before the selection is reset: an unknown format changes nothing.
      return E_INVALIDARG;
  }
  // Positions in the old text mean nothing in the new one. This also runs when the RTF reader
  // reports failure, which callers learn from loaded and not from the HRESULT.
  m_nSelStart = m_nSelLength = 0;
  Changed();
  return S_OK;
}

HRESULT CQVRichTextCtrl::Save(LONG format, LONG, VARIANT* data) {
  std::string bytes;
  if (format == kFormatRtf) {
    RtfPage page;
    page.width = m_nPageWidth;
    page.height = m_nPageHeight;
    // Multiplying first keeps the precision in whole numbers: 20 mm gives 288000 / 254 = 1133
    // twips.
    page.margin = m_nMargin * 14400L / 254L;  // millimetres to twips
    bytes = WriteRtf(m_doc, page);
  } else if (format == kFormatText) {
    for (char16_t c : m_doc.Text(0, m_doc.Length())) {
      // Paragraph ends and line breaks within a paragraph both become CR LF, so plain text does
      // not keep the difference.
      if (c == u'\n') bytes += "\r\n";
      else if (c == u'\v') bytes += "\r\n";
      else if (c == 0xFFFC || c == 0xFEFF) continue;
      else {
        int b = unicode_to_cp1252(c);
        bytes.push_back(static_cast<char>(b >= 0 ? b : '?'));
      }
    }
  } else {
    return E_INVALIDARG;
  }
  // Exactly the bytes written, with no terminating NUL added here; Load takes arrays with or
  // without one.
  SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!sa) return E_OUTOFMEMORY;
  void* p = nullptr;
  if (FAILED(SafeArrayAccessData(sa, &p))) {
    SafeArrayDestroy(sa);
    return E_FAIL;
  }
  std::copy(bytes.begin(), bytes.end(), static_cast<char*>(p));
  SafeArrayUnaccessData(sa);
  // Ownership of the array passes to the caller, who frees it by clearing the VARIANT. What data
  // held before is overwritten, not released.
  data->vt = VT_ARRAY | VT_UI1;
  data->parray = sa;
  return S_OK;
}

HRESULT CQVRichTextCtrl::Find(BSTR text, const VARIANT& start, LONG options, LONG* position) {
  VARIANT from;
  // VariantChangeType needs an initialised destination, as it clears what is there.
  VariantInit(&from);
  // A position passed as a LONG, as callers pass it, needs no conversion.
  if (start.vt == VT_I4) from = start;
  else if (FAILED(VariantChangeType(&from, &start, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
  // A negative start then answers -1 without a search, since cast to size_t it would become a huge
  // position.
  std::u16string needle(text ? text : u"", SysStringLen(text));
  *position = from.lVal < 0 ? -1 : m_doc.Find(needle, static_cast<size_t>(from.lVal), (options & kFindMatchCase) != 0);
  return S_OK;
}

// Unsupported arguments give an error code, but a picture that cannot be loaded gives S_OK with
// inserted left at 0, so callers must look at both.
HRESULT CQVRichTextCtrl::InsertPicture(LONG source, BSTR file, LONG position, LONG scaleX, LONG scaleY,
                                       LONG placement, LONG units, const VARIANT&, SHORT* inserted) {
  *inserted = 0;
  if (source != 0 || placement != 0 || units != 1) return E_INVALIDARG;
  std::string path;
  for (char16_t c : std::u16string_view(file ? file : u"", SysStringLen(file))) {
    int b = unicode_to_cp1252(c);
    // No '?' is put in here, unlike in text: it would name another file.
    if (b < 0) return S_OK;
    path.push_back(static_cast<char>(b));
  }
  Picture picture;
  if (path.empty() || !m_pictureFiles.Load(path.c_str(), static_cast<int>(scaleX), static_cast<int>(scaleY), picture))
    return S_OK;
  // A negative position means the start of the selection.
  const size_t at = position < 0 ? static_cast<size_t>(m_nSelStart) : static_cast<size_t>(position);
  m_doc.InsertPicture(at, std::move(picture));
  *inserted = 1;
  Changed();
  return S_OK;
}

// InvalidateRect only marks the window, so several edits in a row can share one WM_PAINT.
void CQVRichTextCtrl::Changed() {
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CQVRichTextCtrl::OnMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // The text as plain lines: the control's window is a preview only.
      PAINTSTRUCT ps;
      // BeginPaint also validates the window's update region; without it WM_PAINT would keep
      // coming. EndPaint must follow on the same path.
      HDC dc = BeginPaint(hWnd, &ps);
      RECT client;
      GetClientRect(hWnd, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      std::string text;
      // The limit bounds the work of each repaint, whatever the document's length.
      for (char16_t c : m_doc.Text(0, std::min<size_t>(m_doc.Length(), 4096))) {
        int b = c == u'\v' ? '\n' : unicode_to_cp1252(c);
        // Characters without a Windows-1252 code, and NUL, show as blanks, where Save writes '?'
        // or skips them.
        text.push_back(static_cast<char>(b > 0 ? b : ' '));
      }
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_LEFT | DT_TOP | DT_WORDBREAK);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_NCDESTROY: {
      // The last message a window gets. The handle goes first, so that code run from the
      // notification already sees a control without a window.
      m_hWnd = nullptr;
      // Moved into a local so that m_site is empty during the call, while the local still holds
      // the site until it returns. No member is used after that.
      qv::com::ComPtr<IQVControlSite> site = std::move(m_site);
      if (site) site->OnControlWindowDestroyed();
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

}  // namespace qv::richtext
