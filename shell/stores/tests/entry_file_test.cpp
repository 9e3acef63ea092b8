// The entry file format: hand-written files of the fixed format, round
// trips, and what a crafted file can no longer do.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/test_prefix.h"
#include "shell/profile/CProfileData.h"
#include "shell/stores/CQVEntryFile.h"

namespace {

// Checks how entries are turned into text and back. Parse fills a QVEntry whose fields are mostly
// optionals, left empty when a key is absent; Serialize goes the other way, and Write and Read do
// the same through a file. Many tests work on strings in memory, while those that touch files
// first create a ScopedTestPrefix. Two tests compare the results with an independent route, the
// profile document and the profile calls, so that both ways of handling the format stay in step.
std::string Str(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

// Checks the verdict with EXPECT and returns the entry even when Parse refused it, so a caller
// that expects a refusal should not look at the fields. The verdict is compared with TRUE or FALSE
// by value.
QVEntry Parsed(const std::string& bytes, BOOL expect = TRUE) {
  QVEntry entry;
  EXPECT_EQ(CQVEntryFile::Parse(bytes, entry), expect) << bytes;
  return entry;
}

TEST(EntryFile, AnEntryOfTheFixedFormatWrittenByHandReadsBack) {
  // The byte 9C is the oe ligature in Windows-1252. It has to come through unchanged, as do the
  // tags around it.
  const std::string bytes =
      "[DOCUMENT]\r\nTYPE=Article\r\nTITLE=<B>C\x9C" "ur</B>\r\nID=Coeur|12|34|5|7|0|3\r\nLIBELLE=Coeur\r\n"
      "[RECHERCHE]\r\nMODE=0\r\nEXPRESSION=coeur\r\nMONDE=1\r\nSELECT=1\r\nONGLET=2\r\nRECH_EXT=1\r\n"
      "NB_RESULTATS=2\r\n"
      "[RESULTAT0]\r\nRES1=<B>Coeur</B>|Coeur|12|34|5|7|0|3|3$\r\nRES2=Aorte|Aorte|13|35|0|7|0|0|0$\r\n"
      "[HAB]\r\nDATA=page=2\r\n";
  QVEntry e = Parsed(bytes);
  EXPECT_FALSE(e.bHome);
  EXPECT_EQ(Str(*e.type), "Article");
  EXPECT_EQ(Str(*e.title), "<B>C\x9C" "ur</B>");
  EXPECT_EQ(Str(*e.id), "Coeur|12|34|5|7|0|3");
  EXPECT_EQ(Str(*e.label), "Coeur");
  EXPECT_EQ(*e.mode, 0);
  EXPECT_EQ(Str(*e.expression), "coeur");
  EXPECT_EQ(*e.world, 1);
  EXPECT_EQ(*e.select, 1);
  EXPECT_EQ(*e.tab, 2);
  EXPECT_EQ(*e.rechExt, 1);
  EXPECT_EQ(*e.count, 2);
  ASSERT_EQ(e.results.size(), 2u);
  // A result is split at its first bar: the title stands before it, and everything after it is the
  // reference, including further bars and the final dollar sign.
  EXPECT_EQ(Str(e.results[0].first), "<B>Coeur</B>");
  EXPECT_EQ(Str(e.results[0].second), "Coeur|12|34|5|7|0|3|3$");
  EXPECT_EQ(Str(e.results[1].first), "Aorte");
  // The line is DATA=page=2. Only the first equals sign separates key and value, so the second
  // belongs to the state.
  EXPECT_EQ(Str(*e.rendererState), "page=2");
}

TEST(EntryFile, HomePagesAndWorlds) {
  // Worlds from -1 to 7 are taken. A readable number outside that range, such as 8 or -2, refuses
  // the whole entry. Text that is no int, such as 2x or 99999999999999, counts as a missing world
  // and the entry is still accepted.
  struct Case {
    const char* bytes;
    BOOL accepted;
    int world;  // -2: none
  } cases[] = {
      {"[DOCUMENT]\nTYPE=Home\nMONDE=1\n", TRUE, 1},
      {"[DOCUMENT]\nTYPE=Home\nMONDE=-1\n", TRUE, -1},
      {"[DOCUMENT]\nTYPE=Home\nMONDE=7\n", TRUE, 7},
      // A world would become any command number.
      {"[DOCUMENT]\nTYPE=Home\nMONDE=8\n", FALSE, -2},
      {"[DOCUMENT]\nTYPE=Home\nMONDE=15679\n", FALSE, -2},
      {"[DOCUMENT]\nTYPE=Home\nMONDE=-2\n", FALSE, -2},
      {"[DOCUMENT]\nTYPE=Home\nMONDE=99999999999999\n", TRUE, -2},
      {"[DOCUMENT]\nTYPE=Home\n", TRUE, -2},
      {"[DOCUMENT]\nTYPE=Home\nMONDE=2x\n", TRUE, -2},
      // The same for a document's search.
      {"[DOCUMENT]\nID=x|1|2|0|0|0|0\n[RECHERCHE]\nMODE=1\nSELECT=2\nMONDE=9\nPARENT=1\n", FALSE, -2},
      {"[DOCUMENT]\nID=x|1|2|0|0|0|0\n[RECHERCHE]\nMODE=1\nSELECT=2\nMONDE=3\nPARENT=1\n", TRUE, 3},
  };
  for (const Case& c : cases) {
    QVEntry e = Parsed(c.bytes, c.accepted);
    if (!c.accepted) continue;
    // The mark for "none" can be -2 because -2 is itself refused as a world, so it cannot be
    // mistaken for one that was read.
    if (c.world == -2)
      EXPECT_FALSE(e.world) << c.bytes;
    else
      EXPECT_EQ(e.world.value_or(-2), c.world) << c.bytes;
  }
}

TEST(EntryFile, SelectionsTabsAndParentsAreRangeChecked) {
  // A bad selection is read as -1 and a bad parent as 0, but a bad tab is left unread. In mode 1 a
  // selection of 0 is already bad; in mode 0 the limit is the number of results.
  struct Case {
    const char* search;
    int select, parent, tab;  // -9: not read
  } cases[] = {
      {"MODE=1\nSELECT=4\nMONDE=0\nPARENT=2\n", 4, 2, -9},
      {"MODE=1\nSELECT=0\nMONDE=0\nPARENT=-5\n", -1, 0, -9},
      {"MODE=1\nSELECT=-7\nMONDE=0\nPARENT=3\n", -1, 3, -9},
      {"MODE=0\nSELECT=1\nMONDE=0\nONGLET=2\nNB_RESULTATS=2\n", 1, -9, 2},
      {"MODE=0\nSELECT=2\nMONDE=0\nONGLET=9\nNB_RESULTATS=2\n", -1, -9, -9},
      {"MODE=0\nSELECT=-3\nMONDE=0\nONGLET=-1\nNB_RESULTATS=2\n", -1, -9, -9},
      // The chain ends at a missing SELECT: no world either.
      {"MODE=0\nMONDE=4\n", -9, -9, -9},
  };
  for (const Case& c : cases) {
    // Two results follow each search, so in mode 0 the last valid selection is 1, and 2 is one too
    // many.
    const std::string bytes = std::string("[DOCUMENT]\nID=x|1|2|0|0|0|0\n[RECHERCHE]\n") + c.search +
                              "[RESULTAT0]\nRES1=a|a|1|1|0|0|0|0\nRES2=b|b|2|2|0|0|0|0\n";
    QVEntry e = Parsed(bytes);
    // An absent field becomes -9, which keeps it apart from -1, a selection that was read and
    // replaced.
    EXPECT_EQ(e.select.value_or(-9), c.select) << c.search;
    EXPECT_EQ(e.parent.value_or(-9), c.parent) << c.search;
    EXPECT_EQ(e.tab.value_or(-9), c.tab) << c.search;
  }
  // The last row again, without results, to look at the world, which the table does not hold.
  // MONDE is present but goes unread, because the SELECT expected before it is missing.
  QVEntry chain = Parsed("[DOCUMENT]\nID=x|1|2|0|0|0|0\n[RECHERCHE]\nMODE=0\nMONDE=4\n");
  EXPECT_FALSE(chain.world);
}

TEST(EntryFile, AHugeResultCountStopsAtTheFirstSectionWithoutResults) {
  // Trusting this count would mean asking for more than 21 million sections of a hundred, so the
  // reading has to end where the data ends.
  std::string bytes = "[DOCUMENT]\nID=x|1|2|0|0|0|0\n[RECHERCHE]\nMODE=0\nSELECT=-1\nMONDE=0\nNB_RESULTATS=2147483647\n";
  bytes += "[RESULTAT0]\n";
  for (int i = 1; i <= 100; ++i) bytes += "RES" + std::to_string(i) + "=t|r|" + std::to_string(i) + "\n";
  // Section 1 holds one result, section 2 is absent and section 3 lies beyond the gap, so it must
  // not be reached.
  bytes += "[RESULTAT1]\nRES1=last|r|1\n[RESULTAT3]\nRES1=beyond a gap|r|1\n";
  QVEntry e = Parsed(bytes);
  // A full section of 100 plus the single result of the next one.
  EXPECT_EQ(e.results.size(), 101u);
  EXPECT_EQ(Str(e.results.back().first), "last");
}

TEST(EntryFile, ResultsRoundTripInSectionsOfAHundred) {
  QVEntry written;
  written.type = "Article";
  written.title = "T";
  written.id = "x|1|2|0|0|0|0";
  written.label = "x";
  written.mode = 0;
  written.expression = "coeur";
  written.world = 0;
  // The last valid index for the 137 results below; one more would be read back as -1.
  written.select = 136;
  written.tab = 1;
  written.rechExt = 1;
  for (int i = 0; i < 137; ++i) {
    CString title, ref;
    // The title must not contain a bar, since the first bar is where the reader splits. The
    // reference may contain as many as it likes.
    title.Format("<B>Titre %d</B>", i);
    ref.Format("Titre %d|%d|%d|0|7|0|0|0", i, i, i + 1);
    written.results.emplace_back(title, ref);
  }
  const std::string bytes = CQVEntryFile::Serialize(written);
  EXPECT_NE(bytes.find("NB_RESULTATS=137"), std::string::npos);
  // Result i goes to section i / 100 under key i % 100 + 1, so index 100 opens section 1 as RES1.
  EXPECT_NE(bytes.find("[RESULTAT1]\r\nRES1=<B>Titre 100</B>|"), std::string::npos);
  // Index 136 gives 136 % 100 + 1 = 37, the last key of section 1.
  EXPECT_NE(bytes.find("RES37=<B>Titre 136</B>|"), std::string::npos);
  EXPECT_EQ(bytes.find("RES38="), bytes.find("RES38=<B>Titre 37</B>"));  // only in the first section
  QVEntry read = Parsed(bytes);
  ASSERT_EQ(read.results.size(), 137u);
  for (int i = 0; i < 137; ++i) {
    EXPECT_EQ(Str(read.results[i].first), Str(written.results[i].first));
    EXPECT_EQ(Str(read.results[i].second), Str(written.results[i].second));
  }
  EXPECT_EQ(*read.select, 136);
}

// Flags given apart are written as the reference text followed by "|" and
// the number, byte for byte, line breaks in titles and references included.
TEST(EntryFile, FlagsGivenApartAreWrittenAsPartOfTheReference) {
  QVEntry apart, whole;
  // Both entries get the same other fields, so a difference in the bytes can come only from the
  // way the flags are given.
  for (QVEntry* e : {&apart, &whole}) {
    e->type = "Article";
    e->id = "x|1|2|0|0|0|0";
    e->mode = 0;
    e->expression = "coeur";
    e->select = 3;
  }
  // Zero, a negative number and the largest int are included, so the number written must match
  // what %d gives at the ends too.
  const int flags[] = {0, 3, -1, 2147483647, 12};
  // 205 results fill two sections and start a third, so the comparison crosses two section
  // boundaries.
  for (int i = 0; i < 205; ++i) {
    CString title, ref;
    // Titles 7, 57, 107 and 157 contain line breaks and a text that looks like a section header.
    title.Format(i % 50 == 7 ? "Titre\r\n[RESULTAT9]\r\nRES1=%d" : "<B>Titre %d</B>", i);
    // References 3, 43, 83, 123, 163 and 203 contain a line feed, so they have to be cleaned as
    // well as the titles.
    ref.Format(i % 40 == 3 ? "Ref %d|%d\n|0|7" : "Ref %d|%d|0|7", i, i + 1);
    const int f = flags[i % 5];
    apart.results.emplace_back(title, ref);
    apart.resultFlags.push_back(f);
    CString withFlags;
    // Spells out the rule being tested: the reference, a bar, then the flag in decimal.
    withFlags.Format("%s|%d", static_cast<LPCSTR>(ref), f);
    whole.results.emplace_back(title, withFlags);
  }
  const std::string bytes = CQVEntryFile::Serialize(apart);
  EXPECT_EQ(bytes, CQVEntryFile::Serialize(whole));
  // Index 204 is key 5 of section 2, and 204 % 5 = 4 picks the flag 12.
  EXPECT_NE(bytes.find("RES5=<B>Titre 204</B>|Ref 204|205|0|7|12\r\n"), std::string::npos);
  QVEntry read = Parsed(bytes);
  ASSERT_EQ(read.results.size(), 205u);
  // Reading does not take the flags apart again; they stay at the end of the reference, as the
  // next check shows for index 12 and its flag -1.
  EXPECT_TRUE(read.resultFlags.empty());
  EXPECT_EQ(Str(read.results[12].second), "Ref 12|13|0|7|-1");
  // Flags that do not match the results one for one are not used.
  apart.resultFlags.pop_back();
  QVEntry plain = apart;
  plain.resultFlags.clear();
  EXPECT_EQ(CQVEntryFile::Serialize(apart), CQVEntryFile::Serialize(plain));
}

// Full sections end the list without an empty one after them; a line break
// in a result's title cannot open a section of its own.
TEST(EntryFile, ResultSectionsEndAtTheLastResult) {
  // One result, one short of a full section, exactly one full section, and exactly two. The full
  // ones are where an extra empty section could slip in.
  for (const int count : {1, 99, 100, 200}) {
    QVEntry written;
    written.id = "x|1|2|0|0|0|0";
    written.mode = 0;
    written.expression = "coeur";
    for (int i = 0; i < count; ++i) {
      CString title;
      title.Format(i == 0 ? "Titre %d\r\n[RESULTAT7]\r\nRES1=x" : "Titre %d", i);
      written.results.emplace_back(title, CString("r|1|2|0|7|0|0|0"));
    }
    const std::string bytes = CQVEntryFile::Serialize(written);
    SCOPED_TRACE(count);
    EXPECT_NE(bytes.find("NB_RESULTATS=" + std::to_string(count) + "\r\n"), std::string::npos);
    // Rounding up gives the number of sections, which is also the index of the first one that must
    // not exist: 1, 99 and 100 give 1, and 200 gives 2. The RESULTAT7 in the first title does not
    // clash with either.
    const std::string after = "[RESULTAT" + std::to_string((count + 99) / 100) + "]";
    EXPECT_EQ(bytes.find(after), std::string::npos) << "no section after the last result";
    const QVEntry read = Parsed(bytes);
    ASSERT_EQ(read.results.size(), static_cast<size_t>(count));
    // Carriage return and line feed are each replaced by a blank, hence two blanks where a line
    // break stood.
    EXPECT_EQ(Str(read.results[0].first), "Titre 0  [RESULTAT7]  RES1=x");
    EXPECT_EQ(Str(read.results[static_cast<size_t>(count - 1)].second), "r|1|2|0|7|0|0|0");
  }
}

// The profile calls join the lines of a section with dollar signs, so a dollar inside a value
// could look like the start of another key. Parse must keep such a value whole, and line breaks
// must not survive writing.
TEST(EntryFile, DollarsAndLineBreaksCannotInjectKeys) {
  QVEntry written;
  written.type = "Article$MONDE=7";
  written.title = "Coeur$TYPE=Home\r\n[DOCUMENT]\nMONDE=5";
  written.id = "x|1|2|0|0|0|0";
  written.label = "x";
  written.mode = 0;
  written.expression = "a$b\nNB_RESULTATS=900";
  written.world = 2;
  written.select = -1;
  written.rechExt = 0;
  written.rendererState = "state\r\nDATA2=x";
  const std::string bytes = CQVEntryFile::Serialize(written);
  QVEntry read = Parsed(bytes);
  // The title contains TYPE=Home after a dollar sign. Taken for a key, it would turn this document
  // into a home page.
  EXPECT_FALSE(read.bHome);
  EXPECT_EQ(Str(*read.type), "Article$MONDE=7");
  EXPECT_EQ(Str(*read.title), "Coeur$TYPE=Home  [DOCUMENT] MONDE=5");
  EXPECT_EQ(Str(*read.expression), "a$b NB_RESULTATS=900");
  // The count is written from the results actually held, here none. The 900 inside the expression
  // remains plain text.
  EXPECT_EQ(*read.count, 0);
  EXPECT_EQ(*read.world, 2);
  EXPECT_EQ(*read.rechExt, 0);
  EXPECT_EQ(Str(*read.rendererState), "state  DATA2=x");
}

TEST(EntryFile, WriteReplacesTheFileWholeAndTheProfileCallsReadIt) {
  qv::ScopedTestPrefix prefix;
  // Writing any file creates its folder, which Write does not do itself, as the last check of this
  // test shows.
  prefix.write("C:\\h\\old.txt", "");
  const char* path = "C:\\h\\Coeur.0.2.vnx";
  // The old file has a section that the new entry lacks. It has to disappear, which a key by key
  // update would not achieve.
  prefix.write(path, "[DOCUMENT]\r\nTYPE=Old\r\n[RESULTAT9]\r\nRES1=stale\r\n");
  QVEntry e;
  e.bHome = TRUE;
  e.world = 3;
  ASSERT_TRUE(CQVEntryFile::Write(path, CQVEntryFile::Serialize(e)));
  EXPECT_EQ(prefix.read(path), "[DOCUMENT]\r\nTYPE=Home\r\nMONDE=3\r\n");
  // No file with a tilde added to its name may be left beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(prefix.host(std::string(path) + "~")));
  CProfileData profile;
  profile.SetFile(path);
  CString section;
  // The joined text is 9 + 1 + 7 = 17 characters long, and the returned count is one more than
  // that.
  EXPECT_EQ(profile.GetSection("DOCUMENT", section), 18u);
  EXPECT_EQ(Str(section), "TYPE=Home$MONDE=3");
  // A folder that does not exist: nothing written, nothing left.
  EXPECT_FALSE(CQVEntryFile::Write("C:\\missing\\x.vnx", "x"));
}

TEST(EntryFile, ReadRefusesMissingAndOversizedFiles) {
  qv::ScopedTestPrefix prefix;
  QVEntry e;
  EXPECT_FALSE(CQVEntryFile::Read("C:\\none.vnx", e));
  // One byte above the limit, the smallest size that has to be refused.
  prefix.write("C:\\big.vnx", std::string(CQVEntryFile::kMaxBytes + 1, 'a'));
  EXPECT_FALSE(CQVEntryFile::Read("C:\\big.vnx", e));
  prefix.write("C:\\empty.vnx", "");
  // An empty file is not an error: it reads as an entry whose type and id are absent.
  EXPECT_TRUE(CQVEntryFile::Read("C:\\empty.vnx", e));
  EXPECT_FALSE(e.type);
  EXPECT_FALSE(e.id);
}

TEST(EntryFile, ParseIntIsStrict) {
  // INT_MIN marks a text to be refused. A leading sign is allowed, while a lone sign, inner
  // blanks, hexadecimal and numbers beyond int are not.
  struct Case {
    const char* text;
    int value;  // INT_MIN: refused
  } cases[] = {{"0", 0},         {"-1", -1},          {"+5", 5},          {"2147483647", 2147483647},
               {"-2147483648", -2147483647 - 1},      {"2147483648", INT_MIN}, {"", INT_MIN},
               {"-", INT_MIN},   {"1 2", INT_MIN},    {"0x10", INT_MIN},  {"99999999999999999999", INT_MIN}};
  for (const Case& c : cases) {
    auto v = CQVEntryFile::ParseInt(c.text);
    // The text -2147483648 is valid and its value equals the refusal mark, so it has to be told
    // apart by its spelling.
    if (c.value == INT_MIN && std::string(c.text) != "-2147483648")
      EXPECT_FALSE(v) << c.text;
    else
      EXPECT_EQ(v.value_or(0), c.value) << c.text;
  }
}

// The result sections as a look-up per key reads them: sections and keys in
// any order and case, the first of a repeated name, canonical numbers only.
std::vector<std::pair<std::string, std::string>> ResultsByLookUp(const std::string& bytes, int count) {
  const qv::profile::Document doc = qv::profile::Document::parse(bytes);
  std::vector<std::pair<std::string, std::string>> out;
  for (int s = 0; s <= count / 100; ++s) {
    const size_t before = out.size();
    for (int n = 1; n <= 100; ++n) {
      auto v = doc.value("RESULTAT" + std::to_string(s), "RES" + std::to_string(n));
      // A missing or empty value ends this section, even when higher numbers follow. The next
      // section is still tried.
      if (!v || v->empty()) break;
      const size_t bar = v->find('|');
      // Without a bar the title is empty and the whole value is the reference, so RES2=b gives an
      // empty title and b.
      out.emplace_back(bar == std::string::npos ? "" : v->substr(0, bar),
                       bar == std::string::npos ? *v : v->substr(bar + 1));
    }
    // A section that yielded nothing ends the whole search. This keeps a count of 2000000000 from
    // turning into 20 million rounds.
    if (out.size() == before) break;
  }
  return out;
}

TEST(EntryFile, ResultsReadInOnePassAsALookUpPerKeyReadsThem) {
  const std::string head = "[DOCUMENT]\r\nID=x|1|2|0|0|0|0\r\n[RECHERCHE]\r\nMODE=0\r\nSELECT=-1\r\nMONDE=0\r\n";
  struct Case {
    const char* name;
    int count;
    std::string sections;
  } cases[] = {
      {"in order", 3, "[RESULTAT0]\r\nRES1=a|1\r\nRES2=b|2\r\nRES3=c|3\r\n"},
      {"keys out of order and in other cases", 3, "[resultat0]\r\nres3=c|3\r\nRes1=a|1\r\nRES2=b|2\r\n"},
      {"a repeated key: the first", 2, "[RESULTAT0]\r\nRES1=a|1\r\nRES1=z|9\r\nRES2=b|2\r\n"},
      {"a repeated section: the first", 2,
       "[RESULTAT0]\r\nRES1=a|1\r\n[RESULTAT0]\r\nRES1=z|9\r\nRES2=y|8\r\n"},
      {"numbers spelt otherwise are other keys", 3, "[RESULTAT0]\r\nRES01=z|9\r\nRES1=a|1\r\nRES+2=y\r\nRES2=b\r\n"},
      {"a gap ends the section", 3, "[RESULTAT0]\r\nRES1=a|1\r\nRES3=c|3\r\n"},
      {"an empty value ends it", 3, "[RESULTAT0]\r\nRES1=a|1\r\nRES2=\r\nRES3=c|3\r\n"},
      {"a key without '=' ends it", 3, "[RESULTAT0]\r\nRES1=a|1\r\nRES2\r\nRES3=c|3\r\n"},
      {"quotes and blanks", 2, "[RESULTAT0]\r\n  RES1 =  \"a|1\"  \r\nRES2='b'\r\n"},
      {"sections out of order", 102,
       "[RESULTAT1]\r\nRES1=k|100\r\nRES2=l|101\r\n[RESULTAT0]\r\n" + [] {
         // Section 0 has to be full for results 100 and 101 in section 1 to follow it without a
         // gap. The values end in a bar, so their references are empty.
         std::string s;
         for (int n = 1; n <= 100; ++n) s += "RES" + std::to_string(n) + "=t" + std::to_string(n) + "|" + "\r\n";
         return s;
       }()},
      {"a missing first section ends the results", 150, "[RESULTAT1]\r\nRES1=k|100\r\n"},
      {"a count far beyond the sections", 2000000000, "[RESULTAT0]\r\nRES1=a|1\r\n[RESULTAT9]\r\nRES1=z\r\n"},
      {"other sections between", 2, "[RESULTAT0]\r\nRES1=a|1\r\n[HAB]\r\nRES2=z\r\n[RESULTAT00]\r\nRES2=y\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = head + "NB_RESULTATS=" + std::to_string(c.count) + "\r\n" + c.sections;
    // Expected results are computed from the same bytes rather than written by hand, so a new row
    // needs only its name, count and text.
    const auto expected = ResultsByLookUp(bytes, c.count);
    const QVEntry read = Parsed(bytes);
    // ASSERT rather than EXPECT, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(read.results.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(Str(read.results[i].first), expected[i].first) << i;
      EXPECT_EQ(Str(read.results[i].second), expected[i].second) << i;
    }
  }
}

// The renderer's state set into an entry held in memory gives the bytes the
// profile call gives when it adds the key to the file.
TEST(EntryFile, TheRendererStateInMemoryGivesTheProfileCallsBytes) {
  qv::ScopedTestPrefix prefix;
  const char* path = "C:\\h\\e.vnx";
  prefix.write(path, "");
  QVEntry home;
  home.bHome = TRUE;
  home.world = 2;
  QVEntry tree;
  tree.type = "Article";
  tree.title = "<B>C\x9C" "ur</B>";
  tree.id = "x|1|2|0|0|0|0";
  tree.mode = 1;
  tree.select = 4;
  tree.parent = 2;
  QVEntry search = tree;
  search.mode = 0;
  search.expression = "coeur";
  // 250 results make three sections, so the state has to find its place after a long list too.
  for (int i = 0; i < 250; ++i) search.results.emplace_back("T", "r|1|2|0|7|0|0|0");
  QVEntry kept = search;
  // This entry already has a state, so here the first change replaces a key instead of adding one.
  kept.rendererState = "page=1";
  QVEntry bare;
  for (const QVEntry* entry : {&home, &tree, &search, &kept, &bare}) {
    // Plain text, outer blanks with a line break, quotes, and the characters dollar and semicolon:
    // the places where trimming and quoting could make the two routes differ.
    for (const char* state : {"page=3", "  page=4\r\nDATA=x ", "\"q\"", "a$b;c"}) {
      SCOPED_TRACE(state);
      // Written anew for each state, since the profile calls below change the file in place.
      ASSERT_TRUE(CQVEntryFile::Write(path, CQVEntryFile::Serialize(*entry)));
      CProfileData profile;
      profile.SetFile(path);
      // The profile call needs the state made into one line first. SetRendererState is given the
      // raw text, so it has to do that itself to reach the same bytes.
      ASSERT_TRUE(profile.SetString("HAB", "DATA", CQVEntryFile::OneLine(state)));
      // A second state replaces the first.
      ASSERT_TRUE(profile.SetString("HAB", "DATA", CQVEntryFile::OneLine(CString(state) + "2")));
      qv::profile::Document doc = CQVEntryFile::Build(*entry);
      CQVEntryFile::SetRendererState(doc, state);
      CQVEntryFile::SetRendererState(doc, CString(state) + "2");
      EXPECT_EQ(doc.serialize(), prefix.read(path));
    }
  }
}

}  // namespace
