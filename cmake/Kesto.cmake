# Build helpers shared by every area folder.
#
#   kesto_library(<name> [AREA <label>] SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
#   kesto_test(<name> [AREA <label>] SOURCES ... [DEPENDS ...])
#   kesto_fuzzer(<name> SOURCES ... [DEPENDS ...] [CORPUS <dir>])
#   kesto_benchmark(<name> SOURCES ... [DEPENDS ...])
#
# Include paths name their area: "mivrel/Archive.h", "Geometry/Shape.h",
# "AnimationCore/...", so the roots of the tree are on every include path.

option(KESTO_WERROR "Fail the build on a compiler warning" ON)
set(KESTO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(KESTO_WERROR)
  list(APPEND KESTO_WARNINGS -Werror)
endif()

if(KESTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KESTO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KESTO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(_kesto_label out)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" ";" parts "${rel}")
  list(LENGTH parts n)
  # platform/mivrel -> mivrel; authortool/Geometry -> Geometry; shared_code/AnimationCore -> AnimationCore
  if(n GREATER 1)
    list(GET parts 1 label)
  else()
    list(GET parts 0 label)
  endif()
  set(${out} "${label}" PARENT_SCOPE)
endfunction()

function(kesto_library name)
  cmake_parse_arguments(A "" "AREA" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC
    "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform" "${CMAKE_SOURCE_DIR}/authortool"
    "${CMAKE_SOURCE_DIR}/shared_code")
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPENDS} PRIVATE ${A_PRIVATE_DEPENDS})
endfunction()

function(kesto_test name)
  cmake_parse_arguments(A "" "AREA" "SOURCES;DEPENDS" ${ARGN})
  if(NOT A_AREA)
    _kesto_label(A_AREA)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
    "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} kesto_test_main)
  # The test main gives every case its own scratch folder (KESTO_TEST_ROOT) and
  # runs Qt offscreen; see testing/TestMain.cpp.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${A_AREA}")
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With KESTO_FUZZ it is a libFuzzer
# binary; otherwise it links a small driver and CTest replays its seed corpus, so
# every target keeps building and every seed keeps passing.
function(kesto_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;AREA" "SOURCES;DEPENDS" ${ARGN})
  if(NOT A_AREA)
    _kesto_label(A_AREA)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
    "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
  target_link_libraries(${name} PRIVATE ${A_DEPENDS})
  if(KESTO_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE kesto_fuzz_main)
    if(A_CORPUS)
      add_test(NAME ${name}.corpus COMMAND ${name} "${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS}")
    else()
      add_test(NAME ${name}.corpus COMMAND ${name})
    endif()
    set_tests_properties(${name}.corpus PROPERTIES LABELS "${A_AREA};fuzz")
  endif()
endfunction()

function(kesto_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT KESTO_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
    "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Adds every folder below the given roots that holds a CMakeLists.txt and whose
# parents (below the root) hold none: a parent that has one adds its own children.
function(kesto_add_areas)
  foreach(root ${ARGN})
    if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${root}")
      continue()
    endif()
    if(EXISTS "${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt")
      add_subdirectory(${root})
      continue()
    endif()
    file(GLOB_RECURSE lists RELATIVE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt")
    list(SORT lists)
    set(added "")
    foreach(f ${lists})
      get_filename_component(dir "${f}" DIRECTORY)
      set(covered FALSE)
      foreach(a ${added})
        string(FIND "${dir}/" "${a}/" pos)
        if(pos EQUAL 0)
          set(covered TRUE)
        endif()
      endforeach()
      if(NOT covered)
        add_subdirectory(${dir})
        list(APPEND added "${dir}")
      endif()
    endforeach()
  endforeach()
endfunction()
