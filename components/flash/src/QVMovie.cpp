// The movie description's parser: lines cut into tokens, statements checked
// against the limits, symbols expanded into the frames that use them.

#include "flash/QVMovie.h"

#include <algorithm>
#include <map>

#include "base/codepage.h"

namespace qv::flash {

namespace {

// One piece of a line. For example, text="a b" gives the key text, the value a b and quoted set,
// while a bare 12 gives only a value. The quoted flag lets a statement refuse a text where it
// wants a plain word.
struct Token {
  std::string key;    // "name" of name=value; empty for a plain word or text
  std::string value;  // the word, the text or the value
  bool quoted = false;
};

// The carriage return counts as a blank, so lines ending in CR LF parse like those ending in LF
// alone.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A quoted text from pos (at the opening quote) into out; pos ends after the
// closing quote.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& out, std::string& why) {
  ++pos;
  while (pos < line.size()) {
    const char c = line[pos++];
    if (c == '"') return true;
    // A backslash escapes only a quote or another backslash. Anything else after it is an error
    // rather than being kept literally, so a path in a text needs its backslashes doubled.
    if (c == '\\') {
      if (pos >= line.size() || (line[pos] != '"' && line[pos] != '\\')) {
        why = "only \\\" and \\\\ may follow a backslash";
        return false;
      }
      out.push_back(line[pos++]);
    } else {
      out.push_back(c);
    }
    if (out.size() > kMaxText) {
      why = "text too long";
      return false;
    }
  }
  why = "text without its closing quote";
  return false;
}

// Cuts one line into tokens and returns true at its end, also when it holds none. On failure why
// is set and out may hold the tokens read so far, so callers must not use it then.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& why) {
  out.clear();
  size_t pos = 0;
  while (true) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size()) return true;
    Token t;
    if (line[pos] == '"') {
      t.quoted = true;
      if (!ReadQuoted(line, pos, t.value, why)) return false;
    } else {
      // A word ends at a blank, an equals sign or a quote. The character that stopped the scan
      // then decides whether the word becomes a key, stands alone or is refused.
      const size_t start = pos;
      while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '=' && line[pos] != '"') ++pos;
      t.value.assign(line.substr(start, pos - start));
      if (pos < line.size() && line[pos] == '=') {
        t.key = std::move(t.value);
        t.value.clear();
        ++pos;
        if (t.key.empty()) {
          why = "a value without its name";
          return false;
        }
        if (pos < line.size() && line[pos] == '"') {
          t.quoted = true;
          if (!ReadQuoted(line, pos, t.value, why)) return false;
        } else {
          // Unlike the scan for the name, this one does not stop at an equals sign: a=b=c gives
          // the key a and the value b=c. The value may also be empty, which is left to the
          // statement to judge.
          const size_t vstart = pos;
          while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '"') ++pos;
          t.value.assign(line.substr(vstart, pos - vstart));
        }
      } else if (pos < line.size() && line[pos] == '"') {
        why = "a quote inside a word";
        return false;
      }
    }
    // Catches a token that runs straight into the next one, such as "a"b or x=1"b", which would
    // otherwise be split silently in two.
    if (pos < line.size() && !IsBlank(line[pos])) {
      why = "no blank after a text";
      return false;
    }
    out.push_back(std::move(t));
    if (out.size() > 64) {
      why = "too many words on one line";
      return false;
    }
  }
}

// Reads a decimal number with an optional minus sign; a plus sign is refused. At most 9 characters
// are taken, sign included, so the sum stays within 999999999 and cannot overflow a 32-bit long. v
// is written only on success, so a failed call leaves its old value.
bool ParseInt(const std::string& s, int low, int high, int& v) {
  if (s.empty() || s.size() > 9) return false;
  size_t i = 0;
  const bool negative = s[0] == '-';
  if (negative) i = 1;
  if (i >= s.size()) return false;
  long n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + (s[i] - '0');
  }
  if (negative) n = -n;
  if (n < low || n > high) return false;
  v = static_cast<int>(n);
  return true;
}

