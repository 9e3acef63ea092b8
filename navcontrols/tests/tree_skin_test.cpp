// The skinned plan tree with the sample skin and the test face: pixel probes
// of the background, glyphs, lines, labels and selection; the click rules of
// the worlds; images from keys; restoring a selection; the wheel; the tip's
// colours. Geometry of a 200 x 200 tree: rows of 20 from y = 2, indent 20,
// the tree area from x = 18; an item of level L on row r has its glyph at
// (22 + 20 L, 5 + 20 r) and its label from x = 40 + 20 L, text from 44 + 20 L.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basic/CQVTextLabel.h"
#include "imaging/TransparentBitmap.h"
#include "mfc/SharedMemoryDC.h"
#include "testkit/bmpfile.h"
#include "scroll/CQVScrollBar.h"
#include "shell/common/QVConstants.h"
#include "tree_fixture.h"

namespace qv::navcontrols::test {
namespace {

namespace tk = qv::testkit;

const char kSkinFolder[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\skins\\défaut\\";

// A picture file of the sample skin, read back through GDI.
class Picture {
 public:
  explicit Picture(const std::string& path) {
    m_bitmap = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    m_dc = ::CreateCompatibleDC(nullptr);
    if (m_bitmap) m_old = ::SelectObject(m_dc, m_bitmap);
  }
  ~Picture() {
    if (m_bitmap) {
      ::SelectObject(m_dc, m_old);
      ::DeleteObject(m_bitmap);
    }
    ::DeleteDC(m_dc);
  }
  bool ok() const { return m_bitmap != nullptr; }
  COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }

 private:
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
};

class SkinTree : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    glyphs = std::make_unique<Picture>(std::string(kSkinFolder) + "plusmoind.bmp");
    background = std::make_unique<Picture>(std::string(kSkinFolder) + "font.bmp");
    ASSERT_TRUE(glyphs->ok() && background->ok());
  }
  // Whether the glyph's square shows glyph g: its opaque pixels drawn, the
  // others the background.
  ::testing::AssertionResult ShowsGlyph(const CQVTree& tree, int row, int g) {
    const QV_TREEROW* r = tree.GetRow(row);
    if (!r) return ::testing::AssertionFailure() << "no row " << row;
    int opaque = 0;
    for (int dy = 0; dy < 10; ++dy) {
      for (int dx = 0; dx < 10; ++dx) {
        const COLORREF want = glyphs->At(10 * g + dx, dy);
        if (want == kMagenta) continue;
        ++opaque;
        const COLORREF got = Pixel(tree, r->rcGlyph.left + dx, r->rcGlyph.top + dy);
        if (got != want)
          return ::testing::AssertionFailure() << "glyph " << g << " pixel (" << dx << ", " << dy << "): " << std::hex
                                               << got << " instead of " << want;
      }
    }
    if (opaque == 0) return ::testing::AssertionFailure() << "glyph " << g << " is empty";
    return ::testing::AssertionSuccess();
  }
  COLORREF Back(int x, int y) const { return background->At(x % 32, y % 32); }
  // A pixel inside the first character box of a row's label.
  static POINT TextPixel(const CQVTree& tree, int row) {
    const QV_TREEROW* r = tree.GetRow(row);
    return POINT{r->rcLabel.left + 4 + 3, r->rcLabel.top + 6};
  }
  COLORREF TextColour(const CQVTree& tree, int row) {
    const POINT p = TextPixel(tree, row);
    return Pixel(tree, p.x, p.y);
  }

  std::unique_ptr<Picture> glyphs;
  std::unique_ptr<Picture> background;
};

