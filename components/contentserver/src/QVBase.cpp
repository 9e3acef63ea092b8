/*
 * Reads types, domains and documents from a read-only SQLite file. Open checks the format, loads
 * the type and domain tables into memory and prepares the statements once. The lookups then bind
 * and step those kept statements, under a Use that resets them on the way out. As the statements
 * are shared state, two calls must not run at the same time. Close undoes all of this, and
 * ReadScope puts several lookups into one transaction.
 */
#include "QVBase.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

#include "base/winerror.h"
#include "contentserver/QVBaseSchema.h"
#include "contentserver/QVFold.h"
#include "interfaces/IQVContentServer.h"

namespace qv::contentserver {

namespace {

// The text is fetched before its byte count, because the count then refers to the UTF-8 form. NULL
// becomes an empty string.
std::string Column(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// A file path as the path of a "file:" URI: every byte but the unreserved
// characters and "/" written as %XX.
std::string UriPath(const std::string& path) {
  // A "?" or "#" in the path would otherwise end it, and a "%" would start an escape. "/my base"
  // becomes "/my%20base": a blank is 0x20, whose upper four bits give "2" and lower four "0".
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// ReadRow reads these by position, 0 to 7, so a change of order here must be made there too.
// DocumentByKey reads its own extra columns from 8 on.
constexpr const char* kRowColumns = "id, type, idarticle, idl, worlds, ord, title, label";

void ReadRow(sqlite3_stmt* s, QVDocRow& out) {
  out.row = sqlite3_column_int64(s, 0);
  out.type = sqlite3_column_int(s, 1);
  out.idArticle = sqlite3_column_int(s, 2);
  out.idl = sqlite3_column_int(s, 3);
  out.worlds = static_cast<uint32_t>(sqlite3_column_int64(s, 4));
  out.ord = sqlite3_column_int(s, 5);
  // Into the strings' own storage: a row read into the same QVDocRow again
  // and again allocates nothing once it has held long texts.
  for (auto [column, text] : {std::pair{6, &out.title}, std::pair{7, &out.label}}) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (p)
      text->assign(p, static_cast<size_t>(sqlite3_column_bytes(s, column)));
    else
      text->clear();
  }
}

}  // namespace

QVStatement::~QVStatement() { Finalize(); }

bool QVStatement::Prepare(sqlite3* db, const char* sql) {
  // Lets one object be prepared again with other SQL, as LoadTables does. Finalizing a null
  // statement does nothing.
  Finalize();
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) == SQLITE_OK;
}

void QVStatement::Finalize() {
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
}

QVStatement::Use::~Use() {
  if (m_stmt) {
    // Without the reset the next bind on this kept statement would be refused. Clearing the
    // bindings also drops pointers to text bound without a copy, as in MembersOf.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
  }
}

CQVBase::~CQVBase() { Close(); }

HRESULT CQVBase::Open(const std::filesystem::path& file) {
  // An open base is closed first, so a failed Open leaves the object closed and not on the old
  // file.
  Close();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  sqlite3* db = nullptr;
  // The base never changes while it is open ("immutable"): SQLite then takes
  // no file lock and makes no change check at every statement.
  const std::string uri = "file:" + UriPath(file.string()) + "?immutable=1";
  // SQLite takes no mutex of its own for this connection, so the caller has to keep threads apart.
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    // SQLite may hand out a connection even when opening fails, and it has to be closed as well.
    sqlite3_close(db);
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  }
  // Set before the tables are loaded, since loading uses it and Close can then clean up after a
  // failure.
  m_db = db;
  sqlite3_extended_result_codes(m_db, 1);
  // The base never changes while it is open: map it, and keep its pages.
  sqlite3_exec(m_db, "PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -32768;", nullptr, nullptr, nullptr);
  HRESULT hr = LoadTables();
  // A wrong format, an unreadable table and a statement that can't be prepared all end in the same
  // error for the caller.
  if (FAILED(hr) || !PrepareAll()) {
    Close();
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  }
  static std::atomic<uint32_t> openings{0};
  // Never 0, which means "closed" (a wrap takes four billion openings).
  do {
    // The counter is shared by all bases of the process, so opening the same file again also gives
    // a new number and display texts kept from the earlier opening no longer match.
    m_generation = openings.fetch_add(1, std::memory_order_relaxed) + 1;
  } while (m_generation == 0);
  return S_OK;
}

