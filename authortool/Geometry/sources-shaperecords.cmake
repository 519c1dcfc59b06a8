# Shape records of the binary document format and shape elements of the XML
# document folder (written through the format library's handler interface,
# whose value records are header-only).
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShapeRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeXKS.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeMergeContext.cpp
)
# The shape elements report the writer's answers through the format library;
# builds of a few areas (KESTO_ONLY) that leave it out get it here.
if(KESTO_ONLY AND NOT TARGET wadrel AND NOT "platform/wadrel" IN_LIST KESTO_ONLY)
  add_subdirectory(${CMAKE_SOURCE_DIR}/platform/wadrel ${CMAKE_BINARY_DIR}/platform/wadrel)
endif()
target_link_libraries(kesto_Geometry PUBLIC wadrel)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/ShapeRecordsTests.cpp
    tests/ShapeMergeContextTests.cpp
  DEPENDS kesto_Geometry kesto_XKS kesto_Geometry_testsupport
)

kesto_fuzzer(kesto_Geometry_records_fuzz
  SOURCES
    fuzz/ShapeRecordsFuzz.cpp
  DEPENDS kesto_Geometry
  CORPUS fuzz/corpus/shaperecords
)

# The shape element read from the folder's XML through the format library's
# reader table.
kesto_fuzzer(kesto_Geometry_xks_fuzz
  SOURCES
    fuzz/ShapeXKSFuzz.cpp
  DEPENDS kesto_Geometry kesto_XKS
  CORPUS fuzz/corpus/shapexks
)

kesto_benchmark_sources(kesto_Geometry_bench
  SOURCES
    bench/ShapeRecordsBench.cpp
  DEPENDS kesto_Geometry
)
