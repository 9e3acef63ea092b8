// The search client's results: reading result sets into records, the sort,
// the look-ups by identifier, plan-tree branches, associated documents and
// the four arrays.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QVSearchText.h"
#include "base/crt.h"
#include "com/objbase.h"
#include "com/oleauto.h"
#include "dialogs/msgbox.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVResultSet.h"
#include "mfc/CWaitCursor.h"
#include "mfc/CWinApp.h"
#include "navcontrols/QVResultRecords.h"
#include "search/CQVSearchClient.h"
#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"

using qv::search::AskYesNo;
using qv::search::FromBstr;
using qv::search::LoadWithInsert;
using qv::search::NumberText;
using qv::search::QVLabelWalker;
using qv::search::ReplaceInsert;
using qv::search::ToBstr;

namespace {

constexpr UINT kLimitPrompt = 3025;
constexpr UINT kRelevanceText = 61423;
constexpr int kTypeVadovur = 12;
constexpr int kTypeCartes = 32;
// The sort key of associated documents without a label: after the others.
constexpr char kLastKey[] = "|1000000";
constexpr char kNoLabel[] = "pas de Libell";
// Split in two because a hex escape takes in each hex digit that follows: unsplit, the d of
// "dical" would join \xE9.
constexpr char kMedicalMissing[] = "Un renvoi m\xE9" "dical pointe sur de l'inexistant.";

// A null set, a failed call and a negative count all read as 0, so callers can loop on the result
// directly.
LONG CountOf(IQVResultSet* set) {
  LONG n = 0;
  if (!set || FAILED(set->GetCount(&n)) || n < 0) return 0;
  return n;
}

// Item index of a set as text; empty when it cannot be read.
CString ItemText(IQVResultSet* set, LONG index) {
  BSTR text = nullptr;
  if (!set || FAILED(set->GetItem(index, &text))) {
    SysFreeString(text);
    return CString();
  }
  CString out = FromBstr(text);
  SysFreeString(text);
  return out;
}

// The labels of a whole set come as one text, in item order, which QVLabelWalker cuts into two
// fields per item.
CString LabelsOf(IQVContentServer* server, IQVResultSet* set) {
  BSTR labels = nullptr;
  if (server && set) server->GetLabels(set, &labels);
  CString out = FromBstr(labels);
  SysFreeString(labels);
  return out;
}

CString BaseName(IQVContentServer* server, LONG base) {
  BSTR name = nullptr;
  if (server) server->GetBaseName(base, &name);
  CString out = FromBstr(name);
  SysFreeString(name);
  return out;
}

CString TitleOf(IQVContentServer* server, LONG rich, LONG idArticle, LONG base) {
  BSTR title = nullptr;
  if (server) server->GetTitle(rich, idArticle, base, &title);
  CString out = FromBstr(title);
  SysFreeString(title);
  return out;
}

// The set's items found by a kind and one identifier.
IQVResultSet* FindBy(IQVContentServer* server, HRESULT (IQVContentServer::*find)(BSTR, LONG, IQVResultSet**),
                     const char* kind, LONG id) {
  // Callers go by this pointer and CountOf, not by the HRESULT, and release the set they get.
  IQVResultSet* set = nullptr;
  if (!server) return nullptr;
  BSTR k = ToBstr(kind);
  (server->*find)(k, id, &set);
  SysFreeString(k);
  return set;
}

IQVResultSet* NewResultSet() {
  IQVResultSet* set = nullptr;
  if (FAILED(CoCreateInstance(CLSID_QVResultSet, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER |
                                                             CLSCTX_LOCAL_SERVER,
                              IID_IQVResultSet, reinterpret_cast<void**>(&set)))) {
    return nullptr;
  }
  return set;
}

// The sort key of a title: the number after its first "|" (the whole title
// without one), as atoi reads it, bounded to the int range.
int SortKey(const CString& title) {
  // "Loi|12" gives 12. Text that does not start with a number gives 0 and so sorts ahead of the
  // positive keys.
  const int bar = title.Find('|');
  const char* text = static_cast<LPCSTR>(title) + (bar < 0 ? 0 : bar + 1);
  errno = 0;
  const long v = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// A bad index, a null entry and a ghost record are refused alike, and out then keeps its old
// value.
BOOL CopyOut(const CQVDocRefArray& records, int index, CQVDocRef* out) {
  if (!out || index < 0 || index >= records.GetSize()) return FALSE;
  const auto* record = static_cast<const CQVDocRef*>(records[index]);
  if (!record || record->IsGhost()) return FALSE;
  *out = *record;
  return TRUE;
}

}  // namespace

// ---- Reading ---------------------------------------------------------------------

void CQVSearchClient::ReadRecords(IQVSearchHost* host, IQVResultSet* set, BOOL relevance, CQVDocRefArray& out) {
  const LONG n = CountOf(set);
  if (n == 0) return;
  // Two fields belong to each item: "Loi|12|Code|3" gives "Loi" and "12" to the first, "Code" and
  // "3" to the second.
  QVLabelWalker labels(LabelsOf(host->GetContentServer(), set));
  CString relevanceFormat;
  if (relevance) relevanceFormat.LoadString(kRelevanceText);
  // The size stays as it is; n only sets the growth step, to spare the Adds below repeated
  // reallocation.
  out.SetSize(out.GetSize(), n);
  for (LONG i = 0; i < n; ++i) {
    const CString text = ItemText(set, i);
    const CString display = labels.Next();
    const CString key = labels.Next();
    // An item that cannot be read gives no record; its labels are passed over.
    if (text.IsEmpty()) continue;
    auto* record = new CQVDocRef(text);
    if (relevance) {
      // Here m_nFlags arrives holding the number to show. It goes ahead of the bar, so that it
      // survives the cut in SortDocRefs, and the field is then reset.
      record->m_strTitle = display + ReplaceInsert(relevanceFormat, NumberText(record->m_nFlags)) + "|" + key;
      record->m_nFlags = 0;
    } else {
      // "display|key" made in one buffer.
      const int dl = display.GetLength(), kl = key.GetLength();
      char* title = record->m_strTitle.GetBufferSetLength(dl + 1 + kl);
      std::memcpy(title, static_cast<LPCSTR>(display), static_cast<size_t>(dl));
      title[dl] = '|';
      std::memcpy(title + dl + 1, static_cast<LPCSTR>(key), static_cast<size_t>(kl));
      record->m_strTitle.ReleaseBuffer(dl + 1 + kl);
    }
    out.Add(record);
  }
}

// Answer 2 raises the host's cancelled flag and stops the read; any other answer lets it go on.
BOOL CQVSearchClient::ConfirmResultCount(IQVSearchHost* host, LONG n) {
  if (AskYesNo(host, LoadWithInsert(kLimitPrompt, NumberText(n))) != 2) return TRUE;
  host->SetSearchCancelled(TRUE);
  return FALSE;
}

// The cancelled flag is cleared first, so that an earlier refusal does not linger. The question is
// put only in world 0 and when no merge was asked; a refusal leaves both arrays as they were.
void CQVSearchClient::ReadResults(int world, BOOL intoLookup) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  host->SetSearchCancelled(FALSE);
  const LONG n = CountOf(m_pResultSet);
  if (!m_bMergeAsked && n > host->GetMaxResults() && world == 0 && !ConfirmResultCount(host, n)) return;
  CWaitCursor wait;
  CQVDocRefArray read;
  ReadRecords(host, m_pResultSet, FALSE, read);
  // Sorted before it is appended, because sorting cuts the keys off the titles and a later sort of
  // the whole array would lack them. Successive reads thus stay separate sorted blocks. Append
  // passes on the pointers, so the records now belong to the member array.
  SortDocRefs(read);
  (intoLookup ? m_lookupResults : m_results).Append(read);
  host->SetStatusCode(V2_ISREADY);
}

