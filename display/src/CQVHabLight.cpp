// The light viewer's window: creation, skin, caption and close button,
// painting, sizing, commands, the legend band and the legend panel. The
// display roads are in CQVHabLightDisplay.cpp.

#include "display/CQVHabLight.h"

#include <algorithm>
#include <memory>

#include "QVRendererText.h"
#include "com/comptr.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRef.h"
#include "imaging/TransparentBitmap.h"
#include "interfaces/IQVHabilleur.h"
#include "mfc/CPaintDC.h"
#include "navcontrols/CQVResultList.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTextTypes.h"

namespace {

// The legend button in the tool band (right of copy and print).
const CRect kLegendButtonRect(64, 1, 144, 21);
constexpr UINT kIdsCopy = 61441, kIdsPrint = 61442, kIdsLegend = 61408;
// The panel's second heading shares string 61408 with the legend button.
constexpr UINT kIdsLegendHeading = 61407, kIdsLegendHeading2 = 61408;

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

void CreateWindowFont(CFont& font, int weight) {
  // A negative height asks for a character height of 12 rather than a cell height. Weight 400 is
  // normal and 700 bold.
  font.CreateFont(-12, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 3, 2, 4, 18, "News Gothic MT");
}

// Sets an engine's font from a CFont.
void GiveFont(CQVTextEngine& engine, CFont& font) {
  // The descriptor carries the face name as a BSTR, which is freed here once the engine has been
  // given the font.
  LOGFONT lf{};
  font.GetLogFont(&lf);
  QV_FONTDESC desc = QVFontDescFromLogFont(lf);
  engine.SetFont(desc);
  SysFreeString(desc.bstrFaceName);
}

}  // namespace

CQVHabLight::CQVHabLight() : m_pDocRef(new CQVDocRef), m_pCaptionEngine(new CQVTextEngine(nullptr, FALSE)), m_pFont(new CFont) {
  // Registered message numbers are zero until RegisterCommonMessages has run; WindowProc depends
  // on them.
  if (!WM_SETLOADLEGEND || !V2_ISREADY) RegisterCommonMessages();
  m_imlClose.Create(11, 10, ILC_COLOR24 | ILC_MASK, 4, 2);
  CreateWindowFont(*m_pFont, 400);
}

CQVHabLight::~CQVHabLight() {
  // The window goes first, so that OnDestroy still finds the members it uses. It clears
  // m_pLegendList, which makes the delete below a harmless one on null. The skin is not deleted:
  // it belongs to the caller and must outlive its use here.
  if (GetSafeHwnd()) DestroyWindow();
  ReleaseRenderer();
  delete m_pLegendList;
  delete m_pFont;
  delete m_pDocRef;
  if (m_hCaption) ::DeleteObject(m_hCaption);
  if (m_hToolBand) ::DeleteObject(m_hToolBand);
  delete m_pCaptionEngine;
}

BOOL CQVHabLight::Create(CWnd* parent, CQVSkin* skin) {
  // The skin is set before the window exists, so SetSkin only loads pictures and colours; OnCreate
  // then dresses the tool buttons.
  SetSkin(skin);
  CRect rect(100, 100, 800, 800);
  if (parent && parent->GetSafeHwnd()) {
    CRect client;
    parent->GetClientRect(&client);
    const int width = client.Width() * 85 / 100;
    // The parent's size counts only when 85 percent of its width exceeds 700. A client area of
    // 1000 by 600 gives 850 by 510; one 800 wide would give 680, so the default 700 by 700 stays.
    if (width > 700) rect.SetRect(0, 0, width, client.Height() * 85 / 100);
    m_hParent = parent->GetSafeHwnd();
  }
  return CreateEx(WS_EX_TOOLWINDOW, nullptr, "HabLight", 0x82C40000, rect.left, rect.top, rect.Width(), rect.Height(),
                  m_hParent, nullptr);
}

BOOL CQVHabLight::PreCreateWindow(CREATESTRUCT& cs) {
  // A change of width or height repaints the whole client area, which the bands need because they
  // are placed from its edges.
  cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  return CWnd::PreCreateWindow(cs);
}

