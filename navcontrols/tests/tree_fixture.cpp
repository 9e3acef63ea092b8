/*
 * Builds the surroundings of each tree test, takes them down again, and supplies the helpers that
 * make, fill, show and probe a tree. Setup copies the sample files into a fresh prefix first,
 * because the skin is loaded from there when it is first asked for. A drawn test usually goes from
 * MakeTree through Fill or a plan file to Create, which also paints; the row helpers then turn the
 * tree's row table into screen points and labels. The parent window records the notifications that
 * reach it, together with the selection of the tree MakeTree last handed out.
 */
#include "tree_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "QVCatalogueWriter.h"
#include "com/objbase.h"
#include "gdi/font.h"
#include "shell/common/QVConstants.h"

namespace qv::navcontrols::test {

namespace fs = std::filesystem;

namespace {

const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";
const char kComponent[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVText.dll";

// Without QV_BINARY_DIR the result is the relative path "sample", looked up in the working
// directory.
fs::path SampleRoot() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : "") / "sample";
}

}  // namespace

std::vector<UINT> TreeParent::codes() const {
  std::vector<UINT> out;
  for (const TreeNote& n : notes) out.push_back(n.code);
  return out;
}

LRESULT TreeParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    // WM_NOTIFY is read as the tree's own record, whose world field lies behind the standard
    // header, so only controls that send this record may notify this parent.
    const auto* record = reinterpret_cast<const QV_TREE_NOTIFY*>(lParam);
    TreeNote note;
    note.code = record->hdr.code;
    note.id = record->hdr.idFrom;
    note.from = record->hdr.hwndFrom;
    note.world = record->nWorld;
    // Here -2 means that no tree is watched, since -1 already means a tree without a selection.
    // The pointer is not owned: the watched tree must be alive whenever a notification arrives.
    note.selected = watched ? watched->GetSelectedItem() : -2;
    EXPECT_EQ(wParam, record->hdr.idFrom);
    // Stored before the callback runs, so onNote already finds the note in the list.
    notes.push_back(note);
    if (onNote) onNote(note);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void TreeTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  const fs::path sample = SampleRoot();
  ASSERT_TRUE(fs::exists(sample / "registry.reg")) << sample << ": build the target qv_sample";
  fs::copy_file(sample / "registry.reg", m_prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  for (const std::string& windows : {std::string(kComponent), std::string(kGui) + "skins"}) {
    fs::path copy = m_prefix->host(windows);
    // The sample mirrors the layout of the prefix, so the path relative to the prefix also finds
    // the original. One entry is a single file and the other a directory, and the recursive copy
    // serves both.
    fs::path original = sample / fs::relative(copy, m_prefix->path());
    ASSERT_TRUE(fs::exists(original)) << original;
    fs::create_directories(copy.parent_path());
    fs::copy(original, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  fs::create_directories(m_prefix->host(kSharedData));
  ASSERT_TRUE(qv::textengine::WriteCharCatalogue(std::string(kSharedData) + "Tag.Cat", {{"alpha", 0x61, "Symbol", 2}}));
  ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue(std::string(kSharedData) + "TagDalvignne.Cat",
                                                   {{"OMS", "OMS", "Organisation"}}));
  ASSERT_TRUE(RegisterCommonMessages());
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  // Remembered so that TearDown calls CoUninitialize only after a CoInitialize that succeeded.
  m_com = SUCCEEDED(CoInitialize(nullptr));
  m_font.CreateFont(-16, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 1, 0x22, "Arial");
  ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr, nullptr));
  // The pointer starts away from the windows, so that the first move reaches them.
  qv::testkit::move_to(1, 1);
  qv::testkit::run_until_idle();
}

// Runs even when an assertion stopped SetUp halfway, hence the checks on the window and on COM.
// The window goes first, while the clock, the prefix and the test font it may use still exist.
void TreeTest::TearDown() {
  if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
  qv::testkit::run_until_idle();
  CWnd::DeleteTempMap();
  m_skin.reset();
  if (m_com) CoUninitialize();
  m_clock.reset();
  m_prefix.reset();
  qv::gdi::set_test_font(false);
}

