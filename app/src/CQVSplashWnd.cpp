#include "app/CQVSplashWnd.h"

#include "app/QVInstallValues.h"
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
  // Kept in the file's own format: the one paint converts it to the screen's,
  // with no device bitmap made and filled first.
  m_hBitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, g_strGuiPath + "Ge\\splachscreen.bmp", IMAGE_BITMAP, 0, 0,
                                                LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  BITMAP bm{};
  if (!m_hBitmap || !::GetObject(m_hBitmap, sizeof(bm), &bm)) {
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_size = CSize(0, 0);
    return FALSE;
  }
  m_size = CSize(bm.bmWidth, bm.bmHeight);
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
