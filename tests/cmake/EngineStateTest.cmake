# No engine keeps state in static storage: what a run keeps belongs to the run (app/EngineRun.h,
# platform/RunState.h), which ends before the application object. Every data symbol of the
# engine libraries' objects (nm types b B d D: namespace-scope and function-local statics,
# whether const or not; u V: what a header defines for every file that uses it, an inline
# variable, a static inside an inline function or a static inline member) must be on the short
# list below, each with its reason; guard variables, type information, virtual tables and Qt's
# meta-object data are the compiler's own, and what the headers of Qt and the C++ library
# define for every file is theirs.
#   cmake -DNM=<nm> -DCXX=<c++ compiler> -DWORK=<scratch folder> -DARCHIVES=<a;b;...>
#         -P EngineStateTest.cmake
# First a scratch object with new variables, in its file and in a header, must be refused, so a
# check that sees nothing fails.

cmake_minimum_required(VERSION 3.25)

# object | symbol, as nm -C shows it | why it may stay
set(allowed
  # The holders of the run and of the program's one object.
  "EngineRun.cpp.o|zol::(anonymous namespace)::instance|the engine run's holder itself"
  "RunState.cpp.o|zol::platform::(anonymous namespace)::kept|the holder of what the modules keep for a run"
  "App.cpp.o|zol::(anonymous namespace)::instance()::app|the application object's holder, emptied by the run's reset"
  "RowView.cpp.o|zol::(anonymous namespace)::instance()::view|the windowless view's holder, emptied by the run's reset"
  "Cache.cpp.o|zol::Cache::(anonymous namespace)::current|the preference store's run holder, emptied by the run's reset"
  # Wiring handed in once at start: function pointers and hooks, no state of a run.
  "EngineRun.cpp.o|zol::(anonymous namespace)::handlers()::h|the engines' timer actions, function pointers set at start"
  "Preferences.cpp.o|zol::Preferences::(anonymous namespace)::reader()::r|the preference store's readers, function pointers set at start"
  "Logins.cpp.o|zol::Downloads::(anonymous namespace)::keeper()::where|where the run keeps the held log-ins, a function pointer set at start"
  "MainView.cpp.o|zol::(anonymous namespace)::hooks()::h|the main view's hooks, registered by the window layer at start"
  "Prompts.cpp.o|zol::Prompts::(anonymous namespace)::registered()::window|the prompts seam's window side, registered at start"
  "Browser.cpp.o|zol::platform::urlOpener()::opener|how an address is opened, which tests replace"
  "Restart.cpp.o|zol::platform::restart()::current|how the program restarts and ends itself, which tests replace"
  "Paths.cpp.o|zol::platform::(anonymous namespace)::resourcesOverride()::path|the bundle a test chooses before a run starts"
  # The process's own runtime, below any run.
  "Fiber.cpp.o|zol::(anonymous namespace)::s_current|the cooperative threads' runtime: the fiber on the stack"
  "Fiber.cpp.o|zol::(anonymous namespace)::s_mainStackWaits|the cooperative threads' runtime: waits asked for on the main stack, for the tests"
  "Fiber.cpp.o|zol::(anonymous namespace)::spareStacks()::spare|the cooperative threads' runtime: stacks kept for reuse"
  "Database.cpp.o|zol::(anonymous namespace)::configureLibrary()::result|SQLite's process-wide set-up, done once"
  "EndSignals.cpp.o|zol::platform::(anonymous namespace)::s_pair|the signal handler's pipe, process-wide by nature"
  "DNSLookup.cpp.o|zol::(anonymous namespace)::s_resolver|the system resolver's places, taken while its threads work, which outlive every run, and the look-ups in line for them, each leaving as it ends"
  "RtfState.cpp.o|zol::(anonymous namespace)::converterFrom(int)::converters|iconv converters, made once for the process"
  "RtfFont.cpp.o|zol::(anonymous namespace)::fontList()::list|the installed fonts' source, handed in at start"
  # Constants: tables and texts that never change and own no Qt object.
  "App.cpp.o|zol::App::CheckTree()::kRepairs|constant table"
  "Cache.cpp.o|zol::Cache::(anonymous namespace)::kEntries|constant table"
  "Cache.cpp.o|zol::Cache::(anonymous namespace)::kRanges|constant table"
  "CacheFile.cpp.o|zol::Cache::kNull|constant text"
  "Charsets.cpp.o|zol::http::(anonymous namespace)::kDecoders|constant table"
  "Charsets.cpp.o|zol::http::(anonymous namespace)::kLabels|constant table"
  "CurlSetup.cpp.o|zol::Downloads::kIconAttribute|constant text"
  "Database.cpp.o|zol::isCategoryTable(QString const&)::prefix|constant text"
  "Errors.cpp.o|zol::Manager::HTTPCodes(int)::texts|constant table"
  "Clipboard.cpp.o|zol::platform::(anonymous namespace)::kForms|constant table"
  "Fonts.cpp.o|zol::platform::(anonymous namespace)::kFaces|constant table"
  "HtmlEntities.cpp.o|zol::http::IsLegacyEntity(QByteArrayView)::kLegacy|constant table"
  "HtmlEntities.cpp.o|zol::http::(anonymous namespace)::kEntities|constant table"
  "HttpAnswer.cpp.o|zol::http::(anonymous namespace)::kCRLF|constant text"
  "HttpAnswer.cpp.o|zol::http::(anonymous namespace)::kCRLF2|constant text"
  "HttpAnswer.cpp.o|zol::http::GetStatus(QByteArrayView, int, bool&)::kCodes|constant table"
  "MessageTable.cpp.o|zol::Messenger::kError|constant text"
  "PageAnalysis.cpp.o|zol::(anonymous namespace)::kReferences|constant table"
  "Unfinished.cpp.o|zol::Unfinished::kEnded|constant text"
  "Browser.cpp.o|zol::platform::BrowserAddress(QString const&)::scheme|constant pattern"
  "plistDict.cpp.o|zol::(anonymous namespace)::kArrayType|constant text"
  "plistDict.cpp.o|zol::(anonymous namespace)::kBooleanType|constant text"
  "plistDict.cpp.o|zol::(anonymous namespace)::kDataType|constant text"
  "plistDict.cpp.o|zol::(anonymous namespace)::kDictType|constant text"
  "plistDictValues.cpp.o|zol::(anonymous namespace)::kDateType|constant text"
  "RtfFont.cpp.o|zol::(anonymous namespace)::kFamilies|constant table"
  "RtfEditField.cpp.o|zol::RtfEditField::kMaxShownSize|constant number"
  "RtfDispatch.cpp.o|zol::(anonymous namespace)::vocabulary()::words|constant table"
)

