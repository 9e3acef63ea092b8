// The search client: construction, the dispatcher and the query passes.

#include "search/CQVSearchClient.h"

#include "QVSearchText.h"
#include "base/codepage.h"
#include "com/oleauto.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVResultSet.h"
#include "mfc/CWaitCursor.h"
#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"

using qv::search::AskYesNo;
using qv::search::FromBstr;
using qv::search::LoadWithInsert;
using qv::search::NumberText;
using qv::search::ToBstr;

namespace {

// Typed in the search field, these show a movie of the home view and search
// a word of their own.
constexpr char kHiddenPhrase1[] = "open quarrystones";
constexpr char kHiddenPhrase2[] = "showcar marbled to lynx";
constexpr char kHiddenMovie1[] = "GE\\util.inf";
constexpr char kHiddenMovie2[] = "GE\\defaut.inf";
constexpr char kHiddenQuery[] = "pignouf";

// The chronology record a direct look-up makes.
constexpr LONG kChronologyDocument = 3382;
// These are indexes to pass to GetTypeId, not the server's own type identifiers, which have to be
// asked of the host at run time.
constexpr int kTypeChrono = 29;
constexpr int kTypeCartes = 32;
constexpr UINT kChronologyTitle = 61424;
constexpr UINT kMergePrompt = 3034;

// The flags of the keyword (maps) search and its result bits.
constexpr LONG kKeywordFlags = 64;
constexpr LONG kHasMaps = 0x1;
constexpr LONG kApproximate = 0x100;

// The flags word of a pass for a world; a world outside 0 to 7 (none yet)
// searches world 0 rather than shifting by it.
LONG WorldFlags(int world) { return world >= 0 && world <= 7 ? (1L << world) : 1L; }

// A null set, a failed call and a negative count all come out as 0, so callers can test the
// outcome of Run without looking at the pointer first.
LONG CountOf(IQVResultSet* set) {
  LONG n = 0;
  if (!set || FAILED(set->GetCount(&n)) || n < 0) return 0;
  return n;
}

// The query with its full stops as blanks; TRUE when at least half of its
// characters were full stops.
BOOL Dotted(const CString& query, CString& copy) {
  copy = query;
  const int stops = copy.Replace('.', ' ');
  // The division rounds down: "s.i.d.a" has 3 stops in 7 characters, and 3 >= 3 holds. With a
  // single character the bound is 0, so the answer is TRUE even without a stop.
  return stops >= query.GetLength() / 2;
}

// A copy of a "/"-closed word list with the case of each word's first
// character swapped (upper to lower, anything else to upper).
CString SwapFirstCases(const CString& words) {
  // For example "sida/foie/" becomes "Sida/Foie/". Text after the last "/" is copied unchanged,
  // since only closed words are looked at.
  CString out = words;
  int pos = 0;
  while (pos < out.GetLength()) {
    const int slash = out.Find('/', pos);
    if (slash < 0) break;
    if (slash > pos) {
      // Without the cast, an accented character above 127 could be negative where char is signed.
      const auto c = static_cast<unsigned char>(out[pos]);
      const unsigned char lower = qv::cp1252_lower(c);
      out.SetAt(pos, static_cast<char>(lower != c ? lower : qv::cp1252_upper(c)));
    }
    pos = slash + 1;
  }
  return out;
}

}  // namespace

CQVSearchClient::CQVSearchClient() = default;

// The arrays hold plain pointers and do not delete the records when they go, so they have to be
// cleared here.
CQVSearchClient::~CQVSearchClient() {
  ClearResults();
  ClearKeywordResults();
  ClearLookupResults();
  ClearAssociatedDocuments();
  ReleaseResultSet();
  if (m_pAssocSource) m_pAssocSource->Release();
  m_pAssocSource = nullptr;
}

// Setting the pointer to null lets a pass call this at its start whether or not an earlier search
// left a set.
void CQVSearchClient::ReleaseResultSet() {
  if (m_pResultSet) m_pResultSet->Release();
  m_pResultSet = nullptr;
}

int CQVSearchClient::CurrentWorld() const {
  IQVSearchHost* host = QVGetSearchHost();
  return host ? host->GetCurrentWorld() : 0;
}

