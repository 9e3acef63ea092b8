// The tag parser: what stands at a "<" or "&" of the markup, and the readers
// of the tags that carry attributes (FONT, IMG, FLASH, A HREF, A NAME,
// BULLE; SPAN, ESP, DIV and HR are in CQVTextEngineBlock.cpp). Every reader
// stays inside the text: positions are checked against m_nTextLen before any
// character is read.

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/crt.h"
#include "QVTagNumbers.h"
#include "QVTags.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::Shared;

namespace {

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

using qv::textengine::Atol;
using qv::textengine::HexPair;

// The first position p >= from where the n characters of the literal stand
// (without case) and end by `end`, or -1. A first character without case
// (every literal of the walks starts with "<") is found with memchr.
int FindLiteral(const char* text, int from, int end, LPCSTR literal, int n) {
  const char first = Upper(literal[0]);
  auto matches = [&](int p) {
    for (int i = 1; i < n; ++i)
      if (Upper(text[p + i]) != Upper(literal[i])) return false;
    return true;
  };
  if (first == literal[0] && (first < 'A' || first > 'Z') && static_cast<BYTE>(first) < 0x80) {
    for (int p = from; p + n <= end;) {
      const void* hit = std::memchr(text + p, first, static_cast<size_t>(end - n + 1 - p));
      if (!hit) return -1;
      p = static_cast<int>(static_cast<const char*>(hit) - text);
      if (matches(p)) return p;
      ++p;
    }
    return -1;
  }
  for (int p = from; p + n <= end; ++p)
    if (Upper(text[p]) == first && matches(p)) return p;
  return -1;
}

}  // namespace

int CQVTextEngine::IsTagStartChar(char c) {
  return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/') ? 1 : 0;
}

int CQVTextEngine::IndexOfChar(LPCSTR psz, char c) {
  if (!psz) return -1;
  const char* p = std::strchr(psz, c);
  return p ? static_cast<int>(p - psz) : -1;
}

int CQVTextEngine::MatchAt(int nPos, int nLen, LPCSTR pszLiteral, int bCaseSensitive) const {
  if (nPos < 0 || nLen < 0 || nPos > m_nTextLen - nLen) return 0;
  const char* t = m_pszText + nPos;
  for (int i = 0; i < nLen; ++i) {
    const char a = t[i], b = pszLiteral[i];
    if (b == '\0') return 0;
    // Markup mostly spells its keywords as the readers do.
    if (a != b && (bCaseSensitive || Upper(a) != Upper(b))) return 0;
  }
  return 1;
}

int CQVTextEngine::FindFrom(LPCSTR pszLiteral) const {
  if (m_nPos > m_nTextLen) return m_nPos;
  if (m_nPos == m_nTextLen || m_nPos < 0) return -1;
  int n = static_cast<int>(std::strlen(pszLiteral));
  if (n == 0) return m_nPos;
  return FindLiteral(m_pszText, m_nPos, m_nTextLen, pszLiteral, n);
}

int CQVTextEngine::FindFromBefore(LPCSTR pszLiteral, int nLimit) const {
  if (m_nPos > m_nTextLen) return m_nPos < nLimit ? m_nPos : -1;
  if (m_nPos == m_nTextLen || m_nPos < 0) return -1;
  int n = static_cast<int>(std::strlen(pszLiteral));
  if (n == 0) return m_nPos < nLimit ? m_nPos : -1;
  const int end = nLimit < m_nTextLen - n + 1 ? nLimit + n - 1 : m_nTextLen;
  return FindLiteral(m_pszText, m_nPos, end, pszLiteral, n);
}