// The statements must go before the connection: sqlite3_close refuses to close while one of them
// is left. A second call finds everything empty and does no harm, which Open and the destructor
// rely on.
void CQVBase::Close() {
  for (QVStatement* s : {&m_begin, &m_commit, &m_docByRow, &m_docByKey, &m_docByIdl, &m_documentByKey, &m_docsOfIdl, &m_members,
                         &m_links, &m_hasMaps, &m_wordExact, &m_wordRange, &m_variantWords, &m_titleKey, &m_altKey,
                         &m_defMatch, &m_bodyMatch})
    s->Finalize();
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
  m_generation = 0;
  m_types.clear();
  m_domains.clear();
  m_domainIndex.clear();
  m_mapType = -1;
}

HRESULT CQVBase::LoadTables() {
  QVStatement s;
  if (!s.Prepare(m_db, "SELECT value FROM info WHERE name = 'format'")) return E_FAIL;
  {
    // The inner block ends the Use before the same statement is prepared again. Otherwise its
    // destructor would reset a statement already finalized.
    QVStatement::Use u(s);
    if (sqlite3_step(*u) != SQLITE_ROW || Column(*u, 0) != kQVBaseFormat) return E_FAIL;
  }
  if (!s.Prepare(m_db, "SELECT idx, word, name, worlds FROM types ORDER BY idx")) return E_FAIL;
  {
    QVStatement::Use u(s);
    int rc;
    while ((rc = sqlite3_step(*u)) == SQLITE_ROW) {
      // A type's number is its position in the vector, so the stored indexes must run 0, 1, 2
      // without a gap. After 0 and 1, an index of 3 meets a size of 2 and the base is refused.
      if (sqlite3_column_int(*u, 0) != static_cast<int>(m_types.size())) return E_FAIL;
      m_types.push_back({Column(*u, 1), Column(*u, 2), static_cast<uint32_t>(sqlite3_column_int64(*u, 3))});
    }
    // Tells the real end of the rows from a read error, which also ends the loop.
    if (rc != SQLITE_DONE || m_types.empty()) return E_FAIL;
  }
  for (QVTypeInfo& t : m_types) {
    std::string_view w = t.word;
    // The prefix is cut off before the comparisons, so a news type also gets the traits of its
    // plain type: "ACTU-CHRONO" ends with kNews, kChronology and kLabelFed.
    if (w.starts_with("ACTU-")) {
      t.traits |= kNews;
      w.remove_prefix(5);
    }
    if (w == "GROUPE-HOMONYMES") t.traits |= kHomonym;
    if (w == "CHRONO") t.traits |= kChronology | kLabelFed;
    if (w == "CITATION" || w == "URL") t.traits |= kLabelFed;
  }
  // Stays -1 when the base has no such type, and HasMaps then answers false at once.
  m_mapType = TypeIndexOfWord("CARTES");
  if (!s.Prepare(m_db, "SELECT key, parent, label, lnorm, keywords FROM domain ORDER BY key")) return E_FAIL;
  {
    QVStatement::Use u(s);
    int rc;
    while ((rc = sqlite3_step(*u)) == SQLITE_ROW) {
      QVDomain d;
      d.key = Column(*u, 0);
      d.parent = Column(*u, 1);
      d.label = Column(*u, 2);
      d.labelKey = Column(*u, 3);
      d.labelWords = FoldedWords(d.labelKey);
      d.keywordWords = FoldedWords(Column(*u, 4));
      // Entered before the move, which may leave d.key empty. The index is the place the domain is
      // about to take.
      m_domainIndex.emplace(d.key, m_domains.size());
      m_domains.push_back(std::move(d));
    }
    if (rc != SQLITE_DONE) return E_FAIL;
  }
  // A second pass, because a parent may come later in key order than its child. Children are
  // listed in key order. A domain whose parent is unknown, or is itself, becomes nobody's child.
  for (size_t i = 0; i < m_domains.size(); ++i) {
    auto it = m_domainIndex.find(m_domains[i].parent);
    if (it != m_domainIndex.end() && it->second != i) m_domains[it->second].children.push_back(i);
  }
  return S_OK;
}

