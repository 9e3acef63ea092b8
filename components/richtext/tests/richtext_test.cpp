// The rich-text control stand-in: HTML read into its document, RTF written
// and read back, and the control driven through its dispatch ids as the
// viewer drives it (a hosted control created by class id, the JPEG filter
// loaded or not).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RichHtmlReader.h"
#include "RichPicture.h"
#include "RichRtfReader.h"
#include "RichRtfWriter.h"
#include "richtext/QVRichTextIds.h"
#include "rtf_checks.h"

namespace {

using namespace qv::richtext;

std::string Rtf(const char* html) {
  RichDocument doc;
  ReadHtml(html, doc);
  return WriteRtf(doc);
}

void ExpectWellFormed(const std::string& rtf) { EXPECT_EQ(qv::richtext::test::RtfFault(rtf), "") << rtf; }

TEST(RichText, FormatsBecomeControlWords) {
  const std::string rtf = Rtf(
      "<B>Bold</B> <I>it</I> <U>und</U> x<SUP>2</SUP> H<SUB>2</SUB>O <FONT FACE=\"Courier New\" SIZE=5 "
      "COLOR=\"#FF0000\">red</FONT>");
  ExpectWellFormed(rtf);
  EXPECT_NE(rtf.find("\\b Bold"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\i  it"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\ul  und"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\up6 2"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\sub 2"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("Courier New;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\fs36"), std::string::npos) << rtf;
}

TEST(RichText, TextIsEscaped) {
  const std::string rtf = Rtf("a{b}c\\d &eacute;t&eacute; &#945; &euro; &lt;&amp;&gt; &bogus; 1 < 2");
  ExpectWellFormed(rtf);
  EXPECT_NE(rtf.find("a\\{b\\}c\\\\d \\'e9t\\'e9 \\u945? \\'80 <&> &bogus; 1 < 2"), std::string::npos) << rtf;
}

TEST(RichText, ParagraphsAlignmentAndBreaks) {
  const std::string rtf = Rtf("one<BR>two<P>three<DIV ALIGN=RIGHT>right</DIV><CENTER>mid</CENTER>end");
  ExpectWellFormed(rtf);
  EXPECT_NE(rtf.find("one\\line two\\par"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\pard\\qr right\\par"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("right\\par"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\pard\\qc "), std::string::npos) << rtf;
}

TEST(RichText, TablesKeepTheirCellsAndWidths) {
  const std::string rtf = Rtf(
      "<TABLE><TR><TD WIDTH=\"8\">h1</TD><TD WIDTH=\"300\">h2</TD></TR><TR><TD>a</TD><TD>b</TD></TR>"
      "<TR><TD>only</TD></TR></TABLE>after");
  ExpectWellFormed(rtf);
  EXPECT_NE(rtf.find("\\trowd\\trgaph108\\cellx120\\cellx4620"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("h1\\cell \\pard\\intbl h2\\cell \\row"), std::string::npos) << rtf;
  // A row with fewer cells has its own cell count.
  EXPECT_NE(rtf.find("\\cellx120\r\n\\pard\\intbl only\\cell \\row"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("after\\par"), std::string::npos) << rtf;
}

TEST(RichText, RtfReadsBackToTheSameRtf) {
  RichDocument doc;
  ReadHtml(
      "<B>Titre</B> &eacute;<SUP>2</SUP><SUB>x</SUB><BR><FONT COLOR=#00FF00 FACE=Arial>vert</FONT>"
      "<P><TABLE><TR><TD WIDTH=40>a&#945;</TD><TD>b{}\\</TD></TR></TABLE><CENTER>c</CENTER>",
      doc);
  unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                         0,    0,   0,   3,   0,    0,    0,    2,    8, 2, 0, 0,  0};
  Picture picture;
  ASSERT_TRUE(MakePicture(png, sizeof png, 125, 125, picture));
  doc.InsertPicture(3, picture);
  const std::string first = WriteRtf(doc);
  ExpectWellFormed(first);
  EXPECT_NE(first.find("{\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30\\picscalex125\\picscaley125"),
            std::string::npos);
  RichDocument again;
  ASSERT_TRUE(ReadRtf(first, again));
  EXPECT_EQ(WriteRtf(again), first);
  EXPECT_EQ(again.Text(0, again.Length()), doc.Text(0, doc.Length()));
}

TEST(RichText, BrokenRtfIsRefused) {
  RichDocument doc;
  for (const char* bad : {"", "plain text", "{\\rtf1 unbalanced", "}{\\rtf1 }"}) {
    EXPECT_FALSE(ReadRtf(bad, doc)) << bad;
    EXPECT_EQ(doc.Length(), 0u);
  }
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 5000; ++i) deep += "{";
  EXPECT_FALSE(ReadRtf(deep, doc));
}

TEST(RichText, FindSelectAndReplace) {
  RichDocument doc;
  ReadHtml("avant |IMG src=\"a.gif\"| apr&egrave;s |img SRC=\"b.jpg\"|", doc);
  const std::u16string text = doc.Text(0, doc.Length());
  long first = doc.Find(u"|IMG", 0, false);
  ASSERT_EQ(first, 6);
  long second = doc.Find(u"|IMG", static_cast<size_t>(first) + 1, false);
  ASSERT_GT(second, first);
  EXPECT_EQ(doc.Find(u"|IMG", static_cast<size_t>(first) + 1, true), -1);
  doc.Erase(static_cast<size_t>(first), 17);
  EXPECT_EQ(doc.Text(0, 12), u"avant  apr\u00e8s");
}

// Edits anywhere, in any order (the gap they leave moving back and forth
// and growing), keep the document equal to the same edits made on a plain
// string, and what is written after them is the edited text.
TEST(RichText, EditsAnywhereKeepTheText) {
  RichDocument doc;
  ReadHtml("<B>abcdefghij</B>klmnopqrstuvwxyz", doc);
  std::u16string model = doc.Text(0, doc.Length());
  unsigned seed = 12345;
  auto next = [&seed](size_t bound) {
    seed = seed * 1103515245u + 12345u;
    return bound ? (seed >> 8) % bound : 0;
  };
  for (int step = 0; step < 400; ++step) {
    const size_t at = next(model.size() + 1);
    switch (next(3)) {
      case 0: {
        const size_t count = next(6);
        doc.Erase(at, count);
        model.erase(std::min(at, model.size()), count);
        break;
      }
      case 1: {
        std::u16string text(next(40) + 1, static_cast<char16_t>(u'A' + next(26)));
        doc.InsertText(at, text);
        model.insert(std::min(at, model.size()), text);
        break;
      }
      default: {
        doc.InsertPicture(at, Picture{});
        model.insert(std::min(at, model.size()), 1, char16_t(0xFFFC));
        break;
      }
    }
    ASSERT_EQ(doc.Length(), model.size()) << "step " << step;
    ASSERT_EQ(doc.Text(0, doc.Length()), model) << "step " << step;
  }
  const long found = doc.Find(model.substr(model.size() / 2, 5), 0, true);
  ASSERT_GE(found, 0);
  EXPECT_EQ(doc.Text(static_cast<size_t>(found), 5), model.substr(model.size() / 2, 5));
  // The writer sees the edited text: read back, its letters are the same.
  RichDocument again;
  ASSERT_TRUE(ReadRtf(WriteRtf(doc), again));
  auto letters = [](const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text)
      if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) out.push_back(c);
    return out;
  };
  EXPECT_EQ(letters(again.Text(0, again.Length())), letters(model));
}

