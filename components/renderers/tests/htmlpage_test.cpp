// Table pages: the HTML subset turned into engine markup, and the first
// table's cells for the "Csv" copy.

#include <gtest/gtest.h>

#include "QVHtmlPage.h"

namespace {

// Title, style and script go with all they contain, while an unsupported tag such as "blink" goes
// alone and leaves its text. Breaks stand between blocks, so the last paragraph or list item adds
// none.
TEST(HtmlPage, KeepsTheSubsetAndLeavesTheRestOut) {
  const struct {
    const char* html;
    const char* markup;
  } cases[] = {
      {"<html><head><title>T</title><style>p{}</style></head><body>Un <b>deux</b> trois</body></html>",
       "Un <B>deux</B> trois"},
      {"<P>a</P><P>b</P>", "a<BR>b"},
      {"a<br>b<BR/>c", "a<BR>b<BR>c"},
      {"<h1>Titre</h1>texte", "<FONT SIZE=\"5\"><B>Titre</B></FONT><BR>texte"},
      {"x <strong>y</strong> <em>z</em> <u>w</u> H<sub>2</sub>O", "x <B>y</B> <I>z</I> <U>w</U> H<SUB>2</SUB>O"},
      {"<ul><li>un<li>deux</ul>", "&middot;&nbsp;un<BR>&middot;&nbsp;deux"},
      {"<script>alert('x')</script>ok<!-- note -->", "ok"},
      {"a &amp; b &lt; c & d", "a &amp; b &lt; c &#38; d"},
      {"a < b", "a &#60; b"},
      {"  espaces \r\n  multiples  ", "espaces multiples"},
      {"<a href=\"x.htm\">lien</a> <img src=\"p.gif\"> <blink>fin</blink>", "lien fin"},
  };
  for (const auto& c : cases) {
    const QVHtmlPage page = ConvertHtmlPage(c.html);
    // References such as "&amp;" pass through unchanged, but a bare "&" or "<" becomes a numeric
    // reference so that the engine does not read it as the start of an entity or a tag.
    EXPECT_EQ(page.strMarkup, c.markup) << c.html;
  }
  EXPECT_EQ(ConvertHtmlPage("<title> Le  titre </title>x").strTitle, "Le titre");
}

TEST(HtmlPage, TablesKeepTheirStructureAndTheFirstTablesCells) {
  const QVHtmlPage page = ConvertHtmlPage(
      "<table border=2 width=\"300\"><caption>Doses</caption><tr><th>Âge</th><th colspan=2>Vaccin</th></tr>"
      "<tr><td rowspan=\"2\" width=50%>2 mois</td><td>DTP ; polio</td><td>"
      "<table><tr><td>nichée</td></tr></table></td></tr></table><table width=500><tr><td>autre</td></tr></table>");
  // Header cells become bold TD cells and the caption a bold line before the table. A width in
  // percent is left out, and a table without a border attribute gets BORDER=1.
  EXPECT_EQ(page.strMarkup,
            "<B>Doses</B><BR><TABLE BORDER=2 WIDTH=300><TR><TD><B>Âge</B></TD><TD COLSPAN=2><B>Vaccin</B></TD></TR>"
            "<TR><TD ROWSPAN=2>2 mois</TD><TD>DTP ; polio</TD><TD><TABLE BORDER=1><TR><TD>nichée</TD></TR></TABLE>"
            "</TD></TR></TABLE><TABLE BORDER=1 WIDTH=500><TR><TD>autre</TD></TR></TABLE>");
  // The widest table of the page counts, here the second one with 500 against 300.
  EXPECT_EQ(page.nTableWidth, 500);
  ASSERT_EQ(page.rows.size(), 2u);
  // A cell that spans two columns is still one entry, so the rows may differ in length.
  EXPECT_EQ(page.rows[0], (std::vector<CString>{"Âge", "Vaccin"}));
  // The nested table's text belongs to no cell of the first table's rows.
  EXPECT_EQ(page.rows[1], (std::vector<CString>{"2 mois", "DTP ; polio", ""}));
  // The semicolon separates cells, so the one inside "DTP ; polio" turns into a blank, which makes
  // three in a row. The empty third cell leaves the semicolon at the end of its line.
  EXPECT_EQ(CsvOfRows("Doses", page.rows), "Doses\n\nÂge;Vaccin\n2 mois;DTP   polio;\n");
}

TEST(HtmlPage, UnclosedAndStrayTagsDoNotBreakTheMarkup) {
  // A table left open is closed; a stray end tag adds nothing.
  EXPECT_EQ(ConvertHtmlPage("</table></td><table><tr><td>a").strMarkup, "<TABLE BORDER=1><TR><TD>a");
  EXPECT_EQ(ConvertHtmlPage("<table><tr><td>a</table>b").strMarkup, "<TABLE BORDER=1><TR><TD>a</TD></TABLE>b");
  // A tag cut off by the end of the page is kept as text, its "<" written as a reference.
  EXPECT_EQ(ConvertHtmlPage("texte <b").strMarkup, "texte &#60;b");
}

}  // namespace
