#include "basic/CQVToolTip.h"

#include <cstdlib>

#include "user/usergdi.h"
#include "mfc/CPaintDC.h"

namespace {

// Window class style of the tooltip and the label: CS_VREDRAW | CS_HREDRAW |
// CS_DBLCLKS | CS_SAVEBITS.
constexpr UINT kTipClassStyle = 0x80B;
constexpr int kSlideStep = 6;
// A child of the desktop is a top-level window without a caption; the
// windowing layer gives a desktop child a caption unless it is a popup.
constexpr DWORD kDesktopChildStyle = QV_DESKTOP_CHILD_STYLE;

// The engine's font description of a LOGFONT; the caller frees the face.
QV_FONTDESC FontDesc(const LOGFONT& lf) {
  return QV_FONTDESC{lf.lfHeight,        lf.lfWidth,        lf.lfEscapement,    lf.lfOrientation, lf.lfWeight,
                     lf.lfItalic,        lf.lfUnderline,    lf.lfStrikeOut,     lf.lfCharSet,     lf.lfOutPrecision,
                     lf.lfClipPrecision, lf.lfQuality,      lf.lfPitchAndFamily, CString(lf.lfFaceName).AllocSysString()};
}

}  // namespace

HMENU QVDesktopChildId() {
  // A popup's menu argument is a menu: the control id goes to child windows only.
  return (kDesktopChildStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(QV_TIP_CONTROL_ID))
                                         : nullptr;
}

CQVToolTip::CQVToolTip(int stays)
    : CQVTextEngine(nullptr, FALSE),
      m_crFrame(GetSysColor(COLOR_INFOTEXT)),
      m_crBack(GetSysColor(COLOR_INFOBK)),
      m_bStays(stays) {
  CFont font;
  font.CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
  SetFont(&font);
  COLORREF cr = GetSysColor(COLOR_INFOTEXT);
  CQVTextEngine::SetTextColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

CQVToolTip::~CQVToolTip() {
  // The window goes before the engine it paints with.
  if (m_hWnd) DestroyWindow();
}

BOOL CQVToolTip::Create(CString text, CWnd* pBounding) {
  m_strText = text;
  m_hBounding = ::GetDesktopWindow();
  BOOL created = FALSE;
  if (!m_strText.IsEmpty() && !::IsWindow(m_hWnd)) {
    CQVTextEngine::SetText(m_strText);
    m_bPlacePending = 1;
    LPCSTR cls = AfxRegisterWndClass(kTipClassStyle);
    created = CreateEx(WS_EX_TOOLWINDOW, cls, "", kDesktopChildStyle | WS_VISIBLE, 0, 0, m_nMaxWidth, 10,
                       ::GetDesktopWindow(), QVDesktopChildId());
    if (created && !m_bStays) SetTimer(m_nHideTimer, 5000, nullptr);
  }
  if (pBounding && pBounding->GetSafeHwnd()) m_hBounding = pBounding->GetSafeHwnd();
  return created;
}

void CQVToolTip::SetFont(CFont* pFont) {
  if (!pFont || !pFont->GetSafeHandle()) return;
  LOGFONT lf{};
  if (!pFont->GetLogFont(&lf)) return;
  QV_FONTDESC desc = FontDesc(lf);
  CQVTextEngine::SetFont(desc);
  SysFreeString(desc.bstrFaceName);
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&lf);
}

