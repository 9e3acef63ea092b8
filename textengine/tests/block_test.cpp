// Block and spacing tags in the walks, with the fixed-metric test face
// (8-pixel characters, 16-pixel lines): ESP widths, DIV alignment and line
// breaks, HR as an inline object, SPAN colours.

#include <string>

#include "engine_fixture.h"

namespace qv::textengine::test {
namespace {

class BlockTest : public EngineTest {
 protected:
  bool AnyPixel(int x0, int x1, int y0, int y1, COLORREF cr) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (m_mem->Pixel(x, y) == cr) return true;
    return false;
  }
};

TEST_F(BlockTest, SpacingAndAlignmentOfLines) {
  const struct {
    const char* markup;
    int line;  // line to check
    int lines;
    int left;
    int right;
  } cases[] = {
      {"ab<ESP=20>cd", 0, 1, 0, 16 + 20 + 16},
      {"ab<ESP=-5>cd", 0, 1, 0, 16 - 5 + 16},
      {"<DIV ALIGN=CENTER>abcd", 0, 1, (300 - 32) / 2, 32 + (300 - 32) / 2},
      {"<DIV ALIGN=RIGHT>abcd", 0, 1, 300 - 32, 300},
      {"<DIV ALIGN=\"left\">abcd", 0, 1, 0, 32},
      // The end tag after the text ends the line; the alignment ends with it.
      {"<DIV ALIGN=RIGHT>abcd</DIV>", 0, 2, 300 - 32, 300},
      // A DIV after other content starts a new line; so does its end tag.
      {"ab<DIV ALIGN=CENTER>cd</DIV>ef", 1, 3, (300 - 16) / 2, 16 + (300 - 16) / 2},
      {"ab<DIV ALIGN=CENTER>cd</DIV>ef", 2, 3, 0, 16},
      // An unknown alignment pushes nothing; the walk goes on after the tag.
      {"<DIV ALIGN=JUSTIFY>ab", 0, 1, 0, 16},
      // Only the whole value counts, in any case, quoted or not.
      {"<DIV ALIGN=CENTERED>ab", 0, 1, 0, 16},
      {"<DIV ALIGN=\"Right\">ab", 0, 1, 300 - 16, 300},
      {"<DIV ALIGN=\"RIGHT>ab", 0, 1, 0, 16},
      {"ab<HR SIZE=4 WIDTH=50>cd", 0, 1, 0, 16 + 50 + 16},
      {"ab<HR>cd", 0, 1, 0, 8 * 8},  // not a rule: "<HR>" is text
      {"<SPAN >ab</SPAN>", 0, 1, 0, 8 + 16},  // no STYLE: the rest of the tag is text
  };
  for (const auto& c : cases) {
    auto e = MakeEngine(c.markup, 0, 0, 300, 200);
    ASSERT_EQ(e->Layout(m_mem->dc()), 0) << c.markup;
    ASSERT_EQ(e->m_arrLineRects.GetSize(), c.lines) << c.markup;
    EXPECT_EQ(Line(*e, c.line).left, c.left) << c.markup;
    EXPECT_EQ(Line(*e, c.line).right, c.right) << c.markup;
    EXPECT_EQ(Line(*e, c.line).bottom - Line(*e, c.line).top, 16) << c.markup;
  }
}

TEST_F(BlockTest, AThickRuleGrowsItsLineAndIsDrawnThroughItsMiddle) {
  auto e = MakeEngine("ab<HR SIZE=30 WIDTH=50 COLOR=\"#FF0000\">cd", 0, 0, 300, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 1);
  EXPECT_EQ(Line(*e, 0).bottom, 30);
  EXPECT_EQ(e->m_arrLineObject[0], 1u);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  // 30 pixels thick through the middle of a 30-pixel line (a wide pen's
  // round ends reach 15 pixels past the ends); "cd" follows.
  EXPECT_EQ(m_mem->Pixel(16 + 25, 15), RGB(255, 0, 0));
  EXPECT_EQ(m_mem->Pixel(16 + 25, 3), RGB(255, 0, 0));
  EXPECT_EQ(m_mem->Pixel(16 + 50 + 16 + 4, 15), RGB(255, 255, 255));
}

TEST_F(BlockTest, SpanColoursEndWithTheirEndTag) {
  auto e = MakeEngine("<SPAN STYLE=\"Color: #FF0000\">ab</SPAN>cd<SPAN STYLE=\"Font-family: Arial; Color: #0000FF\">ef"
                      "</SPAN>",
                      0, 0, 300, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_TRUE(AnyPixel(0, 16, 0, 16, RGB(255, 0, 0)));
  EXPECT_FALSE(AnyPixel(16, 32, 0, 16, RGB(255, 0, 0)));
  EXPECT_TRUE(AnyPixel(16, 32, 0, 16, RGB(0, 0, 0)));
  EXPECT_TRUE(AnyPixel(32, 48, 0, 16, RGB(0, 0, 255)));
}

TEST_F(BlockTest, EspMovesTheNextRun) {
  auto e = MakeEngine("a<ESP=40>b", 0, 0, 300, 200);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_TRUE(AnyPixel(0, 8, 0, 16, RGB(0, 0, 0)));
  EXPECT_FALSE(AnyPixel(8, 48, 0, 16, RGB(0, 0, 0)));
  EXPECT_TRUE(AnyPixel(48, 56, 0, 16, RGB(0, 0, 0)));
}

}  // namespace
}  // namespace qv::textengine::test
