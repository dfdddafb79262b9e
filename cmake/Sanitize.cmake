# ZOL_SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, as the fuzzers): a read past a buffer, a use after free or undefined behaviour ends
# the program with its stack. `make test-sanitized` runs the whole suite so, in build-sanitized.
option(ZOL_SANITIZE "Build every target with AddressSanitizer and UndefinedBehaviorSanitizer (needs clang)" OFF)

if(ZOL_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZOL_SANITIZE needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(ZOL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${ZOL_SANITIZE_FLAGS})
  add_link_options(${ZOL_SANITIZE_FLAGS})
endif()

# Every executable carries the sanitizers' options itself, so that a test behaves the same under
# ctest, in the build's test discovery and when run by hand. Called once all targets exist.
function(zol_sanitizer_defaults)
  if(NOT ZOL_SANITIZE)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
      endif()
    endforeach()
  endwhile()
endfunction()
