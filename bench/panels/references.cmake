# The replay loading benchmark measures zlib's own uncompress of the same body.
if(TARGET bench_replay_load)
  find_package(ZLIB REQUIRED)
  target_link_libraries(bench_replay_load PRIVATE ZLIB::ZLIB)
endif()
