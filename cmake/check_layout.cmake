if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)  # run on its own, as the tests run it (at the end)
endif()

# The components and the includes each may make. A file belongs to the component whose
# folder holds it (the longest match); tests and benchmarks may include anything.
#
#   platform headers <- core/common <- core/convert, core/monitor
#                    <- core/engine (one file, from the checks to the outcome)
#                    <- core/queue (many files: the jobs and the runner)
#                    <- core/dialog (the dialog and the windows' queue)
#                    <- frontends <- app (the programs), app/window (the window's library)
#   core/convert, core/monitor <- core/watch (a watched folder's rules) <- frontends/cli
#   core/pane (the log pane's text, standard library only) <- core/dialog, frontends
#
# Each list holds the edges the code has, no more: a new edge is added here on purpose.
# Port headers, and the logic the ports share beside them, include only port headers. The
# ports' implementations include of the core only its UTF-8 coder (core/common/utf8.h, which
# needs only the standard library): they return facts and typed reasons, and the core's
# message table words them. The core and the port headers include only the standard
# library; front ends add their toolkit. `app` is the
# command line's program and takes no toolkit at all: only `app/window`, the library it
# loads when a window opens, includes the Qt window.
set(VEXLO_COMPONENTS
  platform/posix platform/win32 platform
  core/common core/convert core/monitor core/pane core/engine core/queue core/watch core/dialog
  frontends/qt frontends/cli frontends/win32 app/window app)

set(VEXLO_ALLOW_platform platform)
set(VEXLO_ALLOW_platform/posix platform platform/posix)
set(VEXLO_ALLOW_platform/win32 platform platform/win32)
set(VEXLO_ALLOW_core/common platform core/common)
set(VEXLO_ALLOW_core/convert platform core/common core/convert)
set(VEXLO_ALLOW_core/monitor platform core/common core/monitor)
set(VEXLO_ALLOW_core/pane core/pane)
set(VEXLO_ALLOW_core/engine platform core/common core/convert core/monitor core/engine)
set(VEXLO_ALLOW_core/queue platform core/common core/convert core/engine core/queue)
set(VEXLO_ALLOW_core/watch platform core/common core/convert core/monitor core/watch)
set(VEXLO_ALLOW_core/dialog platform core/common core/convert core/monitor core/pane core/engine
  core/queue core/dialog)
set(VEXLO_ALLOW_frontends/qt core/common core/convert core/monitor core/pane core/dialog
  core/queue frontends/qt)
set(VEXLO_ALLOW_frontends/cli platform core/common core/convert core/monitor core/engine
  core/queue core/watch frontends/cli)
set(VEXLO_ALLOW_frontends/win32 core/common core/convert core/monitor core/dialog core/queue
  frontends/win32)
set(VEXLO_ALLOW_app platform core/common frontends/cli frontends/win32 app)
set(VEXLO_ALLOW_app/window platform core/common frontends/qt app)

# Single headers of another component that a component may include besides.
set(VEXLO_ALLOW_HEADERS_platform/posix core/common/utf8.h)
set(VEXLO_ALLOW_HEADERS_platform/win32 core/common/utf8.h)

# System headers: the standard library's names are lower-case words without a dot or a
# folder. Components not listed here may include any system header.
set(VEXLO_SYSTEM_platform "^[a-z_]+$")
set(VEXLO_SYSTEM_core/common "^[a-z_]+$")
set(VEXLO_SYSTEM_core/convert "^[a-z_]+$")
set(VEXLO_SYSTEM_core/monitor "^[a-z_]+$")
set(VEXLO_SYSTEM_core/pane "^[a-z_]+$")
set(VEXLO_SYSTEM_core/engine "^[a-z_]+$")
set(VEXLO_SYSTEM_core/dialog "^[a-z_]+$")
set(VEXLO_SYSTEM_core/queue "^[a-z_]+$")
set(VEXLO_SYSTEM_core/watch "^[a-z_]+$")
set(VEXLO_SYSTEM_frontends/cli "^([a-z_]+|CLI/CLI\\.hpp|nlohmann/json\\.hpp)$")
set(VEXLO_SYSTEM_frontends/qt "^([a-z_]+|Q[A-Za-z]*)$")
set(VEXLO_SYSTEM_app "^(sys/)?[a-z_0-9]+(\\.h)?$")
set(VEXLO_SYSTEM_app/window "^([a-z_]+|Q[A-Za-z]*)$")

function(vexlo_component_of path out)
  set(found "")
  foreach(component IN LISTS VEXLO_COMPONENTS)
    string(LENGTH "${component}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${component}/")
      set(found "${component}")
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(vexlo_check_layout root)
  set(problems "")
  set(globs "")
  foreach(component IN LISTS VEXLO_COMPONENTS)
    list(APPEND globs "${root}/${component}/*.h" "${root}/${component}/*.cpp")
  endforeach()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false ${globs})
  list(REMOVE_DUPLICATES sources)
  foreach(file IN LISTS sources)
    file(RELATIVE_PATH relative "${root}" "${file}")
    vexlo_component_of("${relative}" owner)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(target "${CMAKE_MATCH_1}")
        vexlo_component_of("${target}" used)
        if(used STREQUAL "")
          list(APPEND problems "${relative}: \"${target}\" is no component's header")
        elseif(NOT used IN_LIST VEXLO_ALLOW_${owner} AND
               NOT target IN_LIST VEXLO_ALLOW_HEADERS_${owner})
          list(APPEND problems "${relative}: ${owner} may not include ${used} (\"${target}\")")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        # Port headers follow the platform folder's rule, implementations are free.
        set(rule_owner "${owner}")
        if(owner STREQUAL "platform/posix" OR owner STREQUAL "platform/win32")
          set(rule_owner "")
        endif()
        if(DEFINED VEXLO_SYSTEM_${rule_owner} AND NOT header MATCHES "${VEXLO_SYSTEM_${rule_owner}}")
          list(APPEND problems "${relative}: ${owner} may not include <${header}>")
        endif()
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Includes against the layout's direction:\n  ${text}")
  endif()
endfunction()

# As a script, for the tests: cmake -DVEXLO_LAYOUT_ROOT=<tree> -P cmake/check_layout.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED VEXLO_LAYOUT_ROOT)
  vexlo_check_layout("${VEXLO_LAYOUT_ROOT}")
endif()
