# The layout check itself: the source tree passes it, and a port that includes the core's
# message table, or anything of the core but its UTF-8 coder, fails it.
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -P layout_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check "${SOURCE}/cmake/check_layout.cmake")

# Runs the check over `root`; `expected` is PASS or the text its failure must name.
function(expect_layout root expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DVEXLO_LAYOUT_ROOT=${root} -P "${check}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "The layout check refused ${root}:\n${err}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "The layout check let through: ${expected}")
  else()
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "The layout check failed without naming \"${expected}\":\n${err}")
    endif()
  endif()
endfunction()

# A tree of one file, `file` holding one include of `header`.
function(expect_one_include file header expected)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/${file}" "#include \"${header}\"\n")
  expect_layout("${WORK}" "${expected}")
endfunction()

expect_layout("${SOURCE}" PASS)
foreach(port platform/posix platform/win32)
  expect_one_include(${port}/port.cpp core/common/utf8.h PASS)
  expect_one_include(${port}/port.cpp core/common/messages.h
    "${port}/port.cpp: ${port} may not include core/common (\"core/common/messages.h\")")
  expect_one_include(${port}/port.h core/common/shown_text.h
    "${port}/port.h: ${port} may not include core/common (\"core/common/shown_text.h\")")
  expect_one_include(${port}/port.cpp core/convert/converter_script.h
    "${port} may not include core/convert")
endforeach()
# The watch folder's rules know files and the clock, not the runner nor a system's calls.
expect_one_include(core/watch/rules.cpp core/queue/runner.h
  "core/watch/rules.cpp: core/watch may not include core/queue")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/core/watch/rules.cpp" "#include <sys/inotify.h>\n")
expect_layout("${WORK}" "core/watch may not include <sys/inotify.h>")
# The logic the ports share, beside the port headers, includes port headers only.
expect_one_include(platform/shared.cpp core/common/utf8.h
  "platform/shared.cpp: platform may not include core/common")
file(REMOVE_RECURSE "${WORK}")
