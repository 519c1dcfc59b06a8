# Crossings left behind by nearly parallel long edges.
kesto_test(kesto_Geometry_crossing_tests
  SOURCES
    tests/PlanarCrossingTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)
