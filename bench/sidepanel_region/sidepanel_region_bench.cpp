// A 300 x 700 left side panel, pinned, skinned with generated pictures in the
// program's left-panel layout (corners, title, tiled bands, a pin button and
// key-colour cut-outs). Measured in the same run:
//   - Region/Resize: what a resize step costs the frame: WM_SIZE marks the
//     frame and its band caches dirty, then the region is asked for, which
//     recomposes the frame off-screen and builds and sets the window shape.
//   - Region/Slide: the same with the band caches kept (the frame is only
//     marked dirty, as a state change during a slide does).
//   - Repaint (the anchor): RedrawWindow with RDW_FRAME | RDW_INVALIDATE |
//     RDW_ERASE | RDW_UPDATENOW, i.e. WM_NCPAINT (frame from its caches,
//     button, blit to the window), WM_ERASEBKGND and WM_PAINT.
// Also measured, for information (they are not part of the goal):
//   - Region/ResizeShaped: Region/Resize with no background colour, so that
//     the base rectangle is only the client area and every key pixel of the
//     frame shapes the window (as for a floating panel). With the program's
//     background the pinned panel's shape is its whole rectangle.
//   - ResizeStep: what one resize step costs in all: WM_SIZE, the region,
//     then the repaint, which now also composes the changed frame.
// The ratios region / repaint are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "imaging/TransparentBitmap.h"
#include "testkit/bmpfile.h"
#include "kernel/test_prefix.h"
#include "layout/sidepanel/CQVSidePanel.h"
#include "layout/base/CWndEx.h"
#include "shell/common/QVConstants.h"

namespace {

constexpr int kPanelW = 300, kPanelH = 700;
constexpr COLORREF kWhite = RGB(255, 255, 255);

using qv::testkit::MakeBmp;

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// The prefix, the parent and the skinned panel, made once for all runs.
struct Scene {
  qv::ScopedTestPrefix prefix;
  CWndEx parent;
  // Open margins of zero, as the program docks its left panel.
  CQVSidePanel panel{SIDEPANEL_LEFT, TRUE, CRect(0, 0, 0, 0), SIDEPANEL_PINNED, kMagenta, kWhite};
  bool ok = false;

  std::string Bmp(const std::string& name, int w, int h, COLORREF c,
                  const std::function<bool(int, int)>& key = nullptr) {
    std::string path = "C:\\skin\\" + name;
    prefix.write(path, MakeBmp(w, h, [&](int x, int y) {
                   if (key && key(x, y)) return kMagenta;
                   // A little texture so the pictures are not flat.
                   return ((x + y) & 3) ? c : RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
                 }));
    return path;
  }

