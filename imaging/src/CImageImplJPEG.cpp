#include "imaging/CImageImplJPEG.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FileBytes.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// libjpeg reports errors through error_exit, which must not return: it
// formats the message (then dropped) and jumps back to the caller.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// The decode proper. No object with a destructor lives in this frame, so
// the error jump is safe.
int DecodeJpeg(const unsigned char* data, unsigned long size, CImageImpl* body) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  if (!grey) {
    cinfo.out_color_space = JCS_RGB;
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 128;
  }
  jpeg_start_decompress(&cinfo);
  body->Create(int(cinfo.output_width), int(cinfo.output_height), 8 * cinfo.output_components, -1);
  if (!body->HasPixels() || cinfo.output_components != 1) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  if (grey) {
    BYTE ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = BYTE(i);
    body->SetPaletteArrays(256, ramp, nullptr, nullptr);
  } else {
    body->SetPaletteArrays(cinfo.actual_number_of_colors, cinfo.colormap[0], cinfo.colormap[1],
                           cinfo.colormap[2]);
  }
  BYTE* bits = body->GetBits();
  const int stride = body->GetRowBytes();
  const int height = body->GetHeight();
  // Scanlines come top first; the store's top row is its last.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = bits + size_t(height - 1 - int(cinfo.output_scanline)) * size_t(stride);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 1;
}

// Encodes rows of RGB (top first) into memory.
int EncodeJpeg(const unsigned char* rgb, int width, int height, int quality, unsigned char** out,
               unsigned long* outSize) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 1;
}

}  // namespace

CImageImplJPEG::CImageImplJPEG(const CString& fileName, int quality)
    : CImageImpl(fileName), m_nQuality(quality) {}

BOOL CImageImplJPEG::Read(const CString& fileName) {
  SetFileNameIfGiven(fileName);
  std::vector<uint8_t> bytes;
  if (!qv::imaging::ReadFileBytes(m_strFileName, bytes) || bytes.empty()) return FALSE;
  m_nTransparentIndex = -1;
  if (!DecodeJpeg(bytes.data(), static_cast<unsigned long>(bytes.size()), this)) {
    // A picture half made by a failed decode is not kept.
    FreeStore();
    m_nWidth = m_nHeight = m_nBitsPerPixel = m_nRowBytes = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL CImageImplJPEG::Write(const CString& fileName) {
  SetFileNameIfGiven(fileName);
  if (!m_pDib || m_nWidth <= 0 || m_nHeight <= 0) return FALSE;
  std::vector<unsigned char> rgb(size_t(m_nWidth) * size_t(m_nHeight) * 3);
  PALETTEENTRY pal[256] = {};
  if (m_pImagePalette) m_pImagePalette->GetPaletteEntries(0, 256, pal);
  for (int y = 0; y < m_nHeight; ++y) {
    const BYTE* src = m_pBits + size_t(m_nHeight - 1 - y) * size_t(m_nRowBytes);
    unsigned char* dst = rgb.data() + size_t(y) * size_t(m_nWidth) * 3;
    for (int x = 0; x < m_nWidth; ++x, dst += 3) {
      if (m_pImagePalette) {
        int i = GetIndexAt(x, m_nHeight - 1 - y);
        const PALETTEENTRY& e = pal[i < 0 ? 0 : i];
        dst[0] = e.peRed, dst[1] = e.peGreen, dst[2] = e.peBlue;
      } else if (m_nBitsPerPixel >= 24) {
        const BYTE* p = src + size_t(x) * (m_nBitsPerPixel / 8);
        dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
      } else if (m_nBitsPerPixel == 16) {
        const BYTE* p = src + size_t(x) * 2;
        const unsigned v = unsigned(p[0] | (p[1] << 8));  // 5-5-5
        dst[0] = BYTE(((v >> 10) & 31) * 255 / 31);
        dst[1] = BYTE(((v >> 5) & 31) * 255 / 31);
        dst[2] = BYTE((v & 31) * 255 / 31);
      } else {
        // Indices without a palette: written as grey levels.
        BYTE v = BYTE(GetIndexAt(x, m_nHeight - 1 - y));
        dst[0] = dst[1] = dst[2] = v;
      }
    }
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  int ok = EncodeJpeg(rgb.data(), m_nWidth, m_nHeight, m_nQuality, &out, &outSize);
  BOOL written = ok && qv::imaging::WriteFileBytes(m_strFileName, out, outSize);
  std::free(out);
  return written;
}
