# Tests of the clean-up's nearest-edge search against the plain walk.
kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/ShapeCleanUpTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)
