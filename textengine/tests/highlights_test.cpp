// Highlights: adding over the selection, removal that trims, splits or
// deletes, the archive form, regions built after layout, and painting.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "mfc/CArchive.h"
#include "mfc/CMemFile.h"

namespace qv::textengine::test {
namespace {

class HighlightsTest : public EngineTest {
 protected:
  static std::vector<std::pair<int, int>> LightRanges(const CQVTextEngine& e) {
    std::vector<std::pair<int, int>> r;
    for (int i = 0; i < e.m_arrLights.GetSize(); ++i) r.emplace_back(e.m_arrLights[i].m_nStart, e.m_arrLights[i].m_nEnd);
    return r;
  }
  static void Select(CQVTextEngine& e, int a, int b) {
    e.SetSelectionStart(a);
    e.SetSelectionEnd(b);
  }
  static RECT Box(HRGN h) {
    RECT rc{};
    GetRgnBox(h, &rc);
    return rc;
  }
};

using Ranges = std::vector<std::pair<int, int>>;

TEST_F(HighlightsTest, RemovalTrimsSplitsAndDeletes) {
  struct Case {
    Ranges lights;
    int lo, hi;
    Ranges after;
  } cases[] = {
      {{{10, 20}}, 12, 15, {{15, 20}, {10, 12}}},  // split: the tail first
      {{{10, 20}}, 10, 20, {}},                    // covered exactly
      {{{10, 20}}, 20, 25, {{10, 20}}},            // touches its end only
      {{{10, 20}}, 2, 10, {{10, 20}}},             // touches its start only
      {{{10, 20}}, 15, 30, {{10, 15}}},            // trims the end
      {{{10, 20}}, 5, 12, {{12, 20}}},             // trims the start
      {{{10, 20}, {14, 30}, {40, 50}}, 12, 35, {{10, 12}, {40, 50}}},
      {{{10, 20}, {15, 18}}, 16, 17, {{17, 20}, {10, 16}, {17, 18}, {15, 16}}},
  };
  for (const Case& c : cases) {
    auto e = MakeEngine("0123456789012345678901234567890123456789012345678901234567890", 0, 0, 300, 200, true);
    ASSERT_EQ(e->Layout(m_mem->dc()), 0);
    for (auto [s, t] : c.lights) {
      Select(*e, s, t);
      ASSERT_EQ(e->AddHighlight(0x00FF00), 0);
      EXPECT_EQ(e->m_nSelAnchor, -1);
    }
    Select(*e, c.hi, c.lo);  // either order
    EXPECT_EQ(e->RemoveHighlight(), -1);
    EXPECT_EQ(LightRanges(*e), c.after) << c.lo << "-" << c.hi;
    EXPECT_EQ(e->m_nSelAnchor, -1);
    EXPECT_EQ(e->m_nSelEnd, -1);
  }
}

TEST_F(HighlightsTest, AddAndRemoveWithoutSelectionOrWhenDisabled) {
  auto e = MakeEngine("some text here", 0, 0, 300, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(e->AddHighlight(0xFF), 1);
  Select(*e, 3, 3);
  EXPECT_EQ(e->AddHighlight(0xFF), 1);
  EXPECT_EQ(e->RemoveHighlight(), 3);
  Select(*e, 2, 6);
  e->EnableHighlights(FALSE);
  EXPECT_EQ(e->AddHighlight(0xFF), 1);
  EXPECT_EQ(e->RemoveHighlight(), 0);
  EXPECT_EQ(e->m_nSelAnchor, 2);  // the selection stays
  EXPECT_EQ(e->m_nSelEnd, 6);
  EXPECT_EQ(e->m_arrLights.GetSize(), 0);
}

TEST_F(HighlightsTest, ArchiveFormByteForByteAndBack) {
  auto e = MakeEngine("0123456789012345678901234567890123456789", 0, 0, 300, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  const int r[3][2] = {{1, 4}, {10, 20}, {15, 30}};
  const COLORREF cr[3] = {0x0000FF, 0x00FF00, 0x123456};
  for (int i = 0; i < 3; ++i) {
    Select(*e, r[i][0], r[i][1]);
    ASSERT_EQ(e->AddHighlight(cr[i]), 0);
  }
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    EXPECT_EQ(e->SerializeHighlights(ar), 0);
  }
  ASSERT_EQ(file.GetLength(), 38u);
  std::vector<BYTE> bytes(38);
  file.SeekToBegin();
  file.Read(bytes.data(), 38);
  const BYTE expect[38] = {3, 0,                                         // count
                           1, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0, 0, 0,        // [1, 4) red
                           10, 0, 0, 0, 20, 0, 0, 0, 0, 0xFF, 0, 0,      // [10, 20) green
                           15, 0, 0, 0, 30, 0, 0, 0, 0x56, 0x34, 0x12, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), expect, 38), 0);

