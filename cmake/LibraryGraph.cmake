# The walls between the program's libraries. At every configure the libraries made with
# zol_library, what each links of the others, and their source files are written to
# library-graph.cmake in the build folder, and cmake/CheckLibraryGraph.cmake checks them:
# - the libraries link each other without a cycle;
# - a leaf library, and every library of formats/, links no library of the program's own but
#   the platform layer and other leaves;
# - no library's source includes a header of a library it does not link;
# - no engine source (app/, prefs/, retrieval/, downloads/, but the preferences window's binding)
#   includes a header of ui/;
# - no source of retrieval/ or downloads/ names a way of the windows to the run (Dataflow::,
#   Progress::, ...), in any of the spellings the check reads; the test library_graph_engine_wall
#   also reads the symbols their objects use;
# - no source includes a header of a folder above its own (app/ below prefs/, prefs/ below
#   retrieval/ and downloads/, those below ui/, ui/ below program/);
# - a library marked as an engine (property ZOL_ENGINE) links no Qt Widgets, neither itself nor
#   through the libraries it links;
# - no source of an engine library, or of a library it links, names a class of Qt Widgets (the
#   engines are compiled without the Widgets headers, cmake/EngineWall.cmake, but Qt Core
#   declares a few of their names, so a declaration of one would still compile).
# An include is read as the compiler resolves it, relative spellings too ("../retrieval/x.h",
# "x.h" beside the file or in an include folder). The build runs the same check again whenever a
# source changes, also the program's own build, and so does the test "library_graph".
# library-graph.txt shows the graph, each library after those it links.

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
# The include folders inside the source tree, from its root, against which the check resolves
# an include as the compiler does.
set(zol_graph_include_dirs "")
foreach(lib IN LISTS zol_graph_libraries)
  get_target_property(dirs ${lib} INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS dirs)
    if(NOT dir OR dir MATCHES "\\$<")
      continue()
    endif()
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${dir} NORMALIZE inside)
    if(inside)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
      if(relative STREQUAL "")
        set(relative .)
      endif()
      list(APPEND zol_graph_include_dirs ${relative})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES zol_graph_include_dirs)
string(APPEND zol_graph_text "set(ZOL_GRAPH_INCLUDE_DIRS \"${zol_graph_include_dirs}\")\n")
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
    string(APPEND zol_graph_text "set(ZOL_GRAPH_${lib}_ENGINE ON)\n")
  endif()
endforeach()

# The engines and every library they link are compiled behind the wall (cmake/EngineWall.cmake).
set(zol_walled "")
foreach(lib IN LISTS zol_graph_libraries)
  get_target_property(engine ${lib} ZOL_ENGINE)
  if(engine)
    list(APPEND zol_walled ${lib})
  endif()
