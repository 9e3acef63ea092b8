#pragma once
// AVI videos of uncompressed pictures: a RIFF "AVI " form whose header list
// names a video stream ("vids") of 24-bit or 32-bit BI_RGB frames, and
// whose "movi" list holds that stream's frames ("NNdb" or "NNdc" chunks, NN
// the stream's number; "rec " lists are entered). Other streams and chunks
// are passed over. A frame chunk of the wrong size is passed over too.

#include <cstdint>
#include <vector>

#include "mediafiles/QVByteReader.h"

namespace qv::media {

struct QVVideo {
  int width = 0;
  int height = 0;       // rows; the frames' rows are bottom-up unless topDown
  bool topDown = false;
  uint16_t bitsPerPixel = 0;
  uint32_t frameMs = 0;  // milliseconds a frame is shown (at least 1)
  std::vector<Bytes> frames;  // each Stride() * height bytes, inside the file

  size_t Stride() const { return (static_cast<size_t>(width) * bitsPerPixel / 8 + 3) & ~size_t{3}; }
};

// Limits of what is read.
constexpr int kMaxVideoSide = 4096;
constexpr size_t kMaxVideoFrames = 100000;

// false with *error for anything but a readable AVI of the kind above with
// at least one frame.
bool ReadAvi(Bytes file, QVVideo& out, const char** error = nullptr);

}  // namespace qv::media
