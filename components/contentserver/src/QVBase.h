#pragma once
// One open base of the content server: the SQLite connection, its prepared
// statements, and the small tables kept in memory (types and domains).
// Every value given to SQLite is bound; no statement is built from text.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/windef.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::contentserver {

// A prepared statement; Use() resets it and clears its bindings when the
// scope ends, so a statement is never left half-stepped.
class QVStatement {
 public:
  QVStatement() = default;
  QVStatement(const QVStatement&) = delete;
  QVStatement& operator=(const QVStatement&) = delete;
  ~QVStatement();

  bool Prepare(sqlite3* db, const char* sql);
  void Finalize();
  sqlite3_stmt* get() const { return m_stmt; }

  class Use {
   public:
    explicit Use(const QVStatement& s) : m_stmt(s.m_stmt) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();
    sqlite3_stmt* operator*() const { return m_stmt; }

   private:
    sqlite3_stmt* m_stmt;
  };

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

struct QVTypeInfo {
  std::string word;  // "NOM-COMMUN-NOM"
  std::string name;  // display name
  uint32_t worlds = 0;
  unsigned traits = 0;
};

struct QVDomain {
  std::string key;
  std::string parent;
  std::string label;
  std::vector<std::string> labelWords;    // folded
  std::vector<std::string> keywordWords;  // folded
  std::string labelKey;                   // folded label, words joined by blanks
  std::vector<size_t> children;           // indexes into the domain list
};

// The columns of one document the searches and labels need.
struct QVDocRow {
  int64_t row = 0;
  int type = 0;
  int32_t idArticle = 0;
  int32_t idl = 0;
  uint32_t worlds = 0;
  int32_t ord = 0;
  std::string title;
  std::string label;
};

// A whole document, for a data element.
struct QVDocument : QVDocRow {
  std::string definition;
  std::string markup;
  std::string media;
  std::string legend;
};

class CQVBase {
 public:
  CQVBase() = default;
  CQVBase(const CQVBase&) = delete;
  CQVBase& operator=(const CQVBase&) = delete;
  ~CQVBase();

  // Opens a base file read-only: S_OK, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
  // when missing, HRESULT_FROM_WIN32(ERROR_INVALID_DATA) when it is not a
  // base of this format.
  HRESULT Open(const std::filesystem::path& file);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }
  // Tells this opening of a base from every other one in the process (0
  // when closed): what was read from it stays true while it is the same.
  uint32_t Generation() const { return m_generation; }
  sqlite3* Db() const { return m_db; }

  // Types.
  const std::vector<QVTypeInfo>& Types() const { return m_types; }
  // The index of a type id, or -1.
  int TypeIndexOfId(LONG id) const;
  static LONG TypeIdOfIndex(int index);
  int TypeIndexOfWord(std::string_view word) const;
  // Traits of a type index, by its word: a homonyms page
  // (GROUPE-HOMONYMES), a news twin ("ACTU-"), a chronology entry (CHRONO),
  // and the types whose renderers are fed by the label (CHRONO, CITATION,
  // URL); each with its "ACTU-" twin.
  bool IsHomonymType(int type) const { return Trait(type, kHomonym); }
  bool IsNewsType(int type) const { return Trait(type, kNews); }
  bool IsChronologyType(int type) const { return Trait(type, kChronology); }
  bool IsLabelFed(int type) const { return Trait(type, kLabelFed); }

  // Domains.
  const std::vector<QVDomain>& Domains() const { return m_domains; }
  // The index of a domain key, or -1.
  int DomainIndex(std::string_view key) const;

  // Documents.
  bool DocByRow(int64_t row, QVDocRow& out) const;
  bool DocByKey(int type, int32_t idArticle, QVDocRow& out) const;
  bool DocByIdl(int type, int32_t idl, QVDocRow& out) const;
  bool DocumentByKey(int type, int32_t idArticle, QVDocument& out) const;
  // The rows of the documents of an IDL, in (type, idarticle) order.
  std::vector<QVDocRow> DocsOfIdl(int32_t idl) const;
  // The documents of a domain (not its sub-domains), by row.
  std::vector<int64_t> MembersOf(std::string_view domain) const;
  // The documents linked to an IDL.
  std::vector<int64_t> LinksOf(int32_t idl) const;
  // True when the document of an IDL links to a map (or is one).
  bool HasMaps(int32_t idl, int type) const;

  // Statements of the searches (see QVSearch.cpp for their columns).
  const QVStatement& WordExact() const { return m_wordExact; }
  const QVStatement& WordRange() const { return m_wordRange; }
  const QVStatement& VariantWords() const { return m_variantWords; }
  const QVStatement& TitleKey() const { return m_titleKey; }
  const QVStatement& AltKey() const { return m_altKey; }
  const QVStatement& DefinitionMatch() const { return m_defMatch; }
  const QVStatement& BodyMatch() const { return m_bodyMatch; }

  // The map type's index ("CARTES"), or -1.
  int MapType() const { return m_mapType; }

  // One read transaction around the statements run while it lives (none
  // when one is open already): each statement then neither begins nor ends
  // one of its own. Reads see the same immutable base either way.
  class ReadScope {
   public:
    explicit ReadScope(const CQVBase& base);
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    ~ReadScope();

   private:
    const CQVBase& m_base;
    bool m_open = false;
  };

 private:
  enum : unsigned { kHomonym = 1, kNews = 2, kChronology = 4, kLabelFed = 8 };
  bool Trait(int type, unsigned t) const {
    return type >= 0 && static_cast<size_t>(type) < m_types.size() && (m_types[static_cast<size_t>(type)].traits & t);
  }
  HRESULT LoadTables();
  bool PrepareAll();

  sqlite3* m_db = nullptr;
  uint32_t m_generation = 0;
  std::vector<QVTypeInfo> m_types;
  std::vector<QVDomain> m_domains;
  std::unordered_map<std::string, size_t> m_domainIndex;
  int m_mapType = -1;

  QVStatement m_docByRow, m_docByKey, m_docByIdl, m_documentByKey, m_docsOfIdl, m_members, m_links, m_hasMaps;
  QVStatement m_begin, m_commit;
  QVStatement m_wordExact, m_wordRange, m_variantWords, m_titleKey, m_altKey, m_defMatch, m_bodyMatch;
};

}  // namespace qv::contentserver
