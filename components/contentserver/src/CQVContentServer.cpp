/*
 * Implements the COM server object through which clients open a content base and look up its
 * documents by tree domain, keyword link, number or search words. A typical call takes m_lock,
 * checks Ready, turns its arguments into the base's types and numbers, reads m_base, and hands the
 * rows back in a CQVResultSet or a text. GetLabels later turns such a set into display texts with
 * order keys. OpenBase must succeed before the methods that read the base; Shutdown ends the
 * object's use for good. The process-wide pointer g_instance has its own lock, which is not taken
 * while m_lock is held.
 */
#include "CQVContentServer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "CQVDataElement.h"
#include "CQVResultSet.h"
#include "QVObject.h"
#include "QVQuery.h"
#include "QVSearch.h"
#include "QVText.h"
#include "base/codepage.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "kernel/prefix.h"
#include "kernel/settings.h"
#include "registry/COXRegistry.h"

namespace qv::contentserver {

namespace {

using ServerObject = QVObject<CQVContentServer>;

// The process's server; cleared by Shutdown and by the object's end.
std::mutex g_instanceLock;
// Holds no reference of its own, so clients alone keep the server alive. Read and written only
// under g_instanceLock.
ServerObject* g_instance = nullptr;

// "pas de Libellé": the display text of a document without a label.
constexpr std::u16string_view kNoLabel = u"pas de Libell\u00e9";
// Far above the keys 1 to 100 that Labels gives to items with flags from 1 to 0xFF.
constexpr int32_t kNoDocumentKey = 1000000;

// An exact, case-sensitive comparison. The kind must be plain ASCII, since each of its bytes is
// widened to one UTF-16 unit.
bool IsKind(BSTR text, const char* kind) {
  const std::u16string_view t = InText(text);
  const size_t n = std::strlen(kind);
  if (t.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (t[i] != static_cast<char16_t>(kind[i])) return false;
  return true;
}

// A registry name from a BSTR; false when it has a character without a
// Windows-1252 byte, or is empty.
bool RegistryName(BSTR text, std::string& out) {
  // Without this flag, a name with an unmappable character would be looked up as a different name
  // with "?" in its place.
  bool lossy = false;
  out = qv::utf16_to_cp1252(InText(text), '?', &lossy);
  return !lossy && !out.empty();
}

// The label list uses "|" as its separator, so bars and line ends are dropped from the text: "a|b"
// is appended as "ab".
void AppendDisplay(std::u16string& out, std::string_view utf8) {
  const size_t start = out.size();
  const std::u16string text = qv::utf8_to_utf16(utf8);
  for (char16_t c : text)
    if (c != u'|' && c != u'\r' && c != u'\n') out += c;
  // Only the part appended here is judged, from start on. A text such as " | " is left with blanks
  // alone, so it is cut off again and replaced by kNoLabel.
  bool blank = true;
  for (size_t i = start; i < out.size(); ++i)
    if (out[i] != u' ' && out[i] != u'\t') blank = false;
  if (blank) {
    out.resize(start);
    out += kNoLabel;
  }
}

// The decimal form holds only digits and perhaps a minus sign, so widening each byte gives valid
// UTF-16.
void AppendKey(std::u16string& out, int32_t key) {
  for (char c : std::to_string(key)) out += static_cast<char16_t>(c);
}

}  // namespace

std::span<const qv::com::InterfaceEntry> CQVContentServer::InterfaceTable() {
  // Static storage keeps the returned span valid after the call.
  static constexpr qv::com::InterfaceEntry table[] = {
      qv::com::Interface<CQVContentServer, IQVContentServer>(IID_IQVContentServer),
      qv::com::Interface<CQVContentServer, IDispatch>(IID_IDispatch)};
  return table;
}

std::span<const qv::com::DispatchEntry> CQVContentServer::DispatchTable() { return {}; }

// Gives the caller the process's server, making one when there is none that can still be used.
// *ppv is null on failure from the first check on.
HRESULT CQVContentServer::GetInstance(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (qv::settings::get_bool(QVCONTENTSERVER_FAIL_SETTING)) return E_FAIL;
  // The reference taken here is given back after the lock, since the
  // server's end takes the lock too.
  ServerObject* server = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_instanceLock);
    // A server that has lost its last reference can still be in g_instance until its destructor
    // gets the lock. TryAddRef refuses such a server, and a new one takes its place.
    if (g_instance && g_instance->TryAddRef()) {
      server = g_instance;
    } else {
      server = ServerObject::New();
      if (!server) return E_OUTOFMEMORY;
      g_instance = server;
    }
  }
  // On success the caller keeps the reference that QueryInterface added. If the interface is
  // refused, this Release ends a newly made server, whose destructor empties g_instance again.
  const HRESULT hr = server->QueryInterface(riid, ppv);
  server->Release();
  return hr;
}

