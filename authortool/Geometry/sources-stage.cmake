# What the stage asks of a shape: hit testing and vertex editing, stroke
# expansion and inset, and the cuts at the nine-slice guides (the renderer
# draws shapes: Renderer/ShapeDraw.h).
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShapeHitTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeStroke.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeSoften.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeGuides.cpp
)

# The drawing tests watch the renderer's stroke calls on shapes. Builds of a
# few areas that leave the renderer out get it here.
if(KESTO_ONLY AND NOT TARGET kesto_Renderer AND NOT "authortool/Renderer" IN_LIST KESTO_ONLY)
  add_subdirectory(${CMAKE_SOURCE_DIR}/authortool/Renderer ${CMAKE_BINARY_DIR}/authortool/Renderer)
endif()

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/ShapeHitTestTests.cpp
    tests/ShapeStrokeTests.cpp
    tests/ShapeSoftenTests.cpp
    tests/LinesToFillsTests.cpp
    tests/ShapeGuidesTests.cpp
    tests/ShapeDrawTests.cpp
    tests/ShapeJoinIndexTests.cpp
  DEPENDS kesto_Geometry kesto_Renderer kesto_Geometry_testsupport
)

kesto_benchmark_sources(kesto_Geometry_bench
  SOURCES
    bench/StageBench.cpp
    bench/SoftenBench.cpp
  DEPENDS kesto_Geometry
)