  auto f = MakeEngine("0123456789012345678901234567890123456789", 0, 0, 300, 200, true);
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(f->SerializeHighlights(ar), 0);
  }
  EXPECT_EQ(LightRanges(*f), (Ranges{{1, 4}, {10, 20}, {15, 30}}));
  EXPECT_EQ(f->m_arrLights[2].m_crColor, 0x123456u);
  EXPECT_EQ(f->m_arrLights[0].m_hRegion, nullptr);  // regions come with the next layout
  ASSERT_EQ(f->Layout(m_mem->dc()), 0);
  ASSERT_NE(f->m_arrLights[0].m_hRegion, nullptr);
  RECT b = Box(f->m_arrLights[0].m_hRegion);
  EXPECT_EQ(b.left, 8);
  EXPECT_EQ(b.right, 32);
}

TEST_F(HighlightsTest, ATruncatedArchiveIsRefusedBeforeAllocating) {
  // A count of 0xFFFF lights with a few bytes behind it.
  BYTE data[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  CMemFile file(data, sizeof(data));
  auto e = MakeEngine("text", 0, 0, 300, 200, true);
  CArchive ar(&file, CArchive::load);
  bool threw = false;
  try {
    e->SerializeHighlights(ar);
  } catch (CException* ex) {
    threw = true;
    ex->Delete();
  }
  EXPECT_TRUE(threw);
  EXPECT_EQ(e->m_arrLights.GetSize(), 0);
}

TEST_F(HighlightsTest, RegionsFollowTheLines) {
  // "abcd efgh " / "ijkl mnop " / "qrst"
  auto e = MakeEngine("abcd efgh ijkl mnop qrst", 0, 0, 100, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  ASSERT_EQ(e->m_arrLineRects.GetSize(), 3);
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  // One line.
  EXPECT_EQ(e->GetRangeRegion(1, 3, h), 1);
  RECT b = Box(h);
  EXPECT_EQ(b.left, 8);
  EXPECT_EQ(b.right, 24);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.bottom, 16);
  // From the last character of line 0 to line 2: begins at line 1's start.
  SetRectRgn(h, 0, 0, 0, 0);
  EXPECT_EQ(e->GetRangeRegion(9, 22, h), 1);
  b = Box(h);
  EXPECT_EQ(b.top, 16);
  EXPECT_EQ(b.bottom, 48);
  EXPECT_FALSE(PtInRegion(h, 76, 5));   // the space ending line 0
  EXPECT_TRUE(PtInRegion(h, 2, 20));    // line 1 from its start
  EXPECT_TRUE(PtInRegion(h, 95, 20));   // to the area's right
  EXPECT_TRUE(PtInRegion(h, 15, 40));   // line 2 up to the end
  EXPECT_FALSE(PtInRegion(h, 17, 40));
  // Beyond the text: the text length and no region.
  EXPECT_EQ(e->GetRangeRegion(3, 100, h), 24);
  EXPECT_EQ(e->GetRangeRegion(3, 5, nullptr), 0);
  DeleteObject(h);
}

TEST_F(HighlightsTest, ARangeEndingBeforeATagStopsThere) {
  // "aaaa " then "<B>bbbb</B>": the range [0, 5) ends at the tag's "<".
  auto e = MakeEngine("aaaa <B>bbbb</B> cccc", 0, 0, 300, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(e->GetRangeRegion(0, 4, h), 1);
  EXPECT_EQ(Box(h).right, 32);
  SetRectRgn(h, 0, 0, 0, 0);
  EXPECT_EQ(e->GetRangeRegion(0, 5, h), 1);
  EXPECT_EQ(Box(h).right, 40);
  // Up to the "</B>" after "bbbb" (bold: 9 pixels a character), not to the
  // end of the line.
  SetRectRgn(h, 0, 0, 0, 0);
  EXPECT_EQ(e->GetRangeRegion(8, 12, h), 1);
  EXPECT_EQ(Box(h).left, 40);
  EXPECT_EQ(Box(h).right, 40 + 4 * 9);
  DeleteObject(h);
}

TEST_F(HighlightsTest, PaintedUnderTheTextInListOrderAndScrolled) {
  // Spaces are blank in the test face: the fill shows there.
  auto e = MakeEngine("a   b   c   d<BR>e<BR>f<BR>g<BR>h", 0, 0, 200, 40, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  Select(*e, 1, 8);
  ASSERT_EQ(e->AddHighlight(0x0000FF), 0);
  Select(*e, 5, 12);
  ASSERT_EQ(e->AddHighlight(0x00FF00), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Pixel(12, 8), 0x0000FFu);   // only the first
  EXPECT_EQ(m_mem->Pixel(52, 8), 0x00FF00u);   // both: the later wins
  EXPECT_EQ(m_mem->Pixel(84, 8), 0x00FF00u);   // only the second
  EXPECT_EQ(m_mem->Pixel(110, 8), 0xFFFFFFu);  // none
  // Scrolled by 10: the fill moves with the text and stays in the area.
  m_mem->Clear();
  ASSERT_EQ(e->ScrollLineDown(), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Pixel(12, 2), 0x0000FFu);
  EXPECT_EQ(m_mem->Pixel(12, 8), 0xFFFFFFu);
}

TEST_F(HighlightsTest, AnEngineWithAnOriginPaintsWhereItDrawsItsText) {
  auto e = MakeEngine("a   b", 50, 60, 250, 200, true);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  Select(*e, 1, 4);
  ASSERT_EQ(e->AddHighlight(0x0000FF), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Pixel(50 + 12, 60 + 8), 0x0000FFu);
  EXPECT_EQ(m_mem->Pixel(50 + 12, 8), 0xFFFFFFu);
}

TEST_F(HighlightsTest, ALightOnTheNextPageIsNotPaintedBelowThisPage) {
  auto e = MakeEngine("a<BR>b<BR>c   d", 0, 0, 200, 32);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  Select(*e, 11, 13);  // in "c   d", on page 2
  ASSERT_EQ(e->AddHighlight(0x0000FF), 0);
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  for (int y = 0; y < 100; ++y) EXPECT_NE(m_mem->Pixel(20, y), 0x0000FFu) << y;
  e->NextPage();
  m_mem->Clear();
  ASSERT_EQ(e->Draw(m_mem->dc()), 0);
  EXPECT_EQ(m_mem->Pixel(20, 8), 0x0000FFu);
}

TEST_F(HighlightsTest, WordsInTableCellsAreHighlightedLikeRunningText) {
  // "a   b" in the running text and twice in cells (one with white space
  // the cell's layout trims): each range goes to the engine that draws it.
  const std::string markup = "a   b<BR><TABLE BORDER=2><TR><TD>a   b</TD><TD>  \r\n a   b</TD></TR></TABLE>";
  auto e = MakeEngine(markup.c_str(), 0, 0, 300, 200, true);
  std::vector<std::pair<int, int>> words;
  for (size_t at = markup.find("a   b"); at != std::string::npos; at = markup.find("a   b", at + 1))
    words.emplace_back(static_cast<int>(at), static_cast<int>(at + 5));
  ASSERT_EQ(words.size(), 3u);
  const auto cellsOf = [](const CQVTextEngine& en) {
    const auto* t = static_cast<const QV_TABLE*>(en.m_arrTables[0]);
    return std::pair{CQVTextEngine::GetTableCell(t, 0), CQVTextEngine::GetTableCell(t, 1)};
  };
  const auto expectPainted = [&](const char* when) {
    m_mem->Clear();
    ASSERT_EQ(e->Draw(m_mem->dc()), 0) << when;
    EXPECT_EQ(m_mem->Pixel(12, 8), 0x0000FFu) << when;  // between "a" and "b"
    const auto [c0, c1] = cellsOf(*e);
    for (const CQVTextEngine* c : {c0, c1}) {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(LightRanges(*c), (Ranges{{0, 5}})) << when;
      RECT rc{};
      c->GetRect(&rc.left, &rc.top, &rc.right, &rc.bottom);
      EXPECT_EQ(m_mem->Pixel(rc.left + 12, rc.top + 8), 0x0000FFu) << when;
      EXPECT_EQ(m_mem->Pixel(rc.left + 60, rc.top + 8), 0xFFFFFFu) << when;  // past the word
    }
  };
  // Highlighted before the layout (as a viewer does with a new text), then
  // laid out: the cells made by the layout get their part.
  for (auto [s, t] : words) {
    Select(*e, s, t);
    ASSERT_EQ(e->AddHighlight(0x0000FF), 0);
  }
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  expectPainted("highlighted before the layout");
  // Laid out again (cells taken back from the previous layout).
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  expectPainted("laid out again");
  // Highlighted after the layout: the cells get it at once. A range over
  // the end of the running text and into a cell gives the cell its start.
  auto f = MakeEngine(markup.c_str(), 0, 0, 300, 200, true);
  ASSERT_EQ(f->Layout(m_mem->dc()), 0);
  Select(*f, words[1].first - 12, words[1].first + 1);
  ASSERT_EQ(f->AddHighlight(0x00FF00), 0);
  EXPECT_EQ(LightRanges(*cellsOf(*f).first), (Ranges{{0, 1}}));
  EXPECT_TRUE(LightRanges(*cellsOf(*f).second).empty());
  Select(*f, words[2].first + 4, words[2].first + 5);
  ASSERT_EQ(f->AddHighlight(0x00FF00), 0);
  EXPECT_EQ(LightRanges(*cellsOf(*f).second), (Ranges{{4, 5}}));
}

}  // namespace
}  // namespace qv::textengine::test
