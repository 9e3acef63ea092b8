/*
 * Reads a world from the content server and holds the text helpers that take its markup apart. The
 * reading is a chain in which each step needs the one before: the type word gives the type's id,
 * that id gives the whole document, its IDL gives the result set, and each fitting row gives an
 * entry. The helpers work on text alone.
 */
#include "QVWorldEntries.h"

#include <cstdio>
#include <string>

#include "com/comptr.h"
#include "interfaces/IQVContentServer.h"

namespace {

// Gives FALSE if the element is missing or does not offer IQVItemDescription; out is written only
// on success.
BOOL ReadElement(IQVContentServer* server, LONG idArticle, LONG base, QVItemData& out) {
  qv::com::ComPtr<IUnknown> element;
  if (FAILED(server->GetDataElement2(idArticle, base, element.put())) || !element) return FALSE;
  qv::com::ComPtr<IQVItemDescription> item;
  if (FAILED(element->QueryInterface(IID_IQVItemDescription, item.put_void())) || !item) return FALSE;
  out.Read(item.get());
  return TRUE;
}

}  // namespace

HRESULT QVReadWorldEntries(IQVContentServer* server, LPCSTR typeWord, LONG idArticle, QVWorldEntries& out) {
  // Cleared first, so a failure leaves no entries from an earlier read.
  out = QVWorldEntries();
  if (!server) return E_UNEXPECTED;
  LONG base = 0;
  BSTR word = NewBstr(typeWord);
  HRESULT hr = server->GetTypeId(word, &base);
  // Freed before the result is tested, so the failure path does not leak the string.
  SysFreeString(word);
  if (FAILED(hr)) return hr;
  if (!ReadElement(server, idArticle, base, out.whole)) return TYPE_E_ELEMENTNOTFOUND;
  qv::com::ComPtr<IQVResultSet> set;
  BSTR kind = NewBstr(QV_KIND_KEYWORD);
  hr = server->FindByKeyword(kind, out.whole.nIDL, set.put());
  SysFreeString(kind);
  if (FAILED(hr)) return hr;
  if (!set) return TYPE_E_ELEMENTNOTFOUND;
  // Stays 0 if GetCount fails without setting it; the world then has no entries but the read still
  // succeeds.
  LONG count = 0;
  set->GetCount(&count);
  for (LONG i = 0; i < count && out.entries.size() < kMaxWorldEntries; ++i) {
    BSTR item = nullptr;
    if (FAILED(set->GetItem(i, &item))) continue;
    const CString text = BstrText(item);
    SysFreeString(item);
    // label|IDL|IdArticle|flags|base|0
    const int bar = text.Find('|');
    long idl = 0, id = 0, flags = 0, itemBase = 0;
    // "Paris|12|34|0|5|0" gives idl 12, id 34, flags 0 and base 5; a row that does not yield four
    // numbers is skipped.
    if (bar < 0 || std::sscanf(static_cast<LPCSTR>(text) + bar + 1, "%ld|%ld|%ld|%ld", &idl, &id, &flags, &itemBase) != 4)
      continue;
    // Leaves out rows of another type, and the whole document itself, which is already in
    // out.whole.
    if (itemBase != base || id == idArticle) continue;
    QVItemData entry;
    if (ReadElement(server, static_cast<LONG>(id), base, entry)) out.entries.push_back(std::move(entry));
  }
  return S_OK;
}

CString QVMarkupPart(const CString& markup, LPCSTR open, LPCSTR close) {
  const int start = markup.Find(open);
  if (start < 0) return CString();
  const int from = start + static_cast<int>(std::char_traits<char>::length(open));
  // The closing mark is sought only after the opening one; if either is missing the part is empty.
  const int end = markup.Find(close, from);
  if (end < 0) return CString();
  return markup.Mid(from, end - from);
}

CString QVContribution(const CString& markup) {
  // Sought without its '>', so a tag with attributes matches too. Markup without the tag is
  // returned whole, and a missing end tag takes the text to the end.
  const int start = markup.Find("<CONTRIBUTION");
  if (start < 0) return markup;
  const int open = markup.Find('>', start);
  if (open < 0) return CString();
  const int end = markup.Find("</CONTRIBUTION>", open);
  return end < 0 ? markup.Mid(open + 1) : markup.Mid(open + 1, end - open - 1);
}

CString QVPlainText(const CString& markup) {
  static const struct {
    const char* name;
    const char* text;
  } kEntities[] = {{"&nbsp;", " "}, {"&amp;", "&"},    {"&lt;", "<"},     {"&gt;", ">"},
                   {"&quot;", "\""}, {"&laquo;", "\xAB"}, {"&raquo;", "\xBB"}};
  CString out;
  bool inTag = false;
  for (int i = 0; i < markup.GetLength(); ++i) {
    const char c = markup[i];
    if (c == '<') {
      inTag = true;
      continue;
    }
    if (inTag) {
      if (c == '>') inTag = false;
      continue;
    }
    if (c == '&') {
      bool replaced = false;
      for (const auto& e : kEntities) {
        const int n = static_cast<int>(std::char_traits<char>::length(e.name));
        if (markup.Mid(i, n) == e.name) {
          // The replacement goes straight to the output and is not read again: "&lt;" cannot open
          // a tag, and "&amp;lt;" becomes "&lt;". An unknown entity is copied as it stands.
          out += e.text;
          // One less than the length, as the loop adds one: "&amp;" at 0 moves i to 4, then to 5.
          i += n - 1;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    // Drops leading blanks and joins a run into one space, so line breaks in the markup do not
    // show; a blank after a decoded "&nbsp;" is dropped too.
    if (blank && (out.IsEmpty() || out[out.GetLength() - 1] == ' ')) continue;
    out += blank ? ' ' : c;
  }
  out.TrimRight();
  return out;
}
