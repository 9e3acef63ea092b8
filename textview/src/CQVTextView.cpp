// The article text view: construction, setters, window messages and line
// scrolling. Painting is in CQVTextViewPaint.cpp, copy and print in
// CQVTextViewOutput.cpp, the mouse in CQVTextViewMouse.cpp.

#include "textview/CQVTextView.h"

#include "base/bstr.h"
#include "mfc/CPaintDC.h"
#include "registry/winreg.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVHtmlPager.h"
#include "textview/CQVBubble.h"

namespace {

// The COLORREF bytes read from the top as flag, blue, green, red: red 0xE5, green 0xF5, blue 0xEB.
// The high byte 0x02 is the one PALETTERGB sets.
constexpr COLORREF kDefaultBackground = 0x02EBF5E5;

}  // namespace

CQVTextView::CQVTextView() { Init(CString(QV_KEY_ENGINE)); }

CQVTextView::CQVTextView(CString key) { Init(key); }

// Runs from the constructors, before there is a window, so it sets only members and engine state;
// the scroll bar gets its object here but no window.
void CQVTextView::Init(const CString& key) {
  m_strKey = key;
  m_pScrollBar = new CQVSkinScrollBar;
  m_font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
  m_pBkBrush = new CBrush;
  m_pBkBrush->CreateSolidBrush(kDefaultBackground);
  m_hCursorNormal = LoadCursorA(nullptr, IDC_ARROW);
  m_hCursorBusy = LoadCursorA(nullptr, IDC_APPSTARTING);
  m_hCursorCurrent = m_hCursorNormal;
  SetScrollByLine(TRUE);
  SetSelectionColors(0xFFFFFF, m_crSelBackground);

  // The defaults go in first, so a failed read or an empty registry value leaves a usable folder.
  m_strDataFolder = QV_DEFAULT_DATA_PATH;
  m_strGuiFolder = QV_DEFAULT_GUI_PATH;
  CString data, gui;
  if (qv::shell::ReadMachineStrings(m_strKey, {{QV_VAL_DATA_PATH, &data}, {QV_VAL_GUI_PATH, &gui}})) {
    if (!data.IsEmpty()) m_strDataFolder = data;
    if (!gui.IsEmpty()) m_strGuiFolder = gui;
  }
}

CQVTextView::~CQVTextView() {
  delete m_pScrollBar;
  m_pScrollBar = nullptr;
  delete m_pBkBrush;
  m_pBkBrush = nullptr;
  if (m_hBkPicture) DeleteObject(m_hBkPicture);
  m_hBkPicture = nullptr;
  delete m_pPager;
  m_pPager = nullptr;
  // The bubble's window is destroyed while the object is still whole, so its own message overrides
  // still answer.
  if (m_pBubble) {
    if (m_pBubble->GetSafeHwnd()) m_pBubble->DestroyWindow();
    delete m_pBubble;
    m_pBubble = nullptr;
  }
  // The window still bound goes with CWnd's destructor; the auto-scroll
  // timer dies with it.
}

// ---- Setters ----

void CQVTextView::SetFont(CFont* font) {
  if (!font || !font->GetSafeHandle()) return;
  LOGFONT lf{};
  if (!font->GetLogFont(&lf)) return;
  // The old font goes first, because a CFont must hold no handle when a new one is created in it.
  // The description is already in lf, so passing the view's own font works too.
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&lf);
  QV_FONTDESC desc = QVFontDescFromLogFont(lf);
  CQVTextEngine::SetFont(desc);
  // The face name is a BSTR this method has to free, after the engine call that reads it.
  SysFreeString(desc.bstrFaceName);
}

