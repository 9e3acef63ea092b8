#pragma once
// The output that makes the media files of the base (pictures in BMP, GIF
// and JPEG, sounds in WAV and MIDI, videos in AVI, scenes in VRML) under the
// data folder, and the thumbnail catalogue "vignette.cat": one entry per
// media document, named by its IDL in decimal, holding a JPEG thumbnail,
// the picture's width and height and two strings (the title and the media
// path).

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "QVBaseBuild.h"
#include "QVMediaFormats.h"

namespace qv::basebuild {

class QVMediaMaker : public QVDocumentSink {
 public:
  // dataDir: the installation's data folder (DATA_PATH on the host).
  explicit QVMediaMaker(std::filesystem::path dataDir) : m_dataDir(std::move(dataDir)) {}

  bool Begin(const QVSourceBase& base) override;
  bool Document(const QVSourceDoc& doc, int type) override;
  bool Finish() override;

  // A picture drawn from a motif ("heart", "cells", "flag:RRGGBB,...") with
  // the title in a band at its foot; false for an unknown motif.
  static bool DrawPicture(const std::string& motif, int width, int height, const std::string& title, int seed,
                          QVPicture& out);

 private:
  bool MakeFile(const QVSourceDoc& doc, QVPicture* picture);
  bool AddThumbnail(const QVSourceDoc& doc, const QVPicture* picture);

  std::filesystem::path m_dataDir;
  const QVSourceBase* m_base = nullptr;
  struct Entry {
    std::string name;
    std::string data;
  };
  std::vector<Entry> m_thumbnails;
  std::unordered_set<std::string> m_thumbnailNames;
};

// A picture written by extension (".bmp", ".gif", ".jpg"); quality for JPEG.
bool WritePicture(const QVPicture& picture, const std::filesystem::path& file, int quality);
// The JPEG bytes of a picture.
bool JpegBytes(const QVPicture& picture, int quality, std::string& out);

}  // namespace qv::basebuild
