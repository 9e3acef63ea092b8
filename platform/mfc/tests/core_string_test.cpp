#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/codepage.h"
#include "mfc/CException.h"
#include "mfc/CString.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength())); }

TEST(CString, EmptyStringsShareOneBufferAndAllocateNothing) {
  CString a, b;
  CString c("");
  CString d(static_cast<LPCSTR>(nullptr));
  EXPECT_EQ(a.GetData(), b.GetData());
  EXPECT_EQ(a.GetData(), c.GetData());
  EXPECT_EQ(a.GetData(), d.GetData());
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_STREQ(a, "");
  CString e("x");
  e.Empty();
  EXPECT_EQ(e.GetData(), a.GetData());
}

TEST(CString, Construction) {
  EXPECT_EQ(S(CString('x', 3)), "xxx");
  EXPECT_EQ(S(CString('x', 0)), "");
  EXPECT_EQ(S(CString('x', -2)), "");
  EXPECT_EQ(S(CString("abcdef", 3)), "abc");
  EXPECT_EQ(S(CString("abc", 0)), "");
  EXPECT_EQ(S(CString(u"caf\u00e9 \u20ac\u4e00")), "caf\xE9 \x80?");
  EXPECT_EQ(S(CString(u"abc", 2)), "ab");
  EXPECT_EQ(S(CString(reinterpret_cast<const unsigned char*>("uv"))), "uv");
  CString w;
  w = u"\u0153uvre";
  EXPECT_EQ(S(w), "\x9Cuvre");
}

TEST(CString, CopiesShareUntilWritten) {
  CString a("hello");
  CString b = a;
  EXPECT_EQ(static_cast<LPCSTR>(a), static_cast<LPCSTR>(b));
  b.SetAt(0, 'j');
  EXPECT_EQ(S(a), "hello");
  EXPECT_EQ(S(b), "jello");
  CString c;
  c = a;
  c += "!";
  EXPECT_EQ(S(a), "hello");
  EXPECT_EQ(S(c), "hello!");
  CString m(std::move(c));
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_EQ(S(m), "hello!");
}

TEST(CString, AssignFromInsideItself) {
  CString s("0123456789");
  s = static_cast<LPCSTR>(s) + 3;
  EXPECT_EQ(S(s), "3456789");
  CString shared = s;
  s = static_cast<LPCSTR>(s) + 1;
  EXPECT_EQ(S(s), "456789");
  EXPECT_EQ(S(shared), "3456789");
  s += static_cast<LPCSTR>(s);
  EXPECT_EQ(S(s), "456789456789");
}

TEST(CString, Concatenation) {
  CString a("ab");
  EXPECT_EQ(S(a + "cd"), "abcd");
  EXPECT_EQ(S("cd" + a), "cdab");
  EXPECT_EQ(S(a + 'x'), "abx");
  EXPECT_EQ(S('x' + a), "xab");
  EXPECT_EQ(S(a + a), "abab");
  CString grow;
  for (int i = 0; i < 1000; ++i) grow += 'z';
  EXPECT_EQ(grow.GetLength(), 1000);
}

struct MidCase {
  int first;
  int count;
  const char* expected;
};

TEST(CString, MidClampsOutOfRangeArguments) {
  const CString s("abcdef");
  const MidCase cases[] = {
      {0, 3, "abc"},    {2, 2, "cd"},      {4, 10, "ef"},  {-3, 2, "ab"},      {-1, -1, ""}, {6, 1, ""},
      {7, 2, ""},       {3, -5, ""},       {0, 6, "abcdef"}, {0, INT_MAX, "abcdef"}, {5, INT_MAX, "f"},
      {INT_MAX, INT_MAX, ""}, {INT_MIN, INT_MAX, "abcdef"},
  };
  for (const auto& c : cases) EXPECT_EQ(S(s.Mid(c.first, c.count)), c.expected) << c.first << "," << c.count;
  EXPECT_EQ(S(s.Mid(2)), "cdef");
  EXPECT_EQ(S(s.Mid(-4)), "abcdef");
  EXPECT_EQ(S(s.Mid(9)), "");
}