// Turns #RRGGBB into a COLORREF, which keeps red in the lowest byte. For example, #FF8000 is first
// read as 0xFF8000; red moves down 16 bits, green stays and blue moves up, giving 0x0080FF. c is
// unchanged on failure.
bool ParseColour(const std::string& s, COLORREF& c) {
  if (s.size() != 7 || s[0] != '#') return false;
  unsigned v = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char ch = s[i];
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  c = static_cast<COLORREF>(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
  return true;
}

bool IsName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Compares without regard to case, one Windows-1252 byte at a time. The casts keep bytes above
// 0x7F from turning negative where char is signed.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return qv::cp1252_lower(static_cast<unsigned char>(x)) == qv::cp1252_lower(static_cast<unsigned char>(y));
         });
}

// Reads the text line by line as a small state machine: Top takes the settings and opens a block,
// Symbol and Frame collect elements, and "end" files the block and returns to Top. The result
// grows in m_movie and is moved out at the end of Run, so a Parser serves for one Run only.
class Parser {
 public:
  explicit Parser(MovieError* error) : m_error(error) {}

  bool Run(std::string_view text, Movie& out) {
    if (text.size() > kMaxMovieBytes) return Fail(0, "the movie is larger than 1 MiB");
    // A leading byte order mark is dropped, since it would otherwise become part of the first word
    // and spoil the "QVMOVIE" check.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool lossy = false;
    // Converting before the lines are cut makes each character one byte, so the later length
    // limits count characters. The replacement mark never reaches the movie, because a lossy
    // conversion is refused.
    const std::string bytes = qv::utf8_to_cp1252(text, '?', &lossy);
    if (lossy) return Fail(0, "not UTF-8 text, or a character without a Windows-1252 form");
    std::string_view rest(bytes);
    // The last line needs no newline: when none is found, the rest of the text is taken and the
    // loop ends. A text that ends in a newline yields one more empty line, which Line passes over.
    for (bool more = true; more;) {
      const size_t cut = rest.find('\n');
      more = cut != std::string_view::npos;
      ++m_line;
      if (!Line(rest.substr(0, cut))) return false;
      if (more) rest.remove_prefix(cut + 1);
    }
    if (!m_started) return Fail(0, "no \"QVMOVIE 1\" line");
    if (m_state != State::Top) return Fail(m_line, "a symbol or frame without its \"end\"");
    if (m_movie.frames.empty()) return Fail(0, "no frame");
    // Key frames may be written in any order, but Movie::FrameAt stops at the first number that is
    // too high and so needs them ascending.
    std::sort(m_movie.frames.begin(), m_movie.frames.end(),
              [](const MovieFrame& a, const MovieFrame& b) { return a.number < b.number; });
    const int last = m_movie.frames.back().number;
    // Frames count from 0, so without a length statement a last key frame 40 gives a length of 41.
    // A stated length of 40 would leave that key frame out and is refused.
    if (m_length < 0) {
      m_movie.length = last + 1;
    } else if (m_length <= last) {
      return Fail(m_lengthLine, "the length leaves out key frame " + std::to_string(last));
    } else {
      m_movie.length = m_length;
    }
    // The only write to out: after a failure the caller's movie is as it was.
    out = std::move(m_movie);
    return true;
  }

 private:
  enum class State { Top, Symbol, Frame };

  bool Fail(int line, std::string message) {
    if (m_error) {
      m_error->line = line;
      m_error->message = std::move(message);
    }
    return false;
  }
  bool Fail(std::string message) { return Fail(m_line, std::move(message)); }

