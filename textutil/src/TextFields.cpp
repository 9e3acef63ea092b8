// Field reader, split fields and formatted string resources.

#include <cstdio>
#include <string>

#include "TextUtilInternal.h"

using namespace qv::textutil;

namespace {

// The state of NextField, shared by the whole process as the callers expect.
struct FieldReader {
  bool loaded = false;
  std::string text;
  size_t pos = 0;
  bool done = false;

  void Reset() {
    loaded = false;
    text.clear();
    pos = 0;
    done = false;
  }
};

FieldReader& Reader() {
  static FieldReader reader;
  return reader;
}

// A format with at most one integer conversion (flags, width, precision and
// an 'h' or 'l' modifier allowed) and "%%": the format for snprintf with one
// int argument, without length modifiers. False for anything else.
bool SafeIntegerFormat(std::string_view format, std::string& out) {
  out.clear();
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    out.push_back(c);
    if (c != '%') continue;
    if (++i >= format.size()) return false;
    if (format[i] == '%') {
      out.push_back('%');
      continue;
    }
    while (i < format.size() && IsIn(format[i], "-+ #0")) out.push_back(format[i++]);
    int digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      if (++digits > 3) return false;
      out.push_back(format[i++]);
    }
    if (i < format.size() && format[i] == '.') {
      out.push_back(format[i++]);
      digits = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (++digits > 3) return false;
        out.push_back(format[i++]);
      }
    }
    if (i < format.size() && (format[i] == 'h' || format[i] == 'l')) ++i;
    if (i >= format.size() || !IsIn(format[i], "diouxXc")) return false;
    if (++conversions > 1) return false;
    out.push_back(format[i]);
  }
  return true;
}

}  // namespace

BOOL NextField(const CString* text, CString* field, char separator) {
  FieldReader& r = Reader();
  if (!text || !field) {
    r.Reset();
    return FALSE;
  }
  if (!r.loaded) {
    r.loaded = true;
    r.text.assign(View(*text));
    r.pos = 0;
    r.done = r.text.empty();
  }
  if (r.done) return FALSE;
  std::string_view t = r.text;
  if (r.pos >= t.size()) {
    // The text ended with a separator: one last, empty field.
    field->Empty();
    r.done = true;
    return TRUE;
  }
  size_t end = r.pos;  // where the search for the separator starts
  size_t from = r.pos;
  size_t length = 0;
  if (t[r.pos] == '"' && separator != '"') {
    size_t close = r.pos + 1;
    while (close < t.size() && !(t[close] == '"' && t[close - 1] != '\\')) ++close;
    from = r.pos + 1;
    length = (close < t.size() ? close : t.size()) - from;
    end = close < t.size() ? close + 1 : t.size();
  } else {
    size_t next = t.find(separator, r.pos);
    length = (next == std::string_view::npos ? t.size() : next) - from;
  }
  *field = Make(t.substr(from, length));
  size_t next = end < t.size() ? t.find(separator, end) : std::string_view::npos;
  if (next == std::string_view::npos) {
    r.done = true;
  } else {
    r.pos = next + 1;
  }
  return TRUE;
}

void SplitFields(CString text, CStringArray& out, char separator) {
  NextField(nullptr, nullptr, separator);
  CString field;
  while (NextField(&text, &field, separator)) out.Add(field);
  NextField(nullptr, nullptr, separator);
}

CString ApplyResourceFormat(const CString& loaded) {
  std::string_view s = View(loaded);
  size_t comma = s.find(',');
  if (comma == std::string_view::npos || comma < 2 || s[0] != '"' || s[comma - 1] != '"') return loaded;
  std::string format;
  if (!SafeIntegerFormat(s.substr(1, comma - 2), format)) return loaded;
  int number = ParseInt(s.substr(comma + 1));
  int size = std::snprintf(nullptr, 0, format.c_str(), number);
  if (size < 0) return loaded;
  std::string result(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(result.data(), result.size(), format.c_str(), number);
  result.resize(static_cast<size_t>(size));
  return Make(result);
}

CString LoadFormattedString(UINT id) {
  CString loaded;
  if (!loaded.LoadString(id)) return CString();
  return ApplyResourceFormat(loaded);
}
