# Tests of the clean-up's nearest-edge search against the plain walk.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/ShapeCleanUpTests.cpp)
  kesto_test(kesto_Geometry_cleanup_tests
    SOURCES
      tests/ShapeCleanUpTests.cpp
      tests/PlanarMapCheck.cpp
    DEPENDS kesto_Geometry
  )
endif()