// Takes over a skin, or none: with null the pictures are dropped and painting falls back to a
// default CQVSkin. Can be called before or after the window is created.
void CQVHabLight::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  // The old bitmaps are freed and their handles cleared first, so a null skin leaves no stale
  // handle for the painting code.
  for (HBITMAP* b : {&m_hCaption, &m_hToolBand}) {
    if (*b) ::DeleteObject(*b);
    *b = nullptr;
  }
  if (skin) {
    const CString folder = skin->GetFolder();
    // A picture that fails to load leaves a null handle, and PaintCaption then fills the caption
    // with a plain colour. The tool band does the same in OnPaint.
    m_hCaption = static_cast<HBITMAP>(::LoadImage(nullptr, folder + "SKIN_BKG_CAPTION.bmp", IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    m_hToolBand = static_cast<HBITMAP>(::LoadImage(nullptr, folder + "SKIN_BKG_TOOLBAR.bmp", IMAGE_BITMAP, 0, 0,
                                                   LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (GetSafeHwnd()) {
      for (QVBitmapButton* b : {&m_btnOpenInView, &m_btnClose})
        if (b->GetSafeHwnd()) SkinTextButton(*b);
      SkinToolButtons(TRUE);
      if (m_btnLegend.GetSafeHwnd()) SkinTextButton(m_btnLegend);
    }
    // Emptying the list keeps the images of two skins from piling up. If the new picture is
    // missing the list stays empty and no close button is drawn.
    m_imlClose.Remove(-1);
    if (HBITMAP close = static_cast<HBITMAP>(::LoadImage(nullptr, folder + "btnSmQuit.bmp", IMAGE_BITMAP, 0, 0,
                                                         LR_CREATEDIBSECTION | LR_LOADFROMFILE))) {
      // Magenta pixels become transparent. The image list keeps its own copy, so the loaded bitmap
      // is deleted at once.
      ImageList_AddMasked(m_imlClose.GetSafeHandle(), close, kMagenta);
      ::DeleteObject(close);
    }
    const COLORREF text = skin->GetColor(SKIN_TEXT_CAPTION_COLOR);
    m_pCaptionEngine->SetTextColor(GetRValue(text), GetGValue(text), GetBValue(text));
    CFont bold;
    CreateWindowFont(bold, 700);
    GiveFont(*m_pCaptionEngine, bold);
  }
  BITMAP bm{};
  // Without a caption picture the size is 0 by 0. PaintCaption uses it as the source size when it
  // stretches the picture.
  m_szCaption = (m_hCaption && ::GetObject(m_hCaption, sizeof(bm), &bm)) ? CSize(bm.bmWidth, std::abs(bm.bmHeight))
                                                                          : CSize(0, 0);
  GiveSkinFolder();
  if (GetSafeHwnd()) {
    // This redraw covers the client area and the children only; the caption lies outside it and is
    // painted by its own call.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PaintCaption();
  }
}

void CQVHabLight::SkinTextButton(QVBitmapButton& button) {
  button.SetSkin(m_pSkin);
  button.UpdateSkin(0, "", "", "", "", 0x797979, 0);
}

// Each button loads four pictures named from its family: "btcopy.bmp", "btcopysel.bmp",
// "btcopyroll.bmp" and "btcopydis.bmp". The flag chooses whether the print button's outline comes
// from "btimpr.bmp" or "btimp.bmp"; OnCreate passes FALSE, SetSkin TRUE.
void CQVHabLight::SkinToolButtons(BOOL shapeFromPrintPicture) {
  if (!m_pSkin) return;
  const CString folder = m_pSkin->GetFolder();
  const struct {
    QVBitmapButton& button;
    const char* family;
    const char* shape;
  } tools[] = {{m_btnCopy, "btcopy", "btcopy"}, {m_btnPrint, "btimp", shapeFromPrintPicture ? "btimpr" : "btimp"}};
  for (const auto& t : tools) {
    if (!t.button.GetSafeHwnd()) continue;
    const CString f = folder + t.family;
    t.button.SetSkin(m_pSkin);
    t.button.LoadStateBitmaps(f + ".bmp", f + "sel.bmp", f + "roll.bmp", f + "dis.bmp");
    t.button.SetShapeFromBitmap(folder + t.shape + ".bmp", kMagenta);
    t.button.SetToolTipColors(m_pSkin->GetColor(SKIN_TEXT_CONTROL_COLOR), m_pSkin->GetColor(SKIN_BKG_CONTROL_COLOR), m_pSkin->GetColor(SKIN_LINE_CONTROL_COLOR));
  }
}

void CQVHabLight::SetBrowserObject(IQVViewerAutomation* browser) {
  // A null argument is ignored and leaves the earlier object in place.
  if (browser) m_pBrowser = browser;
}

void CQVHabLight::InheritCapabilities(BOOL soundGiven, BOOL exclusive) {
  // The rule is 1 when no sound is given, whatever the second flag says; with sound it is -1 if
  // exclusive and 0 if not.
  m_nSoundRule = !soundGiven ? 1 : exclusive ? -1 : 0;
}

// Only stores the texts; the band is measured and shown when WM_SETLOADLEGEND arrives. Everything
// up to the first bar of the target is dropped: "A12|Rivers" gives "Rivers", and a text without a
// bar is kept whole. Null gives an empty legend.
void CQVHabLight::SetLegend(BSTR target, BSTR legend) {
  const CString t = target ? CString(target, static_cast<int>(SysStringLen(target))) : CString();
  const int bar = t.Find('|');
  m_strLegend = bar >= 0 ? t.Mid(bar + 1) : t;
  m_strLegend2 = legend ? CString(legend, static_cast<int>(SysStringLen(legend))) : CString();
}

void CQVHabLight::ApplyDisplayOptions() {
  if (m_pHabilleur) m_pHabilleur->RefreshOptions();
}

void CQVHabLight::ReleaseRenderer() {
  if (!m_pHabilleur) return;
  IQVHabilleur* renderer = m_pHabilleur;
  // The member is cleared before the release, so a message handled during Release finds no
  // renderer to call.
  m_pHabilleur = nullptr;
  renderer->Release();
}

HWND CQVHabLight::RendererWindow() const {
  if (!m_hWnd || !m_pHabilleur) return nullptr;
  // The renderer's window is the child that is none of the viewer's own.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A new child window of the viewer must be added to this list, or it would be taken for the
    // renderer's. Buttons not yet created have null handles and match no child.
    if (child == m_btnCopy.m_hWnd || child == m_btnPrint.m_hWnd || child == m_btnLegend.m_hWnd ||
        child == m_btnOpenInView.m_hWnd || child == m_btnClose.m_hWnd ||
        (m_pLegendList && child == m_pLegendList->m_hWnd))
      continue;
    return child;
  }
  return nullptr;
}

// Takes screen coordinates and ignores a wheel turned outside the client area. While the legend
// panel is shown its list gets the wheel alone; otherwise it goes to the direct children.
void CQVHabLight::RouteMouseWheel(WORD keys, short delta, int x, int y) {
  if (!m_pHabilleur || !GetSafeHwnd()) return;
  POINT pt{x, y};
  ScreenToClient(&pt);
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(pt)) return;
  if (m_bLegendShown && m_pLegendList && m_pLegendList->GetSafeHwnd()) {
    m_pLegendList->HandleMouseWheel(keys, delta, x, y);
    return;
  }
  // Rebuilt in the layout of WM_MOUSEWHEEL: keys in the low word, delta in the high word, and the
  // position still in screen coordinates.
  const WPARAM wParam = MAKEWPARAM(keys, static_cast<WORD>(delta));
  const LPARAM lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_MOUSEWHEEL, wParam, lParam);
}

