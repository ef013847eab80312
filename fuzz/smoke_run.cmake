# One short, reproducible fuzz run over the seed corpus, for ctest:
#   cmake -DFUZZER=<executable> -DSEEDS=<seed folder> -DWORK=<scratch folder>
#         -DRUNS=<executions> [-DDICTIONARY=<file>] -P smoke_run.cmake
# New inputs go to a scratch corpus (never into the seed folder); a crash leaves its
# input in <scratch folder>/artifacts and fails the test.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
set(options -runs=${RUNS} -seed=1 -timeout=10 -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/)
if(DICTIONARY)
  list(APPEND options -dict=${DICTIONARY})
endif()
execute_process(COMMAND ${FUZZER} ${options} ${WORK}/corpus ${SEEDS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}/artifacts")
endif()
