// Plain text from markup, whole-word positions and the selected text.

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace qv::textengine::test {
namespace {

// Each test runs a piece of markup through the engine and compares the result with expected bytes,
// offsets or return codes, where 0 means a result was produced and 1 that there was none. The
// conversion and selection tests build an engine, while the two word searches are static calls
// that need none. Offsets count characters of the raw markup, so tags and entities take up their
// full written length. Strings handed back as BSTR belong to the test, which frees them.
class PlainTextTest : public EngineTest {
 protected:
  std::string Plain(CQVTextEngine& e, const char* markup) {
    // The call replaces the string behind the pointer, so what is freed below is whatever b holds
    // afterwards.
    BSTR b = CString(markup).AllocSysString();
    EXPECT_EQ(e.MarkupToPlainText(&b), 0) << markup;
    std::string r = static_cast<LPCSTR>(CString(b));
    SysFreeString(b);
    return r;
  }
};

TEST_F(PlainTextTest, MarkupBecomesText) {
  // Catalogue: &alpha; (Symbol, 0x61), &oelig; (News Gothic MT, 0x9C),
  // &schwa; (no character), &times; (Symbol, 0xB4), &big; (Arial, 0x42).
  auto chars = DefaultChars();
  // These extra entries pin special results: a plain space, three dots and "C", where &alpha; from
  // the same Symbol font gives only its first letter.
  chars.push_back({"nbsp", 0xA0, "News Gothic MT", 0});
  chars.push_back({"hellip", 0x85, "Symbol", 2});
  chars.push_back({"ensC", 0x43, "Symbol", 2});
  WriteCatalogues(chars, DefaultAbbrevs());
  auto e = MakeEngine("engine text", 0, 0, 300, 200, true);
  struct Case {
    const char* markup;
    const char* text;
  } cases[] = {
      {"A<BR>B", "A\nB"},
      {"<B>gras</B> et <I>italique</I>", "gras et italique"},
      {"c&oelig;ur", "c\x9Cur"},
      {"&alpha; &times; &big;", "a t b"},  // the first letter of the name
      {"a&schwa;b", "ab"},
      {"x&nbsp;y&hellip;&ensC;", "x y...C"},
      {"&inconnu; & reste", "&inconnu; & reste"},
      {"&OMS; et &IV;", "Organisation mondiale de la santé et intraveineux"},
      {"&#65;&#256;&#66;", "AB"},
      {"<A HREF=\"x.htm\">lien</A> <A NAME=\"n\">ancre</A>", "lien ancre"},
      {"<FONT SIZE=3>t</FONT><SPAN STYLE=\"Color: #FF0000\">s</SPAN>", "ts"},
      {"a<IMG SRC=\"p.bmp\">b<FLASH SRC=\"f.swf\">c<HR SIZE=3 WIDTH=40>d", "abcd"},
      {"<BULLE=\"bulle\">mot</BULLE>", "mot"},
      {"<INCONNU attr>texte</INCONNU>", "texte"},
      {"a < b et <3", "a < b et <3"},
      {"<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TABLE>",
       "a\tb\t\nc\td\t\n"},
      {"debut <INCOMPLET", "debut <INCOMPLET"},
      {"<A HREF=\"x.htm\">sans fin", "A HREF=\"x.htm\">sans fin"},
  };
  // One engine serves all the cases, so a conversion that left its markup behind would show in the
  // next case or in the GetText check.
  for (const Case& c : cases) EXPECT_EQ(Plain(*e, c.markup), c.text) << c.markup;
  // The engine's own text is put back.
  EXPECT_EQ(e->GetText(), "engine text");
  BSTR empty = nullptr;
  EXPECT_EQ(e->MarkupToPlainText(&empty), 1);
  EXPECT_EQ(empty, nullptr);
}

TEST_F(PlainTextTest, OelMapsToItsByteAndAnEntityMissingFromTheCatalogueStays) {
  auto e = MakeEngine("x", 0, 0, 300, 200, true);
  EXPECT_EQ(Plain(*e, "c&oelig;ur"), "c\x9Cur");
  EXPECT_EQ(Plain(*e, "&eacute;"), "&eacute;");
}

TEST_F(PlainTextTest, PageModeKeepsTheTableTagAsText) {
  // Without the last argument the table tag loses only its "<", yet cells and rows still end in a
  // tab and a newline.
  auto e = MakeEngine("x", 0, 0, 300, 200);
  EXPECT_EQ(Plain(*e, "<TABLE BORDER=1><TR><TD>a</TD></TR></TABLE>"), "TABLE BORDER=1>a\t\n");
}

// "coeurs" at 7 is no match for "coeur". In the third text the word at 7 is tied to "a" and "b" by
// &nbsp;, so only 20 counts; with no letter beyond the &nbsp;, the word at 6 does.
TEST_F(PlainTextTest, WholeWordPositions) {
  struct Case {
    const char* text;
    const char* word;
    std::vector<DWORD> positions;
  } cases[] = {
      {"coeur, coeurs et coeur.", "coeur", {0, 17}},
      {"le coeur bat; coeur", "coeur", {3, 14}},
      {"a&nbsp;coeur&nbsp;b coeur", "coeur", {20}},
      {"&nbsp;coeur&nbsp; x", "coeur", {6}},
      {"<B>coeur</B>", "coeur", {3}},
      {"sang sang", "sang", {0, 5}},
      {"rien", "coeur", {}},
  };
  for (const Case& c : cases) {
    // A new array for each case keeps earlier positions out of the comparison.
    CDWordArray found;
    EXPECT_EQ(CQVTextEngine::FindWordPositions(c.text, c.word, &found), 0);
    std::vector<DWORD> got(found.GetData(), found.GetData() + found.GetSize());
    EXPECT_EQ(got, c.positions) << c.text;
  }
  CDWordArray found;
  EXPECT_EQ(CQVTextEngine::FindWordPositions("", "a", &found), 1);
  EXPECT_EQ(CQVTextEngine::FindWordPositions("a", "", &found), 1);
  EXPECT_EQ(CQVTextEngine::FindWordPositions("a", "a", nullptr), 1);
}

TEST_F(PlainTextTest, EveryPositionOfAWordGivesTheWord) {
  const char text[] = "Le c&oelig;ur (bat) vite, tr\xE8s vite.";
  const struct {
    int first, last;
    const char* word;
  } words[] = {{0, 1, "Le"}, {3, 12, "c&oelig;ur"}, {15, 17, "bat"}, {20, 23, "vite"}, {26, 29, "tr\xE8s"}};
  for (const auto& w : words)
    for (int p = w.first; p <= w.last; ++p) {
      CString got;
      // GetWordAt writes the word's start back, so it gets a copy: from 7, inside the entity, it
      // returns 3, which would upset the loop counter.
      int pos = p;
      CQVTextEngine::GetWordAt(got, text, &pos);
      EXPECT_EQ(got, w.word) << p;
      EXPECT_EQ(pos, w.first) << p;
    }
}

TEST_F(PlainTextTest, SelectedText) {
  auto e = MakeEngine("le c&oelig;ur <B>bat</B> vite", 0, 0, 300, 200, true);
  BSTR b = nullptr;
  EXPECT_EQ(e->GetSelectedText(&b, 0), 1);
  EXPECT_EQ(b, nullptr);
  // The end is exclusive and the ";" is dropped, so 10 to 24 yields characters 11 to 23.
  e->SetSelectionStart(10);  // the ";" closing the entity
  e->SetSelectionEnd(24);
  ASSERT_EQ(e->GetSelectedText(&b, 0), 0);
  EXPECT_EQ(CString(b), "ur <B>bat</B>");
  SysFreeString(b);
  // With 1 as second argument the same range comes back without its tags.
  ASSERT_EQ(e->GetSelectedText(&b, 1), 0);
  EXPECT_EQ(CString(b), "ur bat");
  SysFreeString(b);
  e->SetSelectionStart(5);
  e->SetSelectionEnd(0);  // a moving end at 0 gives nothing
  EXPECT_EQ(e->GetSelectedText(&b, 0), 1);
  e->SetSelectionStart(10);
  e->SetSelectionEnd(11);  // only the ";"
  EXPECT_EQ(e->GetSelectedText(&b, 0), 1);
}

}  // namespace
}  // namespace qv::textengine::test
