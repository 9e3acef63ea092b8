// The collapsible splitter: line painting and the layout of its two
// neighbours across the parent.

#include "scroll/CQVCollapsibleSplitter.h"

#include "mfc/CFrameWnd.h"
#include "shell/common/QVConstants.h"

// Derives a whole row of windows from one stored width: changing it can tell the parent frame,
// then places the before-window, the bar and the after-window side by side. Width 0 hides the
// first two and leaves their room to the after-window. Painting is separate and, unless a middle
// bitmap is set, uses up to four pens that the object owns.
CQVCollapsibleSplitter::CQVCollapsibleSplitter(int orientation, const CString& key, HCURSOR drag, HCURSOR rest,
                                               BOOL makeBrushes, COLORREF first, COLORREF second)
    : QVSplitter2(orientation, key, drag, rest, makeBrushes, first, second) {}

CQVCollapsibleSplitter::~CQVCollapsibleSplitter() {
  for (CPen*& pen : m_pPens) {
    delete pen;
    pen = nullptr;
  }
}

void CQVCollapsibleSplitter::SetLine(int index, int penStyle, int width, COLORREF colour) {
  unsigned slot = static_cast<BYTE>(index);
  if (slot > 3) return;
  delete m_pPens[slot];
  m_pPens[slot] = new CPen;
  m_pPens[slot]->CreatePen(penStyle, width, colour);
  m_nLineWidths[slot] = width;
}

void CQVCollapsibleSplitter::SetPrevWidth(int width, BOOL notify) {
  if (!m_hWnd || width == m_nPrevWidth) return;
  // Stored before the message goes out, so a frame handler that asks for the width already gets
  // the new one.
  m_nPrevWidth = width;
  int id = GetDlgCtrlID();
  if (notify && id != 0) {
    if (CFrameWnd* frame = GetParentFrame())
      frame->SendMessage(IDC_AFTER_TRACKING, static_cast<WPARAM>(id), width);
  }
  RecalcLayout(TRUE);
}

void CQVCollapsibleSplitter::RecalcLayout(BOOL repaint) {
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect r;
  parent->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  r.DeflateRect(0, 4);
  auto live = [](CWnd* wnd) { return wnd && wnd->GetSafeHwnd(); };
  int start = r.left;
  if (m_nPrevWidth != 0) {
    if (live(m_pPrevWnd)) {
      m_pPrevWnd->MoveWindow(r.left, r.top, m_nPrevWidth, r.Height(), repaint);
      m_pPrevWnd->ShowWindow(SW_SHOW);
    }
    MoveWindow(r.left + m_nPrevWidth, r.top, 5, r.Height(), TRUE);
    ShowWindow(SW_SHOW);
    // With r running from 0 to 800 and a width of 200, the bar covers 200 to 205 and the
    // after-window gets the 595 pixels from 205.
    start = r.left + m_nPrevWidth + 5;
  } else {
    if (live(m_pPrevWnd)) m_pPrevWnd->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
  }
  if (live(m_pNextWnd)) m_pNextWnd->MoveWindow(start, r.top, r.right - start, r.Height(), repaint);
}

void CQVCollapsibleSplitter::OnDraw(CDC* dc) {
  if (m_hMiddle) {
    QVSplitter2::OnDraw(dc);
    return;
  }
  CRect clip;
  dc->GetClipBox(&clip);
  CGdiObject* old = dc->SelectStockObject(NULL_PEN);
  // One pixel early, so that a first line of width 1 lands on clip.left; widths 1, 1 and 2 give
  // left, left + 1 and left + 3.
  int x = clip.left - 1;
  for (int i = 0; i < 4 && m_pPens[i]; ++i) {
    dc->SelectObject(m_pPens[i]);
    x += m_nLineWidths[i];
    dc->MoveTo(x, clip.top);
    dc->LineTo(x, clip.bottom);
  }
  if (old) dc->SelectObject(old);
}