// Follows the path of ReadResults, but the question depends on the count alone and the titles
// carry the relevance text.
void CQVSearchClient::ReadFullTextResults() {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  host->SetSearchCancelled(FALSE);
  const LONG n = CountOf(m_pResultSet);
  if (n > host->GetMaxResults() && !ConfirmResultCount(host, n)) return;
  CWaitCursor wait;
  CQVDocRefArray read;
  ReadRecords(host, m_pResultSet, TRUE, read);
  SortDocRefs(read);
  m_results.Append(read);
  host->SetStatusCode(V2_ISREADY);
}

// Orders by numeric key, then by title regardless of case, and finally cuts each title at its
// first bar: "B|2" comes before "A|10", and they end as "B" and "A". The keys are gone afterwards,
// so sort a batch once. A single record needs the call too, for the cut.
void CQVSearchClient::SortDocRefs(CQVDocRefArray& records) {
  const INT_PTR n = records.GetSize();
  if (n > 1) {
    struct Keyed {
      int key;
      CQVDocRef* record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(n));
    for (INT_PTR i = 0; i < n; ++i) {
      auto* record = static_cast<CQVDocRef*>(records[i]);
      keyed.push_back({record ? SortKey(record->m_strTitle) : 0, record});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      if (a.key != b.key) return a.key < b.key;
      // Null entries have key 0 and go after the real records with that key, which gives std::sort
      // the consistent order it requires.
      if (!a.record || !b.record) return a.record != nullptr && b.record == nullptr;
      return _stricoll(a.record->m_strTitle, b.record->m_strTitle) < 0;
    });
    for (INT_PTR i = 0; i < n; ++i) records[i] = keyed[static_cast<size_t>(i)].record;
  }
  for (INT_PTR i = 0; i < n; ++i) {
    auto* record = static_cast<CQVDocRef*>(records[i]);
    if (!record) continue;
    const int bar = record->m_strTitle.Find('|');
    // Cut in place: the title is the record's own.
    if (bar >= 0) record->m_strTitle.GetBufferSetLength(bar);
  }
}

