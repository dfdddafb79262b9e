# The program's own build (cmake --build <dir> --target zol-tarnquill, what "make run" builds)
# runs the check of the walls: a small project made as the program is, with the real
# cmake/LibraryGraph.cmake, configures and builds, then one of its sources gains an include
# that runs back up the folders, spelled relatively, and the program's build must stop naming it.
#   cmake -DZOL_CMAKE=<source>/cmake -DWORK=<scratch folder> -DGENERATOR=<generator>
#         -DCXX=<compiler> -P ProgramBuildTest.cmake

cmake_minimum_required(VERSION 3.25)

set(tree ${WORK}/tree)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${tree}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(WallFixture LANGUAGES CXX)
set(BUILD_TESTING OFF)
# What cmake/EngineWall.cmake gives the top level: the Qt include folders, here stand-ins.
set(ZOL_QT_INCLUDE_ROOT \${CMAKE_SOURCE_DIR}/qt)
set(ZOL_ENGINE_QT_INCLUDE \${CMAKE_SOURCE_DIR}/qt-engine)
function(zol_engine_wall target)
endfunction()
function(zol_library name)
  add_library(\${name} STATIC \${ARGN})
  target_include_directories(\${name} PUBLIC \${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ZOL_LIBRARIES \${name})
endfunction()
zol_library(zol_engine app/Items.cpp app/Items.h retrieval/PageEngine.cpp retrieval/PageEngine.h)
set_property(TARGET zol_engine PROPERTY ZOL_ENGINE ON)
add_executable(zol-tarnquill program/main.cpp)
target_link_libraries(zol-tarnquill PRIVATE zol_engine)
include(${ZOL_CMAKE}/LibraryGraph.cmake)
")
file(WRITE ${tree}/qt/QtWidgets/QWidget "")
file(WRITE ${tree}/qt-engine/QtCore/QObject "")
file(WRITE ${tree}/app/Items.h "int items();\n")
file(WRITE ${tree}/app/Items.cpp "#include \"app/Items.h\"\nint items() { return 1; }\n")
file(WRITE ${tree}/retrieval/PageEngine.h "int pages();\n")
file(WRITE ${tree}/retrieval/PageEngine.cpp "#include \"retrieval/PageEngine.h\"\n\n#include \"app/Items.h\"\nint pages() { return items(); }\n")
file(WRITE ${tree}/program/main.cpp "int main() { return 0; }\n")

function(run what expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  if(expected STREQUAL "passes" AND NOT result EQUAL 0)
    message(FATAL_ERROR "${what} should pass; it gave ${result}: ${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
  set(result "${result}" PARENT_SCOPE)
endfunction()

run("The fixture's configure" passes
  ${CMAKE_COMMAND} -S ${tree} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX})
run("The fixture program's build" passes ${CMAKE_COMMAND} --build ${build} --target zol-tarnquill)

file(WRITE ${tree}/app/Items.cpp "#include \"app/Items.h\"\n\n#include \"../retrieval/PageEngine.h\"\nint items() { return 1; }\n")
run("" any ${CMAKE_COMMAND} --build ${build} --target zol-tarnquill)
string(FIND "${output}" "app/Items.cpp includes ../retrieval/PageEngine.h (retrieval/PageEngine.h): app/ sits below retrieval/" named)
if(result EQUAL 0 OR named EQUAL -1)
  message(FATAL_ERROR "app/Items.cpp including ../retrieval/PageEngine.h should stop the program's own build naming "
                      "both; it gave ${result}: ${output}")
endif()
