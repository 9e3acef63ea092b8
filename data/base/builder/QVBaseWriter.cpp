/*
 * Turns the walked documents into one SQLite file. WalkDocuments drives the sinks: Begin creates
 * the work file, fills the small tables and leaves a transaction open with six prepared inserts;
 * Document writes one document's rows and remembers its ids, links and title words; Finish writes
 * what needs the whole set, the links and the spelling variants, then commits and renames the work
 * file into place. A step that fails returns false, and the destructor then removes the work file.
 */
#include "QVBaseWriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <system_error>

#include "QVMarkup.h"
#include "contentserver/QVBaseSchema.h"
#include "contentserver/QVFold.h"

namespace qv::basebuild {

namespace cs = qv::contentserver;

namespace {

void BindText(sqlite3_stmt* s, int i, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so callers can pass temporaries such as
  // the result of FoldedKey.
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The year a chronology title begins with ("1628 : ..."), else 0.
int32_t LeadingYear(const std::string& title) {
  int32_t year = 0;
  size_t i = 0;
  bool negative = false;
  if (i < title.size() && title[i] == '-') negative = true, ++i;
  // Counting from here leaves out the sign, so a lone "-" still gives 0. At most five digits are
  // read, which keeps the value within int32_t: "-52 : ..." gives -52 and "1234567" gives 12345.
  const size_t start = i;
  while (i < title.size() && title[i] >= '0' && title[i] <= '9' && i - start < 5) year = year * 10 + (title[i++] - '0');
  return i == start ? 0 : negative ? -year : year;
}

}  // namespace

// A sink that fails ends the walk at once and no further Finish runs, so cleaning up after a
// failure is left to the sinks' destructors.
bool WalkDocuments(const QVSourceBase& base, const std::vector<QVDocumentSink*>& sinks) {
  for (QVDocumentSink* s : sinks)
    if (!s->Begin(base)) return false;
  for (const QVSourceDoc& d : base.docs) {
    const int type = TypeIndex(base, d.type);
    for (QVDocumentSink* s : sinks)
      if (!s->Document(d, type)) return false;
  }
  for (QVDocumentSink* s : sinks)
    if (!s->Finish()) return false;
  return true;
}

// m_work is empty before Begin and after a successful Finish, so only an unfinished file is
// removed. Close comes first because some systems refuse to delete an open file.
QVBaseWriter::~QVBaseWriter() {
  Close();
  std::error_code ec;
  if (!m_work.empty()) std::filesystem::remove(m_work, ec);
}

void QVBaseWriter::Close() {
  // sqlite3_close refuses to close while statements are left, so they go first; finalizing a null
  // one does nothing. Setting the pointers to null lets Finish and the destructor both call Close.
  for (sqlite3_stmt* s : {m_doc, m_alt, m_word, m_member, m_def, m_body}) sqlite3_finalize(s);
  m_doc = m_alt = m_word = m_member = m_def = m_body = nullptr;
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

bool QVBaseWriter::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", m_file.string().c_str(), message ? message : "SQLite error");
  sqlite3_free(message);
  return false;
}

bool QVBaseWriter::Prepare(sqlite3_stmt** s, const char* sql) {
  if (sqlite3_prepare_v2(m_db, sql, -1, s, nullptr) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", m_file.string().c_str(), sqlite3_errmsg(m_db));
  return false;
}

bool QVBaseWriter::Step(sqlite3_stmt* s) {
  // The result is kept before the reset, and the bindings are cleared so that no value carries
  // over into the next row. Only SQLITE_DONE counts as success, so this fits statements that
  // return no rows.
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc == SQLITE_DONE) return true;
  std::fprintf(stderr, "%s: %s\n", m_file.string().c_str(), sqlite3_errmsg(m_db));
  return false;
}

bool QVBaseWriter::Begin(const QVSourceBase& base) {
  m_base = &base;
  m_work = m_file;
  m_work += ".part";
  std::error_code ec;
  std::filesystem::create_directories(m_file.parent_path(), ec);
  std::filesystem::remove(m_work, ec);
  if (sqlite3_open_v2(m_work.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: cannot be created\n", m_work.string().c_str());
    return false;
  }
  // Without a journal nothing can be rolled back, which is bearable because a failed build drops
  // its work file. page_size has to be set before the first table is created. The BEGIN stays open
  // until the COMMIT in Finish, which spares a transaction for each insert.
  if (!Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096;") ||
      !Exec(cs::kQVBaseSchema) || !Exec("BEGIN"))
    return false;
  sqlite3_stmt* s = nullptr;
  if (!Prepare(&s, "INSERT INTO info VALUES (?1, ?2)")) return false;
  BindText(s, 1, "format");
  BindText(s, 2, cs::kQVBaseFormat);
  bool ok = Step(s);
  BindText(s, 1, "name");
  BindText(s, 2, base.name);
  ok = ok && Step(s);
  sqlite3_finalize(s);
  if (!ok || !Prepare(&s, "INSERT INTO types VALUES (?1, ?2, ?3, ?4)")) return false;
  for (size_t i = 0; ok && i < base.types.size(); ++i) {
    sqlite3_bind_int(s, 1, static_cast<int>(i));
    BindText(s, 2, base.types[i].word);
    BindText(s, 3, base.types[i].name);
    sqlite3_bind_int64(s, 4, base.types[i].worlds);
    ok = Step(s);
  }
  sqlite3_finalize(s);
  if (!ok || !Prepare(&s, "INSERT INTO domain VALUES (?1, ?2, ?3, ?4, ?5)")) return false;
  for (const QVSourceDomain& d : base.domains) {
    BindText(s, 1, d.key);
    BindText(s, 2, d.parent);
    BindText(s, 3, d.label);
    BindText(s, 4, cs::FoldedKey(d.label));
    BindText(s, 5, cs::FoldedKey(d.keywords));
    if (!(ok = Step(s))) break;
  }
  sqlite3_finalize(s);
  return ok &&
         Prepare(&m_doc,
                 "INSERT INTO doc (type, idarticle, idl, worlds, title, label, tnorm, ord, definition, markup, media, "
                 "legend) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)") &&
         Prepare(&m_alt, "INSERT INTO alt VALUES (?1, ?2)") &&
         Prepare(&m_word, "INSERT OR IGNORE INTO word VALUES (?1, ?2, ?3)") &&
         Prepare(&m_member, "INSERT OR IGNORE INTO member VALUES (?1, ?2)") &&
         Prepare(&m_def, "INSERT INTO ftdef (rowid, t) VALUES (?1, ?2)") &&
         Prepare(&m_body, "INSERT INTO ftbody (rowid, t) VALUES (?1, ?2)");
}

bool QVBaseWriter::Document(const QVSourceDoc& d, int type) {
  const QVSourceBase& base = *m_base;
  sqlite3_bind_int(m_doc, 1, type);
  sqlite3_bind_int(m_doc, 2, d.id);
  sqlite3_bind_int(m_doc, 3, d.idl);
  sqlite3_bind_int64(m_doc, 4, base.types[static_cast<size_t>(type)].worlds);
  BindText(m_doc, 5, d.title);
  BindText(m_doc, 6, d.label);
  BindText(m_doc, 7, cs::FoldedKey(d.title));
  sqlite3_bind_int(m_doc, 8, d.hasOrder ? d.order : LeadingYear(d.title));
  BindText(m_doc, 9, d.definition);
  BindText(m_doc, 10, ServedDocument(d));
  BindText(m_doc, 11, d.media);
  BindText(m_doc, 12, d.legend);
  if (!Step(m_doc)) return false;
  // Read before another insert can change it. This row number ties the alt, word, member and
  // full-text rows to the document.
  const int64_t row = sqlite3_last_insert_rowid(m_db);
  m_rowOfId[d.id] = row;
  m_idlOfId[d.id] = d.idl;
  // A link may point to a document that comes later, whose row isn't known yet, so links wait for
  // Finish.
  for (int32_t l : d.links) m_links.emplace_back(d.id, l);

  auto words = [&](const std::string& text, int field) {
    for (const std::string& w : cs::FoldedWords(text)) {
      BindText(m_word, 1, w);
      sqlite3_bind_int64(m_word, 2, row);
      sqlite3_bind_int(m_word, 3, field);
      if (!Step(m_word)) return false;
      // Words of titles and alternate titles with four characters or more get spelling variants in
      // Finish; the set keeps each once.
      if (cs::CharCount(w) >= 4) m_titleWords.insert(w);
    }
    return true;
  };
  if (!words(d.title, 0)) return false;
  std::string altText;
  for (const std::string& a : d.alternates) {
    sqlite3_bind_int64(m_alt, 1, row);
    BindText(m_alt, 2, cs::FoldedKey(a));
    if (!Step(m_alt) || !words(a, 1)) return false;
    altText += a + " ";
  }
  for (const std::string& k : d.domains) {
    BindText(m_member, 1, k);
    sqlite3_bind_int64(m_member, 2, row);
    if (!Step(m_member)) return false;
  }
  const std::string definition = cs::FoldedKey(PlainText(d.definition, base));
  // A document without definition text gets no ftdef row, but it still gets an ftbody row, which
  // also holds its titles.
  if (!definition.empty()) {
    sqlite3_bind_int64(m_def, 1, row);
    BindText(m_def, 2, definition);
    if (!Step(m_def)) return false;
  }
  const std::string text = cs::FoldedKey(d.title + " " + altText + PlainText(d.definition, base) + " " +
                                         PlainText(d.legend, base) + " " + PlainText(d.body, base));
  sqlite3_bind_int64(m_body, 1, row);
  BindText(m_body, 2, text);
  return Step(m_body);
}

bool QVBaseWriter::Finish() {
  sqlite3_stmt* s = nullptr;
  if (!Prepare(&s, "INSERT OR IGNORE INTO link VALUES (?1, ?2)")) return false;
  bool ok = true;
  // Links go both ways: a picture leads back to its article.
  for (const auto& [from, to] : m_links) {
    // A link from 12 to 40 gives two rows: the idl of 12 with the row of 40, and the idl of 40
    // with the row of 12.
    for (const auto& [idlOf, rowOf] : {std::pair{from, to}, std::pair{to, from}}) {
      sqlite3_bind_int(s, 1, m_idlOfId[idlOf]);
      sqlite3_bind_int64(s, 2, m_rowOfId[rowOf]);
      if (!(ok = Step(s))) break;
    }
    if (!ok) break;
  }
  sqlite3_finalize(s);
  if (!ok || !Prepare(&s, "INSERT OR IGNORE INTO variant VALUES (?1, ?2)")) return false;
  for (const std::string& w : m_titleWords) {
    std::vector<std::string> variants = cs::Deletions(w);
    variants.push_back(w);
    for (const std::string& v : variants) {
      BindText(s, 1, v);
      BindText(s, 2, w);
      if (!(ok = Step(s))) break;
    }
    if (!ok) break;
  }
  sqlite3_finalize(s);
  // VACUUM can't run inside a transaction, so it has to follow the COMMIT.
  if (!ok || !Exec("INSERT INTO ftdef(ftdef) VALUES ('optimize'); INSERT INTO ftbody(ftbody) VALUES ('optimize');") ||
      !Exec("COMMIT") || !Exec("ANALYZE") || !Exec("VACUUM"))
    return false;
  // The database is closed before the rename, so that m_file is replaced only by a finished file
  // that is no longer held open.
  Close();
  std::error_code ec;
  std::filesystem::rename(m_work, m_file, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot be written (%s)\n", m_file.string().c_str(), ec.message().c_str());
    return false;
  }
  m_work.clear();
  return true;
}

}  // namespace qv::basebuild
