# cmake -DPROGRAM=... -DSEEDS=DIR -DFINDINGS=DIR -P FuzzInputs.cmake: runs
# the libFuzzer program once over every file of SEEDS and of FINDINGS (which
# may be missing), as the normal builds' FuzzInputs tests do; named files
# are only run, never fuzzed or added to.
file(GLOB seeds LIST_DIRECTORIES false ${SEEDS}/*)
file(GLOB findings LIST_DIRECTORIES false ${FINDINGS}/*)
if(NOT seeds)
  message(FATAL_ERROR "no seeds in ${SEEDS}")
endif()
list(SORT seeds)
list(SORT findings)
execute_process(COMMAND ${PROGRAM} ${seeds} ${findings} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${status})")
endif()
