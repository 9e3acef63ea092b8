// A movie frame drawn with the GDI, the picture classes and the tagged-text
// engine.

#include "flash/QVMoviePainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bstr.h"
#include "mfc/CString.h"
#include "user/usergdi.h"
#include "gdi/wingdi.h"
#include "imaging/CImage.h"
#include "imaging/CImagePalette.h"
#include "textengine/CQVTextEngine.h"

namespace qv::flash {

namespace {

const char kDefaultFace[] = "Arial";

int Round(double v) { return static_cast<int>(std::lround(v)); }

// A picture path stays inside the movie's folder.
bool IsRelativePath(const std::string& path) {
  if (path.empty() || path.find("..") != std::string::npos || path.find(':') != std::string::npos) return false;
  return path[0] != '\\' && path[0] != '/';
}

void FillBox(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A shape drawn with a fill and an outline, each optional.
template <class F>
void Shape(HDC dc, COLORREF fill, COLORREF line, int width, F draw) {
  // Stock objects stand in where a colour is absent, so that GDI leaves out that part of the
  // shape. They are not ours to delete, which is why the clean-up below tests the colours again.
  HBRUSH brush = fill == kNoColour ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(fill);
  HPEN pen = line == kNoColour ? static_cast<HPEN>(GetStockObject(NULL_PEN)) : CreatePen(PS_SOLID, width, line);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  draw();
  // The old objects go back first, as GDI does not delete a pen or brush that is still selected
  // into a DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (fill != kNoColour) DeleteObject(brush);
  if (line != kNoColour) DeleteObject(pen);
}

void Gradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  const int h = r.bottom - r.top;
  if (h <= 0 || r.right <= r.left) return;
  // Bands of 2 pixels are smooth enough and keep the brush count low.
  for (int y = 0; y < h; y += 2) {
    // Runs from 0 at the top towards 1 at the last row: a height of 5 gives bands at 0, 2 and 4
    // with t at 0, 0.5 and 1. A height of 1 would divide by zero and takes 0. The last band is cut
    // at the bottom edge.
    const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0;
    auto mix = [t](int a, int b) { return static_cast<BYTE>(Round(a + (b - a) * t)); };
    const COLORREF c = RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                           mix(GetBValue(top), GetBValue(bottom)));
    const RECT band{r.left, r.top + y, r.right, std::min<LONG>(r.bottom, r.top + y + 2)};
    FillBox(dc, band, c);
  }
}

}  // namespace

// Works out scale and offset from stage to window. A 400 x 300 stage in an 800 x 450 window has
// the ratios 2 and 1.5. By default the smaller is used, so the whole stage shows with bands of 100
// at the sides. Mode 1 takes the larger and cuts 75 off top and bottom, mode 2 stretches each axis
// on its own, and mode 3 keeps the size.
StageView StageView::For(const Movie& movie, int width, int height, int scaleMode) {
  StageView v;
  const double w = movie.width, h = movie.height;
  const double fx = width / w, fy = height / h;
  switch (scaleMode) {
    case 1:
      v.sx = v.sy = std::max(fx, fy);
      break;
    case 2:
      v.sx = fx;
      v.sy = fy;
      break;
    case 3:
      v.sx = v.sy = 1;
      break;
    default:
      v.sx = v.sy = std::min(fx, fy);
      break;
  }
  if (scaleMode == 2) return v;
  v.ox = (width - w * v.sx) / 2;
  v.oy = (height - h * v.sy) / 2;
  return v;
}

// Rounds the edges rather than the size, so two elements that touch on the stage share the same
// edge in the window, without a gap or an overlap.
RECT StageView::ToWindow(int x, int y, int w, int h) const {
  return RECT{Round(ox + x * sx), Round(oy + y * sy), Round(ox + (x + w) * sx), Round(oy + (y + h) * sy)};
}

// Rounds down instead of towards zero, so a point just left of the stage gives -1 and not 0, which
// would count as inside.
POINT StageView::ToStage(POINT p) const {
  return POINT{static_cast<LONG>(std::floor((p.x - ox) / sx)), static_cast<LONG>(std::floor((p.y - oy) / sy))};
}

