// Folding, trimming, words, arrays, fields and formatted resources.

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textutil/TextUtil.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength())); }

std::vector<std::string> V(const CStringArray& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(S(a[i]));
  return v;
}

using Strings = std::vector<std::string>;

TEST(FoldAccents, Cases) {
  struct Case {
    const char* text;
    const char* expected;
    BOOL changed;
  } cases[] = {
      {"ŒUVRE d'ÉTÉ", "oeuvre d'ete", TRUE},
      {"œuvre", "oeuvre", TRUE},
      {"Äpfel", "Äpfel", FALSE},  // Ä is not folded and, not ASCII, stays upper case
      {"ABC def", "abc def", FALSE},
      {"a~b", "ab", TRUE},
      {"Þorn ßaß ýÑñ", "thorn ssass ynn", TRUE},
      {"ÀÁÂàáâãäå", "aaaaaaaaa", TRUE},
      {"ÆæÇçÈÉÊËèéêë", "aeaecceeeeeeee", TRUE},
      {"ÍÎÏìíîï", "iiiiiii", TRUE},
      {"ÓÔÖðòóôõöø", "oooooooooo", TRUE},
      {"ÙÚÛÜùúûü", "uuuuuuuu", TRUE},
      {"ÃÄÅÌÒÕØÝÿ", "ÃÄÅÌÒÕØÝÿ", FALSE},  // not in the table: kept as they are
      {"ŒŒŒ", "oeoeoe", TRUE},             // twice the input
      {"", "", FALSE},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    EXPECT_EQ(FoldAccents(text), c.changed) << c.text;
    EXPECT_EQ(S(text), c.expected) << c.text;
  }
}

TEST(CompareFolded, IgnoresSeparatorsAndAccents) {
  EXPECT_EQ(CompareFolded("Élan", "elan-vital", 0), 0);
  EXPECT_LT(CompareFolded("Élan", "elan-vital", 1), 0);
  EXPECT_EQ(CompareFolded("A.B (c)", "abc", 1), 0);
  EXPECT_GT(CompareFolded("zèbre", "ZEBRA", 1), 0);
  EXPECT_GT(CompareFolded("abcd", "ab", 0), 0);
  EXPECT_EQ(CompareFolded(nullptr, "", 1), 0);
}

TEST(TrimSeparators, Cases) {
  EXPECT_EQ(S(TrimSeparators(" (bonjour!) ")), "bonjour");
  EXPECT_EQ(S(TrimSeparators("\"<a=b>\"")), "a=b");
  EXPECT_EQ(S(TrimSeparators("--")), "");
  EXPECT_EQ(S(TrimSeparatorsAfterElision("l'arbre")), "arbre");
  EXPECT_EQ(S(TrimSeparatorsAfterElision("d'(eau)")), "eau");
  EXPECT_EQ(S(TrimSeparatorsAfterElision("I'm")), "I'm");
  EXPECT_EQ(S(TrimSeparatorsAfterElision("l'")), "l");
  EXPECT_EQ(S(TrimSeparatorsAfterElision("(arbre)")), "arbre");
}

TEST(StringToByteArray, SizesAndTerminates) {
  CByteArray bytes;
  EXPECT_EQ(StringToByteArray(bytes, ""), 1);
  ASSERT_EQ(bytes.GetSize(), 1);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(StringToByteArray(bytes, "é<b>"), 5);
  EXPECT_EQ(bytes[0], 0xE9);
  EXPECT_EQ(bytes[3], '>');
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(StringToByteArray(bytes, nullptr), 1);
}

TEST(ByteArrayToBuffer, CopiesIntoAFreshBlock) {
  CByteArray bytes;
  StringToByteArray(bytes, "abc");
  auto* block = static_cast<unsigned char*>(ByteArrayToBuffer(bytes));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), std::string("abc\0", 4));
  std::free(block);
  CByteArray empty;
  void* none = ByteArrayToBuffer(empty);
  EXPECT_NE(none, nullptr);
  std::free(none);
}

