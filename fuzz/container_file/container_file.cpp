// A container file opened for reading: every name of its directory looked
// up and its stream read; then the same file opened for writing, a stream
// closed after a partial read, and the directory written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/ArchiveMessage.h"
#include "archive/CQVArchiveFile.h"
#include "kernel/test_prefix.h"
#include "dialogs/msgbox.h"

namespace {

std::vector<std::string> Names(const CQVArchiveFile& f) {
  std::vector<std::string> names;
  for (int b = 0; b < f.GetBlockCount(); ++b) {
    const QV_ARCHIVE_BLOCK* block = f.GetBlock(b);
    for (int i = 0; i < block->nCount && names.size() < 256; ++i)
      names.emplace_back(block->pEntries[i].szName, strnlen(block->pEntries[i].szName, QV_ARCHIVE_NAME_SIZE));
  }
  return names;
}

void ReadAll(CQVArchiveFile& f) {
  static char buf[4096];
  for (const auto& name : Names(f)) {
    int size = f.OpenStream(name.c_str());
    while (size > 0) {
      const UINT want = static_cast<UINT>(size < 4096 ? size : 4096);
      const UINT got = f.Read(buf, want);
      if (got == 0) break;
      size -= static_cast<int>(got);
    }
    f.CloseStream(name.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::ScopedTestPrefix* prefix = new qv::ScopedTestPrefix;
  const char* path = "C:\\f.qv";
  prefix->write(path, std::string(reinterpret_cast<const char*>(data), size));
  {
    CQVArchiveFile f;
    if (f.Open(path, QV_ARCHIVE_READ)) ReadAll(f);
    f.CloseArchive();
  }
  {
    CQVArchiveFile f;
    if (f.Open(path, QV_ARCHIVE_WRITE)) {
      auto names = Names(f);
      if (!names.empty() && f.OpenStream(names.front().c_str()) > 0) {
        char c;
        f.Read(&c, 1);
        f.CloseStream(nullptr);
      }
    }
    f.CloseArchive();
  }
  {
    CQVArchiveFile f;
    if (f.Open(path, QV_ARCHIVE_READ)) ReadAll(f);
  }
  qv::dialogs::clear_answered_message_boxes();
  return 0;
}
