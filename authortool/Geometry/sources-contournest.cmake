# Contour nesting through a bounds index: the tree it builds is compared with
# the one the plain sibling scan builds.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/ContourNestingTests.cpp)
  kesto_test(kesto_Geometry_contournest_tests
    SOURCES
      tests/ContourNestingTests.cpp
      tests/PlanarMapCheck.cpp
    DEPENDS kesto_Geometry
  )
endif()
