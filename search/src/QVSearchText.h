#pragma once
// What the search client's sources share: texts to and from BSTRs, the five
// analysed forms, resource texts with an insert, and the walk through a
// labels text.

#include "base/bstr.h"
#include "mfc/CString.h"
#include "search/CQVSearchClient.h"
#include "search/IQVSearchHost.h"

namespace qv::search {

// A BSTR's text in Windows-1252 (null is empty).
CString FromBstr(BSTR text);
// A new BSTR of the text (the caller frees it).
BSTR ToBstr(const CString& text);

// format with every "%1" replaced by insert (plain text: no printf or
// FormatMessage conversions, so neither text can break the formatting).
CString ReplaceInsert(const CString& format, const CString& insert);
// The resource string id with its insert.
CString LoadWithInsert(UINT id, const CString& insert);
// A number as text.
CString NumberText(LONG n);

// The skinned Yes/No prompt of the searches: text, caption string 3030
// (also in the box's path slots, where it can name no file). 1 for Yes, 2
// for No.
INT_PTR AskYesNo(IQVSearchHost* host, const CString& text);

// Walks a labels text ("display|key|display|key...") field by field with an
// offset, without copying what is left.
class QVLabelWalker {
 public:
  explicit QVLabelWalker(const CString& labels) : m_text(labels) {}
  // The next field, up to its "|" (with the "|" when keepSeparator) or up to
  // the end; empty once the text has run out.
  CString Next(BOOL keepSeparator = FALSE);
  BOOL AtEnd() const { return m_pos >= m_text.GetLength(); }

 private:
  CString m_text;
  int m_pos = 0;
};

}  // namespace qv::search

// The five in-out BSTRs of an analysis (index 0 to 4 for forms 1 to 5).
struct CQVSearchClient::Forms {
  Forms() = default;
  ~Forms();
  Forms(const Forms&) = delete;
  Forms& operator=(const Forms&) = delete;

  // Replaces form n (1 to 5).
  void Set(int n, const CString& text);
  CString Get(int n) const { return qv::search::FromBstr(f[n - 1]); }
  BSTR& operator[](int n) { return f[n - 1]; }
  // Forms 1, 2, 4 and 5 from stored texts, form 3 empty.
  void Load(const CString* stored);

  BSTR f[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};
