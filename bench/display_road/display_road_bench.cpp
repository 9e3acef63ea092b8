// The display road of the central view, from DisplayElement to the article's
// first paint by the word renderer, against the tagged-text engine alone
// laying out and drawing the same markup in a window of the same size.
//
// The article is the markup corpus repeated to 100 KB and 300 KB, added to
// a base built from the sample's sources; the installation is the sample's
// (content server, renderers). Each turn times one engine pass right before
// one road pass, so that both see the same load of a shared machine; the
// report gives both medians and the median of the per-turn ratios, whose
// goal is below 1.5.
//
// The light viewer's road (a new viewer, its display of the same article
// and its first paint, as the frame makes one for every request) is timed
// the same way against the engine alone; and the look-up popup's list of
// grouped results (records taken, grouped and drawn) against a plain result
// list given the same rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/QVEngineBenchWorld.h"
#include "QVBaseWriter.h"
#include "QVSourceBase.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "display/CQVPopupFrame.h"
#include "display/CQVRendererPopup.h"
#include "docref/QVDocRefArray.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRef.h"
#include "gdi/font.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/test_prefix.h"
#include "navcontrols/CQVResultList.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVTextEngine.h"
#include "textview/CQVTextView.h"
#include "user/winuser.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800, kHeight = 600;
constexpr LONG kLongId = 900001;
const char kBasePath[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\VORNA_MEDICAL.qvdb";

// The application and main frame the view needs.
class BenchHost : public IQVDisplayHost {
 public:
  IQVContentServer* GetContentServer() override { return server; }
  IQVSoundManager* GetSoundManager() override { return nullptr; }
  LONG GetTypeId(int index) override { return index >= 0 && index < 70 ? ids[index] : 0; }
  BOOL IsDebug() override { return FALSE; }
  void SetStatusCode(UINT) override {}
  CString GetDataPath() override { return CString(); }
  CString GetAnalysedForm2() override { return CString(); }
  CString GetSearchFieldText() override { return CString(); }
  BOOL IsSearchCancelled() override { return FALSE; }
  void SetAssociatedSource(LONG, IQVResultSet*) override {}
  CWnd* GetMainFrame() override { return nullptr; }
  void SetPendingHypertext(const CString&, LONG, LONG) override {}
  void SetFullTextRequest(const CString&) override {}
  void SetBranchRequest(const CString&) override {}
  void SetPendingDocument(const CString&, const CString&) override {}
  BOOL GetDef(LONG, LONG, BOOL) override { return FALSE; }
  void InitSound() override {}
  void SetStatusText(const CString&) override {}
  void SetDocumentTitle(const CString&) override {}
  void SetCommandTarget(const CString&) override {}
  CWnd* SetLightViewerLegend(const CString&, const CString&) override { return nullptr; }
  void SetPanelDocumentText(const CString&, const CString&) override {}

  IQVContentServer* server = nullptr;
  LONG ids[70] = {};
};

struct World {
  std::unique_ptr<qv::ScopedTestPrefix> prefix;
  qv::com::ComPtr<IQVContentServer> server;
  BenchHost host;
  CWnd frame;
  CQVHabView view;
  std::unique_ptr<CQVSkin> skin;
  std::map<size_t, std::string> markup;  // served markup of each size's article

  World() {
    qv::gdi::set_test_font(false);
    prefix = std::make_unique<qv::ScopedTestPrefix>();
    const fs::path sample(QV_SAMPLE_DIR);
    fs::copy_file(sample / "registry.reg", prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
    fs::copy(sample / "drive_c", prefix->path() / "drive_c", fs::copy_options::recursive);
    // The sample's documents and the long articles.
    qv::basebuild::QVSourceBase base;
    if (!qv::basebuild::ReadSourceBase(QV_BASE_MANIFEST, base)) std::exit(1);
    LONG id = kLongId;
    for (size_t bytes : {size_t{100} << 10, size_t{300} << 10}) {
      qv::basebuild::QVSourceDoc doc;
      doc.where = "bench";
      doc.id = doc.idl = id++;
      doc.type = "NOM-COMMUN-NOM";
      doc.title = "Article long " + std::to_string(bytes >> 10) + " Ko";
      doc.definition = "Un article long fait du corpus.";
      doc.body = qv::bench::CorpusArticle(bytes);
      base.docs.push_back(doc);
    }
    const fs::path file = prefix->host(kBasePath);
    fs::remove(file);
    qv::basebuild::QVBaseWriter writer{file};
    if (!qv::basebuild::WalkDocuments(base, {&writer})) std::exit(1);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RegisterCommonMessages();
    if (FAILED(CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer,
                                server.put_void())))
      std::exit(1);
    BSTR name = CString("VORNA_MEDICAL").AllocSysString();
    if (FAILED(server->OpenBase(name, 0, 0))) std::exit(1);
    SysFreeString(name);
    host.server = server.get();
    for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) {
      BSTR w = CString(g_szDocTypes[i]).AllocSysString();
      server->GetTypeId(w, &host.ids[i]);
      SysFreeString(w);
    }
    SetDisplayHost(&host);
    frame.CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight, nullptr,
                   nullptr);
    view.Create(&frame, CRect(0, 0, kWidth, kHeight), 110);
    // The viewer always shows its documents in a skin.
    skin = std::make_unique<CQVSkin>();
    view.SetSkin(skin.get());
  }

  CQVDocRef Ref(LONG id) const {
    CString text;
    text.Format("|%d|%d|0|%d|0|0", static_cast<int>(id), static_cast<int>(id), static_cast<int>(host.ids[11]));
    return CQVDocRef(text);
  }
  // The served markup, as the renderer gets it from the element.
  const std::string& Markup(LONG id) {
    auto& m = markup[static_cast<size_t>(id)];
    if (m.empty()) {
      qv::com::ComPtr<IUnknown> element;
      qv::com::ComPtr<IQVItemDescription> item;
      server->GetDataElement2(id, host.ids[11], element.put());
      element->QueryInterface(IID_IQVItemDescription, item.put_void());
      BSTR text = nullptr;
      item->GetMarkup(&text);
      m = static_cast<LPCSTR>(CString(text, static_cast<int>(SysStringLen(text))));
      SysFreeString(text);
    }
    return m;
  }
  // Paints what waits to be painted, as the loop would.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_DisplayRoad(benchmark::State& state) {
  World& w = TheWorld();
  const LONG id = static_cast<LONG>(state.range(0));
  const std::string markup = w.Markup(id);
  const CString text(markup.c_str(), static_cast<int>(markup.size()));
  // The engine alone: the same markup, area and drawing as the renderer's
  // text area (the scroll column aside).
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  std::vector<double> engine, road, ratio;
  for (auto _ : state) {
    const auto e0 = Clock::now();
    {
      CQVTextEngine alone(dc, FALSE);
      alone.SetText(text);
      alone.SetRect(CQVTextView::kScrollColumnWidth, 0, kWidth - 1, kHeight);
      alone.Layout(dc);
      alone.Draw(dc);
    }
    const auto e1 = Clock::now();
    w.view.m_bForceNewHabilleur = TRUE;
    const int result = w.view.DisplayElement(w.Ref(id), CString(), CString());
    // The first paint of the article.
    if (HWND shown = ::GetWindow(w.view.m_hWnd, GW_CHILD)) ::UpdateWindow(shown);
    const auto r1 = Clock::now();
    if (result != 0) state.SkipWithError("the article was not shown");
    state.SetIterationTime(std::chrono::duration<double>(r1 - e1).count());
    engine.push_back(std::chrono::duration<double>(e1 - e0).count());
    road.push_back(std::chrono::duration<double>(r1 - e1).count());
    ratio.push_back(road.back() / engine.back());
    state.PauseTiming();
    w.Pump();
    w.view.ReleaseRenderer();
    w.Pump();
    state.ResumeTiming();
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  state.counters["engine_ms"] = Median(engine) * 1e3;
  state.counters["road_ms"] = Median(road) * 1e3;
  state.counters["road/engine"] = Median(ratio);
  state.counters["bytes"] = static_cast<double>(markup.size());
}
BENCHMARK(BM_DisplayRoad)->Arg(kLongId)->Arg(kLongId + 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The engine alone on the markup, in an area of width x height.
double EnginePass(const CString& text, HDC dc, int width, int height) {
  const auto e0 = Clock::now();
  CQVTextEngine alone(dc, FALSE);
  alone.SetText(text);
  alone.SetRect(CQVTextView::kScrollColumnWidth, 0, width - 1, height);
  alone.Layout(dc);
  alone.Draw(dc);
  return std::chrono::duration<double>(Clock::now() - e0).count();
}

void BM_LightRoad(benchmark::State& state) {
  World& w = TheWorld();
  const LONG id = static_cast<LONG>(state.range(0));
  const std::string markup = w.Markup(id);
  const CString text(markup.c_str(), static_cast<int>(markup.size()));
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  CSize area(kWidth, kHeight);
  std::vector<double> engine, road, ratio;
  for (auto _ : state) {
    engine.push_back(EnginePass(text, dc, area.cx, area.cy));
    const auto r0 = Clock::now();
    HRESULT result = E_FAIL;
    {
      CQVHabLight light;
      light.Create(&w.frame, w.skin.get());
      CString title, stateText;
      result = light.DisplayReference(w.Ref(id), title, stateText);
      light.UpdateWindow();
      if (HWND shown = light.RendererWindow()) ::UpdateWindow(shown);
      const auto r1 = Clock::now();
      road.push_back(std::chrono::duration<double>(r1 - r0).count());
      area = light.GetRendererRect().Size();
      state.PauseTiming();
    }
    w.Pump();
    state.ResumeTiming();
    if (result != S_OK) state.SkipWithError("the article was not shown");
    state.SetIterationTime(road.back());
    ratio.push_back(road.back() / engine.back());
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  state.counters["engine_ms"] = Median(engine) * 1e3;
  state.counters["road_ms"] = Median(road) * 1e3;
  state.counters["road/engine"] = Median(ratio);
}
BENCHMARK(BM_LightRoad)->Arg(kLongId)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// n look-up results spread over the twelve groups.
void LookupResults(World& w, int n, CQVDocRefArray& out) {
  for (int i = 0; i < n; ++i) {
    auto* ref = new CQVDocRef(w.Ref(kLongId));
    ref->m_nFlags = ((i % 6) << 9) | (i % 5 == 0 ? 0x100 : 0);
    ref->m_strTitle.Format("<B>R\xE9sultat</B> num\xE9ro %d", i);
    out.Add(ref);
  }
}

void BM_PopupList(benchmark::State& state) {
  World& w = TheWorld();
  const int n = static_cast<int>(state.range(0));
  CQVPopupFrame popup(w.skin.get(), &w.frame);
  {
    CQVDocRefArray none;
    popup.GetContent()->SetReferences(none);
  }
  popup.Create();
  w.Pump();
  CQVResultList plain;
  plain.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 470), &w.frame, 77);
  plain.SetSkin(w.skin.get());
  std::vector<double> list, grouped, ratio;
  for (auto _ : state) {
    state.PauseTiming();
    CQVDocRefArray refs, rows;
    LookupResults(w, n, refs);
    LookupResults(w, n, rows);
    state.ResumeTiming();
    // The baseline: the same rows in a plain list.
    const auto l0 = Clock::now();
    plain.DeleteAllItems();
    plain.AddItem("R\xE9sultats", 10, 1, -1, nullptr);
    for (int i = 0; i < rows.GetSize(); ++i)
      plain.AddItem(static_cast<CQVDocRef*>(rows[i])->m_strTitle, 1, 2, -1, nullptr);
    plain.Refresh();
    plain.UpdateWindow();
    const auto l1 = Clock::now();
    CQVRendererPopup& content = *popup.GetContent();
    content.SetReferences(refs);
    content.SetWord("r\xE9sultat");
    content.RecreateChildren();
    content.GetList()->UpdateWindow();
    const auto g1 = Clock::now();
    state.PauseTiming();
    for (int i = 0; i < rows.GetSize(); ++i) delete static_cast<CQVDocRef*>(rows[i]);
    w.Pump();
    state.ResumeTiming();
    list.push_back(std::chrono::duration<double>(l1 - l0).count());
    grouped.push_back(std::chrono::duration<double>(g1 - l1).count());
    ratio.push_back(grouped.back() / list.back());
    state.SetIterationTime(grouped.back());
  }
  plain.DestroyWindow();
  state.counters["list_ms"] = Median(list) * 1e3;
  state.counters["popup_ms"] = Median(grouped) * 1e3;
  state.counters["popup/list"] = Median(ratio);
}
BENCHMARK(BM_PopupList)->Arg(50)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
