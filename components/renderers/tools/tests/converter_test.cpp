// The unit converter's arithmetic, its French numbers and the quantities a
// renderer hands over.

#include <gtest/gtest.h>

#include <cmath>

#include "QVUnitConverter.h"

namespace {

using namespace qv::units;

// The family and unit of a symbol.
void Find(const char* symbol, int& family, int& unit) {
  double value = 0.0;
  // Starts as TRUE so that the check below proves ParseQuantity wrote FALSE for a unit alone.
  BOOL hasValue = TRUE;
  // A failed ASSERT leaves only this helper; the calling test goes on with the indexes it had.
  ASSERT_TRUE(ParseQuantity(symbol, family, unit, value, hasValue)) << symbol;
  EXPECT_FALSE(hasValue);
}

TEST(UnitConverter, ConvertsWithinAFamily) {
  struct Case {
    const char* from;
    const char* to;
    double value;
    double expected;
  } cases[] = {
      {"°C", "°F", 37.0, 98.6},     {"°F", "°C", 212.0, 100.0},     {"°C", "K", -273.15, 0.0},
      {"mg", "g", 500.0, 0.5},      {"lb", "kg", 1.0, 0.45359237},  {"mmHg", "kPa", 120.0, 15.998686},
      {"kcal", "kJ", 1.0, 4.184},   {"in", "cm", 1.0, 2.54},        {"mL", "L", 250.0, 0.25},
      {"c. à c.", "mL", 3.0, 15.0}, {"atm", "mmHg", 1.0, 760.0},    {"cmH2O", "mmHg", 10.0, 7.3556},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Starting at -1 makes a failed lookup visible: Convert refuses negative indexes.
    int f1 = -1, u1 = -1, f2 = -1, u2 = -1;
    Find(c.from, f1, u1);
    Find(c.to, f2, u2);
    ASSERT_EQ(f1, f2);
    double out = 0.0;
    ASSERT_TRUE(Convert(f1, u1, u2, c.value, out));
    // The tolerance is relative, with a small absolute part for the row that expects 0 K, where a
    // relative one would be zero.
    EXPECT_NEAR(out, c.expected, std::fabs(c.expected) * 1e-5 + 1e-9);
  }
}

TEST(UnitConverter, RefusesWhatCannotBe) {
  int f = 0, u = 0;
  Find("°C", f, u);
  double out = 0.0;
  // -300 °C comes to -26.85 K, under the family's minimum of 0.
  EXPECT_FALSE(Convert(f, u, u, -300.0, out));  // below absolute zero
  EXPECT_FALSE(Convert(f, u, 99, 1.0, out));
  EXPECT_FALSE(Convert(99, 0, 0, 1.0, out));
  EXPECT_FALSE(Convert(0, 0, 0, std::nan(""), out));
  // Negative masses are a matter for the reader: they convert.
  EXPECT_TRUE(Convert(0, 0, 1, -2.0, out));
  // Relies on kilogram and gram being the first two units of the first family.
  EXPECT_DOUBLE_EQ(out, -2000.0);
}

TEST(UnitConverter, ReadsAndWritesFrenchNumbers) {
  struct Read {
    const char* text;
    bool ok;
    double value;
  } reads[] = {{"37,5", true, 37.5}, {" 37.5 ", true, 37.5}, {"-4", true, -4.0}, {"+2", true, 2.0},
               {",5", true, 0.5},    {"5,", true, 5.0},      {"1,2,3", false, 0}, {"", false, 0},
               {"-", false, 0},      {"12a", false, 0},      {"1e5", false, 0},   {"9999999999999999", false, 0}};
  // "9999999999999999" has few enough digits but exceeds 1e15, so it tests the size limit and not
  // the digit count.
  for (const Read& r : reads) {
    double v = -1.0;
    // The comparison with FALSE turns the BOOL into a bool that can be set against ok.
    EXPECT_EQ(ParseNumber(r.text, v) != FALSE, r.ok) << r.text;
    if (r.ok) {
      EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    }
  }
  struct Write {
    double value;
    const char* text;
  } writes[] = {{98.6, "98,6"},      {0.0, "0"},     {1.0 / 3.0, "0,333333"}, {-40.0, "-40"},
                {123456.0, "123456"}, {1e-9, "1 × 10^-9"}, {2.5e12, "2,5 × 10^12"}, {4.184, "4,184"}};
  // 1e-9 and 2.5e12 fall outside the range written in plain digits; 123456 gets no decimals, so
  // nothing is trimmed.
  for (const Write& w : writes) EXPECT_STREQ(FormatNumber(w.value), w.text) << w.value;
}

TEST(UnitConverter, FindsTheQuantityAViewerHandsOver) {
  int family = -1, unit = -1;
  double value = 0.0;
  BOOL hasValue = FALSE;
  ASSERT_TRUE(ParseQuantity("37,5 °C", family, unit, value, hasValue));
  // Looking the symbol up again through Family checks that the two indexes belong together.
  EXPECT_STREQ(Family(family).units[unit].symbol, "°C");
  EXPECT_TRUE(hasValue);
  EXPECT_DOUBLE_EQ(value, 37.5);
  ASSERT_TRUE(ParseQuantity("5mg", family, unit, value, hasValue));
  EXPECT_STREQ(Family(family).units[unit].symbol, "mg");
  // Case is forgiven after an exact match fails, and names are known.
  ASSERT_TRUE(ParseQuantity("250 ml", family, unit, value, hasValue));
  EXPECT_STREQ(Family(family).units[unit].symbol, "mL");
  // "kilocalorie" is no symbol, so only the last pass, by name, can find it.
  ASSERT_TRUE(ParseQuantity("2 kilocalorie", family, unit, value, hasValue));
  EXPECT_STREQ(Family(family).units[unit].symbol, "kcal");
  // "37" fails for want of a unit, "kg kg" because the whole rest is taken as one symbol.
  for (const char* bad : {"", "37", "12 parsecs", "1,2,3 kg", "kg kg"}) {
    EXPECT_FALSE(ParseQuantity(bad, family, unit, value, hasValue)) << bad;
  }
}

}  // namespace