// Preparing also checks that the tables and columns named exist, so a base lacking one fails in
// Open and not in a later lookup. The chain stops at the first failure, and Open then closes what
// was prepared.
bool CQVBase::PrepareAll() {
  const std::string rowCols = kRowColumns;
  const std::string byRow = "SELECT " + rowCols + " FROM doc WHERE id = ?1";
  const std::string byKey = "SELECT " + rowCols + " FROM doc WHERE type = ?1 AND idarticle = ?2";
  // Several documents of a type may share an idl; the one with the lowest idarticle is taken.
  const std::string byIdl = "SELECT " + rowCols + " FROM doc WHERE type = ?1 AND idl = ?2 ORDER BY idarticle LIMIT 1";
  // Ordered by DocsOfIdl: the index gives (idl, type) and an ORDER BY would
  // build a temporary tree for the few rows of an idl.
  const std::string ofIdl = "SELECT " + rowCols + " FROM doc WHERE idl = ?1";
  const std::string document = "SELECT " + rowCols +
                               ", definition, markup, media, legend FROM doc WHERE type = ?1 AND idarticle = ?2";
  // The bounds of the word range are both exclusive. In the body search a worlds mask of 0 means
  // no filter, and the ascending order puts the best match first, because bm25 gives lower numbers
  // to better matches.
  return m_begin.Prepare(m_db, "BEGIN") && m_commit.Prepare(m_db, "COMMIT") &&
         m_docByRow.Prepare(m_db, byRow.c_str()) && m_docByKey.Prepare(m_db, byKey.c_str()) &&
         m_docByIdl.Prepare(m_db, byIdl.c_str()) && m_docsOfIdl.Prepare(m_db, ofIdl.c_str()) &&
         m_documentByKey.Prepare(m_db, document.c_str()) &&
         m_members.Prepare(m_db, "SELECT doc FROM member WHERE domain = ?1") &&
         m_links.Prepare(m_db, "SELECT doc FROM link WHERE idl = ?1") &&
         m_hasMaps.Prepare(m_db,
                           "SELECT 1 FROM link l JOIN doc d ON d.id = l.doc WHERE l.idl = ?1 AND d.type = ?2 LIMIT 1") &&
         m_wordExact.Prepare(m_db, "SELECT doc, field FROM word WHERE word = ?1") &&
         m_wordRange.Prepare(m_db, "SELECT word, doc, field FROM word WHERE word > ?1 AND word < ?2 LIMIT ?3") &&
         m_variantWords.Prepare(m_db, "SELECT word FROM variant WHERE variant = ?1") &&
         m_titleKey.Prepare(m_db, "SELECT id FROM doc WHERE tnorm = ?1") &&
         m_altKey.Prepare(m_db, "SELECT doc FROM alt WHERE norm = ?1") &&
         m_defMatch.Prepare(m_db, "SELECT rowid FROM ftdef WHERE ftdef MATCH ?1 LIMIT ?2") &&
         m_bodyMatch.Prepare(m_db,
                             "SELECT d.id, d.type, d.idarticle, d.idl, d.title, bm25(ftbody) FROM ftbody "
                             "JOIN doc d ON d.id = ftbody.rowid WHERE ftbody MATCH ?1 AND (?2 = 0 OR (d.worlds & ?2) != 0) "
                             "ORDER BY bm25(ftbody) LIMIT ?3");
}

CQVBase::ReadScope::ReadScope(const CQVBase& base) : m_base(base) {
  // Autocommit is off while a transaction is open. A scope inside another one therefore starts
  // nothing, and m_open stays unset so that only the outer scope commits.
  if (!base.m_db || !sqlite3_get_autocommit(base.m_db)) return;
  QVStatement::Use u(base.m_begin);
  m_open = sqlite3_step(*u) == SQLITE_DONE;
}

