# Checks the library graph that cmake/LibraryGraph.cmake wrote (ZOL_GRAPH_FILE) and writes it,
# readable, to library-graph.txt beside it. Included at configure, or run alone:
#   cmake -DZOL_GRAPH_FILE=build/library-graph.cmake -P cmake/CheckLibraryGraph.cmake
# Stops with an error naming the fault: a cycle, a leaf library linking more than the platform
# layer and other leaves, a source including a header of a library its own does not link, an engine source
# including a header of the windows (ui/), retrieval/ and downloads/ including each other or
# naming a way of the windows to the run (Dataflow::, Progress::, ...), a source including a
# header of a folder above its own, an engine library linking Qt Widgets, or a source of the
# engines naming a class of Qt Widgets. Run with -DZOL_HANDED_OBJECTS=<a.o;b.o;...> -DNM=<nm>
# instead, it reads the symbols those objects of retrieval/ and downloads/ use for the same ways.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Where an include lands, as the compiler finds it, so that no spelling ("../x/y.h", "y.h")
# walks around a wall: a quoted include first in the including file's folder, then, quoted or
# not, in each include folder in turn. A header found nowhere (a tree checked alone, a header
# the build makes later) is taken where its spelling points: beside the file for a quoted
# "./" or "../", else in the first include folder. Sets <out> to its path from the source root,
# "" when it lies outside the tree.
function(zol_resolve_include source_dir source bracket spelling out)
  get_filename_component(dir "${source}" DIRECTORY)
  set(candidates "")
  if(bracket STREQUAL "\"")
    list(APPEND candidates "${source_dir}/${dir}/${spelling}")
  endif()
  foreach(include_dir IN LISTS ZOL_GRAPH_INCLUDE_DIRS)
    list(APPEND candidates "${source_dir}/${include_dir}/${spelling}")
  endforeach()
  if(bracket STREQUAL "\"" AND spelling MATCHES "^\\.\\.?/")
    set(chosen "${source_dir}/${dir}/${spelling}")
  else()
    list(GET ZOL_GRAPH_INCLUDE_DIRS 0 first_dir)
    set(chosen "${source_dir}/${first_dir}/${spelling}")
  endif()
  foreach(candidate IN LISTS candidates)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      set(chosen "${candidate}")
      break()
    endif()
  endforeach()
  cmake_path(SET chosen NORMALIZE "${chosen}")
  cmake_path(SET root NORMALIZE "${source_dir}/")
  string(FIND "${chosen}" "${root}" at)
  if(NOT at EQUAL 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${root}" length)
  string(SUBSTRING "${chosen}" ${length} -1 relative)
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# The includes of one source, each "spelling|path from the source root" (the path empty for a
# header outside the tree), read once per run of the check.
function(zol_source_includes source_dir source out)
  get_property(known GLOBAL PROPERTY zol_includes_known_${source} SET)
  if(NOT known)
    set(found "")
    file(STRINGS "${source_dir}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]+)\"|<([^>]+)>)")
        # A group that took no part is unset, not empty.
        if(NOT "${CMAKE_MATCH_2}" STREQUAL "")
          set(bracket "\"")
          set(spelling "${CMAKE_MATCH_2}")
        else()
          set(bracket "<")
          set(spelling "${CMAKE_MATCH_3}")
        endif()
        zol_resolve_include("${source_dir}" "${source}" "${bracket}" "${spelling}" resolved)
        list(APPEND found "${spelling}|${resolved}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY zol_includes_known_${source} ON)
    set_property(GLOBAL PROPERTY zol_includes_${source} "${found}")
  endif()
  get_property(found GLOBAL PROPERTY zol_includes_${source})
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# An include as a refusal names it: as spelled, and where it lands when that differs.
function(zol_include_shown spelling resolved out)
  if(spelling STREQUAL resolved)
    set(${out} "${spelling}" PARENT_SCOPE)
  else()
    set(${out} "${spelling} (${resolved})" PARENT_SCOPE)
  endif()
endfunction()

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
    zol_source_includes(${source_dir} ${source} includes)
    foreach(include IN LISTS includes)
      string(REPLACE "|" ";" include "${include}")
      list(GET include 0 spelling)
      list(GET include 1 header)
      if(header MATCHES "^ui/" AND NOT "${source} ${header}" IN_LIST ZOL_ENGINE_ALLOWED)
        zol_include_shown("${spelling}" "${header}" shown)
        message(FATAL_ERROR "${source} includes ${shown}: the engines (app/, prefs/, retrieval/, downloads/) know "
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
      zol_source_includes(${source_dir} ${source} includes)
      foreach(include IN LISTS includes)
        string(REPLACE "|" ";" include "${include}")
        list(GET include 0 spelling)
        list(GET include 1 header)
        foreach(other IN LISTS others)
          if(header MATCHES "^${other}/")
            zol_include_shown("${spelling}" "${header}" shown)
            message(FATAL_ERROR "${source} includes ${shown}: ${folder}/ includes nothing of ${other}/; what it "
                                "needs of it is handed in at start-up (app/Items.h) or sits in a library below both")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The engines use what they were handed: no source of retrieval/ or downloads/ names a way of the
# windows to the run, not even in a comment. Each engine is handed the run's items and records,
# the download engine also what the list shows of downloads, when the run makes it
# (program/EngineStart.cpp); the free calls below ask the run for them, for the windows. A way is
# read in every spelling: with blanks or line breaks around "::", and a namespace of ways opened
# by a using-directive, an alias or (Dataflow, Progress) by reopening it; the class EngineRun is
# refused wherever it is named, in a type alias or a parameter too. What no spelling shows (a
# macro, an unqualified call inside the namespace Manager, which downloads/ reopens for its
# cookies) the objects show: the test library_graph_engine_wall reads the symbols each object
# of retrieval/ and downloads/ uses and refuses these ways there too (zol_check_handed_objects).
set(ZOL_ENGINES_HANDED retrieval downloads)
set(ZOL_WINDOWS_WAYS
  "Dataflow::"      # app/Dataflow.h, the records
  "Progress::"      # app/Progress.h, what the list shows of downloads
  "Manager::(ExtractIcon|UpdateEntry|UpdateEntryWhenIdle|WriteWaitingEntries|FaviconDecodings)[^A-Za-z0-9_]"
  "Manager::items(Exist)?[^A-Za-z0-9_]"
  "EngineRun::"
  "RunPages[^A-Za-z0-9_]")
# Spellings of the ways that name no function.
set(zol_blank "[ \t\r\n]")
set(ZOL_WINDOWS_WAY_SPELLINGS
  "EngineRun[^A-Za-z0-9_]"
  "(using${zol_blank}+)?namespace${zol_blank}*([A-Za-z_][A-Za-z0-9_]*${zol_blank}*=${zol_blank}*)?(::)?(zol::)?(Dataflow|Progress)[^A-Za-z0-9_]"
  "(using${zol_blank}+namespace|namespace${zol_blank}+[A-Za-z_][A-Za-z0-9_]*${zol_blank}*=)${zol_blank}*(::)?(zol::)?Manager[^A-Za-z0-9_]")

function(zol_check_engines_handed source_dir)
  set(ways "")
  foreach(way IN LISTS ZOL_WINDOWS_WAYS ZOL_WINDOWS_WAY_SPELLINGS)
    list(APPEND ways "(^|[^A-Za-z0-9_])${way}")
  endforeach()
  foreach(folder IN LISTS ZOL_ENGINES_HANDED)
    file(GLOB_RECURSE sources RELATIVE ${source_dir} ${source_dir}/${folder}/*.cpp ${source_dir}/${folder}/*.h)
    list(SORT sources)
    foreach(source IN LISTS sources)
      file(READ ${source_dir}/${source} text)
      # One spelling of "::", and an end that closes a name.
      string(REGEX REPLACE "${zol_blank}*::${zol_blank}*" "::" text "${text}")
      string(APPEND text "\n")
      # A match a way: one expression of them all would pass the ten groups CMake allows.
      foreach(way IN LISTS ways)
        string(REGEX MATCH "${way}" found "${text}")
        if(found)
          string(REGEX REPLACE "^[^A-Za-z0-9_]|[^A-Za-z0-9_:]$" "" found "${found}")
          string(REGEX REPLACE "${zol_blank}+" " " found "${found}")
          string(REPLACE "namespace::" "namespace ::" found "${found}")
          message(FATAL_ERROR "${source} names ${found}, a way of the windows to the run: an engine uses what it was "
                              "handed when the run made it (its items, its records, what the list shows of downloads)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The same ways as the linker sees them: a symbol that an object of retrieval/ or downloads/ uses
# (nm -C, undefined), whatever spelled it. Run with -DZOL_HANDED_OBJECTS=<a.o;b.o;...> -DNM=<nm>.
function(zol_check_handed_objects objects)
  list(JOIN ZOL_WINDOWS_WAYS "|" ways)
  string(REPLACE "EngineRun::" "EngineRun[^A-Za-z0-9_]" ways "${ways}")
  foreach(object IN LISTS objects)
    if(NOT object)
      continue()
    endif()
    execute_process(COMMAND ${NM} -C -u ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "nm could not read ${object}")
    endif()
    # A symbol of the compiler's about a class (its vtable, its typeinfo) counts as the class.
    string(REGEX MATCH "(^|\n)[ \t]*U ([A-Za-z ]+ for )?zol::(${ways})[^\n]*" found "\n${listing}\n")
    if(found)
      string(REGEX REPLACE "^\n[ \t]*U " "" found "${found}")
      message(FATAL_ERROR "${object} uses ${found}, a way of the windows to the run: an engine uses what it was "
                          "handed when the run made it (its items, its records, what the list shows of downloads)")
    endif()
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
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE ${source_dir} ${source_dir}/${folder}/*.cpp ${source_dir}/${folder}/*.h)
    list(SORT sources)
    foreach(source IN LISTS sources)
      zol_source_includes(${source_dir} ${source} includes)
      foreach(include IN LISTS includes)
        string(REPLACE "|" ";" include "${include}")
        list(GET include 0 spelling)
        list(GET include 1 header)
        if(NOT header MATCHES "^([a-z]+)/")
          continue()
        endif()
        set(other ${CMAKE_MATCH_1})
        if(NOT other IN_LIST folders)
          continue()
        endif()
        if(level_${other} GREATER level_${folder} AND NOT "${source} ${header}" IN_LIST ZOL_FOLDER_BACK_IMPORTS)
          zol_include_shown("${spelling}" "${header}" shown)
          message(FATAL_ERROR "${source} includes ${shown}: ${folder}/ sits below ${other}/ and includes nothing "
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
  # The include folders inside the source tree, from its root; the root alone unless the graph
  # names them.
  if(NOT ZOL_GRAPH_INCLUDE_DIRS)
    set(ZOL_GRAPH_INCLUDE_DIRS .)
  endif()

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
      zol_source_includes(${ZOL_GRAPH_SOURCE_DIR} ${source} includes)
      foreach(include IN LISTS includes)
        string(REPLACE "|" ";" include "${include}")
        list(GET include 0 spelling)
        list(GET include 1 header)
        if(NOT header)
          continue()
        endif()
        set(owner "${owner_${header}}")
        if(owner AND NOT owner IN_LIST reach_${lib})
          zol_include_shown("${spelling}" "${header}" shown)
          message(FATAL_ERROR "${source} (${lib}) includes ${shown} of ${owner}, which ${lib} does not link")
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
  zol_check_engines_handed(${ZOL_GRAPH_SOURCE_DIR})
  zol_check_folder_order(${ZOL_GRAPH_SOURCE_DIR})

  get_filename_component(dir ${graph_file} DIRECTORY)
  file(WRITE ${dir}/library-graph.txt "${text}")
endfunction()

if(DEFINED ZOL_HANDED_OBJECTS)
  zol_check_handed_objects("${ZOL_HANDED_OBJECTS}")
else()
  zol_check_library_graph(${ZOL_GRAPH_FILE})
endif()
