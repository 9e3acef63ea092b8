// CQVViewContainer: the central pane with the document view and the side
// panels of the navigation panes.
#include "display/CQVViewContainer.h"

#include <algorithm>
#include <cstring>

#include "imaging/TransparentBitmap.h"
#include "layout/sidepanel/CQVSidePanel.h"
#include "layout/base/CWndEx.h"
#include "navcontrols/CQVResultList.h"
#include "navcontrols/CQVTree.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

constexpr COLORREF kCaptionColour = RGB(255, 255, 255);
constexpr UINT kLeftTipOff = 62015, kLeftTipOn = 62016, kRightTipOff = 62017, kRightTipOn = 62018;
// The children whose notifications go on to the main frame: the plan tree,
// the results list and the associated-documents list.
constexpr UINT kTreeId = 145, kResultsId = 146, kAssocId = 147;

// An id without a string in the resources gives an empty text.
CString Text(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

CQVViewContainer::CQVViewContainer() {
  // The message id is 0 until it has been registered, so the registration runs here only when
  // nothing did it earlier.
  if (WM_USER_CHANGETITLE == 0) RegisterCommonMessages();
}

// The window goes first, while the object is still a whole CQVViewContainer and its own handlers
// still run. The panels are deleted in the body, before the members are destroyed, because they
// were given pointers to m_leftTips and m_rightTips.
CQVViewContainer::~CQVViewContainer() {
  if (m_hWnd) DestroyWindow();
  delete m_pLeftPanel;
  delete m_pRightPanel;
}

BOOL CQVViewContainer::PreCreateWindow(CREATESTRUCT& cs) {
  // A class name that is already set is kept. The class registered here has no background brush,
  // so the default erase does not fill the pane.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr,
                                       nullptr);
  return CWnd::PreCreateWindow(cs);
}

// The caller owns the result: OnCreate stores it in a member and the destructor deletes it. A new
// panel starts with the flush-retract flag set, which is the hidden state of SetSidePanelsShown.
CQVSidePanel* CQVViewContainer::CreatePanel(int side, BYTE bHoverOpen, int cx, int cy) {
  auto* panel = new CQVSidePanel(side, bHoverOpen, CRect(0, 0, 0, 0), SIDEPANEL_CLOSED, kMagenta, kCaptionColour);
  if (!panel->CreateEx(WS_EX_CONTROLPARENT, nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, cx, cy), this,
                       0)) {
    // Without its window the panel object is of no use, so it is deleted and the caller gets null.
    // OnCreate then goes on without that panel, which is why the other methods test the pointers.
    delete panel;
    return nullptr;
  }
  panel->SetFlushRetract(TRUE, FALSE);
  panel->SetSizeLimits(FALSE, 200, 150, -1, -1);
  return panel;
}

int CQVViewContainer::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_habView.Create(this, CRect(0, 0, 100, 100), kViewId);

  // The left panel opens under the pointer; the right one by its button.
  m_pLeftPanel = CreatePanel(SIDEPANEL_LEFT, 1, 250, 150);
  if (m_pLeftPanel) {
    m_pLeftPanel->SetSlideTiming(80, 500, 20, 1200);
    m_leftTips.SetTexts(Text(kLeftTipOff), Text(kLeftTipOn));
    // The initialiser sets the first slot only; further slots, if the panel has more buttons, are
    // null.
    CQVTipSource* const tips[CQVSidePanel::kButtons] = {&m_leftTips};
    m_pLeftPanel->SetTipSources(tips);
  }
  m_pRightPanel = CreatePanel(SIDEPANEL_RIGHT, 0, 230, 150);
  if (m_pRightPanel) {
    m_rightTips.SetTexts(Text(kRightTipOff), Text(kRightTipOn));
    CQVTipSource* const tips[CQVSidePanel::kButtons] = {&m_rightTips};
    m_pRightPanel->SetTipSources(tips);
  }
  // This has to follow both CreatePanel calls, since it takes their results. Either pointer is
  // null when its panel could not be made.
  m_navPanes.CreatePanels(m_pLeftPanel, m_pRightPanel);
  return 0;
}

// ---- Size, frame, paint --------------------------------------------------------------------

CSize CQVViewContainer::FrameSize() const {
  if (!m_hWnd) return CSize(0, 0);
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // The difference includes the two bands that OnNcCalcSize takes away, so the height counts kBand
  // twice.
  return CSize(window.Width() - client.Width(), window.Height() - client.Height());
}

