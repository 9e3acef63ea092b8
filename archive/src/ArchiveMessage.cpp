#include "archive/ArchiveMessage.h"

#include <cstdio>

namespace qv::archive {

std::vector<std::string>& RecordedArchiveMessages() {
  static std::vector<std::string> messages;
  return messages;
}

int ArchiveMessageBox(LPCSTR text, UINT /*type*/) {
  std::string t = text ? text : "";
  std::fprintf(stderr, "[archive message] %s\n", t.c_str());
  auto& rec = RecordedArchiveMessages();
  if (rec.size() >= 1000) rec.erase(rec.begin());
  rec.push_back(std::move(t));
  return 1;  // IDOK
}

}  // namespace qv::archive
