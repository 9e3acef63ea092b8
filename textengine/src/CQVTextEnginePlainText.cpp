// Plain text: markup turned into text with the engine's own tag and entity
// rules, the positions of a whole word in a text, and the selected text.

#include <cstring>
#include <string>

#include "base/codepage.h"
#include "QVTags.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::kTagLength;
using qv::textengine::kBareTagLength;
using qv::textengine::kSimpleTags;
using qv::textengine::kBaseFace;
using qv::textengine::SimpleTagOf;
using qv::textengine::QVSimpleTag;

using qv::textengine::Shared;

namespace {

// Turns markup into plain text, finds the whole-word occurrences of a word in a text, and hands
// out the selected part of the engine's text. The conversion has no parser of its own: it puts the
// markup in the engine's text members, walks m_nPos over it with the engine's tag readers, then
// puts the engine's own text back. While it walks, m_nWalkDepth is raised, and a second conversion
// on the same engine is refused. The selection is cut out of the source by offset and goes through
// that conversion only when plain text is asked for.
struct EntityText {
  const char* name;
  const char* text;
};

// Catalogue entities with a fixed replacement.
const EntityText kEntityTexts[] = {
    {"&amp;", "&"},       {"&oelig;", "\x9C"}, {"&OELIG;", "\x8C"}, {"&aelig;", "\xE6"}, {"&AELIG;", "\xC6"},
    {"&ensC;", "C"},      {"&ensD;", "D"},     {"&ensN;", "N"},     {"&ensQ;", "Q"},     {"&ensR;", "R"},
    {"&ensZ;", "Z"},      {"&nbsp;", " "},     {"&nbhy;", "-"},     {"&laquo;", "\xAB"}, {"&raquo;", "\xBB"},
    {"&hellip;", "..."},  {"&thorn;", "th"},   {"&THORN;", "Th"},   {"&ijlig;", "ij"},   {"&IJlig;", "Ij"},
};

// Converts in two calls: the first only measures, the second fills the buffer. The length comes
// from SysStringLen and is passed on, so n counts no terminating null and the buffer is closed at
// exactly n bytes. A null or empty BSTR gives an empty string.
CString FromBstr(BSTR b) {
  CString s;
  if (!b) return s;
  int len = static_cast<int>(SysStringLen(b));
  if (len <= 0) return s;
  int n = WideCharToMultiByte(CP_ACP, 0, b, len, nullptr, 0, nullptr, nullptr);
  if (n > 0) {
    LPSTR p = s.GetBufferSetLength(n);
    WideCharToMultiByte(CP_ACP, 0, b, len, p, n, nullptr, nullptr);
    s.ReleaseBuffer(n);
  }
  return s;
}

}  // namespace

