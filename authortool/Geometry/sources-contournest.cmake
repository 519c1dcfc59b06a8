# Contour nesting through a bounds index: the tree it builds is compared with
# the one the plain sibling scan builds.
kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/ContourNestingTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)

# The clean-up after a merge timed on its own, with digests of the edges,
# contours and areas it leaves.
kesto_benchmark_sources(kesto_Geometry_bench
  SOURCES
    bench/SimplifyBench.cpp
  DEPENDS kesto_Geometry
)