// ---- Look-ups ------------------------------------------------------------------------

BOOL CQVSearchClient::LoadDocRef(LONG id, CQVDocRef* record, BOOL medicalCheck) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host || !record) return FALSE;
  CWaitCursor wait;
  IQVContentServer* server = host->GetContentServer();
  IQVResultSet* set = FindBy(server, &IQVContentServer::FindById, QV_KIND_ID, id);
  const LONG n = CountOf(set);
  if (n == 0) {
    if (set) set->Release();
    return FALSE;
  }
  // With medicalCheck the second item is taken if there is one: index 1 for n = 2, but index 0 for
  // n = 1.
  record->Parse(ItemText(set, medicalCheck && n > 1 ? 1 : 0));
  set->Release();
  // The record is already parsed at this point, so after this FALSE it holds the item's numbers
  // but no title from here; callers must not use it.
  if (medicalCheck && record->m_nBase != host->GetTypeId(kTypeVadovur)) {
    if (host->IsDebug()) ::MessageBox(nullptr, kMedicalMissing, AfxGetAppName(), MB_OK);
    return FALSE;
  }
  const CString title = TitleOf(server, 0, record->m_nIdArticle, record->m_nBase);
  record->m_strTitle = !title.IsEmpty() ? title
                                        : "Base : " + BaseName(server, record->m_nBase) + ", Libell\xE9 inexistant.";
  return TRUE;
}

// The record is freed if the look-up fails; otherwise the array takes it over. Duplicates are not
// looked for: the same id twice gives two records.
BOOL CQVSearchClient::AppendDocRef(LONG id, CQVDocRefArray& records) {
  auto* record = new CQVDocRef;
  if (!LoadDocRef(id, record, FALSE)) {
    delete record;
    return FALSE;
  }
  records.Add(record);
  return TRUE;
}

