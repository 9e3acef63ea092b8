/*
 * Opens the sample base once for the whole test program, through a global googletest environment,
 * and turns COM results into plain C++ values. Registration happens during static initialisation,
 * but the server exists only after SetUp has filled the prefix and opened the base. A query goes
 * through Bstr into AnalyseQuery, its forms go to one of the searches, and Items parses the
 * returned set into numbers that TypeIndex and GroupOf interpret. Helpers that return a value use
 * EXPECT, so a failed call is reported and the test runs on.
 */
#include "server_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/codepage.h"
#include "contentserver/QVContentServerObjects.h"

namespace qv::contentserver::test {

namespace fs = std::filesystem;

namespace {

ServerEnvironment* g_environment = nullptr;

// Registers the environment before main runs the tests.
const bool g_registered = [] {
  // googletest takes ownership of the environment and deletes it, so nothing here may free it.
  g_environment = new ServerEnvironment;
  ::testing::AddGlobalTestEnvironment(g_environment);
  return true;
}();

// The literal is split after \xE9 because the d that follows is a hex digit and would be read as
// part of the escape.
const char kBasePath[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\VORNA_MEDICAL.qvdb";

}  // namespace

Bstr::Bstr(std::u16string_view text)
    : m_b(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()))) {}

Bstr Bstr::Ansi(std::string_view text) { return Bstr(qv::cp1252_to_utf16(text)); }

Bstr::~Bstr() { SysFreeString(m_b); }

Bstr& Bstr::operator=(Bstr&& o) noexcept {
  // Without this test a self-move would free the string and then null the only pointer to it.
  if (this != &o) {
    SysFreeString(m_b);
    m_b = o.m_b;
    o.m_b = nullptr;
  }
  return *this;
}

// Frees and nulls the old string first, so one Bstr can serve several calls and stays null when a
// call writes nothing.
BSTR* Bstr::put() {
  SysFreeString(m_b);
  m_b = nullptr;
  return &m_b;
}

std::u16string Bstr::Text() const {
  return m_b ? std::u16string(reinterpret_cast<const char16_t*>(m_b), SysStringLen(m_b)) : std::u16string();
}

std::string Bstr::Ansi() const { return qv::utf16_to_cp1252(Text()); }

std::vector<Item> Items(IQVResultSet* set) {
  std::vector<Item> out;
  if (!set) return out;
  LONG n = 0;
  EXPECT_EQ(set->GetCount(&n), S_OK);
  for (LONG i = 0; i < n; ++i) {
    Bstr t;
    EXPECT_EQ(set->GetItem(i, t.put()), S_OK);
    Item item;
    item.text = t.Ansi();
    const size_t bar = item.text.find('|');
    // "x|1001|1001|0|5|0" gives label x, idl 1001, idArticle 1001, flags 0 and base 5; the last
    // field is ignored. Without a bar the whole text is the label and the numbers stay 0.
    item.label = item.text.substr(0, bar);
    if (bar != std::string::npos)
      std::sscanf(item.text.c_str() + bar + 1, "%d|%d|%d|%d", &item.idl, &item.idArticle, &item.flags, &item.base);
    out.push_back(item);
  }
  return out;
}

std::vector<LONG> IdArticles(IQVResultSet* set) {
  std::vector<LONG> out;
  for (const Item& i : Items(set)) out.push_back(i.idArticle);
  return out;
}

fs::path ServerEnvironment::Sample() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "sample";
}

void ServerEnvironment::SetUp() {
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  fs::copy_file(Sample() / "registry.reg", m_prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  const fs::path base = m_prefix->host(kBasePath);
  fs::create_directories(base.parent_path());
  // The sample folder mirrors the prefix, so the base's path relative to the prefix also finds its
  // source.
  fs::copy_file(Sample() / fs::relative(base, m_prefix->path()), base);
  ASSERT_EQ(CreateContentServer(IID_IQVContentServer, m_server.put_void()), S_OK);
  Bstr name = Bstr::Ansi("VORNA_MEDICAL");
  ASSERT_EQ(m_server->OpenBase(name, 0, 0), S_OK);
}

void ServerEnvironment::TearDown() {
  // The base is closed and the server released before the prefix that holds the base file goes.
  // The server is null if SetUp stopped early.
  if (m_server) m_server->CloseBase();
  m_server.reset();
  m_prefix.reset();
}

ServerEnvironment& ServerEnvironment::Get() { return *g_environment; }

LONG TypeId(const char* word) {
  LONG id = 0;
  Bstr w = Bstr::Ansi(word);
  EXPECT_EQ(ServerEnvironment::Get().Server()->GetTypeId(w, &id), S_OK) << word;
  return id;
}

int TypeIndex(LONG id) {
  if (id < QV_TYPEID_BASE || (id - QV_TYPEID_BASE) % QV_TYPEID_STEP) return -1;
  return (id - QV_TYPEID_BASE) / QV_TYPEID_STEP;
}

Forms Analyse(IQVContentServer* server, std::string_view query) {
  Bstr q = Bstr::Ansi(query);
  Bstr f[5];
  EXPECT_TRUE(SUCCEEDED(server->AnalyseQuery(q, f[0].put(), f[1].put(), f[2].put(), f[3].put(), f[4].put())));
  return {f[0].Ansi(), f[1].Ansi(), f[2].Ansi(), f[3].Ansi(), f[4].Ansi()};
}

ComPtr<IQVResultSet> RunSearch(IQVContentServer* server, Kind kind, std::string_view query, LONG flags, HRESULT* result) {
  Bstr q = Bstr::Ansi(query);
  Bstr f1, f2, f3, f4, f5;
  EXPECT_TRUE(SUCCEEDED(server->AnalyseQuery(q, f1.put(), f2.put(), f3.put(), f4.put(), f5.put())));
  ComPtr<IQVResultSet> set;
  HRESULT hr = E_FAIL;
  switch (kind) {
    case Kind::Simple:
      hr = server->Search(f1, f2, f5, f3, f4, flags, set.put());
      break;
    case Kind::Thematic:
      hr = server->SearchThematic(f1, f2, f5, f3, f4, flags, set.put());
      break;
    case Kind::FullText:
      hr = server->SearchFullText(f1, f2, f2, f3, f4, flags, set.put());
      break;
    case Kind::Analysed:
      hr = server->SearchAnalysed(f1, f2, f5, f3, f4, flags, set.put());
      break;
  }
  if (result) *result = hr;
  return set;
}

int GroupOf(LONG flags, int type) {
  int g = (flags >> 9) & 7;
  // Tested first because a full-text relevance is a plain number: 100 is 0x64, whose bit 2 would
  // otherwise select the second band.
  if (flags < 0x100) {
    g = 22;
  } else if (flags & 0x80) {
    g += 14;
  } else if ((flags & 3) == 3) {
    g = 21;
  } else if (flags & (0x2 | 0x100 | 0x4)) {
    g += 7;
  }
  // Bits 9 to 11 named no slot, so the type picks one within the band: flags 0x030100 give 7, and
  // type 7 makes it 8.
  if (g == 0 || g == 7 || g == 14) {
    static const int persons[] = {7, 8, 15, 42, 43, 50};
    static const int works[] = {5, 13, 40, 48};
    static const int places[] = {2, 3, 9, 14, 16, 17, 18, 28, 37, 38, 44, 49, 51, 52, 53, 63};
    auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), type) != std::end(list); };
    if (in(persons)) g += 1;
    else if (in(works)) g += 2;
    else if (in(places)) g += 3;
    else if (type == 4 || type == 39) g += 5;
  }
  return g;
}

}  // namespace qv::contentserver::test