endforeach()
set(zol_wall_queue ${zol_walled})
while(zol_wall_queue)
  list(POP_FRONT zol_wall_queue lib)
  get_target_property(links ${lib} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(link IN_LIST zol_graph_libraries AND NOT link IN_LIST zol_walled)
      list(APPEND zol_walled ${link})
      list(APPEND zol_wall_queue ${link})
    endif()
  endforeach()
endwhile()
foreach(lib IN LISTS zol_walled)
  zol_engine_wall(${lib})
endforeach()

# The class names of Qt Widgets, from its headers: those no module the engines may use holds.
file(GLOB zol_widgets_classes RELATIVE ${ZOL_QT_INCLUDE_ROOT}/QtWidgets ${ZOL_QT_INCLUDE_ROOT}/QtWidgets/Q*)
file(GLOB zol_other_classes RELATIVE ${ZOL_ENGINE_QT_INCLUDE} ${ZOL_ENGINE_QT_INCLUDE}/*/Q*)
list(TRANSFORM zol_other_classes REPLACE "^[^/]*/" "")
list(FILTER zol_widgets_classes INCLUDE REGEX "^Q[A-Za-z0-9]+$")
list(REMOVE_ITEM zol_widgets_classes ${zol_other_classes})
string(APPEND zol_graph_text "set(ZOL_GRAPH_WIDGETS_CLASSES \"${zol_widgets_classes}\")\n")

set(ZOL_GRAPH_FILE ${CMAKE_BINARY_DIR}/library-graph.cmake)
file(WRITE ${ZOL_GRAPH_FILE} "${zol_graph_text}")
include(${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake)
message(STATUS "Library graph (no cycle, walls kept): ${CMAKE_BINARY_DIR}/library-graph.txt")

# The check runs again in the build whenever a source of a library changes, so a source that
# breaks a wall since the last configure stops the build.
set(zol_graph_depends ${ZOL_GRAPH_FILE} ${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake)
foreach(lib IN LISTS zol_graph_libraries)
  get_target_property(sources ${lib} SOURCES)
  get_target_property(dir ${lib} SOURCE_DIR)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    if(EXISTS ${path} AND path MATCHES "\\.(cpp|h)$")
      list(APPEND zol_graph_depends ${path})
    endif()
  endforeach()
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/library-graph.checked
  COMMAND ${CMAKE_COMMAND} -DZOL_GRAPH_FILE=${ZOL_GRAPH_FILE} -P ${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/library-graph.checked
  DEPENDS ${zol_graph_depends}
  COMMENT "Checking the walls between the libraries"
  VERBATIM)
add_custom_target(zol_library_graph ALL DEPENDS ${CMAKE_BINARY_DIR}/library-graph.checked)
# The program's own build (what "make run" builds) and the engines' alone run it too.
foreach(program IN ITEMS zol-tarnquill zol-engine-only)
  if(TARGET ${program})
    add_dependencies(${program} zol_library_graph)
  endif()
endforeach()

if(BUILD_TESTING)
  add_test(NAME library_graph
    COMMAND ${CMAKE_COMMAND} -DZOL_GRAPH_FILE=${ZOL_GRAPH_FILE} -P ${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake)
  # The check itself stops an engine library that links Qt Widgets.
  add_test(NAME library_graph_engine_links
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake
      -DWORK=${CMAKE_BINARY_DIR}/engine-links -P ${CMAKE_SOURCE_DIR}/tests/cmake/EngineLinkTest.cmake)
  # The engines' files are compiled without the Qt Widgets headers, whatever their spelling.
  add_test(NAME library_graph_engine_headers
    COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
      -DWORK=${CMAKE_BINARY_DIR}/engine-headers -P ${CMAKE_SOURCE_DIR}/tests/cmake/EngineHeadersTest.cmake)
  # No engine keeps state in static storage: every library with a source in an engine folder.
  set(zol_state_archives "")
  foreach(lib IN LISTS zol_graph_libraries)
    get_target_property(sources ${lib} SOURCES)
    get_target_property(dir ${lib} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      if(relative MATCHES "^(app|prefs|retrieval|downloads|formats|platform)/.*\\.cpp$")
        list(APPEND zol_state_archives $<TARGET_FILE:${lib}>)
        break()
      endif()
    endforeach()
  endforeach()
  add_test(NAME library_graph_engine_state
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DCXX=${CMAKE_CXX_COMPILER} -DWORK=${CMAKE_BINARY_DIR}/engine-state
      "-DARCHIVES=${zol_state_archives}" -P ${CMAKE_SOURCE_DIR}/tests/cmake/EngineStateTest.cmake)
  # The program's own build runs the check: a source that breaks a wall since the configure
  # stops it.
  add_test(NAME library_graph_program_build
    COMMAND ${CMAKE_COMMAND} -DZOL_CMAKE=${CMAKE_CURRENT_LIST_DIR} -DWORK=${CMAKE_BINARY_DIR}/program-build
      -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER} -P ${CMAKE_SOURCE_DIR}/tests/cmake/ProgramBuildTest.cmake)
  # The objects of every source of retrieval/ and downloads/, whichever library holds it, for the
  # symbols they use: an object is named after its source's path from its library's folder.
  set(zol_handed_objects "")
  foreach(lib IN LISTS zol_graph_libraries)
    get_target_property(sources ${lib} SOURCES)
    get_target_property(dir ${lib} SOURCE_DIR)
    set(names "")
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      if(relative MATCHES "^(retrieval|downloads)/.*\\.cpp$")
        file(RELATIVE_PATH in_library ${dir} ${path})
        string(REPLACE "." "\\." in_library "${in_library}")
        list(APPEND names "${in_library}")
      endif()
    endforeach()
    if(names)
      list(JOIN names "|" names)
      list(APPEND zol_handed_objects "$<FILTER:$<TARGET_OBJECTS:${lib}>,INCLUDE,/(${names})\\.o$>")
    endif()
  endforeach()
  # The check itself stops an engine that includes a window's header or names a way of the
  # windows to the run; the engines' objects use no such way.
  add_test(NAME library_graph_engine_wall
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_CURRENT_LIST_DIR}/CheckLibraryGraph.cmake
      -DWORK=${CMAKE_BINARY_DIR}/engine-wall -DNM=${CMAKE_NM} -DCXX=${CMAKE_CXX_COMPILER}
      "-DHANDED_OBJECTS=${zol_handed_objects}" -P ${CMAKE_SOURCE_DIR}/tests/cmake/EngineWallTest.cmake)
endif()
