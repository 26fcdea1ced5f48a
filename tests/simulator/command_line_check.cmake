# kst90-sim's command line: --help is an answer (standard output, status 0),
# a wrong word an error (standard error, status 2). SIM is the tool.
# Each case: the word, the status, what standard output and standard error
# hold ("-": nothing at all).
foreach(case "--help;0;usage: kst90-sim;-" "--bogus;2;-;unknown option --bogus"
             "--com;2;-;bad value for --com")
  list(GET case 0 word)
  list(GET case 1 expected_status)
  list(GET case 2 expected_out)
  list(GET case 3 expected_err)
  execute_process(COMMAND ${SIM} ${word} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 10)
  if(NOT status STREQUAL expected_status)
    message(FATAL_ERROR "${word}: status ${status}, not ${expected_status}")
  endif()
  foreach(stream out err)
    if(expected_${stream} STREQUAL "-")
      if(NOT ${stream} STREQUAL "")
        message(FATAL_ERROR "${word}: unexpected on std${stream}: ${${stream}}")
      endif()
    else()
      string(FIND "${${stream}}" "${expected_${stream}}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${word}: std${stream} lacks '${expected_${stream}}': ${${stream}}")
      endif()
    endif()
  endforeach()
endforeach()