std::unique_ptr<CQVSkinTree> TreeTest::MakeTree(int world) {
  auto tree = std::make_unique<CQVSkinTree>(TRUE);
  tree->m_nTipDelay = 5;
  tree->SetFrame(TRUE);
  tree->SetFont(&m_font);
  tree->CreateTextObject();
  tree->SetSkin(&Skin());
  tree->SetWorld(world);
  m_parent.watched = tree.get();
  return tree;
}

void TreeTest::Fill(CQVTree& tree, const std::vector<Node>& nodes) {
  // Room for exactly these nodes: a later AddItem returns 0. Parents are item numbers from 1, with
  // 0 for the top level, and must come before their children.
  tree.AllocateItems(static_cast<int>(nodes.size()));
  for (const Node& n : nodes) EXPECT_NE(tree.AddItem(n.label, -1, -1, n.parent, 0, n.key), 0) << n.label;
}

void TreeTest::Create(CQVTree& tree, int w, int h) {
  ASSERT_TRUE(tree.Create(nullptr, "Arbre", WS_CHILD | WS_VISIBLE, CRect(kTreeX, kTreeY, kTreeX + w, kTreeY + h),
                          &m_parent, kTreeId));
  PaintNow(tree);
}

void TreeTest::PaintNow(CQVTree& tree) {
  tree.Invalidate(FALSE);
  tree.UpdateWindow();
  qv::testkit::run_until_idle();
}

POINT TreeTest::At(const CQVTree& tree, int x, int y) { return qv::testkit::client_point(tree.GetSafeHwnd(), x, y); }

POINT TreeTest::LabelPoint(const CQVTree& tree, int row) {
  const QV_TREEROW* r = tree.GetRow(row);
  EXPECT_NE(r, nullptr);
  // The expectation above records the failure without stopping the test, so a missing row must
  // return here before it is dereferenced.
  if (!r) return POINT{0, 0};
  return At(tree, r->rcLabel.left + 6, r->rcLabel.CenterPoint().y);
}

POINT TreeTest::GlyphPoint(const CQVTree& tree, int row) {
  const QV_TREEROW* r = tree.GetRow(row);
  EXPECT_NE(r, nullptr);
  if (!r) return POINT{0, 0};
  return At(tree, r->rcGlyph.CenterPoint().x, r->rcGlyph.CenterPoint().y);
}

COLORREF TreeTest::Pixel(const CQVTree& tree, int x, int y) {
  return qv::testkit::client_pixel(tree.GetSafeHwnd(), x, y);
}

std::vector<std::string> TreeTest::Rows(const CQVTree& tree) {
  std::vector<std::string> out;
  for (int r = 0; r < tree.GetRowCount(); ++r) {
    const QV_TREEROW* row = tree.GetRow(r);
    // Rows store the item from 0 while GetItemText counts from 1, hence the + 1. A negative item
    // is an empty row; empty rows at the end are trimmed below, those between items stay.
    out.push_back(row && row->nItem >= 0 ? std::string(tree.GetItemText(row->nItem + 1)) : std::string());
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

CQVSkin& TreeTest::Skin() {
  if (!m_skin) m_skin = std::make_unique<CQVSkin>(CString(kGui) + "skins\\défaut");
  return *m_skin;
}

std::string TreeTest::PlanBytes(const std::vector<PlanEntry>& entries, long long count) {
  // Any negative count means the real number of entries. The parameter is a long long so that
  // 0xFFFFFFFF can be stated without turning negative.
  const auto n = static_cast<uint32_t>(count < 0 ? static_cast<long long>(entries.size()) : count);
  std::string bytes;
  // The count is written low byte first, so 3 becomes 03 00 00 00. Each entry follows as key,
  // label and parent, each ended by a zero byte: {"K1", "Un", ""} takes 3 + 3 + 1 = 7 bytes.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  for (const PlanEntry& e : entries) {
    for (const std::string* s : {&e.key, &e.label, &e.parent}) {
      bytes += *s;
      bytes.push_back('\0');
    }
  }
  return bytes;
}

void TreeTest::WritePlan(const std::string& path, const std::string& bytes) { m_prefix->write(path, bytes); }

}  // namespace qv::navcontrols::test