TEST_F(SkinTree, BackgroundGlyphsLinesAndLabelsComeFromTheSkin) {
  auto tree = MakeTree();
  Fill(*tree, {{"AAAA", 0, "A"}, {"BBBB", 1, "B"}, {"CCCC", 0, "C"}, {"DDDD", 0, "D"}});
  Create(*tree);
  // The tiled background, where nothing is drawn.
  for (const POINT p : {POINT{190, 190}, POINT{100, 120}, POINT{19, 199}})
    EXPECT_EQ(Pixel(*tree, p.x, p.y), Back(p.x, p.y)) << p.x << "," << p.y;
  // The scroll bar's strip, with no bar shown.
  EXPECT_EQ(Pixel(*tree, 5, 100), Back(5, 100));
  EXPECT_TRUE(ShowsGlyph(*tree, 0, 0)) << "a collapsed branch";
  EXPECT_TRUE(ShowsGlyph(*tree, 1, 2)) << "a leaf without image";
  EXPECT_EQ(tree->GetItemArray()[2].nImage, 2) << "kept";
  const COLORREF line = Skin().GetColor(0);
  // The line right of the branch's glyph: 6 pixels from (32, 10).
  for (int x = 32; x < 38; ++x) EXPECT_EQ(Pixel(*tree, x, 10), line) << x;
  EXPECT_EQ(Pixel(*tree, 38, 10), Back(38, 10));
  EXPECT_EQ(TextColour(*tree, 0), Skin().GetColor(28));
  EXPECT_EQ(tree->GetRow(0)->rcLabel.left, 40);

  // Open A: glyph 1, its child one level in, and the column of A (which has
  // a next sibling) drawn through the child's row.
  tree->ToggleItem(1);
  PaintNow(*tree);
  EXPECT_TRUE(ShowsGlyph(*tree, 0, 1));
  EXPECT_EQ(tree->GetRow(1)->rcLabel.left, 60);
  EXPECT_EQ(Pixel(*tree, 27, 22 + 2), line);
  EXPECT_EQ(Pixel(*tree, 27, 22 + 18), line) << "to 3 pixels below the label";
}

TEST_F(SkinTree, TheSelectedLeafIsFilledAndBoldLabelsAreBlack) {
  // A skin whose text is white: the bold labels stay black.
  CQVSkin white(Skin());
  white.SetColor(28, RGB(255, 255, 255));
  auto tree = MakeTree();
  tree->SetSkin(&white);
  Fill(*tree, {{"AAAA", 0, "A"}, {"BBBB", 1, "B"}, {"CCCC", 0, "C"}});
  Create(*tree);
  tree->SelectItem(1);  // opens A
  tree->SetSelection(2);
  PaintNow(*tree);
  // A is on the selection's path: bold and black.
  EXPECT_EQ(TextColour(*tree, 0), RGB(0, 0, 0));
  // The selected leaf: the selection colour behind, the selected text colour.
  const QV_TREEROW* row = tree->GetRow(1);
  EXPECT_EQ(Pixel(*tree, row->rcLabel.left + 1, row->rcLabel.top + 1), Skin().GetColor(33));
  EXPECT_EQ(TextColour(*tree, 1), Skin().GetColor(29));
  EXPECT_EQ(TextColour(*tree, 2), RGB(255, 255, 255)) << "an ordinary label";
  // The selected branch itself is bold too.
  tree->SetSelection(1);
  PaintNow(*tree);
  EXPECT_EQ(TextColour(*tree, 0), RGB(0, 0, 0));
}

