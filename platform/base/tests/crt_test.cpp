#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "base/crt.h"
#include "base/qvrand.h"

namespace {

TEST(Crt, MulDivRoundsHalfAwayFromZero) {
  struct {
    int a, b, c, expected;
  } table[] = {
      {10, 3, 4, 8},            // 7.5 -> 8
      {-10, 3, 4, -8},          // -7.5 -> -8
      {10, -3, 4, -8},
      {10, 3, -4, -8},
      {-10, -3, -4, -8},
      {10, 3, 5, 6},            // exact
      {7, 1, 3, 2},             // 2.33 -> 2
      {8, 1, 3, 3},             // 2.67 -> 3
      {-8, 1, 3, -3},
      {1, 1, 2, 1},             // 0.5 -> 1
      {-1, 1, 2, -1},
      {0, 5, 7, 0},
      {5, 7, 0, -1},            // division by zero
      {INT_MAX, 2, 2, INT_MAX}, // the 64-bit product does not overflow
      {INT_MAX, 2, 1, -1},      // the result does not fit
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1},     // overflow
      {96, 72, 96, 72},         // the usual point-size conversion
      {12, 96, 72, 16},
  };
  for (auto [a, b, c, expected] : table) EXPECT_EQ(MulDiv(a, b, c), expected) << a << "*" << b << "/" << c;
}

TEST(Crt, CaseInsensitiveComparisons) {
  EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
  EXPECT_LT(_stricmp("abc", "abd"), 0);
  EXPECT_GT(_stricmp("abc", "ab"), 0);
  EXPECT_EQ(_stricmp("\xC9t\xC9", "\xE9T\xE9"), 0);  // ÉtÉ / éTé
  EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
  EXPECT_NE(_strnicmp("abcX", "ABCy", 4), 0);
  EXPECT_EQ(_strnicmp("ab", "AB", 10), 0);
  const unsigned char a[] = "\xE9", b[] = "f";
  EXPECT_GT(_mbscmp(a, b), 0);  // unsigned bytes
  EXPECT_EQ(_mbsicmp(reinterpret_cast<const unsigned char*>("A"), reinterpret_cast<const unsigned char*>("a")), 0);
}

TEST(Crt, FrenchCollationOrder) {
  // Each list is in the order _stricoll must give.
  std::vector<std::string> ordered = {
      " x",            // space first
      "-x",            // ASCII punctuation
      "\xABx",         // « (above 0x7F, no letter)
      "1",
      "10x",           // digits compare one by one
      "2",
      "a",
      "\xE0",          // à sorts with a, after it
      "abc",
      "b",
      "c\xE7",          // ç sorts as c
      "cote",
      "cot\xE9",       // coté
      "c\xF4te",       // côte
      "c\xF4t\xE9",    // côté: accents decide from the start
      "d",
      "e",
      "\xE9",          // é
      "\xE8",          // è
      "\xEA",          // ê
      "\xEB",          // ë
      "\xE9l\xE8ve",   // élève
      "f",
      "oe",
      "\x9C",          // œ = oe, after the plain spelling
      "oeuf",
      "\x9C" "uvre",   // œuvre
      "z",
  };
  for (size_t i = 0; i + 1 < ordered.size(); ++i)
    EXPECT_LT(_stricoll(ordered[i].c_str(), ordered[i + 1].c_str()), 0) << i << ": " << ordered[i] << " / "
                                                                        << ordered[i + 1];
  std::vector<std::string> shuffled(ordered.rbegin(), ordered.rend());
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& x, const std::string& y) { return _stricoll(x.c_str(), y.c_str()) < 0; });
  EXPECT_EQ(shuffled, ordered);
}

// Strings that begin alike (up to an expansion such as œ) order as their
// differing ends do, at every level.
TEST(Crt, ACommonBeginningLeavesTheOrderToTheRest) {
  const std::vector<std::string> ends = {"", " x", "1", "10x", "a", "\xE0", "A", "cot\xE9", "c\xF4te", "oe", "\x9C",
                                         "\x9C" "uvre", "\xC9t\xE9", "\xE9T\xC9", "z"};
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const std::string prefix : {"", "c\x9C", "Abc |", "\xE6"})
    for (const std::string& a : ends)
      for (const std::string& b : ends) {
        const std::string pa = prefix + a, pb = prefix + b;
        EXPECT_EQ(sign(_stricoll(pa.c_str(), pb.c_str())), sign(_stricoll(a.c_str(), b.c_str()))) << pa << " / " << pb;
        EXPECT_EQ(sign(_strcoll(pa.c_str(), pb.c_str())), sign(_strcoll(a.c_str(), b.c_str()))) << pa << " / " << pb;
      }
}

TEST(Crt, CollationCase) {
  EXPECT_EQ(_stricoll("\xC9t\xE9", "\xE9T\xC9"), 0);  // Été / éTÉ
  EXPECT_LT(_strcoll("\xE9t\xE9", "\xC9t\xE9"), 0);   // small before capital
  EXPECT_LT(_strcoll("\xC9t\xE9", "zebre"), 0);       // the base letter first
  EXPECT_LT(_strcoll("cote", "Cot\xE9"), 0);          // the accent before the case
  EXPECT_EQ(_strcoll("abc", "abc"), 0);
}

TEST(Crt, NumberFormatting) {
  char buf[40];
  EXPECT_STREQ(_itoa(-123, buf, 10), "-123");
  EXPECT_STREQ(_itoa(255, buf, 16), "ff");
  EXPECT_STREQ(_itoa(-1, buf, 16), "ffffffff");
  EXPECT_STREQ(_itoa(5, buf, 2), "101");
  EXPECT_STREQ(_ltoa(-2147483647L - 1, buf, 10), "-2147483648");
  EXPECT_STREQ(_ultoa(4294967295UL, buf, 10), "4294967295");
  char s[] = "\xE9t\xE9 Ok";
  EXPECT_STREQ(_strupr(s), "\xC9T\xC9 OK");
  EXPECT_STREQ(_strlwr(s), "\xE9t\xE9 ok");
}

TEST(Crt, QVRandIsTheRunTimesGenerator) {
  // The sequence the Windows run-time gives after srand(1), and its range.
  QVSrand(1);
  const int first[] = {41, 18467, 6334, 26500, 19169};
  for (int expected : first) EXPECT_EQ(QVRand(), expected);
  QVSrand(12345);
  const int again = QVRand();
  QVSrand(12345);
  EXPECT_EQ(QVRand(), again);
  for (int i = 0; i < 100000; ++i) {
    const int r = QVRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, QV_RAND_MAX);
  }
  // Each thread starts from seed 1.
  int inThread = 0;
  std::thread([&] { inThread = QVRand(); }).join();
  EXPECT_EQ(inThread, 41);
}

}  // namespace
