# The configure-time check keeps the engines from the windows and from the names of Qt Widgets,
# retrieval and downloads apart, and every folder from the folders above it, whatever an
# include's spelling, and the engines from the windows' ways to the run: for each case a source
# tree of one file (and the headers it may find) is checked with cmake/CheckLibraryGraph.cmake,
# which must stop naming the file and its include (or what it names), or pass. The ways are
# also read in the symbols that objects use: of scratch objects, which must be refused or pass,
# and of every object of retrieval/ and downloads/ of the build, which must pass.
#   cmake -DCHECK=cmake/CheckLibraryGraph.cmake -DWORK=<scratch folder> -DNM=<nm> -DCXX=<c++ compiler>
#         -DHANDED_OBJECTS=<a.o;b.o;...> -P EngineWallTest.cmake

cmake_minimum_required(VERSION 3.25)

# expected result | file | the line that includes | other files of the tree | include folders
# (lists joined by ",", the include folders the root alone when none are given)
set(cases
  "fails|retrieval/Fetch.cpp|#include \"ui/main/Main.h\""
  "fails|downloads/Queue.h|#include <ui/dialogs/Messenger.h>"
  "fails|app/Mood.cpp|  #  include \"ui/chrome/Canvas.h\""
  "fails|retrieval/deep/Inner.cpp|#include \"ui/dialogs/Permission.h\""
  # A list include in an engine file that is not on the short allowance list.
  "fails|prefs/Store.cpp|#include \"ui/chrome/ListBox.h\""
  # The application object is an engine's; the wiring of windows to engines is not.
  "fails|app/App.cpp|#include \"ui/main/Main.h\""
  "passes|program/RunProgram.cpp|#include \"ui/main/Main.h\""
  "passes|program/main.cpp|#include \"ui/main/Main.h\""
  # The preference store follows no window; the windows follow it.
  "fails|prefs/CacheBinding.cpp|#include \"ui/prefs/Settings.h\""
  "passes|ui/main/Main.cpp|#include \"ui/dialogs/Messenger.h\""
  "passes|retrieval/Fetch.cpp|#include \"app/Prompts.h\""
  # Retrieval and downloads include nothing of each other; the engines' start joins them.
  "fails|retrieval/Fetch.cpp|#include \"downloads/Sharing.h\""
  "fails|retrieval/deep/Inner.cpp|  #  include <downloads/CurlSetup.h>"
  "fails|downloads/Queue.h|#include \"retrieval/Processor.h\""
  "passes|program/EngineStart.cpp|#include \"downloads/Sharing.h\""
  "passes|downloads/Queue.cpp|#include \"app/Logins.h\""
  # No folder includes one above it: the data layer gets what it needs of the preferences and
  # of the engines handed in at start-up.
  "fails|app/App.cpp|#include \"downloads/Sharing.h\""
  "fails|app/EngineRun.h|#include \"retrieval/Sockets.h\""
  "fails|app/Dataflow.cpp|  #  include <prefs/Cache.h>"
  "fails|prefs/Store.cpp|#include \"retrieval/PageEngine.h\""
  "fails|platform/Paths.cpp|#include \"app/App.h\""
  "fails|formats/plist/Reader.cpp|#include \"app/Items.h\""
  "fails|ui/main/Main.cpp|#include \"program/AppWiring.h\""
  "passes|prefs/Store.cpp|#include \"app/Items.h\""
  "passes|retrieval/Fetch.cpp|#include \"prefs/Cache.h\""
  "passes|app/App.cpp|#include \"resources/EmbeddedArt.h\""
  "passes|formats/plist/Reader.cpp|#include \"platform/Files.h\""
  # An include is read where the compiler finds it: a relative spelling runs up just the same.
  "fails|app/App.cpp|#include \"../retrieval/PageEngine.h\""
  "fails|app/App.cpp|#include \"../retrieval/PageEngine.h\"|retrieval/PageEngine.h"
  "fails|app/deep/Inner.cpp|#include \"./../../ui/main/Main.h\""
  "fails|retrieval/Fetch.cpp|#include \"../downloads/Sharing.h\""
  "fails|prefs/Store.cpp|#include \"../prefs/../program/AppWiring.h\""
  "passes|app/App.cpp|#include \"../app/Items.h\""
  "passes|retrieval/Fetch.cpp|#include \"../app/Items.h\""
  # Beside the file first, then in each include folder.
  "passes|app/App.cpp|#include \"PageEngine.h\"|app/PageEngine.h,retrieval/PageEngine.h|.,retrieval"
  "fails|app/App.cpp|#include \"PageEngine.h\"|retrieval/PageEngine.h|.,retrieval"
  "fails|app/App.cpp|#include <PageEngine.h>|app/PageEngine.h,retrieval/PageEngine.h|.,retrieval"
  "passes|app/App.cpp|#include \"retrieval/Rules.h\"|app/retrieval/Rules.h"
  # Outside the tree is not the program's.
  "passes|app/App.cpp|#include <../retrieval/PageEngine.h>"
)