// ---- Window ----

LRESULT CQVHabLight::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A message number that is still zero would equal WM_NULL, so message zero is kept out of both
  // comparisons.
  if (message && message == WM_SETLOADLEGEND) return OnLoadLegend();
  if (message && message == MSWHEEL_ROLLMSG) {
    // The registered message packs keys high and delta low, the reverse of WM_MOUSEWHEEL. The
    // casts to short keep the sign of a backward turn and of positions left of or above the main
    // screen.
    RouteMouseWheel(HIWORD(wParam), static_cast<short>(LOWORD(wParam)), static_cast<short>(LOWORD(lParam)),
                    static_cast<short>(HIWORD(lParam)));
    return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int CQVHabLight::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  const DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  const CRect copy(8, 0, 22, 22);
  CRect print = copy;
  // Copy spans 8 to 22 and print, moved by 30, spans 38 to 52, which leaves the legend button free
  // to start at 64.
  print.OffsetRect(30, 0);
  const struct {
    QVBitmapButton& button;
    UINT id, text;
    CRect rect;
  } tools[] = {{m_btnCopy, kCopy, kIdsCopy, copy}, {m_btnPrint, kPrint, kIdsPrint, print}};
  for (const auto& t : tools) {
    const CString text = LoadText(t.text);
    // A button that cannot be created is passed over and the window still opens; SkinToolButtons
    // skips it too.
    if (!t.button.Create(text, style, t.rect, this, t.id)) continue;
    t.button.SetToolTipText(text);
  }
  SkinToolButtons(FALSE);
  return 0;
}

