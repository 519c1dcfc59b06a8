# Stroke joins and miter bounds, contour copy and edge split.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShapeJoin.cpp
)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/ShapeJoinTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)
