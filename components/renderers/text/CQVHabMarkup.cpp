/*
 * Puts served documents on show as markup, by two routes: an element handed over arrives in
 * OnItemChanged, and a list of ids separated by "|" in OnLoadDocument. Both pass the markup
 * through Presented and end in SetMarkup. They share m_nLastBase, the type id last seen, which
 * LabelTypes puts first among the types to try. The legend needs both an element and a window, so
 * it is attempted after either one arrives.
 */
#include "CQVHabMarkup.h"

#include <algorithm>
#include <cstdlib>

#include "interfaces/IQVContentServer.h"

namespace {

// The types whose documents come by their label.
const char* const kLabelTypes[] = {"CHRONO", "CITATION", "URL", "ACTU-CHRONO", "ACTU-CITATION", "ACTU-URL"};
// At most this many documents of one label are shown.
constexpr int kMaxLabelDocuments = 500;

bool IsQuotation(const CString& typeWord) { return typeWord == "CITATION" || typeWord == "ACTU-CITATION"; }
// For these types the definition stands in when the element brings no legend of its own.
bool IsMap(const CString& typeWord) {
  return typeWord == "CARTES" || typeWord == "ACTU-CARTES" || typeWord == "COPILOTE" || typeWord == "ACTU-COPILOTE";
}

}  // namespace

CString CQVHabMarkup::Presented(const CString& typeWord, const CString& markup) {
  if (!IsQuotation(typeWord)) return markup;
  CString out = markup;
  // The replacements match the bare tags exactly, so a TEXTE tag with attributes would stay as it
  // is.
  out.Replace("<TEXTE>", "<FONT SIZE=\"4\"><I>&laquo;&nbsp;");
  out.Replace("</TEXTE>", "&nbsp;&raquo;</I></FONT>");
  out.Replace("<AUTEUR>", "<DIV ALIGN=RIGHT>");
  out.Replace("</AUTEUR>", "&nbsp;&nbsp;</DIV>");
  return out;
}

void CQVHabMarkup::OnItemChanged() {
  const QVItemData& item = Item();
  // An invalid item leaves the remembered type alone, so the next look-up can still start from it.
  if (item.bValid) m_nLastBase = item.nBase;
  SetMarkup(Presented(item.strTypeWord, item.strMarkup),
            item.bValid ? "<B>" + item.strTitle + "</B><BR><BR><I>" + item.strDefinition + "</I>" : CString());
  SendItemLegend();
}

void CQVHabMarkup::OnWindowCreated() {
  CQVHabText::OnWindowCreated();
  SendItemLegend();
}

void CQVHabMarkup::SendItemLegend() {
  const QVItemData& item = Item();
  // Without a window nothing is sent and nothing is lost, since OnWindowCreated calls this again.
  if (!item.bValid || !Window() || !Window()->GetSafeHwnd()) return;
  CString legend = item.strLegend;
  if (legend.IsEmpty() && IsMap(item.strTypeWord)) legend = item.strDefinition;
  if (!legend.IsEmpty()) SendLegend("<B>" + item.strTitle + "</B>", legend);
}

BOOL CQVHabMarkup::Fetch(IQVContentServer* server, LONG idArticle, LONG base, QVItemData& out) {
  qv::com::ComPtr<IUnknown> element;
  if (FAILED(server->GetDataElement2(idArticle, base, element.put())) || !element) return FALSE;
  qv::com::ComPtr<IQVItemDescription> item;
  if (FAILED(element->QueryInterface(IID_IQVItemDescription, item.put_void())) || !item) return FALSE;
  out.Read(item.get());
  return TRUE;
}

std::vector<LONG> CQVHabMarkup::LabelTypes(IQVContentServer* server) {
  std::vector<LONG> ids;
  if (m_nLastBase) ids.push_back(m_nLastBase);
  for (const char* word : kLabelTypes) {
    BSTR w = NewBstr(word);
    LONG id = 0;
    // Id 0 counts as no type. The search of the list keeps the remembered type from being tried
    // twice when it is also one of the label types.
    if (SUCCEEDED(server->GetTypeId(w, &id)) && id && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
    SysFreeString(w);
  }
  return ids;
}

HRESULT CQVHabMarkup::OnLoadDocument(const CString& text, BOOL isNull) {
  if (isNull || text.IsEmpty()) return S_OK;
  IQVContentServer* server = ContentServer();
  if (!server) return E_UNEXPECTED;
  const std::vector<LONG> types = LabelTypes(server);
  CString markup, first;
  CString rest = text;
  int shown = 0;
  // The limit counts documents shown, not ids tried.
  while (!rest.IsEmpty() && shown < kMaxLabelDocuments) {
    const int bar = rest.Find('|');
    CString part = bar < 0 ? rest : rest.Left(bar);
    rest = bar < 0 ? CString() : rest.Mid(bar + 1);
    TrimText(part);
    if (part.IsEmpty()) continue;
    char* end = nullptr;
    const long id = std::strtol(part, &end, 10);
    // The whole part must be a number: "12" is looked up, "12a" is passed over without failing the
    // rest of the list.
    if (!end || *end) continue;
    // An id alone does not tell its type, so the types are tried in order and the first that
    // serves the id wins.
    for (LONG base : types) {
      QVItemData doc;
      if (!Fetch(server, static_cast<LONG>(id), base, doc)) continue;
      // This takes effect at the next call, because the list of types was built before the loop.
      m_nLastBase = base;
      if (shown > 0) markup += "<BR><HR SIZE=1 WIDTH=400 COLOR=\"#CCCCCC\"><BR>";
      markup += Presented(doc.strTypeWord, doc.strMarkup);
      // The short reading comes from the first document alone, however many follow.
      if (shown == 0) first = "<B>" + doc.strTitle + "</B><BR><BR><I>" + doc.strDefinition + "</I>";
      ++shown;
      break;
    }
  }
  // Returning before SetMarkup keeps the text already on show when no id was found.
  if (shown == 0) return TYPE_E_ELEMENTNOTFOUND;
  SetMarkup(markup, first);
  return S_OK;
}
