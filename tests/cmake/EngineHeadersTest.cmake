# The engines are compiled without the Qt Widgets headers (cmake/EngineWall.cmake): a scratch
# file compiled with the flags of a file of the engine, and of a leaf library the engine links,
# must fail at every spelling of a Widgets header and at a cast to a Widgets type; compiled with
# the flags of a file of the windows the same lines build, so the failures are the wall's.
#   cmake -DCOMMANDS=<build>/compile_commands.json -DWORK=<scratch folder> -P EngineHeadersTest.cmake

cmake_minimum_required(VERSION 3.25)

# The library of each file whose flags are taken, and whether Widgets lie behind its wall.
set(targets
  "app/App.cpp|walled"
  "retrieval/URLParser.cpp|walled"
  "ui/main/Main.cpp|open"
)
# name | the scratch file's text (lines joined by "\n", ";" written "@")
set(cases
  "include by module|#include <QtWidgets/QWidget>"
  "include by class|#include <QWidget>"
  "include by lower-case name|#include <QtWidgets/qwidget.h>"
  "include through the system's folder|#include <qt6/QtWidgets/QWidget>"
  "cast|#include <QObject>\nbool shown(QObject* o) { return qobject_cast<QWidget*>(o) != nullptr@ }"
  "declared and cast|#include <QObject>\nclass QWidget@\nbool shown(QObject* o) { return qobject_cast<QWidget*>(o) != nullptr@ }"
)

# CMake writes each entry's members one a line: the directory, the command, the file.
file(STRINGS ${COMMANDS} members REGEX "^ *\"(directory|command|file)\": ")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The compile line of source, with the scratch source in its place and nothing written.
function(scratch_command source out)
  foreach(member IN LISTS members)
    if(member MATCHES "^ *\"directory\": \"(.*)\",?$")
      set(directory "${CMAKE_MATCH_1}")
    elseif(member MATCHES "^ *\"command\": \"(.*)\",?$")
      string(REPLACE "\\\"" "\"" command "${CMAKE_MATCH_1}")
      string(REPLACE "\\\\" "\\" command "${command}")
    elseif(member MATCHES "^ *\"file\": \".*/${source}\",?$")
      separate_arguments(words UNIX_COMMAND "${command}")
      set(kept "")
      set(skip FALSE)
      foreach(word IN LISTS words)
        if(skip)
          set(skip FALSE)
        elseif(word MATCHES "^(-o|-MT|-MF|-c)$")
          set(skip TRUE)
        elseif(NOT word MATCHES "(^-MD$|ccache$)")
          list(APPEND kept "${word}")
        endif()
      endforeach()
      set(${out} "${kept}" PARENT_SCOPE)
      set(${out}_DIR "${directory}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${source} is not in ${COMMANDS}")
endfunction()

set(failures 0)
set(index 0)
foreach(target IN LISTS targets)
  string(REPLACE "|" ";" fields "${target}")
  list(GET fields 0 source)
  list(GET fields 1 side)
  scratch_command(${source} command)
  # The scratch file without any Widgets builds, or the command itself is broken.
  set(cases_here "plain|#include <QObject>\nQObject* made()@" ${cases})
  # The cases of one set of flags are compiled side by side, each its own process.
  set(call "")
  set(names "")
  set(texts "")
  foreach(entry IN LISTS cases_here)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} name)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${entry}" ${bar} -1 text)
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE "@" ";" text "${text}")
    # Where Widgets are allowed, the header comes first, so that every case builds.
    if(side STREQUAL "open")
      string(PREPEND text "#include <QtWidgets/QWidget>\n")
    endif()
    math(EXPR index "${index} + 1")
    set(scratch ${WORK}/scratch-${index}.cpp)
    file(WRITE ${scratch} "${text}\n")
    list(APPEND call COMMAND ${command} -fsyntax-only ${scratch})
    list(APPEND names "${name}")
  endforeach()
  execute_process(${call} WORKING_DIRECTORY ${command_DIR}
    RESULTS_VARIABLE results OUTPUT_VARIABLE output ERROR_VARIABLE output)
  foreach(name result IN ZIP_LISTS names results)
    if(name STREQUAL "plain" OR side STREQUAL "open")
      if(NOT result EQUAL 0)
        message(SEND_ERROR "${name} with the flags of ${source} should build; it gave ${result}: ${output}")
        math(EXPR failures "${failures} + 1")
      endif()
    elseif(result EQUAL 0)
      message(SEND_ERROR "${name} with the flags of ${source} should fail to build; it built")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the engine header cases went wrong")
endif()