void CQVSearchClient::Analyse(IQVContentServer* server, const CString& text, Forms& forms) {
  if (!server) return;
  BSTR query = ToBstr(text);
  server->AnalyseQuery(query, &forms[1], &forms[2], &forms[3], &forms[4], &forms[5]);
  SysFreeString(query);
}

void CQVSearchClient::Run(IQVContentServer* server, SearchOperation operation, Forms& forms, BSTR third, LONG flags,
                          IQVResultSet** set) {
  // The caller's pointer must be null or hold a reference of its own, because it is released
  // before the new search. An uninitialised pointer would be released too.
  if (*set) (*set)->Release();
  *set = nullptr;
  // *set is already null here, so a run without a server counts as one with no results. The
  // operation's HRESULT is not kept either; callers judge by CountOf.
  if (!server) return;
  (server->*operation)(forms[1], forms[2], third, forms[3], forms[4], flags, set);
}

// The forms are overwritten with those of the corrected text, so whatever the caller runs or
// stores afterwards belongs to the correction and not to the text as typed. Without a server, text
// comes back as it was and *set is left alone.
CString CQVSearchClient::CorrectedRetry(IQVSearchHost* host, IQVContentServer* server, const CString& text,
                                        Forms& forms, SearchOperation operation, BOOL fullText, LONG flags,
                                        IQVResultSet** set) {
  if (!server) return text;
  // Form 2 of the failed pass serves as the "/"-closed list of words to correct, so it has to be
  // read before Analyse replaces it.
  const CString corrected = host->CorrectSpelling(text, forms.Get(2));
  Analyse(server, corrected, forms);
  Run(server, operation, forms, fullText ? forms[2] : forms[5], flags, set);
  return corrected;
}

// Form 3 is not kept. Forms 1, 2, 4 and 5 go to places 0 to 3, the same mapping that GetStoredForm
// and GetLookupForm use to read them back.
void CQVSearchClient::StoreForms(const Forms& forms, CString* target) {
  target[0] = forms.Get(1);
  target[1] = forms.Get(2);
  target[2] = forms.Get(4);
  target[3] = forms.Get(5);
}

CString CQVSearchClient::GetStoredForm(int n) const {
  switch (n) {
    case 1: return m_strForm[0];
    case 2: return m_strForm[1];
    case 4: return m_strForm[2];
    case 5: return m_strForm[3];
    default: return CString();
  }
}

CString CQVSearchClient::GetLookupForm(int n) const {
  switch (n) {
    case 1: return m_strLookupForm[0];
    case 2: return m_strLookupForm[1];
    case 4: return m_strLookupForm[2];
    case 5: return m_strLookupForm[3];
    default: return CString();
  }
}

// ---- The dispatcher ----------------------------------------------------------

void CQVSearchClient::Search(const CString& query, int searchType, int world) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  host->SetResultsGrouped(searchType != kFullText);
  if (query.IsEmpty()) {
    ClearResults();
    return;
  }
  if (searchType == kFullText) {
    // The world argument is not passed on: SearchFullText takes its flags from the world the host
    // reports.
    SearchFullText(query, FALSE, FALSE);
    return;
  }
  if (searchType == kThematic) {
    SearchThematic(query, world);
    return;
  }
  ReleaseResultSet();
  // The atlas and chronology branches return without storing forms, so without this GetStoredForm
  // would go on answering with those of an earlier search.
  for (CString& form : m_strForm) form.Empty();
  host->SetStatusCode(V2_ISSEARCHING);
  CWaitCursor wait;
  CString q = query;
  if (q == kHiddenPhrase1 || q == kHiddenPhrase2) {
    host->PlayHomeMovie(q == kHiddenPhrase1 ? kHiddenMovie1 : kHiddenMovie2);
    // Only q changes; query keeps the typed phrase. The atlas branch reports query to the host,
    // while SearchSimple receives q and reports that.
    q = kHiddenQuery;
  }
  ClearResults();
  IQVContentServer* server = host->GetContentServer();

  if (world == 2) {
    // The atlas: the analysed search; the stored forms stay empty.
    Forms forms;
    Analyse(server, q, forms);
    Run(server, &IQVContentServer::SearchAnalysed, forms, forms[5], 0, &m_pResultSet);
    if (CountOf(m_pResultSet) == 0)
      CorrectedRetry(host, server, q, forms, &IQVContentServer::SearchAnalysed, FALSE, 0, &m_pResultSet);
    host->SetQueryText(query);
    ReadResults(2, FALSE);
    return;
  }

  if (world == 4 && server) {
    // The chronology: one record naming every entry the look-up finds.
    BSTR word = ToBstr(q);
    // Starting at 0 means that a look-up which writes nothing falls through to the simple search
    // below, as does one that finds no entry.
    LONG n = 0;
    server->LookupCount(word, &n);
    if (n != 0) {
      BSTR text = nullptr;
      server->LookupText(word, &text);
      auto* record = new CQVDocRef;
      record->m_strTitle = LoadWithInsert(kChronologyTitle, q);
      record->m_strLabel = FromBstr(text);
      record->m_nIDL = kChronologyDocument;
      record->m_nIdArticle = kChronologyDocument;
      record->m_nId3 = 0;
      record->m_nBase = host->GetTypeId(kTypeChrono);
      record->m_nFlags = 0;
      // The array takes the record over; ClearResults deletes it later.
      m_results.Add(record);
      SysFreeString(text);
      SysFreeString(word);
      return;
    }
    SysFreeString(word);
  }
  SearchSimple(q, world);
}