// On success the caller's BSTR is freed and replaced; on a return of 1 it is left as it was. Given
// "a&amp;b", with the entity in the catalogue under a nonzero code, the walk copies "a" at
// position 1, appends "&", sets m_nPos and pending to 6, and the last copyTo adds "b": "a&b".
int CQVTextEngine::MarkupToPlainText(BSTR* pbstr) {
  if (!pbstr || !*pbstr || SysStringLen(*pbstr) == 0) return 1;
  // The engine's text is borrowed for the walk: not while a walk of this
  // engine runs (a message loop inside layout or drawing).
  if (m_nWalkDepth > 0) return 1;
  CString markup = FromBstr(*pbstr);
  if (markup.IsEmpty()) return 1;

  // The tag readers work on the engine's members, not on a parameter, hence the swap. The pointer
  // and length are taken into t and len only after RefreshTextPointer, since they must describe
  // the new text.
  CString keep = m_strText;
  m_strText = markup;
  RefreshTextPointer();
  ++m_nWalkDepth;

  auto& d = Shared();
  const char* t = m_pszText;
  const int len = m_nTextLen;
  std::string out;
  out.reserve(static_cast<size_t>(len));
  // Start of the ordinary characters not yet written to out. They are copied as one run when a tag
  // or the end is reached, so each branch that consumes markup must set pending to the position
  // after it.
  int pending = 0;
  auto copyTo = [&](int pos) {
    if (pos > pending) out.append(t + pending, static_cast<size_t>(pos - pending));
  };
  // Drops a table or cell tag up to its ">" when one comes before the next
  // "<", else its first n characters.
  auto dropTag = [&](int n) {
    // The scan stops at the first of the two characters, so at most one is found. "<TD WIDTH=5>"
    // at 0 moves to 12, while in "<TD <B>" the "<" comes first and just n characters go, which
    // keeps the following tag readable.
    int gt = -1, lt = -1;
    for (int i = m_nPos + 1; i < len && gt < 0 && lt < 0; ++i) {
      if (t[i] == '>') gt = i;
      else if (t[i] == '<') lt = i;
    }
    m_nPos = gt >= 0 ? gt + 1 : m_nPos + n;
  };
  m_nPos = 0;
  while (m_nPos < len) {
    const char c = t[m_nPos];
    int index;
    WORD kind;
    if ((c == '<' || c == '&') && ParseTagAt(m_nPos, &index, &kind)) {
      copyTo(m_nPos);
      const int start = m_nPos;
      int st = 0;
      switch (kind) {
        case QVTAG_SIMPLE:
          m_nPos += kSimpleTags[index].length;
          if (SimpleTagOf(index) == QVSimpleTag::LineBreak) out += '\n';
          break;
        case QVTAG_ENTITY: {
          const CString& name = d.charNames[index];
          m_nPos += name.GetLength();
          // A code whose low byte is zero yields no text, even for a name listed in kEntityTexts,
          // because the test comes before that lookup.
          BYTE code = static_cast<BYTE>(d.charCodes[index] & 0xFF);
          if (code == 0) break;
          const char* fixed = nullptr;
          for (const EntityText& e : kEntityTexts)
            if (name == e.name) fixed = e.text;
          // With no fixed text, the code is a usable character only if the entity is drawn in the
          // base face. In another face the same byte would be some other glyph, so the first
          // letter of the name stands in: "&alpha;" would give "a".
          const auto* lf = static_cast<const LOGFONT*>(d.charFonts[index]);
          if (fixed)
            out += fixed;
          else if (lf && std::strncmp(lf->lfFaceName, kBaseFace, LF_FACESIZE) == 0)
            out += static_cast<char>(code);
          else if (name.GetLength() > 1)
            out += name[1];
          break;
        }
        case QVTAG_ABBREV:
          m_nPos += d.abbrevNames[index].GetLength();
          out += static_cast<LPCSTR>(d.abbrevTexts[index]);
          break;
        case QVTAG_NUMERIC: {
          // For a numeric entity, index carries the character code itself, not a catalogue
          // position. Without a ";" the walk goes straight to the end of the text.
          const char* semi = static_cast<const char*>(std::memchr(t + m_nPos, ';', static_cast<size_t>(len - m_nPos)));
          m_nPos = semi ? static_cast<int>(semi - t) + 1 : len;
          if (index & 0xFF) out += static_cast<char>(index & 0xFF);
          break;
        }
        // A row end becomes a newline and a cell end a tab, so a table comes out as one line per
        // row with its columns separated by tabs.
        case QVTAG_TR_END:
          m_nPos += kBareTagLength<QVTAG_TR_END>;
          out += '\n';
          break;
        case QVTAG_TD_END:
          m_nPos += kBareTagLength<QVTAG_TD_END>;
          out += '\t';
          break;
        case QVTAG_TABLE:
          if (m_bRectMode) dropTag(kBareTagLength<QVTAG_TABLE>);
          else ++m_nPos;
          break;
        case QVTAG_TD: dropTag(kBareTagLength<QVTAG_TD>); break;
        // Nothing here advances m_nPos for the reader calls: they are relied on to leave it after
        // the tag. The format they fill in has no effect on the output.
        case QVTAG_FONT: st = ParseFontTag(m_fmtCur); break;
        case QVTAG_SPAN: st = ReadSpanTag(m_fmtCur); break;
        case QVTAG_DIV: st = ReadDivTag(m_fmtCur); break;
        case QVTAG_IMG:
        case QVTAG_FLASH: {
          // The path comes back as an array this function must free, also when the reader fails;
          // it stays null if none was set, which delete[] accepts.
          char* path = nullptr;
          int h = 0, w = 0;
          st = kind == QVTAG_IMG ? ParseImgTag(&path, &h, &w) : ParseFlashTag(&path, &h, &w);
          delete[] path;
          break;
        }
        case QVTAG_LINK: st = ParseLinkTag(); break;
        case QVTAG_ESP: {
          int w = 0;
          st = ReadSpaceTag(nullptr, &w);
          break;
        }
        case QVTAG_ANCHOR: {
          CString name;
          st = ParseAnchorTag(name);
          break;
        }
        case QVTAG_HR: {
          COLORREF cr = 0;
          int th = 0, l = 0;
          st = ReadRuleTag(&cr, &th, &l);
          break;
        }
        case QVTAG_BULLE: st = ParseBubbleTag(FALSE); break;
        case QVTAG_FONT_END: m_nPos += kTagLength<QVTAG_FONT_END>; break;
        case QVTAG_SPAN_END: m_nPos += kTagLength<QVTAG_SPAN_END>; break;
        case QVTAG_A_END: m_nPos += kTagLength<QVTAG_A_END>; break;
        case QVTAG_TR: m_nPos += kBareTagLength<QVTAG_TR>; break;
        case QVTAG_TABLE_END: m_nPos += kTagLength<QVTAG_TABLE_END>; break;
        case QVTAG_BULLE_END: m_nPos += kTagLength<QVTAG_BULLE_END>; break;
        case QVTAG_DEFAULT: m_nPos += kTagLength<QVTAG_DEFAULT>; break;
        case QVTAG_DIV_END: m_nPos += kTagLength<QVTAG_DIV_END>; break;
        default: ++m_nPos; break;
      }
      // A reader that fails drops the character where it stopped.
      if (st != 0) m_nPos = (m_nPos > start ? m_nPos : start) + 1;
      // Guarantees progress: a reader that succeeds without moving would otherwise loop here for
      // ever. The clamp below it covers fixed tag lengths that would step past the end.
      if (m_nPos <= start) m_nPos = start + 1;
      if (m_nPos > len) m_nPos = len;
      pending = m_nPos;
      continue;
    }
    // A tag the engine does not know is dropped up to its ">". With no ">" in the rest of the
    // text, the "<" is kept as an ordinary character.
    if (c == '<' && m_nPos + 1 < len && IsTagStartChar(t[m_nPos + 1])) {
      const char* gt = static_cast<const char*>(std::memchr(t + m_nPos, '>', static_cast<size_t>(len - m_nPos)));
      if (gt) {
        copyTo(m_nPos);
        m_nPos = static_cast<int>(gt - t) + 1;
        pending = m_nPos;
        continue;
      }
    }
    ++m_nPos;
  }
  copyTo(len);
  DropLinkZone(m_pCurLink);  // opened by the walk's link tags
  m_pCurLink = nullptr;

  // From here t may no longer point at live text; the result is built from out, which owns its
  // bytes.
  --m_nWalkDepth;
  m_strText = keep;
  RefreshTextPointer();

  BSTR result = CString(out.data(), static_cast<int>(out.size())).AllocSysString();
  SysFreeString(*pbstr);
  *pbstr = result;
  return 0;
}

