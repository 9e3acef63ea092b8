// Pixel probes of Draw on a 32-bit memory DC with the test face, whose glyphs
// are filled boxes.

#include <cstring>
#include <string>

#include "engine_fixture.h"

namespace qv::textengine::test {
namespace {

class DrawTest : public EngineTest {
 protected:
  // Every pixel that is not white.
  int CountNotWhite(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (m_mem->Pixel(x, y) != 0xFFFFFF) ++n;
    return n;
  }
  int CountColour(COLORREF cr) {
    int n = 0;
    for (int y = 0; y < m_mem->height(); ++y)
      for (int x = 0; x < m_mem->width(); ++x)
        if (m_mem->Pixel(x, y) == cr) ++n;
    return n;
  }
};

TEST_F(DrawTest, DrawOnAnEngineNotLaidOutLaysItOutAndDrawsNothing) {
  auto e = MakeEngine("some text", 10, 10, 300, 200);
  EXPECT_EQ(e->Draw(m_mem->dc()), 1);
  EXPECT_EQ(CountNotWhite(0, 0, 400, 300), 0);
  EXPECT_GE(e->m_arrPageStarts.GetSize(), 2);
  EXPECT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_GT(CountNotWhite(0, 0, 400, 300), 0);
}

TEST_F(DrawTest, TextStaysInsideItsLineRectangles) {
  auto e = MakeEngine("Lorem ipsum dolor sit amet, <B>consectetur</B> adipiscing elit, <I>sed</I> do eiusmod tempor", 20, 30,
                      220, 290);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  int inside = 0;
  for (int i = 0; i < e->m_arrLineRects.GetSize(); ++i) {
    RECT r = Line(*e, i);
    inside += CountNotWhite(r.left + 20, r.top + 30, r.left + 20 + r.right + 16, r.bottom + 30);
  }
  int total = CountNotWhite(0, 0, 400, 300);
  EXPECT_GT(total, 0);
  EXPECT_EQ(inside, total);
  EXPECT_EQ(CountNotWhite(0, 0, 20, 300), 0);  // nothing left of the area
}

TEST_F(DrawTest, DrawingTwiceGivesTheSamePixels) {
  auto e = MakeEngine("<FONT COLOR=\"#FF0000\">red</FONT> &alpha; &OMS; <CITE>cite</CITE> <A HREF=\"1\">link</A> "
                      "<HR SIZE=3 WIDTH=40> x<SUP>2</SUP>",
                      0, 0, 400, 300);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  auto first = m_mem->Snapshot();
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Snapshot(), first);
}

TEST_F(DrawTest, LinkColourCiteBackgroundAndRule) {
  auto e = MakeEngine("<A HREF=\"12\">link</A> <CITE>cited</CITE><BR><HR SIZE=3 WIDTH=100>", 0, 0, 400, 300);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  // The link's glyph boxes are blue (m_crLink 0xFF0000).
  EXPECT_EQ(m_mem->Pixel(3, 5), 0xFF0000u);
  EXPECT_EQ(CountColour(0xFF0000), 4 * 6 * 11);
  // Cited text is black on the cite background m_crCite (0xAAFFFF).
  EXPECT_EQ(m_mem->Pixel(40, 15), 0xAAFFFFu);
  EXPECT_EQ(m_mem->Pixel(43, 5), 0u);
  // The rule runs through the middle of its line (16 to 32).
  EXPECT_EQ(m_mem->Pixel(50, 24), 0u);
  EXPECT_EQ(m_mem->Pixel(110, 24), 0xFFFFFFu);
}

TEST_F(DrawTest, UnderlinedLinksAndPages) {
  auto e = MakeEngine("<A HREF=\"12\">link</A><BR>two<BR>three", 0, 0, 400, 40);
  e->m_bUnderlineLinks = TRUE;
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrPageStarts.GetSize(), 3);  // lines 0-1 and 2
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Pixel(0, 13), 0xFF0000u);  // underline row of the link
  EXPECT_GT(CountNotWhite(0, 16, 400, 32), 0);
  m_mem->Clear();
  e->NextPage();
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(CountNotWhite(0, 16, 400, 40), 0);  // page 1 holds line 2 only, at y 0
  EXPECT_GT(CountNotWhite(0, 0, 40, 16), 0);
}

TEST_F(DrawTest, ScrolledRectangleReplaysTheFormat) {
  auto e = MakeEngine("<FONT COLOR=\"#0000FF\">one<BR>two<BR>three<BR>four<BR>five</FONT>", 0, 0, 200, 40, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  e->m_nScrollY = 48;  // lines 3 and 4 at the top
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Pixel(3, 5), 0xFF0000u);  // the colour opened on line 0 still applies
}

TEST_F(DrawTest, PolygonLinesAreDrawnAtTheirSpan) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "ab ";
  auto e = MakeEngine(text.c_str(), 0, 0, 10, 10);
  e->SetVertexCount(3);
  e->SetVertex(0, 200, 0);
  e->SetVertex(1, 390, 290);
  e->SetVertex(2, 10, 290);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  // Text near the apex lies in the middle; nothing is drawn outside the triangle.
  EXPECT_GT(CountNotWhite(150, 0, 250, 100), 0);
  EXPECT_EQ(CountNotWhite(0, 0, 120, 100), 0);
  EXPECT_EQ(CountNotWhite(280, 0, 400, 100), 0);
}

class ReentryEngine : public CQVTextEngine {
 public:
  using CQVTextEngine::CQVTextEngine;
  void EnterWalk() { ++m_nWalkDepth; }
  void LeaveWalk() { --m_nWalkDepth; }
};

TEST_F(DrawTest, APaintDuringAWalkDrawsNothing) {
  WriteCatalogues(DefaultChars(), DefaultAbbrevs());
  ReentryEngine e(m_mem->dc(), FALSE);
  e.SetText("text");
  e.SetRect(0, 0, 200, 100);
  ASSERT_EQ(e.Layout(m_mem->dc()), 0);
  e.EnterWalk();
  EXPECT_EQ(e.Draw(m_mem->dc()), 1);
  EXPECT_EQ(e.Layout(m_mem->dc()), 1);
  EXPECT_EQ(CountNotWhite(0, 0, 400, 300), 0);
  e.LeaveWalk();
  EXPECT_EQ(e.Draw(m_mem->dc()), 0);
  EXPECT_GT(CountNotWhite(0, 0, 400, 300), 0);
}

}  // namespace
}  // namespace qv::textengine::test