void CQVHabLight::OnDestroy() {
  // The list is destroyed and its pointer cleared while the viewer's window still exists, so
  // neither the destructor nor ToggleLegendPanel meets a dead object.
  if (m_pLegendList) {
    if (m_pLegendList->GetSafeHwnd()) m_pLegendList->DestroyWindow();
    delete m_pLegendList;
    m_pLegendList = nullptr;
  }
  CWnd::OnDestroy();
}

// Reports the background as erased without touching it: OnPaint fills the bands itself, and
// erasing first would make them flicker.
BOOL CQVHabLight::OnEraseBkgnd(CDC*) { return TRUE; }

void CQVHabLight::OnPaint() {
  CPaintDC dc(this);
  std::unique_ptr<CQVSkin> fallback;
  const CQVSkin* skin = m_pSkin;
  // Without a skin a temporary default one supplies the colours for this paint only.
  if (!skin) {
    fallback = std::make_unique<CQVSkin>();
    skin = fallback.get();
  }
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  // Tool band.
  dc.FillSolidRect(0, 0, w, kToolBand, skin->GetColor(SKIN_BORDER5_COLOR));
  if (m_hToolBand) {
    CDC mem;
    BITMAP bm{};
    if (mem.CreateCompatibleDC(&dc) && ::GetObject(m_hToolBand, sizeof(bm), &bm)) {
      HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), m_hToolBand);
      dc.SetStretchBltMode(COLORONCOLOR);
      dc.StretchBlt(0, 1, w, 20, &mem, 0, 0, bm.bmWidth, std::abs(bm.bmHeight), SRCCOPY);
      ::SelectObject(mem.GetSafeHdc(), old);
    }
  }
  // The two edge lines come after the picture, so that stretching it cannot cover them.
  dc.FillSolidRect(0, 0, w, 1, skin->GetColor(SKIN_BORDER2_COLOR));
  dc.FillSolidRect(0, kToolBand - 1, w, 1, skin->GetColor(SKIN_BORDER4_COLOR));
  // The middle is filled only while there is no renderer; otherwise the renderer's window is there
  // to paint it.
  if (!m_pHabilleur) dc.FillSolidRect(0, kToolBand, w, std::max(0, h - kToolBand), skin->GetColor(SKIN_BKG_HAB_COLOR));
  // The legend panel's frame.
  if (m_bLegendShown) {
    // The frame hangs under the legend button and is visible because ApplyRendererRegion cuts the
    // same area out of the renderer's window.
    const int x = PanelLeft();
    CRect frame(x, kToolBand, x + kPanelWidth, kToolBand + kPanelHeight);
    dc.FillSolidRect(&frame, skin->GetColor(SKIN_BORDER5_COLOR));
    dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER1_COLOR), skin->GetColor(SKIN_BORDER3_COLOR));
    // The second bevel lies one pixel outside the first, and the third another eight pixels
    // further out, nine from the panel's edge.
    frame.InflateRect(1, 1);
    dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER2_COLOR), skin->GetColor(SKIN_BORDER4_COLOR));
    frame.InflateRect(8, 8);
    dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER4_COLOR), skin->GetColor(SKIN_BORDER2_COLOR));
  }
  // Legend band.
  const CRect band(0, h - m_nLegendHeight, w, h);
  dc.FillSolidRect(&band, skin->GetColor(SKIN_BORDER5_COLOR));
  if (m_bNotWordRenderer && !m_strLegend.IsEmpty()) {
    CQVTextEngine engine(dc.GetSafeHdc(), FALSE);
    GiveFont(engine, *m_pFont);
    engine.SetText(m_strLegend);
    // The 65 pixels kept free at the right must match the width OnLoadLegend measures with, or the
    // lines would break differently from the height reserved for them. The engine's calls return 0
    // on success; the text is drawn only if both succeed.
    if (engine.SetRect(band.left, band.top, std::max(band.left + 1, band.right - 65), band.bottom) == 0 &&
        engine.Layout(dc.GetSafeHdc()) == 0)
      engine.Draw(dc.GetSafeHdc());
  }
  if (m_bFirstPaint) {
    m_bFirstPaint = 0;
    PaintCaption();
  }
}

