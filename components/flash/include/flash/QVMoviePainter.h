#pragma once
// Drawing a movie frame into a device context: shapes with the GDI,
// pictures with the picture classes, texts and fields with the tagged-text
// engine; and finding the button under a point.

#include <map>
#include <memory>
#include <string>

#include "base/windef.h"
#include "flash/QVMovie.h"

class CImage;
class CQVTextEngine;

namespace qv::flash {

// Where the stage lies in a window of a given size, by scale mode (see
// QVFlashPlayer.h): window = stage * scale + origin.
struct StageView {
  double sx = 1, sy = 1;
  double ox = 0, oy = 0;

  static StageView For(const Movie& movie, int width, int height, int scaleMode);
  RECT ToWindow(int x, int y, int w, int h) const;
  POINT ToStage(POINT window) const;
};

class MoviePainter {
 public:
  // folder: the movie's folder (a Windows path ending with "\"), where its
  // pictures are.
  explicit MoviePainter(std::string folder = {});
  ~MoviePainter();
  MoviePainter(const MoviePainter&) = delete;
  MoviePainter& operator=(const MoviePainter&) = delete;

  // Draws the key frame shown at frame into a window of size width x
  // height: the background, then the elements in order; the button of
  // index hover (in the key frame's elements; -1 none) in its hover colour.
  void Paint(HDC dc, int width, int height, const Movie& movie, int frame, int scaleMode,
             const std::map<std::string, std::string>& variables, int hover);
  // The index of the topmost button under a stage point at frame; -1 none.
  static int ButtonAt(const Movie& movie, int frame, POINT stage);

 private:
  void DrawText(HDC dc, const MovieElement& e, const RECT& box, const std::string& markup, const StageView& view);
  CImage* Picture(const std::string& path);

  // A text laid out once and drawn again while its element, box and markup
  // stay: a frame is painted again at every hover change and clock tick.
  struct LaidOutText {
    std::unique_ptr<CQVTextEngine> engine;
    RECT box{};
    std::string markup;
    int fontHeight = 0;
    bool drawable = false;
  };

  std::string m_folder;
  std::map<std::string, std::unique_ptr<CImage>> m_pictures;  // null: cannot be read
  std::map<const MovieElement*, LaidOutText> m_texts;  // of the key frame last painted
  const MovieFrame* m_textsFrame = nullptr;
};

}  // namespace qv::flash