// ---- The simple search with its complements ------------------------------------

void CQVSearchClient::SearchSimple(const CString& query, int world) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  ReleaseResultSet();
  host->SetStatusCode(V2_ISSEARCHING);
  CWaitCursor wait;
  ClearResults();
  IQVContentServer* server = host->GetContentServer();
  const LONG flags = WorldFlags(world);

  CString copy;
  const BOOL dotted = Dotted(query, copy);
  // This follows the text that the forms currently describe, so that the spelling retry below
  // corrects what was last searched and not the dotted original.
  CString analysed = dotted ? copy : query;
  Forms forms;
  Analyse(server, analysed, forms);
  if (dotted) {
    // The whole of form 1, closed by "/", stands in for the word lists: if form 1 is "s i d a",
    // forms 2 and 5 both become "s i d a/".
    const CString slashed = forms.Get(1) + "/";
    forms.Set(2, slashed);
    forms.Set(5, slashed);
  }
  Run(server, &IQVContentServer::Search, forms, forms[5], flags, &m_pResultSet);
  LONG count = CountOf(m_pResultSet);
  if (dotted && count == 0) {
    // Without blanks: "s i d a" as "sida".
    copy.Remove(' ');
    analysed = copy;
    Analyse(server, analysed, forms);
    forms.Set(2, forms.Get(1) + "/");
    // Form 2 is passed as the third argument because only that form was rebuilt after this
    // analysis; form 5 is still as the server gave it.
    Run(server, &IQVContentServer::Search, forms, forms[2], flags, &m_pResultSet);
    count = CountOf(m_pResultSet);
  }
  if (count == 0) {
    host->SetQueryText(
        CorrectedRetry(host, server, analysed, forms, &IQVContentServer::Search, FALSE, flags, &m_pResultSet));
    count = CountOf(m_pResultSet);
  } else {
    host->SetQueryText(query);
  }

  m_bMergeAsked = FALSE;
  const LONG limit = host->GetMaxResults();
  // With a limit of 100, a pass that found 100 skips the thematic search altogether, and one that
  // found 99 runs it.
  if (count < limit) {
    IQVResultSet* thematic = nullptr;
    Run(server, &IQVContentServer::SearchThematic, forms, forms[5], flags, &thematic);
    if (thematic) {
      BOOL merge = TRUE;
      const LONG total = count + CountOf(thematic);
      // With a limit of 100, 80 hits and 50 thematic ones make 130 and bring the question. With no
      // simple hits the thematic ones are taken without asking, however many there are.
      if (count > 0 && total > limit) {
        // Yes keeps the thematic hits out.
        merge = AskYesNo(host, LoadWithInsert(kMergePrompt, NumberText(total))) != 1;
        // Set whichever way the reader answers, so that ReadResults does not ask about the number
        // a second time.
        m_bMergeAsked = TRUE;
      }
      if (m_pResultSet) {
        if (merge) m_pResultSet->Append(thematic);
        // Called even when the reader kept the thematic hits out; it is skipped only when there is
        // no thematic set or no current one.
        m_pResultSet->EndMerge();
      }
      thematic->Release();
    }
  }
  // This must come before ReadResults, because the hits are joined to the result set and not to
  // the records. The first TRUE prevents a second spelling correction, the second keeps the
  // current set and the query text already reported.
  SearchFullText(query, TRUE, TRUE);
  ReadResults(world, FALSE);
  // SearchFullText loads m_strForm and may write its second place, so storing last leaves the
  // forms of the simple pass in all four.
  StoreForms(forms, m_strForm);
}

