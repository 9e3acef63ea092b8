/*
 * Draws a button from state pictures, shapes its window after the normal one and follows the mouse
 * to light up and show popups. UpdateSkin settles the colours and folder, loads the pictures, then
 * sets the window region; DrawItem picks the state's picture and lets PaintFace paint it
 * off-screen. OnRollover holds the mouse capture so that it also sees the pointer leave, and
 * starts the timers on which OnTimer creates the tooltip or help bubble. m_bHot links mouse
 * handling and painting, while m_bLButtonDown decides whether the capture may be released.
 */
#include "basic/QVBitmapButton.h"

#include "basic/CQVToolTip.h"
#include "dialogs/msgbox.h"
#include "gdi/font.h"
#include "user/usergdi.h"
#include "imaging/TransparentBitmap.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "skin/CQVSkin.h"

namespace {

// Colour arguments of UpdateSkin that mean "take the skin's".
constexpr COLORREF kSkinHot = 0;
constexpr COLORREF kSkinDisabled = 0x797979;

const char kDefaultFolder[] = "c:\\Program Files\\Dalvigne\\Vorna\\data\\gui\\default\\";
const char kNoSkinMessage[] =
    " ATTENTION ! ! ! QVBitmapButton has changed, so add an UpdateSki in your creation ! ";

HBITMAP LoadBmp(LPCSTR path) {
  if (!path || !*path) return nullptr;
  return static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
}

// Help bubbles are on when the options key's DWORD "InfoBulle" is not 0.
bool HelpBubblesOn() { return qv::shell::ReadMachineDword(QV_KEY_OPTIONS, QV_VAL_INFO_BULLE).value_or(0) != 0; }

}  // namespace

QVBitmapButton::QVBitmapButton()
    : m_crTipText(GetSysColor(COLOR_INFOTEXT)), m_crTipBack(GetSysColor(COLOR_INFOBK)) {}

QVBitmapButton::~QVBitmapButton() {
  // m_hShape and m_rgn are the button's own; the region handed to the window belongs to the system
  // and is not freed here.
  if (m_hShape) DeleteObject(m_hShape);
  m_hShape = nullptr;
  m_rgn.DeleteObject();
  DestroyToolTip();
  DestroyHelpBubble();
}

// Switches the button to skinned text mode for good and resolves the colours. With a skin, the two
// marker values are replaced by skin colours, so a hot colour of black cannot be asked for.
// Without a skin the arguments are used as given, and a message box holds up the caller before the
// default folder is returned.
CString QVBitmapButton::SkinFolder(COLORREF hot, COLORREF disabledText) {
  m_bSkinned = 1;
  m_crHot = hot;
  m_crDisabled = disabledText;
  m_bTextMode = 1;
  if (m_pSkin) {
    if (hot == kSkinHot) m_crHot = m_pSkin->GetColor(SKIN_TEXT_CONTROL_COLOR);
    if (disabledText == kSkinDisabled) m_crDisabled = m_pSkin->GetColor(SKIN_DISABLE_TEXT_MENU_COLOR);
    return m_pSkin->GetFolder();
  }
  ::MessageBoxA(GetSafeHwnd(), kNoSkinMessage, nullptr, MB_OK);
  return kDefaultFolder;
}

void QVBitmapButton::UpdateSkin(COLORREF hot, CString normal, CString selected, CString rollover, CString disabled,
                                COLORREF disabledText, COLORREF normalText) {
  m_crNormal = normalText;
  CString folder = SkinFolder(hot, disabledText);
  // Runs after SkinFolder because m_crHot holds the skin's colour only from then on. With hot 0
  // and a skin, the normalText argument is therefore overridden.
  if (m_pSkin && hot == kSkinHot) m_crNormal = m_crHot;
  normal = LoadSkinPictures(folder, "bouton", normal, selected, rollover, disabled);
  // Without a window there is no client area to shape, so UpdateSkin has to be called again once
  // the window exists.
  if (HasWindow()) SetShapeFromBitmap(normal, kKeyColour);
}

