#pragma once
// CQVSearchClient: turns the reader's queries into content-server searches
// and keeps what comes back as arrays of CQVDocRef records. The main frame
// owns one; every search, word look-up, keyword search, plan-tree branch and
// associated-document request goes through it. It reaches the application,
// the main frame and the content server through the process's search host
// (IQVSearchHost); without a host every operation does nothing.
//
// A simple search runs, in order: the simple search (for a query at least
// half of whose characters are full stops, first with the stops as blanks,
// then without blanks), a spelling-corrected retry when nothing was found,
// the thematic search when fewer results than the limit came back (asking
// before a merge beyond the limit), and the full-text search, whose hits are
// always appended. Results are read into records whose titles come from the
// server's labels, sorted by their keys.
//
// The client owns every record of its four arrays. The look-up results are
// handed to the word pop-up with TakeLookupResults, which empties the array.

#include "base/bstr.h"
#include "base/winerror.h"
#include "docref/QVDocRefArray.h"
#include "mfc/CString.h"
#include "mfc/afxcoll.h"

struct IQVContentServer;
struct IQVResultSet;
class IQVSearchHost;

class CQVSearchClient {
 public:
  // Search types of Search.
  static constexpr int kSimple = 0;
  static constexpr int kThematic = 1;
  static constexpr int kFullText = 2;

  CQVSearchClient();
  ~CQVSearchClient();
  CQVSearchClient(const CQVSearchClient&) = delete;
  CQVSearchClient& operator=(const CQVSearchClient&) = delete;

  // ---- Query passes (results into the main array unless said) ----
  // The dispatcher: search type 0 simple, 1 thematic, 2 full text, in a world
  // (2 the analysed atlas search, 4 a chronology look-up first).
  void Search(const CString& query, int searchType, int world);
  void SearchSimple(const CString& query, int world);
  void SearchThematic(const CString& query, int world);
  // keepEmpty: no corrected retry; merge: the hits are appended to the
  // current set of the pass this one completes, without reading.
  void SearchFullText(const CString& query, BOOL keepEmpty, BOOL merge);
  // The keyword (maps) search of world 6, into the keyword array.
  BOOL SearchKeyword(const CString& query);
  // The look-up of a word picked in a text, into the look-up array.
  BOOL LookUpWord(const CString& word);

  // ---- Reading result sets ----
  // The current set into the main array (or the look-up array); asks before
  // reading more than the limit in world 0 unless the merge was asked.
  void ReadResults(int world, BOOL intoLookup);
  // The current set into the main array with each hit's relevance in its
  // title; asks whenever there are more than the limit.
  void ReadFullTextResults();
  // Sorts by the number after the first "|" of the titles (the whole title
  // without one), then by title; then cuts each title at its first "|".
  static void SortDocRefs(CQVDocRefArray& records);

  // ---- Look-ups ----
  // Fills record from a document identifier; with medicalCheck the medical
  // sheet (VADOVUR) of the identifier. FALSE, the record untouched, when
  // none is found.
  BOOL LoadDocRef(LONG id, CQVDocRef* record, BOOL medicalCheck);
  // LoadDocRef into a new record appended to records.
  BOOL AppendDocRef(LONG id, CQVDocRefArray& records);
  // Appends the documents of a plan-tree branch to children, sorted among
  // themselves; *count = how many. FALSE when the branch does not exist.
  BOOL GetBranchChildren(const CString& key, CQVDocRefArray& children, int* count);

  // ---- Associated documents ----
  void SetAssociatedSource(LONG id, IQVResultSet* set);
  void LoadAssociatedDocuments(LONG idl, LONG idArticle, LONG base, BOOL includeSelf);
  void FindAssociatedDocuments();
  // The first associated document of a world's types (worlds 2, 4, 5, 6, 7).
  BOOL FindAssociatedOfWorld(int world, CQVDocRef* out);

  // ---- Worlds and separators ----
  void GetWorldOfType(LONG typeId, int* world);
  // Space, apostrophe, full stop and slash to the characters 4, 3, 2 and 1,
  // and back, so that a spelling engine sees a query word as one word.
  static void MaskSeparators(CString& word);
  static void UnmaskSeparators(CStringArray& words);

  // ---- The arrays ----
  CQVDocRefArray& GetResultArray() { return m_results; }
  CQVDocRefArray& GetKeywordArray() { return m_keywordResults; }
  CQVDocRefArray& GetAssocArray() { return m_assocDocs; }
  // Hands the look-up records to the caller, who owns them from then on,
  // and empties the look-up array.
  void TakeLookupResults(CQVDocRefArray& out);
  // Copy one record out; FALSE (out untouched) for an index out of range or
  // a placeholder ("Ghost") record.
  BOOL GetResult(int index, CQVDocRef* out) const;
  BOOL GetKeywordResult(int index, CQVDocRef* out) const;
  BOOL GetLookupResult(int index, CQVDocRef* out) const;
  BOOL GetAssociatedDocument(int index, CQVDocRef* out) const;
  // Delete the records (a placeholder standing at several lines once, after
  // the others) and empty the array.
  void ClearResults();
  void ClearKeywordResults();
  void ClearLookupResults();
  void ClearAssociatedDocuments();

  // ---- State read by other parts ----
  // Stored analysed form n (1, 2, 4 or 5) of the last simple, keyword or
  // analysed search; empty for another n.
  CString GetStoredForm(int n) const;
  CString GetLookupForm(int n) const;
  BOOL IsMergeAsked() const { return m_bMergeAsked; }
  LONG GetCurrentId() const { return m_nCurrentId; }

 private:
  struct Forms;
  using SearchOperation = HRESULT (IQVContentServer::*)(BSTR, BSTR, BSTR, BSTR, BSTR, LONG, IQVResultSet**);

  void ReleaseResultSet();
  // Analyses text into forms (in-out: the server replaces what they hold).
  static void Analyse(IQVContentServer* server, const CString& text, Forms& forms);
  // Runs a search with the forms in the order 1, 2, third (form 5, or form 2
  // for full text and the dotted retries), 3, 4.
  static void Run(IQVContentServer* server, SearchOperation operation, Forms& forms, BSTR third, LONG flags,
                  IQVResultSet** set);
  // The spelling-corrected retry: the host's correction of text, analysed
  // and searched again into *set (released first). Answers the corrected text.
  CString CorrectedRetry(IQVSearchHost* host, IQVContentServer* server, const CString& text, Forms& forms,
                         SearchOperation operation, BOOL fullText, LONG flags, IQVResultSet** set);
  void StoreForms(const Forms& forms, CString* target);
  // Asks before reading n results (Yes/No); FALSE when the reader refused.
  BOOL ConfirmResultCount(IQVSearchHost* host, LONG n);
  // The items of set as new records titled "display|key" from the labels
  // (relevance: the full-text relevance put in the titles), appended to out.
  void ReadRecords(IQVSearchHost* host, IQVResultSet* set, BOOL relevance, CQVDocRefArray& out);
  // The main frame's world, 0 without a host.
  int CurrentWorld() const;

  IQVResultSet* m_pAssocSource = nullptr;
  IQVResultSet* m_pResultSet = nullptr;
  LONG m_nCurrentId = 0;
  CQVDocRefArray m_results;
  CQVDocRefArray m_lookupResults;
  CQVDocRefArray m_assocDocs;
  CQVDocRefArray m_keywordResults;
  CString m_strForm[4];        // forms 1, 2, 4 and 5
  CString m_strLookupForm[4];  // forms 1, 2, 4 and 5 of the last look-up
  BOOL m_bMergeAsked = FALSE;
};