// m_szMinTrack is a client size worked out by the last UpdatePanelLimits; adding the frame turns
// it into a window size.
CSize CQVViewContainer::GetMinTrackSize() const {
  const CSize frame = FrameSize();
  return CSize(m_szMinTrack.cx + frame.cx, m_szMinTrack.cy + frame.cy);
}

// Shares the width left over after all minimums equally between the two panels, as their maximum
// widths. With an inner width of 1000, panel minimums of 200 each and a central minimum of 300,
// half is (1000 - 700) / 2 = 150 and each panel may grow to 350, which leaves the centre exactly
// its 300. The result is TRUE only when new limits were set.
BOOL CQVViewContainer::UpdatePanelLimits(BOOL bLayout, int cx, int cy) {
  (void)cy;
  if (!HasPanels()) return FALSE;
  const int inner = cx - FrameSize().cx;
  const CSize left = m_pLeftPanel->GetMinTrackSize(), right = m_pRightPanel->GetMinTrackSize();
  m_szMinTrack = CSize(std::max<int>(left.cx, 0) + m_szCentralMin.cx + std::max<int>(right.cx, 0),
                       std::max<int>(left.cy, 0) + m_szCentralMin.cy + std::max<int>(right.cy, 0));
  const int half = (inner - m_szMinTrack.cx) / 2;
  // A negative minimum means that the panel has none, so its maximum is the spare half alone. When
  // the pane is too narrow, half is negative and the maximum stays at the minimum: with half at
  // -50 and a minimum of 200, the sum of 150 is raised to 200.
  auto maxWidth = [half](int minimum) {
    const int width = minimum < 0 ? std::max(half, 0) : minimum + half;
    return std::max(width, minimum);
  };
  const int leftMax = maxWidth(left.cx), rightMax = maxWidth(right.cx);
  // Only the maximum widths are compared; when both are as before, the limits are left alone and
  // no layout is done.
  if (leftMax == m_pLeftPanel->GetMaxTrackSize().cx && rightMax == m_pRightPanel->GetMaxTrackSize().cx) return FALSE;
  m_pLeftPanel->SetWindowSizeLimits(FALSE, left.cx, left.cy, leftMax, -1);
  m_pRightPanel->SetWindowSizeLimits(FALSE, right.cx, right.cy, rightMax, -1);
  if (bLayout) CWndEx::LayoutChildren(this, TRUE, FALSE);
  return TRUE;
}

