// DrawText: prefix characters, line breaks, word wrapping, tab expansion,
// alignment in a rectangle, and DT_CALCRECT.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/winerror.h"
#include "font/text_context.h"
#include "font/text_render.h"

namespace {

using qv::gdi::TextContext;

constexpr UINT kSupported = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK |
                            DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | DT_EXTERNALLEADING |
                            DT_CALCRECT | DT_NOPREFIX | DT_RTLREADING | DT_NOFULLWIDTHCHARBREAK |
                            DT_HIDEPREFIX | DT_PREFIXONLY;

struct Line {
  int start;
  int len;
  long width;
};

// Per-call scratch, kept per thread so a call allocates only while it grows.
struct Scratch {
  std::string text;        // the characters shown (prefixes resolved)
  std::vector<int> marks;  // indices into text of the prefixed characters
  std::vector<Line> lines;
  std::vector<INT> dx;
  std::vector<int> lineMarks;
};
Scratch& scratch() {
  static thread_local Scratch s;
  return s;
}

class Measurer {
 public:
  Measurer(const int* adv, int extra, bool expandTabs, int tabWidth)
      : m_adv(adv), m_extra(extra), m_tabs(expandTabs), m_tab(std::max(1, tabWidth)) {}
  // Advance of character c at x (from the line's start).
  long step(unsigned char c, long x) const {
    if (c == '\t' && m_tabs) return (x / m_tab + 1) * m_tab - x;
    return m_adv[c] + m_extra;
  }
  long width(const unsigned char* s, int n) const {
    long x = 0;
    for (int i = 0; i < n; ++i) x += step(s[i], x);
    return x;
  }

 private:
  const int* m_adv;
  int m_extra;
  bool m_tabs;
  long m_tab;
};

bool is_break_space(unsigned char c) { return c == ' ' || c == '\t'; }

// Splits [ps, pe) of s into lines no wider than maxWidth, breaking after
// runs of blanks; a word wider than the line stays whole on its own line.
// Blanks at a wrap are dropped from both lines.
void wrap(const unsigned char* s, int ps, int pe, long maxWidth, const Measurer& m,
          std::vector<Line>& out) {
  int i = ps;
  do {
    const int lineStart = i;
    long x = 0;
    int lastBreak = -1;
    long widthAtBreak = 0;
    int j = i;
    bool wrapped = false;
    while (j < pe) {
      const unsigned char c = s[j];
      const long w = m.step(c, x);
      if (is_break_space(c)) {
        if (j > lineStart && !is_break_space(s[j - 1])) {
          lastBreak = j;
          widthAtBreak = x;
        }
        x += w;
        ++j;
        continue;
      }
      if (x + w > maxWidth && lastBreak > lineStart) {
        out.push_back(Line{lineStart, lastBreak - lineStart, widthAtBreak});
        i = lastBreak;
        while (i < pe && is_break_space(s[i])) ++i;
        wrapped = true;
        break;
      }
      x += w;
      ++j;
    }
    if (!wrapped) {
      out.push_back(Line{lineStart, pe - lineStart, x});
      i = pe;
    }
  } while (i < pe);
}

}  // namespace