TEST(CString, LeftRightClamp) {
  const CString s("abcdef");
  const struct {
    int n;
    const char* left;
    const char* right;
  } cases[] = {{0, "", ""}, {2, "ab", "ef"}, {6, "abcdef", "abcdef"}, {99, "abcdef", "abcdef"}, {-1, "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(S(s.Left(c.n)), c.left) << c.n;
    EXPECT_EQ(S(s.Right(c.n)), c.right) << c.n;
  }
}

TEST(CString, FindTable) {
  const CString s("abcabc");
  EXPECT_EQ(s.Find('b'), 1);
  EXPECT_EQ(s.Find('b', 2), 4);
  EXPECT_EQ(s.Find('b', 5), -1);
  EXPECT_EQ(s.Find('b', 60), -1);
  EXPECT_EQ(s.Find('b', -4), 1);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find("ca"), 2);
  EXPECT_EQ(s.Find("bc", 2), 4);
  EXPECT_EQ(s.Find("bc", 6), -1);
  EXPECT_EQ(s.Find("", 6), 6);
  EXPECT_EQ(s.Find("", 7), -1);
  EXPECT_EQ(s.Find("abcd"), -1);
  EXPECT_EQ(s.ReverseFind('a'), 3);
  EXPECT_EQ(s.ReverseFind('q'), -1);
  EXPECT_EQ(s.FindOneOf("xc"), 2);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
  EXPECT_EQ(S(s.SpanIncluding("ab")), "ab");
  EXPECT_EQ(S(s.SpanExcluding("c")), "ab");
  EXPECT_EQ(S(s.SpanExcluding("")), "abcabc");
}

TEST(CString, ReplaceTable) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    int count;
    const char* result;
  } cases[] = {
      {"a.b.c", ".", "::", 2, "a::b::c"}, {"aaaa", "aa", "b", 2, "bb"}, {"abc", "x", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},         {"abcabc", "abc", "", 2, ""}, {"xyz", "xyz", "0123456789", 1, "0123456789"},
      {"<BR><BR>", "<BR>", "<P>", 2, "<P><P>"},
  };
  for (const auto& c : cases) {
    CString s(c.text);
    CString before = s;
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(S(s), c.result) << c.text;
    EXPECT_EQ(S(before), c.text);  // a shared copy is not touched
  }
  CString s("a-b-c");
  EXPECT_EQ(s.Replace('-', '+'), 2);
  EXPECT_EQ(S(s), "a+b+c");
  EXPECT_EQ(s.Replace('+', '+'), 0);
  EXPECT_EQ(s.Remove('+'), 2);
  EXPECT_EQ(S(s), "abc");
  EXPECT_EQ(s.Remove('q'), 0);
}

TEST(CString, InsertDeleteClamp) {
  CString s("abc");
  EXPECT_EQ(s.Insert(1, 'X'), 4);
  EXPECT_EQ(S(s), "aXbc");
  EXPECT_EQ(s.Insert(-5, "<"), 5);
  EXPECT_EQ(s.Insert(99, ">"), 6);
  EXPECT_EQ(S(s), "<aXbc>");
  EXPECT_EQ(s.Delete(1, 2), 4);
  EXPECT_EQ(S(s), "<bc>");
  EXPECT_EQ(s.Delete(2, 100), 2);
  EXPECT_EQ(S(s), "<b");
  EXPECT_EQ(s.Delete(-1), 1);
  EXPECT_EQ(S(s), "b");
  EXPECT_EQ(s.Delete(5), 1);
  EXPECT_EQ(s.Delete(0, 0), 1);
}