void CQVHabLight::OnNcPaint() { PaintCaption(); }

BOOL CQVHabLight::OnNcActivate(BOOL) {
  // The base class is not called, since it would draw the system's own caption over this one.
  // Returning TRUE lets the change of activation go ahead.
  PaintCaption();
  return TRUE;
}

// Draws caption, title, border and close button, and also sets m_rcClose, on which OnCaptionClose
// relies. All positions count from the window's top left corner, not the client area's.
void CQVHabLight::PaintCaption() {
  if (!m_hWnd) return;
  NONCLIENTMETRICS ncm{};
  ncm.cbSize = sizeof(ncm);
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  const int d = ::GetSystemMetrics(SM_CYFRAME);
  const int sm = ncm.iSmCaptionHeight;
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width(), H = window.Height();
  const CRect caption(0, 0, W, sm + ncm.iBorderWidth + d);
  // With a small caption of 17, a frame of 4, a border of 1 and a window 800 wide, the caption is
  // 22 high and the button 15 by 13, from (779, 6) to (794, 19).
  const int bw = sm - d / 2, bh = sm - d;
  const int left = caption.right - d - d / 2 - bw, top = caption.top + d + d / 2;
  m_rcClose.SetRect(left, top, left + bw, top + bh);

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
      HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), m_hCaption);
      dc.SetStretchBltMode(COLORONCOLOR);
      dc.StretchBlt(caption.left, caption.top, caption.Width(), caption.Height(), &mem, 0, 0, m_szCaption.cx,
                    m_szCaption.cy, SRCCOPY);
      ::SelectObject(mem.GetSafeHdc(), old);
    }
  } else {
    dc.FillSolidRect(&caption, skin->GetColor(SKIN_BKG_CAPTION_COLOR));
  }
  if (!m_strCaption.IsEmpty()) {
    QVRendererText markup(m_strCaption);
    m_pCaptionEngine->DrawMarkup(dc.GetSafeHdc(), markup, 10, 4, m_rcClose.left - 10, caption.Height());
  }
  // The border is four nested rings of one pixel: two bevelled ones outside and two plain ones
  // inside.
  CRect frame(0, 0, W, H);
  dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER1_COLOR), skin->GetColor(SKIN_BORDER3_COLOR));
  frame.DeflateRect(1, 1);
  dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER2_COLOR), skin->GetColor(SKIN_BORDER4_COLOR));
  for (int i = 0; i < 2; ++i) {
    frame.DeflateRect(1, 1);
    dc.Draw3dRect(&frame, skin->GetColor(SKIN_BORDER5_COLOR), skin->GetColor(SKIN_BORDER5_COLOR));
  }
  dc.FillSolidRect(4, caption.bottom - 1, std::max(0, W - 8), 1, skin->GetColor(SKIN_BORDER4_COLOR));
  // The close state is also the index of the image, so the count is checked first; an empty list
  // draws nothing.
  if (m_imlClose.GetImageCount() > m_nCloseState)
    m_imlClose.Draw(&dc, m_nCloseState, m_rcClose.TopLeft(), ILD_TRANSPARENT);
}

