/*
 * Builds the world a media strip test runs in: a temporary prefix filled from the built sample, a
 * popup frame and a child owner window that logs what the strip sends it. SetUp must finish before
 * a strip is given a window, because CreateStrip makes it a child of that owner. A test usually
 * goes from MakeStrip, which fills a strip without a window, to CreateStrip, which shows and
 * paints it, then clicks, reads pixels and checks the owner's logs.
 */
#include "mediabar_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "gdi/font.h"
#include "shell/common/QVConstants.h"

namespace qv::panes::test {

namespace fs = std::filesystem;

const char kData[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\";
const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";
const char kSkin[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\skins\\défaut\\";

namespace {

// With QV_BINARY_DIR unset this is the relative path "sample", so SetUp's first check depends on
// the working directory.
fs::path SampleRoot() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : "") / "sample";
}

}  // namespace

LRESULT Owner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    // Copied by value, since the sender's structure need only live until the message returns;
    // fields beyond the NMHDR header are dropped.
    const NMHDR hdr = *reinterpret_cast<const NMHDR*>(lParam);
    EXPECT_EQ(wParam, hdr.idFrom);
    notes.push_back(hdr);
    return 0;
  }
  if (message == WM_COMMAND) {
    commands.emplace_back(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void MediaBarTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  const fs::path sample = SampleRoot();
  ASSERT_TRUE(fs::exists(sample / "registry.reg")) << sample << ": build the target qv_sample";
  fs::copy_file(sample / "registry.reg", m_prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  for (const std::string& windows : {std::string(kGui) + "skins", std::string(kGui) + "me",
                                    std::string(kData) + "vignette.cat"}) {
    const fs::path copy = m_prefix->host(windows);
    // The path below the prefix is the same in the sample tree, so stripping the prefix from the
    // target gives the source.
    const fs::path original = sample / fs::relative(copy, m_prefix->path());
    ASSERT_TRUE(fs::exists(original)) << original;
    // fs::copy does not create missing parent directories, and the catalogue is a single file.
    fs::create_directories(copy.parent_path());
    fs::copy(original, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(RegisterCommonMessages());
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  m_thread = std::make_unique<CWinThread>();
  ASSERT_TRUE(m_frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(50, 50, 650, 750)));
  m_thread->m_pMainWnd = &m_frame;
  ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600, 700,
                               m_frame.GetSafeHwnd(), nullptr));
  // The pointer starts away from the windows, so that the first move reaches them.
  qv::testkit::move_to(1, 1);
  qv::testkit::run_until_idle();
}

// Runs even when an assertion stopped SetUp halfway, hence the null and handle checks. The thread
// lets go of the frame before the frame is destroyed, and the child window goes before its parent.
void MediaBarTest::TearDown() {
  if (m_thread) m_thread->m_pMainWnd = nullptr;
  if (m_owner.GetSafeHwnd()) m_owner.DestroyWindow();
  if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
  qv::testkit::run_until_idle();
  m_thread.reset();
  CWnd::DeleteTempMap();
  m_clock.reset();
  m_prefix.reset();
  qv::gdi::set_test_font(false);
}

// An id without a caption is added but never passed to SetItem; a caption without a path gets an
// empty path.
std::unique_ptr<CQVMediaBar> MediaBarTest::MakeStrip(const std::vector<int>& ids,
                                                     const std::vector<std::string>& captions,
                                                     const std::vector<std::string>& paths) {
  auto strip = std::make_unique<CQVMediaBar>(TRUE, FALSE);
  strip->SetBkColor(m_bk);
  strip->SetPaths(kData, kGui, kSkin);
  for (size_t i = 0; i < ids.size(); ++i) {
    strip->AddItem(ids[i]);
    const std::string path = i < paths.size() ? paths[i] : "";
    if (i < captions.size())
      strip->SetItem(path.c_str(), captions[i].c_str(), -1, ids[i], static_cast<int>(i));
  }
  return strip;
}

void MediaBarTest::CreateStrip(CQVMediaBar& strip, int w, int h) {
  ASSERT_TRUE(strip.Create(nullptr, "", WS_CHILD, CRect(10, 10, 10 + w, 10 + h), &m_owner, CQVMediaBar::kControlId));
  strip.ShowWindow(SW_SHOW);
  strip.ShowButtons();
  Paint(strip);
}

void MediaBarTest::Paint(CQVMediaBar& strip) {
  strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  qv::testkit::run_until_idle();
}

void MediaBarTest::WriteBmp(const std::string& path, int w, int h, COLORREF colour) const {
  // Rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes, and (15 + 3) & ~3
  // gives 16.
  const int row = (w * 3 + 3) & ~3;
  const int bits = row * h;
  std::string bmp(54 + static_cast<size_t>(bits), '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    // Lowest byte first, as the format requires: 54 over four bytes is written 36 00 00 00 in hex.
    for (int i = 0; i < n; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<uint32_t>(bmp.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, static_cast<uint32_t>(bits), 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixels start after the 14-byte file header and the 40-byte info header, stored blue,
      // green, red. A positive height means bottom-up rows, which makes no difference with one
      // colour.
      const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
      bmp[at] = static_cast<char>(GetBValue(colour));
      bmp[at + 1] = static_cast<char>(GetGValue(colour));
      bmp[at + 2] = static_cast<char>(GetRValue(colour));
    }
  m_prefix->write(path, bmp);
}

COLORREF MediaBarTest::Pixel(const CWnd& wnd, int x, int y) {
  return qv::testkit::client_pixel(wnd.GetSafeHwnd(), x, y);
}

POINT MediaBarTest::At(const CWnd& wnd, int x, int y) { return qv::testkit::client_point(wnd.GetSafeHwnd(), x, y); }

void MediaBarTest::ClickButton(CQVRepeatButton& button) {
  // The button must be more than 10 pixels wide and 15 high, or the click misses it.
  const POINT p = At(button, 10, 15);
  qv::testkit::click(p.x, p.y);
}

}  // namespace qv::panes::test
