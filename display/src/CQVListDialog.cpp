/*
 * Shows a skinned dialog with a title band and a list of rows, and ends with OK when a row is
 * clicked. SetItems splits one text into title and rows and works out the width, which
 * OnInitDialog alone applies, so it has to run before the dialog opens. The list and the close
 * button draw themselves, while OnPaint draws the background, the frames and the band. The band's
 * texts go through a text object that may be missing, and the dialog then works without them.
 */
#include "display/CQVListDialog.h"

#include <algorithm>

#include "com/objbase.h"
#include "com/oleauto.h"
#include "commctrl/commctrl.h"
#include "mfc/CPaintDC.h"
#include "qvtext/IQVtexte.h"
#include "qvtext/QVTextFont.h"
#include "skin/CQVSkin.h"

namespace {

// The close button's text colour.
constexpr COLORREF kCloseText = RGB(121, 121, 121);
// Margins of the title text in its band.
constexpr int kTextInset = 3;

// Returns a newly allocated string that the caller must free with SysFreeString.
BSTR Bstr(const CString& text) { return text.AllocSysString(); }

}  // namespace

CQVListDialog::CQVListDialog(CQVSkin* skin, CWnd* parent)
    : CQVSkinDialog(kTemplateId, skin, parent), m_list(TRUE) {
  m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                    CLIP_STROKE_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_ROMAN, "News Gothic MT");
  SetSkin(skin);
  if (SUCCEEDED(CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IQVtexte,
                                 reinterpret_cast<void**>(&m_pText))) &&
      m_pText) {
    // The text object gets the same font as the list, so band and rows match.
    LOGFONT lf{};
    m_font.GetLogFont(&lf);
    SetQVTextFont(m_pText, lf);
    m_pText->SetMode(1, 0);
  } else {
    m_pText = nullptr;
  }
}

CQVListDialog::~CQVListDialog() {
  if (m_pText) m_pText->Release();
  m_pText = nullptr;
}

// Bars separate the parts: "Fruits|Apple||Pear" gives the title "Fruits" and the rows "Apple" and
// "Pear", the empty part being skipped. An empty text clears the rows but keeps the old title.
void CQVListDialog::SetItems(const CString& text) {
  m_list.DeleteAllItems();
  if (text.IsEmpty()) return;
  CStringArray parts;
  int from = 0;
  for (int bar = text.Find('|'); bar >= 0; bar = text.Find('|', from)) {
    parts.Add(text.Mid(from, bar - from));
    from = bar + 1;
  }
  parts.Add(text.Mid(from));
  m_strTitle = parts[0];
  // Counted in characters, with three spare for the title: "Fruits" needs 9. The width only grows,
  // so a later, shorter list does not narrow it.
  m_nWidthChars = std::max(m_nWidthChars, m_strTitle.GetLength() + 3);
  UINT rows = 0;
  for (int i = 1; i < parts.GetSize(); ++i) {
    m_nWidthChars = std::max(m_nWidthChars, parts[i].GetLength());
    if (!parts[i].IsEmpty()) ++rows;
  }
  if (rows == 0) return;
  m_list.SetItemCount(rows);
  for (int i = 1; i < parts.GetSize(); ++i)
    if (!parts[i].IsEmpty()) m_list.AddItem(parts[i], QVLI_NO_ICON, QVLI_NO_ICON, 0, nullptr, 1, 0);
}

// A null skin leaves the title colour and the list's skin as they were. The constructor calls this
// before a window exists, hence the handle test before redrawing.
void CQVListDialog::SetSkin(CQVSkin* skin) {
  CQVSkinDialog::SetSkin(skin);
  if (skin) {
    m_crTitle = skin->GetColor(SKIN_TEXT_TITLE_CONTROL_COLOR);
    m_list.SetSkin(skin);
  }
  m_btnClose.SetSkin(skin);
  if (GetSafeHwnd())
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Rows count from 1, and 0 means that none is picked; an index beyond the item count is also
// reported as 0.
int CQVListDialog::GetSelection() const {
  const int id = m_list.GetCurSel();
  return id >= 1 && id <= static_cast<int>(m_list.GetItemCount()) ? id : 0;
}

BOOL CQVListDialog::OnInitDialog() {
  SetWindowPos(nullptr, m_ptPosition.x, m_ptPosition.y, m_nWidthChars * kCharWidth, kHeight,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  if (m_btnClose.SubclassDlgItem(kCloseId, this)) {
    m_btnClose.SetSkin(m_pSkin);
    m_btnClose.UpdateSkin(kCloseText, "", "", "", "");
  }
  CRect client;
  GetClientRect(&client);
  // One pixel is left free at each side, so the list does not cover the frame that OnPaint draws
  // round the dialog.
  const CRect area(client.left + 1, client.top + kBandHeight, client.right - 1, client.bottom - kBottomMargin);
  m_list.Create(nullptr, "Liste", WS_CHILD | WS_VISIBLE, area, this, kListId);
  m_list.CreateRenderer();
  m_list.EnableClickNotify();
  m_list.SetFont(&m_font);
  return CQVSkinDialog::OnInitDialog();
}

BOOL CQVListDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Every notification from the list ends here with result 0; those of other controls go to the
  // base class.
  if (LOWORD(wParam) == kListId && header) {
    // Only a click that leaves a row picked ends the dialog with OK.
    if (header->code == static_cast<UINT>(NM_CLICK) && GetSelection() != 0) EndDialog(IDOK);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CQVSkinDialog::OnNotify(wParam, lParam, pResult);
}

void CQVListDialog::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Without a skin the dialog falls back to black lines on white.
  const COLORREF frame = m_pSkin ? m_pSkin->GetColor(SKIN_LINE_CONTROL_COLOR) : 0;
  dc.FillSolidRect(&client, m_pSkin ? m_pSkin->GetColor(SKIN_BKG_CONTROL_COLOR) : RGB(255, 255, 255));
  CBrush frameBrush(frame);
  dc.FrameRect(&client, &frameBrush);
  CRect band(client.left, client.top, client.right, client.top + kBandHeight);
  dc.FillSolidRect(&band, m_pSkin ? m_pSkin->GetColor(SKIN_BKG_TAB_COLOR) : RGB(255, 255, 255));
  dc.FrameRect(&band, &frameBrush);
  if (!m_pText) return;
  CString header;
  header.LoadString(kHeaderString);
  BSTR first = Bstr(header);
  BSTR title = Bstr("<B>" + m_strTitle + "</B>");
  const LONG left = band.left + kTextInset, right = band.right - kTextInset;
  m_pText->SetColor(GetRValue(m_crTitle), GetGValue(m_crTitle), GetBValue(m_crTitle));
  LONG width = 0, height = 0;
  // Measures the first line so that the title can be drawn right below it: a height of 14 puts the
  // title 14 pixels under the top of the band.
  m_pText->GetMetricsLine(dc.GetSafeHdc(), first, left, band.top, right, band.bottom, &width, &height);
  m_pText->DrawText(dc.GetSafeHdc(), first, left, band.top, right, band.bottom);
  m_pText->DrawText(dc.GetSafeHdc(), title, left, band.top + height, right, band.bottom);
  SysFreeString(first);
  SysFreeString(title);
}
