// AVI bytes through the reader; every frame it keeps must hold a whole
// picture, as the video renderer draws it.
#include <cstddef>
#include <cstdint>

#include "mediafiles/QVAviFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::media::QVVideo video;
  if (qv::media::ReadAvi({data, size}, video)) {
    for (const auto& frame : video.frames)
      if (frame.size() != video.Stride() * static_cast<size_t>(video.height)) __builtin_trap();
  }
  return 0;
}
