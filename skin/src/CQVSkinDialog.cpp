/*
 * Paints a dialog's caption, border rings and close button on the window DC, with colours and
 * bitmaps from a borrowed CQVSkin. SetSkin loads the bitmaps, and PaintFrame draws them and
 * records the close rectangle in window coordinates. The hit test and the mouse handlers compare
 * the pointer with that rectangle, so the button reacts only once the frame has been painted.
 * m_nCloseState links them to the picture: a press sets it to 2, and a release inside while it is
 * 2 cancels the dialog. Without a skin, painting goes to CDialog.
 */
#include "skin/CQVSkinDialog.h"

#include "mfc/CPaintDC.h"
#include "skin/CQVSkin.h"

namespace {

// The clickable area is larger than the 11 by 10 image, which is drawn at its top-left corner.
constexpr int kCloseWidth = 16;
constexpr int kCloseHeight = 14;

// The skin's folder already ends in a backslash, so the file name is simply appended. The caller
// owns the returned bitmap; it is null when the file cannot be loaded.
HBITMAP LoadSkinBitmap(const CQVSkin& skin, LPCSTR file) {
  CString path = skin.GetFolder() + file;
  return static_cast<HBITMAP>(
      ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
}

}  // namespace

// Only the pointer is kept here. Until SetSkin runs there are no bitmaps, so the caption is a
// plain colour and no close image is drawn.
CQVSkinDialog::CQVSkinDialog(UINT nIDTemplate, CQVSkin* skin, CWnd* parent)
    : CDialog(nIDTemplate, parent), m_pSkin(skin) {
  m_brHollow.CreateStockObject(NULL_BRUSH);
  // The image list cuts a strip into pieces 11 pixels wide, so a strip of 44 pixels gives images 0
  // to 3.
  m_closeImages.Create(11, 10, ILC_COLOR24 | ILC_MASK, 4, 2);
}

CQVSkinDialog::~CQVSkinDialog() {
  if (m_hCaption) ::DeleteObject(m_hCaption);
  m_hCaption = nullptr;
}

void CQVSkinDialog::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  // Makes the next OnPaint draw the frame as well as the client area.
  m_bFrameDirty = 1;
  if (m_hCaption) ::DeleteObject(m_hCaption);
  m_hCaption = nullptr;
  // The close images belong to the previous skin as well.
  if (m_closeImages.GetSafeHandle()) ImageList_RemoveAll(m_closeImages.GetSafeHandle());

  if (skin) {
    m_hCaption = LoadSkinBitmap(*skin, "SKIN_BKG_CAPTION.bmp");
    if (HBITMAP strip = LoadSkinBitmap(*skin, "btnSmQuit.bmp")) {
      // Magenta pixels become transparent. The list copies the image, so the strip can be deleted
      // straight away.
      ImageList_AddMasked(m_closeImages.GetSafeHandle(), strip, 0xFF00FF);
      ::DeleteObject(strip);
    }
  }

  BITMAP bm{};
  // PaintFrame needs the bitmap's own size as the source size when it stretches it over the
  // caption.
  if (m_hCaption && ::GetObject(m_hCaption, sizeof(bm), &bm))
    m_sizeCaption = CSize(bm.bmWidth, bm.bmHeight);
  else
    m_sizeCaption = CSize(0, 0);

  if (m_hWnd) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    // RDW_UPDATENOW makes the client area and the child windows repaint before SetSkin returns.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

// Reports the background as erased: with a skin, OnPaint fills the whole client area itself, and
// erasing first would make it flicker.
BOOL CQVSkinDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void CQVSkinDialog::OnMove(int x, int y) { CDialog::OnMove(x, y); }

void CQVSkinDialog::OnPaint() {
  if (!m_pSkin) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, m_pSkin->GetColor(SKIN_BKG_DIALOG_COLOR));
  if (m_bFrameDirty) {
    PaintFrame();
    m_bFrameDirty = 0;
  }
}

void CQVSkinDialog::OnNcPaint() {
  if (!m_pSkin) {
    CDialog::OnNcPaint();
    return;
  }
  PaintFrame();
}

BOOL CQVSkinDialog::OnNcActivate(BOOL bActive) {
  if (!m_pSkin) return CDialog::OnNcActivate(bActive);
  // The standard frame is never drawn.
  PaintFrame();
  // TRUE lets Windows go on with the change; FALSE would refuse a deactivation.
  return TRUE;
}

