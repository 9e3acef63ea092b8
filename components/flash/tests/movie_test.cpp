// The movie description: what the parser reads and refuses, the sample
// installation's movies, and a frame drawn (pixel probes).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "flash/QVMovie.h"
#include "flash/QVMoviePainter.h"
#include "gdi/wingdi.h"
#include "user/winuser.h"

namespace {

using namespace qv::flash;
namespace fs = std::filesystem;

const char kSmall[] =
    "QVMOVIE 1\n"
    "# a comment\n"
    "stage 200 100\n"
    "background #102030\n"
    "rate 10\n"
    "symbol box\n"
    "  rect 0 0 50 50 fill=#FF0000\n"
    "end\n"
    "frame 0 label start\n"
    "  use box\n"
    "  button 100 0 50 50 command=clic arg=\"1017\" fill=#00FF00 hover=#0000FF \"Go\"\n"
    "end\n"
    "frame 5 label Next stop\n"
    "  field 0 60 200 40 var=cit size=12 \"none\"\n"
    "end\n";

TEST(Movie, ReadsFramesSymbolsAndLabels) {
  Movie m;
  MovieError error;
  ASSERT_TRUE(ParseMovie(kSmall, m, &error)) << error.line << ": " << error.message;
  EXPECT_EQ(m.width, 200);
  EXPECT_EQ(m.height, 100);
  EXPECT_EQ(m.background, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(m.rate, 10);
  EXPECT_EQ(m.length, 6);
  ASSERT_EQ(m.frames.size(), 2u);
  ASSERT_EQ(m.frames[0].elements.size(), 2u);
  EXPECT_EQ(m.frames[0].elements[0].kind, ElementKind::Rect);
  EXPECT_EQ(m.frames[0].elements[0].fill, RGB(255, 0, 0));
  const MovieElement& b = m.frames[0].elements[1];
  EXPECT_EQ(b.kind, ElementKind::Button);
  EXPECT_EQ(b.command, "clic");
  EXPECT_EQ(b.arg, "1017");
  EXPECT_TRUE(m.frames[1].stop);
  EXPECT_EQ(m.frames[1].elements[0].var, "cit");
  // Frames between key frames show the earlier one; labels ignore case.
  EXPECT_EQ(m.FrameAt(3), &m.frames[0]);
  EXPECT_EQ(m.FrameAt(5), &m.frames[1]);
  EXPECT_EQ(m.FrameOfLabel("NEXT"), 5);
  EXPECT_EQ(m.FrameOfLabel("missing"), -1);
}

TEST(Movie, RefusesFaultsNamingTheLine) {
  const std::string head = "QVMOVIE 1\nstage 200 100\n";
  struct Case {
    std::string text;
    int line;
  } cases[] = {
      {"QVMOVIE 2\n", 1},
      {"QVMOVIE 1\nstage 0 100\n", 2},
      {"QVMOVIE 1\nstage 5000 100\n", 2},
      {head + "frame 0\n  star 0 0 1 1\nend\n", 4},
      {head + "frame 0\n  rect 0 0 10 10 fill=#12345\nend\n", 4},
      {head + "frame 0\n  text 0 0 10 10 \"open\nend\n", 4},
      {head + "frame 0\n  use nothing\nend\n", 4},
      {head + "frame 0\n  rect 0 0 10 10\n", 0},
      {head + "frame 3\nend\nframe 3\nend\n", 5},
      {head + "frame 99999\nend\n", 3},
      {head + "frame 0\n  picture 0 0 5 5 \"..\\secret.bmp\"\nend\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Movie m;
    MovieError error;
    EXPECT_FALSE(ParseMovie(c.text, m, &error));
    if (c.line) {
      EXPECT_EQ(error.line, c.line) << error.message;
    }
    EXPECT_FALSE(error.message.empty());
  }
}

std::string ReadSample(const char* name) {
  const char* binary = std::getenv("QV_BINARY_DIR");
  const fs::path path = fs::path(binary ? binary : ".") /
         fs::path(u8"sample/drive_c/Program Files/Dalvigne Multimédia/Vorna2/DATA/GUI/GE") / name;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The home movie holds every frame the view modes show, and buttons for
// every command the viewer answers.
TEST(Movie, SampleMoviesHoldWhatTheViewerShows) {
  for (const char* name : {"accueil.swf", "util.inf", "defaut.inf"}) {
    SCOPED_TRACE(name);
    const std::string text = ReadSample(name);
    ASSERT_FALSE(text.empty());
    Movie m;
    MovieError error;
    EXPECT_TRUE(ParseMovie(text, m, &error)) << error.line << ": " << error.message;
  }
  Movie home;
  ASSERT_TRUE(ParseMovie(ReadSample("accueil.swf"), home));
  std::set<int> keyFrames;
  std::set<std::string> commands;
  for (const MovieFrame& f : home.frames) {
    keyFrames.insert(f.number);
    for (const MovieElement& e : f.elements)
      if (e.kind == ElementKind::Button) commands.insert(e.command);
  }
  for (int frame : {0, 12, 234, 546}) EXPECT_TRUE(keyFrames.count(frame)) << frame;
  for (int mode = 0; mode < 8; ++mode) {
    EXPECT_TRUE(keyFrames.count(156 + 78 * mode)) << mode;
    EXPECT_TRUE(home.FrameAt(156 + 78 * mode)->stop) << mode;
  }
  for (const char* command : {"clic", "all", "pays", "world", "aide", "tutorial", "menu"})
    EXPECT_TRUE(commands.count(command)) << command;
  // The quotation frame shows the variable the viewer sets.
  bool cit = false;
  for (const MovieElement& e : home.FrameAt(546)->elements) cit = cit || (e.kind == ElementKind::Field && e.var == "cit");
  EXPECT_TRUE(cit);
}

// A frame drawn into a bitmap: the stage's background, shapes, the button
// in its hover colour, the bands of scale mode 0 and the stretch of mode 2.
TEST(MoviePainter, DrawsAFrame) {
  Movie m;
  ASSERT_TRUE(ParseMovie(kSmall, m));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  MoviePainter painter;
  // Scale mode 0 in 400 x 300: scale 2, bands of 50 above and below.
  painter.Paint(dc, 400, 300, m, 2, 0, {}, -1);
  EXPECT_EQ(GetPixel(dc, 20, 70), RGB(255, 0, 0));       // the symbol's rect
  EXPECT_EQ(GetPixel(dc, 250, 100), RGB(0, 255, 0));     // the button
  EXPECT_EQ(GetPixel(dc, 150, 200), RGB(0x10, 0x20, 0x30));
  painter.Paint(dc, 400, 300, m, 2, 0, {}, 1);
  EXPECT_EQ(GetPixel(dc, 250, 100), RGB(0, 0, 255));     // hovered
  // The button found under stage points, none at frame 5.
  const StageView view = StageView::For(m, 400, 300, 0);
  EXPECT_EQ(MoviePainter::ButtonAt(m, 0, view.ToStage(POINT{250, 100})), 1);
  EXPECT_EQ(MoviePainter::ButtonAt(m, 0, view.ToStage(POINT{20, 70})), -1);
  EXPECT_EQ(MoviePainter::ButtonAt(m, 5, POINT{120, 10}), -1);
  // Scale mode 2 stretches the stage over the whole window.
  painter.Paint(dc, 400, 300, m, 0, 2, {}, -1);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 90, 140), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 290), RGB(0x10, 0x20, 0x30));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
