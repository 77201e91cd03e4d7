# Runs the program's headless modes on the fixture log and compares their output,
# byte for byte, with the checked-in expected files.
#   cmake -DPROGRAM=<mahjong-replay> -DDATA=<tests/data> -P golden.cmake

function(expect_output name expected_status)
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY ${DATA}
    INPUT_FILE ${input}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  file(READ ${DATA}/${name}.out want_out)
  file(READ ${DATA}/${name}.err want_err)
  if(NOT status STREQUAL expected_status)
    message(SEND_ERROR "${name}: exit status ${status}, expected ${expected_status}")
  endif()
  if(NOT out STREQUAL want_out)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.out.actual "${out}")
    message(SEND_ERROR "${name}: standard output differs; see ${CMAKE_CURRENT_BINARY_DIR}/${name}.out.actual")
  endif()
  if(NOT err STREQUAL want_err)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.err.actual "${err}")
    message(SEND_ERROR "${name}: standard error differs; see ${CMAKE_CURRENT_BINARY_DIR}/${name}.err.actual")
  endif()
endfunction()

set(input ${DATA}/two_hands.script)
expect_output(two_hands.script 1 ${PROGRAM} --script two_hands.csv)
set(input ${DATA}/waits.script)
expect_output(waits.script 1 ${PROGRAM} --script waits.csv)
expect_output(waits.script 1 ${PROGRAM} --script --utf8 waits.csv)
set(input /dev/null)
expect_output(two_hands.summary 0 ${PROGRAM} --summary two_hands.csv)
expect_output(missing.summary 1 ${PROGRAM} --summary no-such-log.csv)
expect_output(faulty.check 1 ${PROGRAM} --check faulty.csv)
expect_output(two_hands.check 0 ${PROGRAM} --check two_hands.csv)
expect_output(empty.check 1 ${PROGRAM} --check empty.csv)
# --stats of the fixture sets in stats/, every figure worked out by hand, as a person
# reads them: the text tables of both sets and their comparison, and the JSON of one.
expect_output(stats.versus 0 ${PROGRAM} --stats stats/a --versus stats/b)
expect_output(stats.json 0 ${PROGRAM} --stats --format json stats/a)
