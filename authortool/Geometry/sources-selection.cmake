# Selection, deleting and copying the selection, clipping, and filling the
# areas enclosed by paths.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShapeSelect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeLeak.cpp
)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/ShapeSelectTests.cpp
    tests/ShapePathFillTests.cpp
    tests/ShapePlugLeaksTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)
