/*
 * Stands in for the content server by looking each request up in maps and appending a line to the
 * log before answering. The searches share RunSearch, which finds its items by search kind and
 * form 1 and wraps them in a new FakeSet. Sets are reference counted and report their creation and
 * deletion to the server, so the server must outlive them. The server and the class factory ignore
 * reference counting, and their lifetime belongs to the C++ code that made them. The factory lets
 * CoCreateInstance produce sets tied to the same server and log.
 */
#include "fake_server.h"

#include <cstdio>

#include "base/codepage.h"
#include "com/objbase.h"
#include "com/oleauto.h"

namespace qv::search::test {

// Uses the stored length of the BSTR, so a null character inside the text does not cut it short.
std::string Text(BSTR b) {
  if (!b) return std::string();
  return qv::utf16_to_cp1252(std::u16string_view(reinterpret_cast<const char16_t*>(b), SysStringLen(b)));
}

// Empty text gives an allocated BSTR of length zero, not null; Out makes the other choice. The
// caller frees the result.
BSTR NewBstr(const std::string& text) {
  const std::u16string wide = qv::cp1252_to_utf16(text);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()), static_cast<UINT>(wide.size()));
}

namespace {

// Empty text is reported as a null BSTR with S_FALSE, which SUCCEEDED still accepts, so a caller
// has to cope with null after a success code.
HRESULT Out(const std::string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = text.empty() ? nullptr : NewBstr(text);
  return text.empty() ? S_FALSE : S_OK;
}

// The blank-separated words of a text, each closed by "/".
std::string Slashed(const std::string& text) {
  std::string out, word;
  // The added blank closes the last word: "a b" becomes "a/b/". Repeated blanks add nothing,
  // because an empty word is skipped.
  for (char c : text + " ") {
    if (c == ' ') {
      if (!word.empty()) out += word + "/";
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

// These names start the log lines, and Calls finds the lines by them, so changing one breaks the
// tests that ask for it.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Simple: return "Search";
    case Kind::Thematic: return "Thematic";
    case Kind::FullText: return "FullText";
    default: return "Analysed";
  }
}

}  // namespace

// ---- Sets ----------------------------------------------------------------------------

FakeSet::FakeSet(FakeServer* server, std::vector<std::string> items) : m_items(std::move(items)), m_server(server) {
  ++m_server->liveSets;
}

FakeSet::~FakeSet() { --m_server->liveSets; }

HRESULT FakeSet::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQVResultSet)) {
    *ppv = static_cast<IQVResultSet*>(this);
    // The caller receives a reference of its own and must release it, or liveSets stays above
    // zero.
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG FakeSet::Release() {
  // The count is copied first because m_refs no longer exists once the object has deleted itself.
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT FakeSet::GetCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(m_items.size());
  return S_OK;
}

HRESULT FakeSet::Add(BSTR text) {
  m_server->log.push_back("Add " + Text(text));
  m_items.push_back(Text(text));
  return S_OK;
}

// The output is cleared before the index check, so a bad index leaves null rather than a stale
// pointer. On success the caller owns the BSTR.
HRESULT FakeSet::GetItem(LONG index, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return E_INVALIDARG;
  *text = NewBstr(m_items[static_cast<size_t>(index)]);
  return S_OK;
}

HRESULT FakeSet::Append(IQVResultSet* other) {
  // The cast is unchecked: other must be a FakeSet. The log gets the number of items added, not
  // the new total, and the source set keeps its items.
  auto* set = static_cast<FakeSet*>(other);
  m_server->log.push_back("Append " + std::to_string(set->m_items.size()));
  m_items.insert(m_items.end(), set->m_items.begin(), set->m_items.end());
  return S_OK;
}

// Like Prepare and EndMerge below, this changes no items; it only leaves its place in the order of
// calls.
HRESULT FakeSet::EndAdd() {
  m_server->log.push_back("EndAdd");
  return S_OK;
}

HRESULT FakeSet::Prepare() {
  m_server->log.push_back("Prepare");
  return S_OK;
}

HRESULT FakeSet::EndMerge() {
  m_server->log.push_back("EndMerge");
  return S_OK;
}

// ---- Server --------------------------------------------------------------------------

FakeServer::FakeServer() = default;
FakeServer::~FakeServer() = default;

// Replaces earlier items for the same kind and form 1. A mark left by SetNoSet still wins, since
// RunSearch tests it first.
void FakeServer::SetHits(Kind kind, const std::string& form1, std::vector<std::string> items) {
  m_hits[{kind, form1}] = std::move(items);
}

// For form 1 "coeur", n 2, flags 0x10800, base 1007 and first 10, the first item is "coeur
// 10|10|10|67584|1007|0" and the second counts 11 in the first three places. Different values of
// first keep the ids of two kinds apart when their sets are merged.
void FakeServer::SetHitCount(Kind kind, const std::string& form1, int n, LONG flags, LONG base, int first) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %d|%d|%d|%d|%d|0", form1.c_str(), first + i, first + i, first + i,
                  static_cast<int>(flags), static_cast<int>(base));
    items.push_back(buf);
  }
  SetHits(kind, form1, std::move(items));
}

