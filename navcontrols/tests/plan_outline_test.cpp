// The plan-file build tool's conversion: outlines to plan files, read back
// by the tree's reader, and the malformed outlines it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcontrols/CQVTreePlanFile.h"
#include "navcontrols/tools/QVPlanOutline.h"
#include "tree_fixture.h"

namespace qv::navcontrols::test {
namespace {

using qv::navtools::OutlineError;
using qv::navtools::OutlineToPlan;

constexpr char kPlan[] = "C:\\plans\\OUTLINE.PLA";

using PlanOutline = TreeTest;

// The entries of a plan as "key|label|parent".
std::vector<std::string> Entries(const CQVTreePlanFile& reader) {
  std::vector<std::string> out;
  for (int i = 0; i < reader.GetCount(); ++i) {
    const QV_PLANENTRY* e = reader.GetEntry(i);
    // The std::string around the key makes the + signs join text instead of adding pointers. A
    // top-level entry ends with a bare bar, as in "SANG|Sang|".
    out.push_back(std::string(e->pszKey) + "|" + e->pszLabel + "|" + e->pszParent);
  }
  return out;
}

// Two spaces of indentation make one level, and an entry's parent is the nearest entry above it
// one level up: ID13 at two spaces follows ID12 at four, yet belongs to COEUR. The outlines are
// UTF-8 and the expected entries Windows-1252, so \xC5\x93 comes back as \x9C.
TEST_F(PlanOutline, OutlinesBecomeDepthFirstPlans) {
  struct Case {
    const char* name;
    std::string outline;
    std::vector<std::string> entries;
  } cases[] = {
      {"nested, comments, blank lines, CRLF",
       "# Plan\r\n"
       "COEUR\tC\xC5\x93ur\r\n"
       "\r\n"
       "  VALVES\tValves cardiaques\r\n"
       "    ID12\tMitrale\r\n"
       "  ID13\t\xC3\x89lectrocardiogramme\r\n"
       "   \r\n"
       "SANG\tSang\r\n"
       "  *COEUR\tVoir le c\xC5\x93ur\n",
       {"COEUR|C\x9Cur|", "VALVES|Valves cardiaques|COEUR", "ID12|Mitrale|VALVES", "ID13|\xC9lectrocardiogramme|COEUR",
        "SANG|Sang|", "*COEUR|Voir le c\x9Cur|SANG"}},
      {"byte-order mark, no final newline, empty label", "\xEF\xBB\xBFK\t\n  K1\t", {"K||", "K1||K"}},
      {"back up several levels", "A\ta\n  B\tb\n    C\tc\n      D\td\n  E\te\n", {"A|a|", "B|b|A", "C|c|B", "D|d|C", "E|e|A"}},
      {"keys with @ fields", "MEDIA@1\tImages\n  MEDIA@5@IDL\tRadio\n", {"MEDIA@1|Images|", "MEDIA@5@IDL|Radio|MEDIA@1"}},
      {"nothing", "# rien\n\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plan;
    OutlineError error;
    // A fatal failure here leaves the whole test, so the cases after it do not run.
    ASSERT_TRUE(OutlineToPlan(c.outline, plan, error)) << error.line << ": " << error.message;
    WritePlan(kPlan, plan);
    CQVTreePlanFile reader;
    ASSERT_TRUE(reader.Read(kPlan));
    EXPECT_EQ(reader.GetError(), QV_PLAN_OK);
    EXPECT_EQ(reader.GetStatedCount(), c.entries.size());
    // Compares order as well as content: the entries must come back in the order of the outline.
    EXPECT_EQ(Entries(reader), c.entries);
  }
}

TEST_F(PlanOutline, MalformedOutlinesAreRefusedWithTheirLine) {
  struct Case {
    const char* name;
    // A std::string, since the NUL case holds six bytes with the zero in fourth place, where a
    // plain C string would end. The control character case is joined from two literals because
    // \x01b would read as one hex escape.
    std::string outline;
    int line;
    const char* words;  // part of the message
  } cases[] = {
      {"no tab", "A\ta\nB sans tabulation\n", 2, "TAB"},
      {"tab in the indentation", "A\ta\n\tB\tb\n", 2, "tab in the indentation"},
      {"odd indentation", "A\ta\n   B\tb\n", 2, "odd"},
      {"jump of two levels", "A\ta\n    B\tb\n", 2, "more than one level"},
      {"indented first entry", "# x\n  A\ta\n", 2, "more than one level"},
      {"empty key", "A\ta\n  \tb\n", 2, "empty key"},
      {"two tabs", "A\ta\tb\n", 1, "more than one TAB"},
      {"outside Windows-1252", "A\tle \xE2\x88\x9A carr\xC3\xA9\n", 1, "U+221A"},
      {"outside Windows-1252 in the key", "\xE2\x82\xAC\tok\nK\xCE\xB1\tb\n", 2, "key"},
      {"invalid UTF-8", "A\ta\nB\t\xC3\x28\n", 2, "invalid UTF-8"},
      {"overlong UTF-8", "A\t\xC0\xAF\n", 1, "invalid UTF-8"},
      {"control character", std::string("A\ta\x01") + "b\n", 1, "U+0001"},
      {"NUL", std::string("A\ta\0b\n", 6), 1, "U+0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty so that the last check shows a refusal clears the plan, not merely that
    // nothing was written.
    std::string plan = "old";
    OutlineError error;
    EXPECT_FALSE(OutlineToPlan(c.outline, plan, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.words), std::string::npos) << error.message;
    EXPECT_TRUE(plan.empty());
  }
}

}  // namespace
}  // namespace qv::navcontrols::test