// Only tests whether a screen point is on the close button; it closes nothing. The point is moved
// to window coordinates, those of m_rcClose.
BOOL CQVHabLight::OnCaptionClose(CPoint screen) const {
  CRect window;
  GetWindowRect(&window);
  screen.Offset(-window.left, -window.top);
  return m_rcClose.PtInRect(screen);
}

void CQVHabLight::SetCloseState(int state) {
  // OnNcHitTest calls this at each mouse move, so an unchanged state must not cause a redraw.
  if (m_nCloseState == state) return;
  m_nCloseState = state;
  if (m_hWnd) RedrawWindow(&m_rcClose, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

// Claims the button's area as HTSYSMENU, so that clicks there arrive as non-client messages.
// Moving off the button resets the state to 0, which cancels a press: returning with the mouse
// still down and releasing does not close.
LRESULT CQVHabLight::OnNcHitTest(CPoint point) {
  if (OnCaptionClose(point)) {
    if (::GetAsyncKeyState(VK_LBUTTON) < 0 && m_nCloseState != 2) SetCloseState(0);
    return HTSYSMENU;
  }
  SetCloseState(0);
  return CWnd::OnNcHitTest(point);
}

void CQVHabLight::OnNcLButtonDown(UINT hitTest, CPoint point) {
  if (OnCaptionClose(point)) {
    SetCloseState(2);
    return;  // no system menu
  }
  CWnd::OnNcLButtonDown(hitTest, point);
}

void CQVHabLight::OnNcLButtonUp(UINT hitTest, CPoint point) {
  // Closing needs both halves of the click: state 2 set by the press and the release on the
  // button. The state is reset before Notify, because the object may be gone afterwards.
  if (OnCaptionClose(point) && m_nCloseState == 2) {
    SetCloseState(0);
    Notify(kClosed);  // the frame may destroy the viewer: nothing after this
    return;
  }
  CWnd::OnNcLButtonUp(hitTest, point);
}

void CQVHabLight::OnSetFocus(CWnd*) {
  // Focus goes on to the renderer's window, or to the first child when there is none; without
  // children the viewer keeps it.
  HWND target = RendererWindow();
  if (!target) target = ::GetWindow(m_hWnd, GW_CHILD);
  if (target) ::SetFocus(target);
}

void CQVHabLight::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  PlaceTextButtons(cx, cy);
  if (m_pHabilleur) {
    // The renderer gets the full width and the height left between the tool band and the legend
    // band.
    SHORT x = 0, y = kToolBand, w = QVRendererExtent(cx), h = QVRendererExtent(cy - m_nLegendHeight - kToolBand);
    m_pHabilleur->ResizeWindow(&x, &y, &w, &h);
    m_pHabilleur->UpdateLayout();
  }
  // The cut-out region was built from the renderer's former size, so it is made again after the
  // resize.
  if (m_bLegendShown) ApplyRendererRegion();
}

void CQVHabLight::OnSizing(UINT side, LPRECT rect) {
  CWnd::OnSizing(side, rect);
  if (!rect) return;
  const bool left = side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT;
  const bool top = side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT;
  // The edge being dragged is the one that moves. With right at 500, a width of 250 set while
  // dragging the left side puts left at 250; while dragging another side the left edge stays.
  auto setWidth = [&](LONG w) { (left ? rect->left = rect->right - w : rect->right = rect->left + w); };
  auto setHeight = [&](LONG h) { (top ? rect->top = rect->bottom - h : rect->bottom = rect->top + h); };
  if (m_pHabilleur) {
    LONG cx = 0, cy = 0;
    m_pHabilleur->GetPreferredSize(&cx, &cy);
    // A width of -1 is a signal, not a size: the second call is the one that fetches the
    // measurements.
    if (cx == -1) {
      // A renderer of fixed size: the window keeps to it.
      m_pHabilleur->GetPreferredSize(&cx, &cy);
      cx = std::max<LONG>(cx, kMinRenderer);
      // A renderer of 400 by 300, if 400 is not below kMinRenderer, holds the window at 430 by 395
      // whichever edge is dragged.
      setWidth(cx + 30);
      setHeight(std::max<LONG>(cy, 0) + 95);
    } else {
      // Here the preferred size is only a lower limit: 400 by 300 allows no less than 408 by 373.
      if (rect->right - rect->left < std::max<LONG>(cx, kMinRenderer) + 8) setWidth(std::max<LONG>(cx, kMinRenderer) + 8);
      if (rect->bottom - rect->top < std::max<LONG>(cy, 0) + 73) setHeight(std::max<LONG>(cy, 0) + 73);
    }
  }
  // The upper limit comes last and so wins over the renderer's wishes. A window cut down to it is
  // also moved to coordinate 0.
  const int maxW = ::GetSystemMetrics(SM_CXMAXIMIZED), maxH = ::GetSystemMetrics(SM_CYMAXIMIZED);
  if (rect->right - rect->left > maxW) {
    rect->left = 0;
    rect->right = maxW;
  }
  if (rect->bottom - rect->top > maxH) {
    rect->top = 0;
    rect->bottom = maxH;
  }
}

BOOL CQVHabLight::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Plain clicks and menu commands have a zero high word; other notifications and accelerators go
  // to the base class.
  if (HIWORD(wParam) != 0) return CWnd::OnCommand(wParam, lParam);
  if (id == kOpenInViewButton || id == kCloseButton) {
    // The frame may destroy the viewer: nothing after this.
    Notify(id == kOpenInViewButton ? kOpenInView : kClosed);
    return TRUE;
  }
  if (id >= kFirstForwarded && id <= kLastForwarded) {
    if (m_hParent && ::IsWindow(m_hParent)) {
      // The host is told which view the command is for before the command is posted, so the target
      // is in place when the parent handles it.
      if (IQVDisplayHost* host = GetDisplayHost()) host->SetCommandTarget("LIGHTHABVIEW");
      ::PostMessage(m_hParent, WM_COMMAND, id, reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, static_cast<int>(id))));
    }
    return TRUE;
  }
  if (id == kLegendPanel) {
    // The legend button exists only after a legend has been loaded; before that the command is
    // consumed without effect.
    if (m_btnLegend.GetSafeHwnd()) ToggleLegendPanel();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// ---- Legend ----

LRESULT CQVHabLight::OnLoadLegend() {
  // Measures the stored legend, adapts the window to it and creates the legend button when first
  // needed. Returns 1 in every case, even without a window.
  if (!GetSafeHwnd()) return 1;
  CRect client;
  GetClientRect(&client);
  // Stays -1 for an empty legend or a failed measurement, and the band then gets its minimum
  // height.
  int h = -1;
  if (!m_strLegend.IsEmpty()) {
    CClientDC dc(this);
    CQVTextEngine engine(dc.GetSafeHdc(), FALSE);
    GiveFont(engine, *m_pFont);
    engine.SetText(m_strLegend);
    const int top = client.bottom - kLegendMin;
    // The area reaches 200 below the client area, so that a legend longer than the present band
    // can be laid out and measured.
    if (engine.SetRect(0, top, std::max(1, static_cast<int>(client.Width()) - 65), client.bottom + 200) == 0 &&
        engine.Layout(dc.GetSafeHdc()) == 0) {
      int bottom = -1;
      // The bottom of the last line, from the top of the area.
      if (engine.GetPageBottom(&bottom) == 0 && bottom >= 0) h = bottom;
    }
  }
  // The band grows by what the new legend needs more than the band has, and
  // never shrinks below 50: a repeated legend leaves the window as it is.
  const int height = std::max(h, kLegendMin);
  // With a band of 50, a legend needing 80 makes the window 30 taller; the same legend again gives
  // 0, and a following one needing 60 gives -20.
  const int grow = height - m_nLegendHeight;
  // Stored before the window is resized, because OnSize subtracts it from the renderer's height.
  m_nLegendHeight = height;
  // The button is made once, with the first legend that has text, and stays when a later one is
  // empty.
  if (!m_btnLegend.GetSafeHwnd() && !m_strLegend.IsEmpty() &&
      m_btnLegend.Create(LoadText(kIdsLegend), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kLegendButtonRect, this,
                         kLegendPanel)) {
    m_btnLegend.SetTextFont(m_pFont);
    SkinTextButton(m_btnLegend);
  }
  CRect window;
  GetWindowRect(&window);
  // A real change of size brings OnSize through WM_SIZE. With no change that message would not
  // come, so OnSize is called directly to place the controls.
  if (grow != 0)
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
  else
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
  Invalidate(FALSE);
  return 1;
}

int CQVHabLight::PanelLeft() const {
  // Without a legend button the panel starts at the left edge.
  if (!m_btnLegend.GetSafeHwnd()) return 0;
  CRect r;
  m_btnLegend.GetWindowRect(&r);
  ScreenToClient(&r);
  return r.left;
}

// Cuts the panel's rectangle out of the renderer's window while the legend is shown, and gives the
// whole window back when it is not. Call it after m_bLegendShown has changed.
void CQVHabLight::ApplyRendererRegion() {
  HWND renderer = RendererWindow();
  if (!renderer) return;
  if (!m_bLegendShown) {
    ::SetWindowRgn(renderer, nullptr, TRUE);
    return;
  }
  RECT client{};
  ::GetClientRect(renderer, &client);
  // Regions count from the renderer's own corner. OnSize asks for that corner at (0, kToolBand),
  // so the viewer's x serves unchanged and the panel's top becomes 0.
  const int x = PanelLeft();
  HRGN all = ::CreateRectRgnIndirect(&client);
  HRGN panel = ::CreateRectRgn(x, 0, x + kPanelWidth, kPanelHeight);
  ::CombineRgn(all, all, panel, RGN_DIFF);
  ::DeleteObject(panel);
  // After a successful call the system owns the region and it must not be deleted; only a refused
  // one is freed here.
  if (!::SetWindowRgn(renderer, all, TRUE)) ::DeleteObject(all);
}

void CQVHabLight::ToggleLegendPanel() {
  // The flag changes first, since ApplyRendererRegion and OnPaint both read it.
  m_bLegendShown = !m_bLegendShown;
  m_btnLegend.SetState(m_bLegendShown);
  if (m_bLegendShown) {
    ApplyRendererRegion();
    // The list is built anew at each opening, so it shows the present skin and the latest texts
    // from SetLegend.
    if (m_pLegendList) {
      if (m_pLegendList->GetSafeHwnd()) m_pLegendList->DestroyWindow();
      delete m_pLegendList;
      m_pLegendList = nullptr;
    }
    const int x = PanelLeft();
    CRect rect(x, kToolBand, x + kPanelWidth, kToolBand + kPanelHeight);
    // The inset of 10 leaves the frame painted by OnPaint visible around the list.
    rect.DeflateRect(10, 10);
    m_pLegendList = new CQVResultList;
    if (m_pLegendList->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, this, kLegendListId)) {
      m_pLegendList->SetSkin(m_pSkin);
      // Headings appear only when there are two legends to tell apart: one legend makes a single
      // item, two make four.
      const bool second = !m_strLegend2.IsEmpty();
      if (second) m_pLegendList->AddItem(LoadText(kIdsLegendHeading), 4, 1, -1, nullptr);
      m_pLegendList->AddItem(m_strLegend, 3, 2, -1, nullptr);
      if (second) {
        m_pLegendList->AddItem(LoadText(kIdsLegendHeading2), 4, 1, -1, nullptr);
        m_pLegendList->AddItem(m_strLegend2, 3, 2, -1, nullptr);
      }
      m_pLegendList->Refresh();
    }
  } else {
    ApplyRendererRegion();
    // Closing only hides the list; the next opening or OnDestroy deletes it.
    if (m_pLegendList && m_pLegendList->GetSafeHwnd()) m_pLegendList->ShowWindow(SW_HIDE);
  }
  Invalidate(FALSE);
}

void CQVHabLight::SetCaptionText(const CString& text) {
  m_strCaption = text;
  // The caption is painted at once, as a changed member alone would trigger no repaint. Before
  // creation the text is just kept for the first paint.
  if (GetSafeHwnd()) PaintCaption();
}
