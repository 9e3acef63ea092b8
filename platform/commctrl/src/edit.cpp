// The "Edit" class: single-line edits with horizontal scrolling, and
// multi-line edits (lines split at CR LF and, without ES_AUTOHSCROLL,
// wrapped at word breaks to the formatting rectangle; vertical scrolling by
// the caret). The focused edit owns the thread's caret.

#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "common.h"
#include "commctrl/controls.h"

namespace qv::controls {
namespace {

// Used for a fresh edit and again when EM_LIMITTEXT passes 0.
constexpr size_t kDefaultLimit = 0x7FFFFFFE;
constexpr int kMargin = 1;

// What one edit window remembers between messages. Positions are byte offsets into text, where a
// CR LF pair counts as two; the line layout is not stored but worked out anew by lines_of.
struct EditState {
  std::string text;
  // The selection lies between these two in either order, and is empty when they are equal. Both
  // must stay within 0..text.size(), because they are used to index and cut text.
  size_t caret = 0, anchor = 0;
  size_t limit = kDefaultLimit;
  bool modified = false;
  bool focused = false;
  int caret_h = 0;  // height of the caret the edit created (0: none)
  bool selecting = false;  // left button down, extending the selection
  HFONT font = nullptr;
  int scroll_x = 0;   // pixels scrolled to the left
  // Counts lines as lines_of returns them, so wrapped pieces count separately.
  int top_line = 0;   // first visible line (multi-line)
  int left_margin = kMargin, right_margin = kMargin;
  // Zero shows the text itself; another value is drawn once for each byte of text.
  char password = 0;
  // One snapshot of the whole text with its selection, valid while can_undo is set. There is no
  // deeper history.
  std::string undo_text;
  size_t undo_caret = 0, undo_anchor = 0;
  bool can_undo = false;
};

// Read from the window each time, so a style changed later, as EM_SETREADONLY does, takes effect
// at once.
DWORD st(HWND h) { return style_of(h); }
bool multiline(HWND h) { return (st(h) & ES_MULTILINE) != 0; }

size_t sel_start(const EditState* s) { return std::min(s->caret, s->anchor); }
size_t sel_end(const EditState* s) { return std::max(s->caret, s->anchor); }

// The end of the hard line that starts at start (before "\r\n" or a lone "\n").
size_t line_end(const std::string& t, size_t start) {
  // For "a\r\n" and start 0 the newline is at 2 and the result is 1. The e > start test keeps the
  // step back over '\r' from going before the line's own start.
  size_t e = t.find('\n', start);
  if (e == std::string::npos) return t.size();
  if (e > start && t[e - 1] == '\r') --e;
  return e;
}
int line_of(const std::vector<size_t>& starts, size_t pos) {
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<int>(it - starts.begin()) - 1;
}

struct Metrics {
  int line_h;
  RECT fmt;  // formatting rectangle
};

Metrics metrics(HWND h, EditState* s) {
  Metrics m{};
  // Callers divide by line_h, so it must never be 0.
  m.line_h = std::max(font_line_height(s->font), 1);
  GetClientRect(h, &m.fmt);
  m.fmt.left += s->left_margin;
  m.fmt.right -= s->right_margin;
  // A single-line edit gets one pixel of space above the text when its height has room for it.
  if (!multiline(h) && m.fmt.bottom - m.fmt.top >= m.line_h + 2) m.fmt.top += 1;
  // Margins wider than the window give an empty rectangle instead of a negative width.
  if (m.fmt.right < m.fmt.left) m.fmt.right = m.fmt.left;
  return m;
}

// The masked string has the same length as the real one, so offsets measured on it are valid in
// the text too.
std::string shown(const EditState* s, const std::string& part) {
  if (!s->password) return part;
  return std::string(part.size(), s->password);
}

// Width in pixels of the first n characters of a line.
int text_width(HDC dc, const EditState* s, const std::string& line, size_t n) {
  if (n == 0) return 0;
  std::string d = shown(s, line.substr(0, n));
  SIZE sz{};
  GetTextExtentPoint32(dc, d.c_str(), static_cast<int>(d.size()), &sz);
  return sz.cx;
}

// The character index within a line nearest to x (pixels from the line's start).
size_t index_at(HDC dc, const EditState* s, const std::string& line, int x) {
  // Left of the line, or on an empty one, the answer is its first position.
  if (x <= 0 || line.empty()) return 0;
  std::string d = shown(s, line);
  std::vector<int> dx(d.size());
  int fit = 0;
  SIZE sz{};
  // dx[i] receives the width of the first i + 1 characters; the huge extent limit lets the whole
  // line be measured.
  GetTextExtentExPoint(dc, d.c_str(), static_cast<int>(d.size()), 0x7FFFFFFF, &fit, dx.data(), &sz);
  int prev = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    // Compares x with the middle of character i. With characters 8 pixels wide, x = 3 is below (0
    // + 8 + 1) / 2 = 4 and gives 0, while x = 4 gives 1.
    if (x < (prev + dx[i] + 1) / 2) return i;
    prev = dx[i];
  }
  return d.size();
}

// Pixels to shift a line right for centred or right-aligned text. A 60-pixel line in a width of
// 100 moves by 20 when centred and by 40 when right-aligned.
int align_offset(HWND h, HDC dc, const EditState* s, const std::string& line, const Metrics& m) {
  DWORD a = st(h) & (ES_CENTER | ES_RIGHT);
  if (!a) return 0;
  int w = text_width(dc, s, line, line.size());
  int avail = m.fmt.right - m.fmt.left;
  // A single line that fills the width starts at the left edge, leaving its position to scroll_x
  // alone.
  if (w >= avail && !multiline(h)) return 0;
  return (a & ES_RIGHT) ? avail - w : (avail - w) / 2;
}

// Holds a window DC with the edit's font selected, and undoes both at the end of the scope. dc
// must be declared before old, because members are initialised in that order and old is made from
// dc. A copy would release the DC twice.
struct DC {
  HWND h;
  HDC dc;
  HGDIOBJ old;
  DC(HWND hw, HFONT f) : h(hw), dc(GetDC(hw)), old(SelectObject(dc, font_or_default(f))) {}
  ~DC() {
    SelectObject(dc, old);
    ReleaseDC(h, dc);
  }
};

// The lines as shown: each hard line (up to CR LF) and, in a multi-line
// edit without ES_AUTOHSCROLL, its pieces wrapped at the last blank that
// fits the formatting rectangle (a word longer than the width is cut).
// The blanks at a wrap belong to the line they end but are not shown.
struct Lines {
  // Parallel arrays: line i shows the bytes from starts[i] up to but not including ends[i]. Line
  // breaks and blanks at a wrap fall between ends[i] and starts[i + 1].
  std::vector<size_t> starts, ends;
  size_t end_at(size_t line_start) const { return ends[static_cast<size_t>(line_of(starts, line_start))]; }
};

// Lays out the whole text on each call, so the result is out of date once text, font, style,
// margins or window size change. There is at least one line: empty text gives one that starts and
// ends at 0, and callers rely on that when they index starts.
Lines lines_of(HWND h, const EditState* s) {
  Lines L;
  const std::string& t = s->text;
  const bool wrap = multiline(h) && !(st(h) & ES_AUTOHSCROLL);
  std::vector<int> dx;
  std::optional<DC> d;
  int avail = 0;
  if (wrap) {
    // Wrapping has to measure text; without it no DC is opened.
    d.emplace(h, s->font);
    Metrics m = metrics(h, const_cast<EditState*>(s));
    avail = m.fmt.right - m.fmt.left;
  }
  size_t a = 0;
  while (true) {
    size_t e = line_end(t, a);
    // With no width to wrap into, the hard line is kept whole.
    if (wrap && avail > 0 && e > a) {
      std::string piece = shown(s, t.substr(a, e - a));
      dx.assign(piece.size(), 0);
      int fit = 0;
      SIZE sz{};
      // dx holds widths counted from the start of the hard line, so one measurement serves all the
      // pieces cut from it.
      GetTextExtentExPoint(d->dc, piece.c_str(), static_cast<int>(piece.size()), 0x7FFFFFFF, &fit, dx.data(), &sz);
      size_t from = 0;
      int base = 0;
      while (from < piece.size()) {
        // base is the width already used by earlier pieces, so dx[k] - base is the width from from
        // through k. With 8-pixel characters, "aaa bbb" and avail 40, k stops at 5 (48 > 40), the
        // blank is at 3, and the lines become 0..3 and 4..7.
        size_t k = from;
        while (k < piece.size() && dx[k] - base <= avail) ++k;
        if (k == piece.size()) break;
        size_t cut = k;
        // The last blank that fits: the line ends there, the next starts after the blanks.
        size_t blank = piece.rfind(' ', k);
        if (blank != std::string::npos && blank >= from) {
          size_t next = blank + 1;
          while (next < piece.size() && piece[next] == ' ') ++next;
          if (next >= piece.size()) break;  // only blanks follow: no new line for them
          L.starts.push_back(a + from);
          L.ends.push_back(a + blank);
          // The skipped blanks are counted into base, so the next piece is measured from its first
          // shown character.
          base = dx[next - 1];
          from = next;
          continue;
        }
        if (cut == from) cut = from + 1;  // at least one character per line
        L.starts.push_back(a + from);
        L.ends.push_back(a + cut);
        base = dx[cut - 1];
        from = cut;
      }
      // The remainder that fits, or the whole hard line if nothing was cut, ends at the hard end
      // e.
      L.starts.push_back(a + from);
      L.ends.push_back(e);
    } else {
      L.starts.push_back(a);
      L.ends.push_back(e);
    }
    // Searches from a again because e may stand on the '\r'. A text ending in a line break gets a
    // last empty line: "a\r\n" has starts 0 and 3.
    size_t nl = t.find('\n', a);
    if (nl == std::string::npos) break;
    a = nl + 1;
  }
  return L;
}

// Client position of the caret (top of its line).
POINT caret_pos(HWND h, EditState* s, HDC dc, const Metrics& m) {
  Lines L = lines_of(h, s);
  const auto& starts = L.starts;
  int ln = line_of(starts, s->caret);
  size_t ls = starts[static_cast<size_t>(ln)];
  std::string line = s->text.substr(ls, L.end_at(ls) - ls);
  // When the caret stands among the hidden blanks at a wrap, caret - ls exceeds the line's length;
  // substr in text_width stops at the end, so the caret shows at the end of the line.
  int x = m.fmt.left - s->scroll_x + align_offset(h, dc, s, line, m) + text_width(dc, s, line, s->caret - ls);
  int y = m.fmt.top + (ln - s->top_line) * m.line_h;
  return POINT{x, y};
}

// Adjusts top_line and scroll_x so that the caret's line and column come into view. It changes the
// state alone; callers redraw and move the system caret.
void scroll_caret(HWND h, EditState* s) {
  DC d(h, s->font);
  Metrics m = metrics(h, s);
  Lines L = lines_of(h, s);
  const auto& starts = L.starts;
  int ln = line_of(starts, s->caret);
  if (multiline(h)) {
    int rows = std::max((m.fmt.bottom - m.fmt.top) / m.line_h, 1);
    if (ln < s->top_line) s->top_line = ln;
    else if (ln >= s->top_line + rows) s->top_line = ln - rows + 1;
  }
  // Without ES_AUTOHSCROLL a single-line edit stays at its left end; replace_selection limits what
  // is inserted to the width instead.
  if (!multiline(h) && !(st(h) & ES_AUTOHSCROLL)) {
    s->scroll_x = 0;
    return;
  }
  size_t ls = starts[static_cast<size_t>(ln)];
  std::string line = s->text.substr(ls, L.end_at(ls) - ls);
  int cx = align_offset(h, d.dc, s, line, m) + text_width(d.dc, s, line, s->caret - ls);
  int avail = m.fmt.right - m.fmt.left;
  // Jumps by a third of the width, so that typing does not scroll at each character. With avail 90
  // and scroll_x 0, a caret at 200 gives scroll_x 140 and appears at 60; moving back to 100 then
  // gives 70 and it appears at 30.
  if (cx - s->scroll_x < 0) s->scroll_x = std::max(cx - avail / 3, 0);
  else if (cx - s->scroll_x >= avail) s->scroll_x = cx - avail + avail / 3;
  if (s->scroll_x < 0) s->scroll_x = 0;
}

void invalidate(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// Keeps the caret of a focused edit at the insertion point, one line high.
void update_caret(HWND h, EditState* s, HDC dc, const Metrics& m) {
  if (!s->focused) return;
  // True after focus arrives, when caret_h is 0, and after a font change alters the line height. A
  // new system caret starts hidden, hence the ShowCaret on this path; later calls just move it.
  if (s->caret_h != m.line_h) {
    if (!CreateCaret(h, nullptr, 1, m.line_h)) return;
    s->caret_h = m.line_h;
    POINT p = caret_pos(h, s, dc, m);
    SetCaretPos(p.x, p.y);
    ShowCaret(h);
    return;
  }
  POINT p = caret_pos(h, s, dc, m);
  SetCaretPos(p.x, p.y);
}

// Places the caret outside painting, with a DC of its own; an edit without focus has no caret to
// move.
void restart_blink(HWND h, EditState* s) {
  if (!s->focused) return;
  DC d(h, s->font);
  update_caret(h, s, d.dc, metrics(h, s));
}

// Clamps both ends to the text, so callers may pass positions past its end. The anchor is not
// moved out of a CR LF pair, only the caret.
void set_selection(HWND h, EditState* s, size_t anchor, size_t caret) {
  size_t n = s->text.size();
  s->anchor = std::min(anchor, n);
  s->caret = std::min(caret, n);
  // Never leave the caret inside a CR LF pair.
  if (s->caret > 0 && s->caret < n && s->text[s->caret] == '\n' && s->text[s->caret - 1] == '\r') --s->caret;
  // Scrolling comes first because the caret's client position depends on top_line and scroll_x.
  scroll_caret(h, s);
  restart_blink(h, s);
  invalidate(h);
}

// Must run before text, caret or anchor change; it overwrites the previous snapshot.
void save_undo(EditState* s) {
  s->undo_text = s->text;
  s->undo_caret = s->caret;
  s->undo_anchor = s->anchor;
  s->can_undo = true;
}

// Replaces the selection with ins (cut to the limit); notifies like typing.
bool replace_selection(HWND h, EditState* s, std::string ins, bool notify_user, bool undoable = true) {
  // A single-line edit keeps just the part before the first line break, so pasting "ab\r\ncd"
  // inserts "ab".
  if (!multiline(h)) {
    size_t cut = ins.find_first_of("\r\n");
    if (cut != std::string::npos) ins.resize(cut);
  }
  if (st(h) & ES_UPPERCASE)
    for (char& c : ins) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (st(h) & ES_LOWERCASE)
    for (char& c : ins) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  size_t a = sel_start(s), b = sel_end(s);
  // Space left once the selection is gone: limit 10, 8 bytes of text and 3 selected leave 10 - 5 =
  // 5. The comparison avoids unsigned wrap-around when the text is already longer than the limit,
  // which WM_SETTEXT permits.
  size_t room = s->limit > s->text.size() - (b - a) ? s->limit - (s->text.size() - (b - a)) : 0;
  bool truncated = false;
  if (ins.size() > room) {
    ins.resize(room);
    truncated = true;
  }
  if (!multiline(h) && !(st(h) & ES_AUTOHSCROLL) && !ins.empty()) {
    // Without horizontal scrolling the text may not grow beyond the edit's width.
    DC d(h, s->font);
    Metrics m = metrics(h, s);
    int avail = m.fmt.right - m.fmt.left;
    std::string rest = s->text;
    rest.erase(a, b - a);
    // Tries the complete resulting text and drops bytes from the end of ins until it fits,
    // possibly down to nothing.
    while (!ins.empty()) {
      std::string t = rest;
      t.insert(a, ins);
      if (text_width(d.dc, s, t, t.size()) <= avail) break;
      ins.pop_back();
      truncated = true;
    }
  }
  // Nothing to remove and nothing to insert: the undo snapshot and the modified flag stay as they
  // were, and the parent hears at most EN_MAXTEXT.
  if (a == b && ins.empty()) {
    if (truncated) notify_command(h, EN_MAXTEXT);
    return false;
  }
  if (undoable) save_undo(s);
  s->text.replace(a, b - a, ins);
  s->caret = s->anchor = a + ins.size();
  s->modified = true;
  scroll_caret(h, s);
  restart_blink(h, s);
  // EN_UPDATE goes out before the redraw is requested and EN_CHANGE after it. The parent's
  // handlers run inside these calls and may change the edit, so from here on just h and local
  // values are used.
  if (notify_user) notify_command(h, EN_UPDATE);
  invalidate(h);
  if (notify_user) notify_command(h, EN_CHANGE);
  if (truncated) notify_command(h, EN_MAXTEXT);
  return true;
}

// The cast matters, because isalnum is undefined for negative char values. Bytes from 0xC0 up
// count as letters whatever the locale says.
bool is_word_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0xC0;
}

// Skips separators first and then the word before them: in "foo, bar", position 5 goes to 0.
size_t word_left(const std::string& t, size_t p) {
  while (p > 0 && !is_word_char(t[p - 1])) --p;
  while (p > 0 && is_word_char(t[p - 1])) --p;
  return p;
}
// Skips the rest of the word and then the separators after it, so "foo, bar" goes from 0 to 5. It
// stops in front of a line break.
size_t word_right(const std::string& t, size_t p) {
  while (p < t.size() && is_word_char(t[p])) ++p;
  while (p < t.size() && !is_word_char(t[p]) && t[p] != '\r' && t[p] != '\n') ++p;
  return p;
}

// The reverse of caret_pos: turns a client point into a text offset, for points outside the window
// too.
size_t pos_from_point(HWND h, EditState* s, POINT pt) {
  DC d(h, s->font);
  Metrics m = metrics(h, s);
  Lines L = lines_of(h, s);
  const auto& starts = L.starts;
  int ln = multiline(h) ? s->top_line + (pt.y - m.fmt.top) / m.line_h : 0;
  // Integer division rounds towards zero, so a point 5 pixels above the text would still give the
  // first visible line. Taking the line before it lets a drag above the edit scroll upwards.
  if (pt.y < m.fmt.top && multiline(h)) ln = s->top_line - 1;
  // Points beyond the first or last line use that line.
  ln = std::clamp(ln, 0, static_cast<int>(starts.size()) - 1);
  size_t ls = starts[static_cast<size_t>(ln)];
  std::string line = s->text.substr(ls, L.end_at(ls) - ls);
  // Takes out the same scroll and alignment shifts that caret_pos and paint add.
  int x = pt.x - m.fmt.left + s->scroll_x - align_offset(h, d.dc, s, line, m);
  return ls + index_at(d.dc, s, line, x);
}

void paint(HWND h, EditState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  bool readonly = (st(h) & ES_READONLY) != 0;
  bool enabled = IsWindowEnabled(h) != FALSE;
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  // Read-only and disabled edits ask for the colours of a static control. The whole client area is
  // filled before clipping, so the margins are covered too.
  HBRUSH bg = ctl_color(h, dc, (readonly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if (bg) FillRect(dc, &rc, bg);
  // Must follow ctl_color, since the parent's handler may have set the text colour in dc.
  COLORREF text_colour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  Metrics m = metrics(h, s);
  HRGN clip = CreateRectRgn(m.fmt.left, m.fmt.top, m.fmt.right, m.fmt.bottom);
  ExtSelectClipRgn(dc, clip, RGN_AND);
  // The DC keeps its own copy of the region, so this one can go at once.
  DeleteObject(clip);
  Lines L = lines_of(h, s);
  const auto& starts = L.starts;
  // Without focus the selection is kept but not shown, unless ES_NOHIDESEL is set.
  bool show_sel = s->focused || (st(h) & ES_NOHIDESEL);
  size_t sa = sel_start(s), sb = sel_end(s);
  SetBkMode(dc, TRANSPARENT);
  for (int ln = s->top_line; ln < static_cast<int>(starts.size()); ++ln) {
    int y = m.fmt.top + (ln - s->top_line) * m.line_h;
    if (y >= m.fmt.bottom) break;
    size_t ls = starts[static_cast<size_t>(ln)], le = L.end_at(ls);
    std::string line = s->text.substr(ls, le - ls);
    std::string d = shown(s, line);
    int x0 = m.fmt.left - s->scroll_x + align_offset(h, dc, s, line, m);
    SetTextColor(dc, text_colour);
    TextOut(dc, x0, y, d.c_str(), static_cast<int>(d.size()));
    // sa <= le lets in a line whose text is not selected but whose line break is; it then shows
    // just the 4-pixel mark.
    if (show_sel && sa != sb && sb > ls && sa <= le) {
      size_t a = std::max(sa, ls) - ls, b = std::min(sb, le) - ls;
      int xa = x0 + text_width(dc, s, line, a), xb = x0 + text_width(dc, s, line, b);
      if (sb > le && multiline(h)) xb += 4;  // the line break is selected too
      RECT sr{xa, y, xb, y + m.line_h};
      FillRect(dc, &sr, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      // Cut from d, not from line, so a password stays masked in the selection. It is drawn over
      // the normal text once the highlight has covered that.
      std::string part = d.substr(a, b - a);
      TextOut(dc, xa, y, part.c_str(), static_cast<int>(part.size()));
    }
  }
  // Messages that change the layout and merely invalidate, such as WM_SETTEXT and EM_SETMARGINS,
  // get their caret moved here.
  update_caret(h, s, dc, m);
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, old_font);
}

// Does nothing for a password edit, whose text must not reach the clipboard, or for an empty
// selection, which leaves the clipboard as it was.
void copy_selection(HWND h, EditState* s) {
  if (s->password || sel_start(s) == sel_end(s)) return;
  copy_text(h, s->text.substr(sel_start(s), sel_end(s) - sel_start(s)));
}

void key_down(HWND h, EditState* s, UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool readonly = (st(h) & ES_READONLY) != 0;
  size_t n = s->text.size();
  Lines L = lines_of(h, s);
  const auto& starts = L.starts;
  // Plain Left or Right with a selection goes to that end of it instead of one step from the
  // caret: with 2..5 selected, Left goes to 2 and Right to 5. Shift keeps the anchor, so the
  // selection grows or shrinks.
  auto move = [&](size_t to) {
    if (!shift && s->caret != s->anchor && (vk == VK_LEFT || vk == VK_RIGHT) && !ctrl)
      to = vk == VK_LEFT ? sel_start(s) : sel_end(s);
    set_selection(h, s, shift ? s->anchor : to, to);
  };
  switch (vk) {
    case VK_LEFT: {
      size_t p = s->caret;
      // Ctrl moves by words; otherwise one character, with a CR LF pair passed in one step.
      if (ctrl) p = word_left(s->text, p);
      else if (p > 0) p -= (p >= 2 && s->text[p - 1] == '\n' && s->text[p - 2] == '\r') ? 2 : 1;
      move(p);
      break;
    }
    case VK_RIGHT: {
      size_t p = s->caret;
      if (ctrl) p = word_right(s->text, p);
      else if (p < n) p += (s->text[p] == '\r' && p + 1 < n && s->text[p + 1] == '\n') ? 2 : 1;
      move(p);
      break;
    }
    case VK_HOME: {
      int ln = line_of(starts, s->caret);
      // Home and End work on the line as shown, so a wrapped piece has its own start and end; Ctrl
      // takes the whole text.
      move(ctrl ? 0 : starts[static_cast<size_t>(ln)]);
      break;
    }
    case VK_END: {
      int ln = line_of(starts, s->caret);
      move(ctrl ? n : L.end_at(starts[static_cast<size_t>(ln)]));
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      if (!multiline(h)) {  // single-line: up and down act as left and right
        key_down(h, s, vk == VK_UP ? VK_LEFT : VK_RIGHT);
        return;
      }
      int ln = line_of(starts, s->caret);
      int to = ln + (vk == VK_UP ? -1 : 1);
      // On the first or last line the key has no effect.
      if (to < 0 || to >= static_cast<int>(starts.size())) break;
      DC d(h, s->font);
      Metrics m = metrics(h, s);
      POINT p = caret_pos(h, s, d.dc, m);
      // Looks up the caret's present x in the row of the target line. The row may lie just outside
      // the visible part; pos_from_point copes with that and set_selection scrolls to it.
      size_t pos = pos_from_point(h, s, POINT{p.x, m.fmt.top + (to - s->top_line) * m.line_h});
      set_selection(h, s, shift ? s->anchor : pos, pos);
      break;
    }
    case VK_DELETE:
      if (readonly) break;
      if (shift) {  // Shift+Del: cut
        copy_selection(h, s);
        replace_selection(h, s, "", true);
      } else {
        // With nothing selected, the next character becomes the selection, so the same replacement
        // code deletes it; a CR LF pair goes as a whole.
        if (s->caret == s->anchor && s->caret < n) {
          size_t e = s->caret + ((s->text[s->caret] == '\r' && s->caret + 1 < n && s->text[s->caret + 1] == '\n') ? 2 : 1);
          s->anchor = e;
        }
        replace_selection(h, s, "", true);
      }
      break;
    case VK_INSERT:
      if (ctrl) copy_selection(h, s);
      else if (shift && !readonly) replace_selection(h, s, paste_text(h), true);
      break;
    default:
      break;
  }
}

// Handles characters after keyboard translation, where Ctrl with a letter arrives as a control
// code. Keys without a character, such as the arrows and Delete, are handled in key_down.
void on_char(HWND h, EditState* s, unsigned char ch) {
  bool readonly = (st(h) & ES_READONLY) != 0;
  switch (ch) {
    case 0x03:  // Ctrl+C
      copy_selection(h, s);
      return;
    case 0x18:  // Ctrl+X
      if (readonly) return;
      copy_selection(h, s);
      replace_selection(h, s, "", true);
      return;
    case 0x16:  // Ctrl+V
      if (!readonly) replace_selection(h, s, paste_text(h), true);
      return;
    case 0x1A:  // Ctrl+Z
      // Sent as a message so that the undo code exists once, in edit_proc.
      SendMessageA(h, EM_UNDO, 0, 0);
      return;
    case 0x08:  // Backspace
      if (readonly) return;
      // Selects the character before the caret, or a whole CR LF pair, and lets the replacement
      // below delete it.
      if (s->caret == s->anchor && s->caret > 0)
        s->anchor = s->caret - ((s->caret >= 2 && s->text[s->caret - 1] == '\n' && s->text[s->caret - 2] == '\r') ? 2 : 1);
      replace_selection(h, s, "", true);
      return;
    case '\r':
    case '\n':
      // Enter is stored as CR LF whichever of the two characters arrives; a single-line edit
      // ignores it.
      if (multiline(h) && !readonly) replace_selection(h, s, "\r\n", true);
      return;
    case '\t':
      if (multiline(h) && !readonly) replace_selection(h, s, "\t", true);
      return;
    default:
      if (ch < 0x20 || ch == 0x7F || readonly) return;
      // Checks typed characters; text from the clipboard does not come through here.
      if ((st(h) & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
        MessageBeep(MB_OK);
        return;
      }
      replace_selection(h, s, std::string(1, static_cast<char>(ch)), true);
  }
}

// The window procedure: finds the state, lets paint_messages take the painting messages, and
// handles the rest here. Input and editing messages end in set_selection or replace_selection,
// which keep scrolling, caret and redraw in step.
LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // This initialiser runs just once, on WM_NCCREATE, where lp points to the creation data.
  auto* s = control_state<EditState>(h, msg, [&](EditState* fresh) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    if (cs && cs->lpszName) fresh->text = cs->lpszName;
    if (!multiline(h)) {
      size_t cut = fresh->text.find_first_of("\r\n");
      if (cut != std::string::npos) fresh->text.resize(cut);
    }
    if (st(h) & ES_PASSWORD) fresh->password = '*';
  });
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_NCDESTROY:
      // s is deleted in here and must not be touched afterwards.
      return free_state(h, s, msg, wp, lp);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (multiline(h) && (st(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      // A dialog asking about one particular message passes it in lp; Enter is claimed if the edit
      // takes returns itself.
      if (lp) {
        auto* m = reinterpret_cast<MSG*>(lp);
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN && multiline(h) && (st(h) & ES_WANTRETURN))
          code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      // A new font changes the line height and the wrapping, so the scroll position may no longer
      // show the caret.
      scroll_caret(h, s);
      if (LOWORD(lp)) invalidate(h);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      std::string t = lp ? reinterpret_cast<const char*>(lp) : "";
      if (!multiline(h)) {
        size_t cut = t.find_first_of("\r\n");
        if (cut != std::string::npos) t.resize(cut);
      }
      s->text = t;
      s->caret = s->anchor = 0;
      s->scroll_x = 0;
      s->top_line = 0;
      s->modified = false;
      s->can_undo = false;
      // Hands the cut text to the default handler as well. WM_GETTEXT is still answered from
      // s->text, which later edits change without repeating this call.
      DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.c_str()));
      notify_command(h, EN_UPDATE);
      invalidate(h);
      notify_command(h, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wp == 0 || !lp) return 0;
      // wp counts the terminator: with wp 5 and a text of 7 bytes, 4 are copied and 4 is returned.
      size_t n = std::min(s->text.size(), static_cast<size_t>(wp) - 1);
      std::memcpy(reinterpret_cast<char*>(lp), s->text.data(), n);
      reinterpret_cast<char*>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case WM_SETFOCUS:
      s->focused = true;
      // Forces update_caret to create a caret, since the thread has one caret and another window
      // may have taken it.
      s->caret_h = 0;
      restart_blink(h, s);
      invalidate(h);
      notify_command(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (s->caret_h) DestroyCaret();
      s->caret_h = 0;
      if (s->selecting) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this procedure.
        s->selecting = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      invalidate(h);
      notify_command(h, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      invalidate(h);
      return 0;
    case WM_SIZE:
      scroll_caret(h, s);
      invalidate(h);
      return 0;
    case WM_LBUTTONDOWN: {
      // Focus comes first, so the caret exists when set_selection places it.
      if (GetFocus() != h) SetFocus(h);
      // The casts to short keep the sign; while the mouse is captured, coordinates left of or
      // above the window are negative.
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      size_t pos = pos_from_point(h, s, p);
      set_selection(h, s, (wp & MK_SHIFT) ? s->anchor : pos, pos);
      s->selecting = true;
      SetCapture(h);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      size_t pos = pos_from_point(h, s, p);
      size_t a = pos, b = pos;
      while (a > 0 && is_word_char(s->text[a - 1])) --a;
      while (b < s->text.size() && is_word_char(s->text[b])) ++b;
      // No word at this point: selects the separators up to the next word or line break.
      if (a == b) b = word_right(s->text, b);
      set_selection(h, s, a, b);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->selecting) {
        POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        size_t pos = pos_from_point(h, s, p);
        // Mouse moves within the same character cause no redraw.
        if (pos != s->caret) set_selection(h, s, s->anchor, pos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->selecting) {
        s->selecting = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the drag ends without a button-up message.
      if (reinterpret_cast<HWND>(lp) != h) s->selecting = false;
      return 0;
    case WM_KEYDOWN:
      key_down(h, s, static_cast<UINT>(wp));
      return 0;
    case WM_CHAR:
      on_char(h, s, static_cast<unsigned char>(wp));
      return 0;
    case WM_COPY:
      copy_selection(h, s);
      return 0;
    case WM_CUT:
      if (st(h) & ES_READONLY) return 0;
      copy_selection(h, s);
      replace_selection(h, s, "", true);
      return 0;
    case WM_CLEAR:
      if (!(st(h) & ES_READONLY)) replace_selection(h, s, "", true);
      return 0;
    case WM_PASTE:
      if (!(st(h) & ES_READONLY)) replace_selection(h, s, paste_text(h), true);
      return 0;
    case EM_GETSEL: {
      DWORD a = static_cast<DWORD>(sel_start(s)), b = static_cast<DWORD>(sel_end(s));
      if (wp) *reinterpret_cast<DWORD*>(wp) = a;
      if (lp) *reinterpret_cast<DWORD*>(lp) = b;
      // The pointers above receive full 32-bit offsets; the packed result has 16 bits for each, so
      // larger values show as 65535.
      return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      long a = static_cast<long>(static_cast<int>(wp)), b = static_cast<long>(static_cast<int>(lp));
      size_t n = s->text.size();
      if (a < 0) {  // -1 removes the selection, caret stays
        set_selection(h, s, s->caret, s->caret);
        return 0;
      }
      size_t sa = static_cast<size_t>(a);
      // A negative end means the end of the text, so 0 and -1 select everything with the caret
      // last.
      size_t sb = b < 0 ? n : static_cast<size_t>(b);
      set_selection(h, s, std::min(sa, n), std::min(sb, n));
      return 0;
    }
    case EM_REPLACESEL:
      replace_selection(h, s, lp ? reinterpret_cast<const char*>(lp) : "", true, wp != 0);
      return 0;
    case EM_SCROLLCARET:
      scroll_caret(h, s);
      invalidate(h);
      return TRUE;
    case EM_LIMITTEXT: {
      size_t v = static_cast<size_t>(static_cast<UINT>(wp));
      s->limit = v == 0 ? kDefaultLimit : v;
      return 0;
    }
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_GETLINECOUNT:
      return multiline(h) ? static_cast<LRESULT>(lines_of(h, s).starts.size()) : 1;
    case EM_LINEINDEX: {
      Lines L = lines_of(h, s);
  const auto& starts = L.starts;
      // A negative index asks for the line that holds the caret.
      int ln = static_cast<int>(wp) < 0 ? line_of(starts, s->caret) : static_cast<int>(wp);
      if (ln >= static_cast<int>(starts.size())) return -1;
      return static_cast<LRESULT>(starts[static_cast<size_t>(ln)]);
    }
    case EM_LINEFROMCHAR: {
      Lines L = lines_of(h, s);
  const auto& starts = L.starts;
      size_t pos = static_cast<int>(wp) < 0 ? s->caret : std::min(static_cast<size_t>(wp), s->text.size());
      return line_of(starts, pos);
    }
    case EM_LINELENGTH: {
      Lines L = lines_of(h, s);
  const auto& starts = L.starts;
      // wp is a character position, not a line number; the length returned is that of the line
      // containing it.
      size_t pos = static_cast<int>(wp) < 0 ? s->caret : std::min(static_cast<size_t>(wp), s->text.size());
      size_t ls = starts[static_cast<size_t>(line_of(starts, pos))];
      return static_cast<LRESULT>(L.end_at(ls) - ls);
    }
    case EM_GETLINE: {
      Lines L = lines_of(h, s);
  const auto& starts = L.starts;
      if (!lp || wp >= starts.size()) return 0;
      size_t ls = starts[wp], len = L.end_at(ls) - ls;
      auto* buf = reinterpret_cast<char*>(lp);
      // The caller puts the buffer's capacity in its first WORD, so it must be read before the
      // copy overwrites it. No terminator is written.
      size_t cap = *reinterpret_cast<WORD*>(buf);
      size_t n = std::min(len, cap);
      std::memcpy(buf, s->text.data() + ls, n);
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      return multiline(h) ? s->top_line : 0;
    case EM_SETREADONLY: {
      DWORD v = st(h);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wp ? (v | ES_READONLY) : (v & ~static_cast<DWORD>(ES_READONLY))));
      invalidate(h);
      return TRUE;
    }
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wp != 0;
      return 0;
    case EM_CANUNDO:
      return s->can_undo;
    case EM_EMPTYUNDOBUFFER:
      s->can_undo = false;
      return 0;
    case EM_UNDO:
    case WM_UNDO: {
      if (!s->can_undo) return FALSE;
      // Copied out first, because save_undo overwrites the snapshot with the present state.
      std::string t = s->undo_text;
      size_t c = s->undo_caret, a = s->undo_anchor;
      save_undo(s);  // undo of the undo redoes
      s->text = t;
      s->caret = std::min(c, t.size());
      s->anchor = std::min(a, t.size());
      s->modified = true;
      scroll_caret(h, s);
      notify_command(h, EN_UPDATE);
      invalidate(h);
      notify_command(h, EN_CHANGE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<char>(wp);
      invalidate(h);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->password);
    case EM_SETMARGINS:
      // EC_USEFONTINFO selects the default margin of one pixel; other values are taken as pixels.
      if (wp & EC_LEFTMARGIN) s->left_margin = LOWORD(lp) == EC_USEFONTINFO ? kMargin : LOWORD(lp);
      if (wp & EC_RIGHTMARGIN) s->right_margin = HIWORD(lp) == EC_USEFONTINFO ? kMargin : HIWORD(lp);
      invalidate(h);
      return 0;
    case EM_GETMARGINS:
      return MAKELONG(s->left_margin, s->right_margin);
    case EM_GETRECT: {
      if (!lp) return 0;
      Metrics m = metrics(h, s);
      *reinterpret_cast<RECT*>(lp) = m.fmt;
      return 0;
    }
    case EM_POSFROMCHAR: {
      size_t save = s->caret;
      // Borrows the caret field so that caret_pos can measure this position, then puts the real
      // one back; no message is sent in between.
      s->caret = std::min(static_cast<size_t>(wp), s->text.size());
      DC d(h, s->font);
      Metrics m = metrics(h, s);
      POINT p = caret_pos(h, s, d.dc, m);
      s->caret = save;
      return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      size_t pos = pos_from_point(h, s, p);
      int ln = line_of(lines_of(h, s).starts, pos);
      // Low word the position, high word the line, each cut to 16 bits.
      return MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(ln));
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_edit_class() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all. There is no class background
  // because paint fills the client area.
  register_control_class(WC_EDIT, edit_proc, CS_DBLCLKS, LoadCursorA(nullptr, IDC_IBEAM), nullptr);
}

}  // namespace qv::controls
