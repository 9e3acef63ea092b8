/*
 * Paints a rebar's band grippers, separators, borders and row lines over the standard drawing.
 * SetSkin supplies the edge colours and the gripper bitmap; DrawDecoration works on a window DC,
 * so it shifts the client rectangles of the bands first. OnPaint and OnNcPaint both end in the
 * same decoration.
 */
#include "bars/CQVRebBar.h"

#include "QVBarsCommon.h"
#include "user/usergdi.h"
#include "skin/CQVSkin.h"

using namespace qv::bars;

IMPLEMENT_DYNAMIC(CQVRebBar, CReBar)

namespace {

void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  CDC* cdc = CDC::FromHandle(dc);
  cdc->Draw3dRect(&r, topLeft, bottomRight);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

}  // namespace

CQVRebBar::~CQVRebBar() {
  if (m_hWnd) DestroyWindow();
  if (m_hGripper) DeleteObject(m_hGripper);
}

void CQVRebBar::SetSkin(CQVSkin* skin) {
  if (!skin) return;
  m_crLightEdge = skin->GetColor(SKIN_BORDER1_COLOR);
  m_crDarkEdge = skin->GetColor(SKIN_BORDER2_COLOR);
  m_crSepDark = skin->GetColor(SKIN_BORDER7_COLOR);
  m_crSepLight = skin->GetColor(SKIN_BORDER6_COLOR);
  // The old gripper goes even if the new bitmap fails to load; DrawGripper then draws two framed
  // strips instead.
  if (m_hGripper) DeleteObject(m_hGripper);
  m_hGripper = LoadBitmapFile(skin->GetFolder() + "grip.bmp");
}

void CQVRebBar::OnPaint() {
  CReBar::OnPaint();
  // The base paint covers the client area, where grippers and separators lie, so they are drawn
  // again on top.
  OnNcPaint();
}

void CQVRebBar::OnNcPaint() {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  DrawDecoration(dc);
  ::ReleaseDC(m_hWnd, dc);
}

void CQVRebBar::DrawGripper(HDC dc, const RECT& band) {
  const DWORD bar = GetBarStyle();
  // Grippers are drawn just on bars docked at the top or bottom.
  if ((bar & CBRS_FLOATING) || !(bar & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))) return;
  // The gripper is 7 wide and starts 2 left of the band: a band at left 10, top 0, bottom 26 gives
  // 8 to 15 across and 4 to 24 down.
  RECT g{band.left - 2, band.top + 4, band.left + 5, band.bottom - 2};
  if (g.bottom <= g.top) return;
  if (m_hGripper) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, m_hGripper);
    StretchBlt(dc, g.left, g.top, g.right - g.left, g.bottom - g.top, mem, 0, 0, 7, 23, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  Fill(dc, g, m_crSepDark);
  RECT first{g.left, g.top, g.left + 3, g.bottom};
  RECT second{g.left + 4, g.top, g.left + 7, g.bottom};
  Frame(dc, first, m_crLightEdge, m_crDarkEdge);
  Frame(dc, second, m_crLightEdge, m_crDarkEdge);
}

void CQVRebBar::DrawDecoration(HDC dc) {
  // Client coordinates to window coordinates.
  CRect wr;
  GetWindowRect(&wr);
  POINT origin{0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  const int dx = origin.x - wr.left, dy = origin.y - wr.top;

  const int bands = static_cast<int>(SendMessage(RB_GETBANDCOUNT));
  for (int i = 0; i < bands; ++i) {
    REBARBANDINFO info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_BACKGROUND;
    if (!SendMessage(RB_GETBANDINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info))) continue;
    RECT r{};
    if (!SendMessage(RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    OffsetRect(&r, dx, dy);
    // A band that has a fixed size or no gripper gets a separator line at its left instead.
    if (info.fStyle & (RBBS_FIXEDSIZE | RBBS_NOGRIPPER)) {
      RECT sep{r.left - 2, r.top, r.left, r.bottom + 3};
      Frame(dc, sep, m_crSepLight, m_crSepDark);
    } else if (info.fStyle & RBBS_GRIPPERALWAYS) {
      DrawGripper(dc, r);
    }
  }

  CRect all(0, 0, wr.Width(), wr.Height());
  const DWORD bar = GetBarStyle();
  if (bar & CBRS_BORDER_RIGHT) Fill(dc, RECT{all.right - 1, all.top, all.right, all.bottom}, m_crSepDark);
  if (bar & CBRS_BORDER_BOTTOM) Fill(dc, RECT{all.left, all.bottom - 1, all.right, all.bottom}, m_crSepDark);
  if (bar & CBRS_BORDER_TOP) Frame(dc, RECT{0, 0, all.right, 2}, m_crSepLight, m_crSepDark);
  if (bar & CBRS_BORDER_LEFT) Fill(dc, RECT{all.left, all.top, all.left + 1, all.bottom}, m_crSepLight);
  // Shrunk past the borders just drawn, so that the row lines do not cross them.
  if (bar & CBRS_BORDER_LEFT) ++all.left;
  if (bar & CBRS_BORDER_TOP) ++all.top;
  if (bar & CBRS_BORDER_RIGHT) --all.right;
  if (bar & CBRS_BORDER_BOTTOM) --all.bottom;

  const int rows = static_cast<int>(SendMessage(RB_GETROWCOUNT));
  // y is the offset of the next row line. Rows 22 high put the first line at 23 and the second at
  // 23 + 22 + 2 = 47.
  int y = static_cast<int>(SendMessage(RB_GETROWHEIGHT, 0)) + 1;
  for (int j = 1; j < rows; ++j) {
    Frame(dc, RECT{all.left, all.top + y, all.right, all.top + y + 2}, m_crSepDark, m_crSepLight);
    y += static_cast<int>(SendMessage(RB_GETROWHEIGHT, static_cast<WPARAM>(j))) + 2;
  }
}
