# Crossings left behind by nearly parallel long edges.
kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/PlanarCrossingTests.cpp
    tests/GlyphMergeBoundaryTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)
