#pragma once
// Shared fixture of the tree tests: a fresh prefix holding the sample
// installation's registry, its text-drawing component and its skins, small
// entity catalogues, the fixed-metric test face (16-pixel font: rows of 20
// pixels, 8 pixels a character, 9 in bold), the virtual clock, COM, and a
// visible parent window that records the tree's notifications.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "mfc/CWnd.h"
#include "navcontrols/CQVSkinTree.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace qv::navcontrols::test {

// One notification the parent heard.
struct TreeNote {
  UINT code = 0;
  UINT_PTR id = 0;
  HWND from = nullptr;
  int world = -2;  // the field behind the header
  int selected = -2;  // the tree's selection when it was sent
};

class TreeParent : public CWnd {
 public:
  std::vector<TreeNote> notes;
  // Run for each notification, after it was recorded.
  std::function<void(const TreeNote&)> onNote;
  // The tree whose selection each note records.
  const CQVTree* watched = nullptr;
  std::vector<UINT> codes() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// An item of a fixture built in code: parent is an index of the tree.
struct Node {
  const char* label;
  int parent;
  const char* key;
};

// An entry of a plan file built in code.
struct PlanEntry {
  std::string key, label, parent;
};

class TreeTest : public ::testing::Test {
 public:
  static constexpr UINT kTreeId = 145;
  static constexpr int kTreeX = 10;
  static constexpr int kTreeY = 10;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A skinned tree with the test font and the sample skin (not created).
  std::unique_ptr<CQVSkinTree> MakeTree(int world = CQVSkinTree::kNoWorld);
  // Allocates exactly the nodes and adds them in order.
  static void Fill(CQVTree& tree, const std::vector<Node>& nodes);
  // Creates the window (w x h at kTreeX, kTreeY in the parent) and paints.
  void Create(CQVTree& tree, int w = 200, int h = 200);
  static void PaintNow(CQVTree& tree);
  // Screen point of a client point; of the middle of a row's label.
  static POINT At(const CQVTree& tree, int x, int y);
  static POINT LabelPoint(const CQVTree& tree, int row);
  static POINT GlyphPoint(const CQVTree& tree, int row);
  static COLORREF Pixel(const CQVTree& tree, int x, int y);
  // The items the rows show, as labels ("" for an empty row).
  static std::vector<std::string> Rows(const CQVTree& tree);
  CQVSkin& Skin();
  // The bytes of a plan file: the stated count (default: the entries'),
  // then the entries.
  static std::string PlanBytes(const std::vector<PlanEntry>& entries, long long count = -1);
  void WritePlan(const std::string& path, const std::string& bytes);

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CQVSkin> m_skin;
  CFont m_font;
  TreeParent m_parent;
  bool m_com = false;
};

}  // namespace qv::navcontrols::test
