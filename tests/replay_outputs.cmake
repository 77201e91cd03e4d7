# The headless outputs of whole replays, compared by SHA-256 with the checked-in list:
# the sample games and a large generated log give exactly the output they always gave.
#   cmake -DPROGRAM=<mahjong-replay> -DSIMULATE=<simulate> -DLOGS=<assets/logs>
#         -DEXPECTED=<list> -DWORK=<scratch dir> [-DUPDATE=ON] -P replay_outputs.cmake

file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SIMULATE} --seed 3 --games 40 --out ${WORK}/generated.csv RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "simulate failed: ${status}")
endif()

# A script that steps, paints and shows the state and labels after every step, then
# jumps to every hand and to a few turns.
set(steps "")
foreach(i RANGE 2500)
  string(APPEND steps "step\npaint\nstate\nlabels\n")
endforeach()
foreach(h RANGE 40)
  string(APPEND steps "hand ${h}\nstate\nturn 3\nstate\nturn 7\nlabels\n")
endforeach()
file(WRITE ${WORK}/walk.script "${steps}")

set(actual "")
file(GLOB samples ${LOGS}/*.csv)
list(SORT samples)
foreach(log ${samples} ${WORK}/generated.csv)
  get_filename_component(name ${log} NAME)
  execute_process(COMMAND ${PROGRAM} --summary ${log} OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(SHA256 sum "${out}${err}")
  string(APPEND actual "${name} summary ${sum}\n")
  execute_process(COMMAND ${PROGRAM} --script ${log} INPUT_FILE ${WORK}/walk.script
                  OUTPUT_FILE ${WORK}/${name}.walk ERROR_VARIABLE err)
  file(SHA256 ${WORK}/${name}.walk sum)
  string(SHA256 errsum "${err}")
  string(APPEND actual "${name} walk ${sum} ${errsum}\n")
endforeach()

if(UPDATE)
  file(WRITE ${EXPECTED} "${actual}")
  return()
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${WORK}/replay_outputs.actual "${actual}")
  message(FATAL_ERROR "replay outputs differ from ${EXPECTED}; see ${WORK}/replay_outputs.actual "
                      "and the outputs in ${WORK}")
endif()