namespace {

// The tag and entity names a "<" or "&" can start, indexed by the two
// characters after it (upper-cased for tags, as they match without case; as
// they stand for entities and abbreviations), hashed into a bucket: each
// bucket lists, in the order of the full scan, the names whose second and
// third characters hash there, and the shorter names, which any text matches
// as far as their own characters go. Most tags share their second character
// with many others ("</"), rarely their third. A name holding a NUL before
// its end never matches.
constexpr int kBuckets = 1024;
constexpr int Bucket(BYTE second, BYTE third) { return (second * 33 + third) & (kBuckets - 1); }

struct TagName {
  LPCSTR name;  // tags: upper-cased (kept in TagIndex::upper)
  int len;
  WORD kind;
  int index;
  // Tags of up to 16 characters: the name as two words, and which of their
  // bytes it fills, to compare with the upper-cased text a word at a time.
  uint64_t word[2] = {0, 0};
  uint64_t mask[2] = {0, 0};
};

constexpr int kWordNameMax = 16;

// Eight characters upper-cased at once as Upper does one (ASCII letters
// only): a byte is a lower-case letter when adding 0x1F to its low seven
// bits reaches 0x80 and adding 0x05 does not, and its own top bit is clear.
inline uint64_t UpperWord(uint64_t x) {
  constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full, k80 = 0x8080808080808080ull;
  const uint64_t low7 = x & k7F;
  const uint64_t lower = (low7 + 0x1F1F1F1F1F1F1F1Full) & ~(low7 + 0x0505050505050505ull) & ~x & k80;
  return x - (lower >> 2);
}

// A name compared a character at a time (too long for the words, or too
// little text left to read them).
bool MatchesUpper(const char* t, int left, const TagName& n) {
  if (n.len > left) return false;
  for (int k = 0; k < n.len; ++k)
    if (Upper(t[k]) != n.name[k]) return false;
  return true;
}

void SetWords(TagName& n) {
  if (n.len > kWordNameMax) return;
  unsigned char bytes[kWordNameMax] = {}, fill[kWordNameMax] = {};
  std::memcpy(bytes, n.name, static_cast<size_t>(n.len));
  std::memset(fill, 0xFF, static_cast<size_t>(n.len));
  std::memcpy(n.word, bytes, sizeof(bytes));
  std::memcpy(n.mask, fill, sizeof(fill));
}

struct TagIndex {
  // The catalogues' generation the index was built from.
  bool built = false;
  unsigned generation = 0;
  // Buckets as ranges of one list each.
  std::vector<TagName> tags, entities;
  std::vector<std::string> upper;  // the tag names upper-cased
  std::array<std::pair<int, int>, kBuckets> tagRange{}, entityRange{};
};

void Fill(std::vector<TagName>& out, std::array<std::pair<int, int>, kBuckets>& range,
          const std::vector<TagName>& all, bool upper) {
  auto key = [&](char c) { return static_cast<BYTE>(upper ? Upper(c) : c); };
  // The buckets each name belongs to: one, or every one its known
  // characters can lead to.
  std::vector<std::bitset<kBuckets>> in(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const TagName& n = all[i];
    auto& mask = in[i];
    if (n.len >= 3) {
      mask.set(static_cast<size_t>(Bucket(key(n.name[1]), key(n.name[2]))));
    } else if (n.len == 2) {
      for (int third = 0; third < 256; ++third)
        mask.set(static_cast<size_t>(Bucket(key(n.name[1]), static_cast<BYTE>(third))));
    } else {
      mask.set();
    }
  }
  out.clear();
  for (size_t b = 0; b < kBuckets; ++b) {
    const int first = static_cast<int>(out.size());
    for (size_t i = 0; i < all.size(); ++i)
      if (in[i][b]) out.push_back(all[i]);
    range[b] = {first, static_cast<int>(out.size())};
  }
}

// Rebuilt out of line: the parser asks for the index at every tag.
[[gnu::noinline]] void Build(TagIndex& x, const qv::textengine::SharedData& d) {
  const int nc = d.CharCount(), na = d.AbbrevCount(), ns = d.subInf.GetSize();
  auto usable = [](const CString& s) {
    return static_cast<int>(std::strlen(static_cast<LPCSTR>(s))) == s.GetLength();
  };
  std::vector<TagName> all;
  x.upper.clear();
  x.upper.reserve(static_cast<size_t>(ns) + std::size(qv::textengine::kKindTags));
  auto addUpper = [&](LPCSTR name, int len, WORD kind, int index) {
    std::string u(name, static_cast<size_t>(len));
    for (char& ch : u) ch = Upper(ch);
    x.upper.push_back(std::move(u));
    all.push_back(TagName{x.upper.back().c_str(), len, kind, index});
    SetWords(all.back());
  };
  for (int i = 0; i < ns; ++i) {
    const CString& s = d.subInf.GetData()[i];
    if (usable(s)) addUpper(s, s.GetLength(), QVTAG_SIMPLE, i);
  }
  for (const auto& k : qv::textengine::kKindTags) addUpper(k.name, k.length, k.kind, -1);
  Fill(x.tags, x.tagRange, all, true);
  all.clear();
  for (int i = 0; i < nc; ++i) {
    const CString& s = d.charNames.GetData()[i];
    if (usable(s)) all.push_back(TagName{s, s.GetLength(), QVTAG_ENTITY, i});
  }
  for (int i = 0; i < na; ++i) {
    const CString& s = d.abbrevNames.GetData()[i];
    if (usable(s)) all.push_back(TagName{s, s.GetLength(), QVTAG_ABBREV, i});
  }
  Fill(x.entities, x.entityRange, all, false);
  x.built = true;
  x.generation = d.generation;
}

const TagIndex& Index() {
  static TagIndex x;
  static const auto& d = Shared();  // the same for the process's life
  if (!x.built || x.generation != d.generation) Build(x, d);
  return x;
}

}  // namespace

