// Markers, attributes, tags and entities.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textutil/TextUtil.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength())); }

TEST(ExtractBetween, Cases) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    const char* expected;
  } cases[] = {
      {"<TITRE>X</TITRE><AUTEUR>Jean Dupont</AUTEUR><TEXTE>Bla</TEXTE>", "<AUTEUR>", "</AUTEUR>", "Jean Dupont"},
      {"<AUTEUR>Jean Dupont</AUTEUR><TEXTE>Bla</TEXTE>", "<TEXTE>", "</TEXTE>", "Bla"},
      // The end marker is found inside the start marker: nothing.
      {"<TEXTE>Bla</TEXTE>", "<TEXTE>", ">", ""},
      {"<TEXTE>Bla", "<TEXTE>", "</TEXTE>", ""},
      {"Bla</TEXTE>", "<TEXTE>", "</TEXTE>", ""},
      {"", "<A>", "</A>", ""},
      {"<A></A>", "<A>", "</A>", ""},
      // The end is searched from the start marker on, not from the text's start.
      {"</A><A>x</A>", "<A>", "</A>", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(ExtractBetween(c.text, c.start, c.end)), c.expected) << c.text << " " << c.start;
  }
}

TEST(CutBetween, TakesOutEveryLegendInOrder) {
  CString text =
      "Avant<LEGENDE-VIGNETTE>un</LEGENDE-VIGNETTE> milieu <LEGENDE-VIGNETTE>deux</LEGENDE-VIGNETTE>"
      "<LEGENDE-VIGNETTE>trois</LEGENDE-VIGNETTE> fin";
  std::vector<std::string> legends;
  for (;;) {
    CString legend = CutBetween(text, "<LEGENDE-VIGNETTE>", "</LEGENDE-VIGNETTE>");
    if (legend.IsEmpty()) break;
    legends.push_back(S(legend));
  }
  EXPECT_EQ(legends, (std::vector<std::string>{"un", "deux", "trois"}));
  EXPECT_EQ(S(text), "Avant milieu  fin");
}

TEST(CutBetween, LeavesTheTextWhenAMarkerIsMissing) {
  CString text = "a<L>b";
  EXPECT_EQ(S(CutBetween(text, "<L>", "</L>")), "");
  EXPECT_EQ(S(text), "a<L>b");
  EXPECT_EQ(S(CutBetween(text, "<X>", "b")), "");
  EXPECT_EQ(S(text), "a<L>b");
}

TEST(GetAttributeValue, Cases) {
  struct Case {
    const char* tag;
    const char* name;
    char open;
    char close;
    const char* expected;
  } cases[] = {
      {"<img src=\"photo.gif\" width=20>", "src=", '"', '"', "photo.gif"},
      {"<img src=  \"photo.gif\">", "src=", '"', '"', "photo.gif"},
      {"<img src=x\"photo.gif\">", "src=", '"', '"', ""},  // a letter before the quote
      {"<img width=20>", "src=", '"', '"', ""},
      {"<img src=\"photo.gif", "src=", '"', '"', ""},  // no closing quote
      // Without the opening delimiter: the text after the name up to the close.
      {"<a name=ancre;x>", "name=", '"', ';', "ancre"},
      {"<a name=(x)>", "name=", '(', ')', "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(GetAttributeValue(c.tag, c.name, c.open, c.close)), c.expected) << c.tag;
  }
}

TEST(StripTagsExcept, KeepsOnlyTheNamedTags) {
  struct Case {
    const char* text;
    const char* name;
    const char* expected;
  } cases[] = {
      // The outline's call: a removed tag, a word, <BR>, a word, an italic word.
      {"<TITRE>un<BR>deux<I>trois</I>", "BR>", "un<BR>deuxtrois"},
      {"<H2 niveau=1>Un<BR>Deux</BR>", "BR>", "Un<BR>Deux</BR>"},
      {"sans balise", "BR>", "sans balise"},
      {"avant<X>apres", "BR>", "avantapres"},  // the text before the first '<' stays
      {"<A>x<B", "BR>", "x"},                  // an unterminated last tag goes
      {"<A<B>>x", "BR>", "x"},                 // nesting is counted
      {"<A>x > y", "BR>", "x > y"},            // a '>' outside tags is text
      {"<A>x<br>y", "BR>", "xy"},              // case counts
  };
  for (const Case& c : cases) {
    CString text = c.text;
    StripTagsExcept(text, c.name);
    EXPECT_EQ(S(text), c.expected) << c.text;
  }
}

TEST(StripTags, RemovesTagsCountingNesting) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a<b>c</b>d", "acd"},
      {"a<b<c>>d", "ad"},
      {"a<b", "a"},
      {"x > y", "x > y"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    StripTags(text);
    EXPECT_EQ(S(text), c.expected) << c.text;
  }
}