TEST_F(SkinTree, ASkinWithoutTreePicturesDrawsInItsColours) {
  const std::string folder = "C:\\skins\\nu\\";
  m_prefix->write(folder + "color.txt", m_prefix->read(std::string(kSkinFolder) + "color.txt"));
  CQVSkin bare(CString(folder.c_str()));
  auto tree = MakeTree();
  // A fresh tree given the bare skin first: no glyphs at all.
  auto fresh = std::make_unique<CQVSkinTree>(TRUE);
  fresh->SetFont(&m_font);
  fresh->SetSkin(&bare);
  Fill(*fresh, {{"AAAA", 0, "A"}, {"BBBB", 1, "B"}});
  Create(*fresh);
  const COLORREF bk = bare.GetColor(32);
  EXPECT_EQ(Pixel(*fresh, 190, 190), bk);
  const CRect glyph = fresh->GetRow(0)->rcGlyph;
  for (int y = glyph.top; y < glyph.bottom; ++y)
    for (int x = glyph.left; x < glyph.right; ++x) ASSERT_EQ(Pixel(*fresh, x, y), bk) << x << "," << y;
  fresh->DestroyWindow();
  // A skinned tree keeps its glyphs when the next skin has none.
  Fill(*tree, {{"AAAA", 0, "A"}, {"BBBB", 1, "B"}});
  Create(*tree);
  tree->SetSkin(&bare);
  PaintNow(*tree);
  EXPECT_TRUE(ShowsGlyph(*tree, 0, 0));
  EXPECT_EQ(Pixel(*tree, 190, 190), bk) << "no background picture";
}

// Every pixel of the tree's client area as painted now.
std::vector<COLORREF> Shot(const CQVTree& tree) {
  CRect client;
  tree.GetClientRect(&client);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < client.Height(); ++y)
    for (int x = 0; x < client.Width(); ++x) pixels.push_back(tk::client_pixel(tree.GetSafeHwnd(), x, y));
  return pixels;
}

// Leaves the process's kept back buffer filled with one colour, as another
// window's paint would.
void SoilKeptBuffer(CWnd& window, COLORREF colour) {
  CClientDC dc(&window);
  qv::mfc::SharedMemoryDC memory(&dc, 400, 400);
  ASSERT_TRUE(memory.shared());
  CBrush brush(colour);
  const CRect all(0, 0, 400, 400);
  memory.dc()->FillRect(&all, &brush);
}

// The tree paints through the kept back buffer: whatever an earlier paint
// left there never shows: with the skin's pictures, in its colours alone,
// with no skin at all, or with a background picture smaller than the tree.
TEST_F(SkinTree, WhatAnotherPaintLeftInTheBackBufferNeverShows) {
  const std::string folder = "C:\\skins\\nu\\";
  m_prefix->write(folder + "color.txt", m_prefix->read(std::string(kSkinFolder) + "color.txt"));
  CQVSkin bare(CString(folder.c_str()));
  // A background picture smaller than the tree covers only its corner.
  const std::string small = "C:\\skins\\petit\\";
  m_prefix->write(small + "color.txt", m_prefix->read(std::string(kSkinFolder) + "color.txt"));
  m_prefix->write(small + "font.bmp", tk::MakeBmp(16, 16, [](int, int) { return RGB(90, 90, 90); }));
  CQVSkin smallPicture(CString(small.c_str()));
  enum Look { kSample, kColours, kNoSkin, kSmallPicture };
  for (Look look : {kSample, kColours, kNoSkin, kSmallPicture}) {
    SCOPED_TRACE(look == kSample          ? "the sample skin"
                 : look == kColours       ? "colours alone"
                 : look == kNoSkin        ? "no skin at all"
                                          : "a small background picture");
    std::unique_ptr<CQVSkinTree> tree;
    if (look == kNoSkin) {
      // Neither a picture nor a brush: the area starts black.
      tree = std::make_unique<CQVSkinTree>(TRUE);
      tree->SetFont(&m_font);
      tree->CreateTextObject();
    } else {
      tree = MakeTree();
      if (look == kColours) tree->SetSkin(&bare);
      if (look == kSmallPicture) tree->SetSkin(&smallPicture);
    }
    Fill(*tree, {{"AAAA", 0, "A"}, {"BBBB", 1, "B"}, {"CCCC", 0, "C"}});
    Create(*tree);
    PaintNow(*tree);
    const std::vector<COLORREF> clean = Shot(*tree);
    for (COLORREF soil : {RGB(255, 0, 255), RGB(0, 255, 0)}) {
      SoilKeptBuffer(*tree, soil);
      PaintNow(*tree);
      const std::vector<COLORREF> after = Shot(*tree);
      EXPECT_EQ(std::count(after.begin(), after.end(), soil), 0);
      EXPECT_TRUE(after == clean);
    }
    tree->DestroyWindow();
  }
}