// The count is the number of records added by this call, not the size of children, and is not
// written on failure. Once the loading status is set, both exits put it back to ready; a new exit
// must do the same.
BOOL CQVSearchClient::GetBranchChildren(const CString& key, CQVDocRefArray& children, int* count) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return FALSE;
  CWaitCursor wait;
  host->SetStatusCode(V2_ISLOADING);
  IQVContentServer* server = host->GetContentServer();
  IQVResultSet* set = nullptr;
  if (server) {
    BSTR kind = ToBstr(QV_KIND_TREE);
    BSTR node = ToBstr(key);
    server->GetTreeChildren(kind, node, &set);
    SysFreeString(kind);
    SysFreeString(node);
  }
  if (!set) {
    host->SetStatusCode(V2_ISREADY);
    return FALSE;
  }
  set->Prepare();
  QVLabelWalker labels(LabelsOf(server, set));
  const LONG n = CountOf(set);
  // Sorted among themselves, then added after what the caller holds.
  CQVDocRefArray read;
  for (LONG i = 0; i < n; ++i) {
    const CString text = ItemText(set, i);
    // TRUE keeps the bar, so "Titre|" and "5" join to "Titre|5", the form SortDocRefs expects.
    // Both fields are taken before the empty-item test, to keep labels and items in step.
    CString title = labels.Next(TRUE);
    title += labels.Next();
    if (text.IsEmpty()) continue;
    auto* record = new CQVDocRef(text);
    // This text carries no key of its own, so SortKey reads 0 and the node comes before those with
    // positive keys.
    if (title.IsEmpty()) title = " Base : " + BaseName(server, record->m_nBase) + ", Libell\xE9 inexistant.";
    record->m_strTitle = title;
    read.Add(record);
  }
  SortDocRefs(read);
  children.Append(read);
  if (count) *count = static_cast<int>(read.GetSize());
  set->Release();
  host->SetStatusCode(V2_ISREADY);
  return TRUE;
}

// ---- Associated documents --------------------------------------------------------------

void CQVSearchClient::SetAssociatedSource(LONG id, IQVResultSet* set) {
  // AddRef comes before Release, so that passing the set already held cannot drop its last
  // reference.
  if (set) set->AddRef();
  if (m_pAssocSource) m_pAssocSource->Release();
  m_pAssocSource = set;
  m_nCurrentId = id;
  if (!set || CurrentWorld() != 2) return;
  // In world 2 the current id becomes the article number of the first item with a positive m_nIDL;
  // without one, id stays. FindAssociatedDocuments turns it back when it meets that item: with
  // m_nIDL 40 and m_nIdArticle 7, it is 7 here and 40 there.
  const LONG n = CountOf(set);
  for (LONG i = 0; i < n; ++i) {
    const CQVDocRef record(ItemText(set, i));
    if (record.m_nIDL > 0) {
      m_nCurrentId = record.m_nIdArticle;
      return;
    }
  }
}

// Starts from an article number and a base instead of a given set, and drops any earlier source.
// If the look-up finds nothing, idl is used as passed.
void CQVSearchClient::LoadAssociatedDocuments(LONG idl, LONG idArticle, LONG base, BOOL includeSelf) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  if (m_pAssocSource) m_pAssocSource->Release();
  m_pAssocSource = nullptr;
  IQVContentServer* server = host->GetContentServer();
  IQVResultSet* set = nullptr;
  if (server) {
    BSTR kind = ToBstr(QV_KIND_ID);
    server->FindByIdInBase(kind, base, idArticle, &set);
    SysFreeString(kind);
  }
  if (CountOf(set) > 0) {
    const CString first = ItemText(set, 0);
    // The numbers of the item replace the arguments as far as they read.
    CQVDocRef found;
    found.m_nIDL = idl;
    found.m_nIdArticle = idArticle;
    found.m_nBase = base;
    found.Parse(first);
    idl = found.m_nIDL;
    if (includeSelf) {
      // A source set of one item brings the document itself into the list. If the set cannot be
      // created, the search goes on without it.
      m_pAssocSource = NewResultSet();
      if (m_pAssocSource && !first.IsEmpty()) {
        BSTR text = ToBstr(first);
        m_pAssocSource->Add(text);
        SysFreeString(text);
      }
    }
  }
  if (set) set->Release();
  m_nCurrentId = idl;
  FindAssociatedDocuments();
}

