/*
 * Shows an article and sorts what LoadDocument receives into words to highlight, a document id, an
 * anchor or a label. Ids and labels both lead to a result text, which LoadResult parses to fetch
 * the element and pass it to SetItemDescription. The viewer is told of the article by a posted
 * message, asked for when the element changes and when the window is made, so TellViewer checks
 * its conditions again when it runs.
 */
#include "CQVHabMot.h"

#include <cstdio>

#include "interfaces/IQVContentServer.h"

namespace {

// An empty text and a signed number are refused, so "-5" goes on to be tried as an anchor and then
// as a label.
bool AllDigits(const CString& text) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// The plain text of a title (tags removed), for comparing with a label.
CString PlainTitle(CString title) {
  CString out;
  bool inTag = false;
  for (int i = 0; i < title.GetLength(); ++i) {
    const char c = title[i];
    if (c == '<') inTag = true;
    // The order of the three tests drops both brackets: "<" sets the flag before the character is
    // copied, ">" clears it after. "<I>Le</I> Mot" gives "le mot".
    if (!inTag) out += c;
    if (c == '>') inTag = false;
  }
  TrimText(out);
  out.MakeLower();
  return out;
}

}  // namespace

void CQVHabMot::OnItemChanged() {
  const QVItemData& item = Item();
  CString shortReading;
  if (item.bValid)
    shortReading = "<B>" + item.strTitle + "</B><BR><BR><I>" + item.strDefinition + "</I>";
  SetMarkup(item.strMarkup, shortReading);
  TellViewerLater();
}

void CQVHabMot::OnWindowCreated() {
  CQVHabText::OnWindowCreated();
  // An element set before the window existed could not post its message, so it is asked for again
  // here.
  TellViewerLater();
}

void CQVHabMot::TellViewer() {
  if (Place() != 0 || !Window() || !Window()->GetSafeHwnd() || !Item().bValid || !Browser()) return;
  // The associated documents first: the panel that shows them starts by
  // clearing the document map, which the legend then fills (the other way
  // round, the article's plan was built and wiped at once).
  qv::com::ComPtr<IQVViewerCallback> callback;
  if (SUCCEEDED(Browser()->QueryInterface(IID_IQVViewerCallback, callback.put_void())) && callback) {
    qv::com::ComPtr<IQVResultSet> set;
    if (IQVContentServer* server = ContentServer()) {
      BSTR kind = NewBstr(QV_KIND_KEYWORD);
      server->FindByKeyword(kind, Item().nIDL, set.put());
      SysFreeString(kind);
    }
    // The call is made even when there is no server or the search gave nothing; the set passed is
    // then null.
    callback->SetAssociatedDocuments(Item().nIDL, set.get());
  }
  SendLegend("<PLAN>", Item().strMarkup);
}

void CQVHabMot::OnWord(const CString& word, POINT screenPoint) {
  if (!Browser() || word.IsEmpty()) return;
  BSTR text = NewBstr(word);
  Browser()->DoHypertext(text, screenPoint.x, screenPoint.y);
  SysFreeString(text);
}

HRESULT CQVHabMot::OnLoadDocument(const CString& text, BOOL isNull) {
  if (isNull || text.IsEmpty()) return S_OK;
  // Blank words are left out: "Mot:coeur/ /sang" gives "coeur" and "sang". "Mot:" alone gives an
  // empty list, which removes the highlights.
  if (text.Left(4) == "Mot:") {
    std::vector<CString> words;
    CString rest = text.Mid(4);
    int slash;
    while ((slash = rest.Find('/')) >= 0) {
      CString w = rest.Left(slash);
      rest = rest.Mid(slash + 1);
      TrimText(w);
      if (!w.IsEmpty()) words.push_back(w);
    }
    // What follows the last slash is a word too, so the closing slash is optional.
    TrimText(rest);
    if (!rest.IsEmpty()) words.push_back(rest);
    SetHighlightWords(words);
    return S_OK;
  }
  // Digits are tested before anchors, so an anchor whose name is all digits is taken for a
  // document id.
  if (AllDigits(text)) {
    const LONG idl = std::atol(text);
    // The article already on show is not loaded again, which keeps its scroll place.
    if (Item().bValid && Item().nIDL == idl) return S_OK;
    return LoadById(idl);
  }
  // Anchors come before labels: a text that matches an ID attribute of the shown article scrolls
  // there and starts no search.
  if (ScrollToAnchor(text)) return S_OK;
  return LoadByLabel(text);
}

