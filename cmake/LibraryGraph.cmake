# The walls between the libraries, checked at every configure:
# - the libraries link each other without a cycle;
# - a leaf library, and every library of formats/, links no library of the program's own but
#   the platform layer.
# The graph is written to library-graph.txt in the build folder, one library a line with the
# program's libraries it links, in an order where each comes after everything it links.

get_property(zol_all_libraries GLOBAL PROPERTY ZOL_LIBRARIES)
set(zol_formats_dir ${CMAKE_SOURCE_DIR}/formats/)

foreach(lib IN LISTS zol_all_libraries)
  get_target_property(links ${lib} LINK_LIBRARIES)
  set(own "")
  if(links)
    foreach(link IN LISTS links)
      if(link IN_LIST zol_all_libraries AND NOT link IN_LIST own)
        list(APPEND own ${link})
      endif()
    endforeach()
  endif()
  set(zol_links_${lib} ${own})

  get_target_property(leaf ${lib} ZOL_LEAF)
  get_target_property(dir ${lib} SOURCE_DIR)
  string(FIND "${dir}/" "${zol_formats_dir}" in_formats)
  if(leaf OR in_formats EQUAL 0)
    foreach(link IN LISTS own)
      if(NOT link STREQUAL "zol_platform")
        message(FATAL_ERROR "${lib} is a leaf library: it may link Qt and zol_platform only, not ${link}")
      endif()
    endforeach()
  endif()
endforeach()

# Takes away, pass after pass, every library whose links are all taken; what is left at the
# end holds a cycle.
set(zol_remaining ${zol_all_libraries})
set(zol_ordered "")
set(zol_graph_text "")
while(zol_remaining)
  set(progress FALSE)
  foreach(lib IN LISTS zol_remaining)
    set(ready TRUE)
    foreach(link IN LISTS zol_links_${lib})
      if(NOT link IN_LIST zol_ordered)
        set(ready FALSE)
        break()
      endif()
    endforeach()
    if(ready)
      list(APPEND zol_ordered ${lib})
      list(REMOVE_ITEM zol_remaining ${lib})
      set(progress TRUE)
      get_target_property(leaf ${lib} ZOL_LEAF)
      set(kind "")
      if(leaf)
        set(kind " (leaf)")
      endif()
      string(REPLACE ";" " " shown "${zol_links_${lib}}")
      string(APPEND zol_graph_text "${lib}${kind} -> ${shown}\n")
    endif()
  endforeach()
  if(NOT progress)
    message(FATAL_ERROR "The libraries link each other in a cycle; among: ${zol_remaining}")
  endif()
endwhile()

file(WRITE ${CMAKE_BINARY_DIR}/library-graph.txt "${zol_graph_text}")
message(STATUS "Library graph (no cycle): ${CMAKE_BINARY_DIR}/library-graph.txt")
