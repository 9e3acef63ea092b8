#pragma once
// Picture files the control inserts: BMP (kept as PNG), PNG, and JPEG while
// the JPEG import filter module is loaded in the process.

#include <filesystem>
#include <string>
#include <vector>

#include "RichDocument.h"
#include "kernel/file_identity.h"

namespace qv::richtext {

// The picture a file holds, over its bytes already read: FALSE for bytes
// that are damaged, of another kind, or a JPEG picture without the filter.
// Scales are percentages (1 to 1000).
bool MakePicture(const unsigned char* data, size_t size, int scaleX, int scaleY, Picture& out);

// The picture files one control reads. A document names the same pictures
// many times: a file read before is taken again while it is still the same
// one (device, inode, size and modification time, the time old enough that
// a rewrite could not keep it), and a JPEG picture only while the filter is
// loaded, as when it is read. A path asked for again as it was asked for
// before is taken to the same host file without mapping it again: while
// that file keeps its identity, it is the picture the path named.
class PictureFiles {
 public:
  // FALSE for a file that is missing, unreadable, or that MakePicture refuses.
  bool Load(const char* path, int scaleX, int scaleY, Picture& out);

 private:
  struct Entry {
    std::string request;  // the path as it was asked for
    std::filesystem::path host;
    qv::prefix::file_identity identity;
    Picture picture;
  };
  // The kept entry that `matches`, given out while its file is unchanged;
  // one whose file changed is dropped. FALSE when none is given.
  template <class Match>
  bool TakeKept(Match matches, int scaleX, int scaleY, Picture& out);

  std::vector<Entry> m_entries;
  size_t m_bytes = 0;
};

}  // namespace qv::richtext
