#include <string>

#include <gtest/gtest.h>

#include "docref/QVDocRef.h"
#include "docref/QVDocRefArray.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength())); }

struct Numbers {
  LONG idl, idArticle, id3, base, id5, flags;
};

void ExpectNumbers(const CQVDocRef& r, const Numbers& n, const std::string& what) {
  EXPECT_EQ(r.m_nIDL, n.idl) << what;
  EXPECT_EQ(r.m_nIdArticle, n.idArticle) << what;
  EXPECT_EQ(r.m_nId3, n.id3) << what;
  EXPECT_EQ(r.m_nBase, n.base) << what;
  EXPECT_EQ(r.m_nId5, n.id5) << what;
  EXPECT_EQ(r.m_nFlags, n.flags) << what;
}

TEST(CQVDocRef, DefaultState) {
  CQVDocRef r;
  EXPECT_TRUE(r.m_strRef.IsEmpty());
  EXPECT_TRUE(r.m_strTitle.IsEmpty());
  EXPECT_TRUE(r.m_strLabel.IsEmpty());
  ExpectNumbers(r, {0, 0, 0, 0, 0, -1}, "default");
  EXPECT_FALSE(r.IsGhost());
}

TEST(CQVDocRef, ParseOnAFreshRecord) {
  struct Case {
    const char* text;
    const char* label;
    Numbers numbers;
  } cases[] = {
      // Flags given as -1 take id3.
      {"Abc|12|34|5|678|9|-1", "Abc", {12, 34, 5, 678, 9, 5}},
      // Five numbers: the flags stay -1 after the scan and take id3 as well.
      {"Abc|12|34|5|678|9", "Abc", {12, 34, 5, 678, 9, 5}},
      {"Abc|12|34|5|678|9|3", "Abc", {12, 34, 5, 678, 9, 3}},
      // The first number is no number: nothing is read; flags from id3 (0).
      {"Abc|xyz|1|2", "Abc", {0, 0, 0, 0, 0, 0}},
      // Digits without a "|": both the label and IDL.
      {"42", "42", {42, 0, 0, 0, 0, 0}},
      {"Abc", "Abc", {0, 0, 0, 0, 0, 0}},
      {"", "", {0, 0, 0, 0, 0, 0}},
      // Scanning stops at the first number that cannot be read.
      {"L|1|2|x|4|5|6", "L", {1, 2, 0, 0, 0, 0}},
      {"L|1| 2|-3|+4|5|6", "L", {1, 2, -3, 4, 5, 6}},  // scanf's blanks and signs
      {"L|1 |2", "L", {1, 0, 0, 0, 0, 0}},             // a blank before "|" ends the scan
      {"L|7|8|9|10|11|12|13", "L", {7, 8, 9, 10, 11, 12}},
      {"L|99999999999|-99999999999", "L", {2147483647, -2147483647 - 1, 0, 0, 0, 0}},
      // The label ends at the first "|" only.
      {"A|B|1", "A", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CQVDocRef r(c.text);
    EXPECT_EQ(S(r.m_strRef), c.text);
    EXPECT_EQ(S(r.m_strLabel), c.label) << c.text;
    ExpectNumbers(r, c.numbers, c.text);
  }
}

TEST(CQVDocRef, MissingNumbersKeepThePreviousValues) {
  CQVDocRef r("Old|1|2|3|4|5|6");
  EXPECT_TRUE(r.Parse("New|10|20"));
  EXPECT_EQ(S(r.m_strLabel), "New");
  EXPECT_EQ(S(r.m_strRef), "New|10|20");
  ExpectNumbers(r, {10, 20, 3, 4, 5, 6}, "partial");
  r.Parse("Bad|x");
  ExpectNumbers(r, {10, 20, 3, 4, 5, 6}, "none read");
}

TEST(CQVDocRef, GhostCases) {
  CQVDocRef r("Abc|12|34|5|678|9|7");
  r.m_strTitle = "Titre";
  r.MakeGhost();
  EXPECT_TRUE(r.IsGhost());
  EXPECT_EQ(S(r.m_strTitle), "Ghost");
  EXPECT_TRUE(r.m_strRef.IsEmpty());
  EXPECT_TRUE(r.m_strLabel.IsEmpty());
  ExpectNumbers(r, {0, 0, 0, 0, 0, 0}, "ghost");  // flags 0, not -1

  struct Case {
    const char* title;
    BOOL ghost;
  } cases[] = {{"Ghost", TRUE}, {"ghost", FALSE}, {"GHOST", FALSE}, {"Ghost ", FALSE}, {"", FALSE}};
  for (const Case& c : cases) {
    CQVDocRef t;
    t.m_strTitle = c.title;
    EXPECT_EQ(t.IsGhost(), c.ghost) << c.title;
  }
}

TEST(CQVDocRef, SetLabelFromTitle) {
  struct Case {
    const char* title;
    const char* ref;
    const char* label;
    const char* newRef;
  } cases[] = {
      // A bold part followed by plain words: the bold part without its tags.
      {"<B>Paris</B> capitale de la France", "Old|1|2|3|4|5|6", "Paris", "Paris|1|2|3|4|5|6"},
      // Without "</B>": the whole title, tags included.
      {"<B>Paris capitale", "Old|1|2|3|4|5|6", "<B>Paris capitale", "<B>Paris capitale|1|2|3|4|5|6"},
      {"Paris", "Old|1|2", "Paris", "Paris|1|2"},
      // Every "<B>" before the first "</B>" goes.
      {"<B>Pa</B>r<B>is</B>", "x|1", "Pa", "Pa|1"},
      {"A<B>b<B>c</B>", "x|1", "Abc", "Abc|1"},
      // No "|" in the reference text: the label goes in front of all of it.
      {"<B>Lyon</B>", "Old", "Lyon", "LyonOld"},
      {"<B>Lyon</B>", "", "Lyon", "Lyon"},
  };
  for (const Case& c : cases) {
    CQVDocRef r(c.ref);
    r.m_strTitle = c.title;
    r.SetLabelFromTitle();
    EXPECT_EQ(S(r.m_strLabel), c.label) << c.title;
    EXPECT_EQ(S(r.m_strRef), c.newRef) << c.title;
    EXPECT_EQ(S(r.m_strTitle), c.title);
  }
}

TEST(CQVDocRef, CopiesAllFields) {
  CQVDocRef a("Abc|1|2|3|4|5|6");
  a.m_strTitle = "<B>T</B>";
  CQVDocRef b(a);
  CQVDocRef c;
  c = a;
  for (const CQVDocRef* r : {&b, &c}) {
    EXPECT_EQ(S(r->m_strRef), "Abc|1|2|3|4|5|6");
    EXPECT_EQ(S(r->m_strTitle), "<B>T</B>");
    EXPECT_EQ(S(r->m_strLabel), "Abc");
    ExpectNumbers(*r, {1, 2, 3, 4, 5, 6}, "copy");
  }
  a.m_strTitle = "changed";
  EXPECT_EQ(S(b.m_strTitle), "<B>T</B>");
}

TEST(CQVDocRefArray, HoldsPointersAndSharesThemOnCopy) {
  auto* array = new CQVDocRefArray;
  EXPECT_TRUE(array->IsKindOf(RUNTIME_CLASS(CQVDocRefArray)));
  EXPECT_TRUE(array->IsKindOf(RUNTIME_CLASS(CPtrArray)));
  EXPECT_STREQ(array->GetRuntimeClass()->m_lpszClassName, "CQVDocRefArray");
  auto* first = new CQVDocRef("A|1");
  auto* ghost = new CQVDocRef;
  ghost->MakeGhost();
  array->Add(first);
  array->Add(ghost);
  CQVDocRefArray copy;
  copy.Copy(*array);
  ASSERT_EQ(copy.GetSize(), 2);
  EXPECT_EQ(copy[0], first);
  EXPECT_TRUE(static_cast<CQVDocRef*>(copy[1])->IsGhost());
  // Destroying an array leaves its records to their owner.
  delete static_cast<CObject*>(array);
  EXPECT_EQ(first->m_nIDL, 1);
  delete first;
  delete ghost;
}

}  // namespace
