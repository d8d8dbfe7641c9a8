# Runs XMRENDER on MODULE; passes when it fails with one line naming the
# file and the REASON.
execute_process(COMMAND ${XMRENDER} ${MODULE} ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE text)
if(rc EQUAL 0)
  message(FATAL_ERROR "xmrender accepted ${MODULE}")
endif()
if(NOT text MATCHES "^xmrender: [^\n]*${REASON}\n$")
  message(FATAL_ERROR "unexpected message: ${text}")
endif()