HRESULT CQVHabMot::LoadResult(const CString& result) {
  const int bar = result.Find('|');
  if (bar < 0) return TYPE_E_ELEMENTNOTFOUND;
  LONG idl = 0, idArticle = 0, flags = 0, base = 0;
  // The four numbers follow the first bar. "Asthme|120|45|0|3" gives IDL 120, IdArticle 45, flags
  // 0 and base 3; the element is fetched with 45 and 3. Whatever follows the fourth number is
  // ignored.
  if (std::sscanf(static_cast<LPCSTR>(result) + bar + 1, "%d|%d|%d|%d", &idl, &idArticle, &flags, &base) != 4)
    return TYPE_E_ELEMENTNOTFOUND;
  IQVContentServer* server = ContentServer();
  if (!server) return E_UNEXPECTED;
  qv::com::ComPtr<IUnknown> element;
  HRESULT hr = server->GetDataElement2(idArticle, base, element.put());
  // A success code without an element is turned into a failure, so the caller does not take it for
  // a loaded document.
  if (FAILED(hr) || !element) return FAILED(hr) ? hr : TYPE_E_ELEMENTNOTFOUND;
  qv::com::ComPtr<IQVItemDescription> item;
  hr = element->QueryInterface(IID_IQVItemDescription, item.put_void());
  if (FAILED(hr) || !item) return E_NOINTERFACE;
  return SetItemDescription(item.get());
}

HRESULT CQVHabMot::LoadById(LONG idl) {
  IQVContentServer* server = ContentServer();
  if (!server) return E_UNEXPECTED;
  qv::com::ComPtr<IQVResultSet> set;
  BSTR kind = NewBstr(QV_KIND_ID);
  HRESULT hr = server->FindById(kind, idl, set.put());
  SysFreeString(kind);
  if (FAILED(hr) || !set) return FAILED(hr) ? hr : TYPE_E_ELEMENTNOTFOUND;
  BSTR first = nullptr;
  // An id is expected to name one document, so the first result is taken without a look at the
  // count.
  hr = set->GetItem(0, &first);
  const CString result = BstrText(first);
  SysFreeString(first);
  if (FAILED(hr)) return TYPE_E_ELEMENTNOTFOUND;
  return LoadResult(result);
}

HRESULT CQVHabMot::LoadByLabel(const CString& label) {
  IQVContentServer* server = ContentServer();
  if (!server) return E_UNEXPECTED;
  BSTR query = NewBstr(label);
  BSTR forms[5] = {};
  HRESULT hr = server->AnalyseQuery(query, &forms[0], &forms[1], &forms[2], &forms[3], &forms[4]);
  SysFreeString(query);
  qv::com::ComPtr<IQVResultSet> set;
  // The fifth form goes in third place, before the third and fourth. Any code but S_OK, S_FALSE
  // included, skips the search and leaves the set null, which ends as not found.
  if (hr == S_OK) hr = server->Search(forms[0], forms[1], forms[4], forms[2], forms[3], 0, set.put());
  // The forms are freed whether or not the search ran; SysFreeString accepts the null ones.
  for (BSTR f : forms) SysFreeString(f);
  if (FAILED(hr) || !set) return TYPE_E_ELEMENTNOTFOUND;
  const CString wanted = PlainTitle(label);
  LONG count = 0;
  set->GetCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BSTR item = nullptr;
    if (FAILED(set->GetItem(i, &item))) continue;
    const CString result = BstrText(item);
    SysFreeString(item);
    // Both titles are compared without tags, outer blanks or case. The first equal title is
    // loaded, and a merely similar one is not.
    if (PlainTitle(result.Left(result.Find('|'))) == wanted) return LoadResult(result);
  }
  return TYPE_E_ELEMENTNOTFOUND;
}
