# The headless outputs of whole replays, compared by SHA-256 with the checked-in list:
# the sample games and a large generated log give exactly the output they always gave,
# --summary in several processes too.
# For the sample games the summary and the first steps of the walk are also kept as
# text in data/replay_outputs/, so that a change shows as a diff of what the user sees.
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
set(short_steps "")
foreach(i RANGE 11)
  string(APPEND short_steps "step\nstate\nlabels\n")
endforeach()
string(APPEND short_steps "hand 1\nturn 3\nstate\nlabels\n")
file(WRITE ${WORK}/short_walk.script "${short_steps}")

get_filename_component(data_dir ${EXPECTED} DIRECTORY)
set(readable_dir ${data_dir}/replay_outputs)
set(readable_differ "")
# Compares one readable output with its checked-in copy (or writes it when updating).
function(compare_readable file text)
  file(WRITE ${WORK}/${file} "${text}")
  if(UPDATE)
    file(WRITE ${readable_dir}/${file} "${text}")
    return()
  endif()
  if(NOT EXISTS ${readable_dir}/${file})
    set(readable_differ "${readable_differ}${file}: no expected copy in ${readable_dir}\n" PARENT_SCOPE)
    return()
  endif()
  file(READ ${readable_dir}/${file} expected_text)
  if(NOT expected_text STREQUAL text)
    execute_process(COMMAND diff -u ${readable_dir}/${file} ${WORK}/${file} OUTPUT_VARIABLE change)
    string(LENGTH "${change}" change_length)
    if(change_length GREATER 6000)
      string(SUBSTRING "${change}" 0 6000 change)
      string(APPEND change "...\n")
    endif()
    set(readable_differ "${readable_differ}${file} differs:\n${change}\n" PARENT_SCOPE)
  endif()
endfunction()

set(actual "")
file(GLOB samples ${LOGS}/*.csv)
list(SORT samples)
foreach(log ${samples} ${WORK}/generated.csv)
  get_filename_component(name ${log} NAME)
  execute_process(COMMAND ${PROGRAM} --summary ${log} OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(SHA256 sum "${out}${err}")
  string(APPEND actual "${name} summary ${sum}\n")
  # The same replayed by several processes, cut at many hands.
  foreach(jobs 2 7 64)
    execute_process(COMMAND ${PROGRAM} --summary --jobs ${jobs} ${log} OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(SHA256 jobs_sum "${out}${err}")
    if(NOT jobs_sum STREQUAL sum)
      string(APPEND readable_differ "${name}: --summary --jobs ${jobs} writes other output than one process\n")
    endif()
  endforeach()
  execute_process(COMMAND ${PROGRAM} --script ${log} INPUT_FILE ${WORK}/walk.script
                  OUTPUT_FILE ${WORK}/${name}.walk ERROR_VARIABLE err)
  file(SHA256 ${WORK}/${name}.walk sum)
  string(SHA256 errsum "${err}")
  string(APPEND actual "${name} walk ${sum} ${errsum}\n")
  if(NOT log STREQUAL ${WORK}/generated.csv)
    get_filename_component(stem ${log} NAME_WE)
    execute_process(COMMAND ${PROGRAM} --summary ${log} OUTPUT_VARIABLE out ERROR_VARIABLE err)
    compare_readable(${stem}.summary "${out}${err}")
    execute_process(COMMAND ${PROGRAM} --script ${log} INPUT_FILE ${WORK}/short_walk.script
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    compare_readable(${stem}.walk "${out}${err}")
  endif()
endforeach()

if(UPDATE)
  file(WRITE ${EXPECTED} "${actual}")
  return()
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected OR NOT readable_differ STREQUAL "")
  file(WRITE ${WORK}/replay_outputs.actual "${actual}")
  message(FATAL_ERROR "replay outputs differ from ${EXPECTED} or ${readable_dir}; see "
                      "${WORK}/replay_outputs.actual and the outputs in ${WORK}\n${readable_differ}")
endif()
