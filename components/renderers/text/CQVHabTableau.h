#pragma once
// The table renderer (CLSID_QVHabTableau): a table page, given by
// LoadDocument as "file#<type>|<path>" (a file of the installation) or
// "script#<type>|<page>" (the page itself), turned from its HTML into
// markup (QVHtmlPage.h). Its copy is the first table in the "Csv" form
// ("Csv|" + title, an empty line, then the rows); a page without a table
// copies as markup.

#include "CQVHabText.h"
#include "QVHtmlPage.h"

class CQVHabTableau : public CQVHabText {
 public:
  // Table files larger than this are refused.
  static constexpr ULONGLONG kMaxFileBytes = 4u << 20;

  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabTableau>(); }

  const QVHtmlPage& Page() const { return m_page; }

 protected:
  HRESULT OnLoadDocument(const CString& text, BOOL isNull) override;
  void PreferredSize(LONG& width, LONG& height) override;
  HRESULT CopyText(CString& text) override;

 private:
  QVHtmlPage m_page;
};
