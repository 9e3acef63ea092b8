// The basket export's conversion of a long corpus article (the markup
// corpus repeated to 200 KB, ten JPEG pictures and one BMP picture) through
// the rich-text control to an RTF file, beside writing the same plain text
// and picture bytes to a file; and printing ten pages of the article to the
// PDF printer at 300 dpi beside drawing the same ten pages into memory DCs.
// Goals: under 5x and under 2x.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../common/QVBenchReport.h"
#include "com/objbase.h"
#include "display/CQVArticleExport.h"
#include "display/IQVExportOwner.h"
#include "gdi/font.h"
#include "gdi/printer.h"
#include "gdi/wingdi.h"
#include "imaging/CImage.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/CDC.h"
#include "mfc/CWnd.h"
#include "mfc/afxwin.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"
#include "textengine/CQVHtmlPager.h"
#include "textengine/CQVTextEngine.h"
#include "user/winuser.h"

namespace {

namespace fs = std::filesystem;

const char kData[] = "C:\\Bench\\DATA\\";
const char kSharedBin[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A renderer that pages markup as the text renderer does.
class PagerRenderer : public IQVHabilleur {
 public:
  explicit PagerRenderer(const CString& markup) : m_markup(markup) {}
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = this;
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT SetItemDescription(IQVItemDescription*) override { return S_OK; }
  HRESULT SetSoundManager(IQVSoundManager*) override { return S_OK; }
  HRESULT Unused09() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT SetRegistryKey(BSTR) override { return S_OK; }
  HRESULT CreateWindowAtl(LONG, HWND, SHORT, SHORT, SHORT, SHORT) override { return E_NOTIMPL; }
  HRESULT ResizeWindow(SHORT*, SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
  HRESULT UpdateLayout() override { return S_OK; }
  HRESULT LoadDocument(BSTR) override { return S_OK; }
  HRESULT SetBrowser(IQVViewerAutomation*) override { return S_OK; }
  HRESULT SetTitle(BSTR) override { return S_OK; }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT SetContentServer(IQVContentServer*) override { return S_OK; }
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT GetCopyText(BSTR* text) override { return *text = m_markup.AllocSysString(), S_OK; }
  HRESULT GetPreferredSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT DrawPage(HDC dc, LONG page, LONG width, LONG height) override {
    Pager(width, height)->DrawPage(dc, static_cast<int>(page - 1));
    return S_OK;
  }
  // Ten pages at most: the benchmark prints ten.
  HRESULT GetPageCount(LONG width, LONG height, LONG* count) override {
    *count = std::min(10, Pager(width, height)->GetPageCount());
    return S_OK;
  }
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT RefreshOptions() override { return S_OK; }

  // One pagination per page size, kept as a renderer keeps its layout: the
  // print counts pages at one size and draws them at another.
  CQVHtmlPager* Pager(LONG width, LONG height) {
    std::unique_ptr<CQVHtmlPager>& pager = m_pagers[{width, height}];
    if (!pager) {
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      if (!m_font) {
        m_font = std::make_unique<CFont>();
        m_font->CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
      }
      pager = std::make_unique<CQVHtmlPager>(m_markup, &dc, static_cast<int>(width), static_cast<int>(height),
                                             m_font.get());
    }
    return pager.get();
  }

 private:
  CString m_markup;
  std::map<std::pair<LONG, LONG>, std::unique_ptr<CQVHtmlPager>> m_pagers;
  std::unique_ptr<CFont> m_font;
};

class Owner : public CWnd, public IQVExportOwner {
 public:
  CWnd* GetMainWindow() override { return this; }
  IQVHabilleur* GetCentralRenderer() override { return nullptr; }
  CSize GetCentralViewSize() override { return CSize(800, 600); }
  BOOL GetLightViewer(IQVHabilleur**, CRect*, CString*) override { return FALSE; }
  IQVExportList* GetResultsList() override { return nullptr; }
  IQVExportList* GetMapDocList() override { return nullptr; }
  IQVExportList* GetOutline() override { return nullptr; }
  int GetWorld() override { return 0; }
  int GetSearchMode() override { return 0; }
  CString GetDataPath() override { return kData; }
};

struct World {
  std::unique_ptr<qv::ScopedTestPrefix> prefix;
  std::unique_ptr<qv::testkit::VirtualClock> clock;
  Owner owner;
  std::unique_ptr<CQVSkin> skin;
  std::unique_ptr<CQVArticleExport> exporter;
  CString markup;           // the article with its pictures
  std::string plain;        // its plain text
  std::vector<std::string> pictures;  // the picture files' bytes
  std::unique_ptr<PagerRenderer> renderer;

  World() {
    qv::gdi::set_test_font(true);
    prefix = std::make_unique<qv::ScopedTestPrefix>();
    fs::copy_file(fs::path(QV_SAMPLE_DIR) / "registry.reg", prefix->path() / "registry.reg");
    const fs::path bin = prefix->host(kSharedBin);
    fs::create_directories(bin);
    for (const char* module : {"QVRichText.so", "Tx_jpg32.so"})
      fs::copy_file(fs::path(QV_SAMPLE_DIR) / fs::relative(bin, prefix->path()) / module, bin / module);
    const fs::path data = prefix->host(kData);
    fs::create_directories(data / "cache");
    fs::create_directories(data / "images");
    clock = std::make_unique<qv::testkit::VirtualClock>();
    CoInitialize(nullptr);
    owner.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    exporter = std::make_unique<CQVArticleExport>(&owner);
    // The main frame gives the export its skin.
    skin = std::make_unique<CQVSkin>();
    exporter->SetSkin(skin.get());

    // The pictures: 240 x 180 colour ramps as JPEG and one as BMP.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 180);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    for (int y = 0; y < 180; y += 6)
      for (int x = 0; x < 240; x += 6) {
        HBRUSH b = CreateSolidBrush(RGB(x, y, (x + y) / 2));
        const RECT r = {x, y, x + 6, y + 6};
        FillRect(mem, &r, b);
        DeleteObject(b);
      }
    SelectObject(mem, old);
    DeleteDC(mem);
    CImage image(bitmap);
    image.SaveAs(CString(kData) + "images\\ramp.jpg", CIMAGE_JPEG);
    image.SaveAs(CString(kData) + "images\\ramp.bmp", CIMAGE_BMP);
    DeleteObject(bitmap);

    std::string corpus;
    for (const char* name : {"coeur.txt", "sang.txt", "tableaux.txt"})
      corpus += ReadFile(fs::path(QV_CORPUS_DIR) / name);
    std::string article;
    int picture = 0;
    while (article.size() < 200000) {
      article += corpus;
      if (picture < 11) {
        article += picture == 10 ? "<IMG SRC=\"images/ramp.bmp\">" : "<IMG SRC=\"images/ramp.jpg\">";
        pictures.push_back(ReadFile(data / "images" / (picture == 10 ? "ramp.bmp" : "ramp.jpg")));
        ++picture;
      }
    }
    markup = article.c_str();
    CQVTextEngine engine(nullptr, FALSE);
    BSTR text = markup.AllocSysString();
    engine.MarkupToPlainText(&text);
    plain = static_cast<LPCSTR>(CString(text, static_cast<int>(SysStringLen(text))));
    SysFreeString(text);
    renderer = std::make_unique<PagerRenderer>(markup);

    auto s = qv::gdi::printer_settings();
    s.dpi_x = s.dpi_y = 300;
    qv::gdi::set_printer_settings(s);
    // The page set-up is answered at once.
    qv::testkit::on_modal_idle([] { qv::testkit::press_key(VK_RETURN); });
  }
};

// Never destroyed: its windows and modules outlive the benchmarks, and the
// platform's own statics may be gone at exit.
World& TheWorld() {
  static World* world = new World;
  return *world;
}

// Set once the export was measured: its RTF's digest is printed after the
// runs, so a change of the conversion that changes its bytes shows.
bool rtfExported = false;

std::string Fnv1a(std::string_view bytes) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

void BM_RtfExport(benchmark::State& state) {
  World& w = TheWorld();
  CString markup = w.markup;
  markup.Replace("<BR>", "<P>");
  const fs::path out = w.prefix->host(std::string(kData) + "basket.rtf");
  size_t bytes = 0;
  for (auto _ : state) {
    CString rtf;
    ConvertHtmlToRtf(markup, rtf, kData, &w.owner, 0);
    std::ofstream(out, std::ios::binary | std::ios::trunc).write(rtf, rtf.GetLength());
    bytes = static_cast<size_t>(rtf.GetLength());
  }
  rtfExported = true;
  state.counters["rtf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RtfExport)->Unit(benchmark::kMillisecond);

void BM_WriteTextAndPictures(benchmark::State& state) {
  World& w = TheWorld();
  const fs::path out = w.prefix->host(std::string(kData) + "plain.bin");
  for (auto _ : state) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(w.plain.data(), static_cast<std::streamsize>(w.plain.size()));
    for (const std::string& p : w.pictures) file.write(p.data(), static_cast<std::streamsize>(p.size()));
  }
}
BENCHMARK(BM_WriteTextAndPictures)->Unit(benchmark::kMillisecond);

void BM_PrintTenPages(benchmark::State& state) {
  World& w = TheWorld();
  const fs::path pdf = w.prefix->path() / "printer" / "Bench.pdf";
  for (auto _ : state) {
    if (!w.exporter->Print(QV_PRINT_DOCUMENT, "Bench", w.renderer.get(), "Article")) state.SkipWithError("print failed");
    // The printer folder keeps one document, as a reader's would, not
    // hundreds of numbered copies.
    state.PauseTiming();
    std::error_code ec;
    if (!fs::remove(pdf, ec)) state.SkipWithError("no document printed");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrintTenPages)->Unit(benchmark::kMillisecond);

void BM_DrawTenPages(benchmark::State& state) {
  World& w = TheWorld();
  // The pages the print draws: the content of a 300-dpi portrait page.
  const auto g = CQVArticleExport::GeometryOf(2480, 3508);
  const int cw = g.vw - g.m, ch = g.vh - 2 * g.m;
  w.renderer->Pager(cw, ch);
  HDC screen = GetDC(nullptr);
  for (auto _ : state) {
    for (int page = 1; page <= 10; ++page) {
      HDC mem = CreateCompatibleDC(screen);
      HBITMAP bitmap = CreateCompatibleBitmap(screen, g.vw - g.m, g.vh - g.m);
      HGDIOBJ old = SelectObject(mem, bitmap);
      const RECT all = {0, 0, g.vw - g.m, g.vh - g.m};
      FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      w.renderer->DrawPage(mem, page, cw, ch);
      SelectObject(mem, old);
      DeleteObject(bitmap);
      DeleteDC(mem);
    }
  }
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_DrawTenPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_RtfExport", "BM_WriteTextAndPictures", 12, 23);
  if (rtfExported) {
    World& w = TheWorld();
    CString markup = w.markup;
    markup.Replace("<BR>", "<P>");
    CString rtf;
    ConvertHtmlToRtf(markup, rtf, kData, &w.owner, 0);
    std::printf("BM_RtfExport RTF digest (FNV-1a) = %s\n",
                Fnv1a(std::string_view(rtf, static_cast<size_t>(rtf.GetLength()))).c_str());
  }
  reporter.PrintRatio("BM_PrintTenPages", "BM_DrawTenPages", 16, 15);
  benchmark::Shutdown();
  return 0;
}