CQVContentServer::~CQVContentServer() {
  std::lock_guard<std::mutex> hold(g_instanceLock);
  // After Shutdown, or after GetInstance has replaced a dying server, the pointer may already
  // belong to another object and must then stay as it is.
  if (g_instance == static_cast<CQVContentServer*>(this)) g_instance = nullptr;
}

// The caller must hold m_lock, and keep it while it uses the base, or another thread could close
// the base after the check. Shutdown is reported ahead of a base that is not open.
HRESULT CQVContentServer::Ready() const {
  if (m_shutdown) return E_UNEXPECTED;
  return m_base.IsOpen() ? S_OK : QV_E_BASENOTOPEN;
}

// The name is a value under kBasesKey in HKEY_LOCAL_MACHINE that holds the base's Windows path,
// which is then mapped to a host path.
HRESULT CQVContentServer::OpenBase(BSTR name, LONG mode, LONG reserved) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_shutdown) return E_UNEXPECTED;
  std::string value;
  if (mode != 0 || reserved != 0 || InText(name).empty()) return E_INVALIDARG;
  // Bad arguments leave the current base open. From here on it is closed, so a name that is
  // unknown or a path that cannot be opened leaves the server without a base.
  m_base.Close();
  if (!RegistryName(name, value)) return TYPE_E_ELEMENTNOTFOUND;
  COXRegistry reg;
  std::string path;
  if (!reg.Open(HKEY_LOCAL_MACHINE, kBasesKey, KEY_READ) || !reg.GetStringValue(value.c_str(), path) || path.empty())
    return TYPE_E_ELEMENTNOTFOUND;
  std::filesystem::path host;
  if (!qv::prefix::to_host(path, host)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return m_base.Open(host);
}

HRESULT CQVContentServer::CloseBase() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_shutdown) return E_UNEXPECTED;
  if (!m_base.IsOpen()) return S_FALSE;
  m_base.Close();
  return S_OK;
}

// A second call gets E_UNEXPECTED, as do later calls from clients that still hold this object.
HRESULT CQVContentServer::Shutdown() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_shutdown) return E_UNEXPECTED;
    m_shutdown = true;
    m_base.Close();
  }
  // m_lock has been given up by now, so the two locks are not nested. Emptying the pointer lets
  // the next GetInstance make a new server even while clients still hold this one.
  std::lock_guard<std::mutex> hold(g_instanceLock);
  if (g_instance == static_cast<CQVContentServer*>(this)) g_instance = nullptr;
  return S_OK;
}

// Passes the reference from Create on to the caller, so there is no AddRef here and the callers
// must not release the set afterwards.
HRESULT CQVContentServer::HandOut(CQVResultSet* result, IQVResultSet** set) {
  *set = static_cast<IQVResultSet*>(result);
  return S_OK;
}

// Needs m_lock held and the base open. Rows are added in the order given, so callers sort them
// first.
HRESULT CQVContentServer::SetOfRows(const std::vector<QVDocRow>& rows, IQVResultSet** set) {
  CQVResultSet* result = CQVResultSet::Create();
  if (!result) return E_OUTOFMEMORY;
  try {
    QVSearcher searcher(m_base, kResultCap);
    for (const QVDocRow& row : rows) searcher.AddRow(row, 0, *result);
  } catch (const std::bad_alloc&) {
    // The set has not been handed out yet, so its only reference must be dropped here.
    result->Release();
    return E_OUTOFMEMORY;
  }
  return HandOut(result, set);
}