TEST(CString, TrimTable) {
  const struct {
    const char* text;
    const char* left;
    const char* right;
  } ws[] = {{"  a b \t\r\n", "a b \t\r\n", "  a b"}, {"", "", ""}, {" \t ", "", ""}, {"x", "x", "x"},
            {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"}};
  for (const auto& c : ws) {
    CString l(c.text), r(c.text);
    l.TrimLeft();
    r.TrimRight();
    EXPECT_EQ(S(l), c.left);
    EXPECT_EQ(S(r), c.right);
  }
  CString s("xxabcxx");
  s.TrimLeft('x');
  EXPECT_EQ(S(s), "abcxx");
  s.TrimRight('x');
  EXPECT_EQ(S(s), "abc");
  CString t(".,;word;,.");
  t.TrimLeft(".,");
  EXPECT_EQ(S(t), ";word;,.");
  t.TrimRight(";,.");
  EXPECT_EQ(S(t), ";word");
}

TEST(CString, CaseMappingCoversCp1252Letters) {
  CString s("abc \xE9\xE8\xE7\xE0\xFF\x9C\x9A\xDF 123");
  s.MakeUpper();
  EXPECT_EQ(S(s), "ABC \xC9\xC8\xC7\xC0\x9F\x8C\x8A\xDF 123");
  s.MakeLower();
  EXPECT_EQ(S(s), "abc \xE9\xE8\xE7\xE0\xFF\x9C\x9A\xDF 123");
  CString r("abc");
  r.MakeReverse();
  EXPECT_EQ(S(r), "cba");
}

TEST(CString, Comparisons) {
  CString a("abc");
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(a != "abd");
  EXPECT_TRUE(a < "abd");
  EXPECT_TRUE(CString("b") > a);
  EXPECT_TRUE(a <= CString("abc"));
  EXPECT_TRUE(a >= "ab");
  EXPECT_LT(CString("a").Compare("\xE9"), 0);  // bytes compare unsigned
  EXPECT_EQ(CString("\xC9T\xC9").CompareNoCase("\xE9t\xE9"), 0);
  EXPECT_NE(CString("abc").CompareNoCase("abd"), 0);
  // French collation: accents count after letters.
  EXPECT_GT(CString("\xE9t\xE9").Collate("ete"), 0);
  EXPECT_LT(CString("eta").Collate("\xE9t\xE9"), 0);
  EXPECT_LT(CString("\xE9t\xE9").Collate("etz"), 0);
  EXPECT_EQ(CString("ABC").CollateNoCase("abc"), 0);
  EXPECT_FALSE(a == static_cast<LPCSTR>(nullptr));
  EXPECT_TRUE(CString() == static_cast<LPCSTR>(nullptr));
}

TEST(CString, FormatTable) {
  const struct {
    const char* expected;
    CString actual;
  } cases[] = {
      {"7|-1|x", [] { CString s; s.Format("%d|%d|%s", 7, -1, "x"); return s; }()},
      {"(hRes=80004005)", [] { CString s; s.Format("(hRes=%X)", 0x80004005u); return s; }()},
      {"  3.14", [] { CString s; s.Format("%6.2f", 3.14159); return s; }()},
      {"%", [] { CString s; s.Format("%%"); return s; }()},
      {"~vignette12.jpg", [] { CString s; s.Format("~vignette%ld.jpg", 12L); return s; }()},
  };
  for (const auto& c : cases) EXPECT_EQ(S(c.actual), c.expected);
  CString big;
  big.Format("%s-%s", std::string(3000, 'a').c_str(), std::string(2000, 'b').c_str());
  EXPECT_EQ(big.GetLength(), 5001);
  EXPECT_EQ(big[3000], '-');
}

TEST(CString, FormatMessageTable) {
  CString s;
  s.FormatMessage("Open %1 now", "file.txt");
  EXPECT_EQ(S(s), "Open file.txt now");
  s.FormatMessage("%2 before %1", "one", "two");
  EXPECT_EQ(S(s), "two before one");
  s.FormatMessage("%1!s!=%2!d! (%2!04d!)", "n", 42);
  EXPECT_EQ(S(s), "n=42 (0042)");
  s.FormatMessage("%1!5.1f!|%2!x!|%3", 2.25, 255, "z");
  EXPECT_EQ(S(s), "  2.2|ff|z");
  s.FormatMessage("100%% %. %! line%nnext%0ignored");
  EXPECT_EQ(S(s), "100% . ! line\r\nnext");
  s.FormatMessage("%1!c!%2!ld!", 'A', 7);
  EXPECT_EQ(S(s), "A7");
  s.FormatMessage("%1!S!", u"w\u00e9");
  EXPECT_EQ(S(s), "w\xE9");
  s.FormatMessage("%10", "ten", "", "", "", "", "", "", "", "", "TEN");
  EXPECT_EQ(S(s), "TEN");
  s.FormatMessage("Version %1", "1.15");
  EXPECT_EQ(S(s), "Version 1.15");
  // An unterminated insert format is an error.
  EXPECT_THROW(s.FormatMessage("%1!d", 1), CMemoryException*);
}

bool test_loader(UINT nID, CString& rString) {
  if (nID == 106) {
    rString = "Version %1";
    return true;
  }
  if (nID == 7) {
    rString = "id %d";
    return true;
  }
  return false;
}

TEST(CString, LoadStringThroughTheHook) {
  CString s("old");
  EXPECT_FALSE(s.LoadString(106));  // this program carries no strings
  EXPECT_TRUE(s.IsEmpty());
  auto previous = qv::mfc::set_string_loader(test_loader);
  EXPECT_TRUE(s.LoadString(106));
  EXPECT_EQ(S(s), "Version %1");
  EXPECT_FALSE(s.LoadString(999));
  EXPECT_TRUE(s.IsEmpty());
  CString fromId(reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(106)));
  EXPECT_EQ(S(fromId), "Version %1");
  s.FormatMessage(106u, "1.15");
  EXPECT_EQ(S(s), "Version 1.15");
  s.Format(7u, 12);
  EXPECT_EQ(S(s), "id 12");
  qv::mfc::set_string_loader(previous);
}

TEST(CString, Buffers) {
  CString s;
  char* p = s.GetBuffer(10);
  std::strcpy(p, "hello");
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), "hello");
  EXPECT_EQ(s.GetLength(), 5);
  p = s.GetBuffer(0);
  p[2] = '\0';
  s.ReleaseBuffer(-1);
  EXPECT_EQ(S(s), "he");
  p = s.GetBufferSetLength(4);
  p[2] = 'y';
  p[3] = '!';
  s.ReleaseBuffer(4);
  EXPECT_EQ(S(s), "hey!");
  s.ReleaseBuffer(1000);  // cut to what the buffer holds
  EXPECT_LE(s.GetLength(), 10);
  CString empty;
  empty.GetBuffer(0);
  empty.ReleaseBuffer();
  EXPECT_TRUE(empty.IsEmpty());

  CString shared("abc");
  CString copy = shared;
  char* q = copy.GetBuffer(0);  // unshares
  q[0] = 'X';
  copy.ReleaseBuffer();
  EXPECT_EQ(S(shared), "abc");
  EXPECT_EQ(S(copy), "Xbc");
}