int CQVTextEngine::ParseTagAt(int nPos, int* pnIndex, WORD* pnKind) const {
  *pnIndex = -1;
  *pnKind = 0;
  if (nPos < 0 || nPos >= m_nTextLen) return 0;
  const char c = m_pszText[nPos];
  if (c != '&' && c != '<') return 0;
  const TagIndex& x = Index();
  const char* const t = m_pszText + nPos;
  const int left = m_nTextLen - nPos;
  // Past the text's end, a NUL: only a name as short as the text can match.
  const char c1 = left > 1 ? t[1] : '\0';
  const char c2 = left > 2 ? t[2] : '\0';
  if (c == '&') {
    const auto [first, last] = x.entityRange[static_cast<size_t>(Bucket(static_cast<BYTE>(c1), static_cast<BYTE>(c2)))];
    for (int i = first; i < last; ++i) {
      const TagName& n = x.entities[static_cast<size_t>(i)];
      if (n.len <= left && std::memcmp(t, n.name, static_cast<size_t>(n.len)) == 0) {
        *pnIndex = n.index;
        *pnKind = n.kind;
        return 1;
      }
    }
    if (c1 == '#') {
      const char* start = t + 2;
      const void* semi = std::memchr(start, ';', static_cast<size_t>(left - 2));
      if (!semi) return 0;
      long v = Atol(start, static_cast<int>(static_cast<const char*>(semi) - start));
      if (v != 0) {
        *pnIndex = static_cast<int>(v);
        *pnKind = QVTAG_NUMERIC;
        return 1;
      }
    }
    return 0;
  }
  const auto [first, last] =
      x.tagRange[static_cast<size_t>(Bucket(static_cast<BYTE>(Upper(c1)), static_cast<BYTE>(Upper(c2))))];
  // With sixteen characters of text, they are upper-cased once for all the
  // names, and a name that fits in two words is compared a word at a time.
  const bool words = left >= kWordNameMax;
  uint64_t text[2] = {0, 0};
  if (words) {
    std::memcpy(text, t, sizeof(text));
    text[0] = UpperWord(text[0]);
    text[1] = UpperWord(text[1]);
  }
  for (int i = first; i < last; ++i) {
    const TagName& n = x.tags[static_cast<size_t>(i)];
    const bool same = words && n.len <= kWordNameMax
                          ? ((text[0] ^ n.word[0]) & n.mask[0]) == 0 && ((text[1] ^ n.word[1]) & n.mask[1]) == 0
                          : MatchesUpper(t, left, n);
    if (same) {
      *pnIndex = n.index;
      *pnKind = n.kind;
      return 1;
    }
  }
  return 0;
}

void CQVTextEngine::ApplySimpleTag(CQVTextFormat& fmt, int nIndex) const {
  using qv::textengine::QVSimpleTag;
  switch (qv::textengine::SimpleTagOf(nIndex)) {
    case QVSimpleTag::Subscript: fmt.m_arrScript.Add(2); break;
    case QVSimpleTag::Superscript: fmt.m_arrScript.Add(1); break;
    case QVSimpleTag::ScriptEnd: fmt.PopScript(); break;
    case QVSimpleTag::BoldOn: ++fmt.m_nBold; break;
    case QVSimpleTag::BoldOff: --fmt.m_nBold; break;
    case QVSimpleTag::ItalicOn: ++fmt.m_nItalic; break;
    case QVSimpleTag::ItalicOff: --fmt.m_nItalic; break;
    case QVSimpleTag::UnderlineOn: ++fmt.m_nUnderline; break;
    case QVSimpleTag::UnderlineOff: --fmt.m_nUnderline; break;
    case QVSimpleTag::CiteOn: ++fmt.m_nCite; break;
    case QVSimpleTag::CiteOff: --fmt.m_nCite; break;
    case QVSimpleTag::LineBreak:  // a line break, not a format change
    case QVSimpleTag::None: break;
  }
}

