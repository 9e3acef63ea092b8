// The skinned pop-up tool window: creation around its view, the skinned
// frame, the close button and the minimum size.

#include "layout/base/CQVPopupWnd.h"

#include <memory>

#include "imaging/TransparentBitmap.h"
#include "mfc/CPaintDC.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVTextEngine.h"

// Runs a pop-up tool window whose caption, border and close button are painted by hand from a
// skin, around one view that fills the client area. SetSkin loads the pictures and the caption
// font; OnNcPaint draws with them and also computes m_rcClose, the rectangle that the mouse
// handlers test against. m_nCloseState picks the close picture and records a press: state 2 is set
// when the button goes down on the close rectangle, and a release there in that state destroys the
// window. The view and skin must be set before the window is created, since OnCreate builds the
// view's window.
CQVPopupWnd::CQVPopupWnd() {
  m_images.Create(11, 10, ILC_MASK | ILC_COLOR24, 4, 2);
  m_pCaptionEngine = new CQVTextEngine(nullptr, FALSE);
}

CQVPopupWnd::~CQVPopupWnd() {
  // Covers an object whose OnDestroy has not run; after OnDestroy the view pointer is already null
  // and the call does nothing.
  ForgetView();
  if (m_hCaption) ::DeleteObject(m_hCaption);
  delete m_pCaptionEngine;
}

// Ends the view's window and drops the pointer, but does not delete the view object. Clearing
// m_pView makes a second call harmless.
void CQVPopupWnd::ForgetView() {
  if (!m_pView) return;
  if (m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
  m_pView->m_hWnd = nullptr;
  m_pView = nullptr;
}

BOOL CQVPopupWnd::Create(CWnd* parent, CQVSkinWnd* view, CQVSkin* skin, const char* caption, int cx, int cy) {
  if (parent) m_hOwner = parent->GetSafeHwnd();
  // The view and skin are stored before CreateEx because OnCreate runs inside that call and
  // creates the view. A null view keeps the one set earlier.
  if (view) m_pView = view;
  SetSkin(skin);
  m_strCaption = caption ? caption : "";
  // Black colour codes in the caption markup are turned into white ones.
  m_strCaption.Replace("#000000", "#FFFFFF");
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, nullptr, WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, cx, cy,
                parent ? parent->GetSafeHwnd() : nullptr, nullptr))
    return FALSE;
  CenterWindow(nullptr);
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CQVPopupWnd::SetCaption(const char* caption) {
  m_strCaption = caption ? caption : "";
  m_strCaption.Replace("#000000", "#FFFFFF");
  if (m_hWnd) OnNcPaint();
}

BOOL CQVPopupWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CQVSkinWnd::PreCreateWindow(cs)) return FALSE;
  // This replaces the class name that Create passed, so the window gets these styles, cursor and
  // brush instead.
  cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  return TRUE;
}