set(allowed_keys "")
foreach(entry IN LISTS allowed)
  string(REGEX MATCH "^([^|]+)\\|([^|]+)\\|(.+)$" whole "${entry}")
  if(NOT whole)
    message(FATAL_ERROR "An allowed entry needs an object, a symbol and a reason: ${entry}")
  endif()
  list(APPEND allowed_keys "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
endforeach()

# The data symbols of some objects or archives that are not allowed, one "object symbol" a line.
function(unlisted_statics files out)
  set(found "")
  foreach(file IN LISTS files)
    if(NOT file)
      continue()
    endif()
    execute_process(COMMAND ${NM} -C -A ${file} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "nm could not read ${file}")
    endif()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # archive:object:address type name (an object file alone: file:address type name); llvm-nm puts a
      # space after the colon
      if(NOT line MATCHES "^(.*): ?[0-9a-f]+ ([bBdDuV]) (.+)$")
        continue()
      endif()
      set(where "${CMAKE_MATCH_1}")
      set(type "${CMAKE_MATCH_2}")
      set(name "${CMAKE_MATCH_3}")
      # A header's definitions outside the program's namespace are Qt's and the C++ library's.
      if(type MATCHES "[uV]" AND NOT name MATCHES "^zol::")
        continue()
      endif()
      string(REGEX REPLACE "^.*:" "" where "${where}")
      get_filename_component(where "${where}" NAME)
      if(name MATCHES "^(guard variable|typeinfo|vtable|construction vtable|VTT) "
         OR name MATCHES "qt_meta_|staticMetaObject|^_*(asan|odr_asan|sancov|ubsan)"
         # clang's own: sanitizer source places, constant arrays of initializer lists
         OR name MATCHES "^(__unnamed_[0-9]+|constinit(\\.[0-9]+)?)$")
        continue()
      endif()
      if(NOT "${where} ${name}" IN_LIST allowed_keys)
        list(APPEND found "${where} ${name}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The check must see a variable added to an engine file, and one that a header it includes
# defines.
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/Added.h
  "namespace zol {\n"
  "inline int shared = 0;\n"
  "inline int& kept() { static int value = 0; return value; }\n"
  "struct Holder { static inline int member = 0; };\n"
  "}\n")
file(WRITE ${WORK}/Added.cpp
  "#include \"Added.h\"\n"
  "namespace zol { int counter = 0; namespace { int hidden; } int* seen() { return &hidden; }\n"
  "int used() { return ++shared + ++kept() + ++Holder::member; } }\n")
execute_process(COMMAND ${CXX} -std=c++20 -c ${WORK}/Added.cpp -o ${WORK}/Added.cpp.o RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The scratch object could not be compiled")
endif()
unlisted_statics(${WORK}/Added.cpp.o scratch)
foreach(expected "zol::counter" "zol::(anonymous namespace)::hidden" "zol::shared" "zol::kept()::value"
                 "zol::Holder::member")
  if(NOT "Added.cpp.o ${expected}" IN_LIST scratch)
    message(FATAL_ERROR "The check missed ${expected} of a scratch object: ${scratch}")
  endif()
endforeach()

unlisted_statics("${ARCHIVES}" found)
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "Engine state in static storage (move it into the run, or list a constant "
    "with its reason in tests/cmake/EngineStateTest.cmake):\n  ${shown}")
endif()
message(STATUS "No engine state in static storage")