MoviePainter::MoviePainter(std::string folder) : m_folder(std::move(folder)) {}
MoviePainter::~MoviePainter() = default;

// Loads a picture on first use and keeps it. A refused or unreadable path is kept too, as null, so
// it is not tried again on every paint. The cache owns the picture; callers only borrow it.
CImage* MoviePainter::Picture(const std::string& path) {
  const auto it = m_pictures.find(path);
  if (it != m_pictures.end()) return it->second.get();
  std::unique_ptr<CImage> picture;
  if (IsRelativePath(path)) {
    // Folder and path are joined as they are, so the folder has to end in its separator.
    picture = std::make_unique<CImage>(CString((m_folder + path).c_str()), -1);
    if (!picture->IsValid() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) picture.reset();
  }
  CImage* p = picture.get();
  m_pictures.emplace(path, std::move(picture));
  return p;
}

// Draws marked-up text in a box, laying it out only when its size, text or box has changed since
// the last call for the same element. Otherwise the kept engine just draws again.
void MoviePainter::DrawText(HDC dc, const MovieElement& e, const RECT& box, const std::string& markup,
                            const StageView& view) {
  if (markup.empty() || box.right <= box.left || box.bottom <= box.top) return;
  const int fontHeight = std::max(1, Round(e.size * view.sy));
  LaidOutText& cached = m_texts[&e];
  if (cached.engine && cached.fontHeight == fontHeight && cached.markup == markup &&
      std::memcmp(&cached.box, &box, sizeof box) == 0) {
    // A layout that failed is remembered as well, and is not repeated until one of the compared
    // values changes.
    if (cached.drawable) cached.engine->Draw(dc);
    return;
  }
  cached.engine = std::make_unique<CQVTextEngine>(dc, FALSE);
  cached.box = box;
  cached.markup = markup;
  cached.fontHeight = fontHeight;
  // Stays false until the layout is complete, so the early returns below leave an entry that is
  // skipped on later paints.
  cached.drawable = false;
  CQVTextEngine& engine = *cached.engine;
  QV_FONTDESC font{};
  font.lfHeight = -fontHeight;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.bstrFaceName = CString(e.face.empty() ? kDefaultFace : e.face.c_str()).AllocSysString();
  engine.SetFont(font);
  SysFreeString(font.bstrFaceName);
  engine.SetTextColor(GetRValue(e.colour), GetGValue(e.colour), GetBValue(e.colour));
  std::string text = markup;
  if (e.align == Align::Center)
    text = "<DIV ALIGN=CENTER>" + text;
  else if (e.align == Align::Right)
    text = "<DIV ALIGN=RIGHT>" + text;
  engine.SetText(CString(text.c_str(), static_cast<int>(text.size())));
  if (engine.SetRect(box.left, box.top, box.right, box.bottom) != 0 || engine.Layout(dc) != 0) return;
  // The first layout serves to measure the text; the box is then moved down by half the free
  // height and laid out again. In a box 100 high, text 40 high moves by 30. Text taller than the
  // box stays at the top.
  if (e.middle) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (engine.GetTextExtent(&left, &top, &right, &bottom) == 0 && bottom > top) {
      const int shift = std::max(0, ((box.bottom - box.top) - (bottom - top)) / 2);
      if (shift > 0 && (engine.SetRect(box.left, box.top + shift, box.right, box.bottom + shift) != 0 ||
                        engine.Layout(dc) != 0))
        return;
    }
  }
  cached.drawable = true;
  engine.Draw(dc);
}

