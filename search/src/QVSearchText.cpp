/*
 * Converts between CString and BSTR, fills "%1" messages, puts the yes/no question and splits
 * label text at its bars. A BSTR from ToBstr must be freed by whoever receives it, as Forms does
 * for its own. A walker remembers its position, so fields come out in order, once each.
 */
#include "QVSearchText.h"

#include "com/oleauto.h"
#include "skinwindows/CQVMessageBox.h"

namespace qv::search {

namespace {
constexpr UINT kCaptionString = 3030;
}  // namespace

CString FromBstr(BSTR text) {
  if (!text) return CString();
  return CString(text, static_cast<int>(SysStringLen(text)));
}

BSTR ToBstr(const CString& text) { return text.AllocSysString(); }

CString LoadWithInsert(UINT id, const CString& insert) {
  CString text;
  text.LoadString(id);
  return ReplaceInsert(text, insert);
}

CString ReplaceInsert(const CString& text, const CString& insert) {
  CString out;
  int from = 0;
  // The search resumes behind the marker in text, so a "%1" inside insert is not expanded again.
  for (int at = text.Find("%1"); at >= 0; at = text.Find("%1", from)) {
    out += text.Mid(from, at - from);
    out += insert;
    from = at + 2;
  }
  out += text.Mid(from);
  return out;
}

CString NumberText(LONG n) {
  CString text;
  text.Format("%ld", static_cast<long>(n));
  return text;
}

INT_PTR AskYesNo(IQVSearchHost* host, const CString& text) {
  CString caption;
  caption.LoadString(kCaptionString);
  const CString slot = CQVMessageBox::CaptionPath(caption);
  CString found;
  CQVMessageBox box(text, &found, slot, slot, slot, QV_MSGBOX_YESNO, 0, host ? host->GetSkin() : nullptr);
  return box.DoModal();
}

CString QVLabelWalker::Next(BOOL keepSeparator) {
  const int length = m_text.GetLength();
  if (m_pos >= length) return CString();
  const int bar = m_text.Find('|', m_pos);
  const int end = bar < 0 ? length : bar;
  // For "Loi|12", Next(TRUE) gives "Loi|", then "12"; after that each call gives empty text.
  CString field(static_cast<LPCSTR>(m_text) + m_pos, (keepSeparator && bar >= 0 ? end + 1 : end) - m_pos);
  m_pos = bar < 0 ? length : bar + 1;
  return field;
}

}  // namespace qv::search

CQVSearchClient::Forms::~Forms() {
  for (BSTR& b : f) {
    SysFreeString(b);
    b = nullptr;
  }
}

void CQVSearchClient::Forms::Set(int n, const CString& text) {
  // Forms count from 1, so n = 3 means f[2]. The old string is freed before it is replaced.
  SysFreeString(f[n - 1]);
  f[n - 1] = qv::search::ToBstr(text);
}

// Needs four stored strings; they fill forms 1, 2, 4 and 5, while form 3 is emptied.
void CQVSearchClient::Forms::Load(const CString* stored) {
  Set(1, stored[0]);
  Set(2, stored[1]);
  Set(3, CString());
  Set(4, stored[2]);
  Set(5, stored[3]);
}
