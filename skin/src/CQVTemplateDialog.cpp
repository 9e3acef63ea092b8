/*
 * Runs a modal dialog from a template built in memory: it disables the parent, creates the window,
 * runs the modal loop, then hides and destroys the window. The parent is enabled again before the
 * dialog is destroyed, as Windows could otherwise activate some other window.
 */
#include "skin/CQVTemplateDialog.h"

#include <vector>

CQVTemplateDialog::CQVTemplateDialog() = default;

CQVTemplateDialog::~CQVTemplateDialog() = default;

int CQVTemplateDialog::RunModal(const CPoint& position, const CSize& size, DWORD style) {
  CWnd* pParent = PreModal();
  HWND hWndParent = pParent ? pParent->m_hWnd : nullptr;
  AfxUnhookWindowCreate();
  BOOL bEnableParent = FALSE;
  if (hWndParent && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }

  // The template: the header, then zero words for no menu, the default
  // class and an empty title; no DS_SETFONT, so no font follows.
  std::vector<WORD> block(500, 0);  // 1000 bytes, word-aligned
  auto* pTemplate = reinterpret_cast<DLGTEMPLATE*>(block.data());
  pTemplate->style = style;
  pTemplate->dwExtendedStyle = 0;
  pTemplate->cdit = 0;
  pTemplate->x = static_cast<short>(position.x);
  pTemplate->y = static_cast<short>(position.y);
  pTemplate->cx = static_cast<short>(size.cx);
  pTemplate->cy = static_cast<short>(size.cy);

  // This stays the answer when creation fails. The flag below is set before creation so that an
  // EndDialog during OnInitDialog can clear it and the loop is skipped.
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  BOOL bCreated = CreateDlgIndirect(pTemplate, hWndParent ? CWnd::FromHandle(hWndParent) : nullptr, nullptr);
  block.clear();

  if (bCreated && m_hWnd) {
    // The template's coordinates count in dialog units, so the window is moved here to the
    // position in pixels.
    SetWindowPos(nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // OnInitDialog or a handler may already have ended the dialog.
    if (m_nFlags & WF_CONTINUEMODAL) {
      DWORD dwFlags = MLF_SHOWONIDLE;
      if (style & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
      RunModalLoop(dwFlags);
    }
    if (m_hWnd)
      SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE);
  }
  m_nFlags &= ~static_cast<UINT>(WF_CONTINUEMODAL);

  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);

  if (m_hWnd) DestroyWindow();
  PostModal();
  return m_nModalResult;
}