  Scene() {
    if (!RegisterCommonMessages()) return;
    if (!parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 900, 800, nullptr, nullptr)) return;
    if (!panel.CreateEx(WS_EX_CONTROLPARENT, nullptr, "left", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                        CRect(0, 0, kPanelW, kPanelH), &parent, 1))
      return;
    CString parts[48], buttons[4];
    auto all = [&](int part, const std::string& path) {
      for (int v = 0; v < 3; ++v) parts[part * 3 + v] = path.c_str();
    };
    // Rounded outer corners: key pixels cut out of the corner pictures.
    auto roundTL = [](int x, int y) { return x + y < 4; };
    all(0, Bmp("tl.bmp", 6, 20, RGB(10, 20, 30), roundTL));
    std::string top = Bmp("top.bmp", 8, 20, RGB(200, 0, 0));
    all(1, top);
    all(3, top);
    all(2, Bmp("title.bmp", 40, 20, RGB(0, 200, 0)));
    all(4, Bmp("tr.bmp", 8, 20, RGB(0, 0, 200), [](int x, int y) { return (7 - x) + y < 5; }));
    all(8, Bmp("br.bmp", 8, 6, RGB(60, 60, 60), [](int x, int y) { return (7 - x) + (5 - y) < 4; }));
    all(10, Bmp("bottom.bmp", 16, 6, RGB(30, 100, 160)));
    all(12, Bmp("bl.bmp", 6, 6, RGB(160, 100, 30), [](int x, int y) { return x + (5 - y) < 4; }));
    all(14, Bmp("left.bmp", 6, 32, RGB(100, 100, 100)));
    std::string end = Bmp("end.bmp", 8, 8, RGB(90, 90, 0));
    all(5, end);
    all(7, end);
    // The inner band has a notch of key colour every tile: a shaped edge.
    all(6, Bmp("right.bmp", 8, 64, RGB(0, 120, 120), [](int x, int y) { return x >= 6 && (y % 16) < 4; }));
    const char* names[4] = {"b0.bmp", "b1.bmp", "b2.bmp", "b3.bmp"};
    for (int i = 0; i < 4; ++i)
      buttons[i] = Bmp(names[i], 14, 14, RGB(i * 40, 2, 3), [](int x, int y) { return x == 0 && y == 0; }).c_str();
    if (!panel.LoadSkinBitmaps(parts, buttons, FALSE)) return;
    panel.SetButtonPlacement(CRect(-1, 3, 22, -1), FALSE);
    panel.SetWindowPos(nullptr, 0, 0, kPanelW, kPanelH, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    CRect r;
    panel.GetWindowRect(&r);
    CRgn rgn;
    ok = r.Width() == kPanelW && r.Height() == kPanelH && panel.IsPinned() && panel.GetPanelRegion(rgn, TRUE);
    if (!ok) std::fprintf(stderr, "side panel scene: panel is %d x %d\n", r.Width(), r.Height());
  }
  ~Scene() {
    if (panel.GetSafeHwnd()) panel.DestroyWindow();
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    Pump();
  }
};

// Torn down in main, before the platform's own statics go.
std::unique_ptr<Scene> g_scene;

Scene& TheScene() {
  if (!g_scene) g_scene = std::make_unique<Scene>();
  return *g_scene;
}

std::map<std::string, double> g_ns;  // benchmark name -> ns per iteration

// The scene, or null once the benchmark is marked skipped.
Scene* SceneFor(benchmark::State& state) {
  Scene& s = TheScene();
  if (s.ok) return &s;
  state.SkipWithError("scene not made");
  return nullptr;
}

// One WM_SIZE at the client size cr, then the panel's region.
void ResizeOnce(Scene* s, HWND h, const CRect& cr) {
  ::SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Width(), cr.Height()));
  CRgn rgn;
  benchmark::DoNotOptimize(s->panel.GetPanelRegion(rgn, TRUE));
}

void BM_Region_Resize(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  HWND h = s->panel.GetSafeHwnd();
  CRect cr;
  s->panel.GetClientRect(&cr);
  for (auto _ : state) ResizeOnce(s, h, cr);
  Pump();
}

void BM_Region_Slide(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  BOOL flip = FALSE;
  for (auto _ : state) {
    // Alternating the background marks the frame dirty and keeps the caches.
    s->panel.SetBkColor(flip ? kWhite : RGB(250, 250, 250));
    flip = !flip;
    CRgn rgn;
    benchmark::DoNotOptimize(s->panel.GetPanelRegion(rgn, TRUE));
  }
  s->panel.SetBkColor(kWhite);
  CRgn rgn;
  s->panel.GetPanelRegion(rgn, TRUE);
  Pump();
}

void BM_Repaint(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  HWND h = s->panel.GetSafeHwnd();
  for (auto _ : state)
    ::RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The panel's own frame paint path alone (what WM_NCPAINT runs), into its
// window DC: the frame from its band caches, the button, one blit.
void BM_PaintFrame(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  for (auto _ : state) s->panel.RedrawFrame();
}

void BM_Region_ResizeShaped(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  s->panel.SetBkColor(CLR_INVALID);
  BM_Region_Resize(state);
  s->panel.SetBkColor(kWhite);
  CRgn rgn;
  s->panel.GetPanelRegion(rgn, TRUE);
  Pump();
}

void BM_ResizeStep(benchmark::State& state) {
  Scene* s = SceneFor(state);
  if (!s) return;
  HWND h = s->panel.GetSafeHwnd();
  CRect cr;
  s->panel.GetClientRect(&cr);
  for (auto _ : state) {
    ResizeOnce(s, h, cr);
    ::RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  Pump();
}

BENCHMARK(BM_Region_Resize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Region_Slide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Region_ResizeShaped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeStep)->Unit(benchmark::kMicrosecond);

// Collects the real time per iteration of each benchmark to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        g_ns[r.run_name.function_name] = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_scene.reset();
  auto repaint = g_ns.find("BM_Repaint");
  if (repaint != g_ns.end() && repaint->second > 0)
    for (const char* name : {"BM_Region_Resize", "BM_Region_Slide", "BM_Region_ResizeShaped", "BM_ResizeStep"}) {
      auto it = g_ns.find(name);
      if (it != g_ns.end())
        std::printf("%s / BM_Repaint = %.2f (%.1f us / %.1f us)\n", name, it->second / repaint->second,
                    it->second / 1e3, repaint->second / 1e3);
    }
  benchmark::Shutdown();
  return 0;
}
