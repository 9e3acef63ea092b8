#pragma once
// Expanding run-length encoded DIB bits (BI_RLE8, BI_RLE4): the one decoder
// behind LoadImage, the DIB functions and the picture library.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv::gdi {

// Expands data into bottom-up rows of stride bytes that the caller has
// zeroed (rows holds at least stride * height bytes; 4 bits a pixel when
// four, else 8). The position never leaves the picture: pixels and deltas
// past a row's end or above the top row are dropped, so no run of escapes
// can push it outside however long the data. Stops at the end-of-bitmap
// escape, at the top row or at the end of the data; an absolute run cut by
// the end of the data keeps the pixels it holds. Linear in the data's size.
void decode_dib_rle(std::span<const uint8_t> data, bool four, int width, int height, size_t stride,
                    uint8_t* rows);

}  // namespace qv::gdi
