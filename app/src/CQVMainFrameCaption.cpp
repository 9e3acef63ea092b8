// The main frame's skinned caption (background, title, border and three
// buttons it tracks itself) and the application of a skin to every window.

#include "app/CQVMainFrame.h"
#include "shell/instance/QVInstance.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "display/CQVPopupFrame.h"
#include "imaging/TransparentBitmap.h"
#include "mfc/CPaintDC.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "skinchooser/CQVSkinChooserDialog.h"

namespace {
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 14;
// The presentation assistant is another program: a hung one must not hang
// the viewer, so it is told of a skin change with a time-out.
constexpr UINT kAssistantTimeoutMs = 1000;

// The caller owns the returned bitmap and must delete it. A missing or unreadable file gives null,
// which the callers accept. The DIB section keeps the file's own colours instead of converting
// them to the screen's format.
HBITMAP LoadDib(const CString& path) {
  return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// The list is emptied before the file is tried, so a missing strip leaves it empty and OnNcPaint
// then draws no such button. ImageList_AddMasked cuts the strip into images of the list's width,
// treats magenta as transparent and copies the pixels, which is why the strip can be deleted
// straight away.
void Refill(CImageList& list, const CString& path) {
  if (!list.GetSafeHandle()) return;
  ImageList_RemoveAll(list.GetSafeHandle());
  if (HBITMAP strip = LoadDib(path)) {
    ImageList_AddMasked(list.GetSafeHandle(), strip, kMagenta);
    ::DeleteObject(strip);
  }
}

// Takes ownership of the fresh bitmap and frees the one held before. A null fresh bitmap simply
// clears the member.
void Replace(HBITMAP& bitmap, HBITMAP fresh) {
  if (bitmap) ::DeleteObject(bitmap);
  bitmap = fresh;
}
}  // namespace

// The rectangles are measured from the window's top left corner, not from the client area or the
// screen. OnNcPaint and the mouse handlers share them, so they must be computed again whenever the
// window's width changes.
void CQVMainFrame::CalcCaptionButtons() {
  if (!GetSafeHwnd()) return;
  CRect window;
  GetWindowRect(&window);
  int frame = ::GetSystemMetrics(SM_CYFRAME);
  m_rcCaption = CRect(0, 0, window.Width(), ::GetSystemMetrics(SM_CYCAPTION) + frame);
  m_rcCaptionButtons = CRect(m_rcCaption.right - 80, m_rcCaption.top, m_rcCaption.right, m_rcCaption.bottom);
  int d = frame + 2;
  // With a window 800 wide and a frame of 4, d is 6 and Close spans 778 to 794. Maximize then
  // spans 760 to 776, after a gap of 2, and Minimize 744 to 760 with no gap.
  m_rcClose = CRect(CPoint(m_rcCaption.right - d - kButtonWidth, m_rcCaption.top + d), CSize(kButtonWidth, kButtonHeight));
  m_rcMaximize = m_rcClose;
  m_rcMaximize.OffsetRect(-(kButtonWidth + 2), 0);
  m_rcMinimize = m_rcMaximize;
  m_rcMinimize.OffsetRect(-kButtonWidth, 0);
}

// Paints the whole non-client area without calling the base class. The window DC has its origin at
// the window's corner, which matches the rectangles of CalcCaptionButtons.
void CQVMainFrame::OnNcPaint() {
  if (!GetSafeHwnd() || IsIconic()) return;
  CWindowDC dc(this);
  HDC hdc = dc.GetSafeHdc();
  if (m_hbmCaption) {
    HDC mem = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(mem, m_hbmCaption);
    int oldMode = ::SetStretchBltMode(hdc, COLORONCOLOR);
    ::StretchBlt(hdc, m_rcCaption.left, m_rcCaption.top, m_rcCaption.Width(), m_rcCaption.Height(), mem, 0, 0,
                 m_sizeCaption.cx, m_sizeCaption.cy, SRCCOPY);
    ::SetStretchBltMode(hdc, oldMode);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  } else {
    dc.FillSolidRect(&m_rcCaption, m_skin.GetColor(SKIN_BKG_CAPTION_COLOR));
  }
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = ::CreateFontIndirect(&metrics.lfCaptionFont);
  HGDIOBJ oldFont = ::SelectObject(hdc, font);
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, m_skin.GetColor(SKIN_TEXT_CAPTION_COLOR));
  CString title;
  GetWindowText(title);
  int height = m_rcCaption.Height();
  // The title sits in the bottom iCaptionHeight pixels of the caption and stops 10 pixels before
  // Minimize. The max keeps the top from going negative when the system caption is taller than
  // m_rcCaption.
  CRect text(10, std::max(0, height - metrics.iCaptionHeight), m_rcMinimize.left - 10, height);
  ::DrawText(hdc, title, title.GetLength(), &text, DT_BOTTOM | DT_SINGLELINE);
  ::SelectObject(hdc, oldFont);
  ::DeleteObject(font);
  CRect window;
  GetWindowRect(&window);
  CRect border(0, 0, window.Width(), window.Height());
  // Each pair holds the skin colour indexes of the top left and bottom right edges. The rectangle
  // shrinks by one pixel a turn, giving a border four pixels thick, drawn over the caption's
  // background.
  const int pairs[4][2] = {{0, 2}, {1, 3}, {4, 4}, {4, 4}};
  for (const auto& pair : pairs) {
    dc.Draw3dRect(&border, m_skin.GetColor(pair[0]), m_skin.GetColor(pair[1]));
    border.DeflateRect(1, 1);
  }
  if (m_imlClose.GetImageCount() > 0) m_imlClose.Draw(&dc, m_nCloseState, m_rcClose.TopLeft(), ILD_TRANSPARENT);
  // The strip holds two images for a maximized window, then two for a normal one. A pressed button
  // on a normal window therefore draws image 1 + 2 = 3.
  if (m_imlMaximize.GetImageCount() > 0)
    m_imlMaximize.Draw(&dc, IsZoomed() ? m_nMaximizeState : m_nMaximizeState + 2, m_rcMaximize.TopLeft(),
                       ILD_TRANSPARENT);
  if (m_imlMinimize.GetImageCount() > 0)
    m_imlMinimize.Draw(&dc, m_nMinimizeState, m_rcMinimize.TopLeft(), ILD_TRANSPARENT);
}