void MoviePainter::Paint(HDC dc, int width, int height, const Movie& movie, int frame, int scaleMode,
                         const std::map<std::string, std::string>& variables, int hover) {
  const RECT client{0, 0, width, height};
  FillBox(dc, client, movie.background);
  const MovieFrame* key = movie.FrameAt(frame);
  // The text cache is keyed by element addresses, which mean something only for the key frame they
  // came from. The test comes before the null check so that the cache is also emptied when no key
  // frame applies.
  if (key != m_textsFrame) {
    // Only the texts of the key frame shown are kept.
    m_texts.clear();
    m_textsFrame = key;
  }
  if (!key) return;
  const StageView view = StageView::For(movie, width, height, scaleMode);
  // Nothing is drawn outside the stage (the bands of scale mode 0 stay plain).
  const RECT stage = view.ToWindow(0, 0, movie.width, movie.height);
  // The clip region, background mode and other DC settings changed below are undone by RestoreDC
  // at the end.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, std::max<LONG>(0, stage.left), std::max<LONG>(0, stage.top), std::min<LONG>(width, stage.right),
                    std::min<LONG>(height, stage.bottom));
  SetBkMode(dc, TRANSPARENT);
  const int lineWidth = std::max(1, Round(std::min(view.sx, view.sy)));
  // Counts elements of every kind, not just buttons, because hover is an index as ButtonAt returns
  // it.
  int index = 0;
  for (const MovieElement& e : key->elements) {
    const RECT r = view.ToWindow(e.x, e.y, e.w, e.h);
    switch (e.kind) {
      case ElementKind::Rect:
        Shape(dc, e.fill, e.line, lineWidth, [&] { Rectangle(dc, r.left, r.top, r.right, r.bottom); });
        break;
      case ElementKind::Ellipse:
        Shape(dc, e.fill, e.line, lineWidth, [&] { Ellipse(dc, r.left, r.top, r.right, r.bottom); });
        break;
      case ElementKind::Gradient:
        Gradient(dc, r, e.fill, e.bottom);
        break;
      case ElementKind::Picture:
        if (CImage* picture = Picture(e.text)) {
          HPALETTE old = nullptr;
          if (CImagePalette* palette = picture->GetPalette()) {
            old = SelectPalette(dc, palette->GetHandle(), TRUE);
            RealizePalette(dc);
          }
          SetStretchBltMode(dc, COLORONCOLOR);
          picture->GetImpl()->StretchDrawDC(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0,
                                            picture->GetWidth(), picture->GetHeight());
          if (old) SelectPalette(dc, old, TRUE);
        }
        break;
      case ElementKind::Text:
        DrawText(dc, e, r, e.text, view);
        break;
      case ElementKind::Field: {
        const auto it = variables.find(e.var);
        // A variable that is set wins even when empty, and DrawText then draws nothing; the
        // element's own text appears only while the variable is missing.
        DrawText(dc, e, r, it != variables.end() ? it->second : e.text, view);
        break;
      }
      case ElementKind::Button: {
        const COLORREF fill = index == hover && e.hover != kNoColour ? e.hover : e.fill;
        const int corner = Round(12 * std::min(view.sx, view.sy));
        Shape(dc, fill, e.line, lineWidth, [&] { RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner); });
        const int pad = Round(6 * view.sx);
        DrawText(dc, e, RECT{r.left + pad, r.top, r.right - pad, r.bottom}, e.text, view);
        break;
      }
    }
    ++index;
  }
  RestoreDC(dc, saved);
}

// Takes p in stage units, as StageView::ToStage gives them, and returns an index into the key
// frame's elements or -1. The search runs backwards because later elements are drawn on top. Other
// kinds of element do not cover a button here. Right and bottom edges are outside: x 10 with width
// 20 takes 10 to 29.
int MoviePainter::ButtonAt(const Movie& movie, int frame, POINT p) {
  const MovieFrame* key = movie.FrameAt(frame);
  if (!key) return -1;
  for (int i = static_cast<int>(key->elements.size()) - 1; i >= 0; --i) {
    const MovieElement& e = key->elements[static_cast<size_t>(i)];
    if (e.kind == ElementKind::Button && p.x >= e.x && p.x < e.x + e.w && p.y >= e.y && p.y < e.y + e.h) return i;
  }
  return -1;
}

}  // namespace qv::flash
