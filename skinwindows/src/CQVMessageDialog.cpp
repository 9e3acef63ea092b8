/*
 * Sets up what the layers above share: the stored text, the fonts and the brush. OnInitDialog
 * raises the window and starts a timer whose ticks a derived class handles.
 */
#include "skinwindows/CQVMessageDialog.h"

namespace {
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollPeriod = 1000;
}  // namespace

CQVMessageDialog::CQVMessageDialog() {
  m_fontNormal.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                          CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
  m_fontBold.CreateFont(-14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                        CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
  m_brBackground.CreateSolidBrush(0x3F0F0F);
}

CQVMessageDialog::~CQVMessageDialog() = default;

void CQVMessageDialog::SetText(const CString& text) { m_strText = text + " "; }

BOOL CQVMessageDialog::OnInitDialog() {
  CQVTemplateDialog::OnInitDialog();
  BringWindowToTop();
  SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetTimer(kPollTimer, kPollPeriod, nullptr);
  return TRUE;
}

HBRUSH CQVMessageDialog::OnCtlColor(CDC*, CWnd*, UINT) {
  // The same member brush answers each call, so nothing is created per control and the receiver
  // must not delete it.
  return static_cast<HBRUSH>(m_brBackground.GetSafeHandle());
}