TEST(CompareInts, OrdersWithoutOverflow) {
  int a = 1, b = 2, lo = INT_MIN, hi = INT_MAX;
  EXPECT_LT(CompareInts(&a, &b), 0);
  EXPECT_GT(CompareInts(&b, &a), 0);
  EXPECT_EQ(CompareInts(&a, &a), 0);
  EXPECT_EQ(CompareInts(&b, &a), 1);
  EXPECT_LT(CompareInts(&lo, &hi), 0);
  EXPECT_GT(CompareInts(&hi, &lo), 0);
}

TEST(Splitting, SpacesTokensAndWords) {
  CString text = "a  b c";
  CStringArray words;
  SplitAtSpaces(text, words);
  EXPECT_EQ(V(words), (Strings{"a", "", "b", "c"}));
  EXPECT_TRUE(text.IsEmpty());
  CString empty;
  CStringArray one;
  SplitAtSpaces(empty, one);
  EXPECT_EQ(V(one), (Strings{""}));

  CStringArray tokens;
  Tokenize(tokens, "  a,,b;c  ", " ,;");
  EXPECT_EQ(V(tokens), (Strings{"a", "b", "c"}));
  CStringArray split;
  SplitWords("l'homme (grand)\tet-la\nfin!", split);
  EXPECT_EQ(V(split), (Strings{"l", "homme", "grand", "et", "la", "fin"}));
  CStringArray by;
  SplitByDelimiters("x|y||z", by, "|");
  EXPECT_EQ(V(by), (Strings{"x", "y", "z"}));
}

TEST(Joining, SuffixesWordsAndLists) {
  CStringArray in;
  in.Add("a");
  in.Add("b");
  CString out = "x";
  JoinWithSuffix(in, out, ";");
  EXPECT_EQ(S(out), "xa;b;");

  CWordArray words;
  StringToWordArray(words, "Aé\xFF");
  ASSERT_EQ(words.GetSize(), 3);
  EXPECT_EQ(words[0], 'A' - 1);
  EXPECT_EQ(words[1], 0xE9 - 1);
  EXPECT_EQ(words[2], 0xFE);
  CString back = ">";
  WordArrayToString(words, back);
  EXPECT_EQ(S(back), ">Aé\xFF");

  CUIntArray numbers;
  ParseUIntList(numbers, "1|22|-3|x");
  ASSERT_EQ(numbers.GetSize(), 4);
  EXPECT_EQ(numbers[0], 1u);
  EXPECT_EQ(numbers[1], 22u);
  EXPECT_EQ(numbers[2], static_cast<UINT>(-3));
  EXPECT_EQ(numbers[3], 0u);
  CString list;
  UIntListToString(numbers, list);
  EXPECT_EQ(S(list), "1|22|-3|0|");
}

TEST(NestedList, RoundTrip) {
  CPtrArray nested;
  ParseNestedList(nested, "a|b|/|/c|/d");
  ASSERT_EQ(nested.GetSize(), 4);
  auto group = [&](int i) { return V(*static_cast<CStringArray*>(nested[i])); };
  EXPECT_EQ(group(0), (Strings{"a", "b"}));
  EXPECT_EQ(group(1), (Strings{""}));
  EXPECT_EQ(group(2), (Strings{"c"}));
  EXPECT_EQ(group(3), (Strings{"d"}));
  CString out;
  JoinNestedList(nested, out);
  EXPECT_EQ(S(out), "a|b|/|/c|/d|/");
  for (int i = 0; i < nested.GetSize(); ++i) delete static_cast<CStringArray*>(nested[i]);
}