TEST(CString, LockedBufferIsNotShared) {
  CString s("lock");
  char* p = s.LockBuffer();
  CString copy = s;
  p[0] = 'L';
  EXPECT_EQ(S(copy), "lock");
  EXPECT_EQ(S(s), "Lock");
  s.UnlockBuffer();
  CString again = s;
  EXPECT_EQ(static_cast<LPCSTR>(again), static_cast<LPCSTR>(s));
}

TEST(CString, SysStrings) {
  CString s("d\xE9j\xE0 \x80");
  BSTR b = s.AllocSysString();
  EXPECT_EQ(SysStringLen(b), 6u);
  EXPECT_EQ(std::u16string(b, 6), u"d\u00e9j\u00e0 \u20ac");
  CString back(b);
  EXPECT_EQ(back, s);
  CString t("xy");
  t.SetSysString(&b);
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"xy");
  SysFreeString(b);
}

// Wide text becomes the cp1252 bytes the converter gives, whether it is
// Latin-1 all through, or has characters beyond it anywhere in it.
TEST(CString, WideTextBecomesItsCp1252Bytes) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"coeur|12|3", "coeur|12|3"},
      {u"c\u0153ur", "c\x9Cur"},
      {u"d\u00e9j\u00e0 \u00ff\u00a0", "d\xE9j\xE0 \xFF\xA0"},
      {u"\u20ac", "\x80"},
      {u"prix \u20ac et \u00e9", "prix \x80 et \xE9"},
      {u"\u0081\u4e2d", "\x81?"},
      {u"a\U0001F600b", "a?b"},
      {u"ab\xD800", "ab?"},
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    const CString counted(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(S(counted), c.bytes);
    char expected[64] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, c.text.data(), static_cast<int>(c.text.size()), expected,
                                      sizeof expected, nullptr, nullptr);
    EXPECT_EQ(S(counted), std::string(expected, static_cast<size_t>(n)));
    if (c.text.find(u'\0') == std::u16string::npos) {
      EXPECT_EQ(S(CString(c.text.c_str())), c.bytes);
    }
  }
}

}  // namespace
