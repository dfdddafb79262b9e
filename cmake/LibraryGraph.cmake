# The walls between the program's libraries. At every configure the libraries made with
# zol_library, what each links of the others, and their source files are written to
# library-graph.cmake in the build folder, and cmake/CheckLibraryGraph.cmake checks them:
# - the libraries link each other without a cycle;
# - a leaf library, and every library of formats/, links no library of the program's own but
#   the platform layer and other leaves;
# - no library's source includes a header of a library it does not link;
# - no engine source (app/, prefs/, retrieval/, downloads/, but the preferences window's binding)
#   includes a header of ui/;
# - a library marked as an engine (property ZOL_ENGINE) links no Qt Widgets, neither itself nor
#   through the libraries it links, unless it lists the files that still use them
#   (property ZOL_WIDGETS_LEFTOVERS).
# The test "library_graph" runs the same check again, so an include added since the last
# configure is caught too. library-graph.txt shows the graph, each library after those it links.

get_property(zol_graph_libraries GLOBAL PROPERTY ZOL_LIBRARIES)

# The outside libraries an imported target brings along, itself included.
function(zol_graph_outside item out)
  set(found "")
  set(queue ${item})
  while(queue)
    list(POP_FRONT queue next)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" next "${next}")
    if(next MATCHES "^\\$<" OR next IN_LIST found)
      continue()
    endif()
    list(APPEND found ${next})
    if(TARGET ${next})
      get_target_property(imported ${next} IMPORTED)
      if(imported)
        get_target_property(more ${next} INTERFACE_LINK_LIBRARIES)
        if(more)
          list(APPEND queue ${more})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
set(zol_graph_text "set(ZOL_GRAPH_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\n")
string(APPEND zol_graph_text "set(ZOL_GRAPH_LIBRARIES \"${zol_graph_libraries}\")\n")
foreach(lib IN LISTS zol_graph_libraries)
  get_target_property(links ${lib} LINK_LIBRARIES)
  set(own "")
  set(outside "")
  foreach(link IN LISTS links)
    if(link IN_LIST zol_graph_libraries)
      if(NOT link IN_LIST own)
        list(APPEND own ${link})
      endif()
    elseif(link)
      zol_graph_outside(${link} brought)
      list(APPEND outside ${brought})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES outside)

  get_target_property(dir ${lib} SOURCE_DIR)
  get_target_property(sources ${lib} SOURCES)
  set(files "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE inside)
    if(inside AND source MATCHES "\\.(cpp|h)$")
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      list(APPEND files ${relative})
    endif()
  endforeach()

  get_target_property(leaf ${lib} ZOL_LEAF)
  file(RELATIVE_PATH relative_dir ${CMAKE_SOURCE_DIR} ${dir})
  if(relative_dir MATCHES "^formats/")
    set(leaf ON)
  endif()
  if(NOT leaf)
    set(leaf OFF)
  endif()

  string(APPEND zol_graph_text "set(ZOL_GRAPH_${lib}_LINKS \"${own}\")\n")
  string(APPEND zol_graph_text "set(ZOL_GRAPH_${lib}_LEAF ${leaf})\n")
  string(APPEND zol_graph_text "set(ZOL_GRAPH_${lib}_FILES \"${files}\")\n")
  string(APPEND zol_graph_text "set(ZOL_GRAPH_${lib}_OUTSIDE \"${outside}\")\n")
  get_target_property(engine ${lib} ZOL_ENGINE)
  if(engine)
    get_target_property(leftovers ${lib} ZOL_WIDGETS_LEFTOVERS)
    if(NOT leftovers)
      set(leftovers "")
    endif()
    string(APPEND zol_graph_text "set(ZOL_GRAPH_${lib}_ENGINE ON)\n")
    string(APPEND zol_graph_text "set(ZOL_GRAPH_${lib}_WIDGETS_LEFTOVERS \"${leftovers}\")\n")
  endif()
endforeach()

set(ZOL_GRAPH_FILE ${CMAKE_BINARY_DIR}/library-graph.cmake)
file(WRITE ${ZOL_GRAPH_FILE} "${zol_graph_text}")
include(${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake)
message(STATUS "Library graph (no cycle, walls kept): ${CMAKE_BINARY_DIR}/library-graph.txt")

if(BUILD_TESTING)
  add_test(NAME library_graph
    COMMAND ${CMAKE_COMMAND} -DZOL_GRAPH_FILE=${ZOL_GRAPH_FILE} -P ${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake)
  # The check itself stops an engine library that links Qt Widgets.
  add_test(NAME library_graph_engine_links
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake
      -DWORK=${CMAKE_BINARY_DIR}/engine-links -P ${CMAKE_SOURCE_DIR}/tests/cmake/EngineLinkTest.cmake)
  # The check itself stops an engine that includes a window's header.
  add_test(NAME library_graph_engine_wall
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake
      -DWORK=${CMAKE_BINARY_DIR}/engine-wall -P ${CMAKE_SOURCE_DIR}/tests/cmake/EngineWallTest.cmake)
endif()
