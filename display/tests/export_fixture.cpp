/*
 * Stands in for everything around the export object and builds the installation it runs in. Set-up
 * fills a fresh prefix from the sample, then joins a window and an export object by raw pointers:
 * the export is built on the owner, and the owner's window procedure calls back into the export
 * when a clipboard format is due. The renderer and the list paint marks whose colour encodes the
 * page number, and the free helpers turn printed output into data to compare. Those pointers own
 * nothing, so the order of set-up and tear-down matters.
 */
#include "export_fixture.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "com/objbase.h"
#include "dialogs/clipboard.h"
#include "dialogs/dialog.h"
#include "gdi/font.h"
#include "gdi/printer.h"
#include "gdi/wingdi.h"
#include "kernel/winbase.h"
#include "mfc/afxwin.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "user/winuser.h"

namespace qv::display::test {

namespace fs = std::filesystem;

// The literal is split after \xE9 because a hex escape takes every hex digit that follows;
// unsplit, the "d" of "dia" would join it.
const char kVorna[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\";
const char kSharedBin[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";

namespace {

fs::path Sample() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "sample";
}

}  // namespace

// ---- PageRenderer ----

HRESULT PageRenderer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) && !IsEqualIID(riid, IID_IQVHabilleur))
    return E_NOINTERFACE;
  *ppv = static_cast<IQVHabilleur*>(this);
  AddRef();
  return S_OK;
}

// The test owns the object: the last reference only counts.
ULONG PageRenderer::Release() { return --m_refs; }

HRESULT PageRenderer::GetTypeInfoCount(UINT* n) {
  if (n) *n = 0;
  return S_OK;
}

// The result is returned whatever the text is, so a test can pair any code with any text; an empty
// text comes out as a null BSTR.
HRESULT PageRenderer::GetCopyText(BSTR* text) {
  *text = copyText.IsEmpty() ? nullptr : copyText.AllocSysString();
  return copyResult;
}

HRESULT PageRenderer::DrawPage(HDC dc, LONG page, LONG width, LONG height) {
  // The page is recorded and the callback run before any failure is returned, so refused pages are
  // listed too and a callback can cancel or re-enter the export mid-page.
  drawn.push_back(page);
  if (onDraw) onDraw(page);
  if (drawResult != S_OK) return drawResult;
  if (page < 1) return E_INVALIDARG;
  const RECT all = {0, 0, width, height};
  if (background) FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH mark = CreateSolidBrush(RGB(10 * page, 0, 0));
  const RECT square = {10, 10, 50, 50};
  FillRect(dc, &square, mark);
  DeleteObject(mark);
  // A blue band across the page's width shows its extent.
  HBRUSH band = CreateSolidBrush(RGB(0, 0, 255));
  const RECT bottom = {0, height - 4, width, height};
  FillRect(dc, &bottom, band);
  DeleteObject(band);
  // Four strips reach 400 units past each edge; they show up in the output unless the caller clips
  // to the page.
  if (spill) {
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    const RECT outside[] = {{-400, -400, width + 400, 0},
                            {-400, height, width + 400, height + 400},
                            {-400, 0, 0, height},
                            {width, 0, width + 400, height}};
    for (const RECT& r : outside) FillRect(dc, &r, green);
    DeleteObject(green);
  }
  return S_OK;
}

// With no pages the count is still written, as 0, along with S_FALSE.
HRESULT PageRenderer::GetPageCount(LONG, LONG, LONG* count) {
  *count = pages;
  return pages == 0 ? S_FALSE : S_OK;
}

// ---- TestList ----

void TestList::DrawPrintPage(HDC hdc, int page, int, int) {
  HBRUSH mark = CreateSolidBrush(RGB(0, 10 * page, 0));
  const RECT square = {10, 10, 50, 50};
  FillRect(hdc, &square, mark);
  DeleteObject(mark);
}

// ---- TestOwner ----

TestOwner::TestOwner() = default;