  bool Line(std::string_view line) {
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    // A # starts a comment only as the first character that is not blank; further on it may begin
    // a colour. Past this check the line holds something, so Tokenize yields at least one token
    // and t[0] exists.
    if (first >= line.size() || line[first] == '#') return true;
    std::vector<Token> t;
    std::string why;
    if (!Tokenize(line, t, why)) return Fail(why);
    if (!t[0].key.empty() || t[0].quoted) return Fail("a statement begins with a word");
    const std::string& word = t[0].value;
    // Blank lines and comments may come before the header, as they have returned already.
    if (!m_started) {
      if (word != "QVMOVIE" || t.size() != 2 || t[1].value != "1" || !t[1].key.empty())
        return Fail("the first line must be \"QVMOVIE 1\"");
      m_started = true;
      return true;
    }
    if (word == "end") {
      if (t.size() != 1) return Fail("\"end\" stands alone");
      if (m_state == State::Top) return Fail("\"end\" without a symbol or frame");
      // The symbol becomes known only here, at its "end", so a "use" inside its own block cannot
      // find it and no symbol can contain itself.
      if (m_state == State::Symbol) m_symbols.emplace(m_symbolName, std::move(m_current));
      if (m_state == State::Frame) m_movie.frames.push_back(std::move(m_frame));
      // Both collectors are emptied whichever block has ended, because FrameHead and Add write
      // into them without clearing them first. Otherwise a label or stop flag could carry over
      // into the next frame.
      m_current.clear();
      m_frame = MovieFrame{};
      m_state = State::Top;
      return true;
    }
    if (m_state == State::Top) return Top(word, t);
    if (word == "use") return Use(t);
    return Element(word, t);
  }

  bool Top(const std::string& word, const std::vector<Token>& t) {
    // True when the statement has exactly n tokens, its own word included, and the others are
    // neither quoted nor of the form name=value.
    auto plain = [&](size_t n) {
      if (t.size() != n) return false;
      for (size_t i = 1; i < n; ++i)
        if (!t[i].key.empty() || t[i].quoted) return false;
      return true;
    };
    if (word == "stage") {
      // The lower limit of 1 matters beyond the parser: StageView::For divides by both sizes. A
      // repeated stage statement replaces the earlier one.
      if (!plain(3) || !ParseInt(t[1].value, 1, kMaxStage, m_movie.width) ||
          !ParseInt(t[2].value, 1, kMaxStage, m_movie.height))
        return Fail("stage <width> <height>, each 1 to 4096");
      return true;
    }
    if (word == "background") {
      if (!plain(2) || !ParseColour(t[1].value, m_movie.background)) return Fail("background #RRGGBB");
      return true;
    }
    if (word == "rate") {
      if (!plain(2) || !ParseInt(t[1].value, 1, 60, m_movie.rate)) return Fail("rate <1 to 60>");
      return true;
    }
    if (word == "length") {
      // Only noted here, as key frames may still follow; Run compares it with the last one. The
      // upper limit is one above the highest frame number because a length counts from frame 0.
      if (!plain(2) || !ParseInt(t[1].value, 1, kMaxFrame + 1, m_length)) return Fail("length <1 to 16001>");
      m_lengthLine = m_line;
      return true;
    }
    if (word == "symbol") {
      if (!plain(2) || !IsName(t[1].value)) return Fail("symbol <name>");
      if (m_symbols.count(t[1].value)) return Fail("symbol \"" + t[1].value + "\" defined twice");
      if (m_symbols.size() >= kMaxSymbols) return Fail("too many symbols");
      m_symbolName = t[1].value;
      m_state = State::Symbol;
      return true;
    }
    if (word == "frame") return FrameHead(t);
    return Fail("unknown statement \"" + word + "\"");
  }

  // Opens a key frame by filling m_frame, which joins m_movie.frames only at its "end". The
  // duplicate checks below therefore see finished frames and never the one being opened.
  bool FrameHead(const std::vector<Token>& t) {
    if (t.size() < 2 || !t[1].key.empty() || !ParseInt(t[1].value, 0, kMaxFrame, m_frame.number))
      return Fail("frame <number 0 to 16000> [label <name>] [stop]");
    for (const MovieFrame& f : m_movie.frames)
      if (f.number == m_frame.number) return Fail("key frame " + t[1].value + " defined twice");
    if (m_movie.frames.size() >= static_cast<size_t>(kMaxFrame) + 1) return Fail("too many key frames");
    for (size_t i = 2; i < t.size(); ++i) {
      if (!t[i].key.empty() || t[i].quoted) return Fail("frame options are words");
      if (t[i].value == "stop") {
        m_frame.stop = true;
      } else if (t[i].value == "label" && i + 1 < t.size() && IsName(t[i + 1].value) && t[i + 1].key.empty()) {
        // The index steps over the name, so in "frame 3 label stop stop" the first stop is the
        // label and the second the option.
        m_frame.label = t[++i].value;
        // FrameOfLabel ignores case, so Intro and intro count as the same label.
        if (m_movie.FrameOfLabel(m_frame.label) >= 0) return Fail("label \"" + m_frame.label + "\" used twice");
      } else {
        return Fail("unknown frame option \"" + t[i].value + "\"");
      }
    }
    m_state = State::Frame;
    return true;
  }