TEST_F(SkinTree, ClickingALabelSelectsAndOpensOrClosesIt) {
  auto tree = MakeTree();
  Fill(*tree, {{"A", 0, "A"}, {"A1", 1, "A1"}, {"B", 0, "B"}});
  Create(*tree);
  POINT p = LabelPoint(*tree, 0);
  tk::click(p.x, p.y);
  EXPECT_EQ(tree->GetSelectedItem(), 1);
  EXPECT_TRUE(tree->IsItemExpanded(1));
  EXPECT_EQ(m_parent.codes(), (std::vector<UINT>{WM_EXPAND, static_cast<UINT>(NM_RCLICK)}));
  EXPECT_EQ(m_parent.notes[0].selected, 1) << "selected before the owner hears of it";
  m_parent.notes.clear();
  p = LabelPoint(*tree, 1);
  tk::click(p.x, p.y);
  EXPECT_EQ(tree->GetSelectedItem(), 2);
  EXPECT_EQ(m_parent.codes(), std::vector<UINT>{static_cast<UINT>(NM_RCLICK)});
  m_parent.notes.clear();
  // A click on the open branch's label closes it.
  p = LabelPoint(*tree, 0);
  tk::click(p.x, p.y);
  EXPECT_FALSE(tree->IsItemExpanded(1));
  EXPECT_EQ(m_parent.codes(), std::vector<UINT>{static_cast<UINT>(NM_RCLICK)});
  // A click on a branch's glyph opens it without NM_RCLICK.
  m_parent.notes.clear();
  p = GlyphPoint(*tree, 0);
  tk::click(p.x, p.y);
  EXPECT_TRUE(tree->IsItemExpanded(1));
  EXPECT_EQ(m_parent.codes(), std::vector<UINT>{WM_EXPAND});
}

TEST_F(SkinTree, InWorld0ALeafThatIsNoDocumentIsABranchToLoad) {
  struct Case {
    int world;
    int glyph;
    std::vector<UINT> codes;
    int selected;
  } cases[] = {
      {0, 0, {static_cast<UINT>(NM_RCLICK)}, 1},
      {1, 2, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world);
    m_parent.notes.clear();
    auto tree = MakeTree(c.world);
    Fill(*tree, {{"Branche", 0, "THEME@12"}, {"Document", 0, "ID5"}, {"Fin", 0, "THEME@13"}});
    Create(*tree);
    EXPECT_TRUE(ShowsGlyph(*tree, 0, c.glyph));
    EXPECT_TRUE(ShowsGlyph(*tree, 1, 2)) << "a document";
    // World 0 draws the connector down to the next sibling.
    EXPECT_EQ(Pixel(*tree, 27, 17) == Skin().GetColor(0), c.world == 0);
    const POINT p = GlyphPoint(*tree, 0);
    tk::click(p.x, p.y);
    EXPECT_EQ(m_parent.codes(), c.codes);
    EXPECT_EQ(tree->GetSelectedItem(), c.selected);
    // A document's glyph does nothing in any world.
    m_parent.notes.clear();
    const POINT d = GlyphPoint(*tree, 1);
    tk::click(d.x, d.y);
    EXPECT_TRUE(m_parent.notes.empty());
    tree->DestroyWindow();
  }
}

