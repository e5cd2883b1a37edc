# The check of spelled texts over a sample whose findings are known: it must fail, and say
# exactly what findings.txt holds (each finding, and the allow list's stale entry).
#   cmake -DCHECK=... -DSAMPLE=... -P sample_test.cmake
execute_process(COMMAND ${CHECK} ${SAMPLE} ${SAMPLE}/allowed.txt frontends
                OUTPUT_VARIABLE said RESULT_VARIABLE status)
file(READ ${SAMPLE}/findings.txt expected)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the check ended with ${status}, not 1:\n${said}")
endif()
if(NOT said STREQUAL expected)
  message(FATAL_ERROR "the check said:\n${said}\ninstead of:\n${expected}")
endif()