void CQVPopupWnd::SetSkin(CQVSkin* skin) {
  CQVSkinWnd::SetSkin(skin);
  if (m_hCaption) {
    ::DeleteObject(m_hCaption);
    m_hCaption = nullptr;
  }
  if (skin) {
    CString folder = skin->GetFolder();
    m_hCaption = static_cast<HBITMAP>(::LoadImage(nullptr, folder + "SKIN_BKG_CAPTION.bmp", IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    // Emptying the list makes the new pictures start at index 0, which m_nCloseState relies on. If
    // the file does not load, the list stays empty and OnNcPaint leaves out the button.
    m_images.Remove(-1);
    HBITMAP close = static_cast<HBITMAP>(
        ::LoadImage(nullptr, folder + "btnSmQuit.bmp", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (close) {
      // The list cuts the strip into pictures 11 pixels wide, so a 33 pixel strip gives three. It
      // copies the pixels, so the bitmap can be deleted at once.
      ImageList_AddMasked(m_images.GetSafeHandle(), close, kMagenta);
      ::DeleteObject(close);
    }
    if (m_pCaptionEngine) {
      COLORREF text = skin->GetColor(SKIN_TEXT_CAPTION_COLOR);
      m_pCaptionEngine->SetTextColor(GetRValue(text), GetGValue(text), GetBValue(text));
      // The font is created just to have its LOGFONT filled in, from which the engine's
      // description is copied. The allocated face name is freed after SetFont.
      CFont font;
      font.CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
      LOGFONT lf{};
      font.GetLogFont(&lf);
      QV_FONTDESC desc{lf.lfHeight,        lf.lfWidth,   lf.lfEscapement,    lf.lfOrientation,
                       lf.lfWeight,        lf.lfItalic,  lf.lfUnderline,     lf.lfStrikeOut,
                       lf.lfCharSet,       lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,
                       lf.lfPitchAndFamily, CString(lf.lfFaceName).AllocSysString()};
      m_pCaptionEngine->SetFont(desc);
      ::SysFreeString(desc.bstrFaceName);
    }
  }
  BITMAP bm{};
  m_szCaption = (m_hCaption && ::GetObject(m_hCaption, sizeof(bm), &bm)) ? CSize(bm.bmWidth, std::abs(bm.bmHeight))
                                                                          : CSize(0, 0);
  // The qualified name calls the CQVSkinWnd version directly and bypasses an override in the
  // view's class.
  if (m_pView) m_pView->CQVSkinWnd::SetSkin(skin);
  if (m_hWnd) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  }
}

int CQVPopupWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVSkinWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // A view that already has a window is left as it is.
  if (m_pView && !m_pView->GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    if (m_pView->Create(cls, "ViewText", WS_CHILD | WS_VISIBLE, client, this, 0)) m_pView->ShowWindow(SW_SHOW);
  }
  return 0;
}

void CQVPopupWnd::OnPaint() {
  {
    CPaintDC dc(this);  // validates; the view covers the client area
  }
  if (m_bFramePending) {
    // The flag is cleared before painting, so one request gives one extra frame drawing.
    m_bFramePending = FALSE;
    OnNcPaint();
  }
}

void CQVPopupWnd::OnNcPaint() {
  if (!m_hWnd) return;
  NONCLIENTMETRICS ncm{};
  ncm.cbSize = sizeof(ncm);
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  const int d = ::GetSystemMetrics(SM_CYFRAME);
  const int h = ncm.iSmCaptionHeight;
  const int b = ncm.iBorderWidth;
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width(), H = window.Height();
  // A window DC has its origin at the window's corner, so all these coordinates are relative to
  // the window. With d 4, h 20, b 1 and W 300 the caption is 25 high, the button 18 by 16, and
  // m_rcClose runs from (276, 6) to (294, 22).
  CRect caption(0, 0, W, h + b + d);
  int bw = h - d / 2, bh = h - d;
  int left = caption.right - d - d / 2 - bw, top = caption.top + d + d / 2;
  m_rcClose.SetRect(left, top, left + bw, top + bh);

  // Without a skin a default one lives for the length of this call, so the code below needs no
  // null checks.
  std::unique_ptr<CQVSkin> fallback;
  const CQVSkin* skin = m_pSkin;
  if (!skin) {
    fallback = std::make_unique<CQVSkin>();
    skin = fallback.get();
  }
  CWindowDC dc(this);
  if (m_hCaption) {
    CDC mem;
    if (mem.CreateCompatibleDC(&dc)) {
      // The bitmap must be selected out again afterwards, because SetSkin and the destructor
      // delete it and GDI cannot delete a selected bitmap.
      HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), m_hCaption);
      dc.StretchBlt(caption.left, caption.top, caption.Width(), caption.Height(), &mem, 0, 0, m_szCaption.cx,
                    m_szCaption.cy, SRCCOPY);
      ::SelectObject(mem.GetSafeHdc(), old);
    }
  } else {
    dc.FillSolidRect(&caption, skin->GetColor(SKIN_BKG_CAPTION_COLOR));
  }
  if (m_pCaptionEngine && !m_strCaption.IsEmpty()) {
    BSTR markup = m_strCaption.AllocSysString();
    // The text stops 10 pixels before the close button; in the example above it spans 10 to 266
    // across.
    m_pCaptionEngine->DrawMarkup(dc.GetSafeHdc(), markup, caption.left + 10, caption.bottom - h + 1,
                                 m_rcClose.left - 10, caption.bottom);
    ::SysFreeString(markup);
  }
  skin->DrawFrame(dc.GetSafeHdc(), CRect(0, 0, W, H), 4);
  CPen pen(PS_SOLID, 1, skin->GetColor(SKIN_BORDER4_COLOR));
  CPen* oldPen = dc.SelectObject(&pen);
  dc.MoveTo(4, caption.bottom - 1);
  dc.LineTo(caption.right - 4, caption.bottom - 1);
  dc.SelectObject(oldPen);
  if (m_images.GetImageCount() > 0) m_images.Draw(&dc, m_nCloseState, m_rcClose.TopLeft(), ILD_TRANSPARENT);
}

