// CString::Format (printf) and CString::FormatMessage (numbered inserts).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "mfc/CException.h"
#include "mfc/CString.h"

void CString::FormatV(LPCSTR lpszFormat, va_list argList) {
  if (!lpszFormat) lpszFormat = "";
  char stackBuf[512];
  va_list args2;
  va_copy(args2, argList);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::vsnprintf(stackBuf, sizeof stackBuf, lpszFormat, argList);
  if (n < 0) {
    va_end(args2);
    Empty();
    return;
  }
  if (static_cast<size_t>(n) < sizeof stackBuf) {
    AssignCopy(n, stackBuf);
  } else {
    CString result;
    result.AllocBuffer(n);
    std::vsnprintf(result.m_pchData, static_cast<size_t>(n) + 1, lpszFormat, args2);
    *this = std::move(result);
  }
#pragma GCC diagnostic pop
  va_end(args2);
}

void CString::Format(LPCSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void CString::Format(UINT nFormatID, ...) {
  CString strFormat;
  strFormat.LoadStringA(nFormatID);
  va_list args;
  va_start(args, nFormatID);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  FormatV(strFormat, args);
#pragma GCC diagnostic pop
  va_end(args);
}

void CString::FormatMessageV(LPCSTR lpszFormat, va_list argList) {
  CString result = qv::mfc::format_message(lpszFormat, argList);
  *this = std::move(result);
}

void CString::FormatMessageA(LPCSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatMessageV(lpszFormat, args);
  va_end(args);
}

void CString::FormatMessageA(UINT nFormatID, ...) {
  CString strFormat;
  strFormat.LoadStringA(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  FormatMessageV(strFormat, args);
  va_end(args);
}

namespace {

enum class ArgKind { Pointer, Int, Int64, Double, Wide };

struct Insert {
  int index = 0;             // 1..99
  std::string spec = "s";    // the printf format without '%'
  ArgKind kind = ArgKind::Pointer;
};

struct ArgValue {
  ArgKind kind = ArgKind::Pointer;
  const void* p = nullptr;
  int i = 0;
  long long ll = 0;
  double d = 0;
};

[[noreturn]] void bad_format() { AfxThrowMemoryException(); }

// Classifies a printf conversion (flags, width, precision, size, type)
// and rewrites it for this platform's printf: Windows' 'l' integers are 32
// bits, I64 is 'll', and wide strings are converted before formatting.
ArgKind classify(std::string& spec) {
  if (spec.empty() || spec.find('*') != std::string::npos) bad_format();
  char conv = spec.back();
  std::string body = spec.substr(0, spec.size() - 1);
  bool wide = false;
  bool is64 = false;
  if (size_t at = body.find("I64"); at != std::string::npos) {
    body.erase(at, 3);
    is64 = true;
  } else if (size_t ll = body.find("ll"); ll != std::string::npos) {
    body.erase(ll, 2);
    is64 = true;
  }
  for (size_t at; (at = body.find_first_of("lhw")) != std::string::npos;) {
    if (body[at] != 'h') wide = true;
    body.erase(at, 1);
  }
  if (body.find_first_not_of("-+ #0123456789.") != std::string::npos) bad_format();
  switch (conv) {
    case 's':
      spec = body + 's';
      return wide ? ArgKind::Wide : ArgKind::Pointer;
    case 'S':
      spec = body + 's';
      return ArgKind::Wide;
    case 'c':
    case 'C':
      spec = body + 'c';
      return ArgKind::Int;
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      spec = body + (is64 ? "ll" : "") + conv;
      return is64 ? ArgKind::Int64 : ArgKind::Int;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      spec = body + conv;
      return ArgKind::Double;
    case 'p':
      spec = body + 'p';
      return ArgKind::Pointer;
    default:
      bad_format();
  }
}

void append_formatted(std::string& out, const Insert& ins, const ArgValue& v) {
  std::string fmt = "%" + ins.spec;
  char buf[128];
  std::string wideText;
  int n = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  switch (ins.kind) {
    case ArgKind::Pointer:
      if (ins.spec.back() == 'p') {
        n = std::snprintf(buf, sizeof buf, fmt.c_str(), v.p);
      } else {
        const char* s = v.p ? static_cast<const char*>(v.p) : "(null)";
        n = std::snprintf(nullptr, 0, fmt.c_str(), s);
        if (n > 0) {
          size_t at = out.size();
          out.resize(at + static_cast<size_t>(n) + 1);
          std::snprintf(&out[at], static_cast<size_t>(n) + 1, fmt.c_str(), s);
          out.resize(at + static_cast<size_t>(n));
        }
        return;
      }
      break;
    case ArgKind::Wide: {
      const auto* w = static_cast<const char16_t*>(v.p);
      size_t len = 0;
      if (w)
        while (w[len]) ++len;
      wideText = w ? qv::utf16_to_cp1252(std::u16string_view(w, len)) : std::string("(null)");
      n = std::snprintf(nullptr, 0, fmt.c_str(), wideText.c_str());
      if (n > 0) {
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) + 1);
        std::snprintf(&out[at], static_cast<size_t>(n) + 1, fmt.c_str(), wideText.c_str());
        out.resize(at + static_cast<size_t>(n));
      }
      return;
    }
    case ArgKind::Int:
      n = std::snprintf(buf, sizeof buf, fmt.c_str(), v.i);
      break;
    case ArgKind::Int64:
      n = std::snprintf(buf, sizeof buf, fmt.c_str(), v.ll);
      break;
    case ArgKind::Double: {
      n = std::snprintf(nullptr, 0, fmt.c_str(), v.d);
      if (n > 0) {
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) + 1);
        std::snprintf(&out[at], static_cast<size_t>(n) + 1, fmt.c_str(), v.d);
        out.resize(at + static_cast<size_t>(n));
      }
      return;
    }
  }
