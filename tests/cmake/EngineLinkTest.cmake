# The configure-time check keeps Qt Widgets out of the engine's link: for each case a graph of
# small libraries is checked with cmake/CheckLibraryGraph.cmake, which must stop naming the
# engine library and the library that brings Widgets, or pass.
#   cmake -DCHECK=cmake/CheckLibraryGraph.cmake -DWORK=<scratch folder> -P EngineLinkTest.cmake

cmake_minimum_required(VERSION 3.25)

# Each case: expected result | the text the refusal names ("" when it passes) | the graph, its
# libraries separated by spaces, each name=links=outside libraries=marks, lists joined by ",".
# Mark: "engine" for a library marked as an engine.
set(cases
  # The engine links Widgets itself.
  "fails|zol_engine is an engine library and links Qt6::Widgets (through zol_engine)|zol_engine==Qt6::Core,Qt6::Widgets=engine"
  # ... or through a library it links, also two steps away.
  "fails|zol_engine is an engine library and links Qt6::Widgets (through zol_kit)|zol_kit==Qt6::Widgets= zol_engine=zol_kit=Qt6::Core=engine"
  "fails|zol_engine is an engine library and links Qt6::Widgets (through zol_deep)|zol_deep==Qt6::Core,Qt6::Widgets= zol_mid=zol_deep== zol_engine=zol_mid==engine"
  # The library that wraps Widgets counts as Widgets: the graph holds what the imported
  # targets bring along.
  "fails|zol_engine is an engine library and links Qt6::Widgets (through zol_engine)|zol_engine==Qt6::OpenGLWidgets,Qt6::Widgets,Qt6::Gui=engine"
  # Passes: an engine without Widgets, windows on top of it.
  "passes||zol_engine==Qt6::Core,Qt6::Gui,Qt6::Network,Qt6::Sql=engine zol_windows=zol_engine=Qt6::Widgets="
  "passes||zol_kit==Qt6::Widgets="
)

set(failures 0)
set(index 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 expected)
  list(GET fields 1 named)
  list(GET fields 2 graph)
  math(EXPR index "${index} + 1")
  set(tree ${WORK}/case-${index})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  set(names "")
  set(text "set(ZOL_GRAPH_SOURCE_DIR \"${tree}\")\n")
  separate_arguments(lines UNIX_COMMAND "${graph}")
  foreach(line IN LISTS lines)
    string(REPLACE "=" ";" parts "${line}")
    list(GET parts 0 name)
    list(GET parts 1 links)
    list(GET parts 2 outside)
    list(GET parts 3 marks)
    string(REPLACE "," ";" links "${links}")
    string(REPLACE "," ";" outside "${outside}")
    list(APPEND names ${name})
    string(APPEND text "set(ZOL_GRAPH_${name}_LINKS \"${links}\")\n")
    string(APPEND text "set(ZOL_GRAPH_${name}_LEAF OFF)\n")
    string(APPEND text "set(ZOL_GRAPH_${name}_OUTSIDE \"${outside}\")\n")
    if(marks STREQUAL "engine")
      string(APPEND text "set(ZOL_GRAPH_${name}_ENGINE ON)\n")
    endif()
    string(APPEND text "set(ZOL_GRAPH_${name}_FILES \"\")\n")
  endforeach()
  string(APPEND text "set(ZOL_GRAPH_LIBRARIES \"${names}\")\n")
  file(WRITE ${tree}/library-graph.cmake "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DZOL_GRAPH_FILE=${tree}/library-graph.cmake -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  if(expected STREQUAL "fails")
    string(FIND "${output}" "${named}" found)
    if(result EQUAL 0 OR found EQUAL -1)
      message(SEND_ERROR "case ${index} (${graph}) should stop the check with \"${named}\"; it gave ${result}: ${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT result EQUAL 0)
    message(SEND_ERROR "case ${index} (${graph}) should pass; it gave ${result}: ${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the engine link cases went wrong")
endif()
