# Crossings left behind by nearly parallel long edges.
kesto_test(kesto_Geometry_crossing_tests
  SOURCES
    tests/PlanarCrossingTests.cpp
    tests/PlanarMapCheck.cpp
  DEPENDS kesto_Geometry
)
