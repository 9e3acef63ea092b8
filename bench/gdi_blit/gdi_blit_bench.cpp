// BitBlt SRCCOPY and StretchBlt of a 1024 x 768 32 bpp picture between DIB
// sections, against the anchors: memcpy of the rows for the copy, pixman's
// composite (SRC, nearest filter) for the copy and the stretch. Prints the
// ratios at the end; the goal is 1.5x.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gdi/wingdi.h"
#include "../common/QVBenchReport.h"

namespace {

// Times copies and stretches between two canvases that are built on first use, then compares the
// times. The benchmarks read the same 1024 x 768 source and write into the top left of the same
// destination, so the GDI calls and their anchors work on the same memory. main runs them through
// a reporter and asks it for ratios by benchmark name afterwards.
constexpr int kW = 1024, kH = 768;
constexpr int kStretchW = 1280, kStretchH = 960;
constexpr int kShrinkW = 800, kShrinkH = 600;

// A canvas filled with a pattern of colours.
struct Canvas : qv::bench::DibCanvas {
  Canvas(int w, int h) : DibCanvas(w, h) {
    // The unsigned product wraps, which scatters the colours; the mask clears the unused top byte
    // of each pixel.
    for (int i = 0; i < w * h; ++i) bits[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
  }
};

Canvas& src() {
  static Canvas c(kW, kH);
  return c;
}
Canvas& dst() {
  // Sized for the largest output, the stretch; the copy and the shrink fill only part of it.
  static Canvas c(kStretchW, kStretchH);
  return c;
}

void set_bytes(benchmark::State& st, int w, int h) {
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * w * h * 4);
}

void BM_Copy_Memcpy(benchmark::State& st) {
  uint32_t* s = src().bits;
  uint32_t* d = dst().bits;
  for (auto _ : st) {
    // Row by row because the strides differ: row 1 starts at pixel 1024 in the source but at pixel
    // 1280 in the destination. One row is 1024 * 4 = 4096 bytes.
    for (int y = 0; y < kH; ++y) std::memcpy(d + size_t(y) * kStretchW, s + size_t(y) * kW, kW * 4);
    benchmark::DoNotOptimize(d);
  }
  set_bytes(st, kW, kH);
}

pixman_image_t* image(uint32_t* bits, int w, int h) {
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, bits, w * 4);
}

void BM_Copy_Pixman(benchmark::State& st) {
  pixman_image_t* s = image(src().bits, kW, kH);
  pixman_image_t* d = image(dst().bits, kStretchW, kStretchH);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
  pixman_image_unref(s);
  pixman_image_unref(d);
  set_bytes(st, kW, kH);
}

void BM_Copy_BitBlt(benchmark::State& st) {
  for (auto _ : st) BitBlt(dst().dc, 0, 0, kW, kH, src().dc, 0, 0, SRCCOPY);
  set_bytes(st, kW, kH);
}

void stretch_pixman(benchmark::State& st, int w, int h) {
  pixman_image_t* s = image(src().bits, kW, kH);
  pixman_image_t* d = image(dst().bits, kStretchW, kStretchH);
  pixman_transform_t t;
  // A pixman transform maps destination to source, so the scale is source over output: 1024 / 1280
  // = 0.8 for the stretch, 1024 / 800 = 1.28 for the shrink.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kW) / w), pixman_double_to_fixed(double(kH) / h));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
  pixman_image_unref(s);
  pixman_image_unref(d);
  set_bytes(st, w, h);
}

void stretch_gdi(benchmark::State& st, int w, int h) {
  // COLORONCOLOR picks source pixels without blending them, the counterpart of pixman's nearest
  // filter.
  SetStretchBltMode(dst().dc, COLORONCOLOR);
  for (auto _ : st) StretchBlt(dst().dc, 0, 0, w, h, src().dc, 0, 0, kW, kH, SRCCOPY);
  set_bytes(st, w, h);
}

void BM_Stretch_Pixman(benchmark::State& st) { stretch_pixman(st, kStretchW, kStretchH); }
void BM_Stretch_StretchBlt(benchmark::State& st) { stretch_gdi(st, kStretchW, kStretchH); }
void BM_Shrink_Pixman(benchmark::State& st) { stretch_pixman(st, kShrinkW, kShrinkH); }
void BM_Shrink_StretchBlt(benchmark::State& st) { stretch_gdi(st, kShrinkW, kShrinkH); }

BENCHMARK(BM_Copy_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_BitBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch_StretchBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shrink_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shrink_StretchBlt)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b) { reporter.PrintRatio(a, b, 24, 20); };
  std::printf("\nRatios to the anchors (goal: <= 1.5x):\n");
  // The names must match the registered benchmarks, since the results are looked up by them.
  ratio("BM_Copy_BitBlt", "BM_Copy_Memcpy");
  ratio("BM_Copy_BitBlt", "BM_Copy_Pixman");
  ratio("BM_Stretch_StretchBlt", "BM_Stretch_Pixman");
  ratio("BM_Shrink_StretchBlt", "BM_Shrink_Pixman");
  benchmark::Shutdown();
  return 0;
}