// Lists the documents belonging to the domain, not its child domains. An unknown key is an error,
// while a known domain without documents gives an empty set.
HRESULT CQVContentServer::GetTreeChildren(BSTR kind, BSTR key, IQVResultSet** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  if (!IsKind(kind, QV_KIND_TREE)) return E_INVALIDARG;
  const std::string k = qv::utf16_to_utf8(InText(key));
  if (m_base.DomainIndex(k) < 0) return TYPE_E_ELEMENTNOTFOUND;
  std::vector<QVDocRow> rows;
  QVDocRow row;
  for (int64_t r : m_base.MembersOf(k))
    if (m_base.DocByRow(r, row)) rows.push_back(row);
  return SetOfRows(rows, set);
}

HRESULT CQVContentServer::FindByKeyword(BSTR kind, LONG idl, IQVResultSet** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  if (!IsKind(kind, QV_KIND_KEYWORD)) return E_INVALIDARG;
  std::vector<QVDocRow> rows;
  QVDocRow row;
  for (int64_t r : m_base.LinksOf(idl))
    if (m_base.DocByRow(r, row)) rows.push_back(row);
  // Orders by type index, then by ord, then by article number: type 1 with ord 1900 comes before
  // type 2 with ord 5.
  std::stable_sort(rows.begin(), rows.end(), [](const QVDocRow& a, const QVDocRow& b) {
    return a.type != b.type ? a.type < b.type : a.ord != b.ord ? a.ord < b.ord : a.idArticle < b.idArticle;
  });
  return SetOfRows(rows, set);
}

HRESULT CQVContentServer::FindById(BSTR kind, LONG idl, IQVResultSet** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  if (!IsKind(kind, QV_KIND_ID)) return E_INVALIDARG;
  // Numbers from the offset up are brought back to the general range, so an IDL and the same IDL
  // plus QV_MEDICAL_OFFSET find the same documents.
  if (idl >= QV_MEDICAL_OFFSET) idl -= QV_MEDICAL_OFFSET;
  std::vector<QVDocRow> rows = m_base.DocsOfIdl(idl);
  // The general article first, its medical sheet after it.
  const int medical = m_base.TypeIndexOfWord("VADOVUR");
  const int medicalNews = m_base.TypeIndexOfWord("ACTU-VADOVUR");
  // The partition is stable, so the order from DocsOfIdl is kept within both groups.
  std::stable_partition(rows.begin(), rows.end(),
                        [&](const QVDocRow& r) { return r.type != medical && r.type != medicalNews; });
  return SetOfRows(rows, set);
}

// Here base is the id of a document type, not of a database. An unknown type is an error, but a
// missing article gives an empty set, unlike GetDataElement2, which answers
// TYPE_E_ELEMENTNOTFOUND.
HRESULT CQVContentServer::FindByIdInBase(BSTR kind, LONG base, LONG idArticle, IQVResultSet** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  if (!IsKind(kind, QV_KIND_ID)) return E_INVALIDARG;
  const int type = m_base.TypeIndexOfId(base);
  if (type < 0) return E_INVALIDARG;
  std::vector<QVDocRow> rows(1);
  if (!m_base.DocByKey(type, idArticle, rows[0])) rows.clear();
  return SetOfRows(rows, set);
}

