#pragma once
// Shared by the benchmarks that set a search of the content server beside
// the SQLite statements it runs: the statements traced on a connection of
// the server's own base class while its search code runs, then replayed on
// a connection of their own with the server's settings (prepared once, the
// same bound values, every row stepped and every column read).
//
// Needs the content server's sources on the include path
// (components/contentserver/src) and SQLite.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CQVContentServer.h"
#include "CQVResultSet.h"
#include "QVBase.h"
#include "QVQuery.h"
#include "QVSearch.h"
#include "base/codepage.h"

namespace qv::bench {

// Collects the text of every statement run on `db`, with its bound values,
// while it lives.
class StatementTrace {
 public:
  explicit StatementTrace(sqlite3* db) : m_db(db) {
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* p, void*) -> int {
          char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
          if (sql) static_cast<std::vector<std::string>*>(ctx)->push_back(sql);
          sqlite3_free(sql);
          return 0;
        },
        &statements);
  }
  ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
  StatementTrace(const StatementTrace&) = delete;
  StatementTrace& operator=(const StatementTrace&) = delete;

  std::vector<std::string> statements;

 private:
  sqlite3* m_db;
};

// The statements one Enter on a simple search of world 0 makes the server
// run (simple, thematic and full-text searches, then the records of the
// merged set), recorded from the server's own search code on `traced`;
// *results is the merged set's size. `query` is Windows-1252.
inline std::vector<std::string> RecordEnterStatements(qv::contentserver::CQVBase& traced, const char* query,
                                                      size_t* results) {
  namespace cs = qv::contentserver;
  StatementTrace trace(traced.Db());
  const cs::QVForms f = cs::AnalyseQueryText(qv::cp1252_to_utf16(query));
  const cs::QVSearcher searcher(traced, cs::kResultCap);
  cs::CQVResultSet* simple = cs::CQVResultSet::Create();
  cs::CQVResultSet* thematic = cs::CQVResultSet::Create();
  cs::CQVResultSet* fullText = cs::CQVResultSet::Create();
  searcher.Simple(cs::MakeQuery(f.form1, f.form5, f.form3, f.form4), 1, false, *simple);
  searcher.Thematic(cs::MakeQuery(f.form1, f.form5, f.form3, f.form4), 1, *thematic);
  searcher.FullText(cs::MakeQuery(f.form1, f.form2, f.form3, f.form4), 1, *fullText);
  simple->Append(thematic);
  simple->EndMerge();
  simple->Append(fullText);
  cs::QVDocRow row;
  for (const cs::CQVResultSet::Item& item : simple->Items()) traced.DocByRow(item.row, row);
  *results = simple->Items().size();
  simple->Release();
  thematic->Release();
  fullText->Release();
  return std::move(trace.statements);
}

// Recorded statements prepared on a connection of their own to the base
// file `base`, with the server's settings.
class SqlReplay {
 public:
  SqlReplay(const std::string& base, const std::vector<std::string>& sql) {
    const std::string uri = "file:" + base + "?immutable=1";
    sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    sqlite3_exec(m_db, "PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -32768;", nullptr, nullptr, nullptr);
    for (const std::string& s : sql) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v3(m_db, s.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK)
        m_statements.push_back(st);
    }
  }
  ~SqlReplay() {
    for (sqlite3_stmt* s : m_statements) sqlite3_finalize(s);
    sqlite3_close(m_db);
  }
  SqlReplay(const SqlReplay&) = delete;
  SqlReplay& operator=(const SqlReplay&) = delete;

  size_t Size() const { return m_statements.size(); }
  // Steps every statement through, reading every column; the rows.
  int64_t Run() const {
    int64_t rows = 0;
    for (sqlite3_stmt* s : m_statements) {
      const int n = sqlite3_column_count(s);
      while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
          if (sqlite3_column_type(s, i) == SQLITE_TEXT) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, i));
          } else {
            benchmark::DoNotOptimize(sqlite3_column_int64(s, i));
          }
        }
        ++rows;
      }
      sqlite3_reset(s);
    }
    return rows;
  }

 private:
  sqlite3* m_db = nullptr;
  std::vector<sqlite3_stmt*> m_statements;
};

}  // namespace qv::bench