int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (!lprc || (!lpchText && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((format & ~kSupported) != 0) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  const int n = cchText < 0 ? static_cast<int>(std::strlen(lpchText)) : cchText;

  TextContext t;
  if (!t.open(hdc)) return 0;
  qv::gdi::DC& dc = *t.dc;
  const TEXTMETRIC& tm = t.inst->metrics();
  const int* adv = t.inst->advances();
  const int lineHeight =
      tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const bool single = (format & DT_SINGLELINE) != 0;

  if (n == 0) {
    if (format & DT_CALCRECT) {
      lprc->right = lprc->left;
      lprc->bottom = lprc->top;
    }
    return 0;
  }

  // Shown characters: "&x" shows x underlined, "&&" shows "&", a final "&"
  // shows nothing.
  Scratch& sc = scratch();
  sc.text.clear();
  sc.marks.clear();
  sc.lines.clear();
  const bool prefixes = !(format & DT_NOPREFIX);
  for (int i = 0; i < n; ++i) {
    const char ch = lpchText[i];
    if (prefixes && ch == '&') {
      if (i + 1 >= n) break;
      ++i;
      if (lpchText[i] != '&') sc.marks.push_back(static_cast<int>(sc.text.size()));
    }
    sc.text.push_back(lpchText[i]);
  }
  if (format & DT_HIDEPREFIX) sc.marks.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(sc.text.data());
  const int len = static_cast<int>(sc.text.size());

  const Measurer meas(adv, dc.char_extra, (format & DT_EXPANDTABS) != 0, 8 * tm.tmAveCharWidth);
  const long boxWidth = static_cast<long>(lprc->right) - lprc->left;

  // Lines: the whole text on one line, or paragraphs split at CR, LF and
  // CR LF (a break at the very end opens no further line), each wrapped
  // with DT_WORDBREAK.
  if (single) {
    sc.lines.push_back(Line{0, len, meas.width(s, len)});
  } else {
    int ps = 0;
    while (ps <= len) {
      int pe = ps;
      while (pe < len && s[pe] != '\r' && s[pe] != '\n') ++pe;
      if (format & DT_WORDBREAK)
        wrap(s, ps, pe, boxWidth, meas, sc.lines);
      else
        sc.lines.push_back(Line{ps, pe - ps, meas.width(s + ps, pe - ps)});
      if (pe >= len) break;
      int next = pe + 1;
      if (s[pe] == '\r' && next < len && s[next] == '\n') ++next;
      if (next >= len) break;
      ps = next;
    }
  }

  const long textHeight = static_cast<long>(lineHeight) * static_cast<long>(sc.lines.size());
  if (format & DT_CALCRECT) {
    long maxw = 0;
    for (const Line& l : sc.lines) maxw = std::max(maxw, l.width);
    lprc->right = static_cast<LONG>(lprc->left + maxw);
    lprc->bottom = static_cast<LONG>(lprc->top + textHeight);
    return static_cast<int>(textHeight);
  }

  long y = lprc->top;
  if (single) {
    if (format & DT_VCENTER)
      y = lprc->top + (static_cast<long>(lprc->bottom) - lprc->top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = static_cast<long>(lprc->bottom) - lineHeight;
  }
  const long top = y;

  for (const Line& l : sc.lines) {
    long x = lprc->left;
    if (format & DT_CENTER)
      x = lprc->left + (boxWidth - l.width) / 2;
    else if (format & DT_RIGHT)
      x = lprc->right - l.width;

    sc.dx.resize(static_cast<size_t>(std::max(l.len, 1)));
    long px = 0;
    for (int i = 0; i < l.len; ++i) {
      const long st = meas.step(s[l.start + i], px);
      sc.dx[static_cast<size_t>(i)] = static_cast<INT>(st);
      px += st;
    }
    sc.lineMarks.clear();
    for (int m : sc.marks)
      if (m >= l.start && m < l.start + l.len) sc.lineMarks.push_back(m - l.start);

    qv::gdi::RunRequest req;
    req.x = static_cast<int>(x);
    req.y = static_cast<int>(y);
    req.align = TA_LEFT | TA_TOP;
    req.text = s + l.start;
    req.count = l.len;
    req.dx = sc.dx.data();
    req.clip = (format & DT_NOCLIP) ? nullptr : lprc;
    req.marks = sc.lineMarks.data();
    req.mark_count = static_cast<int>(sc.lineMarks.size());
    req.draw_glyphs = !(format & DT_PREFIXONLY);
    if (!qv::gdi::draw_run(dc, *t.font, *t.inst, req)) return 0;
    y += lineHeight;
  }

  if (single && (format & (DT_VCENTER | DT_BOTTOM)))
    return static_cast<int>(top - lprc->top + lineHeight);
  return static_cast<int>(textHeight);
}
