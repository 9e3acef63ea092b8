/*
 * Turns window messages into calls on the owning renderer and gives its Paint the drawing tools it
 * needs. The window hands its clicks, keys and characters to the owner, which asks for a repaint
 * through Redraw. Paint then runs again into a memory bitmap, or straight into the printer's DC
 * for a page. The flag m_bPaper, set around the page's drawing, switches Colour to the plain
 * colours and hides the caret.
 */
#include "CQVHabOutil.h"

#include "mfc/CPaintDC.h"
#include "skin/CQVSkin.h"

namespace {

// Skin colours: the viewer's document area, its title text and the
// controls' background.
constexpr QVSkinColor kSkinRole[] = {SKIN_BKG_HAB_COLOR,          SKIN_TEXT_HAB_COLOR,
                                     SKIN_TEXT_TITLE_HAB_COLOR,   SKIN_LINE_HAB_COLOR,
                                     SKIN_SELECTED_BKG_HAB_COLOR, SKIN_SELECTED_TEXT_HAB_COLOR,
                                     SKIN_BKG_CONTROL_COLOR};
// Indexed by Role, like kSkinRole, so both arrays must keep the order of that enum. A COLORREF is
// 0xBBGGRR, which makes 0x800000 a dark blue.
constexpr COLORREF kPlainRole[] = {0xFFFFFF, 0x000000, 0x800000, 0xC0C0C0, 0x800000, 0xFFFFFF, 0xFFFFFF};

}  // namespace

// ---- Window ----

void CQVHabOutilWnd::OnPaint() {
  // Built before the empty test, because its BeginPaint validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC mem;
  CBitmap bitmap;
  // Without a memory DC or bitmap the tool is still drawn, directly and with possible flicker.
  if (!mem.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
    m_pOwner->Paint(dc.GetSafeHdc(), client);
    return;
  }
  CBitmap* old = mem.SelectObject(&bitmap);
  m_pOwner->Paint(mem.GetSafeHdc(), client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before the two are destroyed, as GDI does not delete a selected
  // object.
  mem.SelectObject(old);
}

BOOL CQVHabOutilWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CQVHabOutilWnd::OnLButtonDown(UINT, CPoint point) {
  if (::GetFocus() != m_hWnd) SetFocus();
  m_pOwner->OnClick(point);
}

void CQVHabOutilWnd::OnKeyDown(UINT key, UINT, UINT) { m_pOwner->OnKey(key); }

void CQVHabOutilWnd::OnChar(UINT key, UINT, UINT) {
  // Backspace, Enter and Escape also arrive here as codes below 32; they are dropped since
  // OnKeyDown has already passed them on.
  if (key >= 32 && key <= 255) m_pOwner->OnCharacter(static_cast<char>(key));
}

// Inside a dialog, the arrows and characters would otherwise go to its keyboard navigation.
UINT CQVHabOutilWnd::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void CQVHabOutilWnd::OnSetFocus(CWnd*) { Invalidate(FALSE); }
void CQVHabOutilWnd::OnKillFocus(CWnd*) { Invalidate(FALSE); }

void CQVHabOutilWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Invalidate(FALSE);
}

// ---- Renderer ----

CQVHabOutil::CQVHabOutil() {
  m_font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
  m_bold.CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
  m_title.CreateFont(-16, 0, 0, 0, 700, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
}

CQVHabOutil::~CQVHabOutil() = default;

CWnd* CQVHabOutil::NewWindow() { return new CQVHabOutilWnd(this); }

COLORREF CQVHabOutil::Colour(Role role) const {
  if (m_bPaper || !Skin()) return kPlainRole[role];
  return Skin()->GetColor(kSkinRole[role]);
}

BOOL CQVHabOutil::HasFocus() const {
  return !m_bPaper && Window() && Window()->GetSafeHwnd() && ::GetFocus() == Window()->GetSafeHwnd();
}

void CQVHabOutil::Redraw() {
  if (Window() && Window()->GetSafeHwnd()) Window()->Invalidate(FALSE);
}

HRESULT CQVHabOutil::PageCount(LONG, LONG, LONG& count) {
  count = 1;
  return S_OK;
}

HRESULT CQVHabOutil::DrawOnePage(HDC dc, LONG page, LONG width, LONG height) {
  // Pages count from 1, and PageCount announces a single one.
  if (page != 1) return E_INVALIDARG;
  m_bPaper = TRUE;
  Paint(dc, CRect(0, 0, width, height));
  m_bPaper = FALSE;
  return S_OK;
}

// Measures with the font selected in dc, so the caller selects it first.
int CQVHabOutil::TextWidth(HDC dc, const CString& text) {
  SIZE size{};
  ::GetTextExtentPoint32(dc, text, text.GetLength(), &size);
  return size.cx;
}

void CQVHabOutil::Text(HDC dc, int x, int y, const CString& text, COLORREF colour) {
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::TextOut(dc, x, y, text, text.GetLength());
}

void CQVHabOutil::TextRight(HDC dc, int right, int y, const CString& text, COLORREF colour) {
  Text(dc, right - TextWidth(dc, text), y, text, colour);
}

void CQVHabOutil::Fill(HDC dc, const CRect& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void CQVHabOutil::Frame(HDC dc, const CRect& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FrameRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void CQVHabOutil::DrawField(HDC dc, const CRect& r, const CString& text) {
  const BOOL focus = HasFocus();
  Fill(dc, r, Colour(kField));
  Frame(dc, r, focus ? Colour(kSelBack) : Colour(kLine));
  // Centres a line taken as 14 pixels high: in a field 22 high the text starts 4 below the top.
  const int y = r.top + (r.Height() - 14) / 2;
  Text(dc, r.left + 5, y, text, Colour(kText));
  if (focus) {
    const int x = r.left + 5 + TextWidth(dc, text) + 1;
    CRect caret(x, r.top + 4, x + 1, r.bottom - 4);
    Fill(dc, caret, Colour(kText));
  }
}