TEST_F(SkinTree, ImagesFromKeys) {
  auto tree = MakeTree(1);
  Fill(*tree, {{"a", 0, "MEDIA@5@IDL"},
               {"b", 0, "MEDIA@7"},
               {"c", 0, "MEDIA@200@"},
               {"d", 0, "MEDIA@-3@"},
               {"e", 0, "MEDIA@99999999999999999999@"},
               {"f", 0, "SANS"},
               {"g", 0, "@@"},
               {"h", 0, nullptr}});
  tree->SetImagesFromKeys();
  const std::vector<int> images = {5, 7, -1, -1, -1, -1, 0, -1};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(tree->GetItemArray()[i].nImage, images[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(tree->GetItemArray()[i].nSelectedImage, images[static_cast<size_t>(i)]) << i;
  }
  Create(*tree);
  EXPECT_TRUE(ShowsGlyph(*tree, 0, 5));
  EXPECT_TRUE(ShowsGlyph(*tree, 1, 7));
  EXPECT_TRUE(ShowsGlyph(*tree, 2, 2)) << "no image: the default leaf";
}

TEST_F(SkinTree, RestoringASelectionOpensTheParentFirst) {
  auto tree = MakeTree();
  Fill(*tree, {{"A", 0, "A"}, {"A1", 1, "A1"}, {"B", 0, "B"}, {"B1", 3, "B1"}, {"B2", 3, "B2"}, {"B3", 3, "B3"},
               {"B4", 3, "B4"}});
  Create(*tree);
  tree->RestoreSelection(7, 3);
  EXPECT_EQ(m_parent.codes(), (std::vector<UINT>{WM_EXPAND, static_cast<UINT>(-1)}));
  EXPECT_EQ(m_parent.notes[1].selected, 3);
  EXPECT_EQ(tree->GetSelectedItem(), 7);
  EXPECT_TRUE(tree->IsItemExpanded(3));
  // Indexes a history file could hold that name no item: nothing.
  m_parent.notes.clear();
  tree->RestoreSelection(99, -4);
  EXPECT_EQ(tree->GetSelectedItem(), 7);
  EXPECT_TRUE(m_parent.notes.empty());
}

TEST_F(SkinTree, TheWheelMovesTwoLinesANotch) {
  auto tree = MakeTree();
  std::vector<Node> nodes(30, Node{"x", 0, "X"});
  Fill(*tree, nodes);
  Create(*tree);
  const POINT inside = At(*tree, 100, 100);
  EXPECT_TRUE(tree->OnMouseWheel(0, -120, CPoint(inside)));
  tk::run_until_idle();
  EXPECT_EQ(tree->GetFirstLine(), 2);
  EXPECT_TRUE(tree->OnMouseWheel(0, 240, CPoint(inside)));
  EXPECT_EQ(tree->GetFirstLine(), 0);
  EXPECT_TRUE(tree->OnMouseWheel(0, -120 * 20, CPoint(inside)));
  EXPECT_EQ(tree->GetFirstLine(), 30 - 9) << "clamped to the end";
  EXPECT_FALSE(tree->OnMouseWheel(0, 120, CPoint(inside.x + 500, inside.y)));
  EXPECT_EQ(tree->GetFirstLine(), 30 - 9);
}

TEST_F(SkinTree, TheTipTakesTheRowsColours) {
  const std::string longLabel(40, 'z');
  auto tree = MakeTree();
  Fill(*tree, {{longLabel.c_str(), 0, "L"}, {longLabel.c_str(), 0, "M"}});
  Create(*tree);
  tree->SetSelection(2);
  PaintNow(*tree);
  struct Case {
    int row;
    COLORREF back, frame;
  } cases[] = {{0, Skin().GetColor(32), Skin().GetColor(33)}, {1, Skin().GetColor(33), Skin().GetColor(32)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const POINT p = LabelPoint(*tree, c.row);
    tk::move_to(p.x, p.y);
    tk::advance(10);
    ASSERT_TRUE(tree->IsTipShown());
    const HWND tip = tree->GetTip()->GetSafeHwnd();
    EXPECT_EQ(tk::client_pixel(tip, 0, 0), c.frame);
    EXPECT_EQ(tk::client_pixel(tip, 2, 2), c.back);
    tk::move_to(1, 1);
    tk::advance(10);
  }
}

}  // namespace
}  // namespace qv::navcontrols::test