HRESULT CQVContentServer::GetDataElement2(LONG idArticle, LONG base, IUnknown** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  const int type = m_base.TypeIndexOfId(base);
  if (type < 0) return E_INVALIDARG;
  QVDocument doc;
  try {
    if (!m_base.DocumentByKey(type, idArticle, doc)) return TYPE_E_ELEMENTNOTFOUND;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The element is given its type's word as well; GetHabOfElement asks an element for that word to
  // find its registry entry.
  CQVDataElement* e = CQVDataElement::Create(doc, m_base.Types()[static_cast<size_t>(type)].word, base);
  if (!e) return E_OUTOFMEMORY;
  *element = static_cast<IQVItemDescription*>(e);
  return S_OK;
}

HRESULT CQVContentServer::GetBaseName(LONG base, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  const int type = m_base.TypeIndexOfId(base);
  if (type < 0) return E_INVALIDARG;
  return OutText(m_base.Types()[static_cast<size_t>(type)].name, name);
}

// With rich 0 the plain title is returned, with rich 1 the display markup. A document without a
// label gets its title in bold, so "Aorte" becomes "<B>Aorte</B>". An empty title gives S_FALSE
// and a null text, even if there is a label.
HRESULT CQVContentServer::GetTitle(LONG rich, LONG idArticle, LONG base, BSTR* title) {
  if (!title) return E_POINTER;
  *title = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  if (rich != 0 && rich != 1) return E_INVALIDARG;
  const int type = m_base.TypeIndexOfId(base);
  if (type < 0) return E_INVALIDARG;
  QVDocRow row;
  if (!m_base.DocByKey(type, idArticle, row)) return TYPE_E_ELEMENTNOTFOUND;
  if (row.title.empty()) return S_FALSE;
  if (rich == 0) return OutText(row.title, title);
  return OutText(row.label.empty() ? "<B>" + row.title + "</B>" : row.label, title);
}

// Needs no open base, only a server that is not shut down; SetParamB and GetParams work the same
// way.
HRESULT CQVContentServer::SetParamA(LONG value) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_shutdown) return E_UNEXPECTED;
  m_paramA = value;
  return S_OK;
}

HRESULT CQVContentServer::SetParamB(LONG value) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_shutdown) return E_UNEXPECTED;
  m_paramB = value;
  return S_OK;
}

HRESULT CQVContentServer::GetParams(LONG* a, LONG* b) {
  if (!a || !b) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_shutdown) return E_UNEXPECTED;
  *a = m_paramA;
  *b = m_paramB;
  return S_OK;
}

// Finds the class registered under kRenderersKey for the element's type word. *clsid stays
// GUID_NULL unless the whole lookup succeeds.
HRESULT CQVContentServer::GetHabOfElement(IQVItemDescription* item, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  {
    // The lock covers the shutdown check alone. The item is the caller's object and may call back
    // into the server, which would block on this non-recursive mutex if it were still held.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_shutdown) return E_UNEXPECTED;
  }
  if (!item) return E_INVALIDARG;
  BSTR word = nullptr;
  if (item->GetTypeWord(&word) != S_OK || !word) {
    SysFreeString(word);
    return E_INVALIDARG;
  }
  std::string name;
  const bool usable = RegistryName(word, name);
  SysFreeString(word);
  if (!usable) return E_INVALIDARG;
  COXRegistry reg;
  if (!reg.Open(HKEY_LOCAL_MACHINE, kRenderersKey, KEY_READ)) return REGDB_E_CLASSNOTREG;
  std::string text;
  // A news type without an entry of its own uses that of its main type: "ACTU-VADOVUR" falls back
  // to "VADOVUR", the name after its first five characters.
  if (!reg.GetStringValue(name.c_str(), text) && name.starts_with("ACTU-"))
    reg.GetStringValue(name.substr(5).c_str(), text);
  if (text.empty()) return REGDB_E_CLASSNOTREG;
  const std::u16string wide = qv::cp1252_to_utf16(text);
  CLSID found = GUID_NULL;
  if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.c_str()), &found))) return REGDB_E_CLASSNOTREG;
  *clsid = found;
  return S_OK;
}

