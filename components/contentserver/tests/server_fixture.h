#pragma once
// What the content-server tests share: a prefix holding the sample
// installation's registry and base (made once for the whole program), the
// server opened on it, BSTR and set helpers, and the viewer's reading of
// the results (the forms it passes, the grouping of its results panel).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/comptr.h"
#include "com/oleauto.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVResultSet.h"
#include "kernel/test_prefix.h"

namespace qv::contentserver::test {

using qv::com::ComPtr;

// A BSTR owned by the object.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text);
  // From Windows-1252 text (the tests' narrow literals are Windows-1252).
  static Bstr Ansi(std::string_view text);
  ~Bstr();
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : m_b(o.m_b) { o.m_b = nullptr; }
  Bstr& operator=(Bstr&& o) noexcept;

  operator BSTR() const { return m_b; }
  BSTR* put();
  std::u16string Text() const;
  // The text in Windows-1252, for comparisons with literals.
  std::string Ansi() const;

 private:
  BSTR m_b = nullptr;
};

// One result item, read back from its text.
struct Item {
  std::string text;  // Windows-1252
  std::string label;
  LONG idl = 0, idArticle = 0, flags = 0, base = 0;
};
std::vector<Item> Items(IQVResultSet* set);
std::vector<LONG> IdArticles(IQVResultSet* set);

// The five forms of a query, as AnalyseQuery gives them (Windows-1252).
struct Forms {
  std::string f1, f2, f3, f4, f5;
};

// The prefix, the base and the server for the whole test program.
class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static ServerEnvironment& Get();
  IQVContentServer* Server() const { return m_server.get(); }
  // The server the tests use from now on (after one shut the first down).
  void Replace(ComPtr<IQVContentServer> server) { m_server = std::move(server); }
  const qv::ScopedTestPrefix& Prefix() const { return *m_prefix; }
  // The sample installation's folder.
  static std::filesystem::path Sample();

 private:
  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  ComPtr<IQVContentServer> m_server;
};

// The type id of a type word, through the server.
LONG TypeId(const char* word);
// The type index behind an id (-1 for none).
int TypeIndex(LONG id);

Forms Analyse(IQVContentServer* server, std::string_view query);
// Runs a search as the viewer does: analyses the query, then calls the
// search with the forms in the order 1, 2, 5, 3, 4 (full text: 1, 2, 2, 3, 4).
enum class Kind { Simple, Thematic, FullText, Analysed };
ComPtr<IQVResultSet> RunSearch(IQVContentServer* server, Kind kind, std::string_view query, LONG flags,
                         HRESULT* result = nullptr);

// The group (0 to 22) the results panel puts a reference in (grouped
// display, world 0), from its flags and type.
int GroupOf(LONG flags, int typeIndex);

}  // namespace qv::contentserver::test