void CQVViewContainer::OnSize(UINT type, int cx, int cy) {
  // Drawing is off while the children move, so the steps in between do not flicker. Turning it on
  // again paints nothing by itself, hence the RedrawWindow at the end.
  SetRedraw(FALSE);
  CWnd::OnSize(type, cx, cy);
  // The limits must be renewed before the layout below, which would otherwise work with those of
  // the old width. No layout is asked for here, as the next call does it.
  UpdatePanelLimits(FALSE, cx, cy);
  CWndEx::OnParentSized(this, type, cx, cy, FALSE);
  for (CQVSidePanel* panel : {m_pLeftPanel, m_pRightPanel})
    if (panel && panel->GetSafeHwnd()) CWndEx::LayoutParent(panel, FALSE, TRUE);
  SetRedraw(TRUE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CQVViewContainer::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* params) {
  CWnd::OnNcCalcSize(bCalcValidRects, params);
  if (!params) return;
  // After the base call, rgrc[0] is the client rectangle in both forms of the message. Taking
  // kBand off its top and bottom makes the strips that OnNcPaint draws.
  params->rgrc[0].top += kBand;
  params->rgrc[0].bottom -= kBand;
}

// Draws in window coordinates, where (0, 0) is the corner of the window and not of the client
// area. Each rectangle is two pixels high, so Draw3dRect turns it into two lines of one pixel: the
// first colour above, the second below. Four pixels are covered at the top and four at the bottom.
void CQVViewContainer::OnNcPaint() {
  CDC* dc = GetWindowDC();
  if (!dc) return;
  CRect window;
  GetWindowRect(&window);
  const int w = window.Width(), h = window.Height();
  // Used until SetSkin has given a skin, so that the border can be drawn at any time.
  CQVSkin fallback;
  const CQVSkin& skin = m_pSkin ? *m_pSkin : fallback;
  dc->Draw3dRect(CRect(0, 0, w, 2), skin.GetColor(SKIN_BORDER2_COLOR), skin.GetColor(SKIN_BORDER1_COLOR));
  dc->Draw3dRect(CRect(0, 2, w, 4), skin.GetColor(SKIN_BORDER4_COLOR), skin.GetColor(SKIN_BORDER3_COLOR));
  dc->Draw3dRect(CRect(0, h - 4, w, h - 2), skin.GetColor(SKIN_BORDER1_COLOR), skin.GetColor(SKIN_BORDER2_COLOR));
  dc->Draw3dRect(CRect(0, h - 2, w, h), skin.GetColor(SKIN_BORDER5_COLOR), skin.GetColor(SKIN_BORDER5_COLOR));
  ReleaseDC(dc);
}

// The children cover the client area, so there is nothing to draw. The update region must still be
// validated, or Windows would go on sending WM_PAINT.
void CQVViewContainer::OnPaint() { ValidateRect(nullptr); }

// ---- Notifications ---------------------------------------------------------------------

BOOL CQVViewContainer::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  CWnd* parent = GetParent();
  if (header && parent && (wParam == kTreeId || wParam == kResultsId || wParam == kAssocId)) {
    // The whole record goes on with the container as its sender: the frame
    // reads the world field or the selection behind the header. A record of
    // a sender the container does not know is passed as its header with
    // zeros behind, never as a read past what was sent.
    constexpr size_t kRecord = std::max(sizeof(QV_TREE_NOTIFY), sizeof(QV_RESULTLIST_NOTIFY));
    alignas(QV_RESULTLIST_NOTIFY) alignas(QV_TREE_NOTIFY) unsigned char record[kRecord] = {};
    // FromHandlePermanent finds only windows that have a lasting CWnd object, so the casts below
    // see the real class of the sender. That class, not the control id, decides how many bytes may
    // be read.
    CWnd* sender = ::IsChild(m_hWnd, header->hwndFrom) ? CWnd::FromHandlePermanent(header->hwndFrom) : nullptr;
    size_t size = sizeof(NMHDR);
    if (dynamic_cast<CQVTree*>(sender)) {
      size = sizeof(QV_TREE_NOTIFY);
    } else if (dynamic_cast<CQVResultList*>(sender)) {
      size = sizeof(QV_RESULTLIST_NOTIFY);
    }
    std::memcpy(record, header, size);
    reinterpret_cast<NMHDR*>(record)->hwndFrom = m_hWnd;
    // SendMessage returns only after the frame has handled the record, so the record can live on
    // the stack. The frame's answer is dropped; the result comes from the base class below.
    parent->SendMessage(WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(record));
  }
  return CWnd::OnNotify(wParam, lParam, pResult);
}

LRESULT CQVViewContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // An id of 0 would match WM_NULL, so the message is compared only once it has been registered.
  if (message != 0 && message == WM_USER_CHANGETITLE) {
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(message, wParam, lParam) : 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- Skin ------------------------------------------------------------------------------

void CQVViewContainer::LoadPanelSkin(CQVSidePanel* pPanel, BOOL bLeft, const CString& folder) {
  // Each part has room for three entries. The ones not named below stay empty strings and are
  // passed on like that.
  CString parts[CQVSidePanel::kParts * 3], buttons[4];
  auto part = [&](int entry, const char* file) { parts[entry] = folder + file; };
  if (bLeft) {
    part(0, "LeftPanel_SideTop.bmp");
    part(3, "LeftPanel_Top.bmp");
    part(6, "LeftPanel_Top_Title.bmp");
    part(9, "LeftPanel_Top.bmp");
    part(12, "LeftPanel_Top_Border.bmp");
    part(15, "LeftPanel_Border_Down.bmp");
    part(16, "LeftPanel_Border_Up.bmp");
    part(18, "LeftPanel_Center_Border_Off.bmp");
    part(19, "LeftPanel_Center_Border_On.bmp");
    part(21, "LeftPanel_Border_Up.bmp");
    part(22, "LeftPanel_Border_Down.bmp");
    part(24, "LeftPanel_Bottom_Border.bmp");
    part(30, "LeftPanel_Bottom.bmp");
    part(36, "LeftPanel_SideBottom.bmp");
  } else {
    part(0, "RightPanel_Top_Border.bmp");
    part(45, "RightPanel_Left_Border.bmp");
  }
  const CString prefix = bLeft ? "LeftPanel_" : "RightPanel_";
  const char* const looks[4] = {"Button_Off.bmp", "Button_On.bmp", "Button_Off_Over.bmp", "Button_On_Over.bmp"};
  // The order is off, on, off under the pointer, on under the pointer; it must stay the same as in
  // looks.
  for (int i = 0; i < 4; ++i) buttons[i] = folder + prefix + looks[i];
  pPanel->LoadSkinBitmaps(parts, buttons, FALSE);
}

// The skin is not owned: the pointer is kept and OnNcPaint reads colours through it later, so the
// skin has to live as long as it is set here. A null skin is passed on to the navigation panes and
// the view, while the panels keep the bitmaps they have.
void CQVViewContainer::SetSkin(CQVSkin* pSkin) {
  m_pSkin = pSkin;
  m_navPanes.SetSkin(pSkin);
  m_habView.SetSkin(pSkin);
  if (!pSkin || !HasPanels()) return;
  const CString folder = pSkin->GetFolder();
  for (CQVSidePanel* panel : {m_pLeftPanel, m_pRightPanel}) panel->SetBkColor(pSkin->GetColor(SKIN_BKG_CONTROL_COLOR));
  LoadPanelSkin(m_pLeftPanel, TRUE, folder);
  LoadPanelSkin(m_pRightPanel, FALSE, folder);
  m_pLeftPanel->SetButtonPlacement(CRect(-1, 3, 22, -1), FALSE);
  m_pRightPanel->SetButtonPlacement(CRect(1, 29, -1, -1), FALSE);
  // The right panel's open rectangle stays empty, as the left one's: a
  // negative gap towards the central view (the width of its top border)
  // made the view run under the panel's opaque frame, so the strip of a
  // closed panel, or the frame of a pinned one, hid the ends of the lines.
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    // The limits are worked out again after the bitmaps are loaded, before the layout that uses
    // them. The layout is a call of its own because UpdatePanelLimits skips it when the maximum
    // widths have not changed.
    UpdatePanelLimits(FALSE, client.Width(), client.Height());
    CWndEx::LayoutChildren(this, TRUE, FALSE);
  }
}