// Writes one "label|key" pair for each item, joined by "|", so n items give 2n fields in the set's
// order. An item whose document is not found still gets a pair, which keeps the positions matched.
// The caller must hold m_lock.
void CQVContentServer::Labels(const CQVResultSet& set, std::u16string& out) const {
  QVDocRow row;
  bool first = true;
  const uint32_t generation = m_base.Generation();
  for (const CQVResultSet::Item& item : set.Items()) {
    if (!first) out += u'|';
    first = false;
    // What the search read of the document is its row as long as the base
    // it came from is the open one.
    std::string_view display;
    int32_t ord = 0;
    // A generation of 0 does not count as kept, even if the base's own were 0.
    const bool kept = item.row && item.generation && item.generation == generation;
    if (kept) {
      display = set.DocTextOf(item);
      ord = item.ord;
    }
    bool found = kept;
    if (!found && item.row) found = m_base.DocByRow(item.row, row);
    if (!found && item.ref.valid) {
      const int type = m_base.TypeIndexOfId(item.ref.base);
      if (type >= 0) {
        // The article number identifies one document within its type, so it is tried before the
        // IDL.
        if (item.ref.idArticle != 0) found = m_base.DocByKey(type, item.ref.idArticle, row);
        if (!found) found = m_base.DocByIdl(type, item.ref.idl, row);
      }
    }
    if (!found) {
      out += kNoLabel;
      out += u'|';
      AppendKey(out, kNoDocumentKey);
      continue;
    }
    if (!kept) {
      display = row.label.empty() ? row.title : row.label;
      ord = row.ord;
    }
    AppendDisplay(out, display);
    out += u'|';
    const int32_t f = item.ref.flags;
    // Better matches get smaller keys. Flags from 1 to 0xFF count as a percentage capped at 100:
    // 100 gives key 1, 40 gives 61, and 200 also gives 1. Larger flags carry a score, where 8
    // gives key 0 and 3 gives 5. Without flags the document's own ord is the key.
    if (f > 0 && f < 0x100) {
      AppendKey(out, 101 - std::min<int32_t>(f, 100));
    } else if (f >= 0x100) {
      AppendKey(out, 8 - flags::ScoreOf(f));
    } else {
      AppendKey(out, ord);
    }
  }
}

