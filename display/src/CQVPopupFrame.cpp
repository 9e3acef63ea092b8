/*
 * Puts a window around a CQVRendererPopup: it creates and sizes this content, hands skin, display
 * option and wheel calls down to it, and reports the user's choices up to the owner window. A
 * click on a content button comes in through OnNotify and leaves through NotifyOwner as
 * WM_HYPERTEXT_WND; the close button of the title bar joins the same road in OnNcLButtonUp.
 * OnDestroy deletes the content and nulls its pointer, which is why the forwarding methods test
 * it.
 */
#include "display/CQVPopupFrame.h"

#include "display/CQVRendererPopup.h"
#include "shell/common/QVConstants.h"

CQVPopupFrame::CQVPopupFrame(CQVSkin* skin, CWnd* owner)
    : m_pContent(new CQVRendererPopup(skin, this)), m_pOwner(owner) {
  if (!WM_HYPERTEXT_WND || !MSWHEEL_ROLLMSG) RegisterCommonMessages();
}

CQVPopupFrame::~CQVPopupFrame() {
  // Destroying the window runs OnDestroy, which deletes the content and nulls it, so the delete
  // below then has nothing to do.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_pContent;
}

BOOL CQVPopupFrame::Create() {
  CString caption;
  caption.LoadString(61804);
  const CRect size = m_pContent->GetSize();
  if (!CQVPopupWnd::Create(m_pOwner, m_pContent, m_pContent->m_pSkin, caption, size.Width(), size.Height()))
    return FALSE;
  CRect client;
  GetClientRect(&client);
  m_pContent->SetSize(client);
  return TRUE;
}

void CQVPopupFrame::SetSkin(CQVSkin* skin) {
  CQVPopupWnd::SetSkin(skin);
  if (m_pContent) m_pContent->SetSkin(skin);
}

void CQVPopupFrame::ApplyDisplayOptions() {
  if (m_pContent) m_pContent->ApplyDisplayOptions();
}

void CQVPopupFrame::RouteMouseWheel(WORD keys, short delta, int x, int y) {
  if (m_pContent && m_pContent->GetSafeHwnd()) m_pContent->RouteMouseWheel(keys, delta, x, y);
}

void CQVPopupFrame::NotifyOwner(int code) {
  const HWND owner = GetOwnerHwnd();
  if (!owner || !::IsWindow(owner) || !WM_HYPERTEXT_WND) return;
  // SendMessage returns only after the owner has handled the message, so a header on the stack
  // lives long enough.
  NMHDR hdr{m_hWnd, CQVRendererPopup::kNotifyId, static_cast<UINT>(code)};
  ::SendMessage(owner, WM_HYPERTEXT_WND, CQVRendererPopup::kNotifyId, reinterpret_cast<LPARAM>(&hdr));
}

LRESULT CQVPopupFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // An id still at 0 would match WM_NULL, hence the first test.
  if (message && message == MSWHEEL_ROLLMSG) {
    // The casts to short keep the sign: a low word of 0xFF88 becomes -120.
    RouteMouseWheel(HIWORD(wParam), static_cast<short>(LOWORD(wParam)), static_cast<short>(LOWORD(lParam)),
                    static_cast<short>(HIWORD(lParam)));
    return 1;
  }
  return CQVPopupWnd::WindowProc(message, wParam, lParam);
}

BOOL CQVPopupFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (wParam != CQVRendererPopup::kNotifyId || !hdr || hdr->idFrom != CQVRendererPopup::kNotifyId)
    return CQVPopupWnd::OnNotify(wParam, lParam, result);
  if (result) *result = 0;
  NotifyOwner(static_cast<int>(hdr->code));  // the owner may destroy the popup: nothing after this
  return TRUE;
}

void CQVPopupFrame::OnSizing(UINT side, LPRECT rect) {
  if (rect && m_pContent) {
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The content's minimum leaves out borders and caption: a window 408 wide with a client 400
    // wide adds 8.
    m_pContent->KeepMinimum(side, rect, CSize(window.Width() - client.Width(), window.Height() - client.Height()));
  }
  CQVPopupWnd::OnSizing(side, rect);
}

void CQVPopupFrame::OnNcLButtonUp(UINT hitTest, CPoint point) {
  if (m_hWnd && OnCloseButton(point) && GetCloseState() == 2) {
    // The owner closes the popup (posting to itself), as for the button.
    SetCloseState(0);
    NotifyOwner(-1);
    return;
  }
  CQVPopupWnd::OnNcLButtonUp(hitTest, point);
}

void CQVPopupFrame::OnDestroy() {
  // The base destroys the content's window and forgets it.
  CQVPopupWnd::OnDestroy();
  delete m_pContent;
  m_pContent = nullptr;
}
