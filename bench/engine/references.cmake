# The .pps decoding benchmark measures GraphicsMagick decoding the same picture as PNG.
if(TARGET bench_gfx_pps_decode)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GraphicsMagickPP REQUIRED IMPORTED_TARGET GraphicsMagick++)
  target_link_libraries(bench_gfx_pps_decode PRIVATE PkgConfig::GraphicsMagickPP)
endif()
