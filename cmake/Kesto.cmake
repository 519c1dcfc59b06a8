# Build helpers shared by every area folder.
#
#   kesto_library(<name> [AREA <label>] SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
#   kesto_test(<name> [AREA <label>] SOURCES ... [DEPENDS ...])
#   kesto_test_sources(<test> SOURCES ... [DEPENDS ...])
#   kesto_fuzzer(<name> SOURCES ... [DEPENDS ...] [INCLUDES <dir>...] [CORPUS <dir>] [PROGRAM <replayer>])
#   kesto_benchmark(<name> SOURCES ... [DEPENDS ...])
#   kesto_benchmark_sources(<benchmark> SOURCES ... [DEPENDS ...])
#   kesto_test_support(<name> SOURCES ... [DEPENDS ...])
#
# Include paths name their area: "mivrel/Archive.h", "Geometry/Shape.h",
# "AnimationCore/...", so the roots of the tree are on every include path.
#
# Build speed (scripts/build-times measures it):
#   KESTO_UNITY  compiles the sources of each target in batches of
#                KESTO_UNITY_BATCH_SIZE files (32 by default, so that a batch
#                parses the shared headers, and compiles the inline functions
#                they use, once for more files: two batches of 16 took a sixth
#                longer than one of 32). Test executables take
#                KESTO_TEST_UNITY_BATCH_SIZE (128), which compiles each in one
#                batch: the object tree's 93 test files compiled in 69 s as
#                one batch against 84 s as three, at about 2 GB); OFF compiles
#                every file on its own, for working on a single file.
#                File-local names (anonymous namespaces, statics, macros)
#                must therefore be unique within a target: a batch compiles
#                several files as one.
#   KESTO_PCH    precompiles GoogleTest and the standard library once for all
#                test executables, and the standard library once for all
#                libraries, once for the benchmarks and once for the fuzz
#                targets; the Qt front ends and their tests share two more,
#                which also hold the common Qt headers.
#   KESTO_LINKER links with the named linker (-fuse-ld=) when the compiler
#                can use it.
#   KESTO_TEST_OPTIMIZE  the optimisation level of test executables and of
#                fuzz targets replaying their corpus in optimised builds
#                (default -O0). Their code is mostly assertions, whose
#                optimisation at -O2 took over half of a cold build; what
#                they test is the libraries, which keep the build type's
#                level. With line tables only, -O0 compiles them about a tenth
#                faster than -Og and the whole suite runs no slower.
#                Empty: the build type's own level. Benchmarks keep it.
#   KESTO_UI_OPTIMIZE  the optimisation level of the front-end libraries
#                (kesto_library(... FRONT_END ...): panels, dialogs, controls,
#                the shell, the panel host and the Qt front) in optimised
#                builds (default -O1); a debug build keeps -O0. Their code
#                handles events and spends its run time in Qt, yet took about
#                a sixth of the product's compile time, most of it optimising:
#                at -O1 they compile about a sixth faster than at -O2 (their
#                largest batches a quarter). The document model, geometry,
#                the renderer and the stage's drawing keep the build type's
#                level, and so does the Properties panel, whose section models
#                walk every selected keyframe or object on each update (twice
#                the time at -O1). Empty: the build type's own level.
#   KESTO_DEBUG_INFO  the debug information of the libraries and programs in
#                builds whose flags carry it (RelWithDebInfo), Debug aside:
#                default -g1, file and line for backtraces and profiles, no
#                variables or types. Full -g took about 30 % of the compile
#                time, most of the link input and 27 GB of disk for a whole
#                build. Empty: the build type's own (-g).
#   KESTO_TEST_DEBUG_INFO  the same for tests, test helpers, fuzz targets and
#                benchmarks: default -g0, none. A failed check names its file
#                and line without it, and the line tables cost these targets,
#                which are unoptimised and emit every inline function they
#                use, about a tenth of their compile time (the libraries they
#                test keep theirs). -g1 gives them line tables; empty: as the
#                libraries.

