// The article text view's copy (with its notice line) and printing through
// the HTML pager.

#include <cstring>

#include "base/bstr.h"
#include "base/codepage.h"
#include "base/globalmem.h"
#include "dialogs/clipboard.h"
#include "textengine/CQVHtmlPager.h"
#include "textview/CQVTextView.h"

namespace {

// The source line appended to every copy.
const char kNotice[] = "Source : Vorna, encyclopédie médicale © Brevanix";

// Takes the string and frees the BSTR.
CString TakeBstr(BSTR bstr) {
  CString s;
  if (bstr) {
    const int len = static_cast<int>(SysStringLen(bstr));
    if (len > 0) {
      // The call without a buffer returns the bytes needed, which can exceed the number of UTF-16
      // units in a multi-byte code page. With an explicit length no terminating null is counted,
      // so n is also the exact string length.
      const int n = WideCharToMultiByte(CP_ACP, 0, bstr, len, nullptr, 0, nullptr, nullptr);
      if (n > 0) {
        LPSTR p = s.GetBufferSetLength(n);
        WideCharToMultiByte(CP_ACP, 0, bstr, len, p, n, nullptr, nullptr);
        s.ReleaseBuffer(n);
      }
    }
    SysFreeString(bstr);
  }
  return s;
}

}  // namespace

void CQVTextView::GetNotice(CString* notice) {
  if (notice) *notice = kNotice;
}

void CQVTextView::GetCopyText(CString* text, BOOL plain) {
  if (!text) return;
  text->Empty();
  CString notice;
  GetNotice(&notice);
  BSTR bstr = nullptr;
  // A failed call and an empty selection both fall back to the whole text. That text arrives as
  // markup, so only this branch converts it for a plain copy.
  if (GetSelectedText(&bstr, plain) != 0 || !bstr || SysStringLen(bstr) == 0) {
    if (bstr) SysFreeString(bstr);
    bstr = nullptr;
    GetTextBstr(&bstr);
    if (plain && bstr && SysStringLen(bstr) > 0) MarkupToPlainText(&bstr);
  }
  CString body = TakeBstr(bstr);
  // Without a body the notice is left out too, so callers can take an empty string to mean nothing
  // to copy.
  if (body.IsEmpty()) return;
  *text = body;
  if (!notice.IsEmpty()) *text += "\n\n" + notice;
}

BOOL CQVTextView::CopyToClipboard() {
  CString text;
  GetCopyText(&text, TRUE);
  if (text.IsEmpty()) return FALSE;
  // CF_TEXT data ends with a null: 10 bytes of text need a block of 11.
  const SIZE_T size = static_cast<SIZE_T>(text.GetLength()) + 1;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!mem) return FALSE;
  void* p = GlobalLock(mem);
  if (!p) {
    GlobalFree(mem);
    return FALSE;
  }
  std::memcpy(p, static_cast<LPCSTR>(text), size);
  GlobalUnlock(mem);
  if (!OpenClipboard(m_hWnd)) {
    GlobalFree(mem);
    return FALSE;
  }
  EmptyClipboard();
  // The clipboard owns the block once it took it.
  const BOOL placed = SetClipboardData(CF_TEXT, mem) != nullptr;
  if (!placed) GlobalFree(mem);
  CloseClipboard();
  return placed;
}

void CQVTextView::PreparePrint(int width, int height, int* pageCount) {
  if (pageCount) *pageCount = 0;
  HDC hdc = ::GetDC(m_hWnd);
  if (!hdc) return;
  // With the old pager gone first, empty text or a zero size leaves none, and PrintPage then does
  // nothing.
  delete m_pPager;
  m_pPager = nullptr;
  CString markup;
  GetCopyText(&markup, FALSE);
  if (!markup.IsEmpty() && width > 0 && height > 0) {
    markup.Replace("\n", "<BR>");
    HFONT hFont = m_hWnd ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
    CFont font;
    // The font belongs to the window: without the Detach below, the CFont destructor would delete
    // it.
    if (hFont) font.Attach(hFont);
    m_pPager = new CQVHtmlPager(markup, CDC::FromHandle(hdc), width, height, hFont ? &font : nullptr);
    if (hFont) font.Detach();
    m_pPager->SetBackgroundBrush(m_pBkBrush);
    if (pageCount) *pageCount = m_pPager->GetPageCount();
  }
  ::ReleaseDC(m_hWnd, hdc);
}

void CQVTextView::PrintPage(HDC hdc, int page, int, int) {
  // Pages count from 1 here and from 0 in the pager: page 3 of 3 draws index 2, then frees the
  // pager.
  if (!m_pPager || !hdc || page < 1) return;
  const int count = m_pPager->GetPageCount();
  if (page - 1 >= count) return;
  m_pPager->DrawPage(hdc, page - 1);
  if (page == count) {
    delete m_pPager;
    m_pPager = nullptr;
  }
}