void FakeServer::SetNoSet(Kind kind, const std::string& form1) { m_noSet[{kind, form1}] = true; }

// The item must be the complete text, fields included, because GetLabels looks it up by exact
// match.
void FakeServer::SetLabel(const std::string& item, const std::string& display, const std::string& key) {
  m_labels[item] = {display, key};
}

// The blank after the name is part of the match, so "FindById" does not pick up "FindByIdInBase"
// lines. Calls logged without arguments, such as "EndMerge", are therefore not found here and have
// to be looked for in log itself.
std::vector<std::string> FakeServer::Calls(const std::string& what) const {
  std::vector<std::string> out;
  for (const std::string& line : log)
    if (line.rfind(what + " ", 0) == 0) out.push_back(line.substr(what.size() + 1));
  return out;
}

std::string FakeServer::Joined() const {
  std::string out;
  for (const std::string& line : log) out += line + "\n";
  return out;
}

IQVResultSet* FakeServer::NewSet(std::vector<std::string> items) { return new FakeSet(this, std::move(items)); }

HRESULT FakeServer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IQVContentServer)) {
    *ppv = static_cast<IQVContentServer*>(this);
    // No AddRef is needed, since this object's AddRef and Release return constants and never
    // delete it.
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT FakeServer::GetTypeInfoCount(UINT* n) {
  if (n) *n = 0;
  return S_OK;
}

HRESULT FakeServer::GetTreeChildren(BSTR, BSTR key, IQVResultSet** set) {
  log.push_back("Branch " + Text(key));
  *set = nullptr;
  auto it = branches.find(Text(key));
  // An unknown key fails with a null set, whereas a key mapped to an empty list succeeds with an
  // empty set. FindByKeyword, FindById and FindByIdInBase give an empty set in both cases.
  if (it == branches.end()) return TYPE_E_ELEMENTNOTFOUND;
  *set = NewSet(it->second);
  return S_OK;
}

HRESULT FakeServer::FindByKeyword(BSTR, LONG idl, IQVResultSet** set) {
  log.push_back("FindByKeyword " + std::to_string(idl));
  auto it = byKeyword.find(idl);
  *set = NewSet(it == byKeyword.end() ? std::vector<std::string>{} : it->second);
  return S_OK;
}

HRESULT FakeServer::GetDataElement2(LONG, LONG, IUnknown** element) {
  if (element) *element = nullptr;
  return E_NOTIMPL;
}

HRESULT FakeServer::GetBaseName(LONG base, BSTR* name) {
  log.push_back("BaseName " + std::to_string(base));
  return Out("Type" + std::to_string(base), name);
}

HRESULT FakeServer::GetTitle(LONG rich, LONG idArticle, LONG base, BSTR* title) {
  log.push_back("Title " + std::to_string(rich) + " " + std::to_string(idArticle) + " " + std::to_string(base));
  // The base is logged but plays no part in the choice: a title depends on rich and the article id
  // alone.
  auto it = titles.find({rich, idArticle});
  return Out(it == titles.end() ? std::string() : it->second, title);
}

HRESULT FakeServer::FindById(BSTR, LONG idl, IQVResultSet** set) {
  log.push_back("FindById " + std::to_string(idl));
  auto it = byId.find(idl);
  *set = NewSet(it == byId.end() ? std::vector<std::string>{} : it->second);
  return S_OK;
}

HRESULT FakeServer::FindByIdInBase(BSTR, LONG base, LONG idArticle, IQVResultSet** set) {
  log.push_back("FindByIdInBase " + std::to_string(base) + " " + std::to_string(idArticle));
  auto it = byIdInBase.find({base, idArticle});
  *set = NewSet(it == byIdInBase.end() ? std::vector<std::string>{} : it->second);
  return S_OK;
}

HRESULT FakeServer::GetLabels(IQVResultSet* set, BSTR* labels) {
  auto* fake = static_cast<FakeSet*>(set);
  // Logs the size of the whole set, even when labelItems makes the text stop earlier.
  log.push_back("Labels " + std::to_string(fake->m_items.size()));
  std::string out;
  int n = 0;
  for (const std::string& item : fake->m_items) {
    // Tested before the separator is added, so a shortened text has no trailing "|". With
    // labelItems 2 the third item ends the loop; with 0 the text is empty and Out returns null; a
    // negative value sets no limit.
    if (labelItems >= 0 && n++ >= labelItems) break;
    if (!out.empty()) out += "|";
    auto it = m_labels.find(item);
    if (it != m_labels.end()) {
      out += it->second.first + "|" + it->second.second;
    } else {
      // The default display is the item up to its first "|": "Rhin|10|10|0|1126|0" gives "Rhin|0".
      out += item.substr(0, item.find('|')) + "|0";
    }
  }
  return Out(out, labels);
}

HRESULT FakeServer::GetTypeId(BSTR, LONG* id) {
  if (id) *id = 0;
  return E_INVALIDARG;
}

HRESULT FakeServer::AnalyseQuery(BSTR query, BSTR* form1, BSTR* form2, BSTR* form3, BSTR* form4, BSTR* form5) {
  // The query is copied, and the incoming forms are logged, before the loop below frees them.
  // Their logged values show which stored forms the client passed in.
  const std::string q = Text(query);
  log.push_back("Analyse " + q + " [" + Text(*form1) + "|" + Text(*form2) + "|" + Text(*form3) + "|" +
                Text(*form4) + "|" + Text(*form5) + "]");
  // The forms are in-out, so the old strings have to be freed before new ones are stored. Form 3
  // gets no new text and stays null.
  for (BSTR* f : {form1, form2, form3, form4, form5}) {
    SysFreeString(*f);
    *f = nullptr;
  }
  *form1 = NewBstr(q);
  *form2 = NewBstr(Slashed(q));
  *form4 = NewBstr(q);
  *form5 = NewBstr(Slashed(q));
  return S_OK;
}

HRESULT FakeServer::RunSearch(const char* name, Kind kind, BSTR form1, BSTR form2, BSTR third, BSTR form3,
                              BSTR form4, LONG flags, IQVResultSet** set) {
  // The third text is form 5, ahead of form 3, as in the interface. In "Search
  // coeur|coeur/|coeur/||coeur flags=1" the empty field is thus form 3.
  const std::string f1 = Text(form1);
  log.push_back(std::string(name) + " " + f1 + "|" + Text(form2) + "|" + Text(third) + "|" + Text(form3) + "|" +
                Text(form4) + " flags=" + std::to_string(flags));
  *set = nullptr;
  // Success with a null set differs from success with an empty one, and lets a test check that the
  // client examines the pointer as well as the result code.
  if (m_noSet.count({kind, f1})) return S_OK;
  auto it = m_hits.find({kind, f1});
  *set = NewSet(it == m_hits.end() ? std::vector<std::string>{} : it->second);
  return S_OK;
}

HRESULT FakeServer::Search(BSTR f1, BSTR f2, BSTR f5, BSTR f3, BSTR f4, LONG flags, IQVResultSet** set) {
  return RunSearch(KindName(Kind::Simple), Kind::Simple, f1, f2, f5, f3, f4, flags, set);
}
HRESULT FakeServer::SearchThematic(BSTR f1, BSTR f2, BSTR f5, BSTR f3, BSTR f4, LONG flags, IQVResultSet** set) {
  return RunSearch(KindName(Kind::Thematic), Kind::Thematic, f1, f2, f5, f3, f4, flags, set);
}
HRESULT FakeServer::SearchFullText(BSTR f1, BSTR f2, BSTR f5, BSTR f3, BSTR f4, LONG flags, IQVResultSet** set) {
  return RunSearch(KindName(Kind::FullText), Kind::FullText, f1, f2, f5, f3, f4, flags, set);
}
HRESULT FakeServer::SearchAnalysed(BSTR f1, BSTR f2, BSTR f5, BSTR f3, BSTR f4, LONG flags, IQVResultSet** set) {
  return RunSearch(KindName(Kind::Analysed), Kind::Analysed, f1, f2, f5, f3, f4, flags, set);
}

HRESULT FakeServer::LookupText(BSTR word, BSTR* text) {
  log.push_back("LookupText " + Text(word));
  // LookupText and LookupCount read the same entry, the text from its second half and the count
  // from its first. An unknown word gives null with S_FALSE here and a count of 0 there.
  auto it = chronology.find(Text(word));
  return Out(it == chronology.end() ? std::string() : it->second.second, text);
}

HRESULT FakeServer::LookupCount(BSTR word, LONG* count) {
  log.push_back("LookupCount " + Text(word));
  auto it = chronology.find(Text(word));
  *count = it == chronology.end() ? 0 : it->second.first;
  return S_OK;
}

// ---- The class object of empty sets ------------------------------------------------------

struct FakeSetClass::Factory final : public IClassFactory {
  explicit Factory(FakeServer* s) : server(s) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Constant counts: COM's releases never delete the factory, which FakeSetClass owns.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    server->log.push_back("NewSet");
    // The new set starts with one reference and QueryInterface adds the caller's. The Release
    // drops the first, which leaves the caller sole owner, or deletes the set when the interface
    // was refused.
    IQVResultSet* set = server->NewSet({});
    const HRESULT hr = set->QueryInterface(riid, ppv);
    set->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  FakeServer* server;
};

FakeSetClass::FakeSetClass(FakeServer* server) : m_factory(new Factory(server)) {
  // From here on, creating CLSID_QVResultSet in this process can reach the factory, and so the
  // test's server. The cookie is what the destructor needs to undo this.
  CoRegisterClassObject(CLSID_QVResultSet, m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
}

FakeSetClass::~FakeSetClass() {
  // Revoked before the delete, because COM holds the factory pointer until then.
  if (m_cookie) CoRevokeClassObject(m_cookie);
  delete m_factory;
}

}  // namespace qv::search::test
