# Every layer is a static library made of the sources in its folder. Platform
# variants are picked by name: `*_posix.cpp` and the folders `posix/` and
# `console/` build on POSIX, `*_win32.cpp` and `win32/` on Windows (tests
# follow the same rule: `*_posix_test.cpp`, `*_win32_test.cpp`).

# Engine code (everything the installer stub links) is built without
# exceptions and RTTI; cli/ and pack/ use the whole standard library. The
# installer has one thread, so its statics need no guards (which would bring
# in the thread and exception support of the C++ run-time), and every
# function in a section of its own lets the stub's link drop what it never
# calls. (Data sections would move zero-filled globals into the file on PE.)
set(VZN_LEAN_FLAGS -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics
    -ffunction-sections)
# The shipped stub is linked with link-time optimisation (a tenth smaller).
# The engine's objects also keep their ordinary code, so that the vzn tool,
# which links the same libraries, links without it. Without a frame pointer
# the 32-bit code is a fortieth smaller (x86_64 has none anyway).
option(VZN_STUB_LTO "Link the installer stub with link-time optimisation" OFF)
if(VZN_STUB_LTO)
  list(APPEND VZN_LEAN_FLAGS -flto -ffat-lto-objects -fomit-frame-pointer)
endif()

function(vzn_platform_sources out dir)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(kept "")
  foreach(f IN LISTS all)
    file(RELATIVE_PATH rel "${dir}" "${f}")
    if(rel MATCHES "(^|/)(win32/|[^/]*_win32(_[^/]*)?\\.c(pp)?$)")
      if(WIN32)
        list(APPEND kept "${f}")
      endif()
    elseif(rel MATCHES "(^|/)(posix/|console/|[^/]*_posix(_[^/]*)?\\.c(pp)?$)")
      if(NOT WIN32)
        list(APPEND kept "${f}")
      endif()
    else()
      list(APPEND kept "${f}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# vzn_layer(NAME [LEAN] [DEPS lib...])
function(vzn_layer name)
  cmake_parse_arguments(L "LEAN" "" "DEPS" ${ARGN})
  vzn_platform_sources(srcs "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT srcs)
    # A layer that has only headers so far.
    add_library(vzn_${name} INTERFACE)
    target_include_directories(vzn_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(vzn_${name} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(vzn_${name} STATIC ${srcs})
  target_include_directories(vzn_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  if(L_DEPS)
    target_link_libraries(vzn_${name} PUBLIC ${L_DEPS})
  endif()
  if(L_LEAN)
    target_compile_options(vzn_${name} PRIVATE ${VZN_LEAN_FLAGS})
    vzn_stub_variant(${name} "${srcs}" "${L_DEPS}")
  endif()
endfunction()

# The installer stub is built for size. Where the build itself is for speed,
# the vzn tool's fast paths (several loops where one would do, chosen by
# __OPTIMIZE_SIZE__) would come along into the stub, which must stay small
# enough for the archive to begin within the reader's first 192 KiB; so the
# stub gets its own copy of each engine layer, compiled for size, named
# vzn_NAME_stub. Builds for size link the stub to the layers themselves.
function(vzn_stub_variant name srcs deps)
  if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
    add_library(vzn_${name}_stub ALIAS vzn_${name})
    return()
  endif()
  set(stub_deps "")
  foreach(dep IN LISTS deps)
    if(TARGET ${dep}_stub)
      list(APPEND stub_deps ${dep}_stub)
    else()
      list(APPEND stub_deps ${dep})
    endif()
  endforeach()
  add_library(vzn_${name}_stub STATIC EXCLUDE_FROM_ALL ${srcs})
  target_include_directories(vzn_${name}_stub PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(vzn_${name}_stub PUBLIC ${stub_deps})
  target_compile_options(vzn_${name}_stub PRIVATE ${VZN_LEAN_FLAGS} -Os)
endfunction()

# vzn_layer_link(NAME lib...): links a layer, and its stub copy if it has one
# of its own, to further libraries.
function(vzn_layer_link name)
  target_link_libraries(vzn_${name} PUBLIC ${ARGN})
  if(TARGET vzn_${name}_stub)
    get_target_property(aliased vzn_${name}_stub ALIASED_TARGET)
    if(NOT aliased)
      target_link_libraries(vzn_${name}_stub PUBLIC ${ARGN})
    endif()
  endif()
endfunction()

# vzn_test_suite(NAME SOURCES_DIR LIBS...): one test program per layer.
function(vzn_test_suite name)
  vzn_platform_sources(srcs "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_include_directories(${name}_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name}_tests PRIVATE ${ARGN} vzn_testing GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # Discovery would run every program under the emulator at build time.
    add_test(NAME ${name} COMMAND ${name}_tests)
  else()
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
