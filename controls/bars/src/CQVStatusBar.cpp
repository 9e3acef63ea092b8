/*
 * Draws a status bar whose panes hold text, a bitmap or a slider. m_panes keeps one record of
 * texts, colours and bitmaps per indicator, parallel to the base class's own panes, and OnPaint
 * composes them in an off-screen bitmap before one copy to the screen. Clicks in pane 0 go through
 * SetPosition, which stores the slider position, notifies the parent and repaints. Mouse movement
 * over the thumb starts a timer that shows the tooltip; leaving the bar hides it.
 */
#include "bars/CQVStatusBar.h"

#include "QVBarsCommon.h"
#include "QVBarsTip.h"
#include "dialogs/msgbox.h"
#include "gdi/font.h"
#include "imaging/TransparentBitmap.h"
#include "mfc/CDialog.h"
#include "skin/CQVSkin.h"

using namespace qv::bars;

namespace {
constexpr UINT_PTR kTipTimer = 54;
}  // namespace

CQVStatusBar::CQVStatusBar() : m_crBkg(GetSysColor(COLOR_BTNFACE)), m_pTip(new Tip) {}

CQVStatusBar::~CQVStatusBar() {
  if (m_hWnd) DestroyWindow();
  delete m_pTip;
}

BOOL CQVStatusBar::Create(CWnd* parent, const UINT* ids, int count, UINT pane0Style) {
  m_pParent = parent;
  if (!CStatusBar::Create(parent, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_STATUS_BAR) ||
      !SetIndicators(ids, count)) {
    ::MessageBoxA(parent ? parent->GetSafeHwnd() : nullptr, "Unable to create Statusbar.", nullptr,
                  MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (count > 0) CStatusBar::SetPaneStyle(0, pane0Style);
  return TRUE;
}

BOOL CQVStatusBar::SetIndicators(const UINT* ids, int count) {
  BOOL ok = CStatusBar::SetIndicators(ids, count);
  // Every call starts with fresh default records, so texts, colours and bitmaps set earlier must
  // be set again, and pointers from GetPaneRecord become invalid.
  m_panes.assign(static_cast<size_t>(std::max(0, count)), CQVStatusPane());
  return ok;
}

CQVStatusPane* CQVStatusBar::GetPaneRecord(int pane) {
  if (pane < 0 || pane >= static_cast<int>(m_panes.size())) return nullptr;
  return &m_panes[static_cast<size_t>(pane)];
}

void CQVStatusBar::SetPaneText(int pane, const char* text, const char* disabledText) {
  CQVStatusPane* record = GetPaneRecord(pane);
  if (!record) return;
  record->SetTexts(text, disabledText);
  if (m_hWnd) Invalidate(FALSE);
}

// Reads the pane first so that ID and width go back unchanged. Returns the previous style, or 0
// for a pane out of range.
UINT CQVStatusBar::ChangePaneStyle(int pane, UINT style) {
  if (pane < 0 || pane >= GetCount()) return 0;
  UINT id, old;
  int cx;
  GetPaneInfo(pane, id, old, cx);
  SetPaneInfo(pane, id, style, cx);
  return old;
}

int CQVStatusBar::SetPaneWidth(int pane, int width) {
  if (pane < 0 || pane >= GetCount()) return 0;
  UINT id, style;
  int old;
  GetPaneInfo(pane, id, style, old);
  SetPaneInfo(pane, id, style, width);
  return old;
}

UINT CQVStatusBar::GetPaneStyleBits(int pane) const {
  if (pane < 0 || pane >= GetCount()) return 0;
  return CStatusBar::GetPaneStyle(pane);
}

int CQVStatusBar::GetPaneWidth(int pane) const {
  if (pane < 0 || pane >= GetCount()) return 0;
  UINT id, style;
  int cx;
  GetPaneInfo(pane, id, style, cx);
  return cx;
}

UINT CQVStatusBar::GetPaneId(int pane) const {
  if (pane < 0 || pane >= GetCount()) return 0;
  return GetItemID(pane);
}

void CQVStatusBar::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  // Without a skin the last background colour stays.
  if (skin) m_crBkg = skin->GetColor(SKIN_BORDER5_COLOR);
}

void CQVStatusBar::SetPosition(int pos, BOOL silent) {
  // -1 brings back the last non-zero position: after 120 and then 0, it gives 120 again.
  if (pos == -1)
    pos = m_nLastPosition;
  else if (pos != 0)
    m_nLastPosition = pos;
  // An unchanged position sends no notification, which also ends a loop if the parent sets the
  // same value again from its handler.
  if (pos == m_nPosition) return;
  m_nPosition = pos;
  if (!silent) {
    QV_NMSTATUSPOS nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = m_hWnd ? static_cast<UINT_PTR>(GetDlgCtrlID()) : 0;
    nm.hdr.code = QV_SBN_POSCHANGED;
    nm.position = pos;
    HWND parent = m_pParent ? m_pParent->GetSafeHwnd() : (m_hWnd ? ::GetParent(m_hWnd) : nullptr);
    if (parent) ::SendMessageA(parent, WM_NOTIFY, AFX_IDW_STATUS_BAR, reinterpret_cast<LPARAM>(&nm));
  }
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

int CQVStatusBar::HitTest(POINT* pt) {
  if (!pt || !m_hWnd) return -1;
  POINT p = *pt;
  // With a dialog as parent the point is taken in the parent's client coordinates and converted;
  // otherwise it is taken as the bar's own.
  if (m_pParent && dynamic_cast<CDialog*>(m_pParent)) {
    m_pParent->ClientToScreen(&p);
    ScreenToClient(&p);
  }
  for (int i = 0; i < GetCount(); ++i) {
    CRect r;
    GetItemRect(i, &r);
    if (r.PtInRect(p)) return i;
  }
  return -1;
}

bool CQVStatusBar::InPane0(CPoint point) const {
  if (GetCount() < 1) return false;
  CRect r;
  GetItemRect(0, &r);
  return r.PtInRect(point) != FALSE;
}

void CQVStatusBar::HideTip() { m_pTip->Hide(); }

void CQVStatusBar::PaintPane(HDC dc, int index, const CRect& r) {
  const CQVStatusPane& p = m_panes[static_cast<size_t>(index)];
  // OnPaint sets m_bEnabled for the pane just before calling here.
  const bool enabled = m_bEnabled != 0;
  const DWORD kind = p.m_dwFormat & QV_PANE_KIND_MASK;
  RECT rr = r;
  if (kind == QV_PANE_TEXT) {
    CString text = enabled ? p.m_strText : p.m_strDisabledText;
    // A record without text falls back to the base class's pane text.
    if (text.IsEmpty()) text = GetPaneText(index);
    if (text.IsEmpty()) return;
    HFONT font = CreateFontIndirect(&p.m_font);
    HGDIOBJ oldFont = SelectObject(dc, font);
    COLORREF oldColour = ::SetTextColor(dc, enabled ? p.m_crText : p.m_crDisabledText);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    UINT format = p.m_dwFormat & QV_PANE_FLAGS_MASK;
    if (p.m_dwFormat & QV_PANE_LEFT) format &= ~static_cast<UINT>(DT_CENTER | DT_RIGHT);
    ::DrawText(dc, text, text.GetLength(), &rr, format);
    SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return;
  }
  if (kind == QV_PANE_BITMAP) {
    HBRUSH b = CreateSolidBrush(m_crBkg);
    FillRect(dc, &rr, b);
    DeleteObject(b);
    HBITMAP bmp = p.m_hBitmaps[0];
    if (!bmp) return;
    SIZE s = BitmapSize(bmp);
    const DWORD f = p.m_dwFormat;
    // Centring averages the left and right positions: in a pane from 10 to 110 a bitmap 20 wide
    // lands at (10 + 90) / 2 = 50.
    int x = r.left, y = r.top;
    if (f & DT_RIGHT) x = r.right - s.cx;
    if (f & DT_CENTER) x = (x + r.right - s.cx) / 2;
    if (f & DT_BOTTOM) y = r.bottom - s.cy;
    if (f & DT_VCENTER) y = (y + r.bottom - s.cy) / 2;
    DrawTransparentBitmap(dc, x, y, r.right - x, r.bottom - y, bmp, 0, 0, kMagenta, nullptr);
    return;
  }
  if (kind == QV_PANE_SLIDER) {
    HBRUSH b = CreateSolidBrush(m_crBkg);
    FillRect(dc, &rr, b);
    // The position counts pixels from the pane's left edge.
    RECT filled{r.left, r.top, r.left + m_nPosition, r.bottom};
    if (p.m_hBitmaps[0]) {
      HBRUSH pattern = CreatePatternBrush(p.m_hBitmaps[0]);
      FillRect(dc, &filled, pattern ? pattern : b);
      if (pattern) DeleteObject(pattern);
    } else {
      FillRect(dc, &filled, b);
    }
    DeleteObject(b);
    HBITMAP thumb = p.m_hBitmaps[m_nPosition != 0 ? 1 : 2];
    if (thumb) {
      SIZE s = BitmapSize(thumb);
      // The thumb is drawn 8 pixels before the position but not left of the pane: 50 puts it at
      // 42, and anything below 9 at 0.
      int x = r.left + (m_nPosition >= 9 ? m_nPosition - 8 : 0);
      DrawTransparentBitmap(dc, x, r.top, s.cx, s.cy, thumb, 0, 0, kMagenta, nullptr);
    }
  }
}

void CQVStatusBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  CRect c;
  GetClientRect(&c);
  if (c.Width() > 0 && c.Height() > 0) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, c.Width(), c.Height());
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH bkg = CreateSolidBrush(m_crBkg);
    FillRect(mem, &c, bkg);
    DeleteObject(bkg);
    // The two counts can differ, so both bound the loop.
    const int count = std::min(static_cast<int>(m_panes.size()), GetCount());
    for (int i = 0; i < count; ++i) {
      CRect r;
      GetItemRect(i, &r);
      r.InflateRect(0, 2);
      m_bEnabled = (CStatusBar::GetPaneStyle(i) & SBPS_DISABLED) ? 0 : 1;
      const CQVStatusPane& p = m_panes[static_cast<size_t>(i)];
      HBRUSH b = CreateSolidBrush(m_bEnabled ? p.m_crBkg : p.m_crDisabledBkg);
      FillRect(mem, &r, b);
      DeleteObject(b);
      HRGN clip = CreateRectRgnIndirect(&r);
      // Keeps long text or a wide bitmap from running into the next pane.
      SelectClipRgn(mem, clip);
      PaintPane(mem, i, r);
      SelectClipRgn(mem, nullptr);
      DeleteObject(clip);
    }
    BitBlt(dc, 0, 0, c.Width(), c.Height(), mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CQVStatusBar::OnLButtonDown(UINT, CPoint point) {
  KillTimer(kTipTimer);
  HideTip();
  // A click on the thumb toggles: from 30 upwards to 0, below that to the last position stored.
  if (InPane0(point) && InThumb(point.x)) SetPosition(m_nPosition >= 30 ? 0 : m_nLastPosition, FALSE);
}

void CQVStatusBar::OnLButtonDblClk(UINT, CPoint point) {
  // The first click of the pair has already gone through OnLButtonDown; this one picks the new
  // position from where the pointer is.
  if (InPane0(point)) SetPosition(point.x >= 30 ? 0 : 200, FALSE);
}

void CQVStatusBar::OnMouseMove(UINT, CPoint point) {
  CRect c;
  GetClientRect(&c);
  if (c.PtInRect(point)) {
    // With the capture held, the move that leaves the bar still arrives here and can hide the tip.
    if (::GetCapture() != m_hWnd) SetCapture();
  } else {
    KillTimer(kTipTimer);
    HideTip();
    if (::GetCapture() == m_hWnd) ReleaseCapture();
  }
  if (!ReadInfoBulle()) return;
  if (!InPane0(point)) {
    HideTip();
  } else if (InThumb(point.x)) {
    // Setting the same timer again restarts it, so the tip waits until the pointer has rested for
    // half a second.
    if (!m_strTip.IsEmpty()) SetTimer(kTipTimer, 500, nullptr);
  } else {
    HideTip();
  }
}

void CQVStatusBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTipTimer) return;
  POINT pt;
  if (!GetCursorPos(&pt)) return;
  ScreenToClient(&pt);
  CRect c;
  GetClientRect(&c);
  if (c.PtInRect(pt)) {
    // The timer keeps ticking, hence the IsShown test; later ticks also hide the tip once the
    // pointer is off the bar.
    if (InPane0(pt) && !m_pTip->IsShown() && !m_strTip.IsEmpty() && InThumb(pt.x)) m_pTip->Show(m_strTip);
  } else {
    HideTip();
  }
}

void CQVStatusBar::OnCaptureChanged(CWnd* pWnd) {
  // Losing the capture to another window, or to none, ends the hover.
  if (!pWnd || pWnd->GetSafeHwnd() != m_hWnd) HideTip();
}