HRESULT CQVContentServer::GetLabels(IQVResultSet* set, BSTR* labels) {
  if (!labels) return E_POINTER;
  *labels = nullptr;
  if (!set) return E_INVALIDARG;
  // A set of another implementation is read through its interface first,
  // before the lock: it may call back into the server.
  CQVResultSet* impl = CQVResultSet::FromInterface(set);
  // Declared outside the block because impl may point into it: the copy has to live until Labels
  // is done, and is released on each return path.
  qv::com::ComPtr<IQVResultSet> copy;
  if (!impl) {
    CQVResultSet* made = CQVResultSet::Create();
    if (!made) return E_OUTOFMEMORY;
    copy = qv::com::ComPtr<IQVResultSet>::Adopt(made);
    LONG count = 0;
    // If the count cannot be read, the copy stays empty and the result is an empty text rather
    // than an error.
    if (SUCCEEDED(set->GetCount(&count))) {
      for (LONG i = 0; i < count; ++i) {
        BSTR t = nullptr;
        // An item that cannot be read still takes its place.
        if (FAILED(set->GetItem(i, &t)) || !t || SysStringLen(t) == 0) {
          SysFreeString(t);
          t = SysAllocString(reinterpret_cast<const OLECHAR*>(u"?"));
        }
        if (t && FAILED(made->Add(t))) {
          SysFreeString(t);
          return E_OUTOFMEMORY;
        }
        SysFreeString(t);
      }
    }
    impl = made;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  std::u16string out;
  try {
    const CQVBase::ReadScope read(m_base);
    Labels(*impl, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return OutText(std::u16string_view(out), labels);
}

// The id returned is what the other methods take as their base argument. It stays 0 on failure.
HRESULT CQVContentServer::GetTypeId(BSTR word, LONG* id) {
  if (!id) return E_POINTER;
  *id = 0;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  std::string w;
  if (!RegistryName(word, w)) return E_INVALIDARG;
  const int index = m_base.TypeIndexOfWord(w);
  if (index < 0) return E_INVALIDARG;
  *id = CQVBase::TypeIdOfIndex(index);
  return S_OK;
}

// Needs no open base, since only the text is examined; that work is done after the lock is
// released.
HRESULT CQVContentServer::AnalyseQuery(BSTR query, BSTR* form1, BSTR* form2, BSTR* form3, BSTR* form4, BSTR* form5) {
  if (!form1 || !form2 || !form3 || !form4 || !form5) return E_POINTER;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_shutdown) return E_UNEXPECTED;
  }
  QVForms f;
  try {
    f = AnalyseQueryText(InText(query));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The forms are replaced one after another, so running out of memory part way leaves the earlier
  // ones already changed. A query without words still replaces all five and answers S_FALSE.
  if (!ReplaceText(form1, f.form1) || !ReplaceText(form2, f.form2) || !ReplaceText(form3, f.form3) ||
      !ReplaceText(form4, f.form4) || !ReplaceText(form5, f.form5))
    return E_OUTOFMEMORY;
  return f.HasWords() ? S_OK : S_FALSE;
}

// The common body of the four public searches, which differ only in the kind they pass. Form5
// comes before form3 in the parameter list, and MakeQuery takes them in that order too.
HRESULT CQVContentServer::RunSearch(Kind kind, BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                    IQVResultSet** set) {
  (void)form2;
  if (!set) return E_POINTER;
  *set = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  // The flags are a mask of eight bits. A negative value would turn into a huge mask in the
  // unsigned cast below.
  if (flags < 0 || flags > 0xFF) return E_INVALIDARG;
  CQVResultSet* result = CQVResultSet::Create();
  if (!result) return E_OUTOFMEMORY;
  try {
    const QVQuery q = MakeQuery(InText(form1), InText(form5), InText(form3), InText(form4));
    const QVSearcher searcher(m_base, kResultCap);
    const CQVBase::ReadScope read(m_base);
    const uint32_t mask = static_cast<uint32_t>(flags);
    switch (kind) {
      case Kind::Simple:
        // The third argument is true only if the mask equals kKeywordMask exactly, not if it
        // merely contains those bits.
        searcher.Simple(q, mask, mask == kKeywordMask, *result);
        break;
      case Kind::Analysed:
        // The caller's mask is range-checked but not used here; this kind searches with bit 2
        // alone, a mask of 4.
        searcher.Simple(q, 1u << 2, false, *result);
        break;
      case Kind::Thematic:
        searcher.Thematic(q, mask, *result);
        break;
      case Kind::FullText:
        searcher.FullText(q, mask, *result);
        break;
    }
  } catch (const std::bad_alloc&) {
    result->Release();
    return E_OUTOFMEMORY;
  }
  return HandOut(result, set);
}

HRESULT CQVContentServer::Search(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                 IQVResultSet** set) {
  return RunSearch(Kind::Simple, form1, form2, form5, form3, form4, flags, set);
}

HRESULT CQVContentServer::SearchThematic(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                         IQVResultSet** set) {
  return RunSearch(Kind::Thematic, form1, form2, form5, form3, form4, flags, set);
}

HRESULT CQVContentServer::SearchFullText(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                         IQVResultSet** set) {
  return RunSearch(Kind::FullText, form1, form2, form5, form3, form4, flags, set);
}

HRESULT CQVContentServer::SearchAnalysed(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                         IQVResultSet** set) {
  return RunSearch(Kind::Analysed, form1, form2, form5, form3, form4, flags, set);
}

// Takes the word through the same analysis as AnalyseQuery, then lists the article numbers of the
// chronology entries found: 12 and 40 give "12|40". No match is an error, not an empty text.
HRESULT CQVContentServer::LookupText(BSTR word, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  std::string ids;
  try {
    const QVForms f = AnalyseQueryText(InText(word));
    const QVQuery q = MakeQuery(f.form1, f.form5, f.form3, f.form4);
    for (const QVDocRow& row : QVSearcher(m_base, kResultCap).Chronology(q)) {
      if (!ids.empty()) ids += '|';
      ids += std::to_string(row.idArticle);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (ids.empty()) return TYPE_E_ELEMENTNOTFOUND;
  return OutText(ids, text);
}

// Runs the same search as LookupText, so the count equals the number of ids listed there. No match
// gives 0 with S_OK.
HRESULT CQVContentServer::LookupCount(BSTR word, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  std::lock_guard<std::mutex> hold(m_lock);
  if (HRESULT hr = Ready(); FAILED(hr)) return hr;
  try {
    const QVForms f = AnalyseQueryText(InText(word));
    const QVQuery q = MakeQuery(f.form1, f.form5, f.form3, f.form4);
    *count = static_cast<LONG>(QVSearcher(m_base, kResultCap).Chronology(q).size());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace qv::contentserver
