// Pictures: GIF decoding (ours against giflib's DGifSlurp, same bytes in
// memory), JPEG reading through CImage against a bare libjpeg decode of the
// same file with the same quantising settings (and a plain 24-bit decode,
// the cost of quantising), and CreateRegionFromBitmap on skin-like bitmaps.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "imaging/CImage.h"
#include "imaging/CImageImplGIF.h"
#include "imaging/TransparentBitmap.h"
#include "kernel/test_prefix.h"
#include "giflib_mem.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A xorshift step that advances the caller's state in place and returns it, so equal seeds give
// equal pictures on every run. The state must not be zero, because zero would stay zero.
uint32_t Rand(uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// Indices of a picture: smooth gradients, flat shapes and some noise, as
// scanned illustrations and diagrams have.
Bytes RealLooking(int w, int h, int colors, int noise, uint32_t seed) {
  Bytes px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 0.5 + 0.25 * std::sin(x * 0.013 + seed) + 0.25 * std::cos(y * 0.021 - x * 0.004);
      // The two waves keep v between 0 and 1, so the index stays inside the palette: with 16
      // colours, v = 0.5 gives int(7.5) = 7.
      int c = int(v * (colors - 1));
      if ((x / 97 + y / 61 + int(seed)) % 5 == 0) c = int(seed * 7) % colors;  // flat blocks
      // noise is a percentage of pixels; at 0 the test stops early and no random number is drawn.
      if (noise && int(Rand(seed) % 100) < noise) c = int(Rand(seed) % uint32_t(colors));
      // The flat block colour can come out negative after the cast to int, so the clamp brings it
      // back into the palette.
      px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::clamp(c, 0, colors - 1));
    }
  return px;
}

// Writes the indices as a one-image GIF with a global palette of 1 << bits entries, so each index
// in px must be below that number.
Bytes Encode(int w, int h, int bits, const Bytes& px) {
  Bytes out;
  int err = 0;
  GifFileType* f = EGifOpen(&out, qv::imaging::test::GifWriteMem, &err);
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  // The casts wrap on purpose of range: entry 100 gets green 300 - 256 = 44.
  for (int i = 0; i < (1 << bits); ++i) map->Colors[i] = GifColorType{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)};
  EGifPutScreenDesc(f, w, h, bits, 0, map);
  EGifPutImageDesc(f, 0, 0, w, h, false, nullptr);
  for (int y = 0; y < h; ++y) EGifPutLine(f, const_cast<GifPixelType*>(px.data() + size_t(y) * size_t(w)), w);
  // Closing writes the end of the GIF into out and frees f, so it must come before the return.
  // giflib keeps its own copy of the palette, which leaves map to be freed here.
  EGifCloseFile(f, &err);
  GifFreeMapObject(map);
  return out;
}

struct GifCase {
  const char* name;
  int w, h, bits, noise;
};
// The benchmarks reach this table by index through DenseRange(0, 5), so a change in its length
// needs the same change there.
const GifCase kGifCases[] = {
    {"1024x768x256", 1024, 768, 8, 3},   {"photo_640x480", 640, 480, 8, 40}, {"diagram_800x600x16", 800, 600, 4, 0},
    {"icon_32x32x16", 32, 32, 4, 10},    {"strip_2000x40", 2000, 40, 8, 5},  {"mono_1024x768", 1024, 768, 1, 1},
};

const Bytes& GifBytes(int i) {
  static std::vector<Bytes> cache = [] {
    std::vector<Bytes> v;
    uint32_t seed = 11;
    // The seed is passed by value and raised once per case, so the noise drawn in one picture does
    // not affect the next.
    for (const GifCase& c : kGifCases) v.push_back(Encode(c.w, c.h, c.bits, RealLooking(c.w, c.h, 1 << c.bits, c.noise, seed++)));
    return v;
  }();
  return cache[size_t(i)];
}

void BM_GifOurs(benchmark::State& state) {
  const Bytes& gif = GifBytes(int(state.range(0)));
  state.SetLabel(kGifCases[state.range(0)].name);
  for (auto _ : state) {
    qv::imaging::GifPicture pic;
    qv::imaging::DecodeGif(gif.data(), gif.size(), pic);
    benchmark::DoNotOptimize(pic.pixels.get());
  }
  // Counts one byte per decoded pixel, not the compressed size, so the rates of the three GIF
  // benchmarks can be compared.
  state.SetBytesProcessed(int64_t(state.iterations()) * kGifCases[state.range(0)].w * kGifCases[state.range(0)].h);
}

