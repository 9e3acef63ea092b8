#pragma once
// The markup's tags, one table for the parser and for every walk that
// passes over them (layout, drawing, hit testing, plain text, single-line
// markup): each name as the markup writes it (tags match without case),
// its length and its kind; the simple tags also say what they do to the
// format.

#include "base/windef.h"
#include "textengine/CQVTextEngine.h"

namespace qv::textengine {

// What a simple tag (kind QVTAG_SIMPLE) does.
enum class QVSimpleTag : unsigned char {
  None,
  Subscript,
  Superscript,
  ScriptEnd,
  BoldOn,
  BoldOff,
  ItalicOn,
  ItalicOff,
  UnderlineOn,
  UnderlineOff,
  CiteOn,
  CiteOff,
  LineBreak,
};

struct QVTag {
  const char* name;
  int length;
  WORD kind;
  QVSimpleTag simple;
  // The literal stops before the tag's ">" (attributes may follow).
  bool open;
};

constexpr int LiteralLength(const char* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

constexpr QVTag MakeTag(const char* name, WORD kind, QVSimpleTag simple = QVSimpleTag::None) {
  const int n = LiteralLength(name);
  return QVTag{name, n, kind, simple, name[n - 1] != '>'};
}

// The simple tags, in the order of the parser's index (the SubInf table).
inline constexpr QVTag kSimpleTags[] = {
    MakeTag("<SUB>", QVTAG_SIMPLE, QVSimpleTag::Subscript),
    MakeTag("</SUB>", QVTAG_SIMPLE, QVSimpleTag::ScriptEnd),
    MakeTag("<SUP>", QVTAG_SIMPLE, QVSimpleTag::Superscript),
    MakeTag("</SUP>", QVTAG_SIMPLE, QVSimpleTag::ScriptEnd),
    MakeTag("<STRONG>", QVTAG_SIMPLE, QVSimpleTag::BoldOn),
    MakeTag("</STRONG>", QVTAG_SIMPLE, QVSimpleTag::BoldOff),
    MakeTag("<EN>", QVTAG_SIMPLE, QVSimpleTag::ItalicOn),
    MakeTag("</EN>", QVTAG_SIMPLE, QVSimpleTag::ItalicOff),
    MakeTag("<U>", QVTAG_SIMPLE, QVSimpleTag::UnderlineOn),
    MakeTag("</U>", QVTAG_SIMPLE, QVSimpleTag::UnderlineOff),
    MakeTag("<B>", QVTAG_SIMPLE, QVSimpleTag::BoldOn),
    MakeTag("</B>", QVTAG_SIMPLE, QVSimpleTag::BoldOff),
    MakeTag("<BR>", QVTAG_SIMPLE, QVSimpleTag::LineBreak),
    MakeTag("<CITE>", QVTAG_SIMPLE, QVSimpleTag::CiteOn),
    MakeTag("</CITE>", QVTAG_SIMPLE, QVSimpleTag::CiteOff),
    MakeTag("<I>", QVTAG_SIMPLE, QVSimpleTag::ItalicOn),
    MakeTag("</I>", QVTAG_SIMPLE, QVSimpleTag::ItalicOff),
};
inline constexpr int kSimpleTagCount = static_cast<int>(sizeof(kSimpleTags) / sizeof(kSimpleTags[0]));

// The tags of the other kinds that have a literal, in the order the parser
// tries them after the simple tags (the default style before "<FONT ").
inline constexpr QVTag kKindTags[] = {
    MakeTag("<FONT STYLE=\"#DEFAULT\">", QVTAG_DEFAULT),
    MakeTag("<FONT ", QVTAG_FONT),
    MakeTag("</FONT>", QVTAG_FONT_END),
    MakeTag("<IMG ", QVTAG_IMG),
    MakeTag("<A HREF=", QVTAG_LINK),
    MakeTag("</A>", QVTAG_A_END),
    MakeTag("<TABLE", QVTAG_TABLE),
    MakeTag("</TABLE>", QVTAG_TABLE_END),
    MakeTag("<TR", QVTAG_TR),
    MakeTag("</TR", QVTAG_TR_END),
    MakeTag("<TD", QVTAG_TD),
    MakeTag("</TD", QVTAG_TD_END),
    MakeTag("<SPAN ", QVTAG_SPAN),
    MakeTag("</SPAN>", QVTAG_SPAN_END),
    MakeTag("<ESP=", QVTAG_ESP),
    MakeTag("<FLASH ", QVTAG_FLASH),
    MakeTag("<DIV ALIGN=", QVTAG_DIV),
    MakeTag("</DIV>", QVTAG_DIV_END),
    MakeTag("<A NAME=", QVTAG_ANCHOR),
    MakeTag("<HR", QVTAG_HR),
    MakeTag("<BULLE=", QVTAG_BULLE),
    MakeTag("</BULLE>", QVTAG_BULLE_END),
};

constexpr const QVTag& KindTag(WORD kind) {
  for (const QVTag& t : kKindTags)
    if (t.kind == kind) return t;
  return kKindTags[0];  // never reached for a kind of the table (checked below)
}

// A kind's literal and its length, known when the program is compiled.
template <WORD Kind>
inline constexpr const char* kTagName = KindTag(Kind).name;
template <WORD Kind>
inline constexpr int kTagLength = KindTag(Kind).length;
// The length of the tag written without attributes: a literal that stops
// before the ">" ("<TR", "</TD") and that ">".
template <WORD Kind>
inline constexpr int kBareTagLength = KindTag(Kind).length + (KindTag(Kind).open ? 1 : 0);

constexpr bool EveryKindOnce() {
  for (const QVTag& a : kKindTags) {
    int n = 0;
    for (const QVTag& b : kKindTags) n += a.kind == b.kind;
    if (n != 1) return false;
  }
  return true;
}
static_assert(EveryKindOnce());

// What a simple tag of the parser's index does (None outside the table).
inline QVSimpleTag SimpleTagOf(int nIndex) {
  return nIndex >= 0 && nIndex < kSimpleTagCount ? kSimpleTags[nIndex].simple : QVSimpleTag::None;
}
inline bool IsScriptTag(QVSimpleTag t) {
  return t == QVSimpleTag::Subscript || t == QVSimpleTag::Superscript || t == QVSimpleTag::ScriptEnd;
}

// The face of the base format, and of the formats a walk starts from when
// no FONT or SPAN has named another.
inline constexpr char kBaseFace[] = "News Gothic MT";

}  // namespace qv::textengine