// Destroyed here, while the object is still a TestOwner; in the base destructor this class's
// WindowProc would no longer be reached.
TestOwner::~TestOwner() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL TestOwner::Make() { return CreateEx(0, AfxRegisterWndClass(0), "Vorna", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }

BOOL TestOwner::GetLightViewer(IQVHabilleur** renderer, CRect* rect, CString* text) {
  if (!hasLight) return FALSE;
  *renderer = light;
  *rect = lightRect;
  *text = legend;
  return TRUE;
}

LRESULT TestOwner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The program asking for the format already holds the clipboard open, so it is not opened here.
  if (message == WM_RENDERFORMAT) {
    renderRequests.push_back(static_cast<UINT>(wParam));
    if (exporter) exporter->RenderClipboardFormat(static_cast<UINT>(wParam));
    return 0;
  }
  if (message == WM_RENDERALLFORMATS) {
    renderRequests.push_back(0);
    // At exit nobody holds the clipboard, so the owner must open it itself; the recorded 0 stands
    // for all formats.
    if (exporter && OpenClipboard(GetSafeHwnd())) {
      exporter->RenderClipboardFormat(0);
      CloseClipboard();
    }
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- ExportTest ----

void ExportTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  fs::copy_file(Sample() / "registry.reg", m_prefix->path() / "registry.reg");
  // The sample mirrors the prefix's layout, so the path relative to the prefix also finds the
  // source.
  for (const std::string& part : {std::string(kVorna) + "DATA\\GUI\\skins", std::string(kVorna) + "RES"}) {
    const fs::path to = m_prefix->host(part);
    fs::create_directories(to.parent_path());
    fs::copy(Sample() / fs::relative(to, m_prefix->path()), to, fs::copy_options::recursive);
  }
  const fs::path bin = m_prefix->host(kSharedBin);
  fs::create_directories(bin);
  for (const char* module : {"QVRichText.so", "Tx_jpg32.so"})
    fs::copy_file(Sample() / fs::relative(bin, m_prefix->path()) / module, bin / module);
  fs::create_directories(m_prefix->host(std::string(kDataPath) + "cache"));
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  ASSERT_TRUE(qv::dialogs::register_classes());
  ASSERT_TRUE(RegisterCommonMessages());
  CoInitialize(nullptr);
  m_resources = LoadLibraryA((std::string(kVorna) + "RES\\QVExplorerVorna2_Res040c.dll").c_str());
  ASSERT_NE(m_resources, nullptr);
  // Strings loaded by number, such as the notice, come from this module.
  AfxSetResourceHandle(m_resources);
  m_skin = std::make_unique<CQVSkin>(CString(kVorna) + "DATA\\GUI\\skins\\d\xE9" "faut");
  m_owner = std::make_unique<TestOwner>();
  ASSERT_TRUE(m_owner->Make());
  m_export = std::make_unique<CQVArticleExport>(m_owner.get());
  m_export->SetSkin(m_skin.get());
  m_owner->exporter = m_export.get();
  m_owner->central = &m_renderer;
}

void ExportTest::TearDown() {
  qv::testkit::on_modal_idle(nullptr);
  // Emptied while the export object still exists: formats still pending when the owner's window
  // goes would be asked for through its exporter pointer.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  m_export.reset();
  m_owner.reset();
  qv::testkit::run_until_idle();
  CWnd::DeleteTempMap();
  m_skin.reset();
  AfxSetResourceHandle(nullptr);
  // Tear-down also runs after a failed assertion in set-up, so the module may be null.
  if (m_resources) FreeLibrary(m_resources);
  CoUninitialize();
  m_clock.reset();
  m_prefix.reset();
  qv::gdi::set_test_font(false);
}

void ExportTest::Answer(std::vector<std::function<void(HWND)>> actions) {
  // Shared, so that copies of the hook use up one and the same queue.
  auto queue = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(actions));
  auto last = std::make_shared<HWND>(nullptr);
  qv::testkit::on_modal_idle([this, queue, last] {
    HWND active = GetActiveWindow();
    // The hook can run many times while a box is open; remembering the last window gives each box
    // one action. With two actions, the first box takes the first, the next box the second, and
    // the count ends at 2.
    if (!active || active == *last || active == m_owner->GetSafeHwnd() || queue->empty()) return;
    *last = active;
    ++m_modalCount;
    auto action = queue->front();
    queue->erase(queue->begin());
    action(active);
  });
}

fs::path ExportTest::PdfOf(const std::string& title) const {
  const fs::path pdf = m_prefix->path() / "printer" / (title + ".pdf");
  return fs::exists(pdf) ? pdf : fs::path();
}

std::string RunProgram(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // A non-zero exit drops what was read, so "" can mean failure or no output.
  return pclose(pipe) == 0 ? out : std::string();
}

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

bool ReadPng(const fs::path& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // The format must be set before the size is taken: at 3 bytes a pixel, 10 x 10 needs 300. The
  // row stride of 0 below means packed rows, which Image::At relies on.
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
  if (!ok) png_image_free(&png);
  return ok;
}

}  // namespace qv::display::test