// The whole GIF body: decode, store (bottom-up rows) and palette.
void BM_GifOursBody(benchmark::State& state) {
  const Bytes& gif = GifBytes(int(state.range(0)));
  state.SetLabel(kGifCases[state.range(0)].name);
  for (auto _ : state) {
    CImageImplGIF body{CString()};
    body.ReadBytes(gif.data(), gif.size());
    benchmark::DoNotOptimize(body.GetBits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kGifCases[state.range(0)].w * kGifCases[state.range(0)].h);
}

void BM_GifGiflibSlurp(benchmark::State& state) {
  const Bytes& gif = GifBytes(int(state.range(0)));
  state.SetLabel(kGifCases[state.range(0)].name);
  for (auto _ : state) {
    // A new reader starting at offset 0 for each pass, so every decode begins at the first byte.
    qv::imaging::test::GifMemReader r{&gif, 0};
    int err = 0;
    GifFileType* f = DGifOpen(&r, qv::imaging::test::GifReadMem, &err);
    DGifSlurp(f);
    // The raster belongs to f and is freed by DGifCloseFile, so it is used before the close.
    benchmark::DoNotOptimize(f->SavedImages[0].RasterBits);
    DGifCloseFile(f, &err);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kGifCases[state.range(0)].w * kGifCases[state.range(0)].h);
}

BENCHMARK(BM_GifOurs)->DenseRange(0, 5);
BENCHMARK(BM_GifOursBody)->DenseRange(0, 5);
BENCHMARK(BM_GifGiflibSlurp)->DenseRange(0, 5);

// ---------------------------------------------------------------- JPEG

qv::ScopedTestPrefix& Prefix() {
  // Allocated once and not deleted, so it stays usable until the process ends.
  static qv::ScopedTestPrefix* p = new qv::ScopedTestPrefix;
  return *p;
}

// Builds the test photo on the first call, stores it under the prefix as C:\photo.jpg and returns
// its host path. CImage opens it by the first name and the bare decoder by the second, so both
// read the same bytes.
const std::string& JpegPath() {
  static std::string path = [] {
    const int w = 1024, h = 768;
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    uint32_t seed = 5;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
        p[0] = uint8_t(128 + 100 * std::sin(x * 0.01));
        p[1] = uint8_t(128 + 100 * std::cos(y * 0.013));
        // Stays within a byte: at most (1023 + 767) / 8 + 15 = 238.
        p[2] = uint8_t((x + y) / 8 + Rand(seed) % 16);
      }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // out starts as null, so libjpeg allocates the buffer; it is released with free once the bytes
    // have been written to the file.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first, and the quality is set
    // after them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = &rgb[size_t(c.next_scanline) * w * 3];
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Prefix().write("C:\\photo.jpg", std::string(reinterpret_cast<char*>(out), size));
    free(out);
    return Prefix().host("C:\\photo.jpg").string();
  }();
  return path;
}

void BareDecode(bool quantize) {
  FILE* f = std::fopen(JpegPath().c_str(), "rb");
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  // These settings must come after jpeg_read_header, which resets them to defaults, and before
  // jpeg_start_decompress, which acts on them.
  if (quantize) {
    c.out_color_space = JCS_RGB;
    c.quantize_colors = TRUE;
    c.desired_number_of_colors = 128;
  }
  jpeg_start_decompress(&c);
  // The output sizes are final only after the start. A quantised row has one palette index per
  // pixel, 1024 bytes here; a plain row has three, 3072 bytes.
  std::vector<unsigned char> row(size_t(c.output_width) * size_t(c.output_components));
  while (c.output_scanline < c.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&c, &r, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
}

void BM_JpegCImage(benchmark::State& state) {
  // Called for its side effect: the photo is made before the timing starts.
  JpegPath();
  for (auto _ : state) {
    CImage img{CString("C:\\photo.jpg")};
    benchmark::DoNotOptimize(img.GetBitsPointer());
  }
}
void BM_JpegBareQuantised(benchmark::State& state) {
  JpegPath();
  for (auto _ : state) BareDecode(true);
}
void BM_JpegBare24Bit(benchmark::State& state) {
  JpegPath();
  for (auto _ : state) BareDecode(false);
}
BENCHMARK(BM_JpegCImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBareQuantised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBare24Bit)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- regions

// A skin piece: magenta around a rounded panel with a few holes.
HBITMAP SkinBitmap(int w, int h) {
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof(bih);
  bih.biWidth = w;
  // A negative height makes the rows run from the top down, so row y starts at y * w.
  bih.biHeight = -h;
  bih.biPlanes = 1;
  bih.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bih), DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<uint32_t*>(bits);
  const int r = h / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // dx and dy tell how far the pixel lies beyond the inner rectangle, and are 0 within it, so
      // only the corners are rounded. For 512 x 384, r is 48: (0, 48) gives 48 and 0 and is
      // inside, (0, 0) gives 48 and 48 and is outside.
      int dx = std::max({r - x, x - (w - 1 - r), 0}), dy = std::max({r - y, y - (h - 1 - r), 0});
      bool inside = dx * dx + dy * dy <= r * r;
      // Holes are 20 x 12 pixels and repeat every 256 across and 144 down, the first at (64, 48).
      bool hole = ((x / 64) % 4 == 1) && ((y / 48) % 3 == 1) && (x % 64 < 20) && (y % 48 < 12);
      p[size_t(y) * size_t(w) + size_t(x)] = inside && !hole ? 0x00406080u + uint32_t(x % 7) : 0x00FF00FFu;
    }
  return bm;
}

void BM_RegionFromSkin(benchmark::State& state) {
  const int w = int(state.range(0)), h = w * 3 / 4;
  HBITMAP bm = SkinBitmap(w, h);
  for (auto _ : state) {
    // Magenta has equal red and blue, so its COLORREF value is the same number as the pixel value,
    // although the two orders differ.
    HRGN rgn = CreateRegionFromBitmap(bm, RGB(255, 0, 255), 0x101010);
    benchmark::DoNotOptimize(rgn);
    // Freed in each pass so that regions do not pile up; the timing includes this.
    DeleteObject(rgn);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * w * h);  // pixels
  DeleteObject(bm);
}
BENCHMARK(BM_RegionFromSkin)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
