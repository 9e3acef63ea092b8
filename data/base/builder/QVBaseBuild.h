#pragma once
// The build walks the documents once and hands each one to every output
// (the SQLite base, the media files and their thumbnails; later the spelling
// lexicons, the quotation catalogue and the tables). A new output derives
// from QVDocumentSink and joins the list in main.cpp.

#include <vector>

#include "QVSourceBase.h"

namespace qv::basebuild {

class QVDocumentSink {
 public:
  virtual ~QVDocumentSink() = default;
  // Each returns false (after writing its message on stderr) to stop the build.
  virtual bool Begin(const QVSourceBase& base) = 0;
  // type: the index of the document's type word.
  virtual bool Document(const QVSourceDoc& doc, int type) = 0;
  virtual bool Finish() = 0;
};

// Begin on every sink, each document in source order to every sink, then
// Finish on every sink.
bool WalkDocuments(const QVSourceBase& base, const std::vector<QVDocumentSink*>& sinks);

}  // namespace qv::basebuild
