# The font part of qv_gdi: font objects, face mapping through fontconfig,
# FreeType rendering, metrics, measuring and text output.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

target_sources(qv_gdi PRIVATE
  src/font/draw_text.cpp
  src/font/encoding.cpp
  src/font/face_catalog.cpp
  src/font/font_enum.cpp
  src/font/font_instance.cpp
  src/font/font_object.cpp
  src/font/freetype_face.cpp
  src/font/test_face.cpp
  src/font/text_metrics.cpp
  src/font/text_context.cpp
  src/font/text_out.cpp
  src/font/text_render.cpp
)
target_link_libraries(qv_gdi PRIVATE Freetype::Freetype Fontconfig::Fontconfig)
target_link_libraries(qv_gdi PUBLIC qv_kernel)

qv_test(qv_gdi_tests SOURCES
  tests/font_mapping_test.cpp
  tests/font_metrics_test.cpp
  tests/font_drawtext_test.cpp
  tests/font_render_test.cpp
  DEPS qv_gdi qv_kernel)
if(TARGET qv_gdi_tests)
  # The tests reach the face catalogue and encodings, and FreeType as oracle.
  target_include_directories(qv_gdi_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(qv_gdi_tests PRIVATE Freetype::Freetype)
endif()