  // Puts an element into the open block and keeps both limits. m_total counts the elements stored
  // in symbols as well as their copies: a symbol of 10 elements used in 3 frames adds 40.
  bool Add(const MovieElement& e) {
    const size_t have = m_state == State::Frame ? m_frame.elements.size() : m_current.size();
    if (have >= kMaxElementsPerFrame || m_total >= kMaxElements) return Fail("too many elements");
    ++m_total;
    if (m_state == State::Frame)
      m_frame.elements.push_back(e);
    else
      m_current.push_back(e);
    return true;
  }

  // Copies the symbol's elements into the open block, frame or symbol, so nothing refers to the
  // symbol afterwards. As a symbol must be finished before its use, nesting needs no recursion
  // here.
  bool Use(const std::vector<Token>& t) {
    if (t.size() != 2 || !t[1].key.empty() || t[1].quoted) return Fail("use <symbol>");
    const auto it = m_symbols.find(t[1].value);
    if (it == m_symbols.end()) return Fail("no symbol \"" + t[1].value + "\" defined before");
    const std::vector<MovieElement>& elements = it->second;
    const size_t have = m_state == State::Frame ? m_frame.elements.size() : m_current.size();
    // The whole symbol is checked against the limits before the first copy, so a use that does not
    // fit adds nothing.
    if (have + elements.size() > kMaxElementsPerFrame || m_total + elements.size() > kMaxElements)
      return Fail("too many elements");
    for (const MovieElement& e : elements)
      if (!Add(e)) return false;
    return true;
  }