void CQVSkinDialog::PaintFrame() {
  if (!m_pSkin || !m_hWnd) return;
  // WS_CAPTION is made of two style bits, so both must be present, not just one.
  if ((GetStyle() & WS_CAPTION) != WS_CAPTION) return;

  CRect rcWindow;
  GetWindowRect(&rcWindow);
  const int width = rcWindow.Width();
  const int height = rcWindow.Height();
  NONCLIENTMETRICS ncm{};
  ncm.cbSize = sizeof(ncm);
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  const int frame = ::GetSystemMetrics(SM_CYFRAME);
  CRect rcCaption(0, 0, width, ::GetSystemMetrics(SM_CYCAPTION) + frame);
  const int border = frame + 2;

  // With a width of 300 and a frame of 4, border is 6 and the rectangle starts at x = 300 - 6 - 16
  // = 278, y = 6.
  m_rcClose = CRect(CPoint(rcCaption.right - border - kCloseWidth, rcCaption.top + border),
                    CSize(kCloseWidth, kCloseHeight));

  CWindowDC dc(this);
  const CQVSkin& skin = *m_pSkin;

  // Caption background.
  if (m_hCaption) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    // The previous bitmap is selected back below, because a bitmap still selected in a DC cannot
    // be deleted by SetSkin or the destructor.
    HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), m_hCaption);
    dc.StretchBlt(rcCaption.left, rcCaption.top, rcCaption.Width(), rcCaption.Height(), &mem, 0, 0,
                  m_sizeCaption.cx, m_sizeCaption.cy, SRCCOPY);
    ::SelectObject(mem.GetSafeHdc(), old);
  } else {
    dc.FillSolidRect(&rcCaption, skin.GetColor(SKIN_BKG_CAPTION_COLOR));
  }

  // Title. DT_BOTTOM alone (no DT_SINGLELINE) leaves the text at the top of
  // the rectangle, which starts one caption height above the caption's foot.
  CFont font;
  font.CreateFont(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                  CLIP_STROKE_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
  CFont* pOldFont = dc.SelectObject(&font);
  int oldMode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldColor = dc.SetTextColor(skin.GetColor(SKIN_TEXT_CAPTION_COLOR));
  CString title;
  GetWindowText(title);
  CRect rcTitle(10, rcCaption.bottom - ncm.iCaptionHeight, m_rcClose.left - border, rcCaption.bottom);
  dc.DrawText(title, &rcTitle, DT_BOTTOM);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
  // The font must leave the DC before it is destroyed at the end of this method.
  dc.SelectObject(pOldFont);

  // Two separator lines across the caption's foot.
  CPen lower(PS_SOLID, 1, skin.GetColor(SKIN_BORDER4_COLOR));
  CPen upper(PS_SOLID, 1, skin.GetColor(SKIN_BORDER5_COLOR));
  CPen* pOldPen = dc.SelectObject(&lower);
  // LineTo leaves out its end point, so the lines cover x = 3 to width - 4, just inside the three
  // frame rings.
  dc.MoveTo(3, rcCaption.bottom - 1);
  dc.LineTo(width - 3, rcCaption.bottom - 1);
  dc.SelectObject(&upper);
  dc.MoveTo(3, rcCaption.bottom - 2);
  dc.LineTo(width - 3, rcCaption.bottom - 2);
  dc.SelectObject(pOldPen);

  skin.DrawFrame(dc.GetSafeHdc(), CRect(0, 0, width, height), 3);

  if (m_closeImages.GetSafeHandle() && m_closeImages.GetImageCount() > 0)
    m_closeImages.Draw(&dc, m_nCloseState, m_rcClose.TopLeft(), ILD_TRANSPARENT);
}

CPoint CQVSkinDialog::ToWindow(CPoint screen) const {
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  return CPoint(screen.x - rcWindow.left, screen.y - rcWindow.top);
}

void CQVSkinDialog::SetCloseState(int state) {
  m_nCloseState = state;
  if (!m_hWnd) return;
  // RedrawWindow takes client coordinates; the close rectangle is in the
  // window's.
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  CPoint client(0, 0);
  ClientToScreen(&client);
  CRect rc = m_rcClose;
  // With the window at (100, 100) and its client origin at (104, 130), the shift is (-4, -30), so
  // a button at (278, 6) becomes (274, -24) in client coordinates.
  rc.OffsetRect(rcWindow.left - client.x, rcWindow.top - client.y);
  RedrawWindow(&rc, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

LRESULT CQVSkinDialog::OnNcHitTest(CPoint point) {
  if (m_rcClose.PtInRect(ToWindow(point))) {
    if ((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) && m_nCloseState != 2) SetCloseState(0);
    // A hit code outside the client area makes the clicks arrive as the non-client button messages
    // handled below.
    return HTSYSMENU;
  }
  // Leaving the button drops the pressed state, so letting go elsewhere does not close the dialog.
  if (m_nCloseState != 0) SetCloseState(0);
  return CDialog::OnNcHitTest(point);
}

void CQVSkinDialog::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (m_rcClose.PtInRect(ToWindow(point))) {
    if (m_nCloseState != 2) SetCloseState(2);
    // The base class is not called, since its default handling of HTSYSMENU would open the system
    // menu.
    return;
  }
  if (m_nCloseState != 0) SetCloseState(0);
  CDialog::OnNcLButtonDown(nHitTest, point);
}

void CQVSkinDialog::OnNcLButtonUp(UINT nHitTest, CPoint point) {
  if (m_rcClose.PtInRect(ToWindow(point)) && m_nCloseState == 2) {
    m_nCloseState = 0;
    OnCancel();
    return;
  }
  if (m_nCloseState != 0) SetCloseState(0);
  CDialog::OnNcLButtonUp(nHitTest, point);
}

HBRUSH CQVSkinDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC && pDC && pWnd) {
    // The control may set its own text colour first.
    pWnd->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()),
                      reinterpret_cast<LPARAM>(pWnd->GetSafeHwnd()));
    pDC->SetBkMode(TRANSPARENT);
    // The hollow brush paints nothing, so the dialog's background stays visible behind the text.
    return static_cast<HBRUSH>(m_brHollow.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
