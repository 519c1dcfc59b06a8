# The XML event writer and reader of the library (the writer table of
# interface 6 and the parse and writer words of interface 4).
find_package(PkgConfig REQUIRED)
pkg_check_modules(WADREL_LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_sources(wadrel PRIVATE
  events/WadrelEventDescs.cpp
  events/WadrelXmlText.cpp
  events/WadrelXmlWriter.cpp
  events/WadrelJSXWriter.cpp
  events/WadrelXmlReader.cpp
  events/WadrelEventEntries.cpp
  events/WadrelPrivAttrs.cpp
  events/WadrelVeldspar.cpp
  events/WadrelVeldsparEntries.cpp)
target_include_directories(wadrel PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(wadrel PRIVATE PkgConfig::WADREL_LIBXML2)

kesto_test(wadrel_tests
  SOURCES tests/events/WadrelEventRoundTripTest.cpp tests/events/WadrelEventReaderTest.cpp
  DEPENDS wadrel)
target_include_directories(wadrel_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")

kesto_fuzzer(wadrel_events_fuzzer
  SOURCES fuzz/events/WadrelEventReaderFuzzer.cpp
  DEPENDS wadrel
  INCLUDES "${CMAKE_CURRENT_SOURCE_DIR}"
  CORPUS fuzz/events/corpus)

kesto_benchmark(wadrel_events_bench
  SOURCES bench/events/WadrelEventBench.cpp
  DEPENDS wadrel PkgConfig::WADREL_LIBXML2)