// ---- The side panels -------------------------------------------------------------------

void CQVViewContainer::ExpandLeftPanel() {
  // A pinned panel is left as it is; the same test guards the slide and the hide delay below.
  if (m_pLeftPanel && !m_pLeftPanel->IsPinned()) m_pLeftPanel->ApplyStateMargins(TRUE, TRUE);
}

void CQVViewContainer::ExpandRightPanel() {
  if (m_pRightPanel && !m_pRightPanel->IsPinned()) m_pRightPanel->ApplyStateMargins(TRUE, TRUE);
}

void CQVViewContainer::ExpandSidePanels() {
  ExpandLeftPanel();
  ExpandRightPanel();
}

void CQVViewContainer::SlideOutLeftPanel() {
  if (m_pLeftPanel && !m_pLeftPanel->IsPinned()) m_pLeftPanel->SlideOut(TRUE);
}

void CQVViewContainer::ResumeLeftPanelAutoHide() {
  if (m_pLeftPanel && !m_pLeftPanel->IsPinned()) m_pLeftPanel->ResetHideDelay();
}

void CQVViewContainer::UnpinSidePanels() {
  for (CQVSidePanel* panel : {m_pLeftPanel, m_pRightPanel})
    if (panel) panel->SetPinned(FALSE, TRUE);
}

// A panel counts as hidden when its flush-retract flag is set, so the two arguments are inverted
// before they are compared and stored. Nothing is laid out or redrawn when both panels are already
// in the wanted state.
void CQVViewContainer::SetSidePanelsShown(BOOL bShowLeft, BOOL bShowRight) {
  if (!HasPanels()) return;
  const BOOL hideLeft = !bShowLeft, hideRight = !bShowRight;
  if (m_pLeftPanel->IsFlushRetract() == hideLeft && m_pRightPanel->IsFlushRetract() == hideRight) return;
  SetRedraw(FALSE);
  m_pLeftPanel->SetFlushRetract(hideLeft, FALSE);
  m_pRightPanel->SetFlushRetract(hideRight, FALSE);
  // With these flags the calls below change the stacking order only. The view goes to the bottom
  // and the panels to the top, so a panel that overlaps the view is drawn over it.
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE;
  if (m_habView.GetSafeHwnd()) m_habView.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, keep);
  m_pLeftPanel->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, keep);
  m_pRightPanel->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, keep);
  CWndEx::LayoutChildren(this, FALSE, TRUE);
  for (CQVSidePanel* panel : {m_pLeftPanel, m_pRightPanel}) {
    if (panel->IsFlushRetract()) continue;
    panel->MarkUserSized();
    panel->LayoutChildren(FALSE, TRUE);
  }
  SetRedraw(TRUE);
  const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;
  RedrawWindow(nullptr, nullptr, all);
  for (CWnd* panel : {static_cast<CWnd*>(m_navPanes.GetResultView()), static_cast<CWnd*>(m_navPanes.GetMapDocView())})
    if (panel->GetSafeHwnd()) panel->RedrawWindow(nullptr, nullptr, all);
}
