#pragma once
// The entries of a world as the base gives them: a world's whole document
// (the whole atlas, chronology, quotations or web links) has every entry of
// its type among its associated documents, in the server's order (by type,
// then the document's own order: a chronology entry's year).

#include <vector>

#include "QVItemData.h"

struct IQVContentServer;

struct QVWorldEntries {
  QVItemData whole;                   // the whole document
  std::vector<QVItemData> entries;    // its entries of the same type
};

// Reads the whole document (IdArticle, type word) and its entries of that
// type. S_OK with the entries; the server's failure (QV_E_BASENOTOPEN,
// TYPE_E_ELEMENTNOTFOUND...) otherwise. At most kMaxWorldEntries are read.
HRESULT QVReadWorldEntries(IQVContentServer* server, LPCSTR typeWord, LONG idArticle, QVWorldEntries& out);
inline constexpr size_t kMaxWorldEntries = 2000;

// The markup between the first open tag and its close tag ("" when either
// is missing), and a markup's plain text (tags removed, the common
// entities replaced, blanks folded).
CString QVMarkupPart(const CString& markup, LPCSTR open, LPCSTR close);
CString QVPlainText(const CString& markup);
// A served document's own text: what its CONTRIBUTION element holds (the
// whole markup when it has none).
CString QVContribution(const CString& markup);
