# Common options and the small functions every folder uses to declare its targets.

add_library(qdzv_options INTERFACE)
target_include_directories(qdzv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qdzv_options INTERFACE -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Sources are UTF-8; every narrow literal becomes GBK bytes in the program. The charset named
  # is GB18030, which encodes every GBK character with the same bytes: libstdc++'s <chrono> holds
  # a "\u00b5s" literal that plain GBK cannot encode, so naming GBK breaks every file that
  # includes it.
  target_compile_options(qdzv_options INTERFACE -finput-charset=UTF-8 -fexec-charset=GB18030)
  target_compile_definitions(qdzv_options INTERFACE QDZV_GBK_LITERALS=1)
endif()
if(QDZV_WERROR)
  target_compile_options(qdzv_options INTERFACE -Werror)
endif()
if(QDZV_SANITIZE)
  target_compile_options(qdzv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(qdzv_options INTERFACE -fsanitize=address,undefined)
endif()
if(QDZV_FUZZ)
  target_compile_options(qdzv_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                -fno-omit-frame-pointer)
  target_link_options(qdzv_options INTERFACE -fsanitize=address,undefined)
endif()

# qdzv_library(<name> [DEPS <lib>...] [SOURCES <extra>...] [ONLY_SOURCES])
# A static library of every .cpp under the calling folder (recursively), or with ONLY_SOURCES of
# just the SOURCES named (a folder that holds more than one library).
function(qdzv_library name)
  cmake_parse_arguments(ARG "ONLY_SOURCES" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_ONLY_SOURCES)
    set(srcs "")
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  endif()
  if(NOT srcs AND NOT ARG_SOURCES)
    # A folder whose first sources have not landed yet still gives a linkable target.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC qdzv_options ${ARG_DEPS})
endfunction()

# qdzv_test(<library> [LIBS <lib>...])
# One GoogleTest binary per library folder: every .cpp in the calling folder.
function(qdzv_test lib)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Sources under programs/ are small helper programs that tests start, not test sources.
  list(FILTER srcs EXCLUDE REGEX "/programs/")
  if(NOT srcs)
    return()
  endif()
  # Every test binary runs on SDL's dummy drivers unless the environment names others.
  set(env_src ${PROJECT_BINARY_DIR}/qdzv_test_env.cpp)
  if(NOT EXISTS ${env_src})
    file(WRITE ${env_src} "#include <cstdlib>\nnamespace {\nstruct DummyDrivers {\n  DummyDrivers() {\n    setenv(\"SDL_VIDEODRIVER\", \"dummy\", 0);\n    setenv(\"SDL_AUDIODRIVER\", \"dummy\", 0);\n  }\n} dummyDrivers;\n}  // namespace\n")
  endif()
  add_executable(test_${lib} ${srcs} ${env_src})
  target_link_libraries(test_${lib} PRIVATE ${lib} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # qdzv_test_paths.h: the build tree's paths (written by the top-level CMakeLists.txt).
  target_include_directories(test_${lib} PRIVATE ${PROJECT_BINARY_DIR}/generated)
  gtest_discover_tests(test_${lib} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