// Long text is read and written by runs: spaces collapse, controls drop, a
// '<' that opens no tag and cp1252 letters stay text, and a long run is cut
// into lines cut only once they are over 200 characters, after a whole
// character (here at most the 4 of a cp1252 escape).
TEST(RichText, LongRunsKeepTheirTextAndLineCuts) {
  std::string html = "<B>x</B> ";
  std::u16string expected = u"x";
  for (int i = 0; i < 300; ++i) {
    html += "word\x01  \xe9t\xe9 1<2 ";
    expected += u" word \u00e9t\u00e9 1<2";
  }
  html += "<I>end</I>";
  expected += u" end";
  RichDocument doc;
  ReadHtml(html, doc);
  EXPECT_EQ(doc.Text(0, doc.Length()), expected);
  const std::string rtf = WriteRtf(doc);
  ExpectWellFormed(rtf);
  RichDocument again;
  ASSERT_TRUE(ReadRtf(rtf, again));
  EXPECT_EQ(again.Text(0, again.Length()), expected + u"\n");
  // The lines of the long plain part, but its last.
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = rtf.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(rtf.substr(at, end - at));
  size_t full = 0;
  for (const std::string& line : lines) {
    if (line.find("word") == std::string::npos || line.find("end") != std::string::npos) continue;
    EXPECT_GE(line.size(), 201u) << line;
    EXPECT_LE(line.size(), 204u) << line;
    ++full;
  }
  EXPECT_GT(full, 20u);
}

// A search finds the same places as in the plain text, also across the gap
// an edit leaves.
TEST(RichText, FindAcrossTheGap) {
  RichDocument doc;
  ReadHtml("abc|IMG one| def |img two| ghi |IMG three|", doc);
  doc.Erase(10, 3);
  std::u16string model = doc.Text(0, doc.Length());
  for (bool matchCase : {false, true}) {
    for (const std::u16string needle : {u"|IMG", u"|", u"t| d", u"e| "}) {
      for (size_t from = 0; from < model.size(); ++from) {
        std::u16string hay = model, n = needle;
        if (!matchCase)
          for (std::u16string* t : {&hay, &n})
            for (char16_t& c : *t) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        const size_t at = hay.find(n, from);
        EXPECT_EQ(doc.Find(needle, from, matchCase), at == std::u16string::npos ? -1 : static_cast<long>(at))
            << "from " << from;
      }
    }
  }
}

}  // namespace