void CQVToolTip::SetTextColor(COLORREF cr) {
  CQVTextEngine::SetTextColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

void CQVToolTip::SetBkColor(COLORREF cr) { m_crBack = cr; }

void CQVToolTip::SetText(CString text) {
  if (text.IsEmpty()) return;
  m_strText = text;
  CQVTextEngine::SetText(m_strText);
}

void CQVToolTip::OnDestroy() { CWnd::OnDestroy(); }

// Sizes the window to the text and puts it by the cursor, inside the
// bounding window.
void CQVToolTip::Place(HDC hdc) {
  POINT p{};
  ::GetCursorPos(&p);
  RECT b{};
  if (!::IsWindow(m_hBounding)) m_hBounding = ::GetDesktopWindow();
  ::GetWindowRect(m_hBounding, &b);
  const int cursorH = GetSystemMetrics(SM_CYCURSOR);
  CRect w(p.x, p.y + 12, p.x + m_nMaxWidth, p.y + cursorH + 10);
  if (CQVTextEngine::SetRect(0, 0, w.Width() - 10, w.bottom) == 0) Layout(hdc);
  int l = 0, t = 0, r = 0, bottom = 0;
  if (GetTextExtent(&l, &t, &r, &bottom) == 0) w.bottom = w.top + bottom + 10;
  WORD lines = 0;
  if (GetLineCount(&lines) == 0 && lines == 1 && m_arrLineRects.GetSize() == 1) {
    const RECT* line = static_cast<const RECT*>(m_arrLineRects[0]);
    w.right = w.left + (line->right - line->left) + 10;
  }
  bool above = false;
  if (b.bottom < w.bottom) {
    const int h = w.Height();
    w.bottom = p.y;
    w.top = p.y - h;
    above = true;
  }
  if (b.right < w.right) {
    const int wd = w.Width();
    w.right = b.right;
    w.left = w.right - wd;
  }
  SetWindowPos(nullptr, w.left, w.top, w.Width(), w.Height(), SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(&m_rcWindow);
  m_rcDraw = m_rcWindow;
  if (above) {
    m_rcDraw.OffsetRect(0, m_rcWindow.Height());
    m_nStep = -kSlideStep;
  } else {
    m_rcDraw.OffsetRect(0, -m_rcWindow.Height());
    m_nStep = kSlideStep;
  }
  m_bPlacePending = 0;
  SetTimer(m_nSlideTimer, 1, nullptr);
}

void CQVToolTip::OnPaint() {
  CPaintDC dc(this);
  if (m_bPlacePending) Place(dc.GetSafeHdc());

  if (m_rcDraw.top == m_rcWindow.top) {
    KillTimer(m_nSlideTimer);
  } else {
    const int remaining = m_rcWindow.top - m_rcDraw.top;
    m_rcDraw.OffsetRect(0, std::abs(remaining) < std::abs(m_nStep) ? remaining : m_nStep);
  }

  CRect client;
  GetClientRect(&client);
  HDC mem = CreateCompatibleDC(dc.GetSafeHdc());
  HBITMAP bmp = CreateCompatibleBitmap(dc.GetSafeHdc(), client.Width(), client.Height());
  if (!mem || !bmp) {
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    return;
  }
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  // The box inside its frame in the background colour; what the box has not
  // covered yet while it slides in shows that colour too, rather than the
  // bitmap's undefined content.
  HBRUSH back = CreateSolidBrush(m_crBack);
  FillRect(mem, &client, back);
  DeleteObject(back);
  HBRUSH frame = CreateSolidBrush(m_crFrame);
  FrameRect(mem, &m_rcDraw, frame);
  DeleteObject(frame);
  if (CQVTextEngine::SetRect(m_rcDraw.left + 4, m_rcDraw.top + 5, m_rcDraw.right - 5, m_rcDraw.bottom - 5) == 0 &&
      Layout(mem) == 0)
    Draw(mem);
  BitBlt(dc.GetSafeHdc(), 0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void CQVToolTip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == static_cast<UINT_PTR>(m_nHideTimer)) {
    KillTimer(m_nHideTimer);
    DestroyWindow();
  } else if (nIDEvent == static_cast<UINT_PTR>(m_nSlideTimer)) {
    InvalidateRect(&m_rcWindow, FALSE);
    UpdateWindow();
  } else {
    CWnd::OnTimer(nIDEvent);
  }
}
