// A movie description is outside data: any bytes are read, and a movie that
// reads keeps within its limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "flash/QVMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qv::flash::Movie movie;
  qv::flash::MovieError error;
  if (!qv::flash::ParseMovie(text, movie, &error)) return 0;
  if (movie.width < 1 || movie.width > qv::flash::kMaxStage || movie.height < 1 ||
      movie.height > qv::flash::kMaxStage || movie.length < 1)
    __builtin_trap();
  int previous = -1;
  for (const qv::flash::MovieFrame& f : movie.frames) {
    if (f.number <= previous || f.number >= movie.length ||
        f.elements.size() > qv::flash::kMaxElementsPerFrame)
      __builtin_trap();
    previous = f.number;
    (void)movie.FrameAt(f.number);
  }
  return 0;
}
