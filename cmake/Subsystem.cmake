# Every folder of the system is built the same way: its sources (all *.cpp but
# *_test.cpp, *_bench.cpp, *_fuzz.cpp, main.cpp and whatever lies in a testing/
# folder) make one static library, its *_test.cpp files one GoogleTest
# program, its *_bench.cpp files one Google Benchmark program, and each
# *_fuzz.cpp a fuzz target (a libFuzzer program with FUZZ).  A testing/
# folder holds code for the tests alone (reference decoders, test helpers):
# add_subsystem_testing makes it a library of its own, which the programs
# never link.  A new file needs no change here.

# add_subsystem(NAME DIRECTORY LINK_LIBRARIES...)
function(add_subsystem name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_bench|_fuzz)\\.cpp$|/main\\.cpp$|/testing/")
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(sources)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# add_subsystem_testing(NAME DIRECTORY LINK_LIBRARIES...): NAME from the
# sources of DIRECTORY/testing/ (an interface library when it holds headers
# only), for the tests, benchmarks and fuzz targets to link.
function(add_subsystem_testing name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/testing/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_bench|_fuzz)\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# add_subsystem_tests(NAME DIRECTORY LINK_LIBRARIES...): NAME_tests from *_test.cpp.
# The programs of the system are built first, for the end-to-end tests.
# A fuzzing build (FUZZ) has none: it builds the fuzz targets alone.
function(add_subsystem_tests name dir)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT tests OR FUZZ)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARGN} test_support GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name}_tests PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  foreach(program filecaddy konva blanker)
    if(TARGET ${program})
      add_dependencies(${name}_tests ${program})
    endif()
  endforeach()
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES TIMEOUT 300)
endfunction()

# add_subsystem_benchmarks(NAME DIRECTORY LINK_LIBRARIES...): NAME_bench from *_bench.cpp.
function(add_subsystem_benchmarks name dir)
  if(NOT BUILD_BENCHMARKS)
    return()
  endif()
  file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${dir}/*_bench.cpp)
  if(NOT benches)
    return()
  endif()
  add_executable(${name}_bench ${benches})
  set_target_properties(${name}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name}_bench PRIVATE ${ARGN} test_support benchmark::benchmark_main)
endfunction()

# add_subsystem_fuzzers(NAME DIRECTORY LINK_LIBRARIES...): every STEM_fuzz.cpp
# is a fuzz target NAME_STEM_fuzz, whose inputs are FOLDER/fuzz_corpus/STEM
# (the seeds) and FOLDER/fuzz_regressions/STEM (what fuzzing found), beside
# its source.  With FUZZ it is a libFuzzer program in fuzz/, listed in
# fuzz/targets (STEM, program, seeds, findings, between tabs) for
# scripts/fuzz, and the target fuzz_targets builds them
# all; otherwise the same source makes NAME_STEM_fuzz_inputs (in
# fuzz_inputs/), which runs the entry over the saved inputs.  Either way the
# test FuzzInputs.NAME_STEM runs every seed and finding through it.
function(add_subsystem_fuzzers name dir)
  file(GLOB_RECURSE fuzzers CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
  foreach(source ${fuzzers})
    get_filename_component(stem ${source} NAME_WE)
    get_filename_component(folder ${source} DIRECTORY)
    string(REGEX REPLACE "_fuzz$" "" input ${stem})
    set(seeds ${folder}/fuzz_corpus/${input})
    set(findings ${folder}/fuzz_regressions/${input})
    set(target ${name}_${stem})
    if(FUZZ)
      add_executable(${target} ${source})
      set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      add_dependencies(fuzz_targets ${target})
      file(APPEND ${FUZZ_TARGET_LIST}
           "${input}\t${CMAKE_BINARY_DIR}/fuzz/${target}\t${seeds}\t${findings}\n")
      add_test(NAME FuzzInputs.${name}_${input}
               COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DSEEDS=${seeds}
                       -DFINDINGS=${findings} -P ${CMAKE_SOURCE_DIR}/cmake/FuzzInputs.cmake)
    else()
      add_executable(${target}_inputs ${source} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_inputs.cpp)
      set_target_properties(${target}_inputs PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                        ${CMAKE_BINARY_DIR}/fuzz_inputs)
      add_test(NAME FuzzInputs.${name}_${input} COMMAND ${target}_inputs ${seeds} ${findings})
      set(target ${target}_inputs)
    endif()
    target_link_libraries(${target} PRIVATE ${ARGN} test_support)
  endforeach()
endfunction()
