# Filters: the seven filter kinds with their records, SWF records, blending
# and live-stage objects, the colour matrices, and the filter list
# primitives, names and stored form.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GraphicEffect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GradientEffect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GradientEffectMotion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdjustColorEffect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphicEffectList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterPresetText.cpp
)
target_link_libraries(kesto_Geometry PUBLIC ksadocmodel kesto_Utility AnimationCore)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/GraphicEffectTests.cpp
    tests/GraphicEffectListTests.cpp
    tests/AdjustColorEffectTests.cpp
    tests/GradientEffectTests.cpp
  DEPENDS kesto_Geometry
)

# A filter list read from the binary document, then written to SWF, copied,
# blended and stored again.
kesto_fuzzer(kesto_Geometry_filterlist_fuzz
  SOURCES
    fuzz/FilterListFuzz.cpp
  DEPENDS kesto_Geometry
  CORPUS fuzz/corpus/filterlist
)
