// Moving strings in and out of arrays: bytes, words, tokens and lists.

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "TextUtilInternal.h"

using namespace qv::textutil;

namespace {

// Calls f(piece) for each piece of text ended by separator; a last piece
// without its separator counts when it is not empty.
template <class F>
void ForEachPiece(std::string_view text, char separator, F&& f) {
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find(separator, i);
    if (e == std::string_view::npos) {
      f(text.substr(i));
      return;
    }
    f(text.substr(i, e - i));
    i = e + 1;
  }
}

// atoi without undefined behaviour: leading blanks, a sign, then digits;
// values beyond the int range stop at its ends.
int ToInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i++] - '0');
    if (v > static_cast<int64_t>(std::numeric_limits<int>::max()) + 1) break;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

namespace qv::textutil {
int ParseInt(std::string_view s) { return ToInt(s); }
}  // namespace qv::textutil

int StringToByteArray(CByteArray& bytes, LPCSTR text) {
  std::string_view t = CView(text);
  bytes.SetSize(static_cast<int>(t.size()) + 1);
  for (size_t i = 0; i < t.size(); ++i) bytes[static_cast<int>(i)] = static_cast<BYTE>(t[i]);
  bytes[static_cast<int>(t.size())] = 0;
  return static_cast<int>(bytes.GetSize());
}

void* ByteArrayToBuffer(CByteArray& bytes) {
  size_t size = static_cast<size_t>(bytes.GetSize());
  void* block = std::calloc(size ? size : 1, 1);
  if (block && size) std::memcpy(block, bytes.GetData(), size);
  return block;
}

int CompareInts(const int* a, const int* b) {
  int64_t d = static_cast<int64_t>(*a) - static_cast<int64_t>(*b);
  if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (d < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

void SplitAtSpaces(CString& text, CStringArray& words) {
  std::string_view t = View(text);
  size_t i = 0;
  for (;;) {
    size_t e = t.find(' ', i);
    if (e == std::string_view::npos) {
      words.Add(Make(t.substr(i)));
      break;
    }
    words.Add(Make(t.substr(i, e - i)));
    i = e + 1;
  }
  text.Empty();
}

void Tokenize(CStringArray& out, const CString& text, LPCSTR delimiters) {
  ForEachToken(View(text), CView(delimiters), [&](std::string_view token) { out.Add(Make(token)); });
}

void SplitWords(CString text, CStringArray& out) {
  ForEachToken(View(text), CView(WORD_DELIMITERS), [&](std::string_view token) { out.Add(Make(token)); });
}

void SplitByDelimiters(CString text, CStringArray& out, CString delimiters) {
  ForEachToken(View(text), View(delimiters), [&](std::string_view token) { out.Add(Make(token)); });
}

void JoinWithSuffix(CStringArray& in, CString& out, LPCSTR suffix) {
  std::string joined(View(out));
  std::string_view s = CView(suffix);
  for (int i = 0; i < in.GetSize(); ++i) {
    joined.append(View(in[i]));
    joined.append(s);
  }
  out = Make(joined);
}

void StringToWordArray(CWordArray& out, const CString& text) {
  for (char c : View(text)) out.Add(static_cast<WORD>(static_cast<unsigned char>(c) - 1));
}

void WordArrayToString(CWordArray& in, CString& out) {
  std::string joined(View(out));
  for (int i = 0; i < in.GetSize(); ++i) {
    char c = static_cast<char>(static_cast<WORD>(in[i] + 1) & 0xFF);
    if (c != '\0') joined.push_back(c);
  }
  out = Make(joined);
}

void ParseNestedList(CPtrArray& nested, const CString& text) {
  ForEachPiece(View(text), '/', [&](std::string_view group) {
    auto* items = new CStringArray;
    ForEachPiece(group, '|', [&](std::string_view item) { items->Add(Make(item)); });
    nested.Add(items);
  });
}

void JoinNestedList(CPtrArray& nested, CString& out) {
  std::string joined(View(out));
  for (int g = 0; g < nested.GetSize(); ++g) {
    auto* items = static_cast<CStringArray*>(nested[g]);
    if (items) {
      for (int i = 0; i < items->GetSize(); ++i) {
        joined.append(View(items->GetAt(i)));
        joined.push_back('|');
      }
    }
    joined.push_back('/');
  }
  out = Make(joined);
}

void ParseUIntList(CUIntArray& out, const CString& text) {
  ForEachToken(View(text), "|", [&](std::string_view token) { out.Add(static_cast<UINT>(ToInt(token))); });
}

void UIntListToString(CUIntArray& in, CString& out) {
  std::string joined(View(out));
  for (int i = 0; i < in.GetSize(); ++i) {
    joined.append(std::to_string(static_cast<int>(in[i])));
    joined.push_back('|');
  }
  out = Make(joined);
}
