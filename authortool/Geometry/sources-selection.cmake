# Selection, deleting and copying the selection, and clipping.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShapeSelect.cpp
)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/ShapeSelectTests.cpp)
  kesto_test(kesto_Geometry_selection_tests
    SOURCES
      tests/ShapeSelectTests.cpp
      tests/PlanarMapCheck.cpp
    DEPENDS kesto_Geometry
  )
endif()