option(KESTO_WERROR "Fail the build on a compiler warning" ON)
option(KESTO_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(KESTO_UNITY_BATCH_SIZE 32 CACHE STRING "Source files per unity batch")
set(KESTO_TEST_UNITY_BATCH_SIZE 128 CACHE STRING "Source files per unity batch of a test executable")
option(KESTO_PCH "Precompile the widely included system headers" ON)
set(KESTO_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation level of tests and corpus-replaying fuzz targets in optimised builds (empty: the build type's own)")
set(KESTO_UI_OPTIMIZE -O1 CACHE STRING "Optimisation level of the front-end libraries in optimised builds (empty: the build type's own)")
set(KESTO_DEBUG_INFO -g1 CACHE STRING "Debug information of libraries and programs in builds that carry it (empty: the build type's own)")
set(KESTO_TEST_DEBUG_INFO -g0 CACHE STRING "Debug information of tests, fuzz targets and benchmarks in builds that carry it (empty: as the libraries)")
set(KESTO_LINKER lld CACHE STRING "Linker passed to -fuse-ld= when it works (empty: the compiler's default)")

set(KESTO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(KESTO_WERROR)
  list(APPEND KESTO_WARNINGS -Werror)
endif()

# Compile options of test code: the build type's flags come first on the
# command line, so this level replaces theirs. A debug build keeps -O0.
set(KESTO_TEST_OPTIONS "")
if(KESTO_TEST_OPTIMIZE)
  set(KESTO_TEST_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:${KESTO_TEST_OPTIMIZE}>")
endif()
# Compile options of the front ends, placed the same way.
set(KESTO_UI_OPTIONS "")
if(KESTO_UI_OPTIMIZE)
  set(KESTO_UI_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:${KESTO_UI_OPTIMIZE}>")
endif()
# The debug information levels apply to the configurations whose flags ask for
# debug information (RelWithDebInfo by default), never to Debug, and never add
# debug information to a build configured without it.
set(_kesto_debug_configs "")
set(_kesto_configs ${CMAKE_CONFIGURATION_TYPES} ${CMAKE_BUILD_TYPE})
foreach(config IN LISTS _kesto_configs)
  string(TOUPPER "${config}" upper)
  if(NOT upper STREQUAL "DEBUG" AND " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}} " MATCHES " -g")
    list(APPEND _kesto_debug_configs "${config}")
  endif()
endforeach()
list(JOIN _kesto_debug_configs "," _kesto_debug_configs)
set(KESTO_BENCH_OPTIONS "")
if(_kesto_debug_configs AND KESTO_TEST_DEBUG_INFO)
  set(KESTO_BENCH_OPTIONS "$<$<CONFIG:${_kesto_debug_configs}>:${KESTO_TEST_DEBUG_INFO}>")
  list(APPEND KESTO_TEST_OPTIONS "${KESTO_BENCH_OPTIONS}")
endif()
if(_kesto_debug_configs AND KESTO_DEBUG_INFO)
  # Every target takes it; test code's own level comes later on its command line.
  add_compile_options("$<$<CONFIG:${_kesto_debug_configs}>:${KESTO_DEBUG_INFO}>")
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
  # Debian's valgrind (3.19) reads no DWARF 5, clang 14's default. The
  # version alone: -gdwarf-4 would also turn on full debug information after
  # the level chosen above (clang takes the last -g option for the level),
  # which made the libraries' -g1 a -g and cost a sixth of their compile time.
  add_compile_options(-fdebug-default-version=4)
endif()

set(CMAKE_UNITY_BUILD ${KESTO_UNITY})
if(KESTO_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes every file of a batch for a header and warns of each class that
  # uses a file-local type; the warning means nothing there.
  list(APPEND KESTO_WARNINGS $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KESTO_UNITY_BATCH_SIZE})

if(KESTO_LINKER)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${KESTO_LINKER}")
  check_cxx_source_compiles("int main() { return 0; }" KESTO_LINKER_WORKS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(KESTO_LINKER_WORKS)
    add_link_options("-fuse-ld=${KESTO_LINKER}")
  else()
    message(STATUS "Linker ${KESTO_LINKER} does not work here: using the compiler's default")
  endif()
endif()

# The type check of virtual calls is left out: the object tree and the
# library call the drawing document through its header (inline accessors and
# virtual operations) without linking it, and that check would make every
# such call need the document's type information.
if(KESTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KESTO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KESTO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
    -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz-coverage-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()

# Precompiled headers: kesto_pch_tests (GoogleTest and the standard library)
# serves every test executable, kesto_pch_fuzz (the standard library at the
# tests' optimisation level) every fuzz target replaying its corpus, and
# kesto_pch_bench (Google Benchmark and the standard library at the
# benchmarks' debug information level) every benchmark, kesto_pch_ui (the
# standard library at the front ends' level) every front end, and kesto_pch_std
# (the standard library) every other target of ours; each is compiled once and reused. A precompiled header only
# serves compilations of the same code model, optimisation and debug level, so
# targets that take -fPIC from what they link (Qt asks for it) take
# kesto_pch_qt (front ends) or kesto_pch_qttests (the same with the common Qt
# headers), any other target of theirs, fuzz target or benchmark among them goes
# without, and so do C sources.
set(KESTO_PCH_STD_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <functional> <map> <memory> <optional> <set> <sstream> <string> <string_view> <utility> <vector>)

set(KESTO_PCH_QT_HEADERS
  <QAction> <QApplication> <QDockWidget> <QImage> <QKeyEvent> <QLineEdit> <QMainWindow> <QMenu>
  <QMenuBar> <QMouseEvent> <QPainter> <QTimer> <QWidget>)

# ccache can cache compilations that use a precompiled header only when told
# to overlook the header's defines, time macros and fresh time stamps.
if(KESTO_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_kesto_ccache_env "${CMAKE_COMMAND}" -E env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_kesto_ccache_env} ${CMAKE_CXX_COMPILER_LAUNCHER})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang writes the time it was built into a precompiled header and checks
    # it on use, so a cached header, or a compilation using one, never matches.
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endif()

# Called once GoogleTest is found.
function(kesto_pch_targets)
  if(NOT KESTO_PCH)
    return()
  endif()
  set(empty "${CMAKE_BINARY_DIR}/kesto_pch.cpp")
  if(NOT EXISTS "${empty}")
    file(WRITE "${empty}" "// Compiled only to build the shared precompiled headers.\n")
  endif()
  add_library(kesto_pch_std OBJECT "${empty}")
  target_precompile_headers(kesto_pch_std PRIVATE ${KESTO_PCH_STD_HEADERS})
  # The front ends' own, at their optimisation level.
  if(KESTO_UI_OPTIONS)
    add_library(kesto_pch_ui OBJECT "${empty}")
    target_compile_options(kesto_pch_ui PRIVATE ${KESTO_UI_OPTIONS})
    target_precompile_headers(kesto_pch_ui PRIVATE ${KESTO_PCH_STD_HEADERS})
  endif()
  add_library(kesto_pch_tests OBJECT "${empty}")
  target_compile_options(kesto_pch_tests PRIVATE ${KESTO_TEST_OPTIONS})
  target_link_libraries(kesto_pch_tests PRIVATE GTest::gtest)
  target_precompile_headers(kesto_pch_tests PRIVATE <gtest/gtest.h> ${KESTO_PCH_STD_HEADERS})
  # A precompiled header serves compilations at its own optimisation level.
  if(KESTO_TEST_OPTIONS AND NOT KESTO_FUZZ)
    add_library(kesto_pch_fuzz OBJECT "${empty}")
    target_compile_options(kesto_pch_fuzz PRIVATE ${KESTO_TEST_OPTIONS})
    target_precompile_headers(kesto_pch_fuzz PRIVATE ${KESTO_PCH_STD_HEADERS})
  endif()
  # ... and at its own level of debug information, with Google Benchmark's
  # header, which every benchmark includes.
  if(KESTO_BENCHMARKS AND NOT KESTO_FUZZ)
    add_library(kesto_pch_bench OBJECT "${empty}")
    target_compile_options(kesto_pch_bench PRIVATE ${KESTO_BENCH_OPTIONS})
    target_link_libraries(kesto_pch_bench PRIVATE benchmark::benchmark)
    target_precompile_headers(kesto_pch_bench PRIVATE <benchmark/benchmark.h> ${KESTO_PCH_STD_HEADERS})
  endif()
  # The Qt front ends and their tests compile with -fPIC, as Qt asks: they take
  # precompiled headers of their own, which also hold the Qt headers they share;
  # the front ends' at their optimisation level.
  if(KESTO_UI)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    add_library(kesto_pch_qt OBJECT "${empty}")
    target_compile_options(kesto_pch_qt PRIVATE ${KESTO_UI_OPTIONS})
    target_link_libraries(kesto_pch_qt PRIVATE Qt6::Widgets)
    target_precompile_headers(kesto_pch_qt PRIVATE ${KESTO_PCH_STD_HEADERS} ${KESTO_PCH_QT_HEADERS})
    add_library(kesto_pch_qttests OBJECT "${empty}")
    target_compile_options(kesto_pch_qttests PRIVATE ${KESTO_TEST_OPTIONS})
    target_link_libraries(kesto_pch_qttests PRIVATE GTest::gtest Qt6::Widgets)
    target_precompile_headers(kesto_pch_qttests PRIVATE <gtest/gtest.h> ${KESTO_PCH_STD_HEADERS} ${KESTO_PCH_QT_HEADERS})
  endif()
endfunction()

# Whether <target>, or anything whose usage requirements it takes, compiles
# with -fPIC.
function(_kesto_takes_pic target out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  get_target_property(opts ${target} COMPILE_OPTIONS)
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(pic OR "${opts}" MATCHES "-fPIC")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  set(seen "")
  while(todo)
    list(POP_FRONT todo t)
    if(t MATCHES "^Qt[0-9]*::")
      # Qt's imported targets are seen only in the folders that find Qt.
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(t MATCHES "^\\$<|^::@" OR NOT TARGET "${t}" OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${t}")
    get_target_property(pic ${t} INTERFACE_POSITION_INDEPENDENT_CODE)
    get_target_property(opts ${t} INTERFACE_COMPILE_OPTIONS)
    if(pic OR "${opts}" MATCHES "-fPIC")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
endfunction()

function(_kesto_use_pch name kind)
  if(kind STREQUAL "ui" AND NOT KESTO_UI_OPTIONS)
    set(kind std)
  endif()
  if(NOT TARGET kesto_pch_${kind})
    return()
  endif()
  _kesto_takes_pic(${name} pic)
  if(pic)
    if(kind STREQUAL "ui" AND TARGET kesto_pch_qt)
      set(kind qt)
    elseif(kind STREQUAL "std" AND TARGET kesto_pch_qt AND NOT KESTO_UI_OPTIONS)
      set(kind qt)
    elseif(kind STREQUAL "tests" AND TARGET kesto_pch_qttests)
      set(kind qttests)
    else()
      return()
    endif()
  endif()
  get_target_property(sources ${name} SOURCES)
  get_target_property(dir ${name} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    set_source_files_properties(${sources} DIRECTORY "${dir}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  target_precompile_headers(${name} REUSE_FROM kesto_pch_${kind})
endfunction()

# Chooses the precompiled header once every target and link is known.
function(_kesto_pch name kind)
  if(KESTO_PCH)
    # The arguments of a deferred call are read when it runs: pass the values.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kesto_use_pch [[${name}]] [[${kind}]])")
  endif()
endfunction()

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

# scripts/build-times splits compile time by what a target is: each target
# of ours is listed with its kind (product, tests, fuzz, benchmarks).
set(KESTO_TARGET_KINDS "${CMAKE_BINARY_DIR}/kesto-target-kinds.tsv")
file(WRITE "${KESTO_TARGET_KINDS}" "")
function(_kesto_kind name kind)
  file(APPEND "${KESTO_TARGET_KINDS}" "${name}\t${kind}\n")
endfunction()

# FRONT_END: a library of panels, dialogs or controls (see KESTO_UI_OPTIMIZE);
# nothing that draws the stage or holds loops over a document's contents.
# OBJECT: the sources are compiled for the library that links this one (its
# objects go into that library's archive), for a part of a library kept in a
# folder of its own.
function(kesto_library name)
  cmake_parse_arguments(A "FRONT_END;OBJECT" "AREA" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(A_OBJECT)
    add_library(${name} OBJECT ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  _kesto_kind(${name} product)
  target_include_directories(${name} PUBLIC
    "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform" "${CMAKE_SOURCE_DIR}/authortool"
    "${CMAKE_SOURCE_DIR}/shared_code")
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPENDS} PRIVATE ${A_PRIVATE_DEPENDS})
  if(A_FRONT_END)
    target_compile_options(${name} PRIVATE ${KESTO_UI_OPTIONS})
    _kesto_pch(${name} ui)
  else()
    _kesto_pch(${name} std)
  endif()
endfunction()

function(kesto_test name)
  # LOCK: a resource the program's tests hold while they run (ctest runs no
  # two tests holding the same one at once). PROCESS_PER_CASE: each case
  # needs a process of its own; run whole, the program runs each as a child
  # (see testing/TestMain.cpp).
  cmake_parse_arguments(A "PROCESS_PER_CASE" "AREA;LOCK" "SOURCES;DEPENDS" ${ARGN})
  if(NOT A_AREA)
    _kesto_label(A_AREA)
  endif()
  add_executable(${name} ${A_SOURCES})
  _kesto_kind(${name} tests)
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${KESTO_TEST_UNITY_BATCH_SIZE}
    KESTO_TEST_PROGRAM TRUE)
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS} ${KESTO_TEST_OPTIONS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
    "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} kesto_test_main)
  if(A_PROCESS_PER_CASE)
    target_link_libraries(${name} PRIVATE kesto_test_process_per_case)
  endif()
  _kesto_pch(${name} tests)
  # The test main gives every case its own scratch folder (KESTO_TEST_ROOT) and
  # runs Qt offscreen; see testing/TestMain.cpp.
  set(_lock "")
  if(A_LOCK)
    set(_lock RESOURCE_LOCK "${A_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${A_AREA}" ${_lock})
endfunction()

# A listener that puts one store of the process back after every case
# (its source registers it with the test main): linked into every test
# program that reaches `OF`, directly or through other libraries (see
# cmake/TestPrograms.cmake). An object library, so that the registration
# is kept.
function(kesto_test_per_case name)
  cmake_parse_arguments(A "" "OF" "SOURCES" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCES})
  _kesto_kind(${name} tests)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
    "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS} ${KESTO_TEST_OPTIONS})
  target_link_libraries(${name} PUBLIC ${A_OF} GTest::gtest)
  set_property(GLOBAL APPEND PROPERTY KESTO_TEST_PER_CASE "${A_OF}:${name}")
endfunction()

# An area has one test executable (or a few, where tests need a process
# set up differently: Qt on screen, a toolkit of their own): each part of the
# area adds its tests to it here, so they share its unity batches and its one
# link, run in the same folder and keep the area's label. Every test still
# runs in a process of its own (see testing/TestMain.cpp).
function(_kesto_add_to kind name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  get_target_property(dir ${name} SOURCE_DIR)
  if(NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "${kind} ${name} is defined in ${dir}: add sources to it from that folder")
  endif()
  target_sources(${name} PRIVATE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPENDS})
endfunction()

function(kesto_test_sources name)
  _kesto_add_to(test ${name} ${ARGN})
endfunction()

# Helpers that several test, fuzz or benchmark targets of an area share,
# compiled once as a library of their own at the tests' optimisation level.
function(kesto_test_support name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  _kesto_kind(${name} tests)
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
    "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS} ${KESTO_TEST_OPTIONS})
  target_link_libraries(${name} PUBLIC ${A_DEPENDS})
  if(KESTO_TEST_OPTIONS AND NOT KESTO_FUZZ)
    _kesto_pch(${name} fuzz)
  elseif(NOT KESTO_TEST_OPTIONS)
    _kesto_pch(${name} std)
  endif()
endfunction()

# A fuzz target defines its entry with KESTO_FUZZ_TARGET(<name>) (see
# testing/FuzzTarget.h). With KESTO_FUZZ it is a libFuzzer binary of its own.
# Otherwise every fuzz target is compiled into one replaying program,
# kesto_fuzz_replay, whose first argument names the target; CTest replays each
# target's seed corpus through it as <name>.corpus, so every target keeps
# building and every seed keeps passing. One program compiles the targets in a
# few batches and links once, where a program each took 93 compiles and 91
# links. A fuzz target linking a library that takes Qt's -fPIC would take the
# whole program off the shared precompiled header: PROGRAM <name> compiles it
# into a replaying program of that name instead (created by the first target
# naming it), which replays its corpus the same way. DOCUMENT marks
# targets whose sources include the whole drawing document (SketchDoc.h): the
# program takes them last, after every other target's sources, so that they
# share one batch and the other batches go without the document's headers.
function(kesto_fuzzer name)
  cmake_parse_arguments(A "DOCUMENT" "CORPUS;AREA;PROGRAM" "SOURCES;DEPENDS;INCLUDES" ${ARGN})
  if(NOT A_AREA)
    _kesto_label(A_AREA)
  endif()
  set(includes "")
  foreach(dir IN LISTS A_INCLUDES)
    get_filename_component(dir "${dir}" ABSOLUTE)
    list(APPEND includes "${dir}")
  endforeach()
  if(KESTO_FUZZ)
    add_executable(${name} ${A_SOURCES})
    _kesto_kind(${name} fuzz)
    target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
      "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code" ${includes})
    target_link_libraries(${name} PRIVATE ${A_DEPENDS})
    _kesto_pch(${name} std)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  set(program kesto_fuzz_replay)
  if(A_PROGRAM)
    set(program ${A_PROGRAM})
  endif()
  if(NOT TARGET ${program})
    add_executable(${program})
    _kesto_kind(${program} fuzz)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/testing")
    target_compile_definitions(${program} PRIVATE KESTO_FUZZ_REPLAY)
    target_compile_options(${program} PRIVATE ${KESTO_WARNINGS} ${KESTO_TEST_OPTIONS})
    target_include_directories(${program} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
      "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
    target_link_libraries(${program} PRIVATE kesto_fuzz_main)
    if(KESTO_TEST_OPTIONS)
      _kesto_pch(${program} fuzz)
    else()
      _kesto_pch(${program} std)
    endif()
  endif()
  set(sources "")
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE)
    list(APPEND sources "${source}")
  endforeach()
  if(A_DOCUMENT)
    get_property(pending GLOBAL PROPERTY KESTO_FUZZ_DOCUMENT_SOURCES)
    if(NOT pending)
      cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kesto_fuzz_document_sources [[${program}]])")
    endif()
    set_property(GLOBAL APPEND PROPERTY KESTO_FUZZ_DOCUMENT_SOURCES ${sources})
  else()
    target_sources(${program} PRIVATE ${sources})
  endif()
  if(includes)
    # Folders only these sources search, which keeps them out of the batches.
    set_source_files_properties(${sources} TARGET_DIRECTORY ${program} PROPERTIES INCLUDE_DIRECTORIES "${includes}")
  endif()
  target_link_libraries(${program} PRIVATE ${A_DEPENDS})
  set_property(GLOBAL PROPERTY KESTO_FUZZ_PROGRAM_${name} ${program})
  if(A_CORPUS)
    kesto_fuzz_replay(${name}.corpus ${name} "${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS}")
  else()
    kesto_fuzz_replay(${name}.corpus ${name})
  endif()
  set_tests_properties(${name}.corpus PROPERTIES LABELS "${A_AREA};fuzz")
endfunction()

# Adds the sources of the DOCUMENT fuzz targets to the replaying program once
# every other source is in (see kesto_fuzzer).
function(_kesto_fuzz_document_sources program)
  get_property(sources GLOBAL PROPERTY KESTO_FUZZ_DOCUMENT_SOURCES)
  target_sources(${program} PRIVATE ${sources})
endfunction()

# A test replaying the given files, or every file below the given folders,
# through the fuzz target <fuzzer> (builds without KESTO_FUZZ).
function(kesto_fuzz_replay test fuzzer)
  get_property(program GLOBAL PROPERTY KESTO_FUZZ_PROGRAM_${fuzzer})
  if(NOT program)
    message(FATAL_ERROR "kesto_fuzz_replay: no fuzz target ${fuzzer}")
  endif()
  add_test(NAME ${test} COMMAND "$<TARGET_FILE:${program}>" ${fuzzer} ${ARGN})
endfunction()

function(kesto_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT KESTO_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kesto_kind(${name} benchmarks)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/platform"
    "${CMAKE_SOURCE_DIR}/authortool" "${CMAKE_SOURCE_DIR}/shared_code")
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_options(${name} PRIVATE ${KESTO_BENCH_OPTIONS})
  if(KESTO_FUZZ)
    _kesto_pch(${name} std)
  else()
    _kesto_pch(${name} bench)
  endif()
endfunction()

# The benchmarks of an area share one executable as its tests do; each is run
# on its own with --benchmark_filter.
function(kesto_benchmark_sources name)
  if(KESTO_BENCHMARKS)
    _kesto_add_to(benchmark ${name} ${ARGN})
  endif()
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

# A lower area asks the areas above it through procedures or interfaces
# those areas install as the program starts: the document through
# authortool/AppFramework/DocumentServices.h, the player manager its
# description files' reader through authortool/TestMovie/PlayerManager.h
# (PlayerManager::SetDescriptionReader), the stage view its tools through
# authortool/SketchView/ViewTools.h, the colour manager the tools through
# authortool/ColorManagement/manager/ColorManagerTools.h, the Properties
# panel the tools' side of it through authortool/TarvelPanels/TarvelPI.h,
# the panel host the debugger through ui/pellow/DebugSessionQuery.h, the
# document tabs the view commands through ui/workspace/DocumentTarvelPanel.h,
# the application and its main window the parts the start-up registers
# (shell/AppParts.h, shell/window/WindowParts.h). The object that installs
# them (kesto_DocumentServices, kesto_PlayerDescriptionsInstall,
# kesto_ViewToolsInstall, kesto_ColorManagerToolsInstall,
# kesto_ToolInspectors, kesto_DebuggerInstall, kesto_ViewCommandsInstall,
# kesto_startup_app, kesto_startup) is linked into every program that links
# the lower area, directly or through other libraries (kesto_link_installers).
function(_kesto_reaches target wanted out)
  get_property(known GLOBAL PROPERTY _kesto_reaches_${wanted}_${target} SET)
  if(known)
    get_property(result GLOBAL PROPERTY _kesto_reaches_${wanted}_${target})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # Taken as not reaching while it is walked, for link cycles.
  set_property(GLOBAL PROPERTY _kesto_reaches_${wanted}_${target} FALSE)
  set(result FALSE)
  if(target STREQUAL wanted)
    set(result TRUE)
  else()
    get_target_property(type ${target} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(d ${target} LINK_LIBRARIES)
      if(d)
        list(APPEND deps ${d})
      endif()
    endif()
    get_target_property(d ${target} INTERFACE_LINK_LIBRARIES)
    if(d)
      list(APPEND deps ${d})
    endif()
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(dep MATCHES "[$<>]" OR NOT TARGET ${dep})
        continue()
      endif()
      get_target_property(aliased ${dep} ALIASED_TARGET)
      if(aliased)
        set(dep ${aliased})
      endif()
      _kesto_reaches(${dep} ${wanted} r)
      if(r)
        set(result TRUE)
        break()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY _kesto_reaches_${wanted}_${target} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_kesto_all_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kesto_all_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Links the object `installer` into every program among `targets` that links
# `wanted`, directly or through other libraries.
function(_kesto_link_installer installer wanted targets)
  if(NOT TARGET ${installer} OR NOT TARGET ${wanted})
    return()
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      _kesto_reaches(${target} ${wanted} reaches)
      if(reaches)
        target_link_libraries(${target} PRIVATE ${installer})
      endif()
    endif()
  endforeach()
endfunction()

# Every installer with the library whose programs get it: the document's
# services into every program that links the document, the reader of player
# description files into every program that links the player manager
# (kesto_TestMovie), the view's tools into every program that links the
# view, the colour manager's tools into every program that links the colour
# manager, the tool inspectors into every program that links the Properties
# panel, the debugger's session state into every program that links the
# panel host, the view commands' target into every program that links the
# document tabs' base, the parts the areas above the shell register as the
# program starts (kestopro/startup) into every program that makes the
# application, and builds the main window.
function(kesto_link_installers)
  _kesto_all_targets("${CMAKE_SOURCE_DIR}" targets)
  _kesto_link_installer(kesto_DocumentServices kesto_AppFramework "${targets}")
  _kesto_link_installer(kesto_PlayerDescriptionsInstall kesto_TestMovie "${targets}")
  _kesto_link_installer(kesto_ViewToolsInstall kesto_SketchView "${targets}")
  _kesto_link_installer(kesto_ColorManagerToolsInstall kesto_ColorManager "${targets}")
  _kesto_link_installer(kesto_DebuggerInstall kesto_pellowhost "${targets}")
  _kesto_link_installer(kesto_ViewCommandsInstall kesto_documenttabbase "${targets}")
  _kesto_link_installer(kesto_ToolInspectors kesto_TarvelPanels "${targets}")
  _kesto_link_installer(kesto_startup_app kesto_shell "${targets}")
  _kesto_link_installer(kesto_startup kesto_shell_window "${targets}")
endfunction()
