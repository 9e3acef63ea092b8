/*
 * Exercises CQVTextEngine's tag recognition and its tag readers one call at a time: each case
 * builds an engine over a short markup, calls one reader directly and compares the status, the
 * outputs and m_nPos. The readers return 0 on success and 13 on failure, while ParseTagAt returns
 * 1 or 0. A reader starts at m_nPos, so tests that call one twice either rely on where the first
 * call stopped or set the position back to 0. Formats are copied from m_fmtBase or start empty,
 * and the last element of each of their stacks is the value in force.
 */
#include <cstring>
#include <string>

#include "engine_fixture.h"

namespace qv::textengine::test {
namespace {

class ParserTest : public EngineTest {
 protected:
  std::unique_ptr<CQVTextEngine> Engine(const char* markup) { return MakeEngine(markup, 0, 0, 300, 200); }
};

// kind and index are compared only when recognised is 1, so their values in rejected rows are
// fillers. For a numeric entity the index is the number itself, 233 for "&#233;"; kinds with
// nothing to look up give -1.
struct KindCase {
  const char* markup;
  int recognised;
  WORD kind;
  int index;
};

TEST_F(ParserTest, RecognisesEveryKind) {
  const KindCase cases[] = {
      {"<B>x", 1, QVTAG_SIMPLE, 10},          {"<br>", 1, QVTAG_SIMPLE, 12},
      {"<sub>", 1, QVTAG_SIMPLE, 0},           {"</CITE>", 1, QVTAG_SIMPLE, 14},
      {"&alpha;", 1, QVTAG_ENTITY, 0},         {"&Alpha;", 0, 0, -1},
      {"&oelig;", 1, QVTAG_ENTITY, 1},         {"&OMS;", 1, QVTAG_ABBREV, 0},
      {"&IV;", 1, QVTAG_ABBREV, 1},            {"&#233;", 1, QVTAG_NUMERIC, 233},
      {"&#0;", 0, 0, -1},                      {"&#12", 0, 0, -1},
      {"&unknown;", 0, 0, -1},                 {"<FONT STYLE=\"#DEFAULT\">", 1, QVTAG_DEFAULT, -1},
      {"<FONT SIZE=3>", 1, QVTAG_FONT, -1},    {"</font>", 1, QVTAG_FONT_END, -1},
      {"<IMG SRC=\"a.bmp\">", 1, QVTAG_IMG, -1}, {"<A HREF=\"1\">", 1, QVTAG_LINK, -1},
      {"</A>", 1, QVTAG_A_END, -1},            {"<TABLE>", 1, QVTAG_TABLE, -1},
      {"</TABLE>", 1, QVTAG_TABLE_END, -1},    {"<TR>", 1, QVTAG_TR, -1},
      {"</TR>", 1, QVTAG_TR_END, -1},          {"<TD>", 1, QVTAG_TD, -1},
      {"</TD>", 1, QVTAG_TD_END, -1},          {"<SPAN STYLE=\"\">", 1, QVTAG_SPAN, -1},
      {"</SPAN>", 1, QVTAG_SPAN_END, -1},      {"<ESP=5>", 1, QVTAG_ESP, -1},
      {"<FLASH SRC=\"a.swf\">", 1, QVTAG_FLASH, -1}, {"<DIV ALIGN=LEFT>", 1, QVTAG_DIV, -1},
      {"</DIV>", 1, QVTAG_DIV_END, -1},        {"<A NAME=\"n\">", 1, QVTAG_ANCHOR, -1},
      {"<HR>", 1, QVTAG_HR, -1},               {"<BULLE=\"b\">", 1, QVTAG_BULLE, -1},
      {"</BULLE>", 1, QVTAG_BULLE_END, -1},    {"<UNKNOWN>", 0, 0, -1},
      {"< B>", 0, 0, -1},                      {"x<B>", 0, 0, -1},
      // Tag names match in any case; only ASCII letters fold.
      {"<table>", 1, QVTAG_TABLE, -1},         {"<tAbLe BORDER=1>", 1, QVTAG_TABLE, -1},
      {"<bulle=\"b\">", 1, QVTAG_BULLE, -1},   {"<a href=\"1\">", 1, QVTAG_LINK, -1},
      {"<\xE2>", 0, 0, -1},                    {"<TAB", 0, 0, -1},
  };
  // Each markup alone, where the text ends within a few characters of the
  // tag, and followed by a long text (names are compared differently then).
  for (const auto& c : cases) {
    // The suffix starts with a space and holds no ">" or ";", so unfinished rows stay unfinished:
    // "<TAB" becomes "<TAB and then a long text" and must still be refused.
    for (const std::string& markup : {std::string(c.markup), std::string(c.markup) + " and then a long text"}) {
      auto e = Engine(markup.c_str());
      // No row expects index 99, so a recognised tag whose index is left unwritten fails the
      // comparison.
      int index = 99;
      WORD kind = 99;
      EXPECT_EQ(e->ParseTagAt(0, &index, &kind), c.recognised) << markup;
      if (c.recognised) {
        EXPECT_EQ(kind, c.kind) << markup;
        EXPECT_EQ(index, c.index) << markup;
      }
      // Recognition may only look. The readers start from m_nPos, so moving it here would make
      // them miss the start of the tag.
      EXPECT_EQ(e->m_nPos, 0) << markup;
    }
  }
}

// endPos is the offset just past ">", for example 13 for "<FONT SIZE=5>". COLORREF keeps red in
// its low byte, so "#0a0B0c" is expected as 0x0C0B0A. A short colour is filled with zeros on the
// right: "#a0b" reads as A0, B0, 00 and gives 0x00B0A0.
struct FontCase {
  const char* markup;
  int status;
  const char* face;
  int size;
  COLORREF color;
  int endPos;  // -1: unchanged
};

// SIZE is an entry number, not a height: 2, 3 and 5 give 10, 12 and 16, and the out-of-range 9
// gives 12. A face read from FACE is upper-cased, accented letters included (\xE9 becomes \xC9).
// Bad colour digits give black and the tag still succeeds, but a missing closing quote or ">"
// fails it.
TEST_F(ParserTest, FontTagPushesFaceSizeAndColour) {
  const FontCase cases[] = {
      {"<FONT SIZE=5>", 0, "News Gothic MT", 16, 0, 13},
      {"<FONT SIZE=9>", 0, "News Gothic MT", 12, 0, 13},
      {"<FONT SIZE=\"2\" COLOR=\"#FF0000\">", 0, "News Gothic MT", 10, 0x0000FF, 31},
      {"<font face=\"Arial\">", 0, "ARIAL", 12, 0, 19},
      {"<font size=\"3\" color=\"#a0b\" face=\"Times New Roman\">", 0, "TIMES NEW ROMAN", 12, 0x00B0A0, 51},
      {"<FONT FACE=\"\xE9t\xE9\" SIZE=2 >", 0, "\xC9T\xC9", 10, 0, 25},
      // Each attribute is read where it first appears, even inside another's value.
      {"<FONT FACE=\"SIZE=5\" SIZE=2>", 0, "SIZE=5", 16, 0, 27},
      {"<FONT SIZE=+2>", 0, "News Gothic MT", 10, 0, 14},
      {"<FONT COLOR=\"#0a0B0c\">", 0, "News Gothic MT", 12, 0x0C0B0A, 22},
      {"<FONT COLOR=\"#GG0000\">", 0, "News Gothic MT", 12, 0, 22},
      {"<FONT FACE=\"Arial SIZE=3>", 13, nullptr, 0, 0, -1},
      {"<FONT COLOR=\"#00FF00>", 13, nullptr, 0, 0, -1},
      {"<FONT SIZE=\"3>", 13, nullptr, 0, 0, -1},
      {"<FONT SIZE=4", 13, nullptr, 0, 0, -1},
  };
  for (const auto& c : cases) {
    auto e = Engine(c.markup);
    CQVTextFormat f = e->m_fmtBase;
    // Rows without SIZE expect 12 because of this line. With the base size left on the stack they
    // would repeat that size instead.
    f.m_arrSize.RemoveAll();  // an empty size stack falls back to entry 3
    e->m_nPos = 0;
    EXPECT_EQ(e->ParseFontTag(f), c.status) << c.markup;
    if (c.status == 0) {
      EXPECT_STREQ(static_cast<LPCSTR>(f.m_arrFace[f.m_arrFace.GetSize() - 1]), c.face) << c.markup;
      EXPECT_EQ(f.m_arrSize[f.m_arrSize.GetSize() - 1], c.size) << c.markup;
      EXPECT_EQ(f.m_arrColor[f.m_arrColor.GetSize() - 1], c.color) << c.markup;
      EXPECT_EQ(e->m_nPos, c.endPos) << c.markup;
    } else {
      // A failed tag must leave no half-read state: the position stays on the tag, and the face
      // stack still holds the base face alone.
      EXPECT_EQ(e->m_nPos, 0) << c.markup;
      EXPECT_EQ(f.m_arrFace.GetSize(), 1) << c.markup;
    }
  }
}

// The first two faces differ only in case and must both give "ARIAL". The third begins with the
// face read before it, so comparing only the shorter length would wrongly give "ARIAL" again.
TEST_F(ParserTest, EachFontTagGivesItsOwnFace) {
  // The face read last is kept by the engine: the next tag still gets its own.
  auto e = Engine("<FONT FACE=\"Arial\"><FONT FACE=\"arial\"><FONT FACE=\"Arial Black\">");
  CQVTextFormat f = e->m_fmtBase;
  for (const char* face : {"ARIAL", "ARIAL", "ARIAL BLACK"}) {
    ASSERT_EQ(e->ParseFontTag(f), 0);
    EXPECT_STREQ(static_cast<LPCSTR>(f.m_arrFace[f.m_arrFace.GetSize() - 1]), face);
  }
  // m_nPos is never reset in the loop, so this holds only if each call stopped exactly past its
  // own ">".
  EXPECT_EQ(e->m_nPos, e->m_nTextLen);
}

// With nothing to read, the values on top must stay as they were. The face also keeps its mixed
// case, because only a face read from the markup is upper-cased.
TEST_F(ParserTest, FontWithoutAttributesRepeatsTheCurrentValues) {
  auto e = Engine("<FONT >");
  CQVTextFormat f = e->m_fmtBase;
  f.m_arrFace.Add("Courier New");
  f.m_arrSize.Add(18);
  f.m_arrColor.Add(0x112233);
  ASSERT_EQ(e->ParseFontTag(f), 0);
  EXPECT_STREQ(static_cast<LPCSTR>(f.m_arrFace[f.m_arrFace.GetSize() - 1]), "Courier New");
  EXPECT_EQ(f.m_arrSize[f.m_arrSize.GetSize() - 1], 18);
  EXPECT_EQ(f.m_arrColor[f.m_arrColor.GetSize() - 1], 0x112233u);
}

// On failure endPos shows how far the reader got. A missing ">" is noticed before anything is
// consumed (0), while later errors leave the position inside the tag: 5 is just after "<IMG ", 16
// just after the closing quote of the path. This differs from ParseFontTag, which restores the
// position.
struct ReaderCase {
  const char* markup;
  int status;
  int endPos;
};

TEST_F(ParserTest, PictureReaders) {
  const ReaderCase cases[] = {
      {"<IMG SRC=\"p.bmp\" WIDTH=30 HEIGHT=40>", 0, 36},
      {"<IMG SRC=\"p.bmp\">", 0, 17},
      {"<IMG SRC=\"p.bmp\" WIDTH=30 >", 13, 16},  // no HEIGHT after WIDTH
      {"<IMG src=p.bmp>", 13, 5},                 // keyword read, no quote
      {"<IMG SRC=\"p.bmp", 13, 0},                // no ">" at all
  };
  for (const auto& c : cases) {
    auto e = Engine(c.markup);
    char* path = nullptr;
    int h = 0, w = 0;
    EXPECT_EQ(e->ParseImgTag(&path, &h, &w), c.status) << c.markup;
    EXPECT_EQ(e->m_nPos, c.endPos) << c.markup;
    if (c.status == 0) {
      // A relative SRC is resolved against the engine's data folder.
      EXPECT_STREQ(path, "C:\\engine\\p.bmp");
      if (std::strstr(c.markup, "WIDTH")) {
        EXPECT_EQ(w, 30);
        EXPECT_EQ(h, 40);
      } else {
        EXPECT_EQ(w, 20);  // no default picture in the fixture: 20 by 20
        EXPECT_EQ(h, 20);
      }
    }
    // The caller owns the path buffer and frees it with delete[]. It starts as null, so a row that
    // fails before writing it frees nothing.
    delete[] path;
  }
  auto e = Engine("<FLASH SRC=\"anim/x.swf\">");
  char* path = nullptr;
  int h, w;
  ASSERT_EQ(e->ParseFlashTag(&path, &h, &w), 0);
  // The reader returns the poster picture, not the movie: .swf is replaced by .jpg, and the
  // forward slash in the source is kept.
  EXPECT_STREQ(path, "C:\\engine\\anim/x.jpg");
  delete[] path;
}

TEST_F(ParserTest, LinkAnchorAndBubbleReaders) {
  {
    auto e = Engine("<A HREF=\"123\">text</A>");
    EXPECT_EQ(e->ParseLinkTag(), 0);
    EXPECT_EQ(e->m_nPos, 14);
    ASSERT_NE(e->m_pCurLink, nullptr);
  }
  {
    // The reader looks ahead for "</A>" and refuses the tag without moving when there is none, so
    // no zone is opened that could never be closed.
    auto e = Engine("<A HREF=\"123\">text without end");
    EXPECT_EQ(e->ParseLinkTag(), 13);
    EXPECT_EQ(e->m_nPos, 0);
  }
  {
    auto e = Engine("<A HREF=\"\">x</A>");
    EXPECT_EQ(e->ParseLinkTag(), 0);
    EXPECT_EQ(e->m_pCurLink, nullptr);  // an empty target opens no zone
  }
  {
    auto e = Engine("<A NAME=\"top\"></A>");
    CString name;
    EXPECT_EQ(e->ParseAnchorTag(name), 0);
    EXPECT_STREQ(static_cast<LPCSTR>(name), "top");
    EXPECT_EQ(e->m_nPos, 14);
  }
  {
    // The flag decides whether a bubble zone is opened: FALSE reads the tag and leaves
    // m_pCurBubble null, TRUE sets it. The position goes back to 0 in between so that both calls
    // read the same tag.
    auto e = Engine("<BULLE=\"help\">x</BULLE>");
    EXPECT_EQ(e->ParseBubbleTag(FALSE), 0);
    EXPECT_EQ(e->m_pCurBubble, nullptr);
    e->m_nPos = 0;
    EXPECT_EQ(e->ParseBubbleTag(TRUE), 0);
    ASSERT_NE(e->m_pCurBubble, nullptr);
    EXPECT_STREQ(static_cast<LPCSTR>(e->m_pCurBubble->GetText()), "help");
  }
  {
    auto e = Engine("<BULLE=\"help\">x");
    EXPECT_EQ(e->ParseBubbleTag(TRUE), 13);
    EXPECT_EQ(e->m_nPos, 0);
  }
}

TEST_F(ParserTest, SpanSpaceDivAndRuleReaders) {
  {
    auto e = Engine("<SPAN STYLE=\"Color: #FF0000\">");
    CQVTextFormat f = e->m_fmtBase;
    ASSERT_EQ(e->ReadSpanTag(f), 0);
    EXPECT_EQ(f.m_arrColor[f.m_arrColor.GetSize() - 1], 0x0000FFu);
    EXPECT_STREQ(static_cast<LPCSTR>(f.m_arrFace[f.m_arrFace.GetSize() - 1]), "News Gothic MT");
    EXPECT_EQ(e->m_nPos, e->m_nTextLen);
  }
  {
    // Unlike FACE in a FONT tag, a family given in a style keeps its case.
    auto e = Engine("<SPAN STYLE=\"Font-family: Times New Roman\">");
    CQVTextFormat f = e->m_fmtBase;
    ASSERT_EQ(e->ReadSpanTag(f), 0);
    EXPECT_STREQ(static_cast<LPCSTR>(f.m_arrFace[f.m_arrFace.GetSize() - 1]), "Times New Roman");
  }
  {
    // The number is used as the size directly, so 14 stays 14; it is not an entry number as in
    // "<FONT SIZE=3>".
    auto e = Engine("<SPAN STYLE=\"Font-Size: 14pt; \">");
    CQVTextFormat f = e->m_fmtBase;
    ASSERT_EQ(e->ReadSpanTag(f), 0);
    EXPECT_EQ(f.m_arrSize[f.m_arrSize.GetSize() - 1], 14);
  }
  {
    auto e = Engine("<SPAN STYLE=\"Font-Size: 14");
    CQVTextFormat f = e->m_fmtBase;
    EXPECT_EQ(e->ReadSpanTag(f), 13);
    EXPECT_EQ(e->m_nPos, 0);
  }
  const struct {
    const char* markup;
    int status;
    int width;
    int endPos;
  } spaces[] = {{"<ESP=20>", 0, 20, 8}, {"<ESP=-5>", 0, -5, 8}, {"<ESP=20", 13, 0, 0}};
  for (const auto& c : spaces) {
    auto e = Engine(c.markup);
    int w = 0;
    EXPECT_EQ(e->ReadSpaceTag(m_mem->dc(), &w), c.status) << c.markup;
    if (c.status == 0) {
      EXPECT_EQ(w, c.width) << c.markup;
    }
    EXPECT_EQ(e->m_nPos, c.endPos) << c.markup;
  }
  const struct {
    const char* markup;
    int status;
    int align;
  } divs[] = {{"<DIV ALIGN=CENTER>", 0, 1}, {"<DIV ALIGN=\"CENTER\">", 0, 1}, {"<DIV ALIGN=center>", 0, 1},
              {"<DIV ALIGN=RIGHT>", 0, 2},  {"<DIV ALIGN=JUSTIFY>", 13, -1}};
  for (const auto& c : divs) {
    auto e = Engine(c.markup);
    CQVTextFormat f = e->m_fmtBase;
    EXPECT_EQ(e->ReadDivTag(f), c.status) << c.markup;
    if (c.status == 0) {
      EXPECT_EQ(f.m_arrAlign[f.m_arrAlign.GetSize() - 1], c.align) << c.markup;
    } else {
      EXPECT_EQ(f.m_arrAlign.GetSize(), 1) << c.markup;
      // An unknown alignment pushes nothing but is still consumed, so reading can go on after the
      // tag. The other failing tags in this test leave the position at 0.
      EXPECT_EQ(e->m_nPos, e->m_nTextLen) << c.markup;  // past the tag
    }
  }
  {
    // SIZE is the thickness and WIDTH the length. cr starts at 1, so the 0 expected below proves
    // that a missing COLOR is written as black.
    auto e = Engine("<HR SIZE=3 WIDTH=100>");
    COLORREF cr = 1;
    int t = 0, l = 0;
    ASSERT_EQ(e->ReadRuleTag(&cr, &t, &l), 0);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(l, 100);
    EXPECT_EQ(cr, 0u);
    EXPECT_EQ(e->m_nPos, e->m_nTextLen);
  }
  {
    // With only COLOR given, the thickness defaults to 2 and the length to 25.
    auto e = Engine("<HR COLOR=\"#0000FF\">");
    COLORREF cr = 0;
    int t = 0, l = 0;
    ASSERT_EQ(e->ReadRuleTag(&cr, &t, &l), 0);
    EXPECT_EQ(cr, 0xFF0000u);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(l, 25);
  }
  {
    // ParseTagAt recognises a bare "<HR>", but the reader refuses it because it has no attribute
    // to read. The outputs are left uninitialised here, so they are not looked at.
    auto e = Engine("<HR>");
    COLORREF cr;
    int t, l;
    EXPECT_EQ(e->ReadRuleTag(&cr, &t, &l), 13);
    EXPECT_EQ(e->m_nPos, 0);
  }
}

// The free width is 300 - 100 = 200. Alignment 1 shifts by half of it, 100, and alignment 2 by all
// of it. An empty stack means no shift.
TEST_F(ParserTest, AlignShift) {
  auto e = Engine("x");
  e->m_nMaxX = 300;
  CQVTextFormat f;
  f.m_arrAlign.Add(1);
  EXPECT_EQ(e->GetAlignShift(f, 100), 100);
  f.m_arrAlign.Add(2);
  EXPECT_EQ(e->GetAlignShift(f, 100), 200);
  f.m_arrAlign.RemoveAll();
  EXPECT_EQ(e->GetAlignShift(f, 100), 0);
}

// One format object serves all four seeks, so SeekFormat must rebuild it from the start of the
// text and not add to what the last call left; otherwise the bold count at "z" would exceed 1.
TEST_F(ParserTest, ReplayGivesTheStacksAtAPosition) {
  const char* markup = "<B><FONT COLOR=\"#FF0000\">red <SUP>x</SUP><I>i</FONT> <FONT STYLE=\"#DEFAULT\">base</FONT>z";
  auto e = Engine(markup);
  CQVTextFormat f;
  int page = -1;
  int red = static_cast<int>(std::strstr(markup, "red") - markup);
  e->SeekFormat(m_mem->dc(), red, f, &page);
  EXPECT_EQ(f.m_nBold, 1);
  EXPECT_EQ(f.m_arrColor[f.m_arrColor.GetSize() - 1], 0x0000FFu);
  int x = static_cast<int>(std::strstr(markup, "x<") - markup);
  e->SeekFormat(m_mem->dc(), x, f, &page);
  EXPECT_EQ(f.m_arrScript.GetSize(), 1);
  int base = static_cast<int>(std::strstr(markup, "base") - markup);
  e->SeekFormat(m_mem->dc(), base, f, &page);
  EXPECT_EQ(f.m_nBold, 0);  // the default block shows the base format
  EXPECT_EQ(f.m_nItalic, 0);
  int z = static_cast<int>(std::strstr(markup, "z") - markup);
  e->SeekFormat(m_mem->dc(), z, f, &page);
  EXPECT_EQ(f.m_nBold, 1);  // and the format before it returns
  EXPECT_EQ(f.m_nItalic, 1);
  // The red pushed by the first FONT was popped by its own end tag, while the <I> opened inside
  // that block stays in force.
  EXPECT_EQ(f.m_arrColor.GetSize(), 1);
}

}  // namespace
}  // namespace qv::textengine::test