int CQVTextEngine::MapFontSize(int* pnSize) const {
  int n = *pnSize;
  if (n >= 1 && n <= m_arrSizes.GetSize()) {
    *pnSize = static_cast<int>(m_arrSizes[n - 1]);
    return 1;
  }
  return 0;
}

namespace {

// The FONT tag read in place, matching without case (the attribute names
// are ASCII, and no other character upper-cases to one of theirs).
// Made before any walk runs: a table local to Up cost a guard test per
// character of every FONT tag.
const std::array<char, 256> kUpper = [] {
  std::array<char, 256> u{};
  for (int i = 0; i < 256; ++i) u[static_cast<size_t>(i)] = static_cast<char>(qv::cp1252_upper(static_cast<unsigned char>(i)));
  return u;
}();

struct RawTag {
  const char* p;
  int n;
  static char Up(char c) { return kUpper[static_cast<unsigned char>(c)]; }
  // Whether the m characters of sub (upper case) stand at i.
  bool At(int i, const char* sub, int m) const {
    if (i + m > n) return false;
    for (int k = 1; k < m; ++k)
      if (Up(p[i + k]) != sub[k]) return false;
    return true;
  }
  int Find(char ch, int start) const {
    for (int i = start < 0 ? 0 : start; i < n; ++i)
      if (Up(p[i]) == ch) return i;
    return -1;
  }
};

}  // namespace

int CQVTextEngine::ParseFontTag(CQVTextFormat& fmt) {
  if (m_nPos < 0 || m_nPos >= m_nTextLen) return 13;
  const char* gt = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
  if (!gt) return 13;
  const int tagLen = static_cast<int>(gt - (m_pszText + m_nPos)) + 1;
  // Read without copying the tag (a walk reads a FONT tag every few words);
  // the attributes are looked for before the first NUL, as in a C string.
  const char* nul = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '\0', static_cast<size_t>(tagLen)));
  const RawTag tag{m_pszText + m_nPos, nul ? static_cast<int>(nul - (m_pszText + m_nPos)) : tagLen};
  // The first place of each of the three attributes, in one pass.
  int atFace = -1, atColor = -1, atSize = -1;
  for (int k = 0; k < tag.n; ++k) {
    const char u = RawTag::Up(tag.p[k]);
    if (u == 'F' && atFace < 0 && tag.At(k, "FACE=\"", 6)) atFace = k;
    else if (u == 'C' && atColor < 0 && tag.At(k, "COLOR=\"#", 8)) atColor = k;
    else if (u == 'S' && atSize < 0 && tag.At(k, "SIZE=", 5)) atSize = k;
  }
  const CString* face = nullptr;
  CString outer;
  int i = atFace;
  if (i >= 0) {
    int s = i + 6, e = tag.Find('"', s);
    if (e < 0) return 13;
    // The last face read is kept: articles name the same few faces.
    if (m_strFontFaceRaw.GetLength() != e - s ||
        std::memcmp(static_cast<LPCSTR>(m_strFontFaceRaw), tag.p + s, static_cast<size_t>(e - s)) != 0) {
      m_strFontFaceRaw = CString(tag.p + s, e - s);
      m_strFontFaceUpper = m_strFontFaceRaw;
      m_strFontFaceUpper.MakeUpper();
    }
    face = &m_strFontFaceUpper;
  } else {
    // A copy: adding an element of the array to itself may move it.
    outer = fmt.m_arrFace.GetSize() ? fmt.m_arrFace[fmt.m_arrFace.GetSize() - 1] : CString(qv::textengine::kBaseFace);
    face = &outer;
  }

  COLORREF cr;
  i = atColor;
  if (i >= 0) {
    int s = i + 8, e = tag.Find('"', s);
    if (e < 0) return 13;
    // The value followed by "000000", as pairs of hex digits.
    char v[7];
    for (int k = 0; k < 6; ++k) v[k] = k < e - s ? RawTag::Up(tag.p[s + k]) : '0';
    v[6] = '\0';
    cr = RGB(HexPair(v), HexPair(v + 2), HexPair(v + 4));
  } else {
    cr = fmt.m_arrColor.GetSize() ? fmt.m_arrColor[fmt.m_arrColor.GetSize() - 1] : 0;
  }

  int fallback = m_arrSizes.GetSize() >= 3 ? static_cast<int>(m_arrSizes[2]) : 12;
  int size;
  i = atSize;
  if (i >= 0) {
    int s = i + 5, e;
    if (s < tag.n && tag.p[s] == '"') {
      ++s;
      e = tag.Find('"', s);
      if (e < 0) return 13;
    } else {
      e = tag.Find(' ', s);
      if (e < 0) e = tag.Find('>', s);
      if (e < 0) return 13;
    }
    int n = static_cast<int>(Atol(tag.p + s, e - s));
    size = n;
    if (!MapFontSize(&size)) size = fallback;
  } else {
    size = fmt.m_arrSize.GetSize() ? fmt.m_arrSize[fmt.m_arrSize.GetSize() - 1] : fallback;
  }

  fmt.m_arrFace.Add(*face);
  fmt.m_arrSize.Add(static_cast<short>(size));
  fmt.m_arrColor.Add(cr);
  m_nPos += tagLen;
  return 0;
}

