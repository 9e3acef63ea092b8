#pragma once
// The GIF body: reads GIF87a/GIF89a pictures (first image; local colour
// tables, interlace, the transparent colour of a graphic control extension)
// into an 8-bit palette picture, and writes pictures of up to 8 bits per
// pixel as GIF87a with a 256-entry colour table.

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/CImageImpl.h"

class CImageImplGIF : public CImageImpl {
 public:
  explicit CImageImplGIF(const CString& fileName);

  // TRUE when the file is a GIF and an image's store could be made (pixels
  // the data does not reach stay 0).
  BOOL Read(const CString& fileName) override;
  // FALSE for pictures above 8 bits per pixel or without a palette, and when
  // the file cannot be written completely.
  BOOL Write(const CString& fileName) override;

  // The same over bytes in memory / into a byte buffer.
  BOOL ReadBytes(const uint8_t* data, size_t size);
  BOOL Encode(std::vector<uint8_t>& out);
};

namespace qv::imaging {

// The GIF decoder on its own (the body uses it; tests, fuzzers and
// benchmarks call it directly).
struct GifPicture {
  int width = 0;
  int height = 0;
  // width * height indices, top row first (pixels the data does not reach
  // are 0).
  std::unique_ptr<uint8_t[]> pixels;
  size_t pixelCount() const { return size_t(width) * size_t(height); }
  uint8_t colors[256 * 3] = {};  // red, green, blue
  int colorCount = 0;            // entries of the colour table in force
  bool hasColorTable = false;
  int transparentIndex = -1;
  bool interlaced = false;
};

enum class GifStatus {
  Ok,           // the image was found and its store made
  NotGif,       // no "GIF8" signature
  NoImage,      // no image descriptor, or its size is 0 or too large
  BadCodeSize,  // the image's LZW code size is outside 1 to 8
};

// Decodes the first image. Damaged LZW data ends the image early (the rest
// of its pixels stay 0); a code size no decoder can follow refuses it.
GifStatus DecodeGif(const uint8_t* data, size_t size, GifPicture& out);

// LZW decoding of one image's data: minimum code size byte and sub-blocks
// starting at data[pos]. Writes at most count pixels into out (decode
// order); returns the number of pixels produced, or -1 when the code size
// is outside 1 to 8 (pixels are bytes). pos receives the position after
// the data's terminator.
// out must hold count + 16 bytes: strings are copied in 8-byte pieces, and
// bytes beyond the ones produced are left undefined.
long DecodeLzw(const uint8_t* data, size_t size, size_t& pos, uint8_t* out, size_t count);

// GIF87a file of width x height 8-bit indices (top row first) with a
// 256-entry colour table (red, green, blue).
void EncodeGif(int width, int height, const uint8_t rgb[256 * 3], const uint8_t* pixels,
               std::vector<uint8_t>& out);

}  // namespace qv::imaging