void CQVSearchClient::SearchThematic(const CString& query, int world) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  ReleaseResultSet();
  host->SetStatusCode(V2_ISSEARCHING);
  CWaitCursor wait;
  ClearResults();
  IQVContentServer* server = host->GetContentServer();
  const LONG flags = WorldFlags(world);
  Forms forms;
  forms.Load(m_strForm);
  Analyse(server, query, forms);
  Run(server, &IQVContentServer::SearchThematic, forms, forms[5], flags, &m_pResultSet);
  if (CountOf(m_pResultSet) == 0) {
    host->SetQueryText(
        CorrectedRetry(host, server, query, forms, &IQVContentServer::SearchThematic, FALSE, flags, &m_pResultSet));
  } else {
    host->SetQueryText(query);
  }
  // The forms of this pass are not stored: GetStoredForm still answers with those of the earlier
  // search.
  ReadResults(world, FALSE);
}

void CQVSearchClient::SearchFullText(const CString& query, BOOL keepEmpty, BOOL merge) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  // As a complement the pass must leave the current set and records alone, since its hits are
  // about to be added to them.
  if (!merge) {
    ReleaseResultSet();
    ClearResults();
  }
  host->SetStatusCode(V2_ISSEARCHING);
  CWaitCursor wait;
  IQVContentServer* server = host->GetContentServer();
  const LONG flags = WorldFlags(host->GetCurrentWorld());
  Forms forms;
  forms.Load(m_strForm);
  Analyse(server, query, forms);
  IQVResultSet* found = nullptr;
  Run(server, &IQVContentServer::SearchFullText, forms, forms[2], flags, &found);
  LONG count = CountOf(found);
  if (count == 0 && !keepEmpty) {
    host->SetQueryText(
        CorrectedRetry(host, server, query, forms, &IQVContentServer::SearchFullText, TRUE, flags, &found));
    count = CountOf(found);
  } else if (!merge) {
    // A complement leaves the query text of the pass it completes (which may
    // be a corrected one).
    host->SetQueryText(query);
  }
  if (count > 0) {
    const CString words = forms.Get(2);
    // If form 2 is "sida/", the stored form becomes "sida/Sida/", holding both spellings of the
    // first letter. Without hits the stored form is left as it was.
    m_strForm[1] = words + SwapFirstCases(words);
  }
  if (merge) {
    // When the pass being completed left no set, there is nothing to append to and the hits are
    // dropped.
    if (m_pResultSet && found) m_pResultSet->Append(found);
    if (found) found->Release();
    return;
  }
  // The reference in found passes to the member without a Release. The old set was already
  // released at the top, as merge is FALSE on this path.
  m_pResultSet = found;
  ReadFullTextResults();
}

// ---- The keyword search and the word look-up ------------------------------------