int CQVTextEngine::ReadPictureTag(LPCSTR pszKeyword, char** ppszPath, int* pnHeight, int* pnWidth, bool bFlash) {
  *ppszPath = nullptr;
  int kwLen = static_cast<int>(std::strlen(pszKeyword));
  if (!MatchAt(m_nPos, kwLen, pszKeyword, 0)) return 13;
  if (!std::memchr(m_pszText + m_nPos + kwLen, '>', static_cast<size_t>(m_nTextLen - m_nPos - kwLen))) return 13;
  m_nPos += kwLen;
  constexpr char kSource[] = "SRC=\"";
  constexpr int kSourceLength = static_cast<int>(sizeof(kSource)) - 1;
  if (!MatchAt(m_nPos, kSourceLength, kSource, 0)) return 13;
  m_nPos += kSourceLength;
  const char* q = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '"', static_cast<size_t>(m_nTextLen - m_nPos)));
  if (!q) return 13;
  int srcLen = static_cast<int>(q - (m_pszText + m_nPos));
  // The data folder and the source, made once in the buffer handed back.
  const int dataLen = m_strDataPath.GetLength();
  const int pathLen = dataLen + srcLen;
  std::unique_ptr<char[]> path(new char[static_cast<size_t>(pathLen) + 1]);
  std::memcpy(path.get(), static_cast<LPCSTR>(m_strDataPath), static_cast<size_t>(dataLen));
  std::memcpy(path.get() + dataLen, m_pszText + m_nPos, static_cast<size_t>(srcLen));
  path[pathLen] = '\0';
  m_nPos += srcLen + 1;  // past the closing quote
  // A Flash film shows its poster picture.
  if (bFlash && pathLen >= 3) std::memcpy(path.get() + pathLen - 3, "jpg", 3);

  int width = -1, height = -1;
  // A space, then WIDTH=, a space, then HEIGHT=.
  constexpr char kWidth[] = "WIDTH=", kHeight[] = "HEIGHT=";
  constexpr int kWidthLength = static_cast<int>(sizeof(kWidth)) - 1, kHeightLength = static_cast<int>(sizeof(kHeight)) - 1;
  if (!bFlash && MatchAt(m_nPos + 1, kWidthLength, kWidth, 0)) {
    int s = m_nPos + 1 + kWidthLength;
    int e = s;
    while (e < m_nTextLen && m_pszText[e] != ' ') ++e;
    if (e >= m_nTextLen) return 13;
    width = static_cast<int>(Atol(m_pszText + s, e - s));
    if (!MatchAt(e + 1, kHeightLength, kHeight, 0)) return 13;
    s = e + 1 + kHeightLength;
    e = s;
    while (e < m_nTextLen && m_pszText[e] != '>') ++e;
    if (e >= m_nTextLen) return 13;
    height = static_cast<int>(Atol(m_pszText + s, e - s));
    m_nPos = e + 1;
  } else {
    const char* gt = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
    if (!gt) return 13;
    m_nPos = static_cast<int>(gt - m_pszText) + 1;
    if (GetPictureSize(path.get(), &width, &height) != 0) {
      const CQVEnginePicture* def = Shared().defaultPicture;
      if (def && def->GetWidth() > 0) {
        width = def->GetWidth();
        height = def->GetHeight();
      } else {
        width = height = 20;
      }
    }
  }
  *ppszPath = path.release();
  *pnHeight = height;
  *pnWidth = width;
  return 0;
}

