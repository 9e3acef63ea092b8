/*
 * Shows a text in a small framed popup window over the desktop, drawn by the IQVtexte renderer or,
 * without one, by GDI. CreateLabel measures the text once and creates the hidden window at that
 * size, so the font must be set before it; Draw reuses the margins and the vertical offset found
 * there. Mouse clicks on the label are passed to the owner window, and a position change that
 * leaves the desktop is corrected.
 */
#include "basic/CQVTextLabel.h"

#include "com/objbase.h"
#include "mfc/CPaintDC.h"
#include "qvtext/QVTextFont.h"

namespace {

constexpr UINT kLabelClassStyle = 0x80B;  // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS

void PassFont(IQVtexte* renderer, CFont* font) {
  if (!renderer || !font || !font->GetSafeHandle()) return;
  LOGFONT lf{};
  if (font->GetLogFont(&lf)) SetQVTextFont(renderer, lf);
}

}  // namespace

CQVTextLabel::CQVTextLabel() {
  m_pen.CreatePen(PS_SOLID, 1, 0);
  m_brush.CreateSolidBrush(0);
}

CQVTextLabel::CQVTextLabel(int x, int y, int height, const CString& text, CWnd* pOwner, BOOL makeRenderer,
                           int verticalMargin, int horizontalMargin, COLORREF background, COLORREF textColour,
                           COLORREF frame)
    : m_x(x),
      m_y(y),
      m_nHeight(height),
      m_nMarginX(horizontalMargin),
      m_nMarginY(verticalMargin),
      m_strText(text),
      m_pOwner(pOwner),
      m_crText(textColour),
      m_crBack(background) {
  m_pen.CreatePen(PS_SOLID, 1, frame);
  m_brush.CreateSolidBrush(background);
  // COM must be initialised on this thread; if the creation fails the pointer is null, and
  // measuring and drawing fall back to GDI.
  if (makeRenderer &&
      FAILED(CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IQVtexte,
                              reinterpret_cast<void**>(&m_pRenderer))))
    m_pRenderer = nullptr;
}

CQVTextLabel::~CQVTextLabel() {
  // The window goes first, while the renderer it paints with still exists.
  if (m_hWnd) DestroyWindow();
  if (m_pRenderer) m_pRenderer->Release();
  m_pRenderer = nullptr;
}

void CQVTextLabel::SetFont(CFont* pFont) {
  // Only the pointer is kept, so the font must live as long as the label measures or paints with
  // it.
  m_pFont = pFont;
  PassFont(m_pRenderer, pFont);
}

BOOL CQVTextLabel::CreateLabel() {
  CWnd* desktop = CWnd::GetDesktopWindow();
  HWND hDesktop = desktop->GetSafeHwnd();
  CDC* dc = desktop->GetDC();
  if (!dc) return FALSE;
  CFont* oldFont = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
  CSize extent = dc->GetTextExtent(m_strText);
  const int d = HalfHeight();
  if (m_pRenderer) {
    PassFont(m_pRenderer, m_pFont);
    LONG width = extent.cx, height = 0;
    BSTR text = m_strText.AllocSysString();
    HRESULT hr = m_pRenderer->GetMetricsLine(dc->GetSafeHdc(), text, m_x, m_y, m_x + extent.cx + 3, m_y + m_nHeight,
                                             &width, &height);
    SysFreeString(text);
    // Only S_OK counts; any other result falls back to the GDI width. With a text 80 wide and 12
    // high, margins of 4 and 2, d 8 and a line height of 16, the window is 104 by 20 and the text
    // offset 2.
    if (hr == S_OK) {
      m_size = CSize(width + 2 * m_nMarginX + 2 * d, m_nHeight + 2 * m_nMarginY);
      m_nTextOffset = (m_nHeight - height) / 2;
    } else {
      m_size = CSize(extent.cx + 2 * m_nMarginX + 2 * d, m_nHeight + 2 * m_nMarginY);
    }
  } else {
    m_size = CSize(extent.cx + 3, m_nHeight);
  }
  if (oldFont) dc->SelectObject(oldFont);
  desktop->ReleaseDC(dc);

  LPCSTR cls = AfxRegisterWndClass(kLabelClassStyle);
  // Hidden: the owner shows it.
  return CreateEx(WS_EX_TOOLWINDOW, cls, "", QV_DESKTOP_CHILD_STYLE, m_x + m_nMarginX - d, m_y - m_nMarginY, m_size.cx,
                  m_size.cy, hDesktop, QVDesktopChildId());
}

void CQVTextLabel::Draw(CDC* pDC) {
  if (!pDC) return;
  CFont* oldFont = m_pFont ? pDC->SelectObject(m_pFont) : nullptr;
  CPen* oldPen = pDC->SelectObject(&m_pen);
  CBrush* oldBrush = pDC->SelectObject(&m_brush);
  CRect rc;
  GetClientRect(&rc);
  pDC->Rectangle(&rc);
  const int d = HalfHeight();
  if (m_pRenderer) {
    rc.top += m_nTextOffset;
    m_pRenderer->SetColor(GetRValue(m_crText), GetGValue(m_crText), GetBValue(m_crText));
    BSTR text = m_strText.AllocSysString();
    m_pRenderer->DrawText(pDC->GetSafeHdc(), text, rc.left + m_nMarginX + d, rc.top + m_nMarginY,
                          rc.right + m_nMarginX, rc.bottom + m_nMarginY);
    SysFreeString(text);
  } else {
    rc.OffsetRect(2, 2);
    pDC->SetTextColor(m_crText);
    pDC->DrawText(m_strText, &rc, 0);
  }
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  if (oldFont) pDC->SelectObject(oldFont);
}

void CQVTextLabel::OnPaint() {
  CPaintDC dc(this);
  Draw(&dc);
}

LRESULT CQVTextLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd())) {
        // The coordinates are read as signed, since they can be negative. A click at (5, 6) on a
        // label at screen (300, 200) reaches an owner whose client area starts at (250, 150) as
        // (55, 56).
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(&pt);
        m_pOwner->ScreenToClient(&pt);
        ::SendMessageA(m_pOwner->GetSafeHwnd(), message, wParam, MAKELPARAM(pt.x, pt.y));
      }
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// The SetWindowPos call below enters this method again; that pass computes the position the label
// already has and stops. On a desktop 1920 wide, a label 100 wide at x 1880 moves to 1820. A label
// wider than the desktop keeps its right edge on the desktop's right edge. m_size must be set
// before the window is created.
void CQVTextLabel::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CWnd::OnWindowPosChanged(lpwndpos);
  CRect desk;
  ::GetWindowRect(::GetDesktopWindow(), &desk);
  CRect now;
  GetWindowRect(&now);
  int x = now.left < 0 ? 0 : now.left;
  if (x + m_size.cx > desk.right) x = desk.right - m_size.cx;
  int y = now.top < 0 ? 0 : now.top;
  if (y + m_size.cy > desk.bottom) y = desk.bottom - m_size.cy;
  if (x != now.left || y != now.top)
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
