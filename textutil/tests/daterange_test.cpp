// French date phrases.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textutil/TextUtil.h"

namespace {

TEST(CenturyToYears, Cases) {
  struct Case {
    int n;
    BOOL beforeChrist;
    BOOL ok;
    int first;
    int last;
  } cases[] = {
      {1, FALSE, TRUE, 1, 100},       {15, FALSE, TRUE, 1401, 1500}, {20, FALSE, TRUE, 1901, 2000},
      {100, FALSE, TRUE, 9901, 10000}, {5, TRUE, TRUE, -499, -400},  {1, TRUE, TRUE, -99, 0},
      {0, FALSE, FALSE, -7, -7},      {101, FALSE, FALSE, -7, -7},   {-3, TRUE, FALSE, -7, -7},
  };
  for (const Case& c : cases) {
    int first = -7;
    int last = -7;
    EXPECT_EQ(CenturyToYears(c.n, c.beforeChrist, &first, &last), c.ok) << c.n;
    EXPECT_EQ(first, c.first) << c.n;
    EXPECT_EQ(last, c.last) << c.n;
  }
}

TEST(ParseDateRange, Phrases) {
  struct Case {
    const char* phrase;
    int result;
    int first;
    int last;
  } cases[] = {
      {"XVe siècle", 1, 1401, 1500},
      {"Ier siècle", 1, 1, 100},
      {"15e siècle", 1, 1401, 1500},
      {"Ve siècle &avJC;", 1, -499, -400},
      {"IIe millénaire", 1, 1001, 2000},
      {"IIIe millénaire &avJC;", 1, -2999, -2000},
      // Position words cut the century in three.
      {"début du XXe siècle", 1, 1901, 1933},
      {"Début du XXe siècle", 1, 1901, 1933},
      {"milieu du XIXe siècle", 1, 1834, 1866},
      {"fin du XVIIIe siècle", 1, 1767, 1800},
      {"fin du Ve siècle &avJC;", 1, -433, -400},
      // Fractions, the first one unless another is named.
      {"première moitié du XXe siècle", 1, 1901, 1950},
      {"seconde moitié du XIXe siècle", 1, 1851, 1900},
      {"premier quart du XVIIe siècle", 1, 1601, 1625},
      {"dernier quart du XIXe siècle", 1, 1876, 1900},
      {"dernière moitié du XIe siècle", 1, 1051, 1100},
      {"deuxième tiers du XVIIIe siècle", 1, 1734, 1766},
      {"dernier tiers du IIIe millénaire &avJC;", 1, -2333, -2000},
      // Years.
      {"1515", 1, 1515, 1515},
      {"vers 52 &avJC;", 1, -52, -52},
      {"fin 1789", 1, 1789, 1789},
      {"Vers 1500", 1, 1500, 1500},  // "Ve" begins a word here, it is no century
      {"IIIème siècle", 1, 201, 300},
      {"1er siècle", 1, 1, 100},
      // Nothing to read.
      {"", -1, -7, -7},
      {"sans date", -1, -7, -7},
      {"Il y a longtemps", -1, -7, -7},  // the I of a word is no numeral
      {"CIVILISATION", -1, -7, -7},
      {"CC siècle", -1, -7, -7},
      {"CI siècle", -1, -7, -7},
      {"XXXXXXXXXXXe siècle", -1, -7, -7},  // beyond century 100
  };
  for (const Case& c : cases) {
    int first = -7;
    int last = -7;
    EXPECT_EQ(ParseDateRange(c.phrase, &first, &last), c.result) << c.phrase;
    EXPECT_EQ(first, c.first) << c.phrase;
    EXPECT_EQ(last, c.last) << c.phrase;
  }
}

TEST(ParseDateRange, FirstAndSecondDates) {
  struct Case {
    const char* phrase;
    int result;
    double first;
    double last;
  } cases[] = {
      {"1515", 1, 1515, 1515},
      {"de 1914 à 1918", 2, 1914, 1918},
      {"de 4,5 M à 3 M", 2, 4.5e6, 3e6},
      {"il y a 65M d'années", 1, 65e6, 65e6},
      {"1,8 Ma", 1, 1.8, 1.8},  // "Ma" is a word, not the millions mark
      {"XVe siècle", 1, 1401, 1500},
      {"du Ve au IIIe siècle &avJC;", 2, -499, -200},
      {"de 500 &avJC; à 30", 2, -500, 30},
      {"1914, 1918 et 1939", 2, 1914, 1918},  // two dates at most
      {"sans date", -1, -7, -7},
      {"", -1, -7, -7},
  };
  for (const Case& c : cases) {
    double first = -7;
    double last = -7;
    EXPECT_EQ(ParseDateRange(c.phrase, &first, &last), c.result) << c.phrase;
    EXPECT_DOUBLE_EQ(first, c.first) << c.phrase;
    EXPECT_DOUBLE_EQ(last, c.last) << c.phrase;
  }
}

TEST(SplitAtNumbers, CutsAtEachNumber) {
  CStringArray parts;
  CByteArray isNumber;
  SplitAtNumbers("fin du XVe siècle, 1515 et 4,5 M", parts, isNumber);
  std::vector<std::string> got;
  std::vector<int> kinds;
  for (int i = 0; i < parts.GetSize(); ++i) {
    got.push_back(static_cast<LPCSTR>(parts[i]));
    kinds.push_back(isNumber[i]);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"fin du ", "XV", "e siècle, ", "1515", " et ", "4,5", " M"}));
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0, 1, 0, 1, 0}));
}

}  // namespace