set(failures 0)
set(index 0)

# A fresh source tree for the next case: its folder in tree.
macro(new_case_tree)
  math(EXPR index "${index} + 1")
  set(tree ${WORK}/case-${index})
  file(REMOVE_RECURSE ${tree})
endmacro()

# Checks the case's tree against its library graph, whose lines (after its source folder) are
# the arguments: the check's result, and its output with every run of blanks one blank.
function(check_tree)
  set(graph "set(ZOL_GRAPH_SOURCE_DIR \"${tree}\")\n")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    string(APPEND graph "${ARGV${i}}")
  endforeach()
  file(WRITE ${tree}/library-graph.cmake "${graph}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DZOL_GRAPH_FILE=${tree}/library-graph.cmake -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

# Counts a case whose verdict went wrong: one that fails must stop the check with `said` in its
# output, one that passes must pass. `case` and `naming` say which case and what it should name.
macro(judge expected said case naming)
  if("${expected}" STREQUAL "fails")
    string(FIND "${output}" "${said}" named)
    if(result EQUAL 0 OR named EQUAL -1)
      message(SEND_ERROR "${case} should stop the check naming ${naming}; it gave ${result}: ${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT result EQUAL 0)
    message(SEND_ERROR "${case} should pass; it gave ${result}: ${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 expected)
  list(GET fields 1 source)
  list(GET fields 2 line)
  set(others "")
  set(include_dirs "")
  list(LENGTH fields count)
  if(count GREATER 3)
    list(GET fields 3 others)
    string(REPLACE "," ";" others "${others}")
  endif()
  if(count GREATER 4)
    list(GET fields 4 include_dirs)
    string(REPLACE "," ";" include_dirs "${include_dirs}")
  endif()
  new_case_tree()
  file(WRITE ${tree}/${source} "${line}\n")
  foreach(other IN LISTS others)
    file(WRITE ${tree}/${other} "")
  endforeach()
  check_tree(
    "set(ZOL_GRAPH_INCLUDE_DIRS \"${include_dirs}\")\n"
    "set(ZOL_GRAPH_LIBRARIES \"zol_program\")\n"
    "set(ZOL_GRAPH_zol_program_LINKS \"\")\n"
    "set(ZOL_GRAPH_zol_program_LEAF OFF)\n"
    "set(ZOL_GRAPH_zol_program_FILES \"${source}\")\n")
  string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
  if(expected STREQUAL "fails")
    # Named as spelled, with where it lands when that differs.
    string(FIND "${output}" "${source} includes ${header}:" named)
    string(FIND "${output}" "${source} includes ${header} (" named_resolved)
    if(result EQUAL 0 OR (named EQUAL -1 AND named_resolved EQUAL -1))
      message(SEND_ERROR "${source} including ${header} should stop the check naming both; it gave ${result}: ${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT result EQUAL 0)
    message(SEND_ERROR "${source} including ${header} should pass; it gave ${result}: ${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# A class of Qt Widgets named in a library of the engines, or in a library it links, where Qt
# Core's bare declaration of the name would let it compile: stops the check naming the file,
# its library and the class. Comments and strings do not count; the windows name them freely.
# expected result | library of the file | file | its text (";" written "@")
set(names
  "fails|zol_engine|app/Hold.h|class QWidget@\nvoid hold(QWidget* window)@"
  "fails|zol_engine|prefs/Look.cpp|  auto* box = qobject_cast<QDialog*>(object)@"
  "fails|zol_leaf|formats/plist/Record.h|class QLineEdit@"
  "passes|zol_engine|app/Hold.h|// the main window (a QWidget) follows the store\nconst char* kind = \"QWidget\"@"
  "passes|zol_engine|app/Hold.h|QWidgetList none()@"
  # A character literal's quote opens no string that would hide the rest of the line.
  "fails|zol_engine|app/Quote.cpp|bool quoted(char c, void* w) { return c == '\"' && static_cast<QWidget*>(w) && kind != \"\"@ }"
  "fails|zol_engine|app/Quote.cpp|bool quoted(char c, void* w) { return c == '\\\"' && static_cast<QWidget*>(w) && kind != \"\"@ }"
  "passes|zol_engine|app/Quote.cpp|const char* kind = c == '\"' ? \"QWidget\" : \"\"@"
  "passes|zol_windows|ui/main/Shown.cpp|class QWidget@"
)
foreach(entry IN LISTS names)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 expected)
  list(GET fields 1 lib)
  list(GET fields 2 source)
  list(GET fields 3 text)
  string(REPLACE "\\n" "\n" text "${text}")
  string(REPLACE "@" ";" text "${text}")
  new_case_tree()
  file(WRITE ${tree}/${source} "${text}\n")
  check_tree(
    "set(ZOL_GRAPH_WIDGETS_CLASSES \"QDialog;QLineEdit;QWidget\")\n"
    "set(ZOL_GRAPH_LIBRARIES \"zol_leaf;zol_engine;zol_windows\")\n"
    "set(ZOL_GRAPH_zol_leaf_LINKS \"\")\n"
    "set(ZOL_GRAPH_zol_engine_LINKS \"zol_leaf\")\n"
    "set(ZOL_GRAPH_zol_engine_ENGINE ON)\n"
    "set(ZOL_GRAPH_zol_windows_LINKS \"zol_engine\")\n"
    "set(ZOL_GRAPH_${lib}_FILES \"${source}\")\n")
  string(REPLACE "\n" " " shown "${text}")
  string(REGEX MATCH "Q[A-Za-z]+" class "${text}")
  judge(${expected} "${source} (${lib}) names ${class}, a class of Qt Widgets"
    "${source} of ${lib} with \"${shown}\"" "${class}")
endforeach()

# The engines use what they were handed: a way of the windows to the run named in retrieval/ or
# downloads/, in code or in a comment, stops the check naming the file and the way; the windows
# and the data layer use them freely, and the engines' other calls pass.
# expected result | file | its line (";" written "@") | the way named ("-" for none)
set(ways
  "fails|retrieval/Fetch.cpp|  Dataflow::Handshelf().clear()@|Dataflow::"
  "fails|downloads/deep/Queue.h|// sets Progress::Boostrow() as it goes|Progress::"
  "fails|downloads/Queue.cpp|  Manager::UpdateEntry(shelf, {})@|Manager::UpdateEntry"
  "fails|retrieval/Fetch.cpp|ItemRun& run = Manager::items()@|Manager::items"
  "fails|retrieval/Fetch.cpp|if (EngineRun::exists()) return@|EngineRun::"
  # Every spelling: blanks and line breaks around "::", a namespace of ways opened by a
  # using-directive, an alias or reopened, the run's class in an alias or a parameter.
  "fails|retrieval/Fetch.cpp|  Dataflow ::SetModifyflag(true)@|Dataflow::"
  "fails|downloads/Queue.cpp|  zol::Manager\n      :: items().Find(shelf)@|Manager::items"
  "fails|retrieval/Fetch.cpp|using namespace Dataflow@\nvoid note() { SetModifyflag(true)@ }|using namespace Dataflow"
  "fails|retrieval/Fetch.cpp|using namespace ::zol :: Progress@|using namespace ::zol::Progress"
  "fails|downloads/Queue.cpp|namespace Stored = zol::Dataflow@\nvoid note() { Stored::SetModifyflag(true)@ }|namespace Stored = zol::Dataflow"
  "fails|downloads/Queue.cpp|namespace zol::Progress {\nbool shown() { return HoldsDownloads()@ }\n}|namespace zol::Progress"
  "fails|downloads/Queue.cpp|using namespace zol::Manager@\nvoid write() { WriteWaitingEntries()@ }|using namespace zol::Manager"
  "fails|downloads/Queue.cpp|namespace Writes = Manager@|namespace Writes = Manager"
  "fails|retrieval/Fetch.cpp|using Run = EngineRun@|EngineRun"
  "fails|retrieval/Fetch.cpp|void start(EngineRun& run) { run.Pages()@ }|EngineRun"
  "passes|downloads/Cookies.cpp|namespace zol::Manager {\nQString CookiesFor(const QString& host)@\n}|-"
  "passes|downloads/Curl.cpp|#include \"app/Progress.h\"\nvoid show(ProgressShows& shows) { shows.SetHoldsDownloads(true)@ }|-"
  "passes|retrieval/Fetch.cpp|  pages.Data().NoteHandle(handle, shelf)@|-"
  "passes|downloads/Queue.cpp|  Manager::MaxError(2023, false)@|-"
  "passes|downloads/Queue.cpp|  engine.Data().UpdateEntry(shelf, {})@|-"
  "passes|ui/main/Main.cpp|  Dataflow::NoteBrokenHandle(handle, table, column)@|-"
  "passes|app/RowView.cpp|  Dataflow::SetDBRecord(found ? *found : RecordSet())@|-"
)
foreach(entry IN LISTS ways)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 expected)
  list(GET fields 1 source)
  list(GET fields 2 line)
  list(GET fields 3 way)
  string(REPLACE "@" ";" line "${line}")
  new_case_tree()
  file(WRITE ${tree}/${source} "${line}\n")
  check_tree(
    "set(ZOL_GRAPH_LIBRARIES \"zol_engine\")\n"
    "set(ZOL_GRAPH_zol_engine_LINKS \"\")\n"
    "set(ZOL_GRAPH_zol_engine_FILES \"${source}\")\n")
  judge(${expected} "${source} names ${way}, a way of the windows to the run" "${source} with \"${line}\"" "${way}")
endforeach()

# What no spelling shows, the objects do: a way reached through a macro, or called unqualified
# inside its own namespace, compiled, stops the check naming the object and the symbol it uses;
# a call of the engines' own passes.
# expected result | the scratch source (";" written "@") | the symbol named ("-" for none)
set(symbols
  "fails|namespace zol::Dataflow { void SetModifyflag(bool)@ }\n#define STORE(name) zol::Data##flow::name\nvoid note() { STORE(SetModifyflag)(true)@ }|zol::Dataflow::SetModifyflag(bool)"
  "fails|namespace zol { struct ItemRun { int Count()@ }@ namespace Manager { ItemRun& items()@ int counted() { return items().Count()@ } } }|zol::Manager::items()"
  "fails|namespace zol { class PageEngine@ PageEngine& RunPages()@ }\n#define PAGES zol::Run##Pages\nvoid* start() { return &PAGES()@ }|zol::RunPages()"
  "fails|namespace zol { struct EngineRun { static EngineRun& get()@ }@ }\n#define RUN(x) zol::Engine##x\nvoid* run() { return &RUN(Run)::get()@ }|zol::EngineRun::get()"
  "passes|namespace zol::Manager { int MaxError(int)@ void UpdateEntry(int)@ int failed() { return MaxError(1)@ } }|-"
)
foreach(entry IN LISTS symbols)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 expected)
  list(GET fields 1 text)
  list(GET fields 2 symbol)
  string(REPLACE "@" ";" text "${text}")
  new_case_tree()
  file(WRITE ${tree}/Scratch.cpp "${text}\n")
  execute_process(COMMAND ${CXX} -std=c++20 -c ${tree}/Scratch.cpp -o ${tree}/Scratch.cpp.o
    RESULT_VARIABLE result ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The scratch object could not be compiled: ${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DZOL_HANDED_OBJECTS=${tree}/Scratch.cpp.o -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  string(REPLACE "\n" " " shown "${text}")
  judge(${expected} "${tree}/Scratch.cpp.o uses ${symbol}, a way of the windows to the run"
    "An object of \"${shown}\"" "${symbol}")
endforeach()

# The objects of retrieval/ and downloads/ themselves use no way of the windows.
if(NOT HANDED_OBJECTS)
  message(FATAL_ERROR "No objects of retrieval/ and downloads/ were given (-DHANDED_OBJECTS)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} "-DZOL_HANDED_OBJECTS=${HANDED_OBJECTS}" -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(SEND_ERROR "An engine's object uses a way of the windows to the run: ${output}")
  math(EXPR failures "${failures} + 1")
endif()

# A header of a library the file's own does not link, however it is spelled, stops the check
# naming the file, its library, the include and the header's library.
# expected result | file, of zol_leaf | the line that includes
set(unlinked
  "fails|formats/plist/Record.cpp|#include \"app/Items.h\""
  "fails|formats/plist/Record.cpp|#include \"../../app/Items.h\""
  "passes|formats/plist/Record.cpp|#include \"Record.h\""
)
foreach(entry IN LISTS unlinked)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 expected)
  list(GET fields 1 source)
  list(GET fields 2 line)
  new_case_tree()
  file(WRITE ${tree}/${source} "${line}\n")
  file(WRITE ${tree}/formats/plist/Record.h "")
  file(WRITE ${tree}/app/Items.h "")
  check_tree(
    "set(ZOL_GRAPH_LIBRARIES \"zol_leaf;zol_engine\")\n"
    "set(ZOL_GRAPH_zol_leaf_LINKS \"\")\n"
    "set(ZOL_GRAPH_zol_leaf_LEAF ON)\n"
    "set(ZOL_GRAPH_zol_leaf_FILES \"${source};formats/plist/Record.h\")\n"
    "set(ZOL_GRAPH_zol_engine_LINKS \"zol_leaf\")\n"
    "set(ZOL_GRAPH_zol_engine_FILES \"app/Items.h\")\n")
  string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
  if(expected STREQUAL "fails")
    string(FIND "${output}" "${source} (zol_leaf) includes ${header}" named)
    string(FIND "${output}" "of zol_engine, which zol_leaf does not link" owner)
    if(result EQUAL 0 OR named EQUAL -1 OR owner EQUAL -1)
      message(SEND_ERROR "${source} including ${header} should stop the check naming both libraries; it gave ${result}: ${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT result EQUAL 0)
    message(SEND_ERROR "${source} including ${header} should pass; it gave ${result}: ${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the engine wall's cases went wrong")
endif()
