#include "app/CQVSplashWnd.h"

#include "app/QVInstallValues.h"
#include "base/globalmem.h"
#include "imaging/DibHelpers.h"
#include "mfc/CPaintDC.h"
#include "mfc/afxwin.h"

namespace {
// The program's title (the resource library's string 128).
constexpr UINT kTitleString = 128;
}  // namespace

CQVSplashWnd::~CQVSplashWnd() { Hide(); }

void CQVSplashWnd::Show(CWnd* pParent) {
  if (GetSafeHwnd()) {
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    UpdateWindow();
    return;
  }
  if (!Create(pParent) || !GetSafeHwnd()) return;
  CenterWindow();
  // Painted now: the long steps that follow do not let the loop paint it.
  UpdateWindow();
}

BOOL CQVSplashWnd::Create(CWnd* pParent) {
  HGLOBAL dib = LoadDibFile(g_strGuiPath + "Ge\\splachscreen.bmp");
  if (!dib) return FALSE;
  BITMAPINFOHEADER header{};
  if (GetDibHeader(dib, &header)) {
    m_size = CSize(header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight);
    m_hBitmap = CreateBitmapFromDib(dib, nullptr);
  }
  GlobalFree(dib);
  if (!m_hBitmap) {
    m_size = CSize(0, 0);
    return FALSE;
  }
  CString title;
  title.LoadString(kTitleString);
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, title, WS_POPUP | WS_VISIBLE, 0, 0, m_size.cx, m_size.cy,
                pParent ? pParent->GetSafeHwnd() : nullptr, nullptr)) {
    // No window, so no PostNcDestroy: the bitmap is freed here.
    ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    return FALSE;
  }
  return TRUE;
}

void CQVSplashWnd::Hide() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CQVSplashWnd::PostNcDestroy() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
}

void CQVSplashWnd::OnPaint() {
  CPaintDC dc(this);
  CDC memory;
  if (!m_hBitmap || !memory.CreateCompatibleDC(&dc)) return;
  HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), m_hBitmap);
  dc.BitBlt(0, 0, m_size.cx, m_size.cy, &memory, 0, 0, SRCCOPY);
  ::SelectObject(memory.GetSafeHdc(), old);
}