TEST(ContainsWholeWord, Cases) {
  struct Case {
    const char* text;
    const char* word;
    BOOL expected;
  } cases[] = {
      {"le chat.", "chat", TRUE},
      {"chat", "chat", TRUE},
      {"l'eau", "eau", TRUE},
      {"chats", "chat", FALSE},
      {"achat", "chat", FALSE},
      {"chats chat", "chat", FALSE},  // only the first occurrence counts
      {"le-chat", "chat", FALSE},     // '-' is no boundary
      {"", "chat", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsWholeWord(c.text, c.word), c.expected) << c.text;
}

TEST(MatchCode, Cases) {
  struct Case {
    const char* pattern;
    const char* code;
    BOOL expected;
  } cases[] = {
      {"ABCD", "ABCD", TRUE},  {"ABCD", "ABCE", FALSE}, {"ABCD", "XBCD", FALSE},
      {"A?CD", "AXYZ", TRUE},  // '?' second matches the rest
      {"AB?D", "ABZQ", TRUE},  // '?' third: the fourth is not compared
      {"AB?D", "AXZD", FALSE}, {"ABC", "ABCD", FALSE},  {"ABC", "ABC", TRUE},
      {"", "", TRUE},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchCode(c.pattern, c.code), c.expected) << c.pattern << " " << c.code;
}

TEST(RomanValue, Cases) {
  struct Case {
    const char* text;
    BOOL ok;
    int value;
  } cases[] = {
      {"XIV", TRUE, 14}, {"XX", TRUE, 20}, {"XVI", TRUE, 16}, {"IX", TRUE, 9},   {"xiv", TRUE, 14},
      {"I", TRUE, 1},    {"", TRUE, 0},    {"XIVe", FALSE, 0}, {"XAI", FALSE, 1}, {"XIIIer", FALSE, 0},
  };
  for (const Case& c : cases) {
    int value = -99;
    EXPECT_EQ(RomanValue(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  EXPECT_TRUE(RomanValue("X", nullptr));
}

TEST(MarkRomanNumerals, Cases) {
  struct Case {
    const char* text;
    const char* expected;
    BOOL any;
  } cases[] = {
      {"Louis XIV", "Louis014", TRUE},
      {"Henri IV, roi", "Henri004, roi", TRUE},
      {"Napoléon Ier", "Napoléon001", TRUE},
      {"Louis XIV et XIV", "Louis014 et014", TRUE},
      {"chapitre I", "chapitre I", FALSE},  // I is 1: not marked
      {"la vie", "la vie", FALSE},
      {"XIXe siècle", "XIXe siècle", FALSE},
      {"Pie XI.", "Pie011.", TRUE},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    EXPECT_EQ(MarkRomanNumerals(text), c.any) << c.text;
    EXPECT_EQ(S(text), c.expected) << c.text;
  }
}

TEST(WordCombinations, LongerRunsFirstThenWordsByPosition) {
  CStringArray out;
  WordCombinations("a b c d", out);
  EXPECT_EQ(V(out), (Strings{"a b c", "b c d", "a b", "b c", "c d", "a", "b", "c", "d"}));
  CStringArray two;
  WordCombinations(" x  y ", two);
  EXPECT_EQ(V(two), (Strings{"x", "y"}));
  CStringArray none;
  WordCombinations("", none);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(SplitAssignments, NamesAndValues) {
  CString text = "titre=\"Le monde\" auteur= x fin=";
  CStringArray names;
  CStringArray others;
  names.Add("old");
  SplitAssignments(text, names, others);
  EXPECT_EQ(V(names), (Strings{"titre", "auteur"}));
  EXPECT_EQ(V(others), (Strings{"titre|Le", "titre|monde", "auteur|x", "auteur|fin="}));
}

TEST(TruncateAtWord, Cases) {
  struct Case {
    const char* text;
    int max;
    const char* expected;
    int cut;
  } cases[] = {
      {"un deux trois", 8, "un deux...", 1},
      {"un deux trois", 13, "un deux trois", 0},
      {"motsansespace", 3, "motsansespace", 0},
      {"a b c", 1, "a...", 1},
      {"a b c", -1, "a...", 1},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    EXPECT_EQ(TruncateAtWord(text, c.max), c.cut) << c.text;
    EXPECT_EQ(S(text), c.expected) << c.text;
  }
}

TEST(Fields, SplitFieldsAndNextField) {
  struct Case {
    const char* text;
    char separator;
    Strings expected;
  } cases[] = {
      {"a,b,,c", ',', {"a", "b", "", "c"}},
      {"a,", ',', {"a", ""}},
      {"", ',', {}},
      {"\"x,y\",z", ',', {"x,y", "z"}},
      {"\"x\\\"y\",z", ',', {"x\\\"y", "z"}},   // an escaped quote does not end the field
      {"\"open,field", ',', {"open,field"}},      // no closing quote: the rest
      {"\"q\"junk,n", ',', {"q", "n"}},
      {"a\"b\"c", '"', {"a", "b", "c"}},          // quotes as separator: no quoting
  };
  for (const Case& c : cases) {
    CStringArray out;
    SplitFields(c.text, out, c.separator);
    EXPECT_EQ(V(out), c.expected) << c.text;
  }
  // The state is process-wide: null arguments start over.
  CString text = "1;2";
  CString other = "x;y";
  CString field;
  EXPECT_FALSE(NextField(nullptr, nullptr, ';'));
  EXPECT_TRUE(NextField(&text, &field, ';'));
  EXPECT_EQ(S(field), "1");
  EXPECT_TRUE(NextField(&other, &field, ';'));  // the text of the reset is kept
  EXPECT_EQ(S(field), "2");
  EXPECT_FALSE(NextField(&other, &field, ';'));
  EXPECT_FALSE(NextField(nullptr, &field, ';'));
  EXPECT_TRUE(NextField(&other, &field, ';'));
  EXPECT_EQ(S(field), "x");
  NextField(nullptr, nullptr, ';');
}

TEST(ApplyResourceFormat, Cases) {
  struct Case {
    const char* loaded;
    const char* expected;
  } cases[] = {
      {"\"Page %d\",12", "Page 12"},
      {"\"%03d%%\", 7", "007%"},
      {"\"%ld pages\",-5", "-5 pages"},
      {"\"%x\",255", "ff"},
      {"\"sans nombre\",3", "sans nombre"},
      {"\"%d\",abc", "0"},
      {"\"%s\",1", "\"%s\",1"},            // not an integer conversion: as loaded
      {"\"%d et %d\",1", "\"%d et %d\",1"},  // two conversions for one number
      {"\"%n\",1", "\"%n\",1"},
      {"\"%*d\",1", "\"%*d\",1"},
      {"\"%9999d\",1", "\"%9999d\",1"},
      {"\"%\",1", "\"%\",1"},
      {"Plain, text", "Plain, text"},
      {"abc\",5", "abc\",5"},  // no leading quote
      {"\",5", "\",5"},
      {"\"a\" ,5", "\"a\" ,5"},  // the first comma does not follow a quote
  };
  for (const Case& c : cases) EXPECT_EQ(S(ApplyResourceFormat(c.loaded)), c.expected) << c.loaded;
}

bool TestLoader(UINT id, CString& out) {
  if (id == 7) {
    out = "\"Il reste %d pages\",42";
    return true;
  }
  if (id == 8) {
    out = "Texte simple";
    return true;
  }
  return false;
}

TEST(LoadFormattedString, FormatsTheLoadedString) {
  auto previous = qv::mfc::set_string_loader(nullptr);
  EXPECT_EQ(S(LoadFormattedString(7)), "");  // no resources: nothing
  qv::mfc::set_string_loader(TestLoader);
  EXPECT_EQ(S(LoadFormattedString(7)), "Il reste 42 pages");
  EXPECT_EQ(S(LoadFormattedString(8)), "Texte simple");
  EXPECT_EQ(S(LoadFormattedString(9)), "");
  qv::mfc::set_string_loader(previous);
}

}  // namespace
