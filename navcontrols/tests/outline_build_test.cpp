// The outline built from document markup: the tag set each text selects,
// and the entries (kind, anchor, stored markup) each text gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcontrols/CQVOutline.h"
#include "shell/common/QVConstants.h"
#include "resultlist_fixture.h"

namespace qv::navcontrols::test {
namespace {

// The markup a separator entry of kind 5 holds when it follows a title. In every title case below
// that entry carries the same anchor as the title before it.
const std::string kRule = "<HR SIZE=1 WIDTH=400 COLOR=\"#CCCCCC\">";
// The variant with a line break, expected where a heading of the chosen tag set has an empty
// title. In the "v8" case the separator takes the anchor "0" of the entry before it, and "v8"
// itself appears nowhere.
const std::string kRuleLine = kRule + "<BR>";

// One entry as "kind|anchor|markup".
std::string Entry(int kind, const std::string& anchor, const std::string& markup) {
  // One string per entry lets a plain vector comparison check kind, anchor and markup together and
  // print readable differences: kind 3, anchor "x1" and markup "Valves" give "3|x1|Valves".
  return std::to_string(kind) + "|" + anchor + "|" + markup;
}
// Spacers share kind 5 with the rules, so only the markup tells them apart. They are expected
// before each level-1 heading and before each kind 0 entry except one at index 0.
const std::string kSpacer = Entry(5, "0", "<BR>");

// Flattens the outline in index order, so a comparison with the result also checks the order and
// number of entries.
std::vector<std::string> Entries(const CQVOutline& outline) {
  std::vector<std::string> out;
  for (int i = 0; i < outline.GetItemCount(); ++i) {
    const CQVOutlineItem* item = outline.GetItem(i);
    CString markup;
    item->GetMarkup(markup);
    out.push_back(Entry(item->GetKind(), std::string(item->GetAnchor()), std::string(markup)));
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a vector.
    EXPECT_EQ(item->m_nInset, 2) << i;
  }
  return out;
}

struct BuildCase {
  const char* name;
  const char* text;
  // Sets 0 and 1 share "CONTRIBUTION", so this field cannot tell them apart; the entries do,
  // through the level-2 tag each set recognises.
  const char* level1;  // the level-1 tag chosen ("" for none)
  std::vector<std::string> entries;
};

// An empty subclass gives these tests their own suite name while they keep the set-up and
// tear-down of ResultListTest.
class OutlineBuildTest : public ResultListTest {};

TEST_F(OutlineBuildTest, EachTagSetsMarkupGivesItsEntries) {
  // Titles and headings of levels 1 and 2 lose their inner tags before being wrapped in B or
  // STRONG, so "Asthme de<BR>l'enfant" becomes "<B>Asthme del'enfant</B>"; a box keeps its own
  // markup. Without a title tag, an empty title takes the first heading's anchor. T headings with
  // an empty or absent ID, no text or no closing tag give no entry.
  const BuildCase cases[] = {
      {"set 0: title, the five heading levels, a box",
       "<TITRE-ARTICLE ID=\"t1\"><B>Cœur</B></TITRE-ARTICLE><BR><DEFINITION><I>Organe</I></DEFINITION><BR>"
       "<CONTRIBUTION ID=\"c1\"><TITRE>Anatomie</TITRE>Quatre cavités."
       "<SOUS-CONTRIBUTION ID=\"s1\"><TITRE><B>Cavités</B></TITRE>Oreillettes.</SOUS-CONTRIBUTION>"
       "<SECTION ID=\"x1\"><TITRE>Valves</TITRE></SECTION><SOUS-SECTION ID=\"y1\"><TITRE>Mitrale</TITRE>"
       "</SOUS-SECTION><ENCADRE ID=\"e1\"><TITRE><I>À savoir</I></TITRE></ENCADRE>"
       "<PARAGRAPHE ID=\"p1\"><TITRE>Hors niveau</TITRE></PARAGRAPHE></CONTRIBUTION>",
       "CONTRIBUTION",
       {Entry(0, "t1", "<B>Cœur</B>"), Entry(5, "t1", kRule), kSpacer, Entry(1, "c1", "<STRONG>Anatomie</STRONG>"),
        Entry(2, "s1", "<STRONG>Cavités</STRONG>"), Entry(3, "x1", "Valves"), Entry(4, "y1", "Mitrale"), kSpacer,
        Entry(0, "e1", "<I>À savoir</I>")}},
      {"set 1, in two document parts",
       "<TITRE-ARTICLE ID=\"t2\">Asthme</TITRE-ARTICLE><DEFINITION>Maladie</DEFINITION>"
       "<CONTRIBUTION ID=\"c2\"><TITRE>Causes</TITRE></CONTRIBUTION>"
       "<CONTRIBUTION-NIVEAU-2 ID=\"n2\"><TITRE>Allergènes</TITRE></CONTRIBUTION-NIVEAU-2>"
       "<CONTRIBUTION-NIVEAU-3 ID=\"n3\"><TITRE>Pollens</TITRE></CONTRIBUTION-NIVEAU-3>"
       "<TITRE-ARTICLE ID=\"t2b\">Asthme de<BR>l'enfant</TITRE-ARTICLE><DEFINITION>Forme</DEFINITION>"
       "<SOUS-SECTION ID=\"n4\"><TITRE>Traitement</TITRE></SOUS-SECTION>",
       "CONTRIBUTION",
       {Entry(0, "t2", "<B>Asthme</B>"), Entry(5, "t2", kRule), kSpacer, Entry(1, "c2", "<STRONG>Causes</STRONG>"),
        Entry(2, "n2", "<STRONG>Allergènes</STRONG>"), Entry(3, "n3", "Pollens"), kSpacer,
        Entry(0, "t2b", "<B>Asthme del'enfant</B>"), Entry(5, "t2b", kRule), Entry(4, "n4", "Traitement")}},
      {"set 2",
       "<ARTICLE ID=\"t3\"><B>Grippe</B><NOM-COMMUN><ENCYCLOPEDIE ID=\"g1\"><TITRE>Virus</TITRE></ENCYCLOPEDIE>"
       "<SOUS-ENCYCLOPEDIE ID=\"g2\"><TITRE>Souches</TITRE></SOUS-ENCYCLOPEDIE>"
       "<SECTION ID=\"g3\"><TITRE>H1N1</TITRE></SECTION></NOM-COMMUN>",
       "ENCYCLOPEDIE",
       {Entry(0, "t3", "<B>Grippe</B>"), Entry(5, "t3", kRule), kSpacer, Entry(1, "g1", "<STRONG>Virus</STRONG>"),
        Entry(2, "g2", "<STRONG>Souches</STRONG>"), Entry(3, "g3", "H1N1")}},
      {"T1 to T4: no level-0 tag, an empty title for the first anchor",
       "<T1 ID=\"a1\">Introduction</T1><P>texte</P><T2 ID=\"a2\"><B>Histoire</B></T2><T3 ID=\"a3\">Détail</T3>"
       "<T4 ID=\"a4\">Note</T4><T1 ID=\"\">Sans ancre</T1><T3 ID=\"a6\"></T3><T4>Sans ID</T4>"
       "<T2 ID=\"a5\">Sans fin",
       "",
       {Entry(0, "a1", ""), Entry(5, "a1", kRule), kSpacer, Entry(1, "a1", "<STRONG>Introduction</STRONG>"),
        Entry(2, "a2", "<STRONG>Histoire</STRONG>"), Entry(3, "a3", "Détail"), Entry(4, "a4", "Note")}},
      {"alternative headings in document order; an inner one belongs to the outer one's text",
       "<T3 ID=\"b3\">Trois</T3><T2 ID=\"b2\">Deux<T1 ID=\"b1\">Un</T1></T2>", "",
       {Entry(0, "b3", ""), Entry(5, "b3", kRule), Entry(3, "b3", "Trois"),
        Entry(2, "b2", "<STRONG>DeuxUn</STRONG>")}},
      {"no level names: a title and no headings (two entries)",
       "<TITRE-ARTICLE ID=\"t7\">Seul</TITRE-ARTICLE><DEFINITION>Rien</DEFINITION>"
       "<SECTION ID=\"z7\"><TITRE>Ignoré</TITRE></SECTION>",
       "", {Entry(0, "t7", "<B>Seul</B>"), Entry(5, "t7", kRule)}},
      {"an empty title, an empty heading, repeated anchors",
       "<TITRE-ARTICLE ID=\"t8\"></TITRE-ARTICLE><DEFINITION>D</DEFINITION>"
       "<CONTRIBUTION ID=\"c8\"><TITRE>Un</TITRE>texte<TITRE>Même ancre</TITRE>"
       "<SOUS-SECTION ID=\"0\"><TITRE>Zéro A</TITRE></SOUS-SECTION>"
       "<SOUS-SECTION ID=\"0\"><TITRE>Zéro B</TITRE></SOUS-SECTION>"
       "<SOUS-SECTION ID=\"v8\"><TITRE></TITRE></SOUS-SECTION>"
       "<SOUS-SECTION ID=\"w8\"><TITRE>Après</TITRE></SOUS-SECTION></CONTRIBUTION>",
       "CONTRIBUTION",
       {Entry(0, "t8", "<B></B>"), Entry(5, "t8", kRule), kSpacer, Entry(1, "c8", "<STRONG>Un</STRONG>"),
        Entry(4, "0", "Zéro A"), Entry(4, "0", "Zéro B"), Entry(5, "0", kRuleLine), Entry(4, "w8", "Après")}},
      {"headings before any title and a title without its closing quote-bracket are skipped",
       "<CONTRIBUTION ID=\"c9\"><TITRE>Avant</TITRE></CONTRIBUTION><X ID=\"bad><DEFINITION>"
       "<SECTION ID=\"s9\"><TITRE>Sans titre</TITRE></SECTION>",
       "CONTRIBUTION", {}},
      {"a text without tags", "Du texte sans balise.", "", {}},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new outline for each case, because a build appends to the entries already there.
    CQVOutline outline;
    // The tag set has to be selected before the build, which looks for the chosen names. The call
    // returns true even for a text without tags.
    EXPECT_TRUE(outline.SelectTagSet(c.text));
    EXPECT_EQ(std::string(outline.m_strLevelTag[1]), c.level1);
    outline.BuildOutline(c.text);
    EXPECT_EQ(Entries(outline), c.entries);
  }
}

// A set's two names are those of levels 1 and 2, searched as plain substrings.
// "<SOUS-CONTRIBUTION>" therefore contains both names of set 0, while "<CONTRIBUTION>" has just
// one name of sets 0 and 1 and ends at set 1.
TEST_F(OutlineBuildTest, TagSetIsTheFirstWhoseNamesBothOccurElseTheLastWithOne) {
  struct SetCase {
    const char* text;
    int set;  // -1: only "<DEFINITION", no heading levels
  };
  const SetCase cases[] = {
      {"<SOUS-CONTRIBUTION>", 0},  // both names of set 0, the first inside the second
      {"<CONTRIBUTION><CONTRIBUTION-NIVEAU-2>", 1},
      {"<CONTRIBUTION>", 1},  // set 0 and set 1 share the level-1 name: the later wins
      {"<CONTRIBUTION-NIVEAU-2>", 1},  // set 0 is tried first, but "SOUS-CONTRIBUTION" is absent
      {"<SOUS-ENCYCLOPEDIE>", 2},
      {"<ENCYCLOPEDIE><CONTRIBUTION>", 2},
      {"<SECTION><ENCADRE>", -1},
      {"", -1},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.text);
    CQVOutline outline;
    outline.SelectTagSet(c.text);
    for (int level = 0; level < 6; ++level) {
      // The table is indexed by level first, then by set. With no set chosen, level 0 still gets
      // its tag and levels 1 to 5 must be empty.
      const std::string expected =
          c.set >= 0 ? g_szHeadingTags[level][c.set] : (level == 0 ? g_szHeadingTags[0][0] : "");
      EXPECT_EQ(std::string(outline.m_strLevelTag[level]), expected) << level;
    }
    // The alternative tags are the same whichever set is chosen. They stop before the closing
    // bracket, so a tag with attributes still matches.
    const char* alt[] = {"<T1", "<T2", "<T3", "<T4", "", ""};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(std::string(outline.m_strAltTag[i]), alt[i]) << i;
  }
  CQVOutline outline;
  // A null text must act like an empty one and still fill level 0.
  outline.SelectTagSet(nullptr);
  EXPECT_EQ(std::string(outline.m_strLevelTag[0]), "<DEFINITION");
}

TEST_F(OutlineBuildTest, FindLevelMatchesWholeTagsOnly) {
  CQVOutline outline;
  outline.SelectTagSet("<SOUS-CONTRIBUTION>");
  // "SECTION" also ends "SOUS-SECTION", so a substring search could return the wrong level.
  EXPECT_EQ(outline.FindLevel("SECTION"), 3);
  EXPECT_EQ(outline.FindLevel("SOUS-SECTION"), 4);
  // Level 0 is stored with its opening bracket, unlike the heading names, and is looked up in that
  // form.
  EXPECT_EQ(outline.FindLevel("<DEFINITION"), 0);
  EXPECT_EQ(outline.FindLevel("section"), -1);
  EXPECT_EQ(outline.FindLevel("SECTIO"), -1);
  EXPECT_EQ(outline.FindLevel(""), -1);
  outline.SelectTagSet("");
  EXPECT_EQ(outline.FindLevel(""), -1);  // the empty levels match nothing
}

TEST_F(OutlineBuildTest, EntriesAppendToThoseThereAndEveryBuildWalksThemAllForSpacers) {
  CQVOutline outline;
  // Before any tag set: no level-0 tag and no alternative tags to look for.
  outline.BuildOutline("<T1 ID=\"a\">Un</T1>");
  // The T1 text gives no heading here, yet its anchor still goes to the empty title and the rule.
  EXPECT_EQ(Entries(outline), (std::vector<std::string>{Entry(0, "a", ""), Entry(5, "a", kRule)}));
  // A null text adds nothing and leaves the two entries in place.
  outline.BuildOutline(nullptr);
  EXPECT_EQ(outline.GetItemCount(), 2);
  outline.SelectTagSet("");
  outline.BuildOutline("<TITRE-ARTICLE ID=\"t\">Deux</TITRE-ARTICLE><DEFINITION>");
  EXPECT_EQ(Entries(outline), (std::vector<std::string>{Entry(0, "a", ""), Entry(5, "a", kRule), kSpacer,
                                                         Entry(0, "t", "<B>Deux</B>"), Entry(5, "t", kRule)}));
  // The title "t" gets a second spacer: the owner empties the outline first.
  outline.BuildOutline("<T1 ID=\"b\">Trois</T1>");
  // Five entries were there; the build adds a title, a rule and a heading, and the walk inserts
  // three spacers, before "t", "b" and the heading, making eleven. Title "a" at index 0 gets none.
  EXPECT_EQ(Entries(outline),
            (std::vector<std::string>{Entry(0, "a", ""), Entry(5, "a", kRule), kSpacer, kSpacer,
                                      Entry(0, "t", "<B>Deux</B>"), Entry(5, "t", kRule), kSpacer, Entry(0, "b", ""),
                                      Entry(5, "b", kRule), kSpacer, Entry(1, "b", "<STRONG>Trois</STRONG>")}));
  outline.DeleteAllItems();
  EXPECT_EQ(outline.GetItemCount(), 0);
}

TEST_F(OutlineBuildTest, HeadingTagsAreRemovedUpToAnUnclosedOne) {
  EXPECT_EQ(std::string(CQVOutlineItem::RemoveTags("<B>Gras</B> et <I>italique")), "Gras et italique");
  // A tag runs from the first opening bracket to the next closing one, so "<b<c>" goes as a whole.
  EXPECT_EQ(std::string(CQVOutlineItem::RemoveTags("a<b<c>d")), "ad");
  // A closing bracket on its own is ordinary text, and an opening one that is never closed stays
  // with all that follows it.
  EXPECT_EQ(std::string(CQVOutlineItem::RemoveTags("x > y <z")), "x > y <z");
  EXPECT_EQ(std::string(CQVOutlineItem::RemoveTags("")), "");
}

}  // namespace
}  // namespace qv::navcontrols::test
