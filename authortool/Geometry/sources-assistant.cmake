# The drawing assistant's levels and the tolerances derived from them.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DrawingAssistant.cpp
)
kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/DrawingAssistantTests.cpp
  DEPENDS kesto_Geometry
)