// The base handler is not called, because the default processing would draw the standard caption
// over the skinned one. Returning TRUE lets the activation change go ahead.
BOOL CQVMainFrame::OnNcActivate(BOOL) {
  SendMessage(WM_NCPAINT);
  return TRUE;
}

void CQVMainFrame::RedrawCaptionButtons() { RedrawWindow(&m_rcCaptionButtons, nullptr, RDW_INVALIDATE | RDW_FRAME); }

// OnNcHitTest calls this on each mouse move off the buttons, so it redraws only when a state
// really changed.
void CQVMainFrame::ResetCaptionButtons(BOOL redraw) {
  BOOL changed = m_nCloseState || m_nMinimizeState || m_nMaximizeState;
  m_nCloseState = m_nMinimizeState = m_nMaximizeState = 0;
  if (changed && redraw) RedrawCaptionButtons();
}

LRESULT CQVMainFrame::OnNcHitTest(CPoint point) {
  CRect window;
  GetWindowRect(&window);
  CPoint at(point.x - window.left, point.y - window.top);
  int* state = nullptr;
  LRESULT hit = 0;
  if (m_rcMaximize.PtInRect(at)) {
    state = &m_nMaximizeState;
    hit = HTMAXBUTTON;
  } else if (m_rcMinimize.PtInRect(at)) {
    state = &m_nMinimizeState;
    hit = HTMINBUTTON;
  } else if (m_rcClose.PtInRect(at)) {
    state = &m_nCloseState;
    hit = HTCLOSE;
  }
  if (state) {
    if ((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) && *state != 1) {
      *state = 0;
      RedrawCaptionButtons();
    }
    return hit;
  }
  // Moving off the buttons releases a pressed one, so dragging away before letting go cancels the
  // click.
  ResetCaptionButtons(TRUE);
  return CFrameWnd::OnNcHitTest(point);
}

