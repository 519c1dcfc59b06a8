# Planar map engine: edge merging, vertex sorting, contours and areas,
# clean-up and bounds.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShapeMerge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QTreeIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeContour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeCleanUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeTransform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FMatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeFeatures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeFillPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeStyleSet.cpp
)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/PlanarMapTests.cpp
    tests/ShapeTransformTests.cpp
    tests/ShapeFeaturesTests.cpp
    tests/QTreeIndexTests.cpp
    tests/MergeExhaustionTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)

kesto_fuzzer(kesto_Geometry_planar_fuzz
  SOURCES
    fuzz/PlanarMapFuzz.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
  CORPUS fuzz/corpus/planarmap
)

kesto_benchmark_sources(kesto_Geometry_bench
  SOURCES
    bench/PlanarMapBench.cpp
  DEPENDS kesto_Geometry
)

# The shape merge measured against an exact arrangement library, which only
# this benchmark uses: the target exists only where the library is installed.
if(KESTO_BENCHMARKS)
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    kesto_benchmark(kesto_Geometry_arrangement_bench
      SOURCES
        bench/ArrangementBench.cpp
      DEPENDS kesto_Geometry CGAL::CGAL
    )
  endif()
endif()
