// The drag of a splitter bar: polling the mouse, the limits of the
// neighbours and the inverted hatch that shows the place.

#include "scroll/CQVSplitterTracker.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/clock.h"
#include "scroll/QVSplitter2.h"
#include "user/user.h"

namespace {

// Rows 0x11, 0x22, 0x44, 0x88 twice: a diagonal hatch.
HBRUSH MakeHatchBrush() {
  // CreateBitmap takes each row as a 16-bit word, of which an 8-pixel pattern uses one byte. Both
  // bytes are equal, so their order in memory does not matter.
  static const WORD kRows[8] = {0x1111, 0x2222, 0x4444, 0x8888, 0x1111, 0x2222, 0x4444, 0x8888};
  HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, kRows);
  if (!pattern) return nullptr;
  HBRUSH brush = ::CreatePatternBrush(pattern);
  ::DeleteObject(pattern);
  // The brush holds its own copy of the pattern, which is why the bitmap can go first. The caller
  // owns the brush; a null one is tolerated by DrawRect and the destructor.
  return brush;
}

}  // namespace

CQVSplitterTracker::CQVSplitterTracker(QVSplitter2* splitter, int orientation)
    : m_pSplitter(splitter), m_nOrientation(orientation), m_hHatch(MakeHatchBrush()) {}

CQVSplitterTracker::~CQVSplitterTracker() {
  delete m_pLastDrawn;
  if (m_hHatch) ::DeleteObject(m_hHatch);
}

// Takes the bar's rectangle in the parent's client coordinates but keeps it in screen coordinates,
// the form ApplyPosition converts back from. Without a move it stays as the result of the drag.
void CQVSplitterTracker::Begin(CWnd* parent, const CRect& rect) {
  m_pParent = parent;
  m_rcTracked = rect;
  if (parent) parent->ClientToScreen(&m_rcTracked);
}

// Blocks until the left button is up, handing each changed cursor position to MoveTo. The result
// is left in m_rcTracked, to be read once this returns.
void CQVSplitterTracker::Track() {
  POINT last{};
  ::GetCursorPos(&last);
  int idleTurns = 0;
  while (::GetAsyncKeyState(VK_LBUTTON) < 0) {
    POINT p{};
    ::GetCursorPos(&p);
    if (p.x != last.x || p.y != last.y) {
      last = p;
      idleTurns = 0;
      MoveTo(p);
      continue;
    }
    // Nothing new: let a test script or the screen's host deliver input.
    if (qv::user::modal_idle()) continue;
    // Only turns without movement count, and a move resets them, so a long drag that keeps moving
    // never reaches the limit.
    if (qv::clock::is_virtual()) {
      // Under the virtual clock nothing else can release the button.
      if (++idleTurns > 100000) {
        fprintf(stderr, "QVSplitter2: the drag waits for a button release that nothing can bring\n");
        abort();
      }
      continue;
    }
    if (qv::user::Presenter* presenter = qv::user::presenter()) presenter->pump();
    // The short sleep keeps the polling from occupying a whole processor core.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

CRect CQVSplitterTracker::InParent(const CWnd* wnd) const {
  CRect r;
  wnd->GetWindowRect(&r);
  if (m_pParent) m_pParent->ScreenToClient(&r);
  return r;
}

// Makes the cursor the bar's new left or top edge, or ignores the move when a limit forbids it;
// the bar then stays at its last accepted place rather than at the limit. With before.left 0,
// minBefore 50, after.right 400 and minAfter 80, x from 50 to 320 is accepted, and 321 is refused
// because 401 exceeds 400.
void CQVSplitterTracker::MoveTo(POINT screen) {
  if (!m_pSplitter) return;
  const CWnd* beforeWnd = m_pSplitter->m_pPrevWnd;
  if (!beforeWnd || !beforeWnd->GetSafeHwnd()) beforeWnd = m_pSplitter->m_pPrevQVSplitter2;
  const CWnd* afterWnd = m_pSplitter->m_pNextWnd;
  // A missing neighbour sets no limit on its side.
  bool haveBefore = beforeWnd && beforeWnd->GetSafeHwnd();
  bool haveAfter = afterWnd && afterWnd->GetSafeHwnd();
  CRect before = haveBefore ? InParent(beforeWnd) : CRect();
  CRect after = haveAfter ? InParent(afterWnd) : CRect();
  CPoint p = screen;
  if (m_pParent) m_pParent->ScreenToClient(&p);
  CRect t = m_rcTracked;
  if (m_pParent) m_pParent->ScreenToClient(&t);
  int minBefore = m_pSplitter->m_nMinBefore, minAfter = m_pSplitter->m_nMinAfter;
  if (m_nOrientation == 1) {
    if (haveBefore && p.x < before.left + minBefore) return;
    if (haveAfter && p.x + minAfter > after.right) return;
    DrawRect(p.x, t.top, p.x + t.Width(), t.bottom);
  } else {
    if (haveBefore && p.y < before.top + minBefore) return;
    if (haveAfter && p.y + minAfter > after.bottom) return;
    DrawRect(t.left, p.y, t.right, p.y + t.Height());
  }
}

void CQVSplitterTracker::DrawRect(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  // Recorded before the window checks, so the place is kept even when no hatch can be drawn.
  m_rcTracked = r;
  if (m_pParent) m_pParent->ClientToScreen(&m_rcTracked);
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return;
  HDC dc = ::GetDC(m_pParent->GetSafeHwnd());
  if (!dc) return;
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = m_hHatch ? ::SelectObject(dc, m_hHatch) : nullptr;
  // PATINVERT is an exclusive-or: the same hatch over the old rectangle restores the pixels there
  // before the new one is inverted.
  if (m_pLastDrawn)
    ::PatBlt(dc, m_pLastDrawn->left, m_pLastDrawn->top, m_pLastDrawn->Width(), m_pLastDrawn->Height(), PATINVERT);
  ::PatBlt(dc, r.left, r.top, r.Width(), r.Height(), PATINVERT);
  if (!m_pLastDrawn) m_pLastDrawn = new CRect;
  *m_pLastDrawn = r;
  ::SelectObject(dc, oldPen);
  if (oldBrush) ::SelectObject(dc, oldBrush);
  ::ReleaseDC(m_pParent->GetSafeHwnd(), dc);
}