CQVBase::ReadScope::~ReadScope() {
  if (!m_open) return;
  int rc;
  {
    // The block resets the commit statement before the outcome is checked and a rollback is tried.
    QVStatement::Use u(m_base.m_commit);
    rc = sqlite3_step(*u);
  }
  // A transaction is never left open behind a search.
  if (rc != SQLITE_DONE && !sqlite3_get_autocommit(m_base.m_db))
    sqlite3_exec(m_base.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

int CQVBase::TypeIndexOfId(LONG id) const {
  // Worked out in 64 bits, since a very low id less the base could overflow a LONG. With three
  // types, QV_TYPEID_BASE + 2 * QV_TYPEID_STEP gives 2, and one step more gives -1.
  const int64_t off = static_cast<int64_t>(id) - QV_TYPEID_BASE;
  if (off < 0 || off % QV_TYPEID_STEP != 0) return -1;
  const int64_t index = off / QV_TYPEID_STEP;
  return index < static_cast<int64_t>(m_types.size()) ? static_cast<int>(index) : -1;
}

// The reverse of TypeIndexOfId. The index is not checked, so a -1 from a failed lookup must be
// caught by the caller.
LONG CQVBase::TypeIdOfIndex(int index) { return QV_TYPEID_BASE + QV_TYPEID_STEP * index; }

int CQVBase::TypeIndexOfWord(std::string_view word) const {
  for (size_t i = 0; i < m_types.size(); ++i)
    if (m_types[i].word == word) return static_cast<int>(i);
  return -1;
}

int CQVBase::DomainIndex(std::string_view key) const {
  auto it = m_domainIndex.find(std::string(key));
  return it == m_domainIndex.end() ? -1 : static_cast<int>(it->second);
}

bool CQVBase::DocByRow(int64_t row, QVDocRow& out) const {
  QVStatement::Use u(m_docByRow);
  sqlite3_bind_int64(*u, 1, row);
  // On false, out is left as it was; the other single-document lookups do the same.
  if (sqlite3_step(*u) != SQLITE_ROW) return false;
  ReadRow(*u, out);
  return true;
}

bool CQVBase::DocByKey(int type, int32_t idArticle, QVDocRow& out) const {
  QVStatement::Use u(m_docByKey);
  sqlite3_bind_int(*u, 1, type);
  sqlite3_bind_int(*u, 2, idArticle);
  if (sqlite3_step(*u) != SQLITE_ROW) return false;
  ReadRow(*u, out);
  return true;
}

bool CQVBase::DocByIdl(int type, int32_t idl, QVDocRow& out) const {
  QVStatement::Use u(m_docByIdl);
  sqlite3_bind_int(*u, 1, type);
  sqlite3_bind_int(*u, 2, idl);
  if (sqlite3_step(*u) != SQLITE_ROW) return false;
  ReadRow(*u, out);
  return true;
}

bool CQVBase::DocumentByKey(int type, int32_t idArticle, QVDocument& out) const {
  QVStatement::Use u(m_documentByKey);
  sqlite3_bind_int(*u, 1, type);
  sqlite3_bind_int(*u, 2, idArticle);
  if (sqlite3_step(*u) != SQLITE_ROW) return false;
  ReadRow(*u, out);
  // These follow the eight shared columns in the statement's own list.
  out.definition = Column(*u, 8);
  out.markup = Column(*u, 9);
  out.media = Column(*u, 10);
  out.legend = Column(*u, 11);
  return true;
}

std::vector<QVDocRow> CQVBase::DocsOfIdl(int32_t idl) const {
  std::vector<QVDocRow> out;
  QVStatement::Use u(m_docsOfIdl);
  sqlite3_bind_int(*u, 1, idl);
  while (sqlite3_step(*u) == SQLITE_ROW) {
    out.emplace_back();
    ReadRow(*u, out.back());
  }
  // In (type, idarticle) order, a key unique in the base.
  std::sort(out.begin(), out.end(), [](const QVDocRow& a, const QVDocRow& b) {
    return a.type != b.type ? a.type < b.type : a.idArticle < b.idArticle;
  });
  return out;
}

std::vector<int64_t> CQVBase::MembersOf(std::string_view domain) const {
  std::vector<int64_t> out;
  QVStatement::Use u(m_members);
  // SQLITE_STATIC binds without a copy: the caller's text has to stay in place until the Use
  // clears the binding at the end of this method.
  sqlite3_bind_text(*u, 1, domain.data(), static_cast<int>(domain.size()), SQLITE_STATIC);
  while (sqlite3_step(*u) == SQLITE_ROW) out.push_back(sqlite3_column_int64(*u, 0));
  return out;
}

std::vector<int64_t> CQVBase::LinksOf(int32_t idl) const {
  std::vector<int64_t> out;
  QVStatement::Use u(m_links);
  sqlite3_bind_int(*u, 1, idl);
  while (sqlite3_step(*u) == SQLITE_ROW) out.push_back(sqlite3_column_int64(*u, 0));
  return out;
}

bool CQVBase::HasMaps(int32_t idl, int type) const {
  // Checked before the type, so a base without the plain map type has no maps even for a document
  // of type "ACTU-CARTES".
  if (m_mapType < 0) return false;
  if (type == m_mapType) return true;
  // The range check lets callers pass -1 for an unknown type; the links alone then decide.
  if (type >= 0 && static_cast<size_t>(type) < m_types.size() && m_types[static_cast<size_t>(type)].word == "ACTU-CARTES")
    return true;
  QVStatement::Use u(m_hasMaps);
  sqlite3_bind_int(*u, 1, idl);
  sqlite3_bind_int(*u, 2, m_mapType);
  // One linked document of the map type is enough, and the statement stops at the first.
  return sqlite3_step(*u) == SQLITE_ROW;
}

}  // namespace qv::contentserver