CString QVBitmapButton::LoadSkinPictures(const CString& folder, LPCSTR family, CString normal, CString selected,
                                         CString rollover, CString disabled) {
  // An empty normal name replaces all four names, even those that were given: the family "bouton"
  // yields "boutonnor.bmp", "boutonsel.bmp" and so on. With a normal name given, an empty other
  // name becomes the bare folder path, which does not load, and that state shows the normal
  // picture.
  if (normal.IsEmpty()) {
    const CString stem(family);
    normal = stem + "nor.bmp";
    selected = stem + "sel.bmp";
    rollover = stem + "rol.bmp";
    disabled = stem + "des.bmp";
  }
  normal = folder + normal;
  selected = folder + selected;
  rollover = folder + rollover;
  disabled = folder + disabled;
  LoadStateBitmaps(normal, selected, rollover, disabled);
  return normal;
}

BOOL QVBitmapButton::LoadStateBitmaps(LPCSTR normal, LPCSTR selected, LPCSTR rollover, LPCSTR disabled) {
  if (HasWindow()) GetWindowRect(&m_rcInitial);
  // What was derived from the old pictures is dropped before the pictures themselves are deleted.
  OnPicturesChanged();
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  HBITMAP hNormal = LoadBmp(normal);
  // All four old pictures are already gone here, so after this failure DrawItem paints nothing.
  if (!hNormal) return FALSE;
  m_bitmap.Attach(hNormal);
  BOOL all = TRUE;
  struct {
    LPCSTR path;
    CBitmap* bitmap;
  } others[] = {{selected, &m_bitmapSel}, {rollover, &m_bitmapFocus}, {disabled, &m_bitmapDisabled}};
  for (auto& o : others) {
    // A null path means the state has no picture and is no failure; an empty path counts as one.
    if (!o.path) continue;
    HBITMAP h = LoadBmp(o.path);
    if (h)
      o.bitmap->Attach(h);
    else
      all = FALSE;
  }
  if (HasWindow()) {
    if (!m_bTextMode) {
      BITMAP bm{};
      ::GetObject(hNormal, sizeof bm, &bm);
      // Centred on the old rectangle, in the parent's coordinates.
      CRect r = m_rcInitial;
      CWnd* parent = GetParent();
      if (parent && (GetStyle() & WS_CHILD)) parent->ScreenToClient(&r);
      // Half the difference in size goes on each side: a window of 100 by 30 at (10, 10) with a
      // picture of 80 by 20 moves to (20, 15). A larger picture gives a negative half and grows
      // outwards.
      const int x = r.left + (r.Width() - bm.bmWidth) / 2;
      const int y = r.top + (r.Height() - bm.bmHeight) / 2;
      SetWindowPos(nullptr, x, y, bm.bmWidth, bm.bmHeight, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    // Taken after the resize above. Text mode paints with this rectangle, so a button whose size
    // changes later needs its pictures loaded again.
    GetWindowRect(&m_rcHit);
    ScreenToClient(&m_rcHit);
  }
  return all;
}

BOOL QVBitmapButton::SetShapeFromBitmap(LPCSTR path, COLORREF key) {
  if (m_hShape) DeleteObject(m_hShape);
  m_hShape = nullptr;
  HBITMAP loaded = LoadBmp(path);
  if (!loaded) return FALSE;
  // An unskinned button has the size of its picture, which can serve as it is. A skinned one keeps
  // its own size, so the picture is first stretched to the client area for the region to fit.
  if (!m_bSkinned) {
    m_hShape = loaded;
  } else {
    CRect client;
    if (HasWindow()) GetClientRect(&client);
    BITMAP bm{};
    ::GetObject(loaded, sizeof bm, &bm);
    HDC screen = ::GetDC(nullptr);
    HBITMAP stretched = CreateCompatibleBitmap(screen, client.Width(), client.Height());
    HDC src = CreateCompatibleDC(screen);
    HDC dst = CreateCompatibleDC(screen);
    if (stretched && src && dst) {
      HGDIOBJ oldSrc = SelectObject(src, loaded);
      HGDIOBJ oldDst = SelectObject(dst, stretched);
      StretchBlt(dst, 0, 0, client.Width(), client.Height(), src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
      // Both bitmaps leave their device contexts before further use: a bitmap can be selected into
      // only one at a time, and one still selected cannot be deleted.
      SelectObject(src, oldSrc);
      SelectObject(dst, oldDst);
      m_hShape = stretched;
    } else if (stretched) {
      DeleteObject(stretched);
    }
    if (src) DeleteDC(src);
    if (dst) DeleteDC(dst);
    ::ReleaseDC(nullptr, screen);
    DeleteObject(loaded);
    if (!m_hShape) return FALSE;
  }
  // From here until the copy below succeeds there is no region for hit tests, which then use
  // m_rcHit or the window rectangle.
  m_rgn.DeleteObject();
  HRGN rgn = CreateRegionFromBitmap(m_hShape, key, key);
  if (!rgn) return FALSE;
  // CombineRgn needs an existing target region, hence the empty one. The copy is kept for hit
  // tests because rgn may not be used any more once the window has taken it.
  m_rgn.CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(static_cast<HRGN>(m_rgn.GetSafeHandle()), rgn, nullptr, RGN_COPY);
  // The window owns the region it is given.
  if (!SetWindowRgn(rgn, TRUE)) {
    // The window did not take the region, so it still has to be freed here.
    DeleteObject(rgn);
    m_rgn.DeleteObject();
    return FALSE;
  }
  if (HasWindow()) {
    CWnd* parent = GetParent();
    if (parent) {
      // The parent repaints what the new shape no longer covers.
      parent->Invalidate();
      parent->UpdateWindow();
    }
  }
  return TRUE;
}

void QVBitmapButton::SetState(BOOL bPushed) {
  if (bPushed && !m_bLButtonDown) ReleaseCapture();
  SendMessage(BM_SETSTATE, bPushed);
}

void QVBitmapButton::SetTextFont(CFont* pFont) {
  // The pointer is kept because PaintFace selects the font itself; the font must outlive the
  // button's painting. A null font is only stored, and the control keeps the one it was last sent.
  m_pTextFont = pFont;
  if (pFont) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), TRUE);
}

void QVBitmapButton::SetToolTipColors(COLORREF text, COLORREF background, COLORREF third) {
  m_crTipText = text;
  m_crTipBack = background;
  m_crTipThird = third;
}

// Disabled wins over pressed, and pressed over rollover; a missing picture falls back to the
// rollover or normal one. Clearing m_bHot while painting makes the next mouse move over the
// released button light it up again.
CBitmap* QVBitmapButton::StatePicture(UINT itemState) {
  CBitmap* picture = (m_bHot && m_bitmapFocus.GetSafeHandle()) ? &m_bitmapFocus : &m_bitmap;
  if ((itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle()) {
    picture = &m_bitmapDisabled;
    m_bHot = 0;
  } else if ((itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle()) {
    picture = &m_bitmapSel;
    m_bHot = 0;
  }
  return picture;
}

void QVBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS || !m_bitmap.GetSafeHandle() || GetObjectType(lpDIS->hDC) == 0) return;
  CBitmap* picture = StatePicture(lpDIS->itemState);
  const CRect item(lpDIS->rcItem);
  // In text mode the face covers the whole hit rectangle; otherwise it covers just the rectangle
  // the system asks for.
  const CRect rc = m_bTextMode ? m_rcHit : item;
  const int w = rc.Width(), h = rc.Height();
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(lpDIS->hDC);
  HBITMAP bmp = CreateCompatibleBitmap(lpDIS->hDC, w, h);
  if (!mem || !bmp) {
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    return;
  }
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  // The background first, so that magenta pixels show it.
  BitBlt(mem, 0, 0, w, h, lpDIS->hDC, rc.left, rc.top, SRCCOPY);
  PaintFace(mem, w, h, static_cast<HBITMAP>(picture->GetSafeHandle()), lpDIS->itemState);
  BitBlt(lpDIS->hDC, item.left, item.top, item.Width(), item.Height(), mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void QVBitmapButton::PaintFace(HDC mem, int w, int h, HBITMAP hPicture, UINT itemState) {
  if (!m_bTextMode) {
    // The picture at its own size, or its top left corner.
    const SIZE pic = BitmapSize(hPicture);
    if (pic.cx == w && pic.cy == h)
      m_face.Draw(mem, 0, 0, w, h, hPicture, kKeyColour);
    else
      DrawTransparentBitmap(mem, 0, 0, w, h, hPicture, 0, 0, kKeyColour, nullptr);
    return;
  }
  HGDIOBJ oldFont = m_pTextFont ? SelectObject(mem, m_pTextFont->GetSafeHandle()) : nullptr;
  BITMAP bm{};
  ::GetObject(hPicture, sizeof bm, &bm);
  // A top-down picture's negative height turns it over: drawn as it is.
  if (bm.bmHeight > 0)
    m_face.Draw(mem, 0, 0, w, h, hPicture, kKeyColour);
  else
    StretchTransparentBitmap(mem, 0, 0, w, h, hPicture, 0, 0, bm.bmWidth, bm.bmHeight, kKeyColour, nullptr);
  SetBkMode(mem, TRANSPARENT);
  CString caption;
  GetWindowText(caption);
  RECT text{0, 0, w, h};
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // A disabled caption is drawn twice: in white, then one pixel up and to the left in the disabled
  // colour, which gives an engraved look.
  if (itemState & ODS_DISABLED) {
    ::SetTextColor(mem, 0xFFFFFF);
    ::DrawText(mem, caption, caption.GetLength(), &text, format);
    OffsetRect(&text, -1, -1);
    ::SetTextColor(mem, m_crDisabled);
  } else if ((itemState & ODS_SELECTED) || m_bHot) {
    ::SetTextColor(mem, m_crHot);
  } else {
    ::SetTextColor(mem, m_crNormal);
  }
  ::DrawText(mem, caption, caption.GetLength(), &text, format);
  if (oldFont) SelectObject(mem, oldFont);
}

void QVBitmapButton::DestroyToolTip() {
  if (!m_pToolTip) return;
  // The tooltip may have closed its window on its own hide timer; then only the object is left to
  // delete.
  if (m_pToolTip->GetSafeHwnd()) m_pToolTip->DestroyWindow();
  delete m_pToolTip;
  m_pToolTip = nullptr;
}

void QVBitmapButton::DestroyHelpBubble() {
  if (!m_pHelpBubble) return;
  if (m_pHelpBubble->GetSafeHwnd()) m_pHelpBubble->DestroyWindow();
  delete m_pHelpBubble;
  m_pHelpBubble = nullptr;
}

void QVBitmapButton::StopTipTimer() {
  if (HasWindow()) KillTimer(kTipTimer);
  // Clearing the flag lets the next move over the button start the delay again.
  m_bTipTimer = 0;
}

void QVBitmapButton::StopHelpTimer() {
  if (HasWindow()) KillTimer(kHelpTimer);
  m_bHelpTimer = 0;
}

void QVBitmapButton::OnMouseMove(UINT nFlags, CPoint point) {
  OnRollover(point);
  CBitmapButton::OnMouseMove(nFlags, point);
}

void QVBitmapButton::OnRollover(CPoint point) {
  if (!IsWindowEnabled()) return;
  // Repeated on every move, so that moves outside the button still arrive here and its leaving is
  // noticed.
  SetCapture();
  if (m_rcHit.IsRectEmpty()) {
    GetWindowRect(&m_rcHit);
    ScreenToClient(&m_rcHit);
  }
  bool inside = m_rgn.GetSafeHandle() ? m_rgn.PtInRegion(point) != FALSE : m_rcHit.PtInRect(point) != FALSE;
  CPoint screen = point;
  ClientToScreen(&screen);
  // With the capture held, moves arrive even when another window covers the button; such a point
  // counts as outside.
  const bool underMe = ::WindowFromPoint(screen) == m_hWnd;
  const bool over = inside && underMe;

  // While pushed, the button leaves m_bHot alone and handles only the tooltip. The capture stays
  // as long as the left button is down, so that its release still arrives here.
  if (GetState() & BST_PUSHED) {
    if (over) {
      if (!m_bTipTimer) {
        SetTimer(kTipTimer, kTipDelay, nullptr);
        m_bTipTimer = 1;
      }
      return;
    }
    StopTipTimer();
    DestroyToolTip();
    if (!m_bLButtonDown) ReleaseCapture();
    return;
  }

  if (over) {
    // Either the tooltip or the help bubble is started, never both on the same move: the bubble
    // needs the option switched on and a help text.
    if (!HelpBubblesOn() || m_strHelp.IsEmpty()) {
      if (!m_bTipTimer) {
        SetTimer(kTipTimer, kTipDelay, nullptr);
        m_bTipTimer = 1;
      }
    } else if (!m_bHelpTimer) {
      SetTimer(kHelpTimer, kHelpDelay, nullptr);
      m_bHelpTimer = 1;
    }
    if (!m_bHot) {
      m_bHot = 1;
      Invalidate(FALSE);
      UpdateWindow();
    }
    return;
  }

  StopTipTimer();
  DestroyToolTip();
  StopHelpTimer();
  DestroyHelpBubble();
  if ((GetState() & BST_FOCUS) || m_bHot) {
    if (m_bHot) {
      // Cleared before the capture is released, because ReleaseCapture calls OnCaptureChanged at
      // once, which would otherwise repaint and clean up a second time.
      m_bHot = 0;
      Invalidate(FALSE);
      UpdateWindow();
    }
    if (!m_bLButtonDown) ReleaseCapture();
  }
}

bool QVBitmapButton::CursorInside() const {
  POINT p{};
  ::GetCursorPos(&p);
  if (m_rgn.GetSafeHandle()) {
    POINT c = p;
    ScreenToClient(&c);
    return m_rgn.PtInRegion(c) != FALSE;
  }
  CRect window;
  GetWindowRect(&window);
  return window.PtInRect(p) != FALSE;
}

void QVBitmapButton::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTipTimer) {
    // Each delay fires once. The flag stays set while the pointer is inside, so a tooltip that
    // closed itself does not come back until the pointer has left the button.
    KillTimer(kTipTimer);
    if (!CursorInside()) {
      m_bTipTimer = 0;
      return;
    }
    // GetAsyncKeyState also sees a press that began outside this button; its top bit, 0x8000,
    // means the key is down now.
    const bool leftUp = !m_bLButtonDown && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    if (!m_pToolTip && !m_strToolTip.IsEmpty() && leftUp) {
      m_pToolTip = new CQVToolTip(0);
      m_pToolTip->Create(m_strToolTip, nullptr);
      // Font and colours can follow Create because the tooltip measures and draws its text only
      // when it handles its first WM_PAINT.
      if (m_pToolTipFont) m_pToolTip->SetFont(m_pToolTipFont);
      m_pToolTip->SetBkColor(m_crTipBack);
      m_pToolTip->SetTextColor(m_crTipText);
      if (m_pToolTip->GetSafeHwnd()) {
        CRect button, tip;
        GetWindowRect(&button);
        m_pToolTip->GetWindowRect(&tip);
        m_pToolTip->SetWindowPos(nullptr, button.left + (button.Width() - tip.Width()) / 2, button.bottom + 4, 0, 0,
                                 SWP_NOSIZE | SWP_SHOWWINDOW);
      }
    }
  } else if (nIDEvent == kHelpTimer) {
    KillTimer(kHelpTimer);
    POINT p{};
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    CRect client;
    GetClientRect(&client);
    // The bubble tests the whole client rectangle, not the region. A cleared flag lets a later
    // move start the delay again.
    if (!client.PtInRect(p)) {
      m_bHelpTimer = 0;
    } else if (!m_pHelpBubble) {
      m_pHelpBubble = new CQVToolTip(0);
      m_pHelpBubble->Create(m_strHelp, nullptr);
    }
  } else {
    CBitmapButton::OnTimer(nIDEvent);
  }
}

void QVBitmapButton::OnLButtonDown(UINT nFlags, CPoint point) {
  // Set before anything else, since the other handlers give the capture back only while this flag
  // is 0.
  m_bLButtonDown = 1;
  SetCapture();
  StopTipTimer();
  StopHelpTimer();
  DestroyToolTip();
  DestroyHelpBubble();
  CBitmapButton::OnLButtonDown(nFlags, point);
}

void QVBitmapButton::OnLButtonUp(UINT nFlags, CPoint point) {
  // The flag is still set during this call, so OnCaptureChanged, which runs inside it, does not
  // release the capture again.
  ReleaseCapture();
  m_bLButtonDown = 0;
  CBitmapButton::OnLButtonUp(nFlags, point);
}

// The button's own capture handling is not run: the button releases the
// capture itself before the default handling of the button-up, which must
// still see the press and send the click.
void QVBitmapButton::OnCaptureChanged(CWnd* pWnd) {
  // SetCapture on every move also reports a change to this same window, which must not put the
  // light out; only a loss to another window or to none does.
  if ((!pWnd || pWnd->GetSafeHwnd() != m_hWnd) && m_bHot) {
    m_bHot = 0;
    Invalidate(FALSE);
    UpdateWindow();
    if (!m_bLButtonDown) ReleaseCapture();
    StopTipTimer();
    DestroyToolTip();
  }
}

// Nothing is erased, which avoids flicker; DrawItem covers the area with one copy from its
// off-screen bitmap.
BOOL QVBitmapButton::OnEraseBkgnd(CDC*) { return TRUE; }
