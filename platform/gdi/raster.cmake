# The raster part of qv_gdi: DCs, objects, drawing, blits, bitmaps and DIBs,
# palettes, regions, printing and PNG export.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

target_sources(qv_gdi PRIVATE
  src/bitmap.cpp
  src/blit.cpp
  src/bmp.cpp
  src/clip.cpp
  src/dc.cpp
  src/dib.cpp
  src/dibinfo.cpp
  src/dibrle.cpp
  src/draw.cpp
  src/fill.cpp
  src/objects.cpp
  src/palette.cpp
  src/page_flate.cpp
  src/pdf.cpp
  src/png.cpp
  src/printer.cpp
  src/raster.cpp
  src/region.cpp
  src/rgn.cpp
  src/screen.cpp
  src/shapes.cpp
  src/surface.cpp
)
target_link_libraries(qv_gdi PUBLIC qv_base qv_kernel PkgConfig::PIXMAN PRIVATE PNG::PNG ZLIB::ZLIB)

qv_test(qv_gdi_tests SOURCES
  tests/gdi_test_util.cpp
  tests/rop_test.cpp
  tests/region_test.cpp
  tests/dib_test.cpp
  tests/dibrle_test.cpp
  tests/draw_test.cpp
  tests/dc_test.cpp
  tests/palette_test.cpp
  tests/printer_kept_page_test.cpp
  tests/printer_test.cpp
  tests/png_test.cpp
  DEPS qv_gdi PNG::PNG)
