#include "docref/QVDocRef.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace {

const char kGhost[] = "Ghost";

std::string_view View(const CString& s) {
  return std::string_view(static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength()));
}

// One "%d" of scanf: blanks, an optional sign, at least one digit. Values
// beyond 32 bits stop at the ends of the range.
bool ScanInt(std::string_view s, size_t& pos, LONG& out) {
  size_t i = pos;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
  int64_t v = 0;
  const int64_t limit = static_cast<int64_t>(std::numeric_limits<LONG>::max()) + 1;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (v <= limit) v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<LONG>::max()) v = std::numeric_limits<LONG>::max();
  if (v < std::numeric_limits<LONG>::min()) v = std::numeric_limits<LONG>::min();
  out = static_cast<LONG>(v);
  pos = i;
  return true;
}

}  // namespace

CQVDocRef::CQVDocRef()
    : m_nIDL(0), m_nIdArticle(0), m_nId3(0), m_nBase(0), m_nId5(0), m_nFlags(-1) {}

CQVDocRef::CQVDocRef(const CString& text) : CQVDocRef() { Parse(text); }

CQVDocRef::CQVDocRef(const CQVDocRef& other) = default;

CQVDocRef& CQVDocRef::operator=(const CQVDocRef& other) = default;

CQVDocRef::~CQVDocRef() = default;

BOOL CQVDocRef::Parse(const CString& text) {
  m_strRef = text;
  std::string_view t = View(text);
  size_t bar = t.find('|');
  m_strLabel = bar == std::string_view::npos ? text : text.Left(static_cast<int>(bar));
  std::string_view numbers = bar == std::string_view::npos ? t : t.substr(bar + 1);

  // "%d|%d|%d|%d|%d|%d" into the six fields, stopping at the first failure.
  LONG* const fields[] = {&m_nIDL, &m_nIdArticle, &m_nId3, &m_nBase, &m_nId5, &m_nFlags};
  size_t pos = 0;
  for (size_t k = 0; k < 6; ++k) {
    if (k > 0) {
      if (pos >= numbers.size() || numbers[pos] != '|') break;
      ++pos;
    }
    LONG value = 0;
    if (!ScanInt(numbers, pos, value)) break;
    *fields[k] = value;
  }
  if (m_nFlags == -1) m_nFlags = m_nId3;
  return TRUE;
}

void CQVDocRef::MakeGhost() {
  m_strTitle = kGhost;
  m_strRef.Empty();
  m_strLabel.Empty();
  m_nIDL = m_nIdArticle = m_nId3 = m_nBase = m_nId5 = 0;
  m_nFlags = 0;
}

BOOL CQVDocRef::IsGhost() const { return m_strTitle == kGhost ? TRUE : FALSE; }

void CQVDocRef::SetLabelFromTitle() {
  CString label = m_strTitle;
  int close = label.Find("</B>");
  if (close >= 0) {
    label = label.Left(close);
    label.Replace("<B>", "");
  }
  m_strLabel = label;
  int bar = m_strRef.Find('|');
  m_strRef = bar >= 0 ? label + m_strRef.Mid(bar) : label + m_strRef;
}