TEST(StripNamedTags, RemovesTheNamedTagsAndTheirClosingTags) {
  CStringArray names;
  names.Add("FONT");
  names.Add("span");
  CString text = "<font color=red>a</font><FONTE>b</FONTE><SPAN>c</SPAN><FONT=2>d<FONT";
  StripNamedTags(text, names);
  EXPECT_EQ(S(text), "a<FONTE>b</FONTE>cd<FONT");
}

TEST(RemoveTagPairs, RemovesOpeningTagsAndTheirCloseTags) {
  CString text = "x<FONT color=red>y</FONT>z<FONT size=2>w</FONT>";
  RemoveTagPairs(text, "<FONT", "</FONT>");
  EXPECT_EQ(S(text), "xyzw");
  CString open = "a<FONT b";
  RemoveTagPairs(open, "<FONT", "</FONT>");
  EXPECT_EQ(S(open), "a<FONT b");
}

TEST(CollectBetween, AddsTheNonEmptyParts) {
  CStringArray out;
  CollectBetween("<a>1</a><a></a>x<a>2</a><a>3", "<a>", "</a>", out);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_EQ(S(out[0]), "1");
  EXPECT_EQ(S(out[1]), "2");
}

TEST(MarkupToPlain, TagsAndEntities) {
  struct Case {
    const char* markup;
    const char* expected;
  } cases[] = {
      {"<B>Caf&eacute;</B>", "Cafe"},
      {"a &amp; b &AMP; c", "a & b & c"},
      {"&oelig;uvre &OELIG;UVRE &Oelig;", "oeuvre OEUVRE O"},
      {"&aelig; &AELIG;", "ae AE"},
      {"&ensC;&ensd;&ENSN;&ensQ;&ensR;&ensZ;", "CDNQRZ"},
      {"a&nbsp;b&hellip;", "a b..."},
      {"&laquo;x&raquo; l&apos;a l&rsquo;b &breve;20&deg;C", "x la lb 20C"},
      {"AT&T et &", "AT&T et &"},  // a bare '&' is text
      {"&amp;lt;", "&lt;"},        // one pass: the '&' made here starts nothing
      {"<a<b>>c", "c"},
  };
  for (const Case& c : cases) {
    CString text = c.markup;
    MarkupToPlain(text);
    EXPECT_EQ(S(text), c.expected) << c.markup;
  }
}

TEST(MarkupToSearchKey, FoldsToAComparableKey) {
  struct Case {
    const char* markup;
    const char* expected;
  } cases[] = {
      {"*<I>L'Été</I> (1990)", "lete1990"},
      {"Cœur/Âme-Ça; fin.", "coeuramecafin"},
      {"a&hellip;b", "ahb"},  // no ellipsis entity here: its first letter
  };
  for (const Case& c : cases) {
    CString text = c.markup;
    MarkupToSearchKey(text);
    EXPECT_EQ(S(text), c.expected) << c.markup;
  }
}

TEST(RemoveLineControls, RemovesLineControls) {
  CString text = "a\tb\r\nc\x85" "d";
  RemoveLineControls(text);
  EXPECT_EQ(S(text), "abcd");
}

TEST(Links, HrefValueAndLinkText) {
  CString tag = "<A HREF=\"Page.HTM\" TARGET=\"x\">";
  EXPECT_EQ(S(GetHrefValue(tag)), "page.htm");
  EXPECT_EQ(S(tag), "<a href=\"page.htm\" target=\"x\">");
  CString noHref = "<A NAME=\"x\">";
  EXPECT_EQ(S(GetHrefValue(noHref)), "");
  CString oneQuote = "<a href=\"x>";
  EXPECT_EQ(S(GetHrefValue(oneQuote)), "");
  EXPECT_EQ(S(GetLinkText("<a href=\"x\">Le Lien</A> suite")), "le lien");
  EXPECT_EQ(S(GetLinkText("<a name=\"x\">Le Lien</a>")), "");
  EXPECT_EQ(S(GetLinkText("<a href=\"x\">sans fin")), "");
}

}  // namespace
