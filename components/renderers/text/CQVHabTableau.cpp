/*
 * Converts an HTML page, read from a file or given in the text itself, and shows its markup. The
 * converted page stays in m_page, from which the preferred width and the copied cells are later
 * taken, so both follow the last page loaded.
 */
#include "CQVHabTableau.h"

#include <algorithm>

#include "mfc/CFile.h"
#include "mfc/CException.h"

namespace {

// The page of a file of the installation; false when it cannot be read.
bool ReadPage(const CString& path, ULONGLONG limit, CString& out) {
  CFile file;
  if (path.IsEmpty() || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  try {
    const ULONGLONG length = file.GetLength();
    // The limit is checked before the casts below, which it also keeps within the range of an int.
    if (length > limit) return false;
    CString text;
    LPSTR p = text.GetBufferSetLength(static_cast<int>(length));
    const UINT read = file.Read(p, static_cast<UINT>(length));
    // The string is cut to the bytes really read, which may be fewer than the length asked for.
    text.ReleaseBuffer(static_cast<int>(read));
    out = text;
    return true;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

}  // namespace

HRESULT CQVHabTableau::OnLoadDocument(const CString& text, BOOL isNull) {
  if (isNull || text.IsEmpty()) return S_OK;
  const int hash = text.Find('#');
  const int bar = text.Find('|');
  // This also covers a missing bar, since Find then gives -1. "file#table|x.htm" has its marks at
  // 4 and 10, giving the form "file" and the body "x.htm".
  if (hash < 0 || bar < hash) return E_INVALIDARG;
  const CString form = text.Left(hash);
  const CString body = text.Mid(bar + 1);
  CString html;
  if (form == "script") {
    html = body;
  } else if (form == "file") {
    // A file that is too large is reported in the same way as one that is missing.
    if (!ReadPage(MediaFile(body), kMaxFileBytes, html)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  } else {
    return E_INVALIDARG;
  }
  m_page = ConvertHtmlPage(html);
  if (m_page.strTitle.IsEmpty()) m_page.strTitle = Title();
  SetMarkup(m_page.strMarkup);
  return S_OK;
}

void CQVHabTableau::PreferredSize(LONG& width, LONG& height) {
  // The widest table and the scroll column beside it.
  width = std::max<LONG>(320, m_page.nTableWidth + CQVTextView::kScrollColumnWidth + 10);
  height = 360;
}

HRESULT CQVHabTableau::CopyText(CString& text) {
  bool anyCell = false;
  // A row with cells makes the page a table even if those cells are empty.
  for (const auto& row : m_page.rows) anyCell |= !row.empty();
  if (!anyCell) return CQVHabText::CopyText(text);
  text = "Csv|" + CsvOfRows(m_page.strTitle.IsEmpty() ? Title() : m_page.strTitle, m_page.rows);
  return S_OK;
}