// Works from m_nCurrentId and m_pAssocSource, so these must be set beforehand. The old list is
// cleared even when there is nothing to search for. Keyword hits and resolved sources are gathered
// in one result set, then read together.
void CQVSearchClient::FindAssociatedDocuments() {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  ClearAssociatedDocuments();
  if (m_nCurrentId == 0 && !m_pAssocSource) return;
  CWaitCursor wait;
  host->SetStatusCode(V2_ISASSOCSEARCHING);
  IQVContentServer* server = host->GetContentServer();
  const int world = host->GetCurrentWorld();

  IQVResultSet* keyword = nullptr;
  if (m_nCurrentId > 0) keyword = FindBy(server, &IQVContentServer::FindByKeyword, QV_KIND_KEYWORD, m_nCurrentId);
  const LONG sources = CountOf(m_pAssocSource);
  if (sources > 0) {
    if (!keyword) keyword = NewResultSet();
    for (LONG i = 0; i < sources; ++i) {
      const CQVDocRef source(ItemText(m_pAssocSource, i));
      if (world == 2 && source.m_nIdArticle == m_nCurrentId) m_nCurrentId = source.m_nIDL;
      IQVResultSet* found = FindBy(server, &IQVContentServer::FindById, QV_KIND_ID, source.m_nIDL);
      if (keyword && CountOf(found) > 0) {
        const CString text = ItemText(found, 0);
        const int bar = text.Find('|');
        // The text before the first bar is replaced by "x": "12|40|7" is added as "x|40|7", and a
        // text without a bar as plain "x".
        BSTR item = ToBstr("x" + (bar < 0 ? CString() : text.Mid(bar)));
        keyword->Add(item);
        SysFreeString(item);
      }
      if (found) found->Release();
    }
  }
  if (!keyword) return;

  keyword->EndAdd();
  QVLabelWalker labels(LabelsOf(server, keyword));
  const LONG cartes = host->GetTypeId(kTypeCartes);
  const LONG n = CountOf(keyword);
  CString currentTitle;
  CQVDocRefArray read;
  for (LONG i = 0; i < n; ++i) {
    const CString text = ItemText(keyword, i);
    const CString display = labels.Next(TRUE);
    const CString second = labels.Next();
    if (text.IsEmpty()) continue;
    auto* record = new CQVDocRef(text);
    CString key = second;
    if (world == 2) {
      // Low keys move these ahead of larger ones: "Le drapeau|5" becomes "Le drapeau|0". The match
      // is case-sensitive.
      if (display.Find("drapeau") >= 0) {
        key = "0";
      } else if (display.Find("hymne") >= 0) {
        key = "1";
      }
    } else if (cartes != 0 && record->m_nBase == cartes && record->m_nIDL == m_nCurrentId) {
      // A cartes type id of 0 matches no record, so this applies only when the host knows the
      // type.
      key = "0";
    }
    record->m_strTitle = display + key;
    if (record->m_strTitle.Find(kNoLabel) >= 0 && m_nCurrentId > 0) {
      // Fetched for the first unlabelled record and reused for later ones; while still empty, it
      // is asked for again.
      if (currentTitle.IsEmpty()) {
        CQVDocRef current;
        if (LoadDocRef(m_nCurrentId, &current, FALSE))
          currentTitle = TitleOf(server, 1, current.m_nIdArticle, current.m_nBase);
      }
      record->m_strTitle = currentTitle + kLastKey;
    }
    read.Add(record);
  }
  m_assocDocs.Append(read);
  SortDocRefs(m_assocDocs);
  keyword->Release();
  host->SetStatusCode(V2_ISREADY);
}

// ---- The arrays ---------------------------------------------------------------------------

BOOL CQVSearchClient::GetResult(int index, CQVDocRef* out) const { return CopyOut(m_results, index, out); }
BOOL CQVSearchClient::GetKeywordResult(int index, CQVDocRef* out) const {
  return CopyOut(m_keywordResults, index, out);
}
BOOL CQVSearchClient::GetLookupResult(int index, CQVDocRef* out) const { return CopyOut(m_lookupResults, index, out); }
BOOL CQVSearchClient::GetAssociatedDocument(int index, CQVDocRef* out) const {
  return CopyOut(m_assocDocs, index, out);
}

// The pointers move to out, whose holder must delete the records. RemoveAll only forgets them;
// deleting them here would leave out with dangling pointers.
void CQVSearchClient::TakeLookupResults(CQVDocRefArray& out) {
  out.Append(m_lookupResults);
  m_lookupResults.RemoveAll();
}

void CQVSearchClient::ClearResults() { QVDeleteRecords(m_results); }
void CQVSearchClient::ClearKeywordResults() { QVDeleteRecords(m_keywordResults); }
// Records not handed over with TakeLookupResults are still the client's.
void CQVSearchClient::ClearLookupResults() { QVDeleteRecords(m_lookupResults); }
void CQVSearchClient::ClearAssociatedDocuments() { QVDeleteRecords(m_assocDocs); }