BOOL CQVPopupWnd::OnNcActivate(BOOL) {
  // Activation is painted here without calling the base, whose default handling would draw the
  // standard caption over the skinned one. TRUE lets the activation change go ahead.
  OnNcPaint();
  return TRUE;
}

BOOL CQVPopupWnd::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CQVPopupWnd::OnCloseButton(CPoint screen) const {
  CRect window;
  GetWindowRect(&window);
  // m_rcClose is relative to the window. With the window at (200, 100), the screen point (480,
  // 110) becomes (280, 10).
  screen.Offset(-window.left, -window.top);
  return m_rcClose.PtInRect(screen);
}

void CQVPopupWnd::RedrawClose() { RedrawWindow(&m_rcClose, nullptr, RDW_INVALIDATE | RDW_FRAME); }

void CQVPopupWnd::SetCloseState(int state) {
  if (m_nCloseState == state) return;
  m_nCloseState = state;
  if (m_hWnd) RedrawClose();
}

LRESULT CQVPopupWnd::OnNcHitTest(CPoint point) {
  if (OnCloseButton(point)) {
    if (::GetAsyncKeyState(VK_LBUTTON) < 0 && m_nCloseState != 2) {
      m_nCloseState = 0;
      RedrawClose();
    }
    // Claiming a non-client part makes presses and releases on the button arrive as
    // OnNcLButtonDown and OnNcLButtonUp.
    return HTSYSMENU;
  }
  // Leaving the button drops a press, so a later release on it does not close the window.
  if (m_nCloseState != 0) {
    m_nCloseState = 0;
    RedrawClose();
  }
  return CQVSkinWnd::OnNcHitTest(point);
}

void CQVPopupWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (OnCloseButton(point)) {
    if (m_nCloseState != 2) {
      m_nCloseState = 2;
      RedrawClose();
    }
    return;  // no system menu, no drag
  }
  if (m_nCloseState != 0) {
    m_nCloseState = 0;
    RedrawClose();
  }
  CQVSkinWnd::OnNcLButtonDown(nHitTest, point);
}

void CQVPopupWnd::OnNcLButtonUp(UINT nHitTest, CPoint point) {
  if (!m_hWnd) return;
  if (OnCloseButton(point) && m_nCloseState == 2) {
    // The state is reset before DestroyWindow, and the handler returns straight after it without
    // touching the object again.
    m_nCloseState = 0;
    DestroyWindow();
    return;
  }
  bool changed = m_nCloseState != 0;
  m_nCloseState = 0;
  CQVSkinWnd::OnNcLButtonUp(nHitTest, point);
  // The handle is tested again in case the base handler has ended the window.
  if (changed && m_hWnd) RedrawClose();
}

void CQVPopupWnd::OnSize(UINT nType, int cx, int cy) {
  CQVSkinWnd::OnSize(nType, cx, cy);
  // The view stays at the client origin and takes the full new size. A size message can also come
  // while there is no view window, hence the check.
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

void CQVPopupWnd::OnSizing(UINT fwSide, LPRECT pRect) {
  // The rectangle is edited in place, because Windows reads it back as the new drag rectangle.
  if (pRect) {
    if (pRect->right - pRect->left < kMinWidth) {
      if (fwSide == WMSZ_LEFT || fwSide == WMSZ_TOPLEFT)
        pRect->left = pRect->right - kMinWidth;
      else
        pRect->right = pRect->left + kMinWidth;
    }
    if (pRect->bottom - pRect->top < kMinHeight) {
      if (fwSide == WMSZ_TOP || fwSide == WMSZ_TOPLEFT)
        pRect->top = pRect->bottom - kMinHeight;
      else
        pRect->bottom = pRect->top + kMinHeight;
    }
  }
  CQVSkinWnd::OnSizing(fwSide, pRect);
}

void CQVPopupWnd::OnDestroy() {
  // The view's window goes first, while its parent still exists.
  ForgetView();
  CQVSkinWnd::OnDestroy();
}

LRESULT CQVPopupWnd::OnHyperlink(WPARAM wParam, LPARAM lParam) {
  // The owner is kept as a plain handle, which may have become stale, so it is checked before the
  // message is forwarded.
  if (!m_hOwner || !::IsWindow(m_hOwner)) return 0;
  return ::SendMessage(m_hOwner, WM_HYPERLINK, wParam, lParam);
}

LRESULT CQVPopupWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The test for 0 keeps a null message from being taken for WM_HYPERLINK should that variable
  // still be 0.
  if (message != 0 && message == WM_HYPERLINK) return OnHyperlink(wParam, lParam);
  return CQVSkinWnd::WindowProc(message, wParam, lParam);
}