int CQVTextEngine::ParseImgTag(char** ppszPath, int* pnHeight, int* pnWidth) {
  return ReadPictureTag(qv::textengine::kTagName<QVTAG_IMG>, ppszPath, pnHeight, pnWidth, false);
}

int CQVTextEngine::ParseFlashTag(char** ppszPath, int* pnHeight, int* pnWidth) {
  return ReadPictureTag(qv::textengine::kTagName<QVTAG_FLASH>, ppszPath, pnHeight, pnWidth, true);
}

namespace {
// End tags the readers look for (one literal each, for the remembered searches).
const char kLinkEnd[] = "</A>";
const char kBubbleEnd[] = "</BULLE>";
// The two characters that end a quoted value: '"' and '>'.
constexpr int kQuoteGt = 2;
// Position of the first '"' followed by '>' at or after p, or -1.
int FindQuoteGt(const char* t, int len, int p) {
  for (int i = p; i + 1 < len; ++i)
    if (t[i] == '"' && t[i + 1] == '>') return i;
  return -1;
}
}  // namespace

// The value's first character when the tag of that kind stands at nPos and
// its value opens with a double quote, else -1.
template <WORD Kind>
int CQVTextEngine::QuotedValueAt(int nPos) const {
  constexpr int n = qv::textengine::kTagLength<Kind>;
  if (!MatchAt(nPos, n, qv::textengine::kTagName<Kind>, 0) || !MatchAt(nPos + n, 1, "\"", 1)) return -1;
  return nPos + n + 1;
}

int CQVTextEngine::ParseLinkTag() {
  DropLinkZone(m_pCurLink);
  m_pCurLink = nullptr;
  if (FindFromMemo(kLinkEnd) < 0) return 13;
  const int v = QuotedValueAt<QVTAG_LINK>(m_nPos);
  if (v < 0) return 13;
  int e = FindQuoteGt(m_pszText, m_nTextLen, v);
  if (e < 0) return 13;
  int len = e - v;
  m_nPos = e + kQuoteGt;
  if (len > 0) {
    m_pCurLink = NewLinkZone();
    m_pCurLink->m_nStartX = m_nLineX;
    m_pCurLink->m_nStartLine = m_arrLineRects.GetSize();
  }
  return 0;
}

int CQVTextEngine::ParseAnchorTag(CString& strName) {
  if (FindFromMemo(kLinkEnd) < 0) return 13;
  const int v = QuotedValueAt<QVTAG_ANCHOR>(m_nPos);
  if (v < 0) return 13;
  int e = FindQuoteGt(m_pszText, m_nTextLen, v);
  if (e < 0) return 13;
  strName = CString(m_pszText + v, e - v);
  m_nPos = e + kQuoteGt;
  return 0;
}

int CQVTextEngine::ParseBubbleTag(BOOL bOpenZone) {
  if (FindFromMemo(kBubbleEnd) < 0) return 13;
  const int v = QuotedValueAt<QVTAG_BULLE>(m_nPos);
  if (v < 0) return 13;
  int e = FindQuoteGt(m_pszText, m_nTextLen, v);
  if (e < 0) return 13;
  int len = e - v;
  if (len > 0 && !m_pCurBubble && bOpenZone) {
    m_pCurBubble = new CQVBubbleZone;
    m_pCurBubble->SetTextSpan(m_pszText + v, m_pszText + e);
    m_pCurBubble->SetLeft(m_nLineX);
    m_pCurBubble->m_nStartLine = m_arrLineRects.GetSize();
  }
  m_nPos = e + kQuoteGt;
  return 0;
}
