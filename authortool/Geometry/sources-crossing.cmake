# Crossings left behind by nearly parallel long edges.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/PlanarCrossingTests.cpp)
  kesto_test(kesto_Geometry_crossing_tests
    SOURCES
      tests/PlanarCrossingTests.cpp
      tests/PlanarMapCheck.cpp
    DEPENDS kesto_Geometry
  )
endif()
