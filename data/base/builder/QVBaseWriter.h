#pragma once
// The output that writes the SQLite base (schema in
// components/contentserver/include/contentserver/QVBaseSchema.h).

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QVBaseBuild.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::basebuild {

class QVBaseWriter : public QVDocumentSink {
 public:
  explicit QVBaseWriter(std::filesystem::path file) : m_file(std::move(file)) {}
  ~QVBaseWriter() override;

  bool Begin(const QVSourceBase& base) override;
  bool Document(const QVSourceDoc& doc, int type) override;
  bool Finish() override;

 private:
  bool Exec(const char* sql);
  bool Prepare(sqlite3_stmt** s, const char* sql);
  bool Step(sqlite3_stmt* s);
  void Close();

  std::filesystem::path m_file;
  std::filesystem::path m_work;  // written under another name, renamed when complete
  const QVSourceBase* m_base = nullptr;
  sqlite3* m_db = nullptr;
  sqlite3_stmt *m_doc = nullptr, *m_alt = nullptr, *m_word = nullptr, *m_member = nullptr, *m_def = nullptr,
               *m_body = nullptr;
  std::map<int32_t, int64_t> m_rowOfId;
  std::map<int32_t, int32_t> m_idlOfId;
  std::vector<std::pair<int32_t, int32_t>> m_links;  // (from id, to id)
  std::set<std::string> m_titleWords;
};

}  // namespace qv::basebuild
