// The rich-text control's JPEG import filter ("Tx_jpg32.flt"): decides
// whether bytes are a JPEG picture libjpeg can decode and gives its size.

#include <cstdio>
#include <csetjmp>

#include <jpeglib.h>

// The export the control looks up (QV_RICHTEXT_JPEG_EXPORT in richtext/QVRichTextIds.h).

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg must not return from error_exit.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) int TxReadJpegHeader(const unsigned char* data, unsigned long size,
                                                                       int* width, int* height) {
  if (!data || !width || !height || size < 4) return 0;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.output_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  *width = static_cast<int>(cinfo.image_width);
  *height = static_cast<int>(cinfo.image_height);
  jpeg_destroy_decompress(&cinfo);
  return *width > 0 && *height > 0;
}