// Appends the byte offset of each case-sensitive match that is a whole word; the array is not
// emptied first, and finding nothing still returns 0. For "cat" in "cat concat" the raw matches
// are 0 and 7, but the word around 7 is "concat", so only 0 is added.
int CQVTextEngine::FindWordPositions(const CString& strText, const CString& strWord, CDWordArray* pPositions) {
  if (!pPositions || strText.IsEmpty() || strWord.IsEmpty()) return 1;
  const char* t = strText;
  const int len = strText.GetLength();
  const int n = strWord.GetLength();
  const char* w = strWord;
  static const char kNbsp[] = "&nbsp;";
  for (int p = 0; p + n <= len;) {
    const void* hit = nullptr;
    for (int i = p; i + n <= len; ++i)
      if (t[i] == w[0] && std::memcmp(t + i, w, static_cast<size_t>(n)) == 0) {
        hit = t + i;
        break;
      }
    if (!hit) break;
    const int at = static_cast<int>(static_cast<const char*>(hit) - t);
    CString word;
    int pos = at;
    GetWordAt(word, strText, &pos);
    // The word found may carry a "&nbsp;" at either end. One is taken off each side before
    // comparing, so "&nbsp;cat" still counts as "cat".
    if (word.GetLength() >= 6 && std::strncmp(word, kNbsp, 6) == 0) word = word.Mid(6);
    if (word.GetLength() >= 6 && std::strncmp(static_cast<LPCSTR>(word) + word.GetLength() - 6, kNbsp, 6) == 0)
      word = word.Left(word.GetLength() - 6);
    if (word == strWord) pPositions->Add(static_cast<DWORD>(at));
    p = at + n;
  }
  return 0;
}

// The selection is a pair of offsets into the markup, in either order: anchor 12 and end 5 give
// the seven bytes from 5 up to, not including, 12. *pbstr is overwritten without being freed, so
// it must not hold a live string on entry.
int CQVTextEngine::GetSelectedText(BSTR* pbstr, int bPlain) {
  if (!pbstr) return 1;
  *pbstr = nullptr;
  if (m_nSelEnd == 0 || m_nSelEnd == -1 || m_nSelAnchor == -1 || m_nSelEnd == m_nSelAnchor) return 1;
  int lo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  int hi = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  if (lo < 0) lo = 0;
  if (hi > m_nTextLen) hi = m_nTextLen;
  if (hi <= lo) return 1;
  CString part(m_pszText + lo, hi - lo);
  // A selection can begin on the last character of an entity or tag; that leftover ";" or ">" is
  // dropped.
  if (part[0] == ';' || part[0] == '>') part = part.Mid(1);
  if (part.IsEmpty()) return 1;
  *pbstr = part.AllocSysString();
  if (bPlain) MarkupToPlainText(pbstr);
  return 0;
}