// A press on a button is kept from the base class: the system would run its own tracking loop for
// it, and OnNcLButtonUp would not see the release.
void CQVMainFrame::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  CRect window;
  GetWindowRect(&window);
  CPoint at(point.x - window.left, point.y - window.top);
  int* state = m_rcMaximize.PtInRect(at)   ? &m_nMaximizeState
               : m_rcMinimize.PtInRect(at) ? &m_nMinimizeState
               : m_rcClose.PtInRect(at)    ? &m_nCloseState
                                           : nullptr;
  if (state) {
    if (*state != 1) {
      *state = 1;
      RedrawCaptionButtons();
    }
    return;
  }
  ResetCaptionButtons(TRUE);
  CFrameWnd::OnNcLButtonDown(nHitTest, point);
}

// A button acts only if the press began on it, that is, if its state is still 1. Pressing Close
// and releasing over Maximize just resets the states.
void CQVMainFrame::OnNcLButtonUp(UINT nHitTest, CPoint point) {
  CRect window;
  GetWindowRect(&window);
  CPoint at(point.x - window.left, point.y - window.top);
  if (m_rcMaximize.PtInRect(at) && m_nMaximizeState == 1) {
    // The state is cleared first, so the repaint that ShowWindow brings on already shows the
    // button released.
    m_nMaximizeState = 0;
    RedrawCaptionButtons();
    ShowWindow(IsZoomed() ? SW_RESTORE : SW_MAXIMIZE);
    return;
  }
  if (m_rcMinimize.PtInRect(at) && m_nMinimizeState == 1) {
    m_nMinimizeState = 0;
    RedrawCaptionButtons();
    ShowWindow(SW_MINIMIZE);
    return;
  }
  if (m_rcClose.PtInRect(at) && m_nCloseState == 1) {
    QuitWithConfirmation();
    return;
  }
  BOOL changed = m_nCloseState || m_nMinimizeState || m_nMaximizeState;
  ResetCaptionButtons(TRUE);
  CFrameWnd::OnNcLButtonUp(nHitTest, point);
  // When no state changed, the reset above drew nothing, so the frame is painted here, after the
  // base class has had its turn.
  if (!changed) SendMessage(WM_NCPAINT);
}

