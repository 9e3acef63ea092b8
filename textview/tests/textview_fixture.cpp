/*
 * Gives each test its own copy of the built sample's registry and skins, then undoes the setup
 * once the windows are gone. The creation helper runs the message queue until idle, so a view has
 * painted before a test measures it. The measuring helpers then read its laid-out line rectangles
 * or its pixels.
 */
#include "textview_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "QVCatalogueWriter.h"
#include "dialogs/msgbox.h"
#include "gdi/font.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVTextEngine.h"

namespace qv::textview::test {

namespace fs = std::filesystem;

namespace {

const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";

fs::path SampleRoot() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  // Unset, the variable leaves the relative path "sample", which SetUp's existence checks then
  // judge.
  return fs::path(binary ? binary : "") / "sample";
}

}  // namespace

void TextViewTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  ASSERT_TRUE(RegisterCommonMessages());
  const fs::path sample = SampleRoot();
  ASSERT_TRUE(fs::exists(sample / "registry.reg")) << sample << ": build the target qv_sample";
  fs::copy_file(sample / "registry.reg", m_prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  fs::path skins = m_prefix->host(std::string(kGui) + "skins");
  // The sample mirrors the prefix's layout, so the skins' path below the prefix also locates them
  // in the sample.
  fs::path original = sample / fs::relative(skins, m_prefix->path());
  ASSERT_TRUE(fs::exists(original)) << original;
  // Only the parent is made here; the recursive copy creates the skins directory itself.
  fs::create_directories(skins.parent_path());
  fs::copy(original, skins, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directories(m_prefix->host(kSharedData));
  ASSERT_TRUE(qv::textengine::WriteCharCatalogue(std::string(kSharedData) + "Tag.Cat", {{"alpha", 0x61, "Symbol", 2}}));
  ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue(std::string(kSharedData) + "TagDalvignne.Cat",
                                                   {{"HTA", "HTA", "hypertension artérielle"}}));
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, kParentX, kParentY, kParentW, kParentH,
                                nullptr, nullptr));
  qv::testkit::run_until_idle();
}

void TextViewTest::TearDown() {
  qv::testkit::release();
  if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
  qv::testkit::run_until_idle();
  CWnd::DeleteTempMap();
  m_skin.reset();
  m_clock.reset();
  // Views local to a test body are destroyed before TearDown runs, so an engine still counted here
  // has leaked.
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
  m_prefix.reset();
  qv::gdi::set_test_font(false);
  qv::dialogs::clear_answered_message_boxes();
}

CString TextViewTest::Corpus(const char* name) {
  std::ifstream in(fs::path(QV_TEXTVIEW_CORPUS) / name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The explicit length keeps embedded zero bytes. A file that cannot be opened yields an empty
  // string, not a failure.
  return CString(bytes.c_str(), static_cast<int>(bytes.size()));
}

CQVSkin* TextViewTest::SampleSkin() {
  if (!m_skin) m_skin = std::make_unique<CQVSkin>(CString(kGui) + "skins\\défaut");
  return m_skin.get();
}

void TextViewTest::CreateView(CQVTextView& view, CWnd* parent, int x, int y, int cx, int cy) {
  // A failed assertion leaves only this helper; the calling test carries on.
  ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent->m_hWnd, nullptr));
  qv::testkit::run_until_idle();
}

CString TextViewTest::Lines(int count) {
  CString s;
  for (int i = 0; i < count; ++i) {
    // Lines(3) gives "x<BR>xx<BR>xxx<BR>".
    for (int k = 0; k <= i; ++k) s += 'x';
    s += "<BR>";
  }
  return s;
}

int TextViewTest::LineHeight(const CQVTextView& view) {
  // Zero means nothing has been laid out yet.
  if (view.m_arrLineRects.GetSize() == 0) return 0;
  const RECT& rc = *static_cast<const RECT*>(view.m_arrLineRects[0]);
  return rc.bottom - rc.top;
}

int TextViewTest::RunsOf(const CWnd& wnd, COLORREF c, int y, int x0, int x1) {
  int runs = 0;
  bool in = false;
  for (int x = x0; x < x1; ++x) {
    bool hit = At(wnd, x, y) == c;
    // Only the step into the colour counts: for c, c, other, c the result is 2. A run already
    // under way at x0 counts too, and x1 itself is not read.
    if (hit && !in) ++runs;
    in = hit;
  }
  return runs;
}

}  // namespace qv::textview::test
