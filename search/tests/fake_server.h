#pragma once
// A content server for the search client's tests: it answers from tables
// the test fills and records every call, in order, as a line of text.
//
// Analysis: form 1 is the query, form 2 and form 5 its blank-separated
// words each closed by "/", form 3 empty, form 4 the query. A search answers
// the items the test set for its kind and form 1 (an empty set otherwise).
// Result sets count their live objects, so a test can check that every set
// was released.

#include <map>
#include <string>
#include <vector>

#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVResultSet.h"

namespace qv::search::test {

class FakeServer;

class FakeSet final : public IQVResultSet {
 public:
  explicit FakeSet(FakeServer* server, std::vector<std::string> items = {});
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;
  HRESULT Unused03() override { return E_NOTIMPL; }
  HRESULT Unused04() override { return E_NOTIMPL; }
  HRESULT Unused05() override { return E_NOTIMPL; }
  HRESULT Unused06() override { return E_NOTIMPL; }
  HRESULT GetCount(LONG* count) override;
  HRESULT Add(BSTR text) override;
  HRESULT GetItem(LONG index, BSTR* text) override;
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT Unused12() override { return E_NOTIMPL; }
  HRESULT Unused13() override { return E_NOTIMPL; }
  HRESULT Append(IQVResultSet* other) override;
  HRESULT EndAdd() override;
  HRESULT Prepare() override;
  HRESULT Unused17() override { return E_NOTIMPL; }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT EndMerge() override;

  std::vector<std::string> m_items;  // Windows-1252

 private:
  ~FakeSet();
  FakeServer* m_server;
  ULONG m_refs = 1;
};

// Search kinds of the tables.
enum class Kind { Simple, Thematic, FullText, Analysed };

class FakeServer final : public IQVContentServer {
 public:
  FakeServer();
  ~FakeServer();

  // ---- What the test sets ----
  // Items of a search by its kind and form 1.
  void SetHits(Kind kind, const std::string& form1, std::vector<std::string> items);
  // n generated items "<form1> n|idl|idArticle|flags|base|0" (idl and
  // IdArticle from first on, flags 0x10000 or the given ones).
  void SetHitCount(Kind kind, const std::string& form1, int n, LONG flags = 0x10000, LONG base = 1007,
                   int first = 1);
  // A search of that kind and form 1 gives no set at all.
  void SetNoSet(Kind kind, const std::string& form1);
  // The labels "display|key" of an item text (default: its label and "0").
  void SetLabel(const std::string& item, const std::string& display, const std::string& key);
  // When 0 or more, the labels text ends after that many items.
  int labelItems = -1;
  std::map<LONG, std::vector<std::string>> byId, byKeyword;
  std::map<std::pair<LONG, LONG>, std::vector<std::string>> byIdInBase;  // (base, IdArticle)
  std::map<std::string, std::vector<std::string>> branches;              // missing: no set
  std::map<std::pair<LONG, LONG>, std::string> titles;                   // (rich, IdArticle)
  std::map<std::string, std::pair<LONG, std::string>> chronology;       // word: count, text

  // ---- What the test reads ----
  std::vector<std::string> log;
  // Calls of one kind only ("Search", "Thematic"...), each line after its
  // first blank.
  std::vector<std::string> Calls(const std::string& what) const;
  std::string Joined() const;
  int liveSets = 0;

  // ---- IUnknown, IDispatch ----
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* n) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  // ---- IQVContentServer ----
  HRESULT OpenBase(BSTR, LONG, LONG) override { return S_OK; }
  HRESULT CloseBase() override { return S_OK; }
  HRESULT Unused09() override { return E_NOTIMPL; }
  HRESULT GetTreeChildren(BSTR kind, BSTR key, IQVResultSet** set) override;
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT FindByKeyword(BSTR kind, LONG idl, IQVResultSet** set) override;
  HRESULT GetDataElement2(LONG, LONG, IUnknown** element) override;
  HRESULT Unused14() override { return E_NOTIMPL; }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HRESULT Unused16() override { return E_NOTIMPL; }
  HRESULT GetBaseName(LONG base, BSTR* name) override;
  HRESULT GetTitle(LONG rich, LONG idArticle, LONG base, BSTR* title) override;
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT FindById(BSTR kind, LONG idl, IQVResultSet** set) override;
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT Unused22() override { return E_NOTIMPL; }
  HRESULT Unused23() override { return E_NOTIMPL; }
  HRESULT Unused24() override { return E_NOTIMPL; }
  HRESULT SetParamA(LONG) override { return S_OK; }
  HRESULT SetParamB(LONG) override { return S_OK; }
  HRESULT FindByIdInBase(BSTR kind, LONG base, LONG idArticle, IQVResultSet** set) override;
  HRESULT GetHabOfElement(IQVItemDescription*, CLSID*) override { return E_NOTIMPL; }
  HRESULT Shutdown() override { return S_OK; }
  HRESULT GetLabels(IQVResultSet* set, BSTR* labels) override;
  HRESULT GetTypeId(BSTR word, LONG* id) override;
  HRESULT AnalyseQuery(BSTR query, BSTR* form1, BSTR* form2, BSTR* form3, BSTR* form4, BSTR* form5) override;
  HRESULT Search(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                 IQVResultSet** set) override;
  HRESULT SearchThematic(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                         IQVResultSet** set) override;
  HRESULT Unused35() override { return E_NOTIMPL; }
  HRESULT SearchFullText(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                         IQVResultSet** set) override;
  HRESULT Unused37() override { return E_NOTIMPL; }
  HRESULT SearchAnalysed(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                         IQVResultSet** set) override;
  HRESULT LookupText(BSTR word, BSTR* text) override;
  HRESULT LookupCount(BSTR word, LONG* count) override;
  HRESULT GetParams(LONG*, LONG*) override { return E_NOTIMPL; }

  // A new set holding items (one reference for the caller).
  IQVResultSet* NewSet(std::vector<std::string> items);

 private:
  friend class FakeSet;
  HRESULT RunSearch(const char* name, Kind kind, BSTR form1, BSTR form2, BSTR third, BSTR form3, BSTR form4,
                    LONG flags, IQVResultSet** set);
  std::map<std::pair<Kind, std::string>, std::vector<std::string>> m_hits;
  std::map<std::pair<Kind, std::string>, bool> m_noSet;
  std::map<std::string, std::pair<std::string, std::string>> m_labels;
};

// The Windows-1252 text of a BSTR, and back.
std::string Text(BSTR b);
BSTR NewBstr(const std::string& text);

// Registers a class object of this process for CLSID_QVResultSet that makes
// the server's sets, for the lifetime of the object.
class FakeSetClass {
 public:
  explicit FakeSetClass(FakeServer* server);
  ~FakeSetClass();
  FakeSetClass(const FakeSetClass&) = delete;
  FakeSetClass& operator=(const FakeSetClass&) = delete;

 private:
  struct Factory;
  Factory* m_factory;
  DWORD m_cookie = 0;
};

}  // namespace qv::search::test