void CQVTextView::SetTextColor(COLORREF colour) {
  m_crTextColor = colour;
  // The engine takes the three components apart and the high byte is dropped: 0xFFFFFF is passed
  // as 255, 255, 255.
  CQVTextEngine::SetTextColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void CQVTextView::SetBkColor(COLORREF colour) {
  auto* brush = new CBrush;
  brush->CreateSolidBrush(colour);
  delete m_pBkBrush;
  m_pBkBrush = brush;
  // A pager made for printing paints with the brush: give it the new one.
  if (m_pPager) m_pPager->SetBackgroundBrush(m_pBkBrush);
  if (m_pScrollBar) m_pScrollBar->SetBkColor(colour);
}

void CQVTextView::SetFrameColor(COLORREF) {}

// Swaps the brush as SetBkColor does, but the scroll bar takes the skin itself instead of a
// colour. It may run before the window exists, so the repaint is conditional.
void CQVTextView::SetSkin(CQVSkin* skin) {
  if (!skin) return;
  if (m_pScrollBar) m_pScrollBar->SetSkin(skin);
  CQVSkinWnd::SetSkin(skin);
  SetTextColor(skin->GetColor(SKIN_TEXT_CONTROL_COLOR));
  m_crSelBackground = skin->GetColor(SKIN_SELECTED_BKG_CONTROL_COLOR);
  SetSelectionColors(skin->GetColor(SKIN_SELECTED_TEXT_CONTROL_COLOR), m_crSelBackground);
  auto* brush = new CBrush;
  brush->CreateSolidBrush(skin->GetColor(SKIN_BKG_CONTROL_COLOR));
  delete m_pBkBrush;
  m_pBkBrush = brush;
  if (m_pPager) m_pPager->SetBackgroundBrush(m_pBkBrush);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// The qualified name is needed: an unqualified call would find this method again and recurse
// without end.
int CQVTextView::GetTextBstr(BSTR* pbstr) { return CQVTextEngine::GetTextBstr(pbstr); }

// Only stores the text and marks the layout, so line positions are not up to date until the next
// paint or LayoutNow. The bubble calls this before its window exists.
int CQVTextView::SetText(BSTR text) {
  int result = SetTextW(text);
  m_bLayoutPending = TRUE;
  if (GetSafeHwnd()) Invalidate(TRUE);
  return result;
}

// Either pointer may be null when the caller wants one dimension only.
void CQVTextView::GetTextAreaSize(int* cx, int* cy) {
  int l = 0, t = 0, r = 0, b = 0;
  GetRect(&l, &t, &r, &b);
  if (cx) *cx = r - l;
  if (cy) *cy = b - t;
}

// The arguments are not used: the areas are computed again by SetAreas at the pending layout.
// m_nScrollPos is left as it is.
void CQVTextView::OnResize(UINT, int, int) {
  m_rcWhole.SetRectEmpty();
  m_rcText.SetRectEmpty();
  m_rcHeader.SetRectEmpty();
  m_rcScroll.SetRectEmpty();
  m_rcFooter.SetRectEmpty();
  m_nPageCount = 0;
  m_nTotalTenths = 0;
  m_nVisibleTenths = 0;
  m_bLayoutPending = TRUE;
}

// ---- Scrolling ----

BOOL CQVTextView::ScrollDownTo(int position) {
  if (position <= m_nScrollPos) return FALSE;
  // One engine step for each bar unit: from 3 to 5 the counter goes to 4, then 5, with two
  // ScrollLineDown calls. The counter advances whatever the engine manages to scroll, so it keeps
  // to the bar's position, and no upper limit is checked here.
  while (m_nScrollPos < position) {
    ++m_nScrollPos;
    ScrollLineDown();
  }
  return TRUE;
}

BOOL CQVTextView::ScrollUpTo(int position) {
  if (position >= m_nScrollPos) return FALSE;
  // The mirror of ScrollDownTo: from 3 to 1 makes two steps up. No lower limit is checked, so
  // position must not be negative.
  while (m_nScrollPos > position) {
    --m_nScrollPos;
    ScrollLineUp();
  }
  return TRUE;
}

// Paging moves by the same single steps; being virtual, it can be overridden apart from line
// scrolling.
void CQVTextView::PageDownTo(int position) { ScrollDownTo(position); }

void CQVTextView::PageUpTo(int position) { ScrollUpTo(position); }

void CQVTextView::ScrollToBarPos(BOOL bPage) {
  if (!m_pScrollBar) return;
  // The bar has already moved when its message arrives; the view catches up by the difference
  // between the two positions.
  const int p = m_pScrollBar->GetPos();
  if (p < m_nScrollPos) {
    if (bPage)
      PageUpTo(p);
    else
      ScrollUpTo(p);
  } else if (p > m_nScrollPos) {
    if (bPage)
      PageDownTo(p);
    else
      ScrollDownTo(p);
  } else if (p == 0 && !bPage) {
    // Bar and counter both stand at 0, so neither loop would take a step; the engine is sent to
    // the first character directly.
    ScrollToCharPos(0, nullptr);
  }
  if (GetSafeHwnd()) InvalidateRect(&m_rcText, TRUE);
}

// ---- Messages ----

void CQVTextView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Draw gets the whole client area, not just the part to be updated, since it also performs a
  // pending layout.
  Draw(&dc, client.left, client.top, client.right, client.bottom);
}

BOOL CQVTextView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The whole wParam is compared, not its low word, so a command with a notification code in the
  // high word goes on to the base class.
  const UINT id = static_cast<UINT>(wParam);
  if (id != 0) {
    if (id == WM_USER_CHANGEPOS) {
      ScrollToBarPos(FALSE);
      return TRUE;
    }
    if (id == WM_USER_CHANGEPAGE) {
      ScrollToBarPos(TRUE);
      return TRUE;
    }
    if (id == WM_USER_START || id == WM_USER_END) return TRUE;
  }
  return CQVSkinWnd::OnCommand(wParam, lParam);
}

int CQVTextView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVSkinWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Init has normally made the bar already. A bar made here missed the SetSkin call, so it gets
  // the window's current skin.
  if (!m_pScrollBar) {
    m_pScrollBar = new CQVSkinScrollBar;
    if (m_pSkin) m_pScrollBar->SetSkin(m_pSkin);
  }
  return 0;
}

void CQVTextView::OnWindowPosChanging(WINDOWPOS* lpwndpos) { CQVSkinWnd::OnWindowPosChanging(lpwndpos); }

void CQVTextView::OnSize(UINT nType, int cx, int cy) {
  CQVSkinWnd::OnSize(nType, cx, cy);
  OnResize(nType, cx, cy);
}

void CQVTextView::OnDestroy() {
  // The timer is killed while the window handle is still valid. The flag must be cleared with it,
  // because OnButtonDownAt starts the timer only when the flag is clear, and the same object may
  // get a new window, as the bubble does.
  if (m_wTimers & kAutoScrollFlag) {
    KillTimer(kAutoScrollTimer);
    m_wTimers = static_cast<WORD>(m_wTimers & ~kAutoScrollFlag);
  }
  CQVSkinWnd::OnDestroy();
  // Only the bar's window goes; the object stays for a later window and is deleted in the
  // destructor.
  if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) m_pScrollBar->DestroyWindow();
}

// TRUE tells Windows the background is done. Draw covers the area from a memory bitmap, and a
// separate erase before it would flicker.
BOOL CQVTextView::OnEraseBkgnd(CDC*) { return TRUE; }