BOOL CQVSearchClient::SearchKeyword(const CString& query) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return TRUE;
  ReleaseResultSet();
  host->SetStatusCode(V2_ISSEARCHING);
  CWaitCursor wait;
  ClearKeywordResults();
  IQVContentServer* server = host->GetContentServer();
  Forms forms;
  Analyse(server, query, forms);
  Run(server, &IQVContentServer::Search, forms, forms[5], kKeywordFlags, &m_pResultSet);
  if (CountOf(m_pResultSet) == 0) {
    host->SetQueryText(
        CorrectedRetry(host, server, query, forms, &IQVContentServer::Search, FALSE, kKeywordFlags, &m_pResultSet));
  } else {
    host->SetQueryText(query);
  }
  // Clears a refusal left by an earlier search, so that it is not taken for an answer to this one.
  host->SetSearchCancelled(FALSE);

  // Documents with maps only; among several, no approximate hit.
  CQVDocRefArray read, kept;
  ReadRecords(host, m_pResultSet, FALSE, read);
  // Each record read either moves to kept or is deleted here; read itself frees nothing when it
  // goes out of scope.
  for (INT_PTR i = 0; i < read.GetSize(); ++i) {
    auto* record = static_cast<CQVDocRef*>(read[i]);
    if (record->m_nFlags & kHasMaps) {
      kept.Add(record);
    } else {
      delete record;
    }
  }
  // A lone hit stays even if it is approximate. Of three hits with two approximate, one is left,
  // and the branch for a single hit below then takes it.
  if (kept.GetSize() > 1) {
    // Going backwards keeps RemoveAt from shifting records that have not been looked at yet.
    for (INT_PTR i = kept.GetSize() - 1; i >= 0; --i) {
      auto* record = static_cast<CQVDocRef*>(kept[i]);
      if (record->m_nFlags & kApproximate) {
        delete record;
        kept.RemoveAt(i);
      }
    }
  }

  if (kept.GetSize() == 1) {
    // The one hit gives way to its maps.
    auto* hit = static_cast<CQVDocRef*>(kept[0]);
    // The hit lives on through the local pointer, while kept is emptied to receive the maps in its
    // place.
    kept.RemoveAll();
    ReleaseResultSet();
    if (server) {
      BSTR kind = ToBstr(QV_KIND_ID);
      server->FindByIdInBase(kind, hit->m_nBase, hit->m_nIdArticle, &m_pResultSet);
      SysFreeString(kind);
    }
    if (CountOf(m_pResultSet) > 0) {
      BSTR text = nullptr;
      // Parsing the text found by article replaces the fields read from the search, so m_nIDL must
      // be taken only after this step.
      if (SUCCEEDED(m_pResultSet->GetItem(0, &text)) && text) hit->Parse(FromBstr(text));
      SysFreeString(text);
    }
    ReleaseResultSet();
    // Copied out before the delete, because both the keyword look-up and the comparison in the
    // loop below need it.
    const LONG id = hit->m_nIDL;
    delete hit;
    if (server) {
      BSTR kind = ToBstr(QV_KIND_KEYWORD);
      server->FindByKeyword(kind, id, &m_pResultSet);
      SysFreeString(kind);
    }
    CQVDocRefArray maps;
    ReadRecords(host, m_pResultSet, FALSE, maps);
    // If the server did not map this type the identifier is 0; then no record passes the test
    // below and the keyword array stays empty.
    const LONG cartes = host->GetTypeId(kTypeCartes);
    for (INT_PTR i = 0; i < maps.GetSize(); ++i) {
      auto* record = static_cast<CQVDocRef*>(maps[i]);
      if (cartes != 0 && record->m_nBase == cartes) {
        // From here on m_nFlags no longer holds the result bits: 1 marks a map with the hit's own
        // identifier, 2 any other map.
        record->m_nFlags = record->m_nIDL == id ? 1 : 2;
        kept.Add(record);
      } else {
        delete record;
      }
    }
  } else {
    host->SetResultsGrouped(TRUE);
  }
  SortDocRefs(kept);
  // The pointers move to the member array, which owns them from here; kept does not delete them
  // when it goes.
  m_keywordResults.Append(kept);
  host->SetStatusCode(V2_ISREADY);
  StoreForms(forms, m_strForm);
  return TRUE;
}

