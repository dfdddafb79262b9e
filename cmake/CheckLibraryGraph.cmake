# Checks the library graph that cmake/LibraryGraph.cmake wrote (ZOL_GRAPH_FILE) and writes it,
# readable, to library-graph.txt beside it. Included at configure, or run alone:
#   cmake -DZOL_GRAPH_FILE=build/library-graph.cmake -P cmake/CheckLibraryGraph.cmake
# Stops with an error naming the fault: a cycle, a leaf library linking more than the platform
# layer and other leaves, a source including a header of a library its own does not link, an engine source
# including a header of the windows (ui/), retrieval/ and downloads/ including each other, a
# source including a header of a folder above its own, an engine library linking Qt Widgets, or
# a source of the engines naming a class of Qt Widgets.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The engines know no window: no source of app/, prefs/, retrieval/ or downloads/ includes a
# header of ui/. The wiring of windows to engines lives in program/.
set(ZOL_ENGINE_FOLDERS app prefs retrieval downloads)
set(ZOL_ENGINE_WIRING
)
# Includes let through, each "file include"; none.
set(ZOL_ENGINE_ALLOWED)

function(zol_check_engine_wall source_dir)
  set(patterns "")
  foreach(folder IN LISTS ZOL_ENGINE_FOLDERS)
    list(APPEND patterns ${source_dir}/${folder}/*.cpp ${source_dir}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE sources RELATIVE ${source_dir} ${patterns})
  list(SORT sources)
  foreach(source IN LISTS sources)
    if(source IN_LIST ZOL_ENGINE_WIRING)
      continue()
    endif()
    file(STRINGS ${source_dir}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]ui/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<](ui/[^\">]+)[\">].*" "\\1" header "${line}")
      if(NOT "${source} ${header}" IN_LIST ZOL_ENGINE_ALLOWED)
        message(FATAL_ERROR "${source} includes ${header}: the engines (app/, prefs/, retrieval/, downloads/) know "
                            "no window; they reach it through app/MainView.h and app/Prompts.h")
      endif()
    endforeach()
  endforeach()
endfunction()

# Retrieval and downloads stand side by side: neither includes a header of the other. What one
# needs of the other is handed in at start-up (app/Items.h) or sits in a library below both.
set(ZOL_ENGINE_APART retrieval downloads)

function(zol_check_engines_apart source_dir)
  foreach(folder IN LISTS ZOL_ENGINE_APART)
    set(others ${ZOL_ENGINE_APART})
    list(REMOVE_ITEM others ${folder})
    file(GLOB_RECURSE sources RELATIVE ${source_dir} ${source_dir}/${folder}/*.cpp ${source_dir}/${folder}/*.h)
    list(SORT sources)
    foreach(source IN LISTS sources)
      foreach(other IN LISTS others)
        file(STRINGS ${source_dir}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${other}/")
        foreach(line IN LISTS includes)
          string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<](${other}/[^\">]+)[\">].*" "\\1" header "${line}")
          message(FATAL_ERROR "${source} includes ${header}: ${folder}/ includes nothing of ${other}/; what it "
                              "needs of it is handed in at start-up (app/Items.h) or sits in a library below both")
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The folders from the bottom up, those on one level in one entry: a source includes headers of
# its own folder and of the folders below it, never of one above (a folder under formats/ or
# ui/ counts as formats/ or ui/). Side by side, retrieval/ and downloads/ are kept apart above.
set(ZOL_FOLDER_LEVELS "platform formats resources" app prefs "retrieval downloads" ui program)
# Includes let through that run back up, each "file include". At most one may ever stand here;
# none does.
set(ZOL_FOLDER_BACK_IMPORTS)

function(zol_check_folder_order source_dir)
  set(level 0)
  set(folders "")
  foreach(entry IN LISTS ZOL_FOLDER_LEVELS)
    string(REPLACE " " ";" members "${entry}")
    foreach(folder IN LISTS members)
      set(level_${folder} ${level})
      list(APPEND folders ${folder})
    endforeach()
    math(EXPR level "${level} + 1")
  endforeach()
  list(LENGTH ZOL_FOLDER_BACK_IMPORTS allowed)
  if(allowed GREATER 1)
    message(FATAL_ERROR "More than one include runs back up between the folders: ${ZOL_FOLDER_BACK_IMPORTS}")
  endif()
  list(JOIN folders "|" alternatives)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE ${source_dir} ${source_dir}/${folder}/*.cpp ${source_dir}/${folder}/*.h)
    list(SORT sources)
    foreach(source IN LISTS sources)
      file(STRINGS ${source_dir}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${alternatives})/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<](([a-z]+)/[^\">]+)[\">].*" "\\1;\\2" found "${line}")
        list(GET found 0 header)
        list(GET found 1 other)
        if(level_${other} GREATER level_${folder} AND NOT "${source} ${header}" IN_LIST ZOL_FOLDER_BACK_IMPORTS)
          message(FATAL_ERROR "${source} includes ${header}: ${folder}/ sits below ${other}/ and includes nothing "
                              "of it; what it needs from above is handed in at start-up (program/EngineStart.cpp)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# A library marked as an engine links no Qt Widgets, neither itself nor through the libraries
# it reaches.
function(zol_check_engine_links lib)
  set(path "")
  foreach(reached IN LISTS reach_${lib})
    if("Qt6::Widgets" IN_LIST ZOL_GRAPH_${reached}_OUTSIDE)
      list(APPEND path ${reached})
    endif()
  endforeach()
  if(NOT path)
    return()
  endif()
  list(JOIN path ", " shown)
  message(FATAL_ERROR "${lib} is an engine library and links Qt6::Widgets (through ${shown}): the engines need "
                      "no window; what needs widgets belongs to the windows' library")
endfunction()

# No source of an engine library, or of a library it reaches, names a class of Qt Widgets: not in
# a declaration, a cast or a signature, where the bare name Qt Core declares would compile. Text
# after // and in string literals does not count; a character literal is read as one, so that
# its '"' opens no string.
function(zol_check_engine_names lib)
  if(NOT ZOL_GRAPH_WIDGETS_CLASSES)
    return()
  endif()
  list(JOIN ZOL_GRAPH_WIDGETS_CLASSES "|" names)
  set(word "(^|[^A-Za-z0-9_])(${names})([^A-Za-z0-9_]|$)")
  foreach(reached IN LISTS reach_${lib})
    foreach(source IN LISTS ZOL_GRAPH_${reached}_FILES)
      if(NOT EXISTS ${ZOL_GRAPH_SOURCE_DIR}/${source})
        continue()
      endif()
      file(STRINGS ${ZOL_GRAPH_SOURCE_DIR}/${source} lines REGEX "${word}")
      foreach(line IN LISTS lines)
        # Strings and character literals from left to right: whichever opens first holds the other's quote.
        string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.[^']*)'" "\"\"" code "${line}")
        string(REGEX REPLACE "//.*$" "" code "${code}")
        if(code MATCHES "${word}")
          message(FATAL_ERROR "${source} (${reached}) names ${CMAKE_MATCH_2}, a class of Qt Widgets: the engines "
                              "(${lib} and what it links) know no window; they reach it through app/MainView.h and "
                              "app/Prompts.h")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

function(zol_check_library_graph graph_file)
  include(${graph_file})
  set(libraries ${ZOL_GRAPH_LIBRARIES})

  # Leaves link Qt, outside libraries, the platform layer and other leaves only (the widget
  # part of a format beside the format itself).
  foreach(lib IN LISTS libraries)
    if(ZOL_GRAPH_${lib}_LEAF)
      foreach(link IN LISTS ZOL_GRAPH_${lib}_LINKS)
        if(NOT link STREQUAL "zol_platform" AND NOT ZOL_GRAPH_${link}_LEAF)
          message(FATAL_ERROR "${lib} is a leaf library: it may link Qt, zol_platform and other leaves only, not ${link}")
        endif()
      endforeach()
    endif()
  endforeach()

  # Takes away, pass after pass, every library whose links are all taken; what is left at the
  # end holds a cycle.
  set(remaining ${libraries})
  set(ordered "")
  set(text "")
  while(remaining)
    set(progress FALSE)
    foreach(lib IN LISTS remaining)
      set(ready TRUE)
      foreach(link IN LISTS ZOL_GRAPH_${lib}_LINKS)
        if(NOT link IN_LIST ordered)
          set(ready FALSE)
          break()
        endif()
      endforeach()
      if(ready)
        list(APPEND ordered ${lib})
        list(REMOVE_ITEM remaining ${lib})
        set(progress TRUE)
        set(kind "")
        if(ZOL_GRAPH_${lib}_LEAF)
          set(kind " (leaf)")
        endif()
        string(REPLACE ";" " " shown "${ZOL_GRAPH_${lib}_LINKS}")
        string(APPEND text "${lib}${kind} -> ${shown}\n")
      endif()
    endforeach()
    if(NOT progress)
      message(FATAL_ERROR "The libraries link each other in a cycle; among: ${remaining}")
    endif()
  endwhile()

  # Which library holds each file, and what each library reaches through its links.
  foreach(lib IN LISTS libraries)
    foreach(source IN LISTS ZOL_GRAPH_${lib}_FILES)
      set(owner_${source} ${lib})
    endforeach()
  endforeach()
  foreach(lib IN LISTS ordered)
    set(reach_${lib} ${lib})
    foreach(link IN LISTS ZOL_GRAPH_${lib}_LINKS)
      list(APPEND reach_${lib} ${reach_${link}})
    endforeach()
    list(REMOVE_DUPLICATES reach_${lib})
  endforeach()

  # An include of a header that another library holds needs a link to that library.
  foreach(lib IN LISTS libraries)
    foreach(source IN LISTS ZOL_GRAPH_${lib}_FILES)
      # Sources generated during the build (the embedded pictures) do not exist yet at the
      # first configure; they include nothing of ours.
      if(NOT EXISTS ${ZOL_GRAPH_SOURCE_DIR}/${source})
        continue()
      endif()
      file(STRINGS ${ZOL_GRAPH_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        set(owner "${owner_${header}}")
        if(owner AND NOT owner IN_LIST reach_${lib})
          message(FATAL_ERROR "${source} (${lib}) includes ${header} of ${owner}, which ${lib} does not link")
        endif()
      endforeach()
    endforeach()
  endforeach()

  foreach(lib IN LISTS libraries)
    if(ZOL_GRAPH_${lib}_ENGINE)
      zol_check_engine_links(${lib})
      zol_check_engine_names(${lib})
    endif()
  endforeach()

  zol_check_engine_wall(${ZOL_GRAPH_SOURCE_DIR})
  zol_check_engines_apart(${ZOL_GRAPH_SOURCE_DIR})
  zol_check_folder_order(${ZOL_GRAPH_SOURCE_DIR})

  get_filename_component(dir ${graph_file} DIRECTORY)
  file(WRITE ${dir}/library-graph.txt "${text}")
endfunction()

zol_check_library_graph(${ZOL_GRAPH_FILE})
