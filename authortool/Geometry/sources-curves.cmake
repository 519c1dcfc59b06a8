# Freehand curves: curve fitting of point runs, segment fitting and the
# control point solvers; fitted cubics into shapes; brush regions and nibs;
# stroke smoothing, flattening and the nearest point of a path; recognition
# of figures and arcs; the curve commands (Smooth, Straighten, Optimize).
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CurveFit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveFitSegment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveFitSolve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveFitShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathFit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathRecognize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeCurveCommands.cpp
  # Optimize squares recognised figures as the drawing tools snap
  # rectangles, through the snap they share.
  ${CMAKE_CURRENT_LIST_DIR}/RectSnapAspect.cpp
)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/RectSnapAspectTests.cpp
    tests/CurveFitTests.cpp
    tests/CurveFitSegmentTests.cpp
    tests/CurveFitShapeTests.cpp
    tests/RegionTests.cpp
    tests/PathFitTests.cpp
    tests/PathRecognizeTests.cpp
    tests/ShapeCurveCommandsTests.cpp
  DEPENDS kesto_Geometry
)

kesto_fuzzer(kesto_Geometry_curves_fuzz
  SOURCES
    fuzz/CurveFitFuzz.cpp
  DEPENDS kesto_Geometry kesto_Renderer
  CORPUS fuzz/corpus/curves
)

kesto_benchmark_sources(kesto_Geometry_bench
  SOURCES
    bench/CurveFitBench.cpp
  DEPENDS kesto_Geometry
)

# Arbitrary paths through a shape's cubic curve list: rebuild, split and
# anchor deletion.
kesto_fuzzer(kesto_Geometry_curvelist_fuzz
  SOURCES
    fuzz/CurveListFuzz.cpp
  DEPENDS kesto_Geometry
  CORPUS fuzz/corpus/curvelist
)