#pragma GCC diagnostic pop
  if (n > 0) out.append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

}  // namespace

CString qv::mfc::format_message(LPCSTR lpszFormat, va_list args) {
  if (!lpszFormat) lpszFormat = "";
  // First pass: the inserts and the kind of each argument they name.
  std::vector<Insert> inserts;
  std::vector<ArgKind> kinds(100, ArgKind::Pointer);
  std::vector<bool> named(100, false);
  int maxIndex = 0;
  for (const char* p = lpszFormat; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '\0') break;
    if (*p < '1' || *p > '9') continue;
    Insert ins;
    ins.index = *p - '0';
    if (p[1] >= '0' && p[1] <= '9') ins.index = ins.index * 10 + (*++p - '0');
    if (p[1] == '!') {
      const char* close = std::strchr(p + 2, '!');
      if (!close) bad_format();
      ins.spec.assign(p + 2, close);
      p = close;
    }
    ins.kind = classify(ins.spec);
    if (named[ins.index] && kinds[ins.index] != ins.kind) bad_format();
    named[ins.index] = true;
    kinds[ins.index] = ins.kind;
    maxIndex = std::max(maxIndex, ins.index);
    inserts.push_back(ins);
  }

  // The arguments, fetched in order by the kind their inserts give them.
  std::vector<ArgValue> values(static_cast<size_t>(maxIndex) + 1);
  va_list ap;
  va_copy(ap, args);
  for (int i = 1; i <= maxIndex; ++i) {
    ArgValue& v = values[static_cast<size_t>(i)];
    v.kind = kinds[i];
    switch (v.kind) {
      case ArgKind::Pointer:
      case ArgKind::Wide:
        v.p = va_arg(ap, const void*);
        break;
      case ArgKind::Int:
        v.i = va_arg(ap, int);
        break;
      case ArgKind::Int64:
        v.ll = va_arg(ap, long long);
        break;
      case ArgKind::Double:
        v.d = va_arg(ap, double);
        break;
    }
  }
  va_end(ap);

  // Second pass: the text.
  std::string out;
  size_t nextInsert = 0;
  for (const char* p = lpszFormat; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == '\0') break;
    if (*p >= '1' && *p <= '9') {
      const Insert& ins = inserts[nextInsert++];
      if (p[1] >= '0' && p[1] <= '9') ++p;
      if (p[1] == '!') p = std::strchr(p + 2, '!');
      append_formatted(out, ins, values[static_cast<size_t>(ins.index)]);
      continue;
    }
    switch (*p) {
      case '0':
        return CString(out.data(), static_cast<int>(out.size()));
      case 'n':
        out += "\r\n";
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:  // %% %. %! "% " and any other escaped character
        out += *p;
        break;
    }
  }
  return CString(out.data(), static_cast<int>(out.size()));
}
