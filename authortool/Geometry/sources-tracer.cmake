# The bitmap tracer and the seed fill of the magic wand.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BitmapTracer.cpp
)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/BitmapTracerTests.cpp
  DEPENDS kesto_Geometry
)

kesto_fuzzer(kesto_Geometry_tracer_fuzz
  SOURCES
    fuzz/BitmapTracerFuzz.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
  CORPUS fuzz/corpus/tracer
)

kesto_benchmark_sources(kesto_Geometry_bench
  SOURCES
    bench/BitmapTracerBench.cpp
  DEPENDS kesto_Geometry
)