BOOL CQVSearchClient::LookUpWord(const CString& word) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return TRUE;
  ReleaseResultSet();
  host->SetStatusCode(V2_ISSEARCHING);
  CWaitCursor wait;
  ClearLookupResults();
  IQVContentServer* server = host->GetContentServer();
  CString copy;
  // The length test keeps out one-character words, for which Dotted answers TRUE even without a
  // stop.
  const BOOL dotted = word.GetLength() >= 2 && Dotted(word, copy);
  Forms forms;
  Analyse(server, dotted ? copy : word, forms);
  if (dotted) {
    const CString slashed = forms.Get(1) + "/";
    forms.Set(2, slashed);
    forms.Set(5, slashed);
  }
  Run(server, &IQVContentServer::Search, forms, forms[5], 0, &m_pResultSet);
  if (dotted && CountOf(m_pResultSet) == 0) {
    copy.Remove(' ');
    Analyse(server, copy, forms);
    forms.Set(2, forms.Get(1) + "/");
    Run(server, &IQVContentServer::Search, forms, forms[2], WorldFlags(0), &m_pResultSet);
  }
  ReadResults(0, TRUE);
  // Kept apart from m_strForm, so that looking up a word leaves the forms of the last search in
  // place. No spelling retry or thematic search runs here.
  StoreForms(forms, m_strLookupForm);
  return TRUE;
}

// ---- Worlds and separators ---------------------------------------------------------

void CQVSearchClient::GetWorldOfType(LONG typeId, int* world) {
  if (!world) return;
  *world = 0;
  IQVSearchHost* host = QVGetSearchHost();
  if (!host) return;
  // Tests in order; the first match decides. A type the server did not map
  // (id 0) matches nothing.
  static constexpr struct {
    int world;
    // The -1 ends each list; without it the zero-filled places after a shorter list would be read
    // as type index 0. The first list of world 1 fills all twelve places, which is why its
    // remaining types stand in a second rule.
    int types[12];
  } kRules[] = {
      {6, {0, 35, 32, 67, -1}},
      {2, {28, 63, -1}},
      {4, {29, 64, -1}},
      {5, {30, 65, -1}},
      {7, {31, 66, -1}},
      {3, {19, 54, -1}},
      {1, {20, 21, 22, 23, 24, 26, 27, 34, 55, 56, 57, -1}},
      {1, {58, 59, 61, 62, 69, -1}},
  };
  for (const auto& rule : kRules) {
    for (int index : rule.types) {
      if (index < 0) break;
      const LONG id = host->GetTypeId(index);
      if (id != 0 && id == typeId) {
        *world = rule.world;
        return;
      }
    }
  }
  // The one type whose world depends on where the reader is: it belongs to world 6 while the
  // reader is there and to world 1 otherwise.
  const LONG flashFixe = host->GetTypeId(33);
  if (flashFixe != 0 && flashFixe == typeId) *world = host->GetCurrentWorld() == 6 ? 6 : 1;
}

BOOL CQVSearchClient::FindAssociatedOfWorld(int world, CQVDocRef* out) {
  IQVSearchHost* host = QVGetSearchHost();
  if (!host || !out) return FALSE;
  int first = -1;
  switch (world) {
    case 2: first = 28; break;
    case 4: first = 29; break;
    case 5: first = 30; break;
    case 6: first = 32; break;
    case 7: first = 31; break;
    default: return FALSE;
  }
  const LONG a = host->GetTypeId(first);
  // The types come in pairs 35 apart, as in GetWorldOfType: world 2 has 28 and 63, world 6 has 32
  // and 67.
  const LONG b = host->GetTypeId(first + 35);
  for (INT_PTR i = 0; i < m_assocDocs.GetSize(); ++i) {
    const auto* record = static_cast<const CQVDocRef*>(m_assocDocs[i]);
    // An unmapped type has identifier 0, so without the tests against 0 it would match a record
    // whose base is 0.
    if (record && ((a != 0 && record->m_nBase == a) || (b != 0 && record->m_nBase == b))) {
      *out = *record;
      return TRUE;
    }
  }
  return FALSE;
}

void CQVSearchClient::MaskSeparators(CString& word) {
  // The four replacements must stay the exact inverse of those in UnmaskSeparators. A word that
  // already contains one of these control characters would come back with a separator in its
  // place.
  word.Replace(' ', '\x04');
  word.Replace('\'', '\x03');
  word.Replace('.', '\x02');
  word.Replace('/', '\x01');
}

void CQVSearchClient::UnmaskSeparators(CStringArray& words) {
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    CString word = words[i];
    word.Replace('\x04', ' ');
    word.Replace('\x03', '\'');
    word.Replace('\x02', '.');
    word.Replace('\x01', '/');
    // The replacements work on a copy, so the word has to be written back to its place in the
    // array.
    words.SetAt(i, word);
  }
}