  // Reads the kind, four numbers and then the options. The options are checked against the kind as
  // they come; the ones a kind cannot do without are checked after the loop, since their order is
  // free.
  bool Element(const std::string& word, const std::vector<Token>& t) {
    MovieElement e;
    static const std::pair<const char*, ElementKind> kinds[] = {
        {"rect", ElementKind::Rect},       {"ellipse", ElementKind::Ellipse}, {"gradient", ElementKind::Gradient},
        {"picture", ElementKind::Picture}, {"text", ElementKind::Text},       {"field", ElementKind::Field},
        {"button", ElementKind::Button}};
    bool known = false;
    for (const auto& [name, kind] : kinds)
      if (word == name) {
        e.kind = kind;
        known = true;
      }
    if (!known) return Fail("unknown element \"" + word + "\"");
    if (t.size() < 5) return Fail(word + " x y w h ...");
    // Pointers in the order of the tokens let one loop fill all four fields: token i + 1 goes to
    // place[i]. Positions may be negative, sizes may not.
    int* place[4] = {&e.x, &e.y, &e.w, &e.h};
    for (size_t i = 0; i < 4; ++i) {
      const Token& n = t[i + 1];
      const int low = i < 2 ? -kMaxCoordinate : 0;
      if (!n.key.empty() || n.quoted || !ParseInt(n.value, low, kMaxCoordinate, *place[i]))
        return Fail(word + ": x and y from -16384 to 16384, w and h from 0 to 16384");
    }
    bool hasText = false, hasTop = false, hasBottom = false;
    const bool styled = e.kind == ElementKind::Text || e.kind == ElementKind::Field || e.kind == ElementKind::Button;
    const bool shaped = e.kind == ElementKind::Rect || e.kind == ElementKind::Ellipse || e.kind == ElementKind::Button;
    for (size_t i = 5; i < t.size(); ++i) {
      const Token& o = t[i];
      if (o.key.empty()) {
        // A token without a key must be the one quoted text and the last token, so an option after
        // the text is an error.
        if (!o.quoted || hasText || i + 1 != t.size()) return Fail(word + ": one quoted text, last");
        if (e.kind == ElementKind::Rect || e.kind == ElementKind::Ellipse || e.kind == ElementKind::Gradient)
          return Fail(word + " takes no text");
        e.text = o.value;
        hasText = true;
        continue;
      }
      const std::string& k = o.key;
      const std::string& v = o.value;
      bool ok = false;
      if (shaped && k == "fill") {
        ok = ParseColour(v, e.fill);
      } else if (shaped && k == "line") {
        ok = ParseColour(v, e.line);
      } else if (e.kind == ElementKind::Gradient && k == "top") {
        // Notes in one step that the value is good and that the colour was given. The top colour
        // is kept in fill, where MoviePainter::Paint looks for it.
        ok = hasTop = ParseColour(v, e.fill);
      } else if (e.kind == ElementKind::Gradient && k == "bottom") {
        ok = hasBottom = ParseColour(v, e.bottom);
      } else if (e.kind == ElementKind::Button && k == "hover") {
        ok = ParseColour(v, e.hover);
      } else if (e.kind == ElementKind::Button && k == "command") {
        ok = IsName(v);
        e.command = v;
      } else if (e.kind == ElementKind::Button && k == "arg") {
        ok = v.size() <= 256;
        e.arg = v;
      } else if (e.kind == ElementKind::Field && k == "var") {
        ok = IsName(v);
        e.var = v;
      } else if (styled && k == "color") {
        ok = ParseColour(v, e.colour);
      } else if (styled && k == "size") {
        ok = ParseInt(v, 4, 400, e.size);
      } else if (styled && k == "align") {
        ok = true;
        if (v == "left")
          e.align = Align::Left;
        else if (v == "center")
          e.align = Align::Center;
        else if (v == "right")
          e.align = Align::Right;
        else
          ok = false;
      } else if (styled && k == "valign") {
        ok = v == "top" || v == "middle";
        e.middle = v == "middle";
      } else if (styled && k == "face") {
        ok = !v.empty() && v.size() < 32;
        e.face = v;
      } else {
        return Fail(word + " takes no \"" + k + "\"");
      }
      if (!ok) return Fail(word + ": bad value for \"" + k + "\"");
    }
    if (e.kind == ElementKind::Picture && (!hasText || e.text.empty())) return Fail("picture needs its path");
    // The text must be written but may be empty, unlike a picture's path. For a field it is
    // optional, being what is shown while the variable is not set.
    if ((e.kind == ElementKind::Text || e.kind == ElementKind::Button) && !hasText)
      return Fail(word + " needs its text");
    if (e.kind == ElementKind::Gradient && (!hasTop || !hasBottom)) return Fail("gradient needs top and bottom");
    if (e.kind == ElementKind::Field && e.var.empty()) return Fail("field needs var=<name>");
    if (e.kind == ElementKind::Button && e.command.empty()) return Fail("button needs command=<word>");
    return Add(e);
  }

  MovieError* m_error;
  Movie m_movie;
  int m_line = 0;
  bool m_started = false;
  State m_state = State::Top;
  // -1 means that no length statement has been read.
  int m_length = -1;
  int m_lengthLine = 0;
  size_t m_total = 0;
  std::map<std::string, std::vector<MovieElement>> m_symbols;
  std::string m_symbolName;
  std::vector<MovieElement> m_current;
  MovieFrame m_frame;
};

}  // namespace

// Finds the key frame in force at frame n, the last one numbered n or lower: with key frames 0, 10
// and 20, frame 15 shows 10. Null if n lies before the first. The pointer leads into frames and is
// valid only while that vector is unchanged.
const MovieFrame* Movie::FrameAt(int n) const {
  const MovieFrame* shown = nullptr;
  for (const MovieFrame& f : frames) {
    if (f.number > n) break;
    shown = &f;
  }
  return shown;
}

// Works in any order of frames, so the parser can call it before sorting. Frames without a label
// never match, not even an empty argument; -1 means not found.
int Movie::FrameOfLabel(std::string_view label) const {
  for (const MovieFrame& f : frames)
    if (!f.label.empty() && SameName(f.label, label)) return f.number;
  return -1;
}

// On failure out keeps its old contents. A given error is written only on failure, so the return
// value, not the message, tells the outcome.
bool ParseMovie(std::string_view text, Movie& out, MovieError* error) {
  Parser parser(error);
  return parser.Run(text, out);
}

}  // namespace qv::flash
