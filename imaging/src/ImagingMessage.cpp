#include "imaging/ImagingMessage.h"

#include <cstdio>

namespace qv::imaging {

std::vector<std::string>& RecordedImagingMessages() {
  static std::vector<std::string> messages;
  return messages;
}

int ImagingMessageBox(LPCSTR text, UINT /*type*/) {
  std::string t = text ? text : "";
  std::fprintf(stderr, "[imaging message] %s\n", t.c_str());
  auto& rec = RecordedImagingMessages();
  if (rec.size() >= 1000) rec.erase(rec.begin());
  rec.push_back(std::move(t));
  return 1;  // IDOK
}

}  // namespace qv::imaging
