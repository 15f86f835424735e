# Every fuzz target's entry point linked, in the test build, into a program that runs it once over its
# seeds (written by write_seeds, the fixture FuzzSeeds.Write) and over the saved cases of
# tests/fuzz/findings/<target>-*, under the sanitizers with libFuzzer's allocation limit: a target that no
# longer builds, or that dies on one of them, fails the suite. Tests FuzzSeeds.<target>.
set(FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(FUZZ_SEED_DIR ${CMAKE_BINARY_DIR}/fuzz-seeds)
set(FUZZ_SEED_ASAN max_allocation_size_mb=2048:allocator_may_return_null=1)

add_library(fuzz_seed_main STATIC ${FUZZ_DIR}/seed_run_main.cpp)
add_library(fuzz_seed_engine STATIC ${FUZZ_DIR}/fuzz_support.cpp)
target_link_libraries(fuzz_seed_engine PUBLIC orvane_test_support)

add_executable(write_seeds ${FUZZ_DIR}/write_seeds.cpp)
target_link_libraries(write_seeds PRIVATE orvane_test_support)
add_test(NAME FuzzSeeds.Write COMMAND write_seeds ${FUZZ_SEED_DIR})
set_tests_properties(FuzzSeeds.Write PROPERTIES FIXTURES_SETUP fuzz_seeds ENVIRONMENT "ASAN_OPTIONS=${FUZZ_SEED_ASAN}")

# The test of one target; `program` is the target's name, fuzz_<name>.
function(fuzz_seed_test program)
  string(REGEX REPLACE "^fuzz_" "" name ${program})
  file(GLOB findings CONFIGURE_DEPENDS ${FUZZ_DIR}/findings/${name}-*)
  # libvorbisfile and FFmpeg have no frame pointers: their leaks are suppressed by their own frames.
  set(unwind 1)
  if(name STREQUAL "ogg" OR name STREQUAL "movie")
    set(unwind 0)
  endif()
  add_test(NAME FuzzSeeds.${name} COMMAND ${program}_seeds ${FUZZ_SEED_DIR}/${name} ${findings})
  set_tests_properties(FuzzSeeds.${name} PROPERTIES FIXTURES_REQUIRED fuzz_seeds ENVIRONMENT
    "ORVANE_PLATFORM=headless;ASAN_OPTIONS=${FUZZ_SEED_ASAN}:fast_unwind_on_malloc=${unwind};LSAN_OPTIONS=suppressions=${FUZZ_DIR}/lsan_suppressions.txt")
endfunction()

function(engine_fuzz_target name source)
  add_executable(${name}_seeds ${FUZZ_DIR}/${source})
  target_link_libraries(${name}_seeds PRIVATE fuzz_seed_main fuzz_seed_engine)
  target_compile_definitions(${name}_seeds PRIVATE ${ARGN})
  fuzz_seed_test(${name})
endfunction()
include(${FUZZ_DIR}/targets.cmake)

# The installer's targets, one per source as in tests/installer/fuzz.
file(GLOB INSTALLER_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/installer/fuzz/fuzz_*.cpp)
foreach(source ${INSTALLER_FUZZ_SOURCES})
  get_filename_component(program ${source} NAME_WE)
  add_executable(${program}_seeds ${source})
  target_link_libraries(${program}_seeds PRIVATE fuzz_seed_main orvane_installer)
  fuzz_seed_test(${program})
endforeach()
target_sources(fuzz_markup_layout_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/markup_recorder.cpp)
