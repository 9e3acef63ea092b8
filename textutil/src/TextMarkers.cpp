// Parts of markup found between markers, attribute values and links.

#include "TextUtilInternal.h"

using namespace qv::textutil;

namespace {

struct Span {
  size_t start = 0;        // first byte of the start marker
  size_t end = 0;          // first byte of the end marker
  bool found = false;      // both markers present
};

// The start marker's first position and the end marker's first position at
// or after one byte past it.
Span FindMarkers(std::string_view text, std::string_view start, std::string_view end) {
  Span span;
  size_t s = text.find(start);
  if (s == std::string_view::npos) return span;
  if (s + 1 > text.size()) return span;
  size_t e = text.find(end, s + 1);
  if (e == std::string_view::npos || e == 0) return span;
  span.start = s;
  span.end = e;
  span.found = true;
  return span;
}

std::string_view Between(std::string_view text, const Span& span, size_t startLength) {
  size_t from = span.start + startLength;
  if (!span.found || span.end <= from) return {};
  return text.substr(from, span.end - from);
}

}  // namespace

CString GetAttributeValue(CString tagText, CString attributeName, char open, char close) {
  std::string_view text = View(tagText);
  std::string_view name = View(attributeName);
  size_t p = text.find(name);
  if (p == std::string_view::npos) return CString();
  std::string_view rest = text.substr(p + name.size());
  size_t o = rest.find(open);
  if (o != std::string_view::npos) {
    for (size_t i = 0; i < o; ++i) {
      if (rest[i] != ' ') return CString();
    }
    rest = rest.substr(o + 1);
  }
  size_t c = rest.find(close);
  if (c == std::string_view::npos) return CString();
  return Make(rest.substr(0, c));
}

CString ExtractBetween(const CString& text, const CString& start, const CString& end) {
  std::string_view t = View(text);
  Span span = FindMarkers(t, View(start), View(end));
  return Make(Between(t, span, static_cast<size_t>(start.GetLength())));
}

CString CutBetween(CString& text, const CString& start, const CString& end) {
  std::string_view t = View(text);
  Span span = FindMarkers(t, View(start), View(end));
  if (!span.found) return CString();
  CString result = Make(Between(t, span, static_cast<size_t>(start.GetLength())));
  size_t after = span.end + static_cast<size_t>(end.GetLength());
  std::string rest(t.substr(0, span.start));
  if (after < t.size()) rest.append(t.substr(after));
  text = Make(rest);
  return result;
}

void CollectBetween(const CString& text, const CString& start, const CString& end, CStringArray& out) {
  std::string_view t = View(text);
  std::string_view s = View(start);
  std::string_view e = View(end);
  if (s.empty()) return;
  size_t pos = t.find(s);
  while (pos != std::string_view::npos) {
    size_t from = pos + s.size();
    size_t stop = t.find(e, from);
    if (stop == std::string_view::npos) break;
    if (stop > from) out.Add(Make(t.substr(from, stop - from)));
    pos = t.find(s, from);
  }
}

void RemoveTagPairs(CString& text, const CString& openPrefix, const CString& closeTag) {
  std::string work(View(text));
  std::string_view prefix = View(openPrefix);
  std::string_view close = View(closeTag);
  for (;;) {
    size_t p = work.find(prefix);
    if (p == std::string::npos) break;
    size_t g = work.find('>', p);
    if (g == std::string::npos) break;
    work.erase(p, g - p + 1);
    if (!close.empty()) {
      size_t c = work.find(close, p);
      if (c != std::string::npos) work.erase(c, close.size());
    }
  }
  text = Make(work);
}

CString GetHrefValue(CString& tagText) {
  tagText.MakeLower();
  std::string_view lower = View(tagText);
  if (lower.find("href") == std::string_view::npos) return CString();
  size_t q1 = lower.find('"');
  if (q1 == std::string_view::npos) return CString();
  size_t q2 = lower.find('"', q1 + 1);
  if (q2 == std::string_view::npos) return CString();
  return Make(lower.substr(q1 + 1, q2 - q1 - 1));
}

CString GetLinkText(CString linkMarkup) {
  linkMarkup.MakeLower();
  std::string_view lower = View(linkMarkup);
  if (lower.find("href") == std::string_view::npos) return CString();
  size_t gt = lower.find('>');
  if (gt == std::string_view::npos) return CString();
  size_t end = lower.find("</a>", gt + 1);
  if (end == std::string_view::npos) return CString();
  return Make(lower.substr(gt + 1, end - gt - 1));
}