// OnNcPaint takes its colours from m_skin, not from the argument, so callers store the chosen skin
// in m_skin first.
void CQVMainFrame::LoadSkin(CQVSkin* skin) {
  // A null skin is a default one for this call only: the windows are
  // handed the frame's own skin, made the default, so none keeps a skin
  // that is deleted on return.
  CQVSkin* applied = skin;
  if (!skin) {
    m_skin = CQVSkin();
    applied = &m_skin;
  }
  CString folder = applied->GetFolder();
  // File names are appended directly, so the folder must end with a separator.
  Refill(m_imlMenuImages, folder + "btsommaires.bmp");
  m_wndMenuBar.SetImageList(&m_imlMenuImages);
  m_wndModeBar.SetImageList(&m_imlMenuImages);
  m_wndViewContainer.SetSkin(applied);
  m_wndMenuReBar.SetSkin(applied);
  m_wndSearchReBar.SetSkin(applied);
  m_wndMenuBar.SetSkin(applied);
  m_wndHistoryBar.SetSkin(applied);
  m_wndDocumentBar.SetSkin(applied);
  m_wndNavigationBar.SetSkin(applied);
  if (m_pLightViewer && m_pLightViewer->GetSafeHwnd() && m_pLightViewer->IsWindowVisible())
    m_pLightViewer->SetSkin(applied);
  if (m_pPopupFrame && m_pPopupFrame->GetSafeHwnd() && m_pPopupFrame->IsWindowVisible()) m_pPopupFrame->SetSkin(applied);
  Replace(m_hbmToolbarBack, LoadDib(folder + "SKIN_BKG_TOOLBAR.bmp"));
  Replace(m_hbmSearchBack, LoadDib(folder + "SKIN_BKG_SEARCH.bmp"));
  Replace(m_hbmTitleBack, LoadDib(folder + "SKIN_BKG_TITLE.bmp"));
  // Without a caption bitmap, OnNcPaint fills the caption with the skin's flat colour instead.
  Replace(m_hbmCaption, skin ? LoadDib(folder + "SKIN_BKG_CAPTION.bmp") : nullptr);
  m_sizeCaption = CSize(0, 0);
  if (m_hbmCaption) {
    BITMAP bm{};
    ::GetObject(m_hbmCaption, sizeof(bm), &bm);
    m_sizeCaption = CSize(bm.bmWidth, bm.bmHeight);
  }
  Refill(m_imlClose, folder + "btnQuit.bmp");
  Refill(m_imlMinimize, folder + "btnReduce.bmp");
  Refill(m_imlMaximize, folder + "btnMax.bmp");
  if (m_wndMenuReBar.GetSafeHwnd()) {
    for (UINT band = 0; band < 4; ++band) {
      REBARBANDINFOA info{};
      info.cbSize = sizeof(info);
      info.fMask = RBBIM_BACKGROUND;
      // A band keeps the bitmap's handle, not a copy, and Replace has deleted the former bitmap,
      // so the bands must get the new one here.
      info.hbmBack = m_hbmToolbarBack;
      m_wndMenuReBar.SendMessage(RB_SETBANDINFOA, band, reinterpret_cast<LPARAM>(&info));
    }
  }
  if (m_wndSearchReBar.GetSafeHwnd()) {
    REBARBANDINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = RBBIM_BACKGROUND;
    info.hbmBack = m_hbmSearchBack;
    m_wndSearchReBar.SendMessage(RB_SETBANDINFOA, 0, reinterpret_cast<LPARAM>(&info));
    // Only the mask changes, so the bitmap still in the structure is ignored for band 1.
    info.fMask = RBBIM_COLORS;
    info.clrFore = applied->GetColor(SKIN_BKG_TITLE_COLOR);
    info.clrBack = applied->GetColor(SKIN_BKG_TITLE_COLOR);
    m_wndSearchReBar.SendMessage(RB_SETBANDINFOA, 1, reinterpret_cast<LPARAM>(&info));
  }
  m_wndHistoryBar.SetSkin(applied);
  m_wndModeBar.SetSkin(applied);
  if (m_wndTitleBand.GetSafeHwnd()) m_wndTitleBand.SetSkin(applied);
  if (CQVStatusPane* pane = m_wndStatusBar.GetSafeHwnd() ? m_wndStatusBar.GetPaneStyle(0) : nullptr) {
    pane->SetColors(0x000000, 0xFFFFFF);
    pane->SetAltColors(applied->GetColor(SKIN_BORDER5_COLOR), applied->GetColor(SKIN_BORDER5_COLOR));
    m_wndStatusBar.Invalidate();
  }
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetSkin(applied);
  // The article export comes with its own part.
  if (HWND assistant = FindProgramWindow(QV_PROGRAM_TALKBOARD)) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(assistant, WM_USER_CHANGESKIN, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kAssistantTimeoutMs,
                          &ignored);
  }
  if (GetSafeHwnd()) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The first call repaints the client area and child windows at once; this one makes the frame
    // itself repaint.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  }
}

// If the key cannot be opened for writing, the name is not saved, but the skin still applies to
// the running program.
void CQVMainFrame::WriteSkinName() {
  COXRegistry options;
  if (options.Open(HKEY_LOCAL_MACHINE, CString(QV_KEY_PRODUCT) + "\\Options", KEY_READ | KEY_WRITE))
    options.SetStringValue("skin", m_skin.GetName());
}

void CQVMainFrame::OnSkinChooser() {
  if (m_pSkinChooser) {
    if (m_pSkinChooser->GetSafeHwnd()) m_pSkinChooser->DestroyWindow();
    delete m_pSkinChooser;
  }
  // The chooser is kept in a member while it is modal, so OnChangeSkin can reach it and apply a
  // selection before it closes. Cancelling does not undo a skin applied that way.
  m_pSkinChooser = new CQVSkinChooserDialog(136, &m_skin, this);
  m_pSkinChooser->SetSkin(&m_skin);
  if (m_pSkinChooser->DoModal() == IDOK) {
    m_pSkinChooser->GetSelectedSkin(m_skin);
    WriteSkinName();
    LoadSkin(&m_skin);
  }
  if (m_pSkinChooser->GetSafeHwnd()) m_pSkinChooser->DestroyWindow();
  delete m_pSkinChooser;
  m_pSkinChooser = nullptr;
}

void CQVMainFrame::OnChangeSkin() {
  if (!m_pSkinChooser || !m_pSkinChooser->GetSafeHwnd()) return;
  m_pSkinChooser->GetSelectedSkin(m_skin);
  m_pSkinChooser->SetSkin(&m_skin);
  WriteSkinName();
  LoadSkin(&m_skin);
}
