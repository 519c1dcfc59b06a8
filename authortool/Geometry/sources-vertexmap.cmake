# The shape's point-to-vertex lookup beside its quad tree, and its tests
# against the plain node scan.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShapeVertexMap.cpp
)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/ShapeVertexMapTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)
