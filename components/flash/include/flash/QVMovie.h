#pragma once
// The movies the Flash control stand-in plays: a small text description of
// our own (UTF-8, one statement a line, "#" starts a comment line):
//
//   QVMOVIE 1                          first line
//   stage <width> <height>             the stage, in pixels (1 to 4096)
//   background #RRGGBB                 the stage's colour (white by default)
//   rate <frames a second>             1 to 60 (12 by default)
//   length <frames>                    frames 0 .. length - 1 (by default
//                                      the last key frame's number + 1)
//   symbol <name>                      a group of elements that frames (and
//     <element> ...                    later symbols) show with "use <name>"
//   end
//   frame <number> [label <name>] [stop]
//     <element> ...                    a key frame: it shows from its number
//   end                                up to the next key frame's
//
// Elements, placed on the stage at x y with a width and height:
//   rect x y w h [fill=#..] [line=#..]            a rectangle
//   ellipse x y w h [fill=#..] [line=#..]         an ellipse
//   gradient x y w h top=#.. bottom=#..           a vertical gradient
//   picture x y w h "path"                        a BMP, JPEG or GIF picture,
//                                                 relative to the movie's folder
//   text x y w h [style] "markup"                 tagged text
//   field x y w h var=<name> [style] "markup"     the value of a movie variable
//                                                 (SetVariable), this markup
//                                                 until the variable is set
//   button x y w h command=<word> [arg="text"] [fill=#..] [hover=#..]
//          [line=#..] [style] "label markup"      fires FSCommand (command,
//                                                 arg) when clicked
//   use <symbol>
// where style is [color=#..] [size=<pixels>] [align=left|center|right]
// [valign=top|middle] [face="name"]. Texts stand in double quotes (a quote
// or a backslash inside is escaped with a backslash); a value with blanks is
// quoted too.
//
// Playing advances one frame per tick at the movie's rate and stops on a
// key frame marked "stop" (or at the end, unless the movie loops). A movie
// is outside data: the parser checks every number against the limits below
// and refuses the whole file at the first fault, naming its line.

#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"

namespace qv::flash {

enum class ElementKind { Rect, Ellipse, Gradient, Picture, Text, Field, Button };
enum class Align { Left, Center, Right };

// A colour that is not set.
inline constexpr COLORREF kNoColour = 0xFFFFFFFF;

struct MovieElement {
  ElementKind kind = ElementKind::Rect;
  int x = 0, y = 0, w = 0, h = 0;
  COLORREF fill = kNoColour;    // rect, ellipse, button; gradient's top
  COLORREF line = kNoColour;    // rect, ellipse, button
  COLORREF bottom = kNoColour;  // gradient
  COLORREF hover = kNoColour;   // button fill under the mouse
  COLORREF colour = 0;          // text colour
  int size = 14;                // text height in stage pixels
  Align align = Align::Left;
  bool middle = false;          // text centred vertically in its box
  std::string face;             // empty: the player's face
  std::string text;             // markup (cp1252), picture path, button label
  std::string var;              // field: the variable shown
  std::string command, arg;     // button: the FSCommand it fires
};

struct MovieFrame {
  int number = 0;
  std::string label;
  bool stop = false;
  std::vector<MovieElement> elements;  // symbols expanded, in drawing order
};

struct Movie {
  int width = 550, height = 400;
  COLORREF background = 0x00FFFFFF;
  int rate = 12;
  int length = 1;
  std::vector<MovieFrame> frames;  // key frames, by number

  // The key frame shown at frame n: the last at or before it (null before
  // the first key frame).
  const MovieFrame* FrameAt(int n) const;
  // The number of the key frame of a label (case-insensitive); -1 when none.
  int FrameOfLabel(std::string_view label) const;
};

// Limits of a movie.
inline constexpr size_t kMaxMovieBytes = 1u << 20;
inline constexpr int kMaxStage = 4096;
inline constexpr int kMaxFrame = 16000;
inline constexpr size_t kMaxElementsPerFrame = 2000;
inline constexpr size_t kMaxElements = 50000;
inline constexpr size_t kMaxSymbols = 256;
inline constexpr size_t kMaxText = 8192;
inline constexpr int kMaxCoordinate = 16384;

struct MovieError {
  int line = 0;  // 1-based; 0 for the whole file
  std::string message;
};

// Reads a movie description; false with the first fault in *error.
bool ParseMovie(std::string_view text, Movie& out, MovieError* error = nullptr);

}  // namespace qv::flash
